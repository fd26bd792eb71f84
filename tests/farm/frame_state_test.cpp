// The frame's state machine: which list holds it, what each move changes, and who is told.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "farm/job.h"
#include "farm/job_commands.h"
#include "farm_test_support.h"

namespace tessary {
namespace {

using test::FakePool;
using test::FakeSlave;
using test::FarmTest;
using test::Numbers;

using FrameStateTest = FarmTest;

// Exercises how a job's frames move between the pending, in-progress and completed lists. Each
// test checks what a move resets or records, which session or slave is stopped, released or told
// to forget, and which observer callbacks fire. Jobs and fake slaves come from the FarmTest
// fixture. Moves are driven through the Job's own methods or the job commands, then results are
// compared as frame numbers list by list. ExpectInvariants is rechecked after each sequence of
// moves, and the fixture's clock and pool counter supply start times and modification counts.
TEST_F(FrameStateTest, FramesMoveThroughTheirStates) {
  auto job = JobWithFrames({1, 2, 3});
  FakeSlave& slave = AddSlave("node1");
  ExpectInvariants(*job);

  // Pending → in progress: the head, started now, held by the session.
  Frame* frame = job->TakePendingHead(&slave.session);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Number(), 1u);
  EXPECT_EQ(frame->List(), FrameListKind::InProgress);
  EXPECT_EQ(frame->StartTime(), kStart);
  EXPECT_EQ(frame->Session(), &slave.session);
  EXPECT_EQ(frame->Slave(), nullptr);  // named when it is sent
  // The slave is attached in a separate step from taking the frame, so a session can hold a frame
  // with no slave yet; SetFrameSlave also sets the name the frame reports from then on.
  job->SetFrameSlave(*frame, &slave);
  EXPECT_EQ(frame->Slave(), &slave);
  EXPECT_EQ(frame->SlaveName(), "node1");
  ExpectInvariants(*job);

