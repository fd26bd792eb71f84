// Frame dispatch in a pool: the launch throttle, the order of service, completions with their
// log line, statistics and events, polling, and slaves joining, leaving and changing pools.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pool_test_support.h"
#include "support/time_text.h"

namespace tessary::test {
namespace {

// Every value of the three completion events, in the order raised; slaves coming on line are
// not of interest here.
class CompletionEvents : public RecordingEvents {
 public:
  void Status(std::string) override {}
  void PoolComplete(std::string pool, std::string time, std::int32_t frames, std::string elapsed) override {
    raised.push_back("pool " + pool + " " + time + " " + std::to_string(frames) + " " + elapsed);
  }
  void JobComplete(std::string pool, std::string job, std::string time, std::int32_t frames,
                   std::string elapsed, std::string outputFolder) override {
    raised.push_back("job " + pool + " " + job + " " + time + " " + std::to_string(frames) + " " + elapsed +
                     " " + outputFolder);
  }
  void FrameComplete(std::string pool, std::string job, std::string fileName, std::int32_t frame,
                     std::string time, std::string elapsed, std::string outputFolder) override {
    raised.push_back("frame " + pool + " " + job + " " + fileName + " " + std::to_string(frame) + " " + time +
                     " " + elapsed + " " + outputFolder);
  }
};

class Dispatch : public PoolFixture {
 protected:
  Dispatch() : pool(documents.New()) { farm.SetEvents(&completions); }

  Job& AddJob(const std::string& name, std::uint32_t frames, const std::string& project = "/farm/shot.prj") {
    std::unique_ptr<Job> made = pool.MakeJob();
    made->SetName(name);
    made->SetProjectPath(project);
    made->OutputSettings().SetFilename("/renders/" + name + ".tga");
    Job& job = pool.AppendLoadedJob(std::move(made));
    for (std::uint32_t number = 1; number <= frames; ++number) job.AddFrame(number, false);
    return job;
  }

  // Slaves that joined, one state each.
  SlaveRecord& JoinSlave(const std::string& name) {
    states.emplace_back();
    return Join(pool, states.back(), name);
  }
  std::shared_ptr<FakeConnection::State>& StateOf(std::size_t index) { return states[index]; }

  std::vector<std::string> Sent(std::size_t index) { return SentIds(states[index]->sent); }
  void ClearSent() {
    for (auto& state : states) state->sent.clear();
  }

  static std::string TimeText(CTime time) { return FormatLocalTime(time, "%m/%d/%Y %I:%M %p"); }

