/*
 * Turns setting values into the texts editors show and reads such texts back, choosing the
 * conversion by the setting's kind. SettingText formats the value that the record's typed getter
 * returns. SetSettingFromText parses with the kind's parser, and only on success passes the value
 * to the record's setter, whose answer it returns. DisplayUnits supplies the unit of length, the
 * frame rate and the time format.
 */
#include "framework/setting_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "support/strings.h"

namespace tessary {

namespace {

// The keyword id that RecordFps looks for among a record's Int settings.
constexpr std::int32_t kFpsKeyword = 1223;

// Only spaces and tabs are trimmed.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Letter case is ignored, so the "On" and "Off" that SettingText writes read back.
std::optional<bool> ParseBool(std::string_view text) {
  text = Trim(text);
  for (const char* yes : {"on", "true", "yes", "1"}) {
    if (EqualsNoCase(text, yes)) return true;
  }
  for (const char* no : {"off", "false", "no", "0"}) {
    if (EqualsNoCase(text, no)) return false;
  }
  return std::nullopt;
}

}  // namespace

// Starts at 1, skipping the root, and takes the first Int setting with the frames-per-second
// keyword; zero or a negative value gives `fallback`.
int RecordFps(const SettingsRecord& record, int fallback) {
  const Schema& schema = record.GetSchema();
  for (SettingId id = 1; schema.Contains(id); ++id) {
    const SettingDef& def = schema.Def(id);
    if (def.keyword == kFpsKeyword && def.kind == SettingKind::Int) {
      const int fps = record.Int(id);
      return fps > 0 ? fps : fallback;
    }
  }
  return fallback;
}

// to_chars writes the shortest text that reads back as the same float, so 0.1f gives "0.1".
std::string FloatText(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string ColorText(Color color) {
  return FloatText(color.red) + " " + FloatText(color.green) + " " + FloatText(color.blue);
}

std::optional<float> ParseFloat(std::string_view text) {
  text = Trim(text);
  // from_chars takes no leading '+', so it is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be the number, so "1.5x" fails; infinities and NaN are rejected
  // too.
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::int32_t> ParseInt(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ptr != text.data() + text.size()) return std::nullopt;
  // A number too large for long long clamps to the bound of its sign instead of failing:
  // "-99999999999" gives the int32 minimum.
  if (result.ec == std::errc::result_out_of_range) {
    return text.front() == '-' ? std::numeric_limits<std::int32_t>::min()
                               : std::numeric_limits<std::int32_t>::max();
  }
  if (result.ec != std::errc()) return std::nullopt;
  // Values that fit long long but not int32 clamp the same way.
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

std::optional<Color> ParseColor(std::string_view text) {
  std::vector<float> parts;
  std::string current;
  // Blanks and commas all separate numbers; runs of separators make empty pieces, which are
  // skipped. So "1, 0.5, 0" reads as three numbers.
  auto flush = [&]() -> bool {
    if (current.empty()) return true;
    const auto value = ParseFloat(current);
    current.clear();
    if (!value) return false;
    parts.push_back(*value);
    return true;
  };
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!flush()) return std::nullopt;
    } else {
      current += c;
    }
  }
  // Exactly three numbers are needed, so "1 0" and "1 0 0 0" both fail.
  if (!flush() || parts.size() != 3) return std::nullopt;
  return Color{parts[0], parts[1], parts[2]};
}

std::string PercentText(float fraction) {
  // Rounded to a thousandth of a percent so 0.2f shows "20%", not "20.000000298%".
  const double percent = std::round(static_cast<double>(fraction) * 100000.0) / 1000.0;
  return FloatText(static_cast<float>(percent)) + "%";
}

std::optional<float> ParsePercent(std::string_view text) {
  text = Trim(text);
  // The '%' is optional: "20%", "20 %" and "20" all give 0.2, because ParseFloat trims the blank
  // left before the sign.
  if (!text.empty() && text.back() == '%') text.remove_suffix(1);
  const auto percent = ParseFloat(text);
  if (!percent) return std::nullopt;
  return static_cast<float>(static_cast<double>(*percent) / 100.0);
}

std::string SettingText(const SettingsRecord& record, SettingId id, const DisplayUnits& units) {
  const SettingDef& def = record.Def(id);
  switch (def.kind) {
    case SettingKind::Group:
    case SettingKind::Button:
      return {};
    case SettingKind::Bool:
      return record.Bool(id) ? "On" : "Off";
    case SettingKind::Int:
      return std::to_string(record.Int(id));
    case SettingKind::Float:
      return def.distance ? DistanceToText(record.Float(id), units.unit) : FloatText(record.Float(id));
    case SettingKind::Percent:
      return PercentText(record.Float(id));
    case SettingKind::Time:
      return TimeToString(record.TimeValue(id), units.fps, units.timeFormat);
    case SettingKind::Color:
      return ColorText(record.ColorValue(id));
    case SettingKind::Enum: {
      const int entry = record.Entry(id);
      // An index outside the entries shows as empty text; otherwise the entry's label is shown,
      // not its internal name.
      if (entry < 0 || static_cast<std::size_t>(entry) >= def.entries.size()) return {};
      return def.entries[static_cast<std::size_t>(entry)].label;
    }
    case SettingKind::FrameRanges:
      return record.Ranges(id).ToString(units.fps, units.timeFormat, CustomRange::kSpaceAfterComma);
    case SettingKind::Text:
    case SettingKind::FileName:
    case SettingKind::Shader:
    case SettingKind::ImageClip:
    case SettingKind::Gradient:
      return record.Text(id);
  }
  return {};
}

bool SetSettingFromText(SettingsRecord& record, SettingId id, std::string_view text,
                        const DisplayUnits& units) {
  // Unknown ids are refused before Def is read, and settings the record marks unavailable cannot
  // be set from text.
  if (!record.GetSchema().Contains(id) || !record.Available(id)) return false;
  const SettingDef& def = record.Def(id);
  switch (def.kind) {
    case SettingKind::Group:
    case SettingKind::Button:
      return false;
    case SettingKind::Bool: {
      const auto value = ParseBool(text);
      // The setter runs only when the text parses; its own answer, such as a refusal, becomes the
      // result.
      return value && record.SetBool(id, *value);
    }
    case SettingKind::Int: {
      const auto value = ParseInt(text);
      return value && record.SetInt(id, *value);
    }
    case SettingKind::Float: {
      const auto value = def.distance ? TextToDistance(text, units.unit) : ParseFloat(text);
      return value && record.SetFloat(id, *value);
    }
    case SettingKind::Percent: {
      const auto value = ParsePercent(text);
      return value && record.SetFloat(id, *value);
    }
    case SettingKind::Time: {
      const auto value = ParseTimeText(text, units.fps, units.timeFormat);
      return value && record.SetTime(id, *value);
    }
    case SettingKind::Color: {
      const auto value = ParseColor(text);
      return value && record.SetColor(id, *value);
    }
    case SettingKind::Enum:
      // Enumeration text is trimmed before matching, but the text kinds below are stored exactly
      // as given.
      return record.SetEntryByName(id, Trim(text));
    case SettingKind::FrameRanges: {
      CustomRange ranges;
      // Ranges are parsed into a fresh CustomRange, so the record changes only when the whole text
      // parses.
      return ranges.Set(text, units.fps, units.timeFormat) && record.SetRanges(id, ranges);
    }
    case SettingKind::Text:
    case SettingKind::FileName:
    case SettingKind::Shader:
    case SettingKind::ImageClip:
    case SettingKind::Gradient:
      return record.SetText(id, text);
  }
  return false;
}

}  // namespace tessary
