#pragma once
// Times of the server. `CTime` is a moment in whole seconds since 1970 (frames, jobs, records).
// `Time` is a settings time in ticks of 1/135000 second, turned into frames with a frame rate.

#include <compare>
#include <cstdint>

namespace tessary {

using CTime = std::int64_t;

struct Time {
  static constexpr std::int64_t kTicksPerSecond = 135000;

  std::int64_t ticks = 0;

  constexpr double Seconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }
  auto operator<=>(const Time&) const = default;
};

// The rates a frame count is converted with: 0 or less counts as 1 frame a second.
constexpr int UsableFps(int fps) { return fps > 0 ? fps : 1; }

}  // namespace tessary
