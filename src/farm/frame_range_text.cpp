#include "farm/frame_range_text.h"

#include <charconv>
#include <limits>
#include <optional>

namespace tessary {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsStepMark(char c) { return c == 's' || c == 'S'; }

constexpr std::uint64_t kLargestFrame = std::numeric_limits<std::uint32_t>::max();
// A step beyond every distance between two frames names the first frame alone, like any larger one.
constexpr std::uint64_t kLargestStep = kLargestFrame + 1;

// Digits at `at`, moving `at` past them; none when there are none. The value saturates at
// `limit` + 1 so that any length of digits is read in one pass.
std::optional<std::uint64_t> ReadDigits(std::string_view text, std::size_t& at, std::uint64_t limit) {
  const std::size_t start = at;
  std::uint64_t value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    if (value <= limit) value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
  }
  if (at == start) return std::nullopt;
  return value > limit ? limit + 1 : value;
}

std::optional<std::uint32_t> ReadFrameNumber(std::string_view text, std::size_t& at) {
  const std::optional<std::uint64_t> value = ReadDigits(text, at, kLargestFrame);
  if (!value || *value > kLargestFrame) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<FrameWalk> ReadItem(std::string_view item) {
  std::size_t at = 0;
  const std::optional<std::uint32_t> first = ReadFrameNumber(item, at);
  if (!first) return std::nullopt;
  const std::size_t dash = item.find('-');
  if (dash == std::string_view::npos) return FrameWalk{*first, *first, 1};
  at = dash + 1;
  const std::optional<std::uint32_t> last = ReadFrameNumber(item, at);
  if (!last) return std::nullopt;
  std::uint64_t step = 1;
  if (at < item.size() && IsStepMark(item[at])) {
    ++at;
    const std::optional<std::uint64_t> stepRead = ReadDigits(item, at, kLargestStep);
    if (!stepRead) return std::nullopt;
    step = *stepRead == 0 ? 1 : std::min(*stepRead, kLargestStep);
  }
  return FrameWalk{*first, *last, step};
}

}  // namespace

std::string NormalizeRangeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool afterNumber = false;
  bool afterDash = false;
  bool dashAllowed = true;
  bool afterSeparator = false;
  bool blankSeen = false;
  bool lastWasS = false;
  for (const char c : text) {
    if (IsDigit(c) || (IsStepMark(c) && afterNumber && afterDash)) {
      // A digit after a blank starts a new item, except right after "s" (the step may follow
      // "s" after a blank). blankSeen stays set until that separator is written.
      if (blankSeen && !afterSeparator && IsDigit(c) && !lastWasS) {
        out += ',';
        blankSeen = false;
      }
      out += c;
      lastWasS = IsStepMark(c);
      afterSeparator = false;
      afterNumber = true;
    } else if (c == '-' && afterNumber && dashAllowed) {
      out += '-';
      blankSeen = false;
      afterNumber = false;
      afterSeparator = false;
      dashAllowed = false;
      afterDash = true;
    } else if (afterNumber && !afterSeparator) {
      if (c == ' ') {
        blankSeen = true;
        continue;
      }
      if (lastWasS) out += '1';  // a missing step
      out += ',';
      afterNumber = false;
      afterDash = false;
      afterSeparator = true;
      dashAllowed = true;
    }
    // Anything else is dropped: leading blanks, blanks after a dash, repeated separators.
  }
  if (!out.empty() && out.back() == ',') out.pop_back();
  return out;
}

std::vector<FrameWalk> ReadRangeItems(std::string_view normalized) {
  std::vector<FrameWalk> items;
  std::size_t start = 0;
  while (start <= normalized.size()) {
    std::size_t end = normalized.find(',', start);
    if (end == std::string_view::npos) end = normalized.size();
    if (const std::optional<FrameWalk> item = ReadItem(normalized.substr(start, end - start))) {
      items.push_back(*item);
    }
    start = end + 1;
  }
  return items;
}

std::string FrameRunsText(std::span<const std::uint32_t> numbers) {
  std::string text;
  text.reserve(numbers.size() * 8);
  char buffer[64];
  const auto write = [&](std::uint64_t value) {
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
  };
  ForEachFrameRun(numbers, [&](std::uint32_t first, std::uint32_t last, std::uint64_t step) {
    write(first);
    if (step != 0) {
      text += '-';
      write(last);
      text += 's';
      write(step);
    }
    text += ',';
  });
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace tessary
