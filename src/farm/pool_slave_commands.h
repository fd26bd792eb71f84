#pragma once
// The commands of a pool's slave list, without the windows: slaves dropped on the pool, and the
// context menu's items with the rules that enable them.

#include <span>

#include "farm/pool_doc.h"
#include "net/slave_record.h"

namespace tessary {

// Slaves dropped on `pool`, in drag order: a slave already in it stays as it is, a slave in no
// pool joins it, and a slave in another pool moves over with its slave program still open.
void DropSlaves(CPoolDoc& pool, std::span<SlaveRecord* const> slaves);

// Which items of the pool slave list's context menu are enabled for a selection.
struct PoolSlaveMenuEnabling {
  bool removeFromPool = false;  // always
  bool disable = false;         // a selected slave is not disabled
  bool enable = false;          // a selected slave is disabled
  bool showErrors = false;      // exactly one selected slave has error records
  bool clearAllErrors = false;  // a selected slave has error records
  bool operator==(const PoolSlaveMenuEnabling&) const = default;
};
PoolSlaveMenuEnabling PoolSlaveMenuEnablingFor(std::span<SlaveRecord* const> selection);

// "Remove from pool": each selected slave of `pool` is enabled again, loses its error records and
// leaves the pool.
void RemoveSlavesFromThisPool(SlavePool& pool, std::span<SlaveRecord* const> selection);
// The slave whose errors "Show Errors..." shows: the one selected slave that has error records;
// none while the command is disabled.
SlaveRecord* SlaveToShowErrors(std::span<SlaveRecord* const> selection);
// "Clear All Errors": every selected slave's error records go and its row is drawn again.
void ClearSlaveErrors(std::span<SlaveRecord* const> selection);

}  // namespace tessary
