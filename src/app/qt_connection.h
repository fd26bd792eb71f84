#pragma once
// A messenger's connection on a QTcpSocket.

#include <QObject>
#include <QTcpSocket>

#include "support/connection.h"

namespace tessary {

class QtConnection final : public QObject, public Connection {
  Q_OBJECT
 public:
  // Unsent bytes beyond this mean the peer has stopped reading.
  static constexpr qint64 kMaxUnsentBytes = 8 << 20;

  // Takes the socket over.
  explicit QtConnection(QTcpSocket* socket);
  ~QtConnection() override;

  // Where reads and the end go; none drops them.
  void SetHandler(ConnectionHandler* handler) { handler_ = handler; }

  bool Send(std::string_view bytes) override;
  void Close() override;
  std::string PeerAddress() const override;

  // The loss code of a socket error.
  static int LossCode(QAbstractSocket::SocketError error);

 private:
  void OnReadyRead();
  void OnGone(int lossCode);

  QTcpSocket* socket_;
  ConnectionHandler* handler_ = nullptr;
  bool closed_ = false;
};

}  // namespace tessary
