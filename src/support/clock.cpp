/*
 * Reads the standard library's clocks: wall time truncated to whole seconds for Now, the monotonic
 * steady clock for ticks.
 */
#include "support/clock.h"

#include <chrono>

namespace tessary {

CTime SystemClock::Now() const {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

double SystemClock::GetClockTicks() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace tessary
