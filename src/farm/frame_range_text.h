#pragma once
// Frame numbers to and from range text, as jobs use it when frames are added or deleted by text
// ("1-30, 32, 39-80s2") and when a job's custom range is rewritten from the frames it has.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

// first, first ± step, ... up to last, both included; downward when first is greater than last.
struct FrameWalk {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint64_t step = 1;

  // How many frames the walk names.
  std::uint64_t Count() const { return (first <= last ? last - first : first - last) / step + 1; }
  bool Contains(std::uint32_t number) const {
    const std::uint32_t low = first <= last ? first : last;
    const std::uint32_t high = first <= last ? last : first;
    if (number < low || number > high) return false;
    const std::uint64_t distance = first <= last ? number - first : first - number;
    return distance % step == 0;
  }
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    const bool upward = first <= last;
    const std::uint64_t span = upward ? last - first : first - last;
    for (std::uint64_t offset = 0;; offset += step) {
      visit(static_cast<std::uint32_t>(upward ? first + offset : first - offset));
      if (span - offset < step) break;
    }
  }

  bool operator==(const FrameWalk&) const = default;
};

// Rewrites typed range text as comma-separated items in one left-to-right pass: blanks between
// numbers become separators, a missing step before a separator becomes 1 ("1-9s,2" gives
// "1-9s1,2"), and characters that fit nowhere are dropped. Only a separator character, not a
// blank, allows the next dash: "1-5 7-9" gives "1-5,7,9".
std::string NormalizeRangeText(std::string_view text);

// The items of normalised text, in order. An item is a number ("7"; anything after its digits
// is ignored) or "first-last" with an optional "s" and step. Items that cannot be read name no
// frames and are left out: a range without its second number, "s" without a step ("1-9s"), and
// numbers beyond the 32-bit frame range. A step of 0 counts as 1.
std::vector<FrameWalk> ReadRangeItems(std::string_view normalized);

// Calls emit(first, last, step) for each piece of `numbers` in order: a run of at least three
// numbers that grow by the same step of 1 to 5 ("1, 2, 3" or "10, 12, 14"), the smallest step
// tried first, or else a single number with step 0. Linear in the count of numbers.
template <typename Emit>
void ForEachFrameRun(std::span<const std::uint32_t> numbers, Emit&& emit) {
  std::size_t at = 0;
  while (at < numbers.size()) {
    bool found = false;
    for (std::uint64_t step = 1; step <= 5 && !found; ++step) {
      std::size_t end = at;
      // In 64 bits, so that a run never wraps past the largest frame number.
      while (end + 1 < numbers.size() &&
             std::uint64_t{numbers[end + 1]} == std::uint64_t{numbers[end]} + step)
        ++end;
      if (std::uint64_t{numbers[end]} - numbers[at] >= 2 * step) {
        emit(numbers[at], numbers[end], step);
        at = end + 1;
        found = true;
      }
    }
    if (!found) {
      emit(numbers[at], numbers[at], std::uint64_t{0});
      ++at;
    }
  }
}

// The runs of `numbers` as text: "first-last" "s" step for a run (the step also when it is 1),
// the number alone otherwise, joined by ",". Frames 1, 2, 3, 4, 10, 12, 14, 20 give
// "1-4s1,10-14s2,20".
std::string FrameRunsText(std::span<const std::uint32_t> numbers);

}  // namespace tessary