  CompletionEvents completions;
  CPoolDoc& pool;
  std::vector<std::shared_ptr<FakeConnection::State>> states;
};

TEST_F(Dispatch, LaunchThrottleSpacesOutLaunches) {
  options.launchThrottle = 10;
  SlaveRecord& first = JoinSlave("node-1");
  SlaveRecord& second = JoinSlave("node-2");
  SlaveRecord& third = JoinSlave("node-3");

  // No work: nobody is opened and nobody waits for the throttle.
  pool.StatusTick();
  EXPECT_TRUE(Sent(0).empty() && Sent(1).empty() && Sent(2).empty());
  EXPECT_FALSE(first.throttled || second.throttled || third.throttled);

  AddJob("Shot", 10);
  // The pool is new, so the first launch need not wait; the others do.
  pool.StatusTick();
  EXPECT_EQ(Sent(0), std::vector<std::string>{"302"});
  EXPECT_TRUE(Sent(1).empty() && Sent(2).empty());
  EXPECT_FALSE(first.throttled);
  EXPECT_TRUE(second.throttled && third.throttled);
  EXPECT_EQ(pool.LastLaunch(), clock.Now());

  clock.Advance(9);
  pool.StatusTick();
  EXPECT_TRUE(Sent(1).empty() && Sent(2).empty());

  clock.Advance(1);
  pool.StatusTick();
  EXPECT_EQ(Sent(1), std::vector<std::string>{"302"});
  EXPECT_TRUE(Sent(2).empty());
  EXPECT_FALSE(second.throttled);
  EXPECT_TRUE(third.throttled);

  clock.Advance(10);
  PoolOptions overrides;
  overrides[kPlatformPC].overrideSlave = true;
  overrides[kPlatformPC].slavePath = "/opt/zen/custom-slave";
  pool.SetOverrides(overrides);
  pool.StatusTick();
  ASSERT_EQ(Sent(2), std::vector<std::string>{"302"});
  EXPECT_FALSE(third.throttled);
  // A launch carries the pool's overrides for the slave's platform.
  EXPECT_NE(StateOf(2)->sent[0].find("/opt/zen/custom-slave"), std::string::npos);
}

TEST_F(Dispatch, ASlaveFinishingWithinTheThrottleWaitsForTheNextTick) {
  Job& job = AddJob("Shot", 10);
  options.launchThrottle = 0;
  SlaveRecord& first = JoinSlave("node-1");
  SlaveRecord& second = JoinSlave("node-2");
  pool.StatusTick();
  Succeed(first, CN_OPENSLAVEMSG);
  Succeed(second, CN_OPENSLAVEMSG);
  pool.StatusTick();
  RenderGivenFrame(first, StateOf(0));
  RenderGivenFrame(second, StateOf(1));
  ASSERT_EQ(job.InProgress().Count(), 2u);

  options.launchThrottle = 10;
  clock.Advance(30);
  ClearSent();
  // The first completion counts as a frame start: it gets its next frame at once.
  Report(first, CN_FRAMECOMPLETEMSG);
  EXPECT_EQ(Sent(0), (std::vector<std::string>{"304", "305"}));
  EXPECT_FALSE(first.throttled);
  EXPECT_EQ(pool.LastLaunch(), clock.Now());

  // The second, three seconds later, is held back and waits for a frame.
  clock.Advance(3);
  Report(second, CN_FRAMECOMPLETEMSG);
  EXPECT_TRUE(Sent(1).empty());
  EXPECT_TRUE(second.throttled);
  EXPECT_EQ(second.session->Status(), kWaitingForFrame);
  EXPECT_EQ(second.session->CurrentFrame(), nullptr);

  // The next tick, still within the throttle, serves it without a throttle check.
  clock.Advance(1);
  pool.StatusTick();
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"304", "305"}));
  EXPECT_FALSE(second.throttled);
  EXPECT_EQ(job.Completed().Count(), 2u);
  EXPECT_EQ(job.InProgress().Count(), 2u);
}

TEST_F(Dispatch, JobsAreServedInOrderPassingOverBansAndDisabledJobs) {
  Job& first = AddJob("First", 3, "/farm/first.prj");
  Job& second = AddJob("Second", 3, "/farm/second.prj");
  options.launchThrottle = 0;
  SlaveRecord& banned = JoinSlave("banned");
  SlaveRecord& good = JoinSlave("good");
  first.BanSlave(banned, "too many crashes");

  pool.StatusTick();
  Succeed(banned, CN_OPENSLAVEMSG);
  Succeed(good, CN_OPENSLAVEMSG);
  EXPECT_FALSE(pool.IsModified());
  pool.StatusTick();
  // The banned slave gets the second job while the first still has pending frames.
  EXPECT_EQ(banned.session->CurrentJob(), &second);
  EXPECT_EQ(good.session->CurrentJob(), &first);
  EXPECT_EQ(banned.session->CurrentFrame()->Number(), 1u);
  EXPECT_EQ(good.session->CurrentFrame()->Number(), 1u);
  EXPECT_EQ(good.session->CurrentFrame()->StartTime(), clock.Now());
  // Handing frames out changes the pool.
  EXPECT_TRUE(pool.IsModified());
  RenderGivenFrame(banned, StateOf(0));
  RenderGivenFrame(good, StateOf(1));

  // The slave that is not banned keeps taking the first job's frames.
  Report(good, CN_FRAMECOMPLETEMSG);
  EXPECT_EQ(good.session->CurrentJob(), &first);
  EXPECT_EQ(good.session->CurrentFrame()->Number(), 2u);

  // A disabled job is passed over by everyone.
  std::optional<DisableJobChoice> finish = DisableJobChoice::Finish;
  second.SetDisabled(true, finish);
  Report(banned, CN_FRAMECOMPLETEMSG);
  EXPECT_EQ(banned.session->CurrentFrame(), nullptr);
  EXPECT_EQ(SentIds(StateOf(0)->sent).back(), "310");  // no work: its slave program is closed
  EXPECT_EQ(banned.session->Status(), kTryingToCloseSlave);
  EXPECT_EQ(second.Pending().Count(), 2u);
}

