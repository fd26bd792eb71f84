#include "app/qt_connection.h"

#include <QHostAddress>
#include <QTimer>

namespace tessary {

QtConnection::QtConnection(QTcpSocket* socket) : socket_(socket) {
  socket_->setParent(this);
  connect(socket_, &QTcpSocket::readyRead, this, &QtConnection::OnReadyRead);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    OnGone(LossCode(error));
  });
  connect(socket_, &QTcpSocket::disconnected, this, [this] { OnGone(kConnectionClosed); });
}

QtConnection::~QtConnection() {
  handler_ = nullptr;
  socket_->disconnect(this);
  if (socket_->state() == QAbstractSocket::UnconnectedState) return;  // deleted with this object
  // The last requests (a shutdown, say) may still be on their way: the socket finishes sending on
  // its own and then goes.
  socket_->setParent(nullptr);
  connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
  QTimer::singleShot(30000, socket_, &QObject::deleteLater);
  socket_->disconnectFromHost();
}

int QtConnection::LossCode(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::RemoteHostClosedError: return kConnectionReset;
    case QAbstractSocket::NetworkError: return kNetworkDown;
    default: return kConnectionAborted;
  }
}

bool QtConnection::Send(std::string_view bytes) {
  if (closed_ || socket_->state() != QAbstractSocket::ConnectedState) return false;
  if (socket_->bytesToWrite() + static_cast<qint64>(bytes.size()) > kMaxUnsentBytes) return false;
  return socket_->write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

void QtConnection::Close() {
  closed_ = true;
  handler_ = nullptr;
  socket_->flush();
  socket_->disconnectFromHost();
}

std::string QtConnection::PeerAddress() const {
  QHostAddress address = socket_->peerAddress();
  bool isV4 = false;
  const quint32 v4 = address.toIPv4Address(&isV4);  // "::ffff:10.0.0.5" reads as 10.0.0.5
  if (isV4) address = QHostAddress(v4);
  return address.toString().toStdString();
}

void QtConnection::OnReadyRead() {
  while (handler_ && socket_->bytesAvailable() > 0) {
    const QByteArray bytes = socket_->read(64 * 1024);
    if (bytes.isEmpty()) break;
    handler_->OnReceive(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
  // The replies go out now rather than on the next pass of the event loop: a messenger waiting for
  // its next frame waits one pass less, and the loop watches the socket for writing no more.
  if (handler_) socket_->flush();
}

void QtConnection::OnGone(int lossCode) {
  if (closed_) return;
  closed_ = true;
  if (ConnectionHandler* handler = handler_) {
    handler_ = nullptr;
    handler->OnClosed(lossCode);
  }
}

}  // namespace tessary
