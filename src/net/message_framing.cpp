/*
 * Puts a byte count before each serialized message. On the receiving side, MessageAssembler
 * buffers incoming bytes and Next cuts them into messages at the counts; start_ marks where the
 * next untaken message begins.
 */
#include "net/message_framing.h"

namespace tessary {

std::string FrameMessage(const StreamMsg& message) {
  KivoStream tokens;
  message.Serialize(tokens);
  const std::string& body = tokens.Data();
  const auto count = static_cast<std::uint32_t>(body.size());
  std::string framed;
  framed.reserve(4 + body.size());
  // Lowest byte first, so a 300-byte body gives 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) framed += static_cast<char>((count >> shift) & 0xff);
  framed += body;
  return framed;
}

void MessageAssembler::Append(std::string_view bytes) {
  // Drop what was taken already before the buffer grows, so it holds about one message at most.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

MessageAssembler::Status MessageAssembler::Next(std::string& message) {
  if (Pending() < 4) return Status::Incomplete;
  std::uint32_t count = 0;
  for (int i = 0; i < 4; ++i) count |= std::uint32_t(static_cast<unsigned char>(buffer_[start_ + i])) << (8 * i);
  // The count is checked before the body arrives, so a bad count fails at once instead of waiting
  // for bytes.
  if (count == 0 || count > kMaxMessageSize) return Status::ProtocolError;
  // Pending() is at least 4 here, so the subtraction cannot wrap.
  if (Pending() - 4 < count) return Status::Incomplete;
  message.assign(buffer_, start_ + 4, count);
  start_ += 4 + count;
  // Once every byte is taken, the buffer is emptied now rather than left for Append to compact.
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  return Status::Ready;
}

}  // namespace tessary