TEST_F(Dispatch, ADisabledJobHoldsBackThePoolCompleteEvent) {
  Job& held = AddJob("Held", 1);
  AddJob("Open", 1);
  std::optional<DisableJobChoice> noQuestion;
  held.SetDisabled(true, noQuestion);
  options.launchThrottle = 0;
  SlaveRecord& slave = JoinSlave("node-1");
  pool.StatusTick();
  OpenAndRender(pool, slave, StateOf(0));
  Report(slave, CN_FRAMECOMPLETEMSG);
  ASSERT_EQ(completions.raised.size(), 2u);
  EXPECT_EQ(completions.raised[0].substr(0, 16), "frame Pool1 Open");
  EXPECT_EQ(completions.raised[1].substr(0, 14), "job Pool1 Open");
  EXPECT_EQ(held.Pending().Count(), 1u);
  EXPECT_EQ(SentIds(StateOf(0)->sent).back(), "310");

  // Enabled again, the held job is served, and its completion completes the pool.
  held.SetDisabled(false, noQuestion);
  Succeed(slave, CN_CLOSESLAVEMSG);
  pool.StatusTick();
  OpenAndRender(pool, slave, StateOf(0));
  Report(slave, CN_FRAMECOMPLETEMSG);
  ASSERT_EQ(completions.raised.size(), 5u);
  EXPECT_EQ(completions.raised[2].substr(0, 16), "frame Pool1 Held");
  EXPECT_EQ(completions.raised[3].substr(0, 14), "job Pool1 Held");
  EXPECT_EQ(completions.raised[4].substr(0, 10), "pool Pool1");
}

TEST_F(Dispatch, ADisabledSlaveIsClosedAfterItsFrame) {
  Job& job = AddJob("Shot", 5);
  options.launchThrottle = 0;
  SlaveRecord& slave = JoinSlave("node-1");
  pool.StatusTick();
  OpenAndRender(pool, slave, StateOf(0));
  list.DisableSlave(slave, DisableJobChoice::Finish);
  ClearSent();
  pool.SetModifiedFlag(false);

  Report(slave, CN_FRAMECOMPLETEMSG);
  EXPECT_EQ(Sent(0), std::vector<std::string>{"310"});
  EXPECT_FALSE(pool.IsModified());  // a completed frame alone does not change the pool
  EXPECT_EQ(job.Completed().Count(), 1u);
  EXPECT_EQ(job.InProgress().Count(), 0u);
  EXPECT_EQ(slave.framesRendered, 1);

  // Ticks leave a disabled slave alone.
  Succeed(slave, CN_CLOSESLAVEMSG);
  ClearSent();
  pool.StatusTick();
  EXPECT_TRUE(Sent(0).empty());
}

