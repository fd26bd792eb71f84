// What each error code a slave reports does to its job, its record and its session.

#include <gtest/gtest.h>

#include "net_test_support.h"

namespace tessary::test {
namespace {

// state is declared before session, so it already exists when OnLine fills it in. The new slave is
// the list's only record, and the job has frames 1 to 3.
class SlaveErrors : public SessionFixture {
 protected:
  SlaveErrors() : session(OnLine(state, "node-1")), slave(*list.Records()[0]), job(pool.AddJob("Hero", 3)) {
    pool.AddSlave(slave);
  }

  // Takes the slave to rendering frame 1 of the job.
  void Render() {
    // Walks the session through opening, taking frame 1, getting ready and starting the render.
    // Advancing the clock by 90 seconds is what makes a later crash event show "0:01:30". Events
    // and sent messages are then cleared, so each check sees only what the error caused.
    session.OpenSlave();
    Reply(SuccessfulMsg(CN_OPENSLAVEMSG, ""));
    ASSERT_TRUE(session.StartNextFrame());
    Reply(StreamMsg(CN_READYFORFRAMEMSG));
    Reply(SuccessfulMsg(CN_RENDERFRAMEMSG, ""));
    clock.Advance(90);
    events.raised.clear();
    state->sent.clear();
  }
  void Reply(const StreamMsg& message) { Receive(session, {&message}); }
  void Error(std::int32_t code, const std::string& text = "it broke") { Reply(ErrorMsg(code, "slave", text)); }

