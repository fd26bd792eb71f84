// The simulated messengers against a fake server that checks, byte for byte, what comes back.

#include "tools/messenger_simulator.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <map>

#include "fake_server.h"

namespace tessary {
namespace {

// Each test gets its own FakeServer, and Options points a simulator at its first port.
class SimulatorTest : public ::testing::Test {
 protected:
  // One slave whose frames complete at once, quiet.
  SimulatorOptions Options() const {
    SimulatorOptions options;
    // One slave by default, since slaves is left unset here; tests that want more set it
    // themselves.
    options.firstPort = server.FirstPort();
    options.renderMs = 0;
    options.progressReports = 0;
    options.verbosity = SimulatorVerbosity::Quiet;
    return options;
  }

  // Starts a simulator and waits for the handshake of its first slave.
  FakeServer::Peer* StartOne(MessengerSimulator& simulator) {
    simulator.Start();
    // The handshake is two messages, the connect message and then the stats report, so a peer with
    // at least two received has finished it.
    if (!RunUntil([&] { return !server.Peers().empty() && server.Peers()[0]->received.size() >= 2; }))
      return nullptr;
    // With one slave the first peer is the only one.
    return server.Peers()[0].get();
  }

  // The messages after the handshake.
  static std::vector<std::string> Replies(const FakeServer::Peer& peer) {
    // Starts past the two handshake messages, so the peer must have received at least two;
    // StartOne waits for that.
    return std::vector<std::string>(peer.received.begin() + 2, peer.received.end());
  }

