/*
 * Implements the writer and reader halves of KivoStream over one string. Writers append to data_
 * and set afterNumber_ and lineMustEnd_, which BeginToken reads to place the blank or line end the
 * next token needs. Readers advance pos_: ReadToken starts from a line start, and the value
 * readers continue wherever the last read stopped, with every number reader sharing NumberText and
 * ConsumeNumberEnd. SkipHeader and SkipPast pass over blocks by reading tokens. FileStream and
 * IsFileOfType bring files in through the file helpers.
 */
#include "support/kivo_stream.h"

#include <cmath>
#include <cstring>

#include "support/files.h"
#include "support/strings.h"

namespace tessary {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

KivoStream::KivoStream(std::string data) : data_(std::move(data)) {
  // With the final "\n" in place, readers find every line end with memchr and need no special case
  // for the last line.
  if (!data_.empty() && data_.back() != '\n') data_ += '\n';
}

// --- Writing ---------------------------------------------------------------------------------

void KivoStream::BeginToken(bool needsLineStart) {
  // A line end goes in after a string or header, or before a header or label when data_ does not
  // already end a line; otherwise a token after a number gets one blank, e.g. Int(0).Int(4242)
  // writes "0 4242".
  if (lineMustEnd_ || (needsLineStart && !data_.empty() && data_.back() != '\n')) {
    data_ += '\n';
  } else if (afterNumber_) {
    data_ += ' ';
  }
  // Both pending separators are used up by this token.
  afterNumber_ = false;
  lineMustEnd_ = false;
}

void KivoStream::WriteKeyword(std::int32_t id, std::string_view open, std::string_view close) {
  data_ += open;
  data_ += keywords_->Text(id);
  data_ += close;
}

KivoStream& KivoStream::Header(std::int32_t id) {
  BeginToken(true);
  if (version_ >= 13.0f) WriteKeyword(id, "<", ">");
  else WriteKeyword(id, "[", "]");
  // A header must end its line, so whatever is written next starts a new one.
  lineMustEnd_ = true;
  return *this;
}

KivoStream& KivoStream::EndHeader(std::int32_t id) {
  BeginToken(true);
  if (version_ >= 13.0f) WriteKeyword(id, "</", ">");
  else WriteKeyword(id, "[/", "]");
  lineMustEnd_ = true;
  return *this;
}

KivoStream& KivoStream::Label(std::int32_t id) {
  BeginToken(true);
  // No flag is set, so the value written next follows "=" directly, with no blank.
  WriteKeyword(id, "", "=");
  return *this;
}

KivoStream& KivoStream::String(std::string_view value) {
  BeginToken(false);
  const std::size_t start = data_.size();
  data_ += value;
  // Strings are one line: a line break inside one would end it early for every reader.
  for (std::size_t i = start; i < data_.size(); ++i) {
    if (IsLineEnd(data_[i])) data_[i] = ' ';
  }
  lineMustEnd_ = true;
  return *this;
}

KivoStream& KivoStream::Path(std::string_view path) {
  const bool relate = !basePath_.empty() && IsAbsolutePath(path) && IsAbsolutePath(basePath_);
  return String(relate ? GetRelativePath(path, basePath_) : NormalizeSeparators(path));
}

KivoStream& KivoStream::Int(std::int64_t value) {
  BeginToken(false);
  data_ += std::to_string(value);
  afterNumber_ = true;
  return *this;
}

KivoStream& KivoStream::UInt(std::uint64_t value) {
  BeginToken(false);
  data_ += std::to_string(value);
  afterNumber_ = true;
  return *this;
}

KivoStream& KivoStream::Float(float value) {
  BeginToken(false);
  // Infinities and NaN are written as 0, since ReadFloat refuses non-finite values and the text
  // must read back.
  if (!std::isfinite(value)) value = 0.0f;
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  // to_chars without a format gives the shortest text that reads back the same; should it fail,
  // nothing is appended.
  data_.append(text, ec == std::errc() ? end : text);
  afterNumber_ = true;
  return *this;
}

KivoStream& KivoStream::Bool(bool value) {
  BeginToken(false);
  // Booleans set afterNumber_ like numbers, so a following value is separated by a blank.
  data_ += value ? "TRUE" : "FALSE";
  afterNumber_ = true;
  return *this;
}

KivoStream& KivoStream::VectorValue(const Vector& value) { return Float(value.x).Float(value.y).Float(value.z); }

KivoStream& KivoStream::Raw(std::string_view bytes) {
  // UInt writes the length and sets afterNumber_; the blank is appended by hand and the flag
  // cleared after the bytes, so Raw("ab") writes "2 ab" with nothing added after the bytes.
  UInt(bytes.size());
  data_ += ' ';
  data_ += bytes;
  afterNumber_ = false;
  return *this;
}

KivoStream& KivoStream::Nl() {
  // Nl always appends a line end and clears both flags, even when a header has already asked for
  // one.
  data_ += '\n';
  afterNumber_ = false;
  lineMustEnd_ = false;
  return *this;
}

KivoStream& KivoStream::Sp() {
  // A pending line end is written before the blank, so the blank never lands on a string or header
  // line.
  if (lineMustEnd_) data_ += '\n';
  data_ += ' ';
  afterNumber_ = false;
  lineMustEnd_ = false;
  return *this;
}

// --- Reading ---------------------------------------------------------------------------------

void KivoStream::SkipToLineStart() {
  if (AtLineStart()) return;
  const void* newline = std::memchr(data_.data() + pos_, '\n', data_.size() - pos_);
  // Without a further "\n" the position moves to the end of the data.
  pos_ = newline ? static_cast<const char*>(newline) - data_.data() + 1 : data_.size();
}

void KivoStream::SkipWhite() {
  while (pos_ < data_.size() && IsBlank(data_[pos_])) ++pos_;
}

bool KivoStream::ReadToken(Token& token) {
  SkipToLineStart();
  token = Token{};
  if (AtEnd()) return false;

  // Labels are most lines; their keyword is short and their value may be long, so a label is
  // recognised by scanning only up to its "=", and the value is left for the reader.
  const char* const begin = data_.data();
  const char* const end = begin + data_.size();
  const char* p = begin + pos_;
  while (p < end && IsBlank(*p)) ++p;
  const char* const first = p;
  // Lines opening with "<" or "[" may be headers and take the full-line path below.
  if (p < end && *p != '<' && *p != '[') {
    while (p < end && *p != '=' && *p != '\n') ++p;
    // An "=" before the line end, with at least one character before it, makes a label: "Name=abc"
    // gives text "Name" and leaves pos_ on "a" for the value reader.
    if (p < end && *p == '=' && p > first) {
      token.type = TokenType::Label;
      token.text = std::string_view(first, static_cast<std::size_t>(p - first));
      token.id = keywords_->IdOrUnknown(token.text);
      pos_ = static_cast<std::size_t>(p - begin) + 1;
      return true;
    }
  }

  const char* lineStart = begin + pos_;
  const void* newline = std::memchr(lineStart, '\n', data_.size() - pos_);
  const std::size_t lineLength = newline ? static_cast<const char*>(newline) - lineStart : data_.size() - pos_;
  const std::size_t next = pos_ + lineLength + (newline ? 1 : 0);
  std::string_view line(lineStart, lineLength);
  // The line excludes its "\n" and any "\r" before it; next is where the following line starts.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

  const std::string_view trimmed = TrimBlanks(line);
  const char open = trimmed.empty() ? '\0' : trimmed.front();
  // The brackets must pair after trimming, e.g. "<Job>" or "[/Job]", so "<Job]" is no header; a
  // non-zero open means trimmed is not empty, so back() is valid.
  if ((open == '<' && trimmed.back() == '>') || (open == '[' && trimmed.back() == ']')) {
    std::string_view inner = trimmed.substr(1, trimmed.size() - 2);
    const bool isEnd = !inner.empty() && inner.front() == '/';
    if (isEnd) inner.remove_prefix(1);
    // An empty name such as "<>" or "</>" is no header and falls through.
    if (!inner.empty()) {
      token.type = isEnd ? TokenType::EndHeader : TokenType::Header;
      token.id = keywords_->IdOrUnknown(inner);
      token.text = inner;
      pos_ = next;
      return true;
    }
  }

  // A line that opens like a header but is none may still be a label ("<a=b").
  const std::size_t equals = line.find('=');
  const std::size_t leading = line.find_first_not_of(" \t");
  // The "=" must come after the first non-blank character, so a line starting with "=" stays a
  // plain line.
  if (equals != std::string_view::npos && leading != std::string_view::npos && equals > leading) {
    token.type = TokenType::Label;
    token.text = line.substr(leading, equals - leading);
    token.id = keywords_->IdOrUnknown(token.text);
    // pos_ moves to just past "=", so the value is read from there.
    pos_ += equals + 1;
    return true;
  }

  token.type = TokenType::Line;
  token.text = line;
  pos_ = next;
  return true;
}

bool KivoStream::ReadString(std::string& value) {
  if (AtEnd()) return false;
  const char* start = data_.data() + pos_;
  const void* newline = std::memchr(start, '\n', data_.size() - pos_);
  // Reads from pos_ to the line end, so after a label it yields the label's value.
  std::size_t length = newline ? static_cast<const char*>(newline) - start : data_.size() - pos_;
  const std::size_t next = pos_ + length + (newline ? 1 : 0);
  if (length > 0 && start[length - 1] == '\r') --length;
  // A line over kMaxStringLength fails without moving pos_.
  if (length > kMaxStringLength) return false;
  value.assign(start, length);
  pos_ = next;
  return true;
}

bool KivoStream::ReadPath(std::string& value) {
  if (!ReadString(value)) return false;
  // An empty string stays empty instead of being turned into a path against the base.
  value = basePath_.empty() || value.empty() ? NormalizeSeparators(value) : GetAbsolutePath(value, basePath_);
  return true;
}

bool KivoStream::NumberText(std::string_view& text) {
  SkipWhite();
  std::size_t end = pos_;
  while (end < data_.size() && !IsBlank(data_[end]) && !IsLineEnd(data_[end])) ++end;
  // The number runs to the next blank or line end; an empty run, as at a line end, fails.
  if (end == pos_) return false;
  text = std::string_view(data_).substr(pos_, end - pos_);
  return true;
}

void KivoStream::ConsumeNumberEnd(std::string_view text) {
  // pos_ is recomputed from text's position inside data_, so text must be a view into data_, as
  // NumberText gives.
  pos_ = static_cast<std::size_t>(text.data() - data_.data()) + text.size();
  if (pos_ >= data_.size()) return;
  // Exactly one separator is consumed (a blank, "\n" or "\r\n"), so "0 4242 0\n" reads as three
  // numbers and leaves pos_ at the next line.
  if (IsBlank(data_[pos_]) || data_[pos_] == '\n') {
    ++pos_;
  } else if (data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') {
    pos_ += 2;
  }
}

bool KivoStream::ReadFloat(float& value) {
  std::string_view text;
  if (!NumberText(text)) return false;
  std::string_view digits = text;
  // from_chars refuses a leading "+", so one is removed first.
  if (digits.front() == '+') digits.remove_prefix(1);
  float parsed = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, parsed);
  // from_chars accepts "inf" and "nan", so non-finite results are refused here; on failure pos_
  // stays at the number, past any blanks SkipWhite passed.
  if (ec != std::errc() || ptr != end || !std::isfinite(parsed)) return false;
  value = parsed;
  ConsumeNumberEnd(text);
  return true;
}