  std::shared_ptr<FakeConnection::State> state;
  CSlaveSocket& session;
  SlaveRecord& slave;
  Job& job;
};

TEST_F(SlaveErrors, EveryCodeWhileRendering) {
  struct Case {
    std::int32_t code;
    std::size_t jobErrors;
    std::size_t bans;
    std::size_t slaveErrors;
    bool frameReleased;
    // A status of -1 skips the status check for that case.
    std::int32_t status;  // -1: as it was
    bool disabled;
  };
  const Case cases[] = {
      {302, 0, 0, 2, true, kTryingToCloseSlave, true},
      {303, 1, 1, 0, true, kWaitingForFrame, false},
      {304, 1, 1, 0, true, kWaitingForFrame, false},
      {321, 1, 1, 0, true, kWaitingForFrame, false},
      {322, 1, 1, 0, true, kWaitingForFrame, false},
      {324, 1, 1, 0, true, kWaitingForFrame, false},
      {305, 1, 0, 0, true, kWaitingForFrame, false},
      {325, 1, 0, 0, true, kWaitingForFrame, false},
      {306, 0, 0, 0, true, kTryingToCloseSlave, true},
      {307, 0, 0, 1, false, -1, false},
      {308, 0, 0, 1, false, -1, false},
      {310, 0, 0, 1, false, -1, false},
      {309, 1, 0, 1, false, -1, false},
      {320, 1, 0, 0, false, -1, false},
      {328, 1, 0, 0, false, -1, false},
      {329, 1, 0, 0, false, -1, false},
      {323, 1, 0, 0, true, kTryingToCloseSlave, true},
      {327, 0, 0, 1, true, kSlaveClosed, false},
      {333, 1, 1, 1, true, kWaitingForFrame, false},
      {311, 0, 0, 0, false, -1, false},
      {319, 0, 0, 0, false, -1, false},
      {330, 0, 0, 0, false, -1, false},
      {332, 0, 0, 0, false, -1, false},
  };
  // Each case starts from the same point: no job errors, no bans, no slave errors, slave enabled,
  // frame 1 back in pending, and the session closed so that Render can open it again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    job.ClearJobErrors();
    job.ClearBans();
    slave.errors.clear();
    list.EnableSlave(slave);
    // Every frame back to pending, then render again.
    if (session.CurrentFrame() != nullptr) session.ReleaseFrame();
    session.SetStatus(kSlaveClosed);
    Render();
    const Frame* rendering = session.CurrentFrame();
    ASSERT_NE(rendering, nullptr);
    Error(c.code);
    EXPECT_EQ(job.Errors().size(), c.jobErrors);
    EXPECT_EQ(job.Bans().size(), c.bans);
    EXPECT_EQ(slave.errors.size(), c.slaveErrors);
    // A released frame goes back to the head of pending, so comparing the head with the rendered
    // frame tells whether the error released it.
    EXPECT_EQ(job.Pending().Head() == rendering, c.frameReleased);
    if (c.status >= 0) {
      EXPECT_EQ(session.Status(), c.status);
    }
    EXPECT_EQ(slave.disabled, c.disabled);
    if (!job.Errors().empty()) {
      // Where a job error is recorded, it names the frame being rendered (1) and the reported
      // text.
      EXPECT_EQ(job.Errors()[0].frame, 1u);
      EXPECT_EQ(job.Errors()[0].description, "it broke");
    }
  }
}

TEST_F(SlaveErrors, LogLines) {
  // No frame is being rendered here. Code 309 logs "SlaveError " and the text. Code 329 logs its
  // text under the first line, indented by 11 spaces, the width of "SlaveError ". Code 323 logs
  // its text and then a second line with the code's constant name and the slave.
  Error(309, "render failed");
  Error(329, "second line");
  Error(323, "gone");
  EXPECT_EQ(log.entries, (std::vector<std::string>{"SlaveError render failed", "           second line",
                                                  "SlaveError gone", "SlaveError CN_SLAVENOTCONNECTEDMSG node-1 gone"}));
}

// With no current job, code 320 becomes a slave error instead of a job error, and code 303 records
// nothing on the job. The session is left waiting for a frame.
TEST_F(SlaveErrors, WithoutAJobNoJobRecord) {
  Error(320);
  EXPECT_EQ(slave.errors.size(), 1u);
  Error(303);
  EXPECT_TRUE(job.Errors().empty());
  EXPECT_EQ(session.Status(), kWaitingForFrame);
}

TEST_F(SlaveErrors, CrashRuleCountsFillsInAndBansAtTheLimit) {
  Render();
  // The first crash closes the slave program, drops the job and returns every frame to pending
  // (3). It records a job error with %1 replaced by the crash count, 1. The event carries the raw
  // text, the frame and the elapsed time.
  Error(326, "Crashed %1 times");
  EXPECT_EQ(session.Status(), kSlaveClosed);
  EXPECT_EQ(session.CurrentJob(), nullptr);
  EXPECT_EQ(job.Pending().Count(), 3u);
  ASSERT_EQ(job.Errors().size(), 1u);
  EXPECT_EQ(job.Errors()[0].description, "Crashed 1 times");
  EXPECT_TRUE(job.Bans().empty());
  ASSERT_FALSE(events.raised.empty());
  EXPECT_EQ(events.raised[0], "crash node-1 Crashed %1 times 1  0:01:30");

  Render();
  // With this fixture's options, the second crash reaches the limit: one ban is added, and the
  // error text reports 2.
  Error(326, "Crashed %1 times");
  ASSERT_EQ(job.Bans().size(), 1u);
  EXPECT_EQ(job.Bans()[0].description, "Slave exceeded crash limit for job.");
  EXPECT_EQ(job.Errors().back().description, "Crashed 2 times");

  // Banned: the slave gets no more frames of this job; a third crash adds no second ban.
  session.SetStatus(kWaitingForFrame);
  EXPECT_FALSE(session.StartNextFrame());
  job.ClearBans();  // forgets the crash count of the banned slave
  Render();
  Error(326, "again %1");
  EXPECT_EQ(job.Errors().back().description, "again 1");
}

// With a job but no frame, the crash is reported for frame 0 with zero elapsed time.
TEST_F(SlaveErrors, CrashWithAJobButNoFrame) {
  Render();
  session.ReleaseFrame();
  ASSERT_NE(session.CurrentJob(), nullptr);
  Error(326);
  ASSERT_FALSE(events.raised.empty());
  EXPECT_EQ(events.raised[0], "crash node-1 it broke 0  0:00:00");
  ASSERT_EQ(job.Errors().size(), 1u);
  EXPECT_EQ(job.Errors()[0].frame, 0u);
}

// Crashes are still counted when banWhenCrash is clear, so %1 keeps rising (1, 2, 3), but no ban
// is ever added.
TEST_F(SlaveErrors, CrashesNeverBanWithTheFlagClear) {
  options.banWhenCrash = false;
  for (int crash = 1; crash <= 3; ++crash) {
    Render();
    Error(326, "%1");
    EXPECT_EQ(job.Errors().back().description, std::to_string(crash));
  }
  EXPECT_TRUE(job.Bans().empty());
}

// Only the crash code replaces %1; every other code stores the text as it came.
TEST_F(SlaveErrors, DescriptionsOfOtherCodesKeepTheirPercentOne) {
  Render();
  Error(305, "at %1");
  EXPECT_EQ(job.Errors()[0].description, "at %1");
}

}  // namespace
}  // namespace tessary::test
