#pragma once
// Test helpers: running the event loop until a condition holds, and a fake server that listens on
// eight ports in a row, keeps every connection and what came over it, and sends what a test says.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "net/message_framing.h"

namespace tessary {

template <typename Condition>
bool RunUntil(Condition done, int milliseconds = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < milliseconds)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

inline void RunFor(int milliseconds) {
  RunUntil([] { return false; }, milliseconds);
}

// A message as it travels, without its count.
inline std::string Body(const StreamMsg& message) { return FrameMessage(message).substr(4); }

// Eight consecutive ports; false when none could be had. They are taken below the range the system
// hands out for outgoing connections: a port that a closed client connection still holds (TIME_WAIT)
// cannot be listened on, and these tests close hundreds of them.
template <typename Listen>
bool ListenOnEightPorts(Listen listen) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> firstPorts(20000, 32000);
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (listen(firstPorts(random))) return true;
  }
  return false;
}

class FakeServer {
 public:
  struct Peer {
    QTcpSocket* socket = nullptr;
    quint16 port = 0;
    MessageAssembler assembler;
    std::vector<std::string> received;
    bool closed = false;
  };

  FakeServer() {
    listening_ = ListenOnEightPorts([this](int first) {
      servers_.clear();
      for (int i = 0; i < 8; ++i) {
        auto server = std::make_unique<QTcpServer>();
        if (!server->listen(QHostAddress::LocalHost, static_cast<quint16>(first + i))) return false;
        QTcpServer* raw = server.get();
        QObject::connect(raw, &QTcpServer::newConnection, raw, [this, raw] { Accept(*raw); });
        servers_.push_back(std::move(server));
      }
      firstPort_ = first;
      return true;
    });
  }

  ~FakeServer() {
    // The sockets go with their listeners, after the peers their signals would write to.
    for (auto& peer : peers_) peer->socket->disconnect();
  }
  // Its connections call back into it.
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  bool Listening() const { return listening_; }
  int FirstPort() const { return firstPort_; }
  std::vector<std::unique_ptr<Peer>>& Peers() { return peers_; }

  // The connection that sent ConnectMsg with this name; none while it has not.
  Peer* Find(const std::string& name) {
    for (auto& peer : peers_) {
      if (!peer->received.empty() && peer->received[0] == Body(ConnectMsg(1, name))) return peer.get();
    }
    return nullptr;
  }

  static void Send(Peer& peer, const StreamMsg& message) {
    const std::string bytes = FrameMessage(message);
    peer.socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  // Waits for `count` messages in all from the peer.
  static bool WaitFor(Peer& peer, std::size_t count, int milliseconds = 3000) {
    return RunUntil([&] { return peer.received.size() >= count; }, milliseconds);
  }

 private:
  void Accept(QTcpServer& server) {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      auto peer = std::make_unique<Peer>();
      Peer* raw = peer.get();
      raw->socket = socket;
      raw->port = server.serverPort();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [raw] {
        raw->assembler.Append(raw->socket->readAll().toStdString());
        std::string message;
        while (raw->assembler.Next(message) == MessageAssembler::Status::Ready)
          raw->received.push_back(message);
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [raw] { raw->closed = true; });
      peers_.push_back(std::move(peer));
    }
  }

  std::vector<std::unique_ptr<QTcpServer>> servers_;
  std::vector<std::unique_ptr<Peer>> peers_;
  int firstPort_ = 0;
  bool listening_ = false;
};

}  // namespace tessary
