/*
 * Tests the server side of one slave connection: framed messages go in through the fixture's fake
 * connection, and each test checks what the session writes back, whether it closes, and how it
 * changes the slave list, the pool's jobs and the raised events. A session must first get a
 * handshake, then a first machine report. Only then is it bound to a slave record found or made
 * under the reported name. SessionInPool adds that slave to a pool and takes it through opening
 * the slave program, loading a project and rendering frames.
 */
#include "net/slave_session.h"

#include <gtest/gtest.h>

#include "net_test_support.h"

namespace tessary::test {
namespace {

// The id of each sent message.
std::vector<std::string> Ids(const std::vector<std::string>& sent) {
  // Keeps each message's text up to its first newline; a message with no newline gives npos to
  // find, so substr keeps the whole string.
  std::vector<std::string> ids;
  for (const std::string& message : sent) ids.push_back(message.substr(0, message.find('\n')));
  return ids;
}

using SlaveSession = SessionFixture;

// A machine report before any handshake ends the session at once: the connection is closed,
// nothing is written back, no record is made, and the next collection removes the session from the
// list.
TEST_F(SlaveSession, FirstMessageMustBeTheHandshake) {
  std::shared_ptr<FakeConnection::State> state;
  CSlaveSocket& session = Connect(state);
  const SlaveStatsMsg stats = Stats("node-1");
  Receive(session, {&stats});
  EXPECT_TRUE(session.IsEnded());
  EXPECT_TRUE(state->closed);
  EXPECT_TRUE(state->sent.empty());
  EXPECT_TRUE(list.Records().empty());
  list.CollectEndedSessions();
  EXPECT_EQ(list.SessionCount(), 0u);

  // After the handshake only the first machine report may come.
  CSlaveSocket& second = Connect(state);
  // Protocol version 1 is the one accepted here; the test below sends 2 and is refused.
  const ConnectMsg connect(1, "node-1");
  const PercentCompleteMsg percent(0.5f);
  Receive(second, {&connect, &percent});
  EXPECT_TRUE(second.IsEnded());
  EXPECT_TRUE(state->sent.empty());
}

// A wrong version gets exactly one reply before the close. The machine report queued behind it is
// never used, so no record appears.
TEST_F(SlaveSession, WrongProtocolVersionGetsOneErrorAndTheClose) {
  std::shared_ptr<FakeConnection::State> state;
  CSlaveSocket& session = Connect(state);
  const ConnectMsg connect(2, "node-1");
  const SlaveStatsMsg stats = Stats("node-1");
  Receive(session, {&connect, &stats});
  EXPECT_EQ(state->sent, std::vector<std::string>{"301\n300\nSteamMsg : 300\nInvalid slave version.\n"});
  EXPECT_TRUE(state->closed);
  EXPECT_TRUE(list.Records().empty());
}

// The record takes its name from the machine report, and a later session finds it again even
// though the letters differ in case. Here "Node-1" is registered first, then reached by "NODE-1"
// and "node-1", and renamed to "node-1" with the count still 1.
TEST_F(SlaveSession, RegistersUnderTheReportedSpellingAndFindsTheOldRecord) {
  std::shared_ptr<FakeConnection::State> state;
  CSlaveSocket& session = OnLine(state, "Node-1");
  ASSERT_EQ(list.Records().size(), 1u);
  SlaveRecord& record = *list.Records()[0];
  EXPECT_EQ(record.session, &session);
  EXPECT_EQ(session.Slave(), &record);
  EXPECT_EQ(events.raised, std::vector<std::string>{"status Node-1"});

  // Closing the connection only unbinds the record; the record itself stays in the list for the
  // next session to find.
  session.OnClosed(kConnectionClosed);
  EXPECT_EQ(record.session, nullptr);
  list.CollectEndedSessions();
  std::shared_ptr<FakeConnection::State> again;
  CSlaveSocket& reconnected = Connect(again);
  const ConnectMsg connect(1, "NODE-1");
  SlaveStatsMsg stats = Stats("node-1");
  Receive(reconnected, {&connect, &stats});
  ASSERT_EQ(list.Records().size(), 1u);
  EXPECT_EQ(list.Records()[0]->name, "node-1");
  EXPECT_EQ(list.Records()[0]->session, &reconnected);
}

// Once a session is bound, a second handshake under another name is ignored and the name stays
// "node-1". A report carrying the first-report id again only updates the record's figures, here
// the RAM to 8192, and sends no reply.
TEST_F(SlaveSession, RepeatedHandshakeAndFirstReportChangeNothingOfTheBinding) {
  std::shared_ptr<FakeConnection::State> state;
  CSlaveSocket& session = OnLine(state, "node-1");
  const ConnectMsg again(1, "impostor");
  const SlaveStatsMsg second = Stats("node-1", 8192);  // id 316 once more: a later report
  Receive(session, {&again, &second});
  EXPECT_FALSE(session.IsEnded());
  EXPECT_EQ(session.ClientName(), "node-1");
  EXPECT_TRUE(state->sent.empty());  // no second acknowledgement
  ASSERT_EQ(list.Records().size(), 1u);
  EXPECT_EQ(list.Records()[0]->ramMB, 8192u);
}

// The lowest auto-join RAM is 2048, and a first report needs strictly more: 2049 passes, while
// 2048 is refused. Versions are compared in natural order, so "9.5" is older than "16.0" even
// though it sorts after it as text, and "16.0b" counts as newer.
TEST_F(SlaveSession, VersionAndMemoryChecks) {
  options.lowestAutoJoinRam = 2048;
  struct Case {
    const char* what;
    std::uint32_t ram;
    const char* version;
    std::size_t messageBoxes;
  };
  const Case cases[] = {
      {"memory above the lowest", 2049, "16.0", 0},
      {"memory exactly the lowest, first report", 2048, "16.0", 1},
      {"version equal to the lowest", 4096, "16.0", 0},
      {"newer version", 4096, "16.0b", 0},
      {"older version, naturally ordered", 4096, "9.5", 1},
      {"both fail", 1000, "9.5", 2},
  };
  // Each case clears the prompts and the log and ends its session before the next, so the counts
  // and sent messages belong to that case alone. The slave records made under "node" stay in the
  // list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.messages.clear();
    log.entries.clear();
    std::shared_ptr<FakeConnection::State> state;
    CSlaveSocket& session = Connect(state);
    const ConnectMsg connect(1, "node");
    const SlaveStatsMsg stats = Stats("node", c.ram, c.version);
    Receive(session, {&connect, &stats});
    EXPECT_EQ(prompts.messages.size(), c.messageBoxes);
    // A refused slave is asked to shut its messenger down, once for each check it fails; the
    // closed slave program gets no close request.
    std::vector<std::string> expected{"300\n"};
    // Each failed check adds one more of these requests after the single reply to the report.
    for (std::size_t i = 0; i < c.messageBoxes; ++i) expected.push_back("330\n");
    EXPECT_EQ(state->sent, expected);
    EXPECT_FALSE(session.IsEnded());  // it stays connected
    session.End();
    list.CollectEndedSessions();
  }
  // After the loop only the last case, which fails both checks, is left in the prompts. Its
  // version box is at the front and its memory box at the back, so the version is checked first.
  EXPECT_EQ(prompts.messages.back().text, "Too little memory for node\nreported 1000 MB\nneeded   2048 MB");
  EXPECT_EQ(log.entries.back(), "Too lttle memory for slavenode node reported 1000 MB");
  EXPECT_EQ(prompts.messages.front().text, "Clientversion for node\nreported 9.5\nneeded   16.0");

