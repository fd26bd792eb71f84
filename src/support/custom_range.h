#pragma once
// A job's custom frame range: a list of frame ranges such as "1-30, 32, 34, 37, 39-80s2, 100",
// held in frames elapsed (frame 0 is the first frame) whatever "Time Units" format the text was
// typed in. The formats are those of support/time_text.h (0 SMPTE "MM:SS:FF", 1 frames elapsed,
// 2 cel number).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

// The frames first, first ± step, ... up to last, both ends included; downward when first is
// greater than last. The step is a count of frames in every format, at least 1.
struct FrameRangeItem {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  int step = 1;

  bool operator==(const FrameRangeItem&) const = default;
};

class CustomRange {
 public:
  // Flag of ToString: items joined by ", " rather than ",".
  static constexpr int kSpaceAfterComma = 1;

  // Replaces the list with the ranges of `text`. Items are separated by commas and/or blanks;
  // an item is a value, or value "-" value, optionally followed by "s" or "S" and a step, with
  // blanks allowed around "-" and "s" ("39 - 80 s 2"). A missing step ("1-9s") means 1, a step
  // of 0 or less ("s0", "s-2") becomes 1; a step on a single value is ignored. Values are read in
  // `timeFormat` with `fps` (the step never is) and must name frames 0 to 2^32 - 1. Items that
  // cannot be read are skipped up to the next comma or blank and make the answer false; the
  // items that could be read are kept. Any text is read in one pass.
  bool Set(std::string_view text, int fps, int timeFormat);
  // The list as text that Set reads back to the same list: items joined by "," (or ", " with
  // kSpaceAfterComma), a range as "first-last" plus "s" and the step when the step is not 1, a
  // single frame as its value alone.
  std::string ToString(int fps, int timeFormat, int flags) const;

  // Adds a range at the end; a step of 0 or less becomes 1, and a single frame keeps step 1.
  void Append(std::uint32_t first, std::uint32_t last, int step = 1);
  void DeleteRangeList();
  bool Empty() const { return ranges_.empty(); }
  const std::vector<FrameRangeItem>& Ranges() const { return ranges_; }

  // How many frames the list names, counted per range without walking it (a frame named twice
  // counts twice), so that absurd lists can be refused before their frames are built.
  std::uint64_t FrameCount() const;

  bool operator==(const CustomRange&) const = default;

 private:
  std::vector<FrameRangeItem> ranges_;
};

}  // namespace tessary
