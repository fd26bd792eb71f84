/*
 * Reads and writes the ten-number placement text. ParseWindowPlacement reads the two unsigned
 * fields, then the eight signed ones in the order of signedFields, each after a comma.
 * FormatWindowPlacement writes them in the same order, so a formatted placement parses to an equal
 * one.
 */
#include "support/window_placement.h"

#include <charconv>

namespace tessary {

namespace {

// Reads one number at `pos` (blanks before it allowed) into `value`; false when there is none or
// it does not fit.
template <typename T>
bool ReadNumber(std::string_view text, std::size_t& pos, T& value) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  const char* begin = text.data() + pos;
  const char* end = text.data() + text.size();
  // from_chars takes no leading "+", and no "-" for the unsigned fields; an out-of-range value is
  // an error too. Blanks after a number are not skipped, so "1 ,2" fails at the comma.
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc()) return false;
  pos = static_cast<std::size_t>(stop - text.data());
  return true;
}

bool ReadComma(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] != ',') return false;
  ++pos;
  return true;
}

}  // namespace

std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text) {
  WindowPlacement placement;
  std::size_t pos = 0;
  // This array order is the stored text order; changing it changes the format.
  int* const signedFields[] = {&placement.minimizedX, &placement.minimizedY, &placement.maximizedX,
                               &placement.maximizedY, &placement.left,       &placement.top,
                               &placement.right,      &placement.bottom};
  if (!ReadNumber(text, pos, placement.flags) || !ReadComma(text, pos) ||
      !ReadNumber(text, pos, placement.showCommand)) {
    return std::nullopt;
  }
  for (int* field : signedFields) {
    if (!ReadComma(text, pos) || !ReadNumber(text, pos, *field)) return std::nullopt;
  }
  return placement;
}

std::string FormatWindowPlacement(const WindowPlacement& placement) {
  std::string text = std::to_string(placement.flags) + ',' + std::to_string(placement.showCommand);
  for (int value : {placement.minimizedX, placement.minimizedY, placement.maximizedX, placement.maximizedY,
                    placement.left, placement.top, placement.right, placement.bottom}) {
    text += ',' + std::to_string(value);
  }
  return text;
}

}  // namespace tessary
