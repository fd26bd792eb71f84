#pragma once
// One TCP connection from a slave machine's messenger, as the core sees it. The program backs it
// with a Qt socket; tests with an in-memory fake.

#include <string>
#include <string_view>

namespace tessary {

// Codes of a lost connection, as the error records name them.
enum ConnectionLoss : int {
  kConnectionClosed = 0,          // closed in order
  kNetworkDown = 10050,           // the network failed
  kConnectionAborted = 10053,     // the connection broke off (timeout, power failure)
  kConnectionReset = 10054,       // the messenger reset it
};

class Connection {
 public:
  virtual ~Connection() = default;
  // Queues bytes for sending. False when the connection is gone or the peer has stopped reading
  // while its unsent bytes grew past a bound: the caller then ends the session.
  virtual bool Send(std::string_view bytes) = 0;
  // Closes the connection; nothing more is received.
  virtual void Close() = 0;
  // The peer's address as dotted text ("10.0.0.5"), without the port.
  virtual std::string PeerAddress() const = 0;
};

// The core side of a connection: told of every read and of the end.
class ConnectionHandler {
 public:
  virtual ~ConnectionHandler() = default;
  virtual void OnReceive(std::string_view bytes) = 0;
  // The connection ended, with one of the ConnectionLoss codes.
  virtual void OnClosed(int lossCode) = 0;
};

}  // namespace tessary
