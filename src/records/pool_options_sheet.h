#pragma once
// The pool options sheet's OK as the server carries it out: the edited options go into the pool,
// and when a platform's page changed, the pool's slaves of that platform that are on line may be
// restarted so that they run with the new options.

#include <array>

#include "farm/pool_doc.h"
#include "records/options.h"
#include "support/prompts.h"

namespace tessary {

// The pages whose options differ from the pool's (PlatformPoolOptions::DiffersFrom: paths
// compared without regard to letter case, as on the slaves' own systems).
std::array<bool, kPlatformCount> ChangedPlatforms(const PoolOptions& inPool, const PoolOptions& edited);

struct PoolOptionsOutcome {
  std::array<bool, kPlatformCount> changed{};
  bool asked = false;    // message 4779 was asked
  int closedSlaves = 0;  // slaves told to close their render program
};

// The sheet closed with OK on `edited`. Each page turns off overrides without a path and its
// values go into the pool's overrides; when anything differs the pool is marked modified. When a page changed
// and a slave of the pool is on line, message 4779 asks whether to restart; on yes every slave
// on line whose platform's page changed is closed (CSlaveSocket::CloseSlave), and the pool's
// dispatch opens it again with the new options.
PoolOptionsOutcome ApplyPoolOptionsSheet(CPoolDoc& pool, PoolOptions edited, Prompts& prompts);

}  // namespace tessary
