// The simulated farm against the real server, in one process over loopback.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sstream>

#include "app/headless_prompts.h"
#include "app/server.h"
#include "fake_server.h"
#include "tools/messenger_simulator.h"

namespace tessary {
namespace {

// A real Server in a temporary folder; started is false if no run of eight ports could be bound.
class SimulatorServerTest : public ::testing::Test {
 protected:
  SimulatorServerTest() : prompts(log), server(registry, prompts, folder.path(), folder.filePath(QStringLiteral("tmp"))) {
    started = ListenOnEightPorts([this](int first) { return server.Start(first); });
  }

  SimulatorOptions Options(int slaves) const {
    SimulatorOptions options;
    // The simulator starts from the first of the server's ports.
    options.firstPort = server.Ports().front();
    options.slaves = slaves;
    options.verbosity = SimulatorVerbosity::Quiet;
    return options;
  }

  // Looks up each slave by the name the simulator gives it; a name the server does not know, or
  // one not on line, makes the answer false.
  bool AllOnLine(const SimulatorOptions& options) {
    for (int number = 1; number <= options.slaves; ++number) {
      const SlaveRecord* record =
          server.Slaves().Find(MessengerSimulator::SlaveName(options.namePrefix, number).toStdString());
      if (record == nullptr || !record->IsOnLine()) return false;
    }
    return true;
  }

  QTemporaryDir folder;
  std::ostringstream log;
  HeadlessPrompts prompts;
  MemoryRegistry registry;
  Server server;
  bool started = false;
};

TEST_F(SimulatorServerTest, SlavesRegisterShowOnLineAndShutDownWithTheServer) {
  ASSERT_TRUE(started);
  SimulatorOptions options = Options(24);
  options.namePrefix = "farm";
  options.memoryMB = 8192;
  options.version = "16.2";
  // Platforms {0, 1} make farm-002 a Mac, which is checked below.
  options.platforms = {0, 1};
  MessengerSimulator simulator(options);
  simulator.Start();
  ASSERT_TRUE(RunUntil([&] { return simulator.Stats().allRegisteredMs >= 0; }));
  ASSERT_TRUE(AllOnLine(options));
  // One session for each of the 24 slaves.
  EXPECT_EQ(server.Slaves().SessionCount(), 24u);
  const SlaveRecord* mac = server.Slaves().Find("farm-002");
  EXPECT_EQ(mac->platform, "Mac");
  EXPECT_EQ(mac->platformIndex, 1);
  EXPECT_EQ(mac->ramMB, 8192u);
  EXPECT_EQ(mac->version, "16.2");
  EXPECT_TRUE(mac->exeValid);
  EXPECT_EQ(server.Slaves().Find("farm-001")->platformIndex, 0);

  // The server asks every messenger to shut down as it stops; the run ends by itself.
  server.Stop();
  // Stopping the server sends a shutdown to every messenger, which ends the run without the
  // simulator being stopped.
  ASSERT_TRUE(RunUntil([&] { return simulator.IsFinished(); }));
  EXPECT_EQ(simulator.Stats().shutdownRequests, 24);
  // 24 connections means no slave connected a second time.
  EXPECT_EQ(simulator.Stats().connections, 24);
}

TEST_F(SimulatorServerTest, SlavesWithTooLittleMemoryAreShutDownByTheServer) {
  ASSERT_TRUE(started);
  SimulatorOptions options = Options(3);
  // Memory equal to lowestAutoJoinRam is not above it, so each slave registers and is then told to
  // shut down.
  options.memoryMB = server.GetOptions().lowestAutoJoinRam;  // the first report must be above it
  MessengerSimulator simulator(options);
  simulator.Start();
  ASSERT_TRUE(RunUntil([&] { return simulator.IsFinished(); }));
  EXPECT_EQ(simulator.Stats().registered, 3);
  EXPECT_EQ(simulator.Stats().shutdownRequests, 3);
  // The sessions of the shut-down slaves are gone from the server.
  ASSERT_TRUE(RunUntil([&] { return server.Slaves().SessionCount() == 0; }));
}

TEST_F(SimulatorServerTest, TwoThousandSlavesFromOneSimulator) {
  ASSERT_TRUE(started);
  // Both ends of every connection are in this process.
  if (!RaiseOpenFileLimit(2 * 2000 + 200)) GTEST_SKIP() << "too few open files allowed (ulimit -n)";
  const SimulatorOptions options = Options(2000);
  MessengerSimulator simulator(options);
  simulator.Start();
  ASSERT_TRUE(RunUntil([&] { return simulator.Stats().allRegisteredMs >= 0; }, 20000));
  EXPECT_TRUE(AllOnLine(options));
  // No slave failed to connect, even with 2000 of them.
  EXPECT_EQ(simulator.Stats().connectFailures, 0);
  simulator.Stop();
  // After Stop, the run must end and the server must drop all 2000 sessions.
  ASSERT_TRUE(RunUntil([&] { return simulator.IsFinished() && server.Slaves().SessionCount() == 0; }, 20000));
}

}  // namespace
}  // namespace tessary
