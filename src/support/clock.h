#pragma once
// The clock the core reads; the program uses the system clock, tests a manual one.

#include "support/time.h"

namespace tessary {

class Clock {
 public:
  virtual ~Clock() = default;
  // Now, in whole seconds since 1970.
  virtual CTime Now() const = 0;
  // A steady clock in seconds, for measuring durations such as start-up.
  virtual double GetClockTicks() const = 0;
};

class SystemClock final : public Clock {
 public:
  CTime Now() const override;
  double GetClockTicks() const override;
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(CTime now = 0) : now_(now) {}
  CTime Now() const override { return now_; }
  double GetClockTicks() const override { return static_cast<double>(now_); }
  void Set(CTime now) { now_ = now; }
  void Advance(CTime seconds) { now_ += seconds; }

 private:
  CTime now_;
};

}  // namespace tessary
