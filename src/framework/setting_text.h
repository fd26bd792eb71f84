#pragma once
// Settings as the property editor shows and takes them: the text of a value in the user's
// "Time Units" and "Unit of Measurement", and the value of a typed text.
//
// Texts by kind: booleans "On"/"Off"; integers in decimal; floats shortest ("1.5"); distances
// in the unit of measurement ("600 cm"); percents as a percentage ("20%"); times as the frame
// they fall on in the time format; colours as three floats ("0.282 0.09 0.803"); enumerations by
// their entry's label; frame-range lists in the time format ("1-30, 32"); texts, file names and
// references as they are. Groups and buttons have no text.

#include <optional>
#include <string>
#include <string_view>

#include "framework/distance_units.h"
#include "framework/settings_record.h"
#include "support/time_text.h"

namespace tessary {

// The frame rate used when a record has no "FPS" of its own.
inline constexpr int kDefaultDisplayFps = 30;

struct DisplayUnits {
  int timeFormat = kTimeUnitsFrames;  // "Time Units": 0 SMPTE, 1 frames elapsed, 2 cel number
  MeasurementUnit unit = MeasurementUnit::Centimeters;
  int fps = kDefaultDisplayFps;  // frames per second of times and frame ranges
};

// The frame rate of the record's own "FPS" setting (an integer anywhere in the record), else
// `fallback`. Times of an output record are counted in its own frames.
int RecordFps(const SettingsRecord& record, int fallback = kDefaultDisplayFps);

std::string SettingText(const SettingsRecord& record, SettingId id, const DisplayUnits& units);

// Sets setting `id` from a typed text; numbers are clamped to the setting's limits by the record.
// False, changing nothing, for a text that is no value of the setting's kind (an enumeration
// takes an entry's label or internal name), and for groups, buttons and settings not available.
bool SetSettingFromText(SettingsRecord& record, SettingId id, std::string_view text,
                        const DisplayUnits& units);

std::string FloatText(float value);
std::string ColorText(Color color);
// Three numbers separated by blanks or commas; none when the text holds anything else.
std::optional<Color> ParseColor(std::string_view text);
// "20%" for 0.2. Reading takes "20" or "20%" (blanks allowed) and answers 0.2.
std::string PercentText(float fraction);
std::optional<float> ParsePercent(std::string_view text);
// A whole number; none for anything else. Values past the 32-bit range saturate.
std::optional<std::int32_t> ParseInt(std::string_view text);
// A finite number; none for anything else.
std::optional<float> ParseFloat(std::string_view text);

}  // namespace tessary