  // A later report passes with exactly the lowest memory.
  std::shared_ptr<FakeConnection::State> state;
  // Exactly 2048 MB is enough on an update report even though it was refused on a first report
  // above.
  CSlaveSocket& session = OnLine(state, "node");
  prompts.messages.clear();
  const SlaveStatsMsg later = Stats("node", 2048, "16.0", CN_SLAVESTATSUPDATEMSG);
  Receive(session, {&later});
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(state->sent.empty());
}

// Puts one on-line slave named "node-1" into the pool before each test. The field order matters:
// state is declared before session, so it already exists when OnLine fills it in from the
// initializer list.
class SessionInPool : public SessionFixture {
 protected:
  SessionInPool() : session(OnLine(state, "node-1")), slave(*list.Records()[0]) { pool.AddSlave(slave); }

  // Answers the last request with a success message that carries the id of the message it
  // confirms.
  void Succeed(std::int32_t code) {
    const SuccessfulMsg success(code, "ok");
    Receive(session, {&success});
  }
  // Opens the slave program and takes it through its first project load to rendering.
  void RenderFirstFrame() {
    // An ASSERT that fails in this void helper only leaves the helper, so the calling test goes on
    // running.
    session.OpenSlave();
    Succeed(CN_OPENSLAVEMSG);
    ASSERT_TRUE(session.StartNextFrame());
    Succeed(CN_LOADPROJECTMSG);
    const StreamMsg ready(CN_READYFORFRAMEMSG);
    Receive(session, {&ready});
    Succeed(CN_RENDERFRAMEMSG);
    // Clearing the sent log means the tests after this call see only their own traffic.
    state->sent.clear();
  }

