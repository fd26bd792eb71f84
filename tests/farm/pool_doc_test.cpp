// The pool as a document: new pools, titles, the modified flag, adding jobs, forgetting slaves,
// saving and closing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "farm/job_commands.h"
#include "pool_test_support.h"
#include "support/time_text.h"

namespace tessary::test {
namespace {

// Records each notice as one line, in the order it arrives, so a test can compare the whole
// sequence. The same object can watch a pool and the farm at once.
class RecordingPoolObserver : public PoolObserver, public FarmObserver {
 public:
  void JobAdded(const CPoolDoc&, const Job& job) override { seen.push_back("added " + job.Name()); }
  void SlaveLeft(const CPoolDoc&, const SlaveRecord& slave) override { seen.push_back("left " + slave.name); }
  void JobDestroying(const Job& job) override { seen.push_back("destroying " + job.Name()); }
  void JobMoved(const CPoolDoc&, const Job& job) override { seen.push_back("moved " + job.Name()); }
  void JobLeaving(const CPoolDoc&, const Job& job) override { seen.push_back("leaving " + job.Name()); }
  std::vector<std::string> seen;
};

// Plays the wizard that ModifyJob runs: it changes the camera on the copy it is handed and answers
// false rather than an empty optional.
class EditingWizard : public ModifyJobWizard {
 public:
  std::optional<bool> Run(Job& copy, const Job&) override {
    copy.SetCameraName("Other Camera");
    return false;
  }
};

class PoolDoc : public PoolFixture {
 protected:
  // Adds the job through AppendLoadedJob and then calls AddFrame for numbers 1 to frames. A count
  // of 0 leaves the job without frames.
  Job& AddJob(CPoolDoc& pool, const std::string& name, std::uint32_t frames) {
    std::unique_ptr<Job> made = pool.MakeJob();
    made->SetName(name);
    Job& job = pool.AppendLoadedJob(std::move(made));
    for (std::uint32_t number = 1; number <= frames; ++number) job.AddFrame(number, false);
    return job;
  }
};

TEST_F(PoolDoc, NewPoolsAreUntitledAndStartFromTheDefaultPoolOptions) {
  // A new pool's LastLaunch is set launchThrottle before the clock's current time, here 25, and
  // the per-platform defaults are copied into the pool.
  options.launchThrottle = 25;
  PlatformPoolOptions& pc = options.defaultPoolOptions[kPlatformPC];
  pc.overrideSlave = true;
  pc.slavePath = "C:\\Zentara\\slave.exe";
  pc.overrideFolders = true;         // no path: off in the pool
  pc.schemePath = "/schemes/a.sch";  // a path, but off
  PlatformPoolOptions& mac = options.defaultPoolOptions[kPlatformMac];
  mac.overrideScheme = true;
  mac.schemePath = "/Applications/Zen/scheme.sch";

  CPoolDoc& pool = documents.New();
  EXPECT_EQ(pool.Title(), "Pool1");
  EXPECT_EQ(pool.PathName(), "");
  EXPECT_FALSE(pool.IsModified());
  EXPECT_FALSE(pool.AutoJoin());
  EXPECT_TRUE(pool.Jobs().empty());
  EXPECT_TRUE(pool.SlaveRecords().empty());
  EXPECT_EQ(pool.LastLaunch(), clock.Now() - 25);
  // The PC options are copied as set, except that the folder override, switched on without a
  // folder path, comes out off.
  PlatformPoolOptions expectedPc = pc;
  expectedPc.overrideFolders = false;
  EXPECT_EQ(pool.PoolOptionsFor(kPlatformPC), expectedPc);
  EXPECT_EQ(pool.PoolOptionsFor(kPlatformMac), mac);

  // Untitled pools are numbered in the order they are created.
  EXPECT_EQ(documents.New().Title(), "Pool2");
  // Saving names the pool after its file; the running number of untitled pools goes on.
  ScratchFolder folder;
  // Saving Pool1 and opening a file take no number from the untitled count, so the next new pool
  // is Pool3.
  ASSERT_TRUE(pool.Save(folder / "shots.rpl"));
  EXPECT_EQ(pool.Title(), "shots.rpl");
  EXPECT_EQ(pool.PathName(), folder / "shots.rpl");
  ASSERT_NE(documents.Open(folder / "shots.rpl"), nullptr);
  EXPECT_EQ(documents.New().Title(), "Pool3");
}

TEST_F(PoolDoc, ExactlyTheseChangesSetTheModifiedFlag) {
  CPoolDoc& pool = documents.New();
  Job& job = AddJob(pool, "Shot", 10);
  job.OutputSettings().SetEnd(Time{9 * 4500});  // frames 0 to 9 at 30 fps, for "Reset Frames"
  Job* jobs[] = {&job};
  EditingWizard wizard;
  SlaveRecord idle;
  idle.name = "idle";
  struct Case {
    const char* change;
    bool modifies;
    std::function<void()> apply;
  };
  const Case cases[] = {
      {"a new job", true,
       [&] {
         std::unique_ptr<Job> made = pool.MakeJob();
         made->SetName("New");
         pool.AddNewJob(std::move(made));
       }},
      {"modifying a job", true, [&] { ModifyJob(job, wizard); }},
      {"deleting frames", true,
       [&] {
         Frame* frames[] = {job.Pending().Tail()};
         DeleteFrames(frames);
       }},
      {"Reset on a frame", true,
       [&] {
         // TakePendingHead moves the head into progress. Completing it gives RerenderFrames a
         // completed frame to send back.
         Frame* frame = job.TakePendingHead(nullptr);
         job.CompleteFrame(*frame);
         Frame* frames[] = {frame};
         RerenderFrames(frames);
       }},
      {"adding frames by range text", false,
       [&] {
         prompts.typedText = "20-25";
         ApplyTypedRangeText(jobs, true, prompts, kTimeUnitsFrames);
       }},
      {"deleting frames by range text", false,
       [&] {
         prompts.typedText = "20-22";
         ApplyTypedRangeText(jobs, false, prompts, kTimeUnitsFrames);
       }},
      {"Reset Frames", false, [&] { job.RebuildFrames(); }},
      {"disabling and enabling jobs", false,
       [&] {
         SetJobsDisabled(jobs, true);
         SetJobsDisabled(jobs, false);
       }},
      {"auto join", false, [&] { pool.SetAutoJoin(true); }},
      {"a slave joining and leaving", false,
       [&] {
         pool.AddSlave(idle);
         pool.RemoveSlave(idle);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // The flag is cleared before every case, so each result belongs to that change alone. The
    // cases run in order on the same job.
    pool.SetModifiedFlag(false);
    c.apply();
    EXPECT_EQ(pool.IsModified(), c.modifies);
  }

  // A save that fails leaves the pool modified and untitled; one that works clears the flag.
  pool.SetModified();
  ScratchFolder folder;
  // The folder does not exist, so the save fails and leaves the title, path and flag as they were.
  EXPECT_FALSE(pool.Save(folder / "missing-folder/shots.rpl"));
  EXPECT_TRUE(pool.IsModified());
  EXPECT_EQ(pool.Title(), "Pool1");
  EXPECT_EQ(pool.PathName(), "");
  EXPECT_TRUE(pool.Save(folder / "shots.rpl"));
  EXPECT_FALSE(pool.IsModified());
}

TEST_F(PoolDoc, ANewJobIsAppendedShownAndGetsItsFrames) {
  CPoolDoc& pool = documents.New();
  AddJob(pool, "First", 1);
  RecordingPoolObserver observer;
  pool.Observers().Add(&observer);
  std::unique_ptr<Job> made = pool.MakeJob();
  // MakeJob ties the job to the pool without listing it. Only AddNewJob puts it in the list.
  EXPECT_EQ(made->Pool(), &pool);
  EXPECT_EQ(pool.Jobs().size(), 1u);  // not in the pool before the wizard finishes
  made->SetName("Wizard");
  made->OutputSettings().SetEnd(Time{4 * 4500});  // frames 0 to 4 at 30 fps
  Job& job = pool.AddNewJob(std::move(made));
  EXPECT_EQ(pool.Jobs().back().get(), &job);
  // AddNewJob fills the pending list from the output range, frames 0 to 4, before the notice and
  // the modified flag.
  EXPECT_EQ(Numbers(job.Pending()), (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(observer.seen, std::vector<std::string>{"added Wizard"});
  EXPECT_TRUE(pool.IsModified());
}

TEST_F(PoolDoc, JobsAreInsertedMovedTakenAndDeletedInTheList) {
  CPoolDoc& pool = documents.New();
  CPoolDoc& other = documents.New();
  Job& a = AddJob(pool, "A", 1);
  Job& b = AddJob(pool, "B", 2);
  Job& c = AddJob(pool, "C", 1);
  Job& stranger = AddJob(other, "Stranger", 1);
  RecordingPoolObserver observer;
  pool.Observers().Add(&observer);
  farm.Observers().Add(&observer);
  const auto names = [&] {
    std::vector<std::string> list;
    for (const auto& job : pool.Jobs()) list.push_back(job->Name());
    return list;
  };

  EXPECT_TRUE(pool.MoveJobAfter(a, &c));  // down, past the job it stood before
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_TRUE(pool.MoveJobAfter(a, nullptr));  // up, to the head
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));
  // b already follows a, so the call still returns true but sends no "moved" notice, as the record
  // at the end shows.
  EXPECT_TRUE(pool.MoveJobAfter(b, &a));  // already there: no notice
  // A job cannot follow itself, and both the job and the one it follows must be in this pool.
  // Otherwise the call returns false and the order is unchanged.
  EXPECT_FALSE(pool.MoveJobAfter(b, &b));
  EXPECT_FALSE(pool.MoveJobAfter(b, &stranger));
  EXPECT_FALSE(pool.MoveJobAfter(stranger, &a));
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));

  std::unique_ptr<Job> copy = pool.MakeJob();
  copy->SetName("Copy");
  // Inserting after a puts Copy second, and inserting after nullptr puts the job at the head.
  pool.InsertJobAfter(std::move(copy), &a);
  // TakeJob removes the job from other and hands ownership back. The object itself, and references
  // to it, remain the same.
  std::unique_ptr<Job> taken = other.TakeJob(stranger);
  ASSERT_EQ(taken.get(), &stranger);
  EXPECT_TRUE(other.Jobs().empty());
  pool.InsertJobAfter(std::move(taken), nullptr);
  EXPECT_EQ(stranger.Pool(), &pool);
  EXPECT_EQ(names(), (std::vector<std::string>{"Stranger", "A", "Copy", "B", "C"}));
  // a is not in other, so TakeJob returns nullptr.
  EXPECT_EQ(other.TakeJob(a), nullptr);

  // DeleteJob removes and destroys the job, and the farm observers hear "destroying". For a job in
  // another pool it returns false and does nothing.
  EXPECT_TRUE(pool.DeleteJob(b));
  EXPECT_TRUE(pool.DeleteJob(stranger));
  EXPECT_FALSE(other.DeleteJob(a));
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "Copy", "C"}));
  EXPECT_EQ(observer.seen, (std::vector<std::string>{"moved A", "moved A", "added Copy", "added Stranger",
                                                     "destroying B", "destroying Stranger"}));
  // The observer lives only in this test while pool and farm belong to the fixture, so it is
  // removed from both before it goes away.
  farm.Observers().Remove(&observer);
  pool.Observers().Remove(&observer);
}

