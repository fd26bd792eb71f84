#include "jobdef/output_settings.h"

#include <algorithm>

namespace tessary {

namespace {

Time Clamped(Time time) {
  return std::clamp(time, NewOutputSettings::kEarliestTime, NewOutputSettings::kLatestTime);
}

}  // namespace

void NewOutputSettings::SetRangeType(FrameRangeType type) {
  rangeType_ = type == FrameRangeType::CustomRange ? FrameRangeType::CustomRange : FrameRangeType::FrameRange;
}

void NewOutputSettings::SetStart(Time start) {
  start_ = Clamped(start);
  if (start_ > end_) end_ = start_;
}

void NewOutputSettings::SetEnd(Time end) {
  end_ = Clamped(end);
  if (end_ < start_) start_ = end_;
}

bool NewOutputSettings::IsEnabled(OutputSetting setting) const {
  switch (setting) {
    case OutputSetting::Start:
    case OutputSetting::End:
    case OutputSetting::Step:
      return rangeType_ == FrameRangeType::FrameRange;
    case OutputSetting::CustomRange:
      return rangeType_ == FrameRangeType::CustomRange;
    default:
      return true;
  }
}

}  // namespace tessary