TEST_F(Dispatch, CompletionLogsCountsAndRaisesFrameJobAndPoolEventsInOrder) {
  AddJob("Empty", 0);  // a job without frames takes no part
  Job& first = AddJob("Shot", 2);
  Job& second = AddJob("Other", 1, "/farm/other.prj");
  options.launchThrottle = 0;
  SlaveRecord& slave = JoinSlave("node-1");
  slave.framesRendered = 3;
  slave.elapsed = 100;
  pool.StatusTick();
  OpenAndRender(pool, slave, StateOf(0));
  const CTime firstStart = clock.Now();

  clock.Advance(42);
  Report(slave, CN_FRAMECOMPLETEMSG);
  EXPECT_EQ(log.entries.back(), "Job:Shot Slave:node-1 Frame:1 Time: 0:00:42\n");
  EXPECT_EQ(slave.framesRendered, 4);
  EXPECT_EQ(slave.elapsed, 142);
  EXPECT_EQ(slave.avgFrameTime, 35);  // 142 / 4, truncated
  EXPECT_EQ(completions.raised, std::vector<std::string>{"frame Pool1 Shot /renders/Shot0001.tga 1 " +
                                                         TimeText(clock.Now()) + "  0:00:42 /renders"});

  // The next frame was given at once; it completes the job.
  RenderGivenFrame(slave, StateOf(0));
  clock.Advance(18);
  Report(slave, CN_FRAMECOMPLETEMSG);
  const std::string firstJobEnd = TimeText(clock.Now());
  ASSERT_EQ(completions.raised.size(), 3u);
  EXPECT_EQ(completions.raised[2], "job Pool1 Shot " + firstJobEnd + " 2  0:01:00 /renders");
  EXPECT_EQ(first.Completed().Count(), 2u);

  // The last frame of the last job: frame, job and pool, in that order.
  EXPECT_EQ(slave.session->CurrentJob(), &second);
  RenderGivenFrame(slave, StateOf(0));
  clock.Advance(100);
  Report(slave, CN_FRAMECOMPLETEMSG);
  const std::string end = TimeText(clock.Now());
  ASSERT_EQ(completions.raised.size(), 6u);
  EXPECT_EQ(completions.raised[3],
            "frame Pool1 Other /renders/Other0001.tga 1 " + end + "  0:01:40 /renders");
  EXPECT_EQ(completions.raised[4], "job Pool1 Other " + end + " 1  0:01:40 /renders");
  EXPECT_EQ(completions.raised[5], "pool Pool1 " + end + " 3 " + FormatTime(clock.Now() - firstStart, 1));
  EXPECT_EQ(log.entries.back(), "Job:Other Slave:node-1 Frame:1 Time: 0:01:40\n");
  // Nothing left: the slave program is closed.
  EXPECT_EQ(SentIds(StateOf(0)->sent).back(), "310");
}

TEST_F(Dispatch, ACompletionWithoutAFrameOnlyMovesTheSlaveOn) {
  Job& job = AddJob("Shot", 2);
  options.launchThrottle = 0;
  SlaveRecord& slave = JoinSlave("node-1");
  pool.StatusTick();
  Succeed(slave, CN_OPENSLAVEMSG);
  ClearSent();
  Report(slave, CN_FRAMECOMPLETEMSG);
  // No frame was done; the slave is given one as after any completion.
  EXPECT_TRUE(completions.raised.empty());
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(slave.framesRendered, 0);
  EXPECT_EQ(Sent(0), (std::vector<std::string>{"317", "303"}));
  EXPECT_EQ(job.InProgress().Count(), 1u);
}

TEST_F(Dispatch, RenderingSlavesArePolledASlowPollSlaveEveryEleventhTick) {
  AddJob("Shot", 5);
  options.launchThrottle = 0;
  SlaveRecord& quick = JoinSlave("quick");
  SlaveRecord& slow = JoinSlave("slow");
  pool.StatusTick();
  Succeed(quick, CN_OPENSLAVEMSG);
  Succeed(slow, CN_OPENSLAVEMSG);
  pool.StatusTick();
  RenderGivenFrame(quick, StateOf(0));
  RenderGivenFrame(slow, StateOf(1));
  slow.slowPoll = 1;
  ClearSent();

  // Ticks of two seconds: about every 22 seconds for the slow one.
  std::vector<int> slowPollTicks;
  for (int tick = 1; tick <= 33; ++tick) {
    clock.Advance(2);
    const std::size_t before = StateOf(1)->sent.size();
    pool.StatusTick();
    if (StateOf(1)->sent.size() > before) slowPollTicks.push_back(tick);
  }
  EXPECT_EQ(slowPollTicks, (std::vector<int>{11, 22, 33}));
  EXPECT_EQ(Sent(1), std::vector<std::string>(3, "311"));
  EXPECT_EQ(Sent(0), std::vector<std::string>(33, "311"));
}