  // Progress reports are capped and cleaned.
  job->SetFramePercent(*frame, 0.25f);
  EXPECT_EQ(frame->Percent(), 0.25f);
  // Values above 1 are clamped, so 1.3 reads back as 1.0; NaN and negative reports both become 0,
  // so the stored percent stays within 0 to 1 whatever is reported.
  job->SetFramePercent(*frame, 1.3f);
  EXPECT_EQ(frame->Percent(), 1.0f);
  job->SetFramePercent(*frame, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(frame->Percent(), 0.0f);
  job->SetFramePercent(*frame, -2.0f);
  EXPECT_EQ(frame->Percent(), 0.0f);

  // In progress → completed.
  clock.Advance(42);
  // Completion forces the percent to 1 and stamps the end time from the fixture clock, start plus
  // the 42 advanced. It drops the session link but keeps the slave's name as the record of who
  // rendered the frame.
  EXPECT_TRUE(job->CompleteFrame(*frame));
  EXPECT_EQ(frame->List(), FrameListKind::Completed);
  EXPECT_EQ(frame->Percent(), 1.0f);
  EXPECT_EQ(frame->EndTime(), kStart + 42);
  EXPECT_EQ(frame->Session(), nullptr);
  EXPECT_EQ(frame->SlaveName(), "node1");
  ExpectInvariants(*job);

  // In progress → pending, by the session's release: to the head, cleared.
  Frame* second = StartFrame(*job, slave);
  job->SetFramePercent(*second, 0.5f);
  // The release goes through the session, not the job, and the frame returns to the head of
  // pending ahead of 3, not to its tail. Start time, percent, slave and name are all cleared.
  slave.session.ReleaseFrame();
  EXPECT_EQ(job->Pending().Head(), second);
  EXPECT_EQ(second->Percent(), 0.0f);
  EXPECT_EQ(second->StartTime(), 0);
  EXPECT_EQ(second->Slave(), nullptr);
  EXPECT_EQ(second->SlaveName(), "");
  EXPECT_EQ(second->Session(), nullptr);
  EXPECT_EQ(slave.session.currentFrame, nullptr);
  EXPECT_EQ(Numbers(job->Pending()), (std::vector<std::uint32_t>{2, 3}));
  ExpectInvariants(*job);

  // Moves that do not exist are refused and change nothing.
  EXPECT_FALSE(job->CompleteFrame(*second));  // pending
  EXPECT_FALSE(job->ReleaseFrame(*frame));    // completed
  EXPECT_EQ(frame->List(), FrameListKind::Completed);
  // A frame belonging to another job is refused by both CompleteFrame and Rerender, which returns
  // null instead of acting on a frame outside its own lists.
  auto other = JobWithFrames({9});
  EXPECT_FALSE(other->CompleteFrame(*frame));
  EXPECT_EQ(other->Rerender(*frame), nullptr);

  // Nothing pending: nothing to take.
  StartFrame(*job, slave);
  StartFrame(*job, slave);
  EXPECT_EQ(job->TakePendingHead(&slave.session), nullptr);
  ExpectInvariants(*job);
}

TEST_F(FrameStateTest, NewFramesGoToTheTailHeadOrAfterAPendingFrame) {
  auto job = JobWithFrames({1, 2});
  // AddFrame with true puts frame 7 at the head; a new frame is named from its number and starts
  // with Reserved() at 0.
  Frame* head = job->AddFrame(7, true);
  EXPECT_EQ(job->Pending().Head(), head);
  EXPECT_EQ(head->Name(), "Frame 7");
  EXPECT_EQ(head->Reserved(), 0);
  Frame* one = head->Next();
  // head->Next() is the old head, frame 1, so 5 lands after it. A null position puts 4 at the
  // head, after the tail appends 8, and AddFrame with false appends a second 1, giving the order
  // checked below.
  EXPECT_NE(job->InsertFrameAfter(5, one), nullptr);
  EXPECT_NE(job->InsertFrameAfter(4, nullptr), nullptr);
  EXPECT_NE(job->InsertFrameAfter(8, job->Pending().Tail()), nullptr);
  EXPECT_NE(job->AddFrame(1, false), nullptr);  // numbers need not be unique
  EXPECT_EQ(Numbers(job->Pending()), (std::vector<std::uint32_t>{4, 7, 1, 5, 2, 8, 1}));

  FakeSlave& slave = AddSlave("node1");
  Frame* rendering = StartFrame(*job, slave);
  EXPECT_EQ(job->InsertFrameAfter(3, rendering), nullptr);  // only after a pending frame
  auto other = JobWithFrames({1});
  // A frame of another job is refused as well. FrameCount covers every list, so the frame moved to
  // in progress still counts: 2 built plus 5 added is 7.
  EXPECT_EQ(job->InsertFrameAfter(3, other->Pending().Head()), nullptr);
  EXPECT_EQ(job->FrameCount(), 7u);
  ExpectInvariants(*job);
}

TEST_F(FrameStateTest, RerenderActsByTheFramesState) {
  auto job = JobWithFrames({1, 2, 3, 4, 5});
  FakeSlave& rendering = AddSlave("node1");
  FakeSlave& loading = AddSlave("node2");
  Frame* done = RenderFrame(*job, rendering, 30);  // 1
  Frame* busy = StartFrame(*job, rendering);       // 2
  job->SetFramePercent(*busy, 0.5f);
  // A frame taken by a session that is still loading the project: its pending frame only.
  Frame* queued = job->TakePendingHead(&loading.session);  // 3
  // Setting the session's pending frame and job by hand puts it in the loading state that the
  // held-but-not-rendered case below relies on.
  loading.session.pendingFrame = queued;
  loading.session.pendingJob = job.get();
  Frame* waiting = job->Pending().Head();  // 4

  // Pending: left alone.
  EXPECT_EQ(job->Rerender(*waiting), nullptr);
  EXPECT_EQ(job->Pending().Head(), waiting);

  // Rendered by a session: that session stops and gives the very frame back to the head.
  EXPECT_EQ(job->Rerender(*busy), busy);
  EXPECT_EQ(rendering.session.stops, 1);
  EXPECT_EQ(rendering.session.releases, 1);
  EXPECT_EQ(rendering.session.currentFrame, nullptr);
  EXPECT_EQ(job->Pending().Head(), busy);
  EXPECT_EQ(busy->Percent(), 0.0f);
  EXPECT_EQ(busy->StartTime(), 0);
  ExpectInvariants(*job);

  // Held but not rendered: replaced by a fresh frame at the head; the session forgets it.
  Frame* fresh = job->Rerender(*queued);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Number(), 3u);
  EXPECT_EQ(job->Pending().Head(), fresh);
  EXPECT_EQ(loading.session.stops, 0);
  EXPECT_EQ(loading.session.pendingFrame, nullptr);
  EXPECT_EQ(loading.session.forgottenFrames, (std::vector<std::uint32_t>{3}));

