/*
 * Carries out the pool slave list's commands on a selection of slave records: dropping slaves on a
 * pool, deciding which menu items are enabled, removing slaves, and showing or clearing errors.
 * Each function walks the span once, in order, and uses a record's pool pointer to tell which pool
 * holds it; null means none.
 */
#include "farm/pool_slave_commands.h"

#include <algorithm>

namespace tessary {

void DropSlaves(CPoolDoc& pool, std::span<SlaveRecord* const> slaves) {
  for (SlaveRecord* slave : slaves) {
    // Null entries are skipped, and a slave already in this pool is left untouched.
    if (slave == nullptr || slave->pool == &pool) continue;
    if (slave->pool == nullptr) {
      pool.AddSlave(*slave);
    } else if (auto* from = dynamic_cast<CPoolDoc*>(slave->pool)) {
      from->MoveSlave(*slave, pool);
    } else {
      // Every pool of the server is a document; anything else can only hand the slave over by
      // letting it go.
      pool.AddSlave(*slave);
    }
  }
}

PoolSlaveMenuEnabling PoolSlaveMenuEnablingFor(std::span<SlaveRecord* const> selection) {
  PoolSlaveMenuEnabling enabling;
  enabling.removeFromPool = true;
  int withErrors = 0;
  for (const SlaveRecord* slave : selection) {
    // A selection that mixes disabled and enabled slaves turns on both items.
    if (slave->disabled) enabling.enable = true;
    if (!slave->disabled) enabling.disable = true;
    if (!slave->errors.empty()) ++withErrors;
  }
  // With two slaves that have errors, withErrors is 2, so only clearAllErrors is on.
  enabling.showErrors = withErrors == 1;
  enabling.clearAllErrors = withErrors > 0;
  return enabling;
}

void RemoveSlavesFromThisPool(SlavePool& pool, std::span<SlaveRecord* const> selection) {
  for (SlaveRecord* slave : selection) {
    // Slaves of other pools stay as they are.
    if (slave->pool != &pool) continue;
    slave->disabled = false;
    slave->errors.clear();
    pool.RemoveSlave(*slave);
  }
}

SlaveRecord* SlaveToShowErrors(std::span<SlaveRecord* const> selection) {
  SlaveRecord* found = nullptr;
  for (SlaveRecord* slave : selection) {
    if (slave->errors.empty()) continue;
    // A second slave with errors yields null, matching showErrors being off.
    if (found != nullptr) return nullptr;
    found = slave;
  }
  return found;
}

void ClearSlaveErrors(std::span<SlaveRecord* const> selection) {
  for (SlaveRecord* slave : selection) {
    if (slave->errors.empty()) continue;
    slave->errors.clear();
    // Only a slave that is in a pool has that pool notified.
    if (slave->pool != nullptr) slave->pool->SlaveChanged(*slave);
  }
}

}  // namespace tessary
