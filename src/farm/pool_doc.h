#pragma once
// CPoolDoc: a render pool, the document the administrator opens, saves and closes. It owns an
// ordered list of jobs (the order of service and of display), lists the slaves that joined it,
// keeps its options (auto join and the per-platform path overrides) and the time of its last
// slave launch, and dispatches its frames to its slaves (dispatch.cpp). Its file form is in
// pool_file.h; the copies of unsaved pools in temp_copies.h.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "farm/farm_context.h"
#include "farm/farm_links.h"
#include "farm/job.h"
#include "net/slave_pool.h"
#include "records/options.h"
#include "support/observer.h"
#include "support/server_log.h"
#include "support/time.h"

namespace tessary {

class CPoolDoc;
class CSlaveSocket;
class SlaveList;
class SlaveRecord;

// The names of untitled pools: "Pool1", "Pool2" … one running number for the whole server, as
// a new pool and a restored copy of a never-saved pool each take the next one.
class PoolTitles {
 public:
  std::string NextUntitled();

 private:
  int count_ = 0;
};

// What a pool reaches outside itself. One context serves every pool of the server.
struct PoolContext {
  FarmContext& farm;
  const Options& options;
  ServerLog& log;
  PoolTitles& titles;
  // Where frames read from a file find their slaves and where a slave's row is redrawn; none
  // where there is no slave list (tools, some tests).
  SlaveList* slaves = nullptr;
};

// How a pool tells its views what to show again. Job and frame changes come through
// FarmObserver.
class PoolObserver {
 public:
  virtual ~PoolObserver() = default;
  // The job is in the pool's list now, at its place there (the end, unless it was inserted):
  // shown as a top-level item with its three lists.
  virtual void JobAdded(const CPoolDoc&, const Job&) {}
  // The job changed its place in the pool's list; it is at its new place now.
  virtual void JobMoved(const CPoolDoc&, const Job&) {}
  // Before the job leaves the pool's list without being destroyed (it moves to another pool).
  virtual void JobLeaving(const CPoolDoc&, const Job&) {}
  // A slave joined or left the pool: its row is added to or removed from the pool's slave view.
  virtual void SlaveJoined(const CPoolDoc&, const SlaveRecord&) {}
  virtual void SlaveLeft(const CPoolDoc&, const SlaveRecord&) {}
  // Any cell of the slave's row in the pool's slave view may have changed.
  virtual void SlaveRowChanged(const CPoolDoc&, const SlaveRecord&) {}
  // The title or the modified flag changed (the window's caption shows both).
  virtual void TitleChanged(const CPoolDoc&) {}
  virtual void ModifiedChanged(const CPoolDoc&) {}
};

class CPoolDoc final : public JobPool, public SlavePool {
 public:
  // A pool with no jobs, no title yet and not modified: auto join off, the path overrides of the
  // default pool options (an override without a path is off), and a last launch "Launch
  // Throttle" seconds ago, so that the first launch need not wait.
  explicit CPoolDoc(PoolContext& context);
  // "New": such a pool with the next untitled title.
  static std::unique_ptr<CPoolDoc> New(PoolContext& context);
  // Closes the pool (see Close).
  ~CPoolDoc() override;
  CPoolDoc(const CPoolDoc&) = delete;
  CPoolDoc& operator=(const CPoolDoc&) = delete;

  PoolContext& Context() const { return context_; }
  ObserverList<PoolObserver>& Observers() { return observers_; }

  // --- The document -------------------------------------------------------------------------

  // The file the pool was opened from or saved to; empty for an untitled pool.
  const std::string& PathName() const { return pathName_; }
  // The pool's file becomes `path`; its title becomes the file's name.
  void SetPathName(std::string path);
  // The pool has no file; its title becomes the next untitled one ("Pool3").
  void SetUntitled();
  std::string Title() const override { return title_; }

  // Set by exactly these changes: a new job, pasting, moving or copying jobs and frames by drag
  // and drop, modifying a job, deleting frames, "Reset" on frames, each frame dispatch hands out,
  // and new overrides from the pool options sheet. Not by adding or deleting frames by range
  // text, "Reset Frames", enabling or disabling jobs, auto join, completed frames or slaves
  // joining and leaving. Saving clears it.
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified);
  void SetModified() override { SetModifiedFlag(true); }

  // Writes the pool to `path` atomically (a temporary file renamed over it), paths relative to
  // it. On success the pool's file is `path` and the modified flag is cleared; on failure the
  // file at `path` is left as it was, the pool stays modified and the answer is false.
  bool Save(const std::string& path);

  // Sends every slave out of the pool (its frame goes back to its job and its slave program is
  // closed), then destroys every job, head first. The pool is empty afterwards.
  void Close();

  // --- Jobs ---------------------------------------------------------------------------------

