#pragma once
// KivoStream: the token stream that every file and every message of the server is made of.
//
// Byte layout (the contract with every reader and writer, ours or not):
//  - 8-bit text in lines ending in "\n"; readers also take "\r\n" and a last line without "\n".
//  - Header `<Keyword>` (stream version 13.0 and above) or `[Keyword]` (below), alone on its line;
//    end header `</Keyword>` or `[/Keyword]`. Readers take both forms at any version.
//  - Label `Keyword=` at the start of a line, its value after the "=" on the same line.
//  - Keywords come from the keyword table; an id without a text is written "#id".
//  - Strings run to the end of their line; numbers are decimal; floats use the shortest text
//    that reads back the same; booleans are TRUE/FALSE.
//  - A token written straight after a number gets one blank before it; reading a number consumes
//    one blank or line end after it. So three numbers travel as "0 4242 0\n" and a raw byte block
//    as its length, one blank and the bytes.
// Every read answers false on malformed or missing input and never reads past the data.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "support/keywords.h"
#include "support/time.h"

namespace tessary {

struct Vector {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vector&) const = default;
};

enum class TokenType { End, Header, EndHeader, Label, Line };

struct Token {
  TokenType type = TokenType::End;
  // The keyword id of a header, end header or label; kUnknownKeyword when its text is in no table.
  std::int32_t id = kUnknownKeyword;
  // The keyword as written (headers, labels), or the whole line (plain lines). Valid until the
  // stream changes.
  std::string_view text;

  // The id as a ParseArg hook sees it: end headers carry kEndHeaderBit.
  std::int32_t ArgId() const { return type == TokenType::EndHeader ? (id | kEndHeaderBit) : id; }
  bool Is(TokenType t, std::int32_t keyword) const { return type == t && id == keyword; }
};

class KivoStream {
 public:
  static constexpr float kCurrentVersion = 16.0f;
  // The longest string value a reader accepts; a longer line is a read failure.
  static constexpr std::size_t kMaxStringLength = 1 << 20;

  KivoStream() = default;
  // A stream that reads `data` from its start. A last line without its line end gets one, so
  // every line reads alike.
  explicit KivoStream(std::string data);

  // The version governs the header syntax written; readers set it from the version label.
  float Version() const { return version_; }
  void SetVersion(float version) { version_ = version; }
  // Paths are written relative to the folder of this file and read back absolute against it.
  const std::string& BasePath() const { return basePath_; }
  void SetBasePath(std::string baseFile) { basePath_ = std::move(baseFile); }

  const std::string& Data() const { return data_; }
  std::string TakeData() { return std::move(data_); }
  std::size_t Position() const { return pos_; }
  void Seek(std::size_t position) { pos_ = position < data_.size() ? position : data_.size(); }
  bool AtEnd() const { return pos_ >= data_.size(); }

  // --- Writing ---------------------------------------------------------------------------------
  KivoStream& Header(std::int32_t id);
  KivoStream& EndHeader(std::int32_t id);
  KivoStream& Label(std::int32_t id);
  KivoStream& String(std::string_view value);
  // A path, relative to the base path's folder when both are absolute; "/" separators.
  KivoStream& Path(std::string_view path);
  KivoStream& Int(std::int64_t value);
  KivoStream& UInt(std::uint64_t value);
  KivoStream& Float(float value);
  KivoStream& Bool(bool value);
  KivoStream& TimeValue(Time value) { return Int(value.ticks); }
  KivoStream& VectorValue(const Vector& value);
  // A raw byte block: its length, one blank, then exactly those bytes.
  KivoStream& Raw(std::string_view bytes);
  KivoStream& Nl();
  KivoStream& Nlb() { return Nl(); }
  KivoStream& Sp();

