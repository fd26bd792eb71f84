#include "records/pool_options_sheet.h"

#include "net/slave_record.h"
#include "net/slave_session.h"
#include "support/string_table.h"

namespace tessary {

namespace {

constexpr std::int32_t kRestartSlavesQuestion = 4779;

bool PlatformChanged(const std::array<bool, kPlatformCount>& changed, const SlaveRecord& slave) {
  return slave.platformIndex >= 0 && slave.platformIndex < kPlatformCount && changed[slave.platformIndex];
}

}  // namespace

std::array<bool, kPlatformCount> ChangedPlatforms(const PoolOptions& inPool, const PoolOptions& edited) {
  std::array<bool, kPlatformCount> changed{};
  for (int platform = 0; platform < kPlatformCount; ++platform) {
    changed[platform] = edited[platform].DiffersFrom(inPool[platform]);
  }
  return changed;
}

PoolOptionsOutcome ApplyPoolOptionsSheet(CPoolDoc& pool, PoolOptions edited, Prompts& prompts) {
  for (PlatformPoolOptions& platform : edited) platform.ClearEmptyOverrides();
  PoolOptionsOutcome outcome;
  outcome.changed = ChangedPlatforms(pool.Overrides(), edited);
  // A path whose letter case alone changed is no change for the slaves, but the pool keeps the
  // new spelling and must be saved with it.
  const bool differs = edited != pool.Overrides();
  pool.SetOverrides(edited);
  if (differs) pool.SetModified();

  bool anyChanged = false;
  for (const bool changed : outcome.changed) anyChanged = anyChanged || changed;
  if (!anyChanged) return outcome;

  // A copy: closing a slave may change the pool's list.
  const std::vector<SlaveRecord*> slaves = pool.SlaveRecords();
  bool anyOnLine = false;
  for (const SlaveRecord* slave : slaves) anyOnLine = anyOnLine || (slave != nullptr && slave->IsOnLine());
  if (!anyOnLine) return outcome;

  outcome.asked = true;
  if (prompts.MessageRequest(Strings().Get(kRestartSlavesQuestion), kRequestYesNo, kAnswerYes) !=
      kAnswerYes) {
    return outcome;
  }
  for (SlaveRecord* slave : slaves) {
    if (slave == nullptr || !slave->IsOnLine() || !PlatformChanged(outcome.changed, *slave)) continue;
    slave->session->CloseSlave();
    ++outcome.closedSlaves;
  }
  return outcome;
}

}  // namespace tessary
