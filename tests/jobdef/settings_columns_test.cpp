/*
 * Checks the texts the settings list shows in its columns for a render and an output record:
 * quality names, pass count, rate, file name, size, aspect, gamma and the yes-or-no flag columns.
 * Number columns are read from fresh records first, to pin their defaults, and then again after
 * entries that change them. Each flag column is tied to its title string, its default and one
 * change that must flip it and no other column.
 */
#include "jobdef/settings_columns.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/string_table.h"

namespace tessary {
namespace {

using R = NewRenderSettings;
using O = NewOutputSettings;

// Each of the five quality entries, set on a fresh record, shows its own name.
TEST(SettingsColumns, QualityShowsItsFourNamesOrFinal) {
  const std::pair<int, const char*> cases[] = {
      {R::kQualityDefault, "Default"}, {R::kQualityWireframe, "Wireframe"},
      {R::kQualityShaded, "Shaded"},   {R::kQualityShadedWireframe, "Shaded & Wireframe"},
      {R::kQualityFinal, "Final"},
  };
  for (const auto& [entry, text] : cases) {
    NewRenderSettings render;
    render.SetEntry(R::kQuality, entry);
    EXPECT_EQ(QualityColumnText(render), text);
  }
}

TEST(SettingsColumns, NumbersOfTheRecords) {
  NewRenderSettings render;
  NewOutputSettings output;
  // The passes column reads "1" while multi-pass is off, whatever entry is chosen. PassesShown
  // gives the same count as a number.
  render.SetEntry(R::kPasses, 18);
  EXPECT_EQ(PassesColumnText(render), "1");  // multi-pass off
  render.SetBool(R::kMultiPass, true);
  EXPECT_EQ(PassesColumnText(render), "256");
  EXPECT_EQ(PassesShown(render), 256);

  // A new output record shows 30 fps, untitled.avi, 640 by 480, aspect 1 and gamma 1, and the
  // numbers print without trailing zeros.
  EXPECT_EQ(FpsColumnText(output), "30");
  EXPECT_EQ(OutputNameColumnText(output), "untitled.avi");
  EXPECT_EQ(WidthColumnText(output), "640");
  EXPECT_EQ(HeightColumnText(output), "480");
  EXPECT_EQ(AspectColumnText(output), "1");
  EXPECT_EQ(GammaColumnText(output), "1");
  // Choosing the TGA resolution changes width, height and aspect together, and the NTSC gamma
  // entry shows 2.2.
  output.SetEntry(O::kResolution, O::kResolutionTga);
  output.SetEntry(O::kGamma, O::kGammaNtsc);
  output.SetFps(24);
  output.SetFilename("/renders/shot.tga");
  EXPECT_EQ(AspectColumnText(output), "1.266");
  EXPECT_EQ(GammaColumnText(output), "2.2");
  EXPECT_EQ(WidthColumnText(output), "512");
  EXPECT_EQ(HeightColumnText(output), "486");
  EXPECT_EQ(FpsColumnText(output), "24");
  EXPECT_EQ(OutputNameColumnText(output), "/renders/shot.tga");
  // A float set on kAspect replaces the aspect that came with the resolution entry.
  output.SetFloat(O::kAspect, 0.875f);
  EXPECT_EQ(AspectColumnText(output), "0.875");
}

TEST(SettingsColumns, EachFlagShowsItsOwnSetting) {
  using Change = std::function<void(NewRenderSettings&, NewOutputSettings&)>;
  struct Row {
    SettingsFlagColumn column;
    std::int32_t titleId;
    bool byDefault;
    Change flip;
  };
  const Row rows[] = {
      {SettingsFlagColumn::Reflections, 165, true, [](auto& r, auto&) { r.SetBool(R::kReflections, false); }},
      {SettingsFlagColumn::MotionBlur, 176, false, [](auto& r, auto&) { r.SetBool(R::kMotionBlur, true); }},
      {SettingsFlagColumn::DepthOfField, 266, false,
       [](auto& r, auto&) { r.SetBool(R::kDepthOfField, true); }},
      {SettingsFlagColumn::FieldRender, 251, false, [](auto& r, auto&) { r.SetBool(R::kFieldRender, true); }},
      {SettingsFlagColumn::AlphaBuffer, 167, true, [](auto&, auto& o) { o.SetBool(O::kAlpha, false); }},
      {SettingsFlagColumn::DepthBuffer, 168, false, [](auto&, auto& o) { o.SetBool(O::kDepth, true); }},
      {SettingsFlagColumn::NormalBuffer, 170, false,
       [](auto&, auto& o) { o.SetBool(O::kSurfaceNormal, true); }},
      {SettingsFlagColumn::ShadowBuffer, 271, false, [](auto&, auto& o) { o.SetBool(O::kShadow, true); }},
      {SettingsFlagColumn::Stereo, 4788, false, [](auto& r, auto&) { r.SetBool(R::kStereo, true); }},
      {SettingsFlagColumn::Shadows, 174, true, [](auto& r, auto&) { r.SetBool(R::kShadows, false); }},
      {SettingsFlagColumn::ToonOutlines, 175, false, [](auto& r, auto&) { r.SetBool(R::kToonRender, true); }},
      {SettingsFlagColumn::Soften, 177, false,
       [](auto& r, auto&) { r.SetEntry(R::kPostSoften, R::kSoftenCustom); }},
      {SettingsFlagColumn::Tint, 273, false, [](auto& r, auto&) { r.SetEntry(R::kTint, R::kTintSepia); }},
      {SettingsFlagColumn::FilmGrain, 172, false,
       [](auto& r, auto&) { r.SetEntry(R::kFilmGrain, R::kFilmGrain400Asa); }},
      {SettingsFlagColumn::Bloom, 254, false, [](auto& r, auto&) { r.SetEntry(R::kBloom, R::kBloomNight); }},
      {SettingsFlagColumn::Dither, 255, false, [](auto& r, auto&) { r.SetBool(R::kDither, true); }},
      {SettingsFlagColumn::Alias, 256, false,
       [](auto& r, auto&) { r.SetBool(R::kRemoveEdgeAntialiasing, true); }},
  };
  // A column added to the enum without a row here fails this count check.
  ASSERT_EQ(std::size(rows), static_cast<std::size_t>(kSettingsFlagColumnCount));
  for (const Row& row : rows) {
    EXPECT_EQ(SettingsFlagTitleId(row.column), row.titleId);
    // The title id must exist in the string table, not just match the expected number.
    EXPECT_TRUE(Strings().Has(row.titleId));
    NewRenderSettings render;
    NewOutputSettings output;
    output.SetFormat("Targa");  // a format that keeps every buffer
    EXPECT_EQ(SettingsFlag(row.column, render, output), row.byDefault) << row.titleId;
    row.flip(render, output);
    EXPECT_EQ(SettingsFlag(row.column, render, output), !row.byDefault) << row.titleId;
    // The text is "X" when the flag is on and empty when it is off.
    EXPECT_EQ(SettingsFlagText(row.column, render, output), row.byDefault ? "" : "X") << row.titleId;
    // No other column moved.
    NewRenderSettings plainRender;
    NewOutputSettings plainOutput;
    plainOutput.SetFormat("Targa");
    for (const Row& other : rows) {
      if (other.column == row.column) continue;
      EXPECT_EQ(SettingsFlag(other.column, render, output),
                SettingsFlag(other.column, plainRender, plainOutput))
          << row.titleId << " moved " << other.titleId;
    }
  }
}

}  // namespace
}  // namespace tessary
