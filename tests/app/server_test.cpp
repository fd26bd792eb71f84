// The server over real loopback sockets with small test peers.

#include "app/server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <sstream>

#include "app/headless_prompts.h"
#include "free_ports.h"
#include "net/message_framing.h"

namespace tessary {
namespace {

// Runs the event loop in 20 ms slices until the condition holds or the time is up; the final check
// is returned, so a condition met during the last slice still counts.
template <typename Condition>
bool RunUntil(Condition done, int milliseconds = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// A messenger that speaks just enough: the handshake and its first report.
class TestPeer {
 public:
  // The connection is started here and finishes later in the event loop; WaitConnected pumps
  // events until it does.
  explicit TestPeer(quint16 port) { socket_.connectToHost(QHostAddress::LocalHost, port); }
  bool WaitConnected() { return RunUntil([&] { return socket_.state() == QAbstractSocket::ConnectedState; }); }
  void Send(const StreamMsg& message) {
    const std::string bytes = FrameMessage(message);
    socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  void SendRaw(const QByteArray& bytes) { socket_.write(bytes); }
  // A connect message followed by a stats report is all the server needs to list the messenger.
  void Register(const std::string& name) {
    Send(ConnectMsg(1, name));
    SlaveStatsMsg stats;
    stats.name = name;
    stats.ramMB = 8192;
    stats.version = "16.0";
    Send(stats);
  }
  // Messages received so far, each without its count.
  std::vector<std::string> Received() {
    // Partial frames stay in the assembler until the rest arrives; received_ keeps growing, so
    // each call returns every message since the peer connected.
    assembler_.Append(socket_.readAll().toStdString());
    std::string message;
    while (assembler_.Next(message) == MessageAssembler::Status::Ready) received_.push_back(message);
    return received_;
  }
  bool Closed() const { return socket_.state() == QAbstractSocket::UnconnectedState; }
  QTcpSocket& Socket() { return socket_; }

 private:
  QTcpSocket socket_;
  MessageAssembler assembler_;
  std::vector<std::string> received_;
};

class ServerTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so folder exists before the server takes its paths;
  // OpenOnFreePorts returns 0 when no free port range would start.
  ServerTest() : prompts(log), server(registry, prompts, folder.path(), folder.filePath(QStringLiteral("tmp"))) {
    started = OpenOnFreePorts([&](int first) { return server.Start(first); }) != 0;
  }

  QTemporaryDir folder;
  std::ostringstream log;
  HeadlessPrompts prompts;
  MemoryRegistry registry;
  Server server;
  bool started = false;
};

TEST_F(ServerTest, MessengerRegistersAndGoesOffLine) {
  ASSERT_TRUE(started);
  // The server listens on several ports, and any of them takes a messenger.
  TestPeer peer(server.Ports()[3]);
  ASSERT_TRUE(peer.WaitConnected());
  peer.Register("node-1");
  ASSERT_TRUE(RunUntil([&] { return !peer.Received().empty(); }));
  EXPECT_EQ(peer.Received()[0], "300\n");
  ASSERT_NE(server.Slaves().Find("node-1"), nullptr);
  EXPECT_TRUE(server.Slaves().Find("node-1")->IsOnLine());

  // Drops the connection at once, with no orderly close.
  peer.Socket().abort();
  ASSERT_TRUE(RunUntil([&] { return !server.Slaves().Find("node-1")->IsOnLine(); }));
  ASSERT_TRUE(RunUntil([&] { return server.Slaves().SessionCount() == 0; }));
  // The log began anew with the version line.
  QFile logFile(folder.filePath(QStringLiteral("tessary.log")));
  ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
  // The log in the server's folder was started anew and begins with this version line.
  EXPECT_TRUE(logFile.readAll().contains("---Tessary 16.0b 64bit\n"));
}

TEST_F(ServerTest, BadPeersAreCutOffAndOthersGoOn) {
  ASSERT_TRUE(started);
  TestPeer good(server.Ports()[0]);
  ASSERT_TRUE(good.WaitConnected());
  good.Register("good");
  ASSERT_TRUE(RunUntil([&] { return !good.Received().empty(); }));

  std::vector<std::unique_ptr<TestPeer>> bad;
  // The first four bytes are a little-endian count of the bytes that follow; the third and fourth
  // entries give 5 and 10, then that many bytes.
  const QByteArray hostile[] = {
      QByteArray("\xff\xff\xff\x7f", 4),                        // a count far over the cap
      QByteArray(4, '\0'),                                       // a count of 0
      QByteArray("\x05\x00\x00\x00garba", 9),                    // garbage where a handshake belongs
      QByteArray("\x0a\x00\x00\x00" "300\nx\nname", 14),         // a handshake that does not parse
  };
  for (const QByteArray& bytes : hostile) {
    bad.push_back(std::make_unique<TestPeer>(server.Ports()[1]));
    ASSERT_TRUE(bad.back()->WaitConnected());
    bad.back()->SendRaw(bytes);
  }
  // Passes only once the server has closed every bad peer.
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& peer : bad) {
      if (!peer->Closed()) return false;
    }
    return true;
  }));
  EXPECT_TRUE(server.Slaves().Find("good")->IsOnLine());
  // None of the bad peers left a slave record behind.
  EXPECT_EQ(server.Slaves().Records().size(), 1u);
}

