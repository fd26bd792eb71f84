/*
 * Exercises ListeningPorts against real local sockets. A block of eight consecutive ports is
 * opened from a free base, and a QTcpSocket client connects to the last of them. Each accepted
 * QtConnection reaches the test through the acceptance callback, which attaches a Recorder as its
 * handler. Bytes then travel both ways, and the disconnect is seen through OnClosed. A second test
 * blocks one port inside the block and checks that the failure is logged and opening stops.
 */
#include "app/listening_ports.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <sstream>

#include "app/headless_prompts.h"
#include "free_ports.h"

namespace tessary {
namespace {

// Runs the event loop until `done` holds or two seconds pass.
template <typename Condition>
bool RunUntil(Condition done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

struct Recorder : ConnectionHandler {
  void OnReceive(std::string_view bytes) override { received += bytes; }
  void OnClosed(int code) override { lossCode = code; }
  std::string received;
  // -1 means OnClosed has not run yet; the test waits for any other value.
  int lossCode = -1;
};

TEST(ListeningPorts, AcceptsOnEightPortsAndPassesBytesBothWays) {
  std::ostringstream log;
  HeadlessPrompts prompts(log);
  std::vector<std::unique_ptr<QtConnection>> accepted;
  Recorder recorder;
  ListeningPorts ports(prompts, [&](std::unique_ptr<QtConnection> connection) {
    connection->SetHandler(&recorder);
    accepted.push_back(std::move(connection));
  });
  const int first = OpenOnFreePorts([&](int base) { return ports.Open(base); });
  ASSERT_NE(first, 0);
  EXPECT_EQ(ports.Ports().size(), 8u);
  EXPECT_EQ(ports.Ports().back(), first + 7);

  QTcpSocket client;
  client.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(first + 7));
  ASSERT_TRUE(RunUntil([&] { return !accepted.empty(); }));
  EXPECT_EQ(accepted[0]->PeerAddress(), "127.0.0.1");
  client.write("hello");
  ASSERT_TRUE(RunUntil([&] { return recorder.received == "hello"; }));
  ASSERT_TRUE(accepted[0]->Send("back"));
  ASSERT_TRUE(RunUntil([&] { return client.bytesAvailable() >= 4; }));
  EXPECT_EQ(client.readAll(), QByteArray("back"));
  client.disconnectFromHost();
  ASSERT_TRUE(RunUntil([&] { return recorder.lossCode != -1; }));
  // Once the peer has gone, Send reports failure.
  EXPECT_FALSE(accepted[0]->Send("late"));
}

TEST(ListeningPorts, PortInUseIsReportedAndNothingFurtherTried) {
  std::ostringstream log;
  HeadlessPrompts prompts(log);
  QTcpServer blocker;
  ASSERT_TRUE(blocker.listen(QHostAddress::Any, 0));
  ListeningPorts ports(prompts, [](std::unique_ptr<QtConnection>) {});
  // A base three below the blocker's port makes the busy port the fourth of the block, so at most
  // the three before it can have opened.
  EXPECT_FALSE(ports.Open(blocker.serverPort() - 3));
  EXPECT_LE(ports.Ports().size(), 3u);
  EXPECT_NE(log.str().find("Listening socket listen failed."), std::string::npos) << log.str();
}

}  // namespace
}  // namespace tessary
