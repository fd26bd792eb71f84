#pragma once
// Distances: settings keep lengths in centimetres and show them in the user's "Unit of
// Measurement".
//
// Texts: "600 cm", "6 m", "19.685 ft", "236.22 in", and for feet and inches "19' 8.22\""; numbers
// to six significant digits.
// Reading takes a number with or without a unit ("cm", "mm", "m", "ft" or "'", "in" or "\"",
// letter case ignored, blanks allowed); a number without a unit is in the current unit, and in
// feet and inches it counts inches (as in "5' 3", where the second number is inches). Feet and
// inches may follow each other in any unit: "5' 3\"", "5ft 3in", "1 m 20 cm".

#include <optional>
#include <string>
#include <string_view>

namespace tessary {

// The units of the "Unit of Measurement" option, numbered as that option stores them.
enum class MeasurementUnit { Centimeters = 1, Meters = 2, Feet = 3, Inches = 4, FeetAndInches = 5 };

// The unit of the option's text: "METERS", "FEET", "INCHES", "FEET AND INCHES"; anything else
// (the default "CENTIMETERS" too) is centimetres.
MeasurementUnit MeasurementUnitFromOption(std::string_view optionText);

std::string DistanceToText(float centimeters, MeasurementUnit unit);
// The distance in centimetres; none when the text is not a distance.
std::optional<float> TextToDistance(std::string_view text, MeasurementUnit unit);

}  // namespace tessary
