/*
 * Keeps every slave record the server has seen, owned in records_, with sorted_ holding raw
 * pointers to the same records in display order and sessions_ owning each messenger session. A
 * session's first report goes through RegisterSlave, which binds session and record to each other;
 * later reports go through UpdateSlave, and both end in RefreshRow, which may join the slave to an
 * auto-join pool before observers redraw. A session that ends stays allocated in sessions_ until
 * CollectEndedSessions runs, so it is not freed while its own handler is on the stack. Slaves.dat
 * is read and written through the slave record functions.
 */
#include "net/slave_list.h"

#include <algorithm>

#include "farm/job.h"
#include "support/string_table.h"
#include "support/strings.h"
#include "support/time_text.h"

namespace tessary {

SlaveList::SlaveList(FarmContext& farm, const Options& options, ServerLog& log)
    : farm_(farm), options_(options), log_(log) {}

SlaveList::~SlaveList() {
  // Pools, views and events may be gone already: sessions end quietly.
  destroying_ = true;
  EndAllSessions();
  // Every session is ended by now, so all of them are freed; their destructors call End again,
  // which returns at once.
  CollectEndedSessions();
}

// --- Sessions -----------------------------------------------------------------------------------

CSlaveSocket& SlaveList::Accept(std::unique_ptr<Connection> connection) {
  // The list owns the session; the returned reference stays valid until the session ends and
  // CollectEndedSessions erases it.
  sessions_.push_back(std::make_unique<CSlaveSocket>(*this, std::move(connection)));
  return *sessions_.back();
}

void SlaveList::CollectEndedSessions() {
  // Erasing destroys the session object, so a record's session link must already be cleared, which
  // End does for the record it still holds.
  std::erase_if(sessions_, [](const std::unique_ptr<CSlaveSocket>& session) { return session->IsEnded(); });
}

void SlaveList::EndAllSessions() {
  // End removes nothing from sessions_, so the loop can run over it; the objects stay until
  // CollectEndedSessions.
  for (const auto& session : sessions_) session->End();
}

// --- Records ------------------------------------------------------------------------------------

SlaveRecord* SlaveList::Find(std::string_view name) const {
  for (const auto& record : records_) {
    // Linear search ignoring letter case; the first match wins and null means no record of that
    // name.
    if (EqualsNoCase(record->name, name)) return record.get();
  }
  return nullptr;
}

void SlaveList::RegisterSlave(CSlaveSocket& session, const SlaveStatsMsg& report) {
  session.SendAcknowledgement();
  // A session that ended while acknowledging gets no record.
  if (session.IsEnded()) return;
  SlaveRecord* slave = Find(session.ClientName());
  if (slave == nullptr) {
    records_.push_back(std::make_unique<SlaveRecord>());
    // Observers hear of the new record before CopyReport runs, so at SlaveAdded only its name is
    // set.
    slave = records_.back().get();
    slave->name = session.ClientName();
    InsertSorted(*slave);
    observers_.Notify(&SlaveListObserver::SlaveAdded, *slave);
  }
  // The same slave connected again: the older connection is stale and goes, frame released.
  if (slave->session != nullptr && slave->session != &session) slave->session->End();
  // Record and session point at each other; End clears the record's side only while it still
  // points at that session.
  slave->session = &session;
  session.SetSlave(slave);
  // CopyReport also overwrites the name, so the record takes the spelling of the latest report.
  CopyReport(*slave, report);
  if (EventRaiser* events = farm_.Events()) events->Status(slave->name);
  RefreshRow(*slave);
}

void SlaveList::UpdateSlave(CSlaveSocket& session, const SlaveStatsMsg& report) {
  SlaveRecord* slave = session.Slave();
  // Reports from a session with no bound record are dropped.
  if (slave == nullptr) return;
  CopyReport(*slave, report);
  RefreshRow(*slave);
  // Any column may have changed, so the rows are sorted again by the stored column.
  Resort();
  if (slave->pool != nullptr) slave->pool->SlaveChanged(*slave);
}

void SlaveList::SessionEnded(SlaveRecord* slave) {
  if (destroying_) return;
  if (slave != nullptr) {
    if (EventRaiser* events = farm_.Events()) events->Status(slave->name);
    RefreshRow(*slave);
  }
  // The hook lets the owner run CollectEndedSessions once the ending handler has returned.
  if (sessionEndedHook_) sessionEndedHook_();
}

bool SlaveList::MayAutoJoin(const SlaveRecord& slave) const {
  // Memory must be strictly above the limit: with lowestAutoJoinRam 512, a slave reporting 512 MB
  // does not auto-join, one with 513 MB does.
  return CompareNatural(slave.version, options_.lowestAutoJoinVersion) >= 0 &&
         slave.ramMB > options_.lowestAutoJoinRam;
}

void SlaveList::RefreshRow(SlaveRecord& slave) {
  // Only slaves in no pool and not marked removedFromPool are offered, and only once SetPools gave
  // a directory; the first open pool with AutoJoin set takes the slave and the search stops.
  if (slave.pool == nullptr && !slave.removedFromPool && pools_ != nullptr && MayAutoJoin(slave)) {
    for (SlavePool* pool : pools_->OpenPools()) {
      if (pool->AutoJoin()) {
        pool->AddSlave(slave);
        break;
      }
    }
  }
  observers_.Notify(&SlaveListObserver::SlaveChanged, slave);
}

void SlaveList::DisableSlave(SlaveRecord& slave, DisableJobChoice choice) {
  slave.disabled = true;
  CSlaveSocket* session = slave.session;
  // Sessions are touched only for an on-line slave in a pool; otherwise only the flag and the
  // views change.
  if (slave.pool != nullptr && session != nullptr) {
    if (session->Status() == kRendering) {
      // Choices other than Pause and Abort leave a rendering slave at work.
      if (choice == DisableJobChoice::Pause) session->PauseRender();
      if (choice == DisableJobChoice::Abort) session->CloseSlave();
    } else {
      // The session lets go of its job without a word to the slave; its frame goes back first.
      session->ReleaseFrame();
      session->SetStatus(kSlaveClosed);
      session->ClearCurrentJob();
    }
  }
  if (slave.pool != nullptr) slave.pool->SlaveChanged(slave);
  observers_.Notify(&SlaveListObserver::SlaveChanged, slave);
}

void SlaveList::EnableSlave(SlaveRecord& slave) {
  slave.disabled = false;
  // Only a paused slave is asked to resume; other states stay as they are.
  if (slave.pool != nullptr && slave.session != nullptr && slave.session->Status() == kPaused) {
    slave.session->ResumeRender();
  }
  if (slave.pool != nullptr) slave.pool->SlaveChanged(slave);
  observers_.Notify(&SlaveListObserver::SlaveChanged, slave);
}

void SlaveList::DestroySlave(SlaveRecord& slave) {
  // Observers are told first, while the record is whole; the following steps still use it, and
  // only the last line destroys it, after which the reference dangles.
  observers_.Notify(&SlaveListObserver::SlaveRemoved, slave);
  if (slave.pool != nullptr) slave.pool->RemoveSlave(slave);
  // Ending the session clears the record's session link and calls SessionEnded, which refreshes
  // the row of the still existing record.
  if (slave.session != nullptr) slave.session->End();
  if (pools_ != nullptr) pools_->ForgetSlave(slave);
  // The pointer leaves sorted_ before records_ frees the record, so no view is left with a freed
  // row.
  std::erase(sorted_, &slave);
  std::erase_if(records_, [&](const std::unique_ptr<SlaveRecord>& record) { return record.get() == &slave; });
}

void SlaveList::AddSlaveError(SlaveRecord& slave, const std::string& description) {
  // One time value serves both the event text and the stored error.
  const CTime now = farm_.Now();
  if (EventRaiser* events = farm_.Events()) {
    events->SlaveError(slave.name, description, FormatLocalTime(now, "%m/%d/%Y %I:%M %p"));
  }
  slave.errors.push_back({description, now});
}

void SlaveList::ResetStats(SlaveRecord& slave) {
  // Only these three statistics are zeroed; the pool's view is not told.
  slave.framesRendered = 0;
  slave.avgFrameTime = 0;
  slave.elapsed = 0;
  observers_.Notify(&SlaveListObserver::SlaveChanged, slave);
}

// --- Sorting ------------------------------------------------------------------------------------

std::string SlaveList::PoolText(const SlaveRecord& slave) const {
  // A slave in no pool shows string 154 of the string table.
  return slave.pool != nullptr ? slave.pool->Title() : Strings().Get(154);
}

// A strict greater per column: equal values give false. OnLine compares bools, so an on-line slave
// is greater than an off-line one; text columns compare byte by byte, letter case included.
bool SlaveList::Greater(const SlaveRecord& a, const SlaveRecord& b, SlaveColumn column) const {
  switch (column) {
    case SlaveColumn::Name:
      return a.name > b.name;
    case SlaveColumn::OnLine:
      return a.IsOnLine() > b.IsOnLine();
    case SlaveColumn::Pool:
      return PoolText(a) > PoolText(b);
    case SlaveColumn::Platform:
      return a.platform > b.platform;
    case SlaveColumn::Os:
      return a.os > b.os;
    case SlaveColumn::Ram:
      return a.ramMB > b.ramMB;
    case SlaveColumn::Version:
      return a.version > b.version;
    case SlaveColumn::SlaveExe:
      return a.slaveExe > b.slaveExe;
    case SlaveColumn::UserData:
      return a.userData > b.userData;
    case SlaveColumn::FramesRendered:
      return a.framesRendered > b.framesRendered;
    case SlaveColumn::Elapsed:
      return a.elapsed > b.elapsed;
    case SlaveColumn::AvgFrameTime:
      return a.avgFrameTime > b.avgFrameTime;
    case SlaveColumn::Revision:
      return a.revision > b.revision;
  }
  // Reached only by a value outside the enumerators.
  return false;
}

int SlaveList::Compare(const SlaveRecord& a, const SlaveRecord& b, SlaveColumn column,
                       bool descending) const {
  // Greater true gives 1 ascending and -1 descending; false, equal included, gives -1 ascending
  // and 1 descending, so 0 never comes back.
  return Greater(a, b, column) != descending ? 1 : -1;
}

void SlaveList::InsertSorted(SlaveRecord& slave) {
  // New rows take their place in ascending order of their names.
  const auto place = std::find_if(sorted_.begin(), sorted_.end(), [&](const SlaveRecord* row) {
    // Ignoring case, the new row goes before the first row with a greater name: with alpha and
    // Gamma listed, beta lands between them; an equal name goes after its twin.
    return CompareNoCase(row->name, slave.name) > 0;
  });
  sorted_.insert(place, &slave);
}

void SlaveList::Resort() {
  // A strict order on "greater", so rows that compare alike keep their places.
  std::stable_sort(sorted_.begin(), sorted_.end(), [&](const SlaveRecord* a, const SlaveRecord* b) {
    // Ascending puts a before b when b is greater than a; descending when a is greater than b.
    return sortDescending_ ? Greater(*a, *b, sortColumn_) : Greater(*b, *a, sortColumn_);
  });
  observers_.Notify(&SlaveListObserver::SlavesSorted);
}

void SlaveList::SortBy(SlaveColumn column) {
  sortColumn_ = column;
  Resort();
  // The direction alternates on every call whatever the column: the first sort after construction
  // is ascending, the next descending.
  sortDescending_ = !sortDescending_;
}

// --- Slaves.dat ---------------------------------------------------------------------------------

void SlaveList::Load(const std::string& path) {
  for (auto& record : LoadSlaveListFile(path)) {
    if (Find(record->name) != nullptr) continue;  // one record a name
    records_.push_back(std::move(record));
    // Each kept record is placed in sorted_, announced, then offered to auto-join pools; a loaded
    // record has no session.
    SlaveRecord& slave = *records_.back();
    InsertSorted(slave);
    observers_.Notify(&SlaveListObserver::SlaveAdded, slave);
    RefreshRow(slave);
  }
}

bool SlaveList::Save(const std::string& path, bool report) const {
  // Success returns at once without a prompt; a failure prompts only with report set.
  if (SaveSlaveListFile(path, records_)) return true;
  if (report)
    farm_.GetPrompts().MessageRequest(Strings().Get(152), kRequestOk | kRequestErrorIcon, kAnswerYes);
  return false;
}

void SlaveList::Shutdown(const std::string& path) {
  // The list is saved before any session ends; a failed save prompts but does not stop the
  // shutdown.
  Save(path, true);
  if (options_.autoShutdownMessengers) {
    for (const auto& record : records_) {
      // ShutdownMessenger first closes the slave program, then asks the messenger to quit.
      if (record->session != nullptr) record->session->ShutdownMessenger();
    }
  }
  EndAllSessions();
}

}  // namespace tessary
