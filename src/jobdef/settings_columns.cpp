/*
 * Turns a job's render and output settings into the short texts of the job list's columns. Numeric
 * columns each format one setting: integers in decimal, floats through PrintG. The quality column
 * maps the entry to a string-table id. The flag columns go through SettingsFlag, which picks the
 * render or output setting behind each SettingsFlagColumn, and SettingsFlagText shows that as "X"
 * or nothing. SettingsFlagTitleId gives each flag column's header id, so its switch and
 * SettingsFlag's must cover the same enumerators.
 */
#include "jobdef/settings_columns.h"

#include <cstdio>

#include "support/string_table.h"

namespace tessary {

namespace {

// "%g" keeps at most six significant digits and drops trailing zeros, so an aspect of 1.0f prints
// "1" and 0.9f prints "0.9" even though the float holds 0.8999999762; 32 characters fit any float
// in that form.
std::string PrintG(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

std::string QualityColumnText(const NewRenderSettings& render) {
  static constexpr std::int32_t kQualityStrings[] = {5174, 5300, 5301, 5302};
  const int quality = render.Quality();
  // The range test comes first so that a negative or large entry never indexes the four-entry
  // table; entry 2 gives 5301, while entry 7 or -1 gives 5175.
  return Strings().Get(quality >= 0 && quality < 4 ? kQualityStrings[quality] : 5175);
}

// NumberOfPasses is ignored while multi-pass is off, so a stored count of 8 still shows 1.
int PassesShown(const NewRenderSettings& render) { return render.MultiPass() ? render.NumberOfPasses() : 1; }

std::string PassesColumnText(const NewRenderSettings& render) { return std::to_string(PassesShown(render)); }

std::string FpsColumnText(const NewOutputSettings& output) { return std::to_string(output.Fps()); }

std::string OutputNameColumnText(const NewOutputSettings& output) { return output.Filename(); }

std::string WidthColumnText(const NewOutputSettings& output) { return std::to_string(output.Width()); }

std::string HeightColumnText(const NewOutputSettings& output) { return std::to_string(output.Height()); }

std::string AspectColumnText(const NewOutputSettings& output) { return PrintG(output.Aspect()); }

std::string GammaColumnText(const NewOutputSettings& output) { return PrintG(output.GammaValue()); }

std::int32_t SettingsFlagTitleId(SettingsFlagColumn column) {
  switch (column) {
    case SettingsFlagColumn::Reflections:
      return 165;
    case SettingsFlagColumn::MotionBlur:
      return 176;
    case SettingsFlagColumn::DepthOfField:
      return 266;
    case SettingsFlagColumn::FieldRender:
      return 251;
    case SettingsFlagColumn::AlphaBuffer:
      return 167;
    case SettingsFlagColumn::DepthBuffer:
      return 168;
    case SettingsFlagColumn::NormalBuffer:
      return 170;
    case SettingsFlagColumn::ShadowBuffer:
      return 271;
    case SettingsFlagColumn::Stereo:
      return 4788;
    case SettingsFlagColumn::Shadows:
      return 174;
    case SettingsFlagColumn::ToonOutlines:
      return 175;
    case SettingsFlagColumn::Soften:
      return 177;
    case SettingsFlagColumn::Tint:
      return 273;
    case SettingsFlagColumn::FilmGrain:
      return 172;
    case SettingsFlagColumn::Bloom:
      return 254;
    case SettingsFlagColumn::Dither:
      return 255;
    case SettingsFlagColumn::Alias:
      return 256;
  }
  // Reached only for a value outside the enumerators, such as one cast from an int; 0 then stands
  // for no title.
  return 0;
}

bool SettingsFlag(SettingsFlagColumn column, const NewRenderSettings& render,
                  const NewOutputSettings& output) {
  using R = NewRenderSettings;
  using O = NewOutputSettings;
  // The four buffer columns read the output settings; all others read the render settings.
  switch (column) {
    case SettingsFlagColumn::Reflections:
      return render.Bool(R::kReflections);
    case SettingsFlagColumn::MotionBlur:
      return render.Bool(R::kMotionBlur);
    case SettingsFlagColumn::DepthOfField:
      return render.Bool(R::kDepthOfField);
    case SettingsFlagColumn::FieldRender:
      return render.Bool(R::kFieldRender);
    case SettingsFlagColumn::AlphaBuffer:
      return output.Bool(O::kAlpha);
    case SettingsFlagColumn::DepthBuffer:
      return output.Bool(O::kDepth);
    case SettingsFlagColumn::NormalBuffer:
      return output.Bool(O::kSurfaceNormal);
    case SettingsFlagColumn::ShadowBuffer:
      return output.Bool(O::kShadow);
    case SettingsFlagColumn::Stereo:
      return render.Bool(R::kStereo);
    case SettingsFlagColumn::Shadows:
      return render.Bool(R::kShadows);
    case SettingsFlagColumn::ToonOutlines:
      return render.Bool(R::kToonRender);
    case SettingsFlagColumn::Soften:
      // These four compare a choice entry against its off value, so any choice other than off
      // counts as set.
      return render.Entry(R::kPostSoften) != R::kSoftenOff;
    case SettingsFlagColumn::Tint:
      return render.Entry(R::kTint) != R::kTintOff;
    case SettingsFlagColumn::FilmGrain:
      return render.Entry(R::kFilmGrain) != R::kFilmGrainOff;
    case SettingsFlagColumn::Bloom:
      return render.Entry(R::kBloom) != R::kBloomOff;
    case SettingsFlagColumn::Dither:
      return render.Bool(R::kDither);
    case SettingsFlagColumn::Alias:
      return render.Bool(R::kRemoveEdgeAntialiasing);
  }
  // As in SettingsFlagTitleId, only a value outside the enumerators gets here, and it shows as
  // unset.
  return false;
}

std::string SettingsFlagText(SettingsFlagColumn column, const NewRenderSettings& render,
                             const NewOutputSettings& output) {
  return SettingsFlag(column, render, output) ? "X" : "";
}

}  // namespace tessary
