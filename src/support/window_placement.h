#pragma once
// The main window's placement as the registry keeps it ("Window Position" in "General"): ten
// numbers separated by commas, "flags,show,minX,minY,maxX,maxY,left,top,right,bottom". The flags
// are 2 when the window was maximised and 0 otherwise; the show command is 3 (maximised), 2
// (minimised) or 1 (normal); the normal rectangle's right and bottom lie just outside it.

#include <optional>
#include <string>
#include <string_view>

namespace tessary {

struct WindowPlacement {
  static constexpr unsigned kFlagRestoreToMaximized = 2;
  static constexpr unsigned kShowNormal = 1;
  static constexpr unsigned kShowMinimized = 2;
  static constexpr unsigned kShowMaximized = 3;

  unsigned flags = 0;
  unsigned showCommand = kShowNormal;
  int minimizedX = -1, minimizedY = -1;
  int maximizedX = -1, maximizedY = -1;
  int left = 0, top = 0, right = 0, bottom = 0;

  bool Maximized() const { return (flags & kFlagRestoreToMaximized) != 0 || showCommand == kShowMaximized; }
  bool operator==(const WindowPlacement&) const = default;
};

// The placement of a stored text; none unless all ten numbers can be read. Blanks may stand
// before each number; text after the tenth is ignored. The first two numbers take no sign.
std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text);
std::string FormatWindowPlacement(const WindowPlacement& placement);

}  // namespace tessary
