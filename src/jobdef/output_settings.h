#pragma once
// The output settings a job carries. For now it holds the seven settings that say which frames a
// job renders, at which rate and under which file name; the rest of the record joins it later
// with the same accessors. Only the value at time 0 of each setting is used.

#include <string>
#include <string_view>
#include <utility>

#include "support/custom_range.h"
#include "support/time.h"

namespace tessary {

// Entries of "Range".
enum class FrameRangeType : int { FrameRange = 0, CustomRange = 1 };

// The settings of the frame-range group, to ask which are offered for editing.
enum class OutputSetting { Filename, Range, Start, End, Step, CustomRange, Fps };

class NewOutputSettings {
 public:
  // The name used until an image writer says which suffix is the default.
  static constexpr std::string_view kDefaultFilename = "Untitled.avi";
  static constexpr Time kEarliestTime{0};
  static constexpr Time kLatestTime{2147445000};
  static constexpr int kDefaultFps = 30;
  static constexpr int kMaxFps = 1000;

  const std::string& Filename() const { return filename_; }
  void SetFilename(std::string_view filename) { filename_ = filename; }

  FrameRangeType RangeType() const { return rangeType_; }
  // Any value other than the two entries counts as "Frame Range".
  void SetRangeType(FrameRangeType type);

  // "Start" and "End" are held between kEarliestTime and kLatestTime. Raising "Start" above
  // "End" moves "End" with it; lowering "End" below "Start" moves "Start" with it.
  Time Start() const { return start_; }
  void SetStart(Time start);
  Time End() const { return end_; }
  void SetEnd(Time end);

  // Every nth frame of the start-to-end range; at least 1.
  int Step() const { return step_; }
  void SetStep(int step) { step_ = step < 1 ? 1 : step; }

  const CustomRange& CustomRangeValue() const { return customRange_; }
  void SetCustomRangeValue(CustomRange range) { customRange_ = std::move(range); }

  // At most kMaxFps. A rate of 0 or less is kept as it is and counts as 1 wherever frames and
  // times are converted (UsableFps).
  int Fps() const { return fps_; }
  void SetFps(int fps) { fps_ = fps > kMaxFps ? kMaxFps : fps; }

  // Whether a setting is offered for editing: "Start", "End" and "Step" only for a frame range,
  // "Custom Range" only for a custom range; the others always. A setting that is not offered
  // keeps its value.
  bool IsEnabled(OutputSetting setting) const;

  bool operator==(const NewOutputSettings&) const = default;

 private:
  std::string filename_{kDefaultFilename};
  FrameRangeType rangeType_ = FrameRangeType::FrameRange;
  Time start_ = kEarliestTime;
  Time end_ = kEarliestTime;
  int step_ = 1;
  CustomRange customRange_;
  int fps_ = kDefaultFps;
};

}  // namespace tessary
