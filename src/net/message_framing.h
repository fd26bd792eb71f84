#pragma once
// Framing of messages on a connection: a 4-byte little-endian count of the bytes that follow,
// then the message's tokens. A count of 0 or above kMaxMessageSize is a protocol error.

#include <cstdint>
#include <string>
#include <string_view>

#include "net/messages.h"

namespace tessary {

constexpr std::uint32_t kMaxMessageSize = 4u << 20;

// The bytes that carry `message` on a connection.
std::string FrameMessage(const StreamMsg& message);

// Collects the bytes of a connection and cuts them into whole messages.
class MessageAssembler {
 public:
  enum class Status { Incomplete, Ready, ProtocolError };

  void Append(std::string_view bytes);
  // The next whole message, without its count. After a ProtocolError the connection must end.
  Status Next(std::string& message);
  // Bytes received but not yet taken as messages.
  std::size_t Pending() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;
};

}  // namespace tessary
