#pragma once
// The eight listening ports, from the "Port Number" option up, where messengers connect. Each
// accepted connection is handed on at once.

#include <QObject>
#include <QTcpServer>
#include <functional>
#include <memory>
#include <vector>

#include "app/qt_connection.h"
#include "support/prompts.h"

namespace tessary {

class ListeningPorts : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPortCount = 8;
  using AcceptHandler = std::function<void(std::unique_ptr<QtConnection>)>;

  ListeningPorts(Prompts& prompts, AcceptHandler onAccept, QObject* parent = nullptr);

  // Closes any ports open and listens on `firstPort` to `firstPort` + 7. When one cannot be made,
  // tells the administrator (message 186, or 185 when listening fails), tries no further ports and
  // answers false; the ports already made stay open.
  bool Open(int firstPort);
  void CloseAll();
  std::vector<quint16> Ports() const;

 private:
  Prompts& prompts_;
  AcceptHandler onAccept_;
  std::vector<std::unique_ptr<QTcpServer>> servers_;
};

}  // namespace tessary