bool KivoStream::ReadBool(bool& value) {
  std::string_view text;
  if (!NumberText(text)) return false;
  // Besides TRUE and FALSE, ON and OFF in any case, and 1 and 0, are read.
  if (EqualsNoCase(text, "TRUE") || EqualsNoCase(text, "ON") || text == "1") {
    value = true;
  } else if (EqualsNoCase(text, "FALSE") || EqualsNoCase(text, "OFF") || text == "0") {
    value = false;
  } else {
    return false;
  }
  ConsumeNumberEnd(text);
  return true;
}

bool KivoStream::ReadVector(Vector& value) {
  const std::size_t start = pos_;
  Vector read;
  if (ReadFloat(read.x) && ReadFloat(read.y) && ReadFloat(read.z)) {
    value = read;
    return true;
  }
  // All three floats must read, or pos_ returns to where the vector began, so a partial vector
  // consumes nothing.
  pos_ = start;
  return false;
}

bool KivoStream::ReadRaw(std::string& bytes, std::size_t maxLength) {
  const std::size_t start = pos_;
  std::uint64_t length = 0;
  // The length must fit both maxLength and the bytes left, so a claimed size beyond the data fails
  // and restores pos_.
  if (!ReadInt(length) || length > maxLength || length > data_.size() - pos_) {
    pos_ = start;
    return false;
  }
  // The bytes are copied exactly, line ends included, starting just after the blank ReadInt
  // consumed.
  bytes.assign(data_, pos_, static_cast<std::size_t>(length));
  pos_ += static_cast<std::size_t>(length);
  return true;
}

