/*
 * Checks NewOutputSettings: the defaults of a new record, how SetStart and SetEnd move each other
 * so that start stays no later than end, and how values outside their limits are held to them. It
 * also checks which settings IsEnabled offers for each range type. Times are built from frame
 * numbers at 30 fps through FrameToTime.
 */
#include "jobdef/output_settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "farm_test_support.h"
#include "support/time_text.h"

namespace tessary {
namespace {

// Dereferences the optional that FrameToTime returns, so it only serves frame numbers that convert
// at 30 fps.
Time AtFrame(std::int64_t frame) { return *FrameToTime(frame, 30); }

TEST(OutputSettingsTest, NewRecordRendersFrameZeroOnly) {
  const NewOutputSettings settings;
  EXPECT_EQ(settings.Filename(), "Untitled.avi");
  EXPECT_EQ(settings.RangeType(), FrameRangeType::FrameRange);
  EXPECT_EQ(settings.Start(), Time{0});
  EXPECT_EQ(settings.End(), Time{0});
  EXPECT_EQ(settings.Step(), 1);
  EXPECT_EQ(settings.Fps(), 30);
  EXPECT_TRUE(settings.CustomRangeValue().Empty());
}

// Start and end, in frames at 30 fps: each change applies the rule that keeps start <= end.
TEST(OutputSettingsTest, StartAndEndPushEachOther) {
  struct Case {
    const char* what;
    std::int64_t start, end;  // before
    bool setStart;
    std::int64_t value;
    std::int64_t expectedStart, expectedEnd;
  };
  const std::vector<Case> cases = {
      {"end below start moves start", 20, 30, false, 10, 10, 10},
      {"start above end moves end", 0, 20, true, 30, 30, 30},
      {"start inside the range leaves end", 0, 20, true, 5, 5, 20},
      {"end above start leaves start", 5, 20, false, 40, 5, 40},
      {"end equal to start", 5, 20, false, 5, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh record. The asserts prove that the setup left start and end
    // exactly as given, so each expectation measures the one change alone. For example, with start
    // 20 and end 30, SetEnd(10) pulls start down to 10.
    NewOutputSettings settings;
    settings.SetEnd(AtFrame(c.end));
    settings.SetStart(AtFrame(c.start));
    ASSERT_EQ(settings.Start(), AtFrame(c.start));
    ASSERT_EQ(settings.End(), AtFrame(c.end));
    if (c.setStart) {
      settings.SetStart(AtFrame(c.value));
    } else {
      settings.SetEnd(AtFrame(c.value));
    }
    EXPECT_EQ(settings.Start(), AtFrame(c.expectedStart));
    EXPECT_EQ(settings.End(), AtFrame(c.expectedEnd));
  }
}

TEST(OutputSettingsTest, ValuesAreHeldInsideTheirLimits) {
  NewOutputSettings settings;
  // An end past kLatestTime is held there. A negative start becomes 0, a zero or negative step
  // becomes 1, fps is capped at 1000, and an enum value outside the known types falls back to
  // FrameRange.
  settings.SetEnd(Time{5'000'000'000});
  EXPECT_EQ(settings.End(), NewOutputSettings::kLatestTime);
  settings.SetStart(Time{-7});
  EXPECT_EQ(settings.Start(), Time{0});
  settings.SetStep(0);
  EXPECT_EQ(settings.Step(), 1);
  settings.SetStep(-3);
  EXPECT_EQ(settings.Step(), 1);
  settings.SetFps(5000);
  EXPECT_EQ(settings.Fps(), 1000);
  settings.SetRangeType(static_cast<FrameRangeType>(7));
  EXPECT_EQ(settings.RangeType(), FrameRangeType::FrameRange);
}

TEST(OutputSettingsTest, RangeTypeDecidesWhichSettingsAreOffered) {
  NewOutputSettings settings;
  const std::vector<OutputSetting> always = {OutputSetting::Filename, OutputSetting::Range,
                                             OutputSetting::Fps};
  const std::vector<OutputSetting> frameRange = {OutputSetting::Start, OutputSetting::End,
                                                 OutputSetting::Step};
  // Filename, range type and fps are offered for both types. Start, end and step are offered only
  // for a frame range, and the custom range only for a custom range.
  for (const FrameRangeType type : {FrameRangeType::FrameRange, FrameRangeType::CustomRange}) {
    settings.SetRangeType(type);
    const bool custom = type == FrameRangeType::CustomRange;
    for (const OutputSetting setting : always) EXPECT_TRUE(settings.IsEnabled(setting));
    for (const OutputSetting setting : frameRange) EXPECT_EQ(settings.IsEnabled(setting), !custom);
    EXPECT_EQ(settings.IsEnabled(OutputSetting::CustomRange), custom);
  }
  // A setting that is not offered keeps its value.
  settings.SetStep(4);
  settings.SetRangeType(FrameRangeType::CustomRange);
  EXPECT_EQ(settings.Step(), 4);
}

}  // namespace
}  // namespace tessary
