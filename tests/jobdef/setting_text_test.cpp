// Settings as the property editor shows and takes them, on the real render and output records.
#include <gtest/gtest.h>

#include "framework/setting_text.h"
#include "imageio/writer_file_filter.h"
#include "jobdef/output_settings.h"
#include "jobdef/render_settings.h"

namespace tessary {
namespace {

using R = NewRenderSettings;
using O = NewOutputSettings;

// The unset settings show the schema defaults, so changing a default in the render or output
// schema also changes this table.
TEST(SettingText, ShowsEachKindInTheUsersUnits) {
  NewRenderSettings render;
  render.SetBool(R::kToonRender, true);
  render.SetBool(R::kOverrideLines, true);
  render.SetColor(R::kLineColor, {0.282f, 0.09f, 0.803f});
  NewOutputSettings output;
  output.SetFps(24);
  output.SetEnd(Time{135000 * 2});  // two seconds: frame 48 at 24 fps
  CustomRange ranges;
  // Frame units show the stored zero-based frames as they are, and the range 31-31 collapses to
  // "31".
  ranges.Append(0, 29);
  ranges.Append(31, 31);
  output.SetCustomRangeValue(ranges);

  // The last field is frames per second, used to turn ticks into frames.
  const DisplayUnits frames{kTimeUnitsFrames, MeasurementUnit::Centimeters, 24};
  const DisplayUnits smpteMeters{kTimeUnitsSmpte, MeasurementUnit::Meters, 24};
  struct Case {
    const SettingsRecord& record;
    SettingId id;
    DisplayUnits units;
    std::string text;
  };
  // Focus distance is stored in centimetres, so 600 shows as "600 cm" or "6 m". The end of 270000
  // ticks shows as 48 frames or as "00:02:00". Kinds with no value, such as kPost, show an empty
  // text.
  const Case cases[] = {
      {render, R::kShadows, frames, "On"},
      {render, R::kMotionBlur, frames, "Off"},
      {render, R::kReflectionLevels, frames, "2"},
      {render, R::kLineThickness, frames, "1.5"},
      {render, R::kFocusDistance, frames, "600 cm"},
      {render, R::kFocusDistance, smpteMeters, "6 m"},
      {render, R::kMotionBlurPercent, frames, "20%"},
      {render, R::kQuality, frames, "Final"},
      {render, R::kPasses, frames, "16 Pass (4 X 4)"},
      {render, R::kLineColor, frames, "0.282 0.09 0.803"},
      {render, R::kPost, frames, ""},
      {output, O::kEnd, frames, "48"},
      {output, O::kEnd, smpteMeters, "00:02:00"},
      {output, O::kCustomRange, frames, "0-29, 31"},
      {output, O::kSaveOptions, frames, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingText(c.record, c.id, c.units), c.text) << c.record.Def(c.id).label;
  }
}

// Cases run in order on one record, and each expects the value held afterwards. A refused text
// therefore keeps the previous case's value: "maybe" keeps false and "4.5" keeps 10.
TEST(SettingText, TypedTextsSetTheValueOrAreRefused) {
  NewRenderSettings render;
  render.SetBool(R::kMotionBlur, true);
  render.SetBool(R::kDepthOfField, true);
  render.SetBool(R::kToonRender, true);
  render.SetBool(R::kOverrideLines, true);
  const DisplayUnits cm{kTimeUnitsFrames, MeasurementUnit::Centimeters, 30};
  const DisplayUnits meters{kTimeUnitsFrames, MeasurementUnit::Meters, 30};

  struct Case {
    SettingId id;
    std::string text;
    DisplayUnits units;
    bool taken;
    SettingValue value;  // the value afterwards
  };
  // Numbers outside the limits are clamped, not refused: "500" gives 10, a thickness of "50" gives
  // 20 and "150" percent gives 1.0. Percents are stored as fractions, and a bare number counts as
  // a percent. A unit in the text beats the display unit: "150 cm" in metres stores 150, while a
  // bare "2" stores 200 cm. Quality names ignore case, and colours need exactly three numbers
  // split by spaces or commas.
  const Case cases[] = {
      {R::kShadows, "off", cm, true, false},
      {R::kShadows, "maybe", cm, false, false},
      {R::kReflectionLevels, "7", cm, true, std::int32_t{7}},
      {R::kReflectionLevels, "500", cm, true, std::int32_t{10}},  // clamped to 1 to 10
      {R::kReflectionLevels, "-3", cm, true, std::int32_t{1}},
      {R::kReflectionLevels, "99999999999", cm, true, std::int32_t{10}},  // past 32 bits, still clamped
      {R::kReflectionLevels, "4.5", cm, false, std::int32_t{10}},
      {R::kLineThickness, "2.25", cm, true, 2.25f},
      {R::kLineThickness, "nan", cm, false, 2.25f},
      {R::kLineThickness, "50", cm, true, 20.0f},
      {R::kFocusDistance, "2", meters, true, 200.0f},  // a bare number is in the current unit
      {R::kFocusDistance, "150 cm", meters, true, 150.0f},
      {R::kFocusDistance, "far", cm, false, 150.0f},
      {R::kMotionBlurPercent, "35%", cm, true, 0.35f},
      {R::kMotionBlurPercent, " 50 ", cm, true, 0.5f},
      {R::kMotionBlurPercent, "150", cm, true, 1.0f},
      {R::kQuality, "Shaded & Wireframe", cm, true, std::int32_t{R::kQualityShadedWireframe}},
      {R::kQuality, "wireframe", cm, true, std::int32_t{R::kQualityWireframe}},
      {R::kQuality, "Photoreal", cm, false, std::int32_t{R::kQualityWireframe}},
      {R::kLineColor, "0.5, 0.25 1", cm, true, Color{0.5f, 0.25f, 1}},
      {R::kLineColor, "0.5 0.25", cm, false, Color{0.5f, 0.25f, 1}},
      {R::kDiffuseShader, "Marble", cm, false, std::string()},  // "Plugin Shaders" is off
      {R::kPost, "x", cm, false, std::monostate{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetSettingFromText(render, c.id, c.text, c.units), c.taken) << c.text;
    EXPECT_EQ(render.Value(c.id), c.value) << c.text;
  }
}

TEST(SettingText, TimesAndFrameRangesFollowTheTimeFormat) {
  NewOutputSettings output;
  output.SetFps(24);
  const DisplayUnits smpte{kTimeUnitsSmpte, MeasurementUnit::Centimeters, RecordFps(output)};
  const DisplayUnits cels{kTimeUnitsCels, MeasurementUnit::Centimeters, RecordFps(output)};

  // Trace: 1 s and 12 frames is 36 frames, which is 1.5 s at 24 fps, so 135000 * 36 / 24 = 202500
  // ticks.
  ASSERT_TRUE(SetSettingFromText(output, O::kEnd, "00:01:12", smpte));  // 1 s and 12 frames at 24 fps
  EXPECT_EQ(output.End().ticks, 135000 * 36 / 24);
  // Cels count from one, so cel 1 is tick 0.
  ASSERT_TRUE(SetSettingFromText(output, O::kEnd, "1", cels));  // cel 1 is the first frame
  EXPECT_EQ(output.End().ticks, 0);
  EXPECT_FALSE(SetSettingFromText(output, O::kEnd, "soon", cels));

  output.SetRangeType(FrameRangeType::CustomRange);
  // Ranges take the same shift: "1-3" is stored as frames 0 to 2 and "10" as frame 9.
  ASSERT_TRUE(SetSettingFromText(output, O::kCustomRange, "1-3, 10", cels));
  ASSERT_EQ(output.CustomRangeValue().Ranges().size(), 2u);
  EXPECT_EQ(output.CustomRangeValue().Ranges()[0], (FrameRangeItem{0, 2, 1}));
  EXPECT_EQ(output.CustomRangeValue().Ranges()[1], (FrameRangeItem{9, 9, 1}));
}

// A record with its own rate ignores the fallback. The render record has none, so 12 comes back.
TEST(SettingText, RecordFpsIsTheRecordsOwnOrTheFallback) {
  NewOutputSettings output;
  output.SetFps(25);
  EXPECT_EQ(RecordFps(output, 30), 25);
  EXPECT_EQ(RecordFps(NewRenderSettings(), 12), 12);
}

// Each parser takes the whole text or nothing. An int past 32 bits saturates instead of failing,
// and infinity is refused as a float.
TEST(SettingText, NumbersAndColoursReadWholeTextsOnly) {
  EXPECT_EQ(ParseInt("+12"), 12);
  EXPECT_EQ(ParseInt("12abc"), std::nullopt);
  EXPECT_EQ(ParseInt(""), std::nullopt);
  EXPECT_EQ(ParseInt("-99999999999"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(ParseFloat("1e3"), 1000.0f);
  EXPECT_EQ(ParseFloat("1.5x"), std::nullopt);
  EXPECT_EQ(ParseFloat("inf"), std::nullopt);
  EXPECT_EQ(ParsePercent("%"), std::nullopt);
  EXPECT_EQ(ParseColor("1 2 3 4"), std::nullopt);
  EXPECT_EQ(ParseColor("1 x 3"), std::nullopt);
  EXPECT_EQ(PercentText(0.2f), "20%");
  EXPECT_EQ(PercentText(1.0f), "100%");
}

// Writers without kWriterOffered, like "Hidden", are left out. Each offered one adds its label,
// its pattern and its upper-cased extension, each ended by "|". All Files follows, and one more
// "|" closes the list.
TEST(OutputFileFilter, OffersEachWriterThenAllFiles) {
  const std::vector<ImageWriter> writers = {
      {"Targa", "tga", kWriterOffered, 0, nullptr},
      {"Hidden", "hid", 0, 0, nullptr},
      {"PNG", "png", kWriterOffered, 0, nullptr},
  };
  EXPECT_EQ(OutputFileFilter(writers),
            "Targa (*.tga)|*.tga|TGA|PNG (*.png)|*.png|PNG|All Files (*.*)|*.*|****||");
}

}  // namespace
}  // namespace tessary