  // Tests check Listening() first, because a server that could not bind its ports gives them
  // nothing to test.
  FakeServer server;
};

TEST_F(SimulatorTest, SlavesIntroduceThemselvesOverTheEightPortsInTurn) {
  ASSERT_TRUE(server.Listening());
  SimulatorOptions options = Options();
  options.slaves = 16;
  options.namePrefix = "node";
  options.memoryMB = 4096;
  options.version = "16.1";
  // Platforms go by slave number: odd numbers get 0 (PC) and even numbers get 1 (Mac), as the loop
  // below expects.
  options.platforms = {0, 1};
  MessengerSimulator simulator(options);
  bool allRegistered = false;
  QObject::connect(&simulator, &MessengerSimulator::allRegistered, [&] { allRegistered = true; });
  simulator.Start();
  ASSERT_TRUE(RunUntil([&] {
    if (server.Peers().size() < 16) return false;
    for (const auto& peer : server.Peers()) {
      if (peer->received.size() < 2) return false;
    }
    return true;
  }));

  std::map<quint16, int> perPort;
  for (int number = 1; number <= 16; ++number) {
    // Names are prefix, dash and a three-digit zero-padded number, so slave 7 is node-007.
    const std::string name = QStringLiteral("node-%1").arg(number, 3, 10, QLatin1Char('0')).toStdString();
    FakeServer::Peer* peer = server.Find(name);
    ASSERT_NE(peer, nullptr) << name;
    ++perPort[peer->port];
    // Slaves take the eight ports in turn: slave 1 gets the first port, slave 9 gets it again
    // since (9 - 1) % 8 = 0, and slave 16 gets first + 7.
    EXPECT_EQ(peer->port, server.FirstPort() + (number - 1) % 8) << name;

    // The second handshake message is the stats report: an int message id followed by the
    // SlaveStatsMsg body.
    KivoStream report(peer->received[1]);
    std::int32_t id = 0;
    SlaveStatsMsg stats;
    ASSERT_TRUE(report.ReadInt(id) && stats.Deserialize(report)) << name;
    EXPECT_EQ(id, CN_SLAVESTATSMSG);
    EXPECT_EQ(stats.name, name);
    EXPECT_EQ(stats.exeValid, 1);
    EXPECT_EQ(stats.ramMB, 4096u);
    EXPECT_EQ(stats.version, "16.1");
    // For example, node-002 is even, so it must report index 1 and "Mac".
    const bool mac = number % 2 == 0;
    EXPECT_EQ(stats.platformIndex, mac ? 1 : 0);
    EXPECT_EQ(stats.platform, mac ? "Mac" : "PC");
    EXPECT_FALSE(stats.os.empty());
    EXPECT_FALSE(stats.slaveExe.empty());
  }
  // Sixteen slaves over eight ports put two on each, so all eight keys appear.
  EXPECT_EQ(perPort.size(), 8u);

  // Registered once the server acknowledges the report.
  EXPECT_FALSE(allRegistered);
  // A bare CN_CONNECTMSG sent back to each peer serves as the acknowledgement.
  for (auto& peer : server.Peers()) FakeServer::Send(*peer, StreamMsg(CN_CONNECTMSG));
  ASSERT_TRUE(RunUntil([&] { return allRegistered; }));
  EXPECT_EQ(simulator.Stats().registered, 16);
  // Other tests wait for this value to become non-negative as the sign that every slave has
  // registered.
  EXPECT_GE(simulator.Stats().allRegisteredMs, 0);
  EXPECT_EQ(simulator.ConnectedCount(), 16);
}

TEST_F(SimulatorTest, AnswersEveryRequestAsAMessengerDoes) {
  ASSERT_TRUE(server.Listening());
  MessengerSimulator simulator(Options());
  FakeServer::Peer* peer = StartOne(simulator);
  ASSERT_NE(peer, nullptr);
  // With no prefix given, the first slave connects as sim-001.
  EXPECT_EQ(peer->received[0], Body(ConnectMsg(1, "sim-001")));

  OpenSlaveMsg open;
  // The flags say which of the two paths the message carries.
  open.flags = OpenSlaveMsg::kSlavePath | OpenSlaveMsg::kSchemePath;
  open.slavePath = "C:/Render/slave.exe";
  open.schemePath = "C:/Render/scheme.txt";
  RenderInfoMsg info;
  info.projectPath = "/projects/shot.prj";
  info.cameraName = "Camera1";
  info.renderSettingsBlock = "<RenderOptions>\n</RenderOptions>\n";
  const StreamMsg done(CN_FRAMECOMPLETEMSG);
  // Each request is paired with the replies it must draw, in order; an empty list means the
  // simulator must answer nothing.
  const struct {
    std::shared_ptr<StreamMsg> request;
    std::vector<std::string> replies;
  } exchange[] = {
      {std::make_shared<StreamMsg>(CN_CONNECTMSG), {}},  // the acknowledgement
      {std::make_shared<OpenSlaveMsg>(open), {Body(SuccessfulMsg(302, "Slave opened"))}},
      {std::make_shared<StringMsg>("JOBNAME", "Shot 1"), {}},
      {std::make_shared<LoadProjectMsg>("/projects/shot.prj"),
       {Body(SuccessfulMsg(303, "Project loaded")), Body(StreamMsg(CN_READYFORFRAMEMSG))}},
      {std::make_shared<RenderInfoMsg>(info), {Body(SuccessfulMsg(304, "Render settings taken"))}},
      {std::make_shared<StringMsg>("SYS", "note"), {}},
      {std::make_shared<FrameMsg>(12), {Body(SuccessfulMsg(305, "Rendering")), Body(done)}},
      {std::make_shared<StreamMsg>(CN_POLLMSG), {}},
      {std::make_shared<StreamMsg>(CN_PAUSERENDERMSG), {Body(SuccessfulMsg(307, "Render paused"))}},
      {std::make_shared<StreamMsg>(CN_RESUMERENDERMSG), {Body(SuccessfulMsg(308, "Render resumed"))}},
      {std::make_shared<StreamMsg>(CN_CLOSEPROJECTMSG), {Body(SuccessfulMsg(306, "Project closed"))}},
      {std::make_shared<StreamMsg>(CN_STOPRENDERMSG), {Body(SuccessfulMsg(309, "Render stopped"))}},
      {std::make_shared<ChangeSlaveExeMsg>("C:/Render/other.exe"), {}},
      {std::make_shared<StreamMsg>(CN_RESETSVNCACHEMSG), {}},
      {std::make_shared<NodeMsg>("hello"), {}},
      {std::make_shared<StreamMsg>(333), {}},  // no request of ours
      {std::make_shared<StreamMsg>(CN_CLOSESLAVEMSG), {Body(SuccessfulMsg(310, "Slave closed"))}},
      // Last, so that any reply where none belongs shows up before its answer.
      {std::make_shared<OpenSlaveMsg>(), {Body(SuccessfulMsg(302, "Slave opened"))}},
  };
  std::vector<std::string> expected;
  // All requests are sent at once with no wait, and their expected replies are joined in the same
  // order.
  for (const auto& step : exchange) {
    FakeServer::Send(*peer, *step.request);
    expected.insert(expected.end(), step.replies.begin(), step.replies.end());
  }
  // The two handshake messages plus every expected reply.
  ASSERT_TRUE(FakeServer::WaitFor(*peer, 2 + expected.size()));
  // A short extra wait lets any surplus reply arrive, so that the equality below catches it.
  RunFor(50);
  EXPECT_EQ(Replies(*peer), expected);
  // Only FrameMsg(12) renders a frame; the pause, resume and stop that follow it come after its
  // completion.
  EXPECT_EQ(simulator.Stats().framesRendered, 1);
  EXPECT_EQ(simulator.Stats().registered, 1);
  // Neither the unknown id 333 nor any other request makes the simulator close the connection.
  EXPECT_FALSE(peer->closed);
}

TEST_F(SimulatorTest, ProgressIsReportedOverTheRenderTime) {
  ASSERT_TRUE(server.Listening());
  SimulatorOptions options = Options();
  // With 300 ms and two reports, progress goes out at one third and two thirds of the render time,
  // then the completion follows.
  options.renderMs = 300;
  options.progressReports = 2;
  MessengerSimulator simulator(options);
  FakeServer::Peer* peer = StartOne(simulator);
  ASSERT_NE(peer, nullptr);

  QElapsedTimer clock;
  clock.start();
  FakeServer::Send(*peer, FrameMsg(7));
  // Six is the two handshake messages, Rendering, two percent reports and the completion.
  ASSERT_TRUE(FakeServer::WaitFor(*peer, 6));
  // The completion cannot come before the full render time has passed.
  EXPECT_GE(clock.elapsed(), 300);
  const std::vector<std::string> expected = {
      Body(SuccessfulMsg(305, "Rendering")),
      Body(PercentCompleteMsg(1.0f / 3)),
      Body(PercentCompleteMsg(2.0f / 3)),
      Body(StreamMsg(CN_FRAMECOMPLETEMSG)),
  };
  EXPECT_EQ(Replies(*peer), expected);
  EXPECT_EQ(simulator.Stats().progressReports, 2);
}

TEST_F(SimulatorTest, PauseHoldsTheFrameAndStopAbandonsIt) {
  ASSERT_TRUE(server.Listening());
  SimulatorOptions options = Options();
  options.renderMs = 200;
  MessengerSimulator simulator(options);
  FakeServer::Peer* peer = StartOne(simulator);
  ASSERT_NE(peer, nullptr);
  const std::string complete = Body(StreamMsg(CN_FRAMECOMPLETEMSG));

  FakeServer::Send(*peer, FrameMsg(1));
  // The pause is sent right behind the frame; four is the handshake, Rendering and Render paused.
  FakeServer::Send(*peer, StreamMsg(CN_PAUSERENDERMSG));
  ASSERT_TRUE(FakeServer::WaitFor(*peer, 4));
  RunFor(400);  // twice the render time: a running clock would have completed the frame
  EXPECT_EQ(Replies(*peer), (std::vector<std::string>{Body(SuccessfulMsg(305, "Rendering")),
                                                      Body(SuccessfulMsg(307, "Render paused"))}));
  FakeServer::Send(*peer, StreamMsg(CN_RESUMERENDERMSG));
  // Resuming draws its own reply and then the completion the pause held back.
  ASSERT_TRUE(FakeServer::WaitFor(*peer, 6));
  EXPECT_EQ(peer->received[4], Body(SuccessfulMsg(308, "Render resumed")));
  EXPECT_EQ(peer->received[5], complete);

  FakeServer::Send(*peer, FrameMsg(2));
  // Stopping right after frame 2 gives eight messages, six plus Rendering and Render stopped; the
  // wait that follows shows no completion comes.
  FakeServer::Send(*peer, StreamMsg(CN_STOPRENDERMSG));
  ASSERT_TRUE(FakeServer::WaitFor(*peer, 8));
  RunFor(400);
  ASSERT_EQ(peer->received.size(), 8u);
  EXPECT_EQ(peer->received[7], Body(SuccessfulMsg(309, "Render stopped")));
  // Still one, since frame 2 was abandoned.
  EXPECT_EQ(simulator.Stats().framesRendered, 1);
}

TEST_F(SimulatorTest, FailuresTakeThePlaceOfTheCompletion) {
  ASSERT_TRUE(server.Listening());
  // Each case sets one rate to 1 and the others to 0, so the outcome of frame 5 is certain.
  const struct {
    const char* what;
    double errorRate, crashRate, dropRate;
    std::string failure;  // empty: the connection drops
  } cases[] = {
      {"error", 1, 0, 0, Body(ErrorMsg(321, "RenderFrameMsg", "Simulated render error on frame 5"))},
      {"crash", 0, 1, 0,
       Body(ErrorMsg(326, "RenderFrameMsg", "Render program crashed on frame 5 (crash %1)"))},
      {"drop", 0, 0, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new FakeServer for each case keeps the peers of earlier cases out of Peers()[0].
    FakeServer fresh;
    ASSERT_TRUE(fresh.Listening());
    SimulatorOptions options = Options();
    options.firstPort = fresh.FirstPort();
    options.renderMs = 50;
    options.errorRate = c.errorRate;
    // 321 is the code the error case expects in its ErrorMsg.
    options.errorCode = 321;
    options.crashRate = c.crashRate;
    options.dropRate = c.dropRate;
    MessengerSimulator simulator(options);
    simulator.Start();
    ASSERT_TRUE(RunUntil([&] { return !fresh.Peers().empty() && fresh.Peers()[0]->received.size() >= 2; }));
    FakeServer::Peer& peer = *fresh.Peers()[0];
    FakeServer::Send(peer, FrameMsg(5));
    if (c.failure.empty()) {
      ASSERT_TRUE(RunUntil([&] { return peer.closed; }));
      ASSERT_TRUE(RunUntil([&] { return simulator.IsFinished(); }));  // it does not come back
    } else {
      ASSERT_TRUE(FakeServer::WaitFor(peer, 4));
      // A further 100 ms shows that an error or a crash leaves the connection open.
      RunFor(100);
      EXPECT_FALSE(peer.closed);
    }
    std::vector<std::string> expected = {Body(SuccessfulMsg(305, "Rendering"))};
    if (!c.failure.empty()) expected.push_back(c.failure);
    EXPECT_EQ(Replies(peer), expected);
    const SimulatorStats& stats = simulator.Stats();
    EXPECT_EQ(stats.framesRendered, 0);
    // Each counter is 1 only in its own case.
    EXPECT_EQ(stats.errors, c.errorRate == 1 ? 1 : 0);
    EXPECT_EQ(stats.crashes, c.crashRate == 1 ? 1 : 0);
    EXPECT_EQ(stats.drops, c.dropRate == 1 ? 1 : 0);
  }
}

TEST_F(SimulatorTest, DroppedSlaveConnectsAgainWhenAsked) {
  ASSERT_TRUE(server.Listening());
  SimulatorOptions options = Options();
  options.dropRate = 1;
  options.reconnectMs = 50;
  MessengerSimulator simulator(options);
  FakeServer::Peer* first = StartOne(simulator);
  ASSERT_NE(first, nullptr);
  FakeServer::Send(*first, FrameMsg(1));
  ASSERT_TRUE(RunUntil([&] { return first->closed; }));
  // The reconnection arrives as a second peer and repeats the same handshake under the same name.
  ASSERT_TRUE(
      RunUntil([&] { return server.Peers().size() == 2 && server.Peers()[1]->received.size() >= 2; }));
  EXPECT_EQ(server.Peers()[1]->received[0], Body(ConnectMsg(1, "sim-001")));
  EXPECT_EQ(simulator.Stats().connections, 2);
  // The run has not ended, because the dropped slave came back.
  EXPECT_FALSE(simulator.IsFinished());
}

// Which frames of a run of 40 completed (C) and which failed (E), with one seed.
std::string Outcomes(std::uint64_t seed) {
  FakeServer server;
  if (!server.Listening()) return "no ports";
  SimulatorOptions options;
  options.firstPort = server.FirstPort();
  options.renderMs = 0;
  options.errorRate = 0.5;
  options.seed = seed;
  options.verbosity = SimulatorVerbosity::Quiet;
  MessengerSimulator simulator(options);
  simulator.Start();
  if (!RunUntil([&] { return !server.Peers().empty() && server.Peers()[0]->received.size() >= 2; }))
    return "none";
  FakeServer::Peer& peer = *server.Peers()[0];
  // All 40 frames are sent at once to the one slave.
  for (int frame = 1; frame <= 40; ++frame) FakeServer::Send(peer, FrameMsg(frame));
  // Each frame draws two replies, Rendering and then its outcome, so 2 + 80 messages in all.
  if (!FakeServer::WaitFor(peer, 2 + 80)) return "too few replies";
  std::string outcomes;
  // Indexes 3, 5, 7 and so on are the outcome of each frame, because index 2 is frame 1's
  // Rendering; anything but a completion counts as E.
  for (std::size_t i = 3; i < peer.received.size(); i += 2) {
    outcomes += peer.received[i] == Body(StreamMsg(CN_FRAMECOMPLETEMSG)) ? 'C' : 'E';
  }
  return outcomes;
}

TEST(SimulatorSeedTest, SameSeedSameRun) {
  const std::string first = Outcomes(7);
  ASSERT_EQ(first.size(), 40u) << first;
  EXPECT_EQ(Outcomes(7), first);
  // A different seed must give a different sequence.
  EXPECT_NE(Outcomes(8), first);
  const auto errors = std::count(first.begin(), first.end(), 'E');
  // At a rate of 0.5 about 20 of the 40 frames should fail; 6 to 34 leaves a wide margin.
  EXPECT_GT(errors, 5);
  EXPECT_LT(errors, 35);
}

TEST_F(SimulatorTest, RunEndsWhenTheServerHasClosedEveryConnection) {
  ASSERT_TRUE(server.Listening());
  SimulatorOptions options = Options();
  options.slaves = 3;
  MessengerSimulator simulator(options);
  bool finished = false;
  QObject::connect(&simulator, &MessengerSimulator::finished, [&] { finished = true; });
  simulator.Start();
  ASSERT_TRUE(RunUntil([&] { return server.Peers().size() == 3; }));

  // A shutdown request makes the slave close its own connection.
  FakeServer::Send(*server.Peers()[0], StreamMsg(CN_SHUTDOWNMESSENGERMSG));
  ASSERT_TRUE(RunUntil([&] { return server.Peers()[0]->closed; }));
  EXPECT_EQ(simulator.ConnectedCount(), 2);
  // The second peer is closed gracefully and the third aborted; finished must wait until the last
  // connection is gone.
  server.Peers()[1]->socket->disconnectFromHost();
  RunFor(50);
  EXPECT_FALSE(finished);
  server.Peers()[2]->socket->abort();
  ASSERT_TRUE(RunUntil([&] { return finished; }));
  EXPECT_EQ(simulator.Stats().shutdownRequests, 1);
  // The two closures made by the server side are counted here, apart from the one shutdown
  // request.
  EXPECT_EQ(simulator.Stats().closedByServer, 2);
}

TEST_F(SimulatorTest, StopsByItselfAtTheLimitGiven) {
  ASSERT_TRUE(server.Listening());
  {
    SimulatorOptions options = Options();
    // Five frames are sent and the limit is three: the handshake plus three Rendering and
    // completion pairs makes eight, and the last is a completion.
    options.stopAfterFrames = 3;
    MessengerSimulator simulator(options);
    FakeServer::Peer* peer = StartOne(simulator);
    ASSERT_NE(peer, nullptr);
    for (int frame = 1; frame <= 5; ++frame) FakeServer::Send(*peer, FrameMsg(frame));
    ASSERT_TRUE(RunUntil([&] { return simulator.IsFinished() && peer->closed; }));
    EXPECT_EQ(simulator.Stats().framesRendered, 3);
    EXPECT_EQ(peer->received.size(), 2u + 6u);  // no answer to the frames after the limit
    EXPECT_EQ(peer->received.back(), Body(StreamMsg(CN_FRAMECOMPLETEMSG)));
  }
  {
    SimulatorOptions options = Options();
    // With no requests at all, the run still ends once 0.2 s have passed, after its single
    // connection.
    options.stopAfterSeconds = 0.2;
    MessengerSimulator simulator(options);
    simulator.Start();
    ASSERT_TRUE(RunUntil([&] { return simulator.IsFinished(); }));
    EXPECT_GE(simulator.ElapsedSeconds(), 0.2);
    EXPECT_EQ(simulator.Stats().connections, 1);
  }
}

TEST_F(SimulatorTest, StopClosesEveryConnectionAndAServerAwayEndsTheRun) {
  ASSERT_TRUE(server.Listening());
  SimulatorOptions options = Options();
  options.slaves = 4;
  MessengerSimulator simulator(options);
  simulator.Start();
  ASSERT_TRUE(RunUntil([&] { return simulator.ConnectedCount() == 4; }));
  // Stop closes the connections from the simulator's side, so none is counted as closed by the
  // server.
  simulator.Stop();
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& peer : server.Peers()) {
      if (!peer->closed) return false;
    }
    return simulator.IsFinished();
  }));
  EXPECT_EQ(simulator.Stats().closedByServer, 0);

  // Nobody listens on these ports any more: every slave fails to connect and the run ends.
  {
    FakeServer gone;
    ASSERT_TRUE(gone.Listening());
    options.firstPort = gone.FirstPort();
  }
  MessengerSimulator alone(options);
  alone.Start();
  ASSERT_TRUE(RunUntil([&] { return alone.IsFinished(); }));
  // Four, one for each slave, and the run ends with no connection made.
  EXPECT_EQ(alone.Stats().connectFailures, 4);
  EXPECT_EQ(alone.Stats().connections, 0);
}

}  // namespace
}  // namespace tessary
