#include "support/custom_range.h"

#include <limits>
#include <optional>

#include "support/time_text.h"

namespace tessary {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsSeparator(char c) { return c == ',' || IsBlank(c); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsStepMark(char c) { return c == 's' || c == 'S'; }

// Reads one item of range text. Every read moves `pos_` forward, so a whole text takes one pass.
class RangeItemReader {
 public:
  RangeItemReader(std::string_view text, int fps, int timeFormat)
      : text_(text), fps_(fps), timeFormat_(timeFormat) {}

  bool AtEnd() const { return pos_ >= text_.size(); }

  void SkipSeparators() {
    while (!AtEnd() && IsSeparator(text_[pos_])) ++pos_;
  }

  // After an unreadable item: drops the rest of it, up to the next separator.
  void SkipItem() {
    while (!AtEnd() && !IsSeparator(text_[pos_])) ++pos_;
  }

  // The item at the current position (which is not a separator), or none when it cannot be read.
  std::optional<FrameRangeItem> ReadItem() {
    const std::optional<std::uint32_t> first = ReadValue();
    if (!first) return std::nullopt;
    FrameRangeItem item{*first, *first, 1};

    std::size_t ahead = BlanksSkippedFrom(pos_);
    if (ahead < text_.size() && text_[ahead] == '-') {
      pos_ = BlanksSkippedFrom(ahead + 1);
      const std::optional<std::uint32_t> last = ReadValue();
      if (!last) return std::nullopt;
      item.last = *last;
      ahead = BlanksSkippedFrom(pos_);
    }
    if (ahead < text_.size() && IsStepMark(text_[ahead])) {
      pos_ = ahead + 1;
      const std::optional<int> step = ReadStep();
      if (!step) return std::nullopt;
      item.step = *step;
    }
    // "1-5x" is one unreadable item, not the range 1-5 followed by junk.
    if (!AtEnd() && !IsSeparator(text_[pos_])) return std::nullopt;
    return item;
  }

 private:
  std::size_t BlanksSkippedFrom(std::size_t at) const {
    while (at < text_.size() && IsBlank(text_[at])) ++at;
    return at;
  }

  // A run of digits and ":" read in the text's time format.
  std::optional<std::uint32_t> ReadValue() {
    const std::size_t start = pos_;
    while (!AtEnd() && (IsDigit(text_[pos_]) || text_[pos_] == ':')) ++pos_;
    if (pos_ == start) return std::nullopt;
    const std::optional<std::int64_t> frame =
        TextToFrame(text_.substr(start, pos_ - start), fps_, timeFormat_);
    if (!frame || *frame < 0 || *frame > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(*frame);
  }

  // What follows "s": blanks, then an optional "-" and digits. Nothing there means step 1, and
  // so does a step of 0 or less; a step beyond the int range cannot be read.
  std::optional<int> ReadStep() {
    std::size_t at = BlanksSkippedFrom(pos_);
    const bool negative = at < text_.size() && text_[at] == '-';
    if (negative) ++at;
    if (at >= text_.size() || !IsDigit(text_[at])) {
      if (negative) {
        pos_ = at;
        return std::nullopt;
      }
      return 1;  // "1-9s" or "1-9s,2": pos_ stays right after the "s"
    }
    constexpr std::int64_t kMaxStep = std::numeric_limits<int>::max();
    std::int64_t step = 0;
    bool tooLarge = false;
    for (; at < text_.size() && IsDigit(text_[at]); ++at) {
      step = step * 10 + (text_[at] - '0');
      if (step > kMaxStep) {
        tooLarge = true;
        step = kMaxStep;  // keeps reading the digits without overflowing
      }
    }
    pos_ = at;
    if (tooLarge) return std::nullopt;
    return (negative || step == 0) ? 1 : static_cast<int>(step);
  }

  std::string_view text_;
  int fps_;
  int timeFormat_;
  std::size_t pos_ = 0;
};

}  // namespace

bool CustomRange::Set(std::string_view text, int fps, int timeFormat) {
  ranges_.clear();
  bool everyItemRead = true;
  RangeItemReader reader(text, fps, timeFormat);
  for (reader.SkipSeparators(); !reader.AtEnd(); reader.SkipSeparators()) {
    if (const std::optional<FrameRangeItem> item = reader.ReadItem()) {
      Append(item->first, item->last, item->step);
    } else {
      everyItemRead = false;
      reader.SkipItem();
    }
  }
  return everyItemRead;
}

std::string CustomRange::ToString(int fps, int timeFormat, int flags) const {
  const char* separator = (flags & kSpaceAfterComma) != 0 ? ", " : ",";
  std::string text;
  for (const FrameRangeItem& range : ranges_) {
    if (!text.empty()) text += separator;
    text += FrameToText(range.first, fps, timeFormat);
    if (range.first == range.last) continue;
    text += '-';
    text += FrameToText(range.last, fps, timeFormat);
    if (range.step != 1) text += 's' + std::to_string(range.step);
  }
  return text;
}

void CustomRange::Append(std::uint32_t first, std::uint32_t last, int step) {
  if (step < 1 || first == last) step = 1;
  ranges_.push_back({first, last, step});
}

void CustomRange::DeleteRangeList() { ranges_.clear(); }

std::uint64_t CustomRange::FrameCount() const {
  std::uint64_t count = 0;
  for (const FrameRangeItem& range : ranges_) {
    const std::uint64_t span =
        range.first <= range.last ? range.last - range.first : range.first - range.last;
    count += span / static_cast<std::uint64_t>(range.step) + 1;
  }
  return count;
}

}  // namespace tessary
