#pragma once
// The slave list: every slave machine that ever connected, on line or not, with the sessions of
// those on line. It registers reporting slaves, joins them to pools that auto-join, disables,
// enables and forgets them, keeps Slaves.dat, and frees ended sessions at a safe moment.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "farm/farm_context.h"
#include "net/slave_pool.h"
#include "net/slave_record.h"
#include "net/slave_session.h"
#include "records/options.h"
#include "support/connection.h"
#include "support/observer.h"
#include "support/server_log.h"

namespace tessary {

// The views of the slave list: told after every change.
class SlaveListObserver {
 public:
  virtual ~SlaveListObserver() = default;
  virtual void SlaveAdded(const SlaveRecord&) {}
  // Any cell of the slave's row may have changed (on line, pool, statistics …).
  virtual void SlaveChanged(const SlaveRecord&) {}
  // Before the record is destroyed.
  virtual void SlaveRemoved(const SlaveRecord&) {}
  // The rows are in a new order (SlaveList::SortedRecords).
  virtual void SlavesSorted() {}
};

// The open pools, in the order of the server's document list.
class PoolDirectory {
 public:
  virtual ~PoolDirectory() = default;
  virtual std::vector<SlavePool*> OpenPools() const = 0;
  // A record goes away: every pool forgets it in its frames.
  virtual void ForgetSlave(const SlaveRecord& slave) = 0;
};

// The columns of the slave list, by which it sorts.
enum class SlaveColumn : int {
  Name = 0,
  OnLine,
  Pool,
  Platform,
  Os,
  Ram,
  Version,
  SlaveExe,
  UserData,
  FramesRendered,
  Elapsed,
  AvgFrameTime,
  Revision,
};

class SlaveList {
 public:
  SlaveList(FarmContext& farm, const Options& options, ServerLog& log);
  ~SlaveList();
  SlaveList(const SlaveList&) = delete;
  SlaveList& operator=(const SlaveList&) = delete;

  void SetPools(PoolDirectory* pools) { pools_ = pools; }
  // Called whenever a session ends, so the program can free it once the running handler returns.
  void SetSessionEndedHook(std::function<void()> hook) { sessionEndedHook_ = std::move(hook); }
  FarmContext& Farm() const { return farm_; }
  const Options& GetOptions() const { return options_; }
  ServerLog& Log() const { return log_; }
  ObserverList<SlaveListObserver>& Observers() { return observers_; }

  // --- Sessions -----------------------------------------------------------------------------
  // A messenger connected: a new session on the connection.
  CSlaveSocket& Accept(std::unique_ptr<Connection> connection);
  // Frees the sessions that ended; call it when no handler of theirs is running.
  void CollectEndedSessions();
  std::size_t SessionCount() const { return sessions_.size(); }
  // Ends every session (the port changes, the server stops).
  void EndAllSessions();

  // --- Records ------------------------------------------------------------------------------
  // In the order they were added.
  const std::vector<std::unique_ptr<SlaveRecord>>& Records() const { return records_; }
  SlaveRecord* Find(std::string_view name) const;

  // The first report of a session: acknowledges it, then binds the session to the record of the
  // slave's name (found without regard to case, or made), replacing an older session of that
  // slave, and takes the report in.
  void RegisterSlave(CSlaveSocket& session, const SlaveStatsMsg& report);
  // A later report.
  void UpdateSlave(CSlaveSocket& session, const SlaveStatsMsg& report);
  // The slave's row must be drawn again; a slave in no pool that may auto-join joins the first
  // pool that takes it.
  void RefreshRow(SlaveRecord& slave);
  // A session ended; `slave` is the record it was bound to, if any.
  void SessionEnded(SlaveRecord* slave);

  void DisableSlave(SlaveRecord& slave, DisableJobChoice choice);
  void EnableSlave(SlaveRecord& slave);
  // Forgets the slave: out of its pool, session ended, frames no longer naming it.
  void DestroySlave(SlaveRecord& slave);
  // Raises the slave-error event and keeps the record on the slave.
  void AddSlaveError(SlaveRecord& slave, const std::string& description);
  void ResetStats(SlaveRecord& slave);

  // Whether a slave passes the auto-join limits: version and memory.
  bool MayAutoJoin(const SlaveRecord& slave) const;

  // --- Sorting ------------------------------------------------------------------------------
  // Sorts by `column` and flips the direction for the next sort.
  void SortBy(SlaveColumn column);
  // The records in display order.
  const std::vector<SlaveRecord*>& SortedRecords() const { return sorted_; }
  // Whether a sorts after b by `column` with the direction flag `descending`; never equal.
  int Compare(const SlaveRecord& a, const SlaveRecord& b, SlaveColumn column, bool descending) const;
  // The text of the pool column: the pool's title, or "Available".
  std::string PoolText(const SlaveRecord& slave) const;

  // --- Slaves.dat ---------------------------------------------------------------------------
  void Load(const std::string& path);
  // With `report`, a failure is told to the administrator (message 152).
  bool Save(const std::string& path, bool report) const;
  // At shutdown: the list is saved and, with "Auto shutdown messengers", every messenger on line
  // is asked to shut down; every session ends.
  void Shutdown(const std::string& path);

 private:
  void Resort();
  bool Greater(const SlaveRecord& a, const SlaveRecord& b, SlaveColumn column) const;
  void InsertSorted(SlaveRecord& slave);

  FarmContext& farm_;
  const Options& options_;
  ServerLog& log_;
  PoolDirectory* pools_ = nullptr;
  std::vector<std::unique_ptr<SlaveRecord>> records_;
  std::vector<SlaveRecord*> sorted_;
  std::vector<std::unique_ptr<CSlaveSocket>> sessions_;
  ObserverList<SlaveListObserver> observers_;
  SlaveColumn sortColumn_ = SlaveColumn::Name;
  bool destroying_ = false;
  std::function<void()> sessionEndedHook_;
  bool sortDescending_ = false;
};

}  // namespace tessary