bool SameKeyword(const Token& a, const Token& b) {
  // When either id is known the ids decide; only two unknown keywords compare their texts ignoring
  // case, e.g. two "<Foo>" headers missing from the table.
  if (a.id != kUnknownKeyword || b.id != kUnknownKeyword) return a.id == b.id;
  return EqualsNoCase(a.text, b.text);
}

bool KivoStream::SkipHeader(const Token& header) {
  const Token block = header;
  // depth counts nested blocks of the same keyword: after "<A>", the lines "<A>", "</A>" and
  // "</A>" end at the last one.
  std::size_t depth = 0;
  for (Token token; ReadToken(token);) {
    if (token.type == TokenType::Header && SameKeyword(token, block)) {
      ++depth;
    } else if (token.type == TokenType::EndHeader && SameKeyword(token, block)) {
      if (depth == 0) return true;
      --depth;
    }
  }
  return false;
}

bool KivoStream::SkipPast(std::int32_t id) {
  for (Token token; ReadToken(token);) {
    // Depth is not tracked, so the first end header of id ends the skip, even one that closes a
    // nested block of the same id.
    if (token.Is(TokenType::EndHeader, id)) return true;
  }
  return false;
}

// --- Files -----------------------------------------------------------------------------------

bool FileStream::Load(const std::string& path) {
  std::string contents;
  // A failed read leaves this stream untouched; on success every field is reset, version and
  // position included, before the data is taken and the base path set to the file.
  if (!ReadFileContents(path, contents, kMaxFileSize)) return false;
  *this = FileStream();
  static_cast<KivoStream&>(*this) = KivoStream(std::move(contents));
  SetBasePath(path);
  return true;
}

bool FileStream::Save(const std::string& path) const { return ReplaceFileContents(path, Data()); }

bool IsFileOfType(const std::string& path, std::int32_t id) {
  constexpr std::size_t kLookAhead = 64 * 1024;
  std::string head;
  // At most 64 KiB is read, truncated when larger, so a big file is never loaded whole.
  if (!ReadFileContents(path, head, kLookAhead, /*allowTruncate=*/true)) return false;
  KivoStream stream(std::move(head));
  // Labels and lines before the first header are passed over; the first header alone decides.
  for (Token token; stream.ReadToken(token);) {
    if (token.type == TokenType::Header) return token.id == id;
  }
  return false;
}

}  // namespace tessary
