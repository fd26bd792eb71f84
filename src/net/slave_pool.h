#pragma once
// A pool as the slaves that joined it see it: where their frames come from, where completions
// go, and what it tells the slave program when it opens it.

#include <string>
#include <utility>

#include "records/options.h"

namespace tessary {

class CSlaveSocket;
class Frame;
class Job;
class SlaveRecord;

class SlavePool {
 public:
  virtual ~SlavePool() = default;

  virtual std::string Title() const = 0;
  // While set, newly connected slaves that pass the auto-join limits join this pool.
  virtual bool AutoJoin() const = 0;
  // The slave program, plug-in folder and scheme the pool gives slaves of `platform`.
  virtual const PlatformPoolOptions& PoolOptionsFor(int platform) const = 0;

  // Takes the next frame for the slave (jobs in order; none disabled, none banning the slave):
  // the frame is in progress from now on. Both none when there is no work for it.
  virtual std::pair<Job*, Frame*> NextFrameForSlave(SlaveRecord& slave, CSlaveSocket& session) = 0;
  // The slave reported its current frame rendered.
  virtual void FrameCompleted(CSlaveSocket& session) = 0;

  // The slave joins or leaves the pool.
  virtual void AddSlave(SlaveRecord& slave) = 0;
  virtual void RemoveSlave(SlaveRecord& slave) = 0;
  // The slave's row in the pool's slave view must be drawn again.
  virtual void SlaveChanged(const SlaveRecord& slave) = 0;
};

}  // namespace tessary