TEST_F(PoolDoc, AForgottenSlaveLeavesNoFrameNamingIt) {
  CPoolDoc& pool = documents.New();
  Job& job = AddJob(pool, "Shot", 6);
  std::shared_ptr<FakeConnection::State> goneState, keptState;
  OnLine(goneState, "gone");
  OnLine(keptState, "kept");
  SlaveRecord& gone = *list.Find("gone");
  SlaveRecord& kept = *list.Find("kept");
  // Frames naming a slave in each list, as a pool file can leave them.
  Frame* completed = job.TakePendingHead(nullptr);
  job.SetFrameSlave(*completed, &gone);
  job.CompleteFrame(*completed);
  Frame* keptFrame = job.TakePendingHead(nullptr);
  job.SetFrameSlave(*keptFrame, &kept);
  job.CompleteFrame(*keptFrame);
  Frame* inProgress = job.TakePendingHead(nullptr);
  job.SetFrameSlave(*inProgress, &gone);
  Frame* pending = job.Pending().Head();
  job.SetFrameSlave(*pending, &gone);

  // Destroying the record clears both the slave pointer and the stored name of every frame that
  // named it, in all three lists. Frames of other slaves keep theirs.
  list.DestroySlave(gone);
  for (const Frame* frame : {completed, inProgress, pending}) {
    EXPECT_EQ(frame->Slave(), nullptr) << frame->Name();
    EXPECT_EQ(frame->SlaveName(), "") << frame->Name();
  }
  EXPECT_EQ(keptFrame->Slave(), &kept);
  EXPECT_EQ(keptFrame->SlaveName(), "kept");
}