TEST_F(ServerTest, ThousandsOfConnectionsOpenedAndDroppedAtOnce) {
  constexpr int kPeers = 2000;
  ASSERT_TRUE(started);
  std::vector<std::unique_ptr<TestPeer>> peers;
  // The 2000 peers are spread over eight ports with i % 8.
  for (int i = 0; i < kPeers; ++i) peers.push_back(std::make_unique<TestPeer>(server.Ports()[i % 8]));
  ASSERT_TRUE(RunUntil([&] { return server.Slaves().SessionCount() == peers.size(); }, 10000))
      << server.Slaves().SessionCount() << " sessions";
  // Destroying the peers closes all their sockets at once.
  peers.clear();
  ASSERT_TRUE(RunUntil([&] { return server.Slaves().SessionCount() == 0; }, 10000));
  // A peer that registers after the crowd has gone shows the server is still serving.
  TestPeer late(server.Ports()[7]);
  ASSERT_TRUE(late.WaitConnected());
  late.Register("late");
  ASSERT_TRUE(RunUntil([&] { return !late.Received().empty(); }));
}

TEST_F(ServerTest, ChangingThePortEndsTheSessionsAndListensAnew) {
  ASSERT_TRUE(started);
  TestPeer peer(server.Ports()[0]);
  ASSERT_TRUE(peer.WaitConnected());
  peer.Register("node-1");
  ASSERT_TRUE(RunUntil([&] { return server.Slaves().Find("node-1") != nullptr; }));
  const int oldPort = server.Ports()[0];
  // Asking for the port already in use returns true and leaves the sessions open.
  ASSERT_TRUE(server.SetPort(oldPort));  // the same port: nothing happens
  EXPECT_TRUE(server.Slaves().Find("node-1")->IsOnLine());
  // A new port closes every session and is saved in the registry under Connect, Port Number.
  ASSERT_NE(OpenOnFreePorts([&](int first) { return server.SetPort(first); }), 0);
  EXPECT_FALSE(server.Slaves().Find("node-1")->IsOnLine());
  EXPECT_EQ(registry.GetRegistryValue("Connect", "Port Number", 0), server.Ports()[0]);
  TestPeer next(server.Ports()[5]);
  EXPECT_TRUE(next.WaitConnected());
}

TEST_F(ServerTest, StopSavesTheSlaveList) {
  ASSERT_TRUE(started);
  TestPeer peer(server.Ports()[0]);
  ASSERT_TRUE(peer.WaitConnected());
  peer.Register("node-1");
  ASSERT_TRUE(RunUntil([&] { return server.Slaves().Find("node-1") != nullptr; }));
  // Stopping writes the slave list file that is loaded back below.
  server.Stop();
  const auto records = LoadSlaveListFile(server.SlaveListPath().toStdString());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->name, "node-1");
  // Auto shutdown of messengers is on by default: the messenger was asked to shut down.
  ASSERT_TRUE(RunUntil([&] { return peer.Received().size() >= 2; }));
  // The last message is the shutdown request sent to the messenger.
  EXPECT_EQ(peer.Received().back(), "330\n");
}

}  // namespace
}  // namespace tessary
