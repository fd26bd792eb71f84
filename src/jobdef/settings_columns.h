#pragma once
// The texts of the job list's settings columns, from a job's render and output settings.

#include <cstdint>
#include <string>

#include "jobdef/output_settings.h"
#include "jobdef/render_settings.h"

namespace tessary {

// Render "Quality": strings 5174 "Default", 5300 "Wireframe", 5301 "Shaded", 5302 "Shaded &
// Wireframe" for entries 0 to 3, 5175 "Final" for any other.
std::string QualityColumnText(const NewRenderSettings& render);
// The number of passes when "Multi-Pass" is on, else 1.
int PassesShown(const NewRenderSettings& render);
std::string PassesColumnText(const NewRenderSettings& render);
std::string FpsColumnText(const NewOutputSettings& output);         // "%d"
std::string OutputNameColumnText(const NewOutputSettings& output);  // the file name
std::string WidthColumnText(const NewOutputSettings& output);       // "%d"
std::string HeightColumnText(const NewOutputSettings& output);      // "%d"
std::string AspectColumnText(const NewOutputSettings& output);      // "%g"
std::string GammaColumnText(const NewOutputSettings& output);       // output "Gamma" › "Value", "%g"

// The flag columns, in the job list's order.
enum class SettingsFlagColumn {
  Reflections,
  MotionBlur,
  DepthOfField,
  FieldRender,
  AlphaBuffer,
  DepthBuffer,
  NormalBuffer,
  ShadowBuffer,
  Stereo,
  Shadows,
  ToonOutlines,
  Soften,     // "Post" › "Soften" not OFF
  Tint,       // "Post" › "Tint" not OFF
  FilmGrain,  // "Post" › "Film Grain" not OFF
  Bloom,      // "Post" › "Bloom" not OFF
  Dither,
  Alias,  // "Post" › "Remove Edge Antialiasing"
};
inline constexpr int kSettingsFlagColumnCount = 17;

// The string-table id of the column's header ("Re\nReflections": short caption, long name).
std::int32_t SettingsFlagTitleId(SettingsFlagColumn column);
bool SettingsFlag(SettingsFlagColumn column, const NewRenderSettings& render,
                  const NewOutputSettings& output);
// "X" when the flag is set, empty otherwise.
std::string SettingsFlagText(SettingsFlagColumn column, const NewRenderSettings& render,
                             const NewOutputSettings& output);

}  // namespace tessary