  // Completed: replaced by a fresh, unstarted frame at the head.
  Frame* again = job->Rerender(*done);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Number(), 1u);
  EXPECT_EQ(again->Percent(), 0.0f);
  EXPECT_EQ(again->SlaveName(), "");
  EXPECT_TRUE(job->Completed().Empty());
  EXPECT_TRUE(job->InProgress().Empty());
  // Each rerender pushed to the head: 2 first, then the fresh 3 before it, then the fresh 1 before
  // that, followed by the untouched 4 and 5.
  EXPECT_EQ(Numbers(job->Pending()), (std::vector<std::uint32_t>{1, 3, 2, 4, 5}));
  ExpectInvariants(*job);
}

TEST_F(FrameStateTest, ResetCommandMarksThePoolAndTakesEachFrameOnce) {
  auto job = JobWithFrames({1, 2, 3});
  FakeSlave& slave = AddSlave("node1");
  Frame* done = RenderFrame(*job, slave, 10);
  Frame* busy = StartFrame(*job, slave);
  // The selection names each frame twice. One stop and three pending frames show that each frame
  // is handled once, and the pool is marked modified once for the whole command.
  std::vector<Frame*> selection = {done, busy, busy, done};
  RerenderFrames(selection);
  EXPECT_EQ(slave.session.stops, 1);
  EXPECT_EQ(job->Pending().Count(), 3u);
  EXPECT_EQ(pool.modifiedCount, 1);
  ExpectInvariants(*job);
}

TEST_F(FrameStateTest, DeletingARenderedFrameStopsItsSlaveAndTheFrameIsGone) {
  auto job = JobWithFrames({1, 2, 3, 4});
  FakeSlave& slave = AddSlave("node1");
  FakeSlave& idle = AddSlave("node2");
  Frame* done = RenderFrame(*job, idle, 10);
  Frame* busy = StartFrame(*job, slave);
  // busy appears twice, and done belongs to a slave that is no longer rendering, so only the
  // rendering slave is stopped.
  std::vector<Frame*> selection = {busy, done, busy};
  DeleteFrames(selection);
  EXPECT_EQ(slave.session.stops, 1);
  EXPECT_EQ(slave.session.currentFrame, nullptr);
  EXPECT_EQ(slave.session.releases, 0);  // stopped, not returned
  EXPECT_EQ(idle.session.stops, 0);
  EXPECT_TRUE(job->InProgress().Empty());
  EXPECT_TRUE(job->Completed().Empty());
  // Both deleted frames leave the job entirely, and the job's range is rewritten as a custom range
  // of what remains, 3 and 4.
  EXPECT_EQ(Numbers(job->Pending()), (std::vector<std::uint32_t>{3, 4}));
  EXPECT_EQ(job->OutputSettings().RangeType(), FrameRangeType::CustomRange);
  EXPECT_EQ(job->OutputSettings().CustomRangeValue().ToString(30, 1, 0), "3,4");
  EXPECT_EQ(pool.modifiedCount, 1);
  ExpectInvariants(*job);
}

TEST_F(FrameStateTest, MovingAFrameToPendingStopsItsSlave) {
  auto job = JobWithFrames({1, 2, 3});
  FakeSlave& slave = AddSlave("node1");
  Frame* busy = StartFrame(*job, slave);  // 1
  Frame* last = job->Pending().Tail();    // 3
  // Moving a pending frame after itself is refused. Moving in-progress frame 1 after 3 stops its
  // slave and clears its slave name and start. Moving 3 to a null position then puts it at the
  // head, giving 3, 2, 1.
  EXPECT_FALSE(job->MoveFrameToPending(*last, last));
  EXPECT_TRUE(job->MoveFrameToPending(*busy, last));
  EXPECT_EQ(slave.session.stops, 1);
  EXPECT_EQ(slave.session.currentFrame, nullptr);
  EXPECT_EQ(busy->SlaveName(), "");
  EXPECT_EQ(busy->StartTime(), 0);
  EXPECT_TRUE(job->MoveFrameToPending(*last, nullptr));
  EXPECT_EQ(Numbers(job->Pending()), (std::vector<std::uint32_t>{3, 2, 1}));
  ExpectInvariants(*job);
}