  // --- Reading ---------------------------------------------------------------------------------
  // The next header, end header, label or plain line, starting from the next line start (the rest
  // of a partly read line is passed over). Answers false at the end of the data.
  bool ReadToken(Token& token);
  // The rest of the current line (all of it at a line start), consuming the line end.
  bool ReadString(std::string& value);
  // A string holding a path, made absolute against the base path; "\" is taken as "/".
  bool ReadPath(std::string& value);
  template <typename T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
  bool ReadInt(T& value) {
    std::string_view digits;
    if (!NumberText(digits)) return false;
    T parsed{};
    if (!ParseInteger(digits, parsed)) return false;
    value = parsed;
    ConsumeNumberEnd(digits);
    return true;
  }
  bool ReadFloat(float& value);
  bool ReadBool(bool& value);
  bool ReadTime(Time& value) { return ReadInt(value.ticks); }
  bool ReadVector(Vector& value);
  // A raw byte block of at most `maxLength` bytes.
  bool ReadRaw(std::string& bytes, std::size_t maxLength);
  // After reading `header`: passes over the rest of its block, nested blocks included. Answers
  // false when the data ends first.
  bool SkipHeader(const Token& header);
  // Passes over tokens up to and including the end header of `id`.
  bool SkipPast(std::int32_t id);
  void SkipWhite();

 private:
  void BeginToken(bool needsLineStart);
  void WriteKeyword(std::int32_t id, std::string_view open, std::string_view close);
  bool AtLineStart() const { return pos_ == 0 || data_[pos_ - 1] == '\n'; }
  void SkipToLineStart();
  // The text of the number at the read position (blanks before it skipped) without consuming it.
  bool NumberText(std::string_view& text);
  void ConsumeNumberEnd(std::string_view text);
  // Decimal with an optional sign; the whole text must be the number and fit in T.
  template <typename T>
  static bool ParseInteger(std::string_view digits, T& value) {
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty() || digits[0] == '+') return false;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    return ec == std::errc() && ptr == end;
  }

  const KeywordTable* keywords_ = &KeywordTable::Builtin();
  std::string data_;
  std::size_t pos_ = 0;
  float version_ = kCurrentVersion;
  std::string basePath_;
  // Writer state: what the next token must be preceded by.
  bool afterNumber_ = false;    // one blank
  bool lineMustEnd_ = false;    // a line end (after a string or a header)
};

// A stream over a file: Load reads a regular file whole, Save replaces a file atomically (a
// temporary file beside it, renamed over it), so a failed save leaves the old file whole.
class FileStream : public KivoStream {
 public:
  // The largest file Load takes.
  static constexpr std::uintmax_t kMaxFileSize = std::uintmax_t(1) << 31;

  bool Load(const std::string& path);
  bool Save(const std::string& path) const;
};

using MemoryStream = KivoStream;

// Whether two tokens name the same keyword (by id, or by text when neither is in the table).
bool SameKeyword(const Token& a, const Token& b);

// What a reader's ParseArg hook answers for the header, end header or label it is offered.
enum class ParseArgResult : int {
  NotHandled = 0,  // not mine: an unknown header's block is skipped whole, a label's value ignored
  Handled = 1,
  EndOfBlock = 2,  // the block being read is complete
  Abort = 3,       // the block is broken: reading it fails
  SkipBlock = 4,   // pass over the rest of the block being read
};

// Reads the block that `header` (just read) opened, offering each header, end header and label
// to `parseArg(stream, token)`. The block's own end header ends it when the hook does not take it.
// Answers false when the hook aborts or the data ends first.
template <typename Hook>
bool ReadBlock(KivoStream& in, const Token& header, Hook&& parseArg) {
  for (Token token; in.ReadToken(token);) {
    if (token.type == TokenType::Line) continue;
    switch (parseArg(in, token)) {
      case ParseArgResult::Handled: break;
      case ParseArgResult::EndOfBlock: return true;
      case ParseArgResult::Abort: return false;
      case ParseArgResult::SkipBlock: return in.SkipHeader(header);
      case ParseArgResult::NotHandled:
        if (token.type == TokenType::EndHeader && SameKeyword(token, header)) return true;
        if (token.type == TokenType::Header && !in.SkipHeader(token)) return false;
        break;
    }
  }
  return false;
}

// True when the first header of the file at `path` has keyword `id`.
bool IsFileOfType(const std::string& path, std::int32_t id);

}  // namespace tessary