  const std::vector<std::unique_ptr<Job>>& Jobs() const { return jobs_; }
  // A new job of this pool, not yet in its list: the new-job wizard fills it in.
  std::unique_ptr<Job> MakeJob();
  // The new-job wizard finished: the pool is modified, the job appended and shown, and its frames
  // built from its range.
  Job& AddNewJob(std::unique_ptr<Job> job);
  // For the pool file reader: appends a job as it was read, changing nothing else. A job of
  // another pool moves to this one (its slaves are detached first).
  Job& AppendLoadedJob(std::unique_ptr<Job> job);
  // Puts `job` into the list right after `after` (a job of this pool), or at the head when
  // `after` is none or not in this pool; a job of another pool moves to this one first.
  Job& InsertJobAfter(std::unique_ptr<Job> job, const Job* after);
  // Moves `job`, a job of this pool, right after `after` (at the head when none); false when
  // either is not in this pool or they are the same job.
  bool MoveJobAfter(Job& job, const Job* after);
  // Takes `job` out of the list and gives it to the caller, still belonging to this pool; none
  // when it is not in this pool.
  std::unique_ptr<Job> TakeJob(const Job& job);
  // Destroys `job`, a job of this pool: its frames go (slaves rendering them are told to stop)
  // and its slaves are detached. False when it is not in this pool.
  bool DeleteJob(const Job& job);
  // The place of `job` in the list; none when it is not in this pool.
  std::optional<std::size_t> IndexOf(const Job& job) const;

  // A slave record is deleted: every frame of every list that names it forgets it and its name.
  void ForgetSlave(const FrameSlave& slave);

  // --- Options ------------------------------------------------------------------------------

  bool AutoJoin() const override { return autoJoin_; }
  // The pool command "Auto Join".
  void SetAutoJoin(bool autoJoin) { autoJoin_ = autoJoin; }
  // The six path overrides: the slave program, plug-in folder and scheme of each platform. The
  // paths name files on the slave machines and are kept as they were typed.
  const PoolOptions& Overrides() const { return overrides_; }
  // Takes `overrides` with every override that has no path turned off.
  void SetOverrides(const PoolOptions& overrides);
  const PlatformPoolOptions& PoolOptionsFor(int platform) const override;

  // The last slave launch or frame start the launch throttle counted.
  CTime LastLaunch() const { return lastLaunch_; }

  // --- Slaves and dispatch (dispatch.cpp) ---------------------------------------------------

  // The slaves that joined, in the order of the status tick.
  const std::vector<SlaveRecord*>& SlaveRecords() const { return slaves_; }
  std::vector<FrameSlave*> Slaves() const override;

  // The head pending frame of the first job, in the pool's order, that has pending frames, is
  // enabled and does not ban the slave; it is in progress from now on and the pool is modified.
  // Both none when there is no such job.
  std::pair<Job*, Frame*> NextFrameForSlave(SlaveRecord& slave, CSlaveSocket& session) override;
  // The pool's periodic tick ("Status Update Time"): opens idle slaves when there is work and the
  // launch throttle allows, gives waiting slaves a frame, polls rendering ones (a slow-poll
  // slave on every eleventh tick only), and redraws every slave's row.
  void StatusTick();
  // The slave reported its frame rendered: the frame is completed, logged and counted, the
  // frame-, job- and pool-complete events are raised, and the slave gets its next frame unless
  // it is disabled (closed), held back by the launch throttle (next tick) or out of work (closed).
  void FrameCompleted(CSlaveSocket& session) override;
  // The slave joins the pool with whatever status it has; the next tick acts on it. A slave in
  // another pool leaves that pool first.
  void AddSlave(SlaveRecord& slave) override;
  // The slave leaves: its frame goes back, its slave program is closed, and it is never auto-joined
  // until it joins a pool again.
  void RemoveSlave(SlaveRecord& slave) override;
  // The slave changes pools with its slave program open: it closes the project, its frame goes
  // back, and it joins `other`.
  void MoveSlave(SlaveRecord& slave, SlavePool& other);
  void SlaveChanged(const SlaveRecord& slave) override;

 private:
  // The first job that has work for the slave (NextFrameForSlave's choice, nothing taken).
  Job* JobWithWorkFor(const SlaveRecord& slave) const;
  // Takes the slave off the list and its row off the view; true when it was in this pool.
  bool Unlist(SlaveRecord& slave);
  // The slave's session lets go of this pool's work: frame back, slave program closed, no job.
  void SendOut(SlaveRecord& slave);
  // The slave's row in the server's slave list must be drawn again.
  void RedrawInSlaveList(SlaveRecord& slave);
  void RedrawRow(const SlaveRecord& slave);
  // The frame-, job- and pool-complete events of a frame just completed.
  void RaiseCompletionEvents(const Job& job, const Frame& frame, CTime elapsed);

  PoolContext& context_;
  ObserverList<PoolObserver> observers_;
  std::vector<SlaveRecord*> slaves_;
  std::vector<std::unique_ptr<Job>> jobs_;
  std::string pathName_;
  std::string title_;
  PoolOptions overrides_;
  CTime lastLaunch_ = 0;
  bool autoJoin_ = false;
  bool modified_ = false;
};

}  // namespace tessary