// A job moved to another pool gives its frames in progress back instead of stranding them.
TEST_F(FrameStateTest, DetachingSlavesReturnsFramesInProgressToPending) {
  FakePool otherPool;  // outlives the job that moves into it
  auto job = JobWithFrames({1, 2, 3, 4});
  auto otherJob = JobWithFrames({9});
  FakeSlave& first = AddSlave("node1");
  FakeSlave& second = AddSlave("node2");
  FakeSlave& elsewhere = AddSlave("node3");
  StartFrame(*job, first);
  StartFrame(*job, second);
  StartFrame(*otherJob, elsewhere);
  // Both sessions rendering this job get their project closed and drop their job and frame, while
  // the session on the other job is untouched. The two frames return to pending in their old
  // order, 1 to 4.
  job->MoveToPool(&otherPool);

  EXPECT_EQ(job->Pool(), &otherPool);
  for (FakeSlave* slave : {&first, &second}) {
    EXPECT_EQ(slave->session.projectCloses, 1);
    EXPECT_EQ(slave->session.currentJob, nullptr);
    EXPECT_EQ(slave->session.currentFrame, nullptr);
    EXPECT_EQ(slave->session.stops, 0);  // their project is closed instead
  }
  EXPECT_EQ(elsewhere.session.projectCloses, 0);
  EXPECT_EQ(elsewhere.session.currentJob, otherJob.get());
  EXPECT_TRUE(job->InProgress().Empty());
  EXPECT_EQ(Numbers(job->Pending()), (std::vector<std::uint32_t>{1, 2, 3, 4}));
  for (const Frame& frame : job->Pending()) {
    EXPECT_EQ(frame.StartTime(), 0);
    EXPECT_EQ(frame.Slave(), nullptr);
    EXPECT_EQ(frame.Session(), nullptr);
  }
  ExpectInvariants(*job);
}

// Every slave that has the project open reloads it after a change, not only the first one.
TEST_F(FrameStateTest, ProjectReloadReachesEverySession) {
  auto job = JobWithFrames({1, 2});
  FakeSlave& first = AddSlave("node1");
  FakeSlave& second = AddSlave("node2");
  // ReloadProjectNeeded is asked per session with the revision that session loaded, so one session
  // reloading cannot answer for another; 0 is the revision of a session that loaded nothing.
  first.session.loadedRevision = job->ProjectRevision();
  second.session.loadedRevision = job->ProjectRevision();
  EXPECT_FALSE(job->ReloadProjectNeeded(first.session.loadedRevision));
  EXPECT_TRUE(job->ReloadProjectNeeded(0));  // nothing loaded yet

  StartFrame(*job, first);
  // Rebuilding stops the rendering session and replaces the frames from the job's default range,
  // which gives the single frame 0. The revision changes, so both sessions now need a reload.
  job->RebuildFrames();
  EXPECT_EQ(first.session.stops, 1);
  EXPECT_EQ(Numbers(job->Pending()), (std::vector<std::uint32_t>{0}));
  // The first session to load again does not clear the need for the other.
  EXPECT_TRUE(job->ReloadProjectNeeded(first.session.loadedRevision));
  first.session.loadedRevision = job->ProjectRevision();
  EXPECT_FALSE(job->ReloadProjectNeeded(first.session.loadedRevision));
  EXPECT_TRUE(job->ReloadProjectNeeded(second.session.loadedRevision));

  // Taking over another definition counts as a change too.
  Job copy(*job);
  EXPECT_FALSE(copy.ReloadProjectNeeded(first.session.loadedRevision));
  job->CopyFrom(copy);
  EXPECT_TRUE(job->ReloadProjectNeeded(first.session.loadedRevision));
}

