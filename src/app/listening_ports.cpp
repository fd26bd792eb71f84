/*
 * Opens eight consecutive TCP listeners and passes each accepted socket, wrapped in a
 * QtConnection, to the accept handler. The servers are owned here, and clearing the list closes
 * them.
 */
#include "app/listening_ports.h"

#include "support/string_table.h"

namespace tessary {

ListeningPorts::ListeningPorts(Prompts& prompts, AcceptHandler onAccept, QObject* parent)
    : QObject(parent), prompts_(prompts), onAccept_(std::move(onAccept)) {}

bool ListeningPorts::Open(int firstPort) {
  // Dropping earlier servers first means a second Open never leaves old ports listening.
  CloseAll();
  for (int i = 0; i < kPortCount; ++i) {
    auto server = std::make_unique<QTcpServer>();
    server->setMaxPendingConnections(1024);
    server->setListenBacklogSize(1024);  // many messengers may connect at the same moment
    if (!server->listen(QHostAddress::Any, static_cast<quint16>(firstPort + i))) {
      // Qt reports a failed socket creation and a failed listen alike; a port in use or
      // forbidden is the listen step failing.
      const bool created = server->serverError() == QAbstractSocket::AddressInUseError ||
                           server->serverError() == QAbstractSocket::SocketAccessError;
      // A port in use or forbidden selects string 185 with Qt's error text; any other failure
      // selects 186 and adds the messenger hint.
      const std::string text = Strings().Get(created ? 185 : 186) + "\n" + server->errorString().toStdString() +
                               (created ? "" : "\nAny messengers are already running?");
      prompts_.MessageRequest(text, kRequestOk | kRequestErrorIcon, kAnswerYes);
      // Servers already listening stay in servers_, so ports below the failing one remain open.
      return false;
    }
    QTcpServer* raw = server.get();
    connect(raw, &QTcpServer::newConnection, this, [this, raw] {
      // The loop drains every pending socket, because one newConnection signal can cover several
      // connections.
      while (QTcpSocket* socket = raw->nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        onAccept_(std::make_unique<QtConnection>(socket));
      }
    });
    servers_.push_back(std::move(server));
  }
  return true;
}

void ListeningPorts::CloseAll() { servers_.clear(); }

// Ports come back in opening order, firstPort first, and the list is empty after CloseAll.
std::vector<quint16> ListeningPorts::Ports() const {
  std::vector<quint16> ports;
  for (const auto& server : servers_) ports.push_back(server->serverPort());
  return ports;
}

}  // namespace tessary
