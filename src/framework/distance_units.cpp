/*
 * Converts lengths between centimetres and the texts shown in the user's unit. DistanceToText
 * divides by the unit's size, rounds to six significant digits and lets Shown drop trailing zeros.
 * TextToDistance reads the text from left to right as number-and-unit pairs and adds them up in
 * centimetres. A number with no unit may only come last, and it is read in the unit chosen by
 * BareNumberFactor.
 */
#include "framework/distance_units.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "support/strings.h"

namespace tessary {

namespace {

constexpr double kCentimetersPerInch = 2.54;
constexpr double kCentimetersPerFoot = 30.48;

// Lengths are shown to six significant digits: a float holds about seven, and the last one is
// mostly noise from the unit conversion (160.02 cm is 63.0000017 inches).
constexpr int kSignificantDigits = 6;

// Counts the digits before the point, then scales so six remain. For 63.0000017 that is 2 digits
// and a scale of 10^4, giving 63. For 0.012345678 it is -1 digits and a scale of 10^7, giving
// 0.0123457. Zero and non-finite values answer 0, which also keeps log10 away from 0.
double RoundToSignificant(double value) {
  if (value == 0.0 || !std::isfinite(value)) return 0.0;
  const int digits = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
  const double scale = std::pow(10.0, kSignificantDigits - digits);
  return std::round(value * scale) / scale;
}

// Decimals are six minus the integer digits, clamped to 0..12. So 63 prints "63.0000" and is
// trimmed to "63", and 1234567 rounds to "1234570" with no point. The '.' check keeps the zeros of
// whole numbers from being stripped.
std::string Shown(double value) {
  value = RoundToSignificant(value);
  if (value == 0.0) return "0";
  const int digits = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
  const int decimals = std::clamp(kSignificantDigits - digits, 0, 12);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string shown = text;
  if (shown.find('.') != std::string::npos) {
    while (shown.back() == '0') shown.pop_back();
    if (shown.back() == '.') shown.pop_back();
  }
  return shown;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Centimetres per unit written after a number, or 0 for a word that is no unit.
double UnitFactor(std::string_view unit) {
  // Quote marks must match exactly; the words ignore letter case. The reader passes a whole run of
  // letters, so "m" never matches the start of "mm".
  if (unit == "'" || EqualsNoCase(unit, "ft")) return kCentimetersPerFoot;
  if (unit == "\"" || EqualsNoCase(unit, "in")) return kCentimetersPerInch;
  if (EqualsNoCase(unit, "cm")) return 1.0;
  if (EqualsNoCase(unit, "mm")) return 0.1;
  if (EqualsNoCase(unit, "m")) return 100.0;
  return 0.0;
}

// In feet and inches a bare number counts as inches, so the 3 in "5' 3" is 7.62 cm.
double BareNumberFactor(MeasurementUnit unit) {
  switch (unit) {
    case MeasurementUnit::Meters:
      return 100.0;
    case MeasurementUnit::Feet:
      return kCentimetersPerFoot;
    case MeasurementUnit::Inches:
    case MeasurementUnit::FeetAndInches:
      return kCentimetersPerInch;
    case MeasurementUnit::Centimeters:
      break;
  }
  return 1.0;
}

}  // namespace

// Matched exactly, letter case included; any other text falls through to centimetres.
MeasurementUnit MeasurementUnitFromOption(std::string_view optionText) {
  if (optionText == "METERS") return MeasurementUnit::Meters;
  if (optionText == "FEET") return MeasurementUnit::Feet;
  if (optionText == "INCHES") return MeasurementUnit::Inches;
  if (optionText == "FEET AND INCHES") return MeasurementUnit::FeetAndInches;
  return MeasurementUnit::Centimeters;
}

std::string DistanceToText(float centimeters, MeasurementUnit unit) {
  if (!std::isfinite(centimeters)) centimeters = 0.0f;
  switch (unit) {
    case MeasurementUnit::Meters:
      return Shown(centimeters / 100.0) + " m";
    case MeasurementUnit::Feet:
      return Shown(centimeters / kCentimetersPerFoot) + " ft";
    case MeasurementUnit::Inches:
      return Shown(centimeters / kCentimetersPerInch) + " in";
    case MeasurementUnit::FeetAndInches: {
      // Rounding before the split keeps conversion noise out of the inches. 160.02 cm is
      // 63.0000017 in, which rounds to 63, giving 5 ft and 3 in: "5' 3\"". The split works on the
      // magnitude, and the sign is added once, only when the rounded length is not zero.
      const double totalInches = RoundToSignificant(std::fabs(centimeters) / kCentimetersPerInch);
      const double feet = std::floor(totalInches / 12.0);
      const double inches = totalInches - feet * 12.0;
      const bool negative = centimeters < 0.0f && totalInches > 0.0;
      return (negative ? "-" : "") + Shown(feet) + "' " + Shown(inches) + "\"";
    }
    case MeasurementUnit::Centimeters:
      break;
  }
  return Shown(centimeters) + " cm";
}

// One sign before the first number applies to the whole sum: "-5' 3\"" is -(152.4 + 7.62) =
// -160.02.
std::optional<float> TextToDistance(std::string_view text, MeasurementUnit unit) {
  std::size_t at = 0;
  const auto skipBlanks = [&] {
    while (at < text.size() && IsBlank(text[at])) ++at;
  };
  skipBlanks();
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    negative = text[at] == '-';
    ++at;
  }
  double total = 0.0;
  int parts = 0;
  for (skipBlanks(); at < text.size(); skipBlanks()) {
    const char first = text[at];
    // Each later part must start with a digit or '.', so a second sign is rejected.
    if (!((first >= '0' && first <= '9') || first == '.')) return std::nullopt;
    double number = 0.0;
    const char* begin = text.data() + at;
    const auto [end, ec] =
        std::from_chars(begin, text.data() + text.size(), number, std::chars_format::fixed);
    if (ec != std::errc() || !std::isfinite(number)) return std::nullopt;
    at += static_cast<std::size_t>(end - begin);
    skipBlanks();

    // A unit is either one quote mark or a run of ASCII letters, so "5ft3in" reads like "5 ft 3
    // in".
    std::size_t unitEnd = at;
    if (unitEnd < text.size() && (text[unitEnd] == '\'' || text[unitEnd] == '"')) {
      ++unitEnd;
    } else {
      while (unitEnd < text.size() && ((text[unitEnd] >= 'a' && text[unitEnd] <= 'z') ||
                                       (text[unitEnd] >= 'A' && text[unitEnd] <= 'Z'))) {
        ++unitEnd;
      }
    }
    double factor = BareNumberFactor(unit);
    if (unitEnd > at) {
      factor = UnitFactor(text.substr(at, unitEnd - at));
      if (factor == 0.0) return std::nullopt;
      at = unitEnd;
    } else if (at < text.size()) {
      return std::nullopt;  // only the last number may go without its unit
    }
    // Parts in any units simply add: "1 m 20 cm" is 100 + 20 = 120.
    total += number * factor;
    ++parts;
  }
  // Empty text, blanks only, or a sign alone is no distance.
  if (parts == 0) return std::nullopt;
  const float centimeters = static_cast<float>(negative ? -total : total);
  // The sum may fit a double but overflow the float; that is rejected rather than answered as
  // infinity.
  if (!std::isfinite(centimeters)) return std::nullopt;
  return centimeters;
}

}  // namespace tessary