// Whatever holds a frame or a job is told before it goes away.
TEST_F(FrameStateTest, DestroyingAJobTellsEverySessionThatHoldsItsFramesOrItself) {
  struct Watcher : FarmObserver {
    std::vector<std::string> destroyed;
    void JobDestroying(const Job& job) override { destroyed.push_back(job.Name()); }
  } watcher;
  context.Observers().Add(&watcher);
  auto job = JobWithFrames({1, 2, 3});
  FakeSlave& rendering = AddSlave("node1");
  FakeSlave& loading = AddSlave("node2");
  FakeSlave& idle = AddSlave("node3");
  StartFrame(*job, rendering);
  Frame* queued = job->TakePendingHead(&loading.session);
  loading.session.pendingFrame = queued;
  loading.session.pendingJob = job.get();
  // Destroying the job notifies the observer once, by name, and stops the rendering session, which
  // forgets frame 1 and drops its job. The loading session's pending frame and job are cleared,
  // and the idle session is told to forget the job by name.
  job.reset();

  EXPECT_EQ(watcher.destroyed, (std::vector<std::string>{"Shot"}));
  EXPECT_EQ(rendering.session.stops, 1);
  EXPECT_EQ(rendering.session.currentFrame, nullptr);
  EXPECT_EQ(rendering.session.currentJob, nullptr);
  EXPECT_EQ(rendering.session.forgottenFrames, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(loading.session.pendingFrame, nullptr);
  EXPECT_EQ(loading.session.pendingJob, nullptr);
  EXPECT_EQ(idle.session.forgottenJobs, (std::vector<std::string>{"Shot"}));
  context.Observers().Remove(&watcher);
}

TEST_F(FrameStateTest, ForgottenSlavesLeaveNoReferenceInAnyList) {
  auto job = JobWithFrames({1, 2, 3});
  FakeSlave& slave = AddSlave("node1");
  FakeSlave& other = AddSlave("node2");
  Frame* done = RenderFrame(*job, slave, 5);
  Frame* busy = StartFrame(*job, other);
  Frame* loaded = job->Pending().Head();  // as read from a pool file, naming the slave
  // A pending frame may name a slave, as one read from a pool file does. ForgetSlave clears that
  // slave from completed and pending frames and leaves frames of other slaves alone.
  job->SetFrameSlave(*loaded, &slave);
  job->ForgetSlave(slave);
  EXPECT_EQ(done->Slave(), nullptr);
  EXPECT_EQ(done->SlaveName(), "");
  EXPECT_EQ(loaded->Slave(), nullptr);
  EXPECT_EQ(busy->Slave(), &other);
}

TEST_F(FrameStateTest, ViewsHearOfEveryMove) {
  struct Recorder : FarmObserver {
    // Each callback appends one line, so the log holds the exact order of notifications.
    std::vector<std::string> log;
    void FrameAdded(const Frame& f) override { log.push_back("added " + std::to_string(f.Number())); }
    void FrameMoved(const Frame& f, FrameListKind from) override {
      log.push_back("moved " + std::to_string(f.Number()) + " " + std::to_string(static_cast<int>(from)) +
                    ">" + std::to_string(static_cast<int>(f.List())));
    }
    void FrameRemoved(const Frame& f) override {
      log.push_back("removed " + std::to_string(f.Number()) + " in " +
                    std::to_string(static_cast<int>(f.List())));
    }
    void FramesReset(const Job&) override { log.push_back("reset"); }
  } recorder;
  context.Observers().Add(&recorder);
  auto job = MakeJob();
  FakeSlave& slave = AddSlave("node1");
  job->AddFrame(1, false);
  // Adding frame 1 reports one add, while applying range text reports a single reset instead of
  // one add per frame.
  job->ApplyRangeText("2-3", true);
  Frame* frame = StartFrame(*job, slave);
  job->CompleteFrame(*frame);
  slave.session.currentFrame = nullptr;
  StartFrame(*job, slave);
  slave.session.ReleaseFrame();
  job->DeleteFrameNumber(2);
  // List kinds print as numbers: frame 1 goes 0 to 1 to 2 through pending, in progress and
  // completed. Frame 2 goes 0 to 1 and back to 0 on release, and its removal is reported while its
  // list still reads 0.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"added 1", "reset", "moved 1 0>1", "moved 1 1>2",
                                                    "moved 2 0>1", "moved 2 1>0", "removed 2 in 0"}));
  context.Observers().Remove(&recorder);
}

}  // namespace
}  // namespace tessary