TEST_F(Dispatch, SlavesJoinLeaveAndChangePools) {
  Job& job = AddJob("Shot", 3);
  options.launchThrottle = 0;
  SlaveRecord& slave = JoinSlave("node-1");
  EXPECT_EQ(slave.pool, &pool);
  EXPECT_EQ(pool.SlaveRecords(), std::vector<SlaveRecord*>{&slave});
  pool.StatusTick();
  OpenAndRender(pool, slave, StateOf(0));
  Frame* rendering = slave.session->CurrentFrame();
  ASSERT_NE(rendering, nullptr);

  // Moving a rendering slave: the project is closed, the frame goes back to the head of the
  // pending frames, and the slave joins the other pool with its program open.
  CPoolDoc& other = documents.New();
  std::unique_ptr<Job> made = other.MakeJob();
  made->SetName("Elsewhere");
  made->SetProjectPath("/farm/elsewhere.prj");
  Job& elsewhere = other.AppendLoadedJob(std::move(made));
  elsewhere.AddFrame(7, false);
  ClearSent();
  pool.MoveSlave(slave, other);
  EXPECT_EQ(Sent(0), std::vector<std::string>{"306"});
  EXPECT_EQ(job.Pending().Head(), rendering);
  EXPECT_EQ(rendering->Percent(), 0.0f);
  EXPECT_TRUE(pool.SlaveRecords().empty());
  EXPECT_EQ(other.SlaveRecords(), std::vector<SlaveRecord*>{&slave});
  EXPECT_EQ(slave.pool, &other);
  EXPECT_FALSE(slave.removedFromPool);
  EXPECT_EQ(slave.session->CurrentJob(), nullptr);

  // Once the project is closed, the new pool's tick gives it work.
  Succeed(slave, CN_CLOSEPROJECTMSG);
  ClearSent();
  other.StatusTick();
  EXPECT_EQ(Sent(0), (std::vector<std::string>{"317", "303"}));
  EXPECT_EQ(slave.session->CurrentJob(), &elsewhere);

  // The old pool closes; nothing of it stays with the slave.
  documents.Close(pool);
  EXPECT_EQ(slave.pool, &other);

  // Leaving: the frame goes back, the slave program is closed, and it is not auto-joined again.
  Report(slave, CN_READYFORFRAMEMSG);
  Frame* given = slave.session->CurrentFrame();
  ASSERT_NE(given, nullptr);
  ClearSent();
  other.SetAutoJoin(true);
  other.RemoveSlave(slave);
  EXPECT_EQ(Sent(0), std::vector<std::string>{"310"});
  EXPECT_EQ(elsewhere.Pending().Head(), given);
  EXPECT_EQ(slave.pool, nullptr);
  EXPECT_TRUE(slave.removedFromPool);
  EXPECT_EQ(slave.session->CurrentJob(), nullptr);
  list.RefreshRow(slave);
  EXPECT_EQ(slave.pool, nullptr);

  // Joining again clears the flag; joining twice changes nothing.
  other.AddSlave(slave);
  other.AddSlave(slave);
  EXPECT_EQ(other.SlaveRecords(), std::vector<SlaveRecord*>{&slave});
  EXPECT_FALSE(slave.removedFromPool);
}

}  // namespace
}  // namespace tessary::test