TEST_F(PoolDoc, ClosingSendsTheSlavesOutAndDestroysTheJobs) {
  options.launchThrottle = 0;
  CPoolDoc& pool = documents.New();
  AddJob(pool, "First", 3).SetProjectPath("/farm/first.prj");
  AddJob(pool, "Second", 2).SetProjectPath("/farm/second.prj");
  RecordingPoolObserver observer;
  pool.Observers().Add(&observer);
  farm.Observers().Add(&observer);
  std::shared_ptr<FakeConnection::State> busyState, idleState;
  // busy joins, then goes through a tick, a successful CN_OPENSLAVEMSG answer and a second tick
  // before it renders the frame it was given.
  SlaveRecord& busy = Join(pool, busyState, "busy");
  pool.StatusTick();
  Succeed(busy, CN_OPENSLAVEMSG);
  pool.StatusTick();
  RenderGivenFrame(busy, busyState);
  SlaveRecord& idle = Join(pool, idleState, "idle");  // its slave program is closed
  // Earlier messages are dropped so that only what closing sends remains.
  busyState->sent.clear();

  documents.Close(pool);
  // Closing sends one message to the slave that was rendering and none to the idle one.
  EXPECT_EQ(SentIds(busyState->sent), std::vector<std::string>{"310"});
  EXPECT_TRUE(idleState->sent.empty());
  // Both slaves are detached from the pool, and their sessions keep no job or frame.
  for (const SlaveRecord* slave : {&busy, &idle}) {
    EXPECT_EQ(slave->pool, nullptr);
    EXPECT_TRUE(slave->removedFromPool);
    EXPECT_EQ(slave->session->CurrentJob(), nullptr);
    EXPECT_EQ(slave->session->CurrentFrame(), nullptr);
  }
  // Both slaves leave, in the order they joined, before the jobs are destroyed in list order.
  EXPECT_EQ(observer.seen,
            (std::vector<std::string>{"left busy", "left idle", "destroying First", "destroying Second"}));
  EXPECT_TRUE(documents.Pools().empty());
  // A late report about the job the slave had reaches nothing of the closed pool.
  const ErrorMsg error(320, "Render", "failed");
  Receive(*busy.session, {&error});
  // The late error is still recorded on the slave record, bringing its count to one, and touches
  // nothing of the closed pool.
  EXPECT_EQ(busy.errors.size(), 1u);

  // A pool destroyed without being closed closes all the same.
  auto lone = CPoolDoc::New(poolContext);
  // The destructor detaches slaves as Close does: busy loses its pool when lone is reset.
  lone->AddSlave(busy);
  EXPECT_EQ(busy.pool, lone.get());
  lone.reset();
  EXPECT_EQ(busy.pool, nullptr);
  farm.Observers().Remove(&observer);
}

}  // namespace
}  // namespace tessary::test