  std::shared_ptr<FakeConnection::State> state;
  CSlaveSocket& session;
  SlaveRecord& slave;
};

// Walks one job of three frames through the whole exchange and compares every message the session
// sends, byte for byte.
TEST_F(SessionInPool, TypicalExchangeByteForByte) {
  Job& job = pool.AddJob("Hero", 3);
  job.SetSystemMessage("Use the fast disk");
  session.OpenSlave();
  EXPECT_EQ(state->sent, std::vector<std::string>{"302\n0\n"});
  EXPECT_EQ(session.Status(), kTryingToOpenSlave);
  Succeed(CN_OPENSLAVEMSG);
  EXPECT_EQ(session.Status(), kWaitingForFrame);
  state->sent.clear();

  // Starting a frame sends the job name and then the project path, and takes the frame into
  // progress before the project is even loaded.
  ASSERT_TRUE(session.StartNextFrame());
  EXPECT_EQ(state->sent, (std::vector<std::string>{"317\nJOBNAME\nHero\n", "303\n/farm/shot.prj\n"}));
  EXPECT_EQ(session.Status(), kLoadingFrame);
  EXPECT_EQ(job.InProgress().Count(), 1u);
  Succeed(CN_LOADPROJECTMSG);
  // A successful load alone does not move the session on; it waits for the slave to report that it
  // is ready.
  EXPECT_EQ(session.Status(), kLoadingFrame);
  state->sent.clear();

  const StreamMsg ready(CN_READYFORFRAMEMSG);
  Receive(session, {&ready});
  ASSERT_EQ(Ids(state->sent), (std::vector<std::string>{"304", "317", "305"}));
  EXPECT_EQ(state->sent[1], "317\nSYS\nUse the fast disk\n");
  EXPECT_EQ(state->sent[2], "305\n1\n");
  // The first int read is the message id; what follows is the render info body.
  KivoStream info(state->sent[0]);
  std::int32_t id = 0;
  RenderInfoMsg render;
  ASSERT_TRUE(info.ReadInt(id) && render.Deserialize(info));
  EXPECT_EQ(render.projectPath, "/farm/shot.prj");
  EXPECT_EQ(render.renderSettingsBlock.substr(0, 31), "FileVersion=16\n<RenderOptions>\n");
  EXPECT_EQ(render.outputSettingsBlock.substr(0, 16), "<OutputOptions>\n");
  EXPECT_EQ(render.fps, 30);
  EXPECT_EQ(render.timeUnits, 1);
  EXPECT_EQ(render.flags, 0u);
  Succeed(CN_RENDERFRAMEMSG);
  EXPECT_EQ(session.Status(), kRendering);
  EXPECT_EQ(job.InProgress().Head()->SlaveName(), "node-1");
  state->sent.clear();

  // Progress: 1.3 is kept as 1.0.
  const PercentCompleteMsg percent(1.3f);
  Receive(session, {&percent});
  EXPECT_EQ(job.InProgress().Head()->Percent(), 1.0f);

  // The next frame of the same job: no load, no job name, no unchanged system message.
  const StreamMsg complete(CN_FRAMECOMPLETEMSG);
  Receive(session, {&complete});
  EXPECT_EQ(Ids(state->sent), (std::vector<std::string>{"304", "305"}));
  EXPECT_EQ(state->sent[1], "305\n2\n");
  EXPECT_EQ(job.Completed().Count(), 1u);
}

// Turning useLog on sets the render info flags to 1, where the default test above gets 0.
TEST_F(SessionInPool, UseLogOptionTravelsWithTheSettings) {
  options.useLog = true;
  pool.AddJob("Hero", 2);
  session.OpenSlave();
  Succeed(CN_OPENSLAVEMSG);
  ASSERT_TRUE(session.StartNextFrame());
  state->sent.clear();
  const StreamMsg ready(CN_READYFORFRAMEMSG);
  Receive(session, {&ready});
  ASSERT_FALSE(state->sent.empty());
  KivoStream info(state->sent[0]);
  std::int32_t id = 0;
  RenderInfoMsg render;
  ASSERT_TRUE(info.ReadInt(id) && render.Deserialize(info));
  EXPECT_EQ(render.flags, 1u);
}

TEST_F(SessionInPool, ProjectChangesReachEverySessionThatHasItOpen) {
  Job& job = pool.AddJob("Hero", 4);
  RenderFirstFrame();
  // After a reload request the next completed frame is followed by the job name and a fresh
  // project load, not by a render.
  job.RequestProjectReload();
  const StreamMsg complete(CN_FRAMECOMPLETEMSG);
  Receive(session, {&complete});
  EXPECT_EQ(Ids(state->sent), (std::vector<std::string>{"317", "303"}));

  // Another job, even of the same project, loads it anew and announces its name.
  Job& other = pool.AddJob("Other", 1);
  job.SetDisabled(true, *std::make_unique<std::optional<DisableJobChoice>>(DisableJobChoice::Finish));
  state->sent.clear();
  Succeed(CN_LOADPROJECTMSG);
  const StreamMsg ready(CN_READYFORFRAMEMSG);
  Receive(session, {&ready});
  Succeed(CN_RENDERFRAMEMSG);
  state->sent.clear();
  Receive(session, {&complete});
  EXPECT_EQ(Ids(state->sent), (std::vector<std::string>{"317", "303"}));
  EXPECT_EQ(state->sent[0], "317\nJOBNAME\nOther\n");
  EXPECT_EQ(other.InProgress().Count(), 1u);
}

// A ready report arrives while frame 1 is still rendering. The frame is handed back and taken
// again, so one frame is in progress, one is pending, and the session's current frame is that
// in-progress one.
TEST_F(SessionInPool, ReadyWithNothingPendingStrandsNoFrame) {
  Job& job = pool.AddJob("Hero", 2);
  RenderFirstFrame();
  // A stray ready report while rendering frame 1: frame 1 goes back first, then is served again.
  const StreamMsg ready(CN_READYFORFRAMEMSG);
  Receive(session, {&ready});
  EXPECT_EQ(job.InProgress().Count(), 1u);
  EXPECT_EQ(job.Pending().Count(), 1u);
  EXPECT_EQ(session.CurrentFrame(), job.InProgress().Head());
}

// Closing is a no-op before the slave program is open. Once it is open, closing sends one request,
// drops the job, and returns the rendering frame so both frames are pending again.
TEST_F(SessionInPool, CloseSlaveOnlyWhenOpen) {
  session.CloseSlave();
  EXPECT_TRUE(state->sent.empty());
  pool.AddJob("Hero", 2);
  RenderFirstFrame();
  session.CloseSlave();
  EXPECT_EQ(state->sent, std::vector<std::string>{"310\n"});
  EXPECT_EQ(session.Status(), kTryingToCloseSlave);
  EXPECT_EQ(session.CurrentJob(), nullptr);
  EXPECT_EQ(pool.jobs[0]->Pending().Count(), 2u);  // the frame went back first
}

// The overrides come from the pool options indexed by the slave's platform, so a slave on another
// platform gets none. For the slave on that platform the empty second path is left out and only
// the two filled paths follow the count.
TEST_F(SessionInPool, OpenSlaveCarriesThePoolOverridesOfTheSlavesPlatform) {
  pool.options[kPlatformMac] = {true, false, true, "/Applications/Slave", "", "/s/default.sch"};
  session.OpenSlave();
  EXPECT_EQ(state->sent.back(), "302\n0\n");  // a PC slave: no overrides
  slave.platformIndex = kPlatformMac;
  session.OpenSlave();
  EXPECT_EQ(state->sent.back(), "302\n5\n/Applications/Slave\n/s/default.sch\n");
}

// The session buffers incoming bytes. Two whole messages in one read are both applied, so the last
// value, 0.5, is what remains.
TEST_F(SessionInPool, MessagesAcrossReads) {
  Job& job = pool.AddJob("Hero", 2);
  RenderFirstFrame();
  const std::string bytes = FrameMessage(PercentCompleteMsg(0.25f)) + FrameMessage(PercentCompleteMsg(0.5f));
  session.OnReceive(bytes);
  EXPECT_EQ(job.InProgress().Head()->Percent(), 0.5f);
  const std::string split = FrameMessage(PercentCompleteMsg(0.75f));
  // The message is split at bytes 3 and 7. Nothing is applied until the last piece arrives and
  // completes it.
  session.OnReceive(split.substr(0, 3));
  session.OnReceive(split.substr(3, 4));
  EXPECT_EQ(job.InProgress().Head()->Percent(), 0.5f);
  session.OnReceive(split.substr(7));
  EXPECT_EQ(job.InProgress().Head()->Percent(), 0.75f);
}

// Progress from a slave in no pool is dropped without ending the session, and a later report still
// updates the RAM.
TEST_F(SlaveSession, ProgressFromASlaveInNoPoolChangesNothing) {
  std::shared_ptr<FakeConnection::State> state;
  CSlaveSocket& session = OnLine(state, "node-1");
  const PercentCompleteMsg percent(0.5f);
  const SlaveStatsMsg later = Stats("node-1", 8192, "16.0", CN_SLAVESTATSUPDATEMSG);
  Receive(session, {&percent, &later});
  EXPECT_FALSE(session.IsEnded());
  EXPECT_EQ(list.Records()[0]->ramMB, 8192u);
}

// An aborted connection puts the rendering frame back at the head of pending. It also records one
// error on the slave, unbinds the record, raises a status event and leaves the session for
// collection.
TEST_F(SessionInPool, LostConnectionReturnsTheFrameAndShowsTheSlaveOffLine) {
  Job& job = pool.AddJob("Hero", 3);
  RenderFirstFrame();
  const Frame* rendering = session.CurrentFrame();
  session.OnClosed(kConnectionAborted);
  EXPECT_EQ(job.Pending().Head(), rendering);
  EXPECT_EQ(job.InProgress().Count(), 0u);
  EXPECT_EQ(slave.session, nullptr);
  ASSERT_EQ(slave.errors.size(), 1u);
  EXPECT_EQ(slave.errors[0].description, "Server: Communication to Slave lost.  Slave crash or power failure?");
  EXPECT_EQ(events.raised.back(), "status node-1");
  list.CollectEndedSessions();
  EXPECT_EQ(list.SessionCount(), 0u);
}

// A send that fails during Poll ends the session and returns its frame, so all three frames are
// pending again and one error is recorded on the slave.
TEST_F(SessionInPool, FailedSendDropsTheSession) {
  Job& job = pool.AddJob("Hero", 3);
  RenderFirstFrame();
  state->failSends = true;
  session.Poll();
  EXPECT_TRUE(session.IsEnded());
  EXPECT_EQ(job.Pending().Count(), 3u);
  ASSERT_EQ(slave.errors.size(), 1u);
  EXPECT_EQ(slave.errors[0].description, "Messenger Socket not responding, closing socket.");
}

// A new session for the same name ends the old one, closes its connection and returns its frame.
// The one record is then rebound to the new session.
TEST_F(SessionInPool, SecondConnectionOfTheSameSlaveReplacesTheFirst) {
  Job& job = pool.AddJob("Hero", 3);
  RenderFirstFrame();
  std::shared_ptr<FakeConnection::State> second;
  CSlaveSocket& newer = OnLine(second, "node-1");
  EXPECT_TRUE(session.IsEnded());
  EXPECT_TRUE(state->closed);
  EXPECT_EQ(slave.session, &newer);
  EXPECT_EQ(job.Pending().Count(), 3u);
  EXPECT_EQ(list.Records().size(), 1u);
}

// The status changes only when the slave confirms: paused after the pause succeeds, rendering
// again after the resume succeeds.
TEST_F(SessionInPool, ResumedSlaveRendersAgain) {
  pool.AddJob("Hero", 2);
  RenderFirstFrame();
  session.PauseRender();
  Succeed(CN_PAUSERENDERMSG);
  EXPECT_EQ(session.Status(), kPaused);
  session.ResumeRender();
  Succeed(CN_RESUMERENDERMSG);
  EXPECT_EQ(session.Status(), kRendering);
}

TEST_F(SessionInPool, JobRemovedWhileTheProjectLoadsLeavesNothingPending) {
  pool.AddJob("Hero", 2);
  session.OpenSlave();
  Succeed(CN_OPENSLAVEMSG);
  ASSERT_TRUE(session.StartNextFrame());
  ASSERT_NE(session.PendingFrame(), nullptr);
  // Removing the job while the project loads clears the session's pending frame and current job.
  // The later ready report therefore finds nothing to render and closes the slave program.
  pool.jobs.clear();  // the job is deleted while the slave loads its project
  EXPECT_EQ(session.PendingFrame(), nullptr);
  EXPECT_EQ(session.CurrentJob(), nullptr);
  const StreamMsg ready(CN_READYFORFRAMEMSG);
  Receive(session, {&ready});  // nothing left to render: the slave is closed
  EXPECT_EQ(session.Status(), kTryingToCloseSlave);
}

}  // namespace
}  // namespace tessary::test
