/*
 * Checks the conversions between lengths in centimetres and text: option names to units, writing a
 * length in each of five units, reading text with or without unit words, and that whatever is
 * written reads back to about the same length.
 */
#include "framework/distance_units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessary {
namespace {

using U = MeasurementUnit;

TEST(DistanceUnits, OptionTextsGiveTheirUnits) {
  EXPECT_EQ(MeasurementUnitFromOption("CENTIMETERS"), U::Centimeters);
  EXPECT_EQ(MeasurementUnitFromOption("METERS"), U::Meters);
  EXPECT_EQ(MeasurementUnitFromOption("FEET"), U::Feet);
  EXPECT_EQ(MeasurementUnitFromOption("INCHES"), U::Inches);
  EXPECT_EQ(MeasurementUnitFromOption("FEET AND INCHES"), U::FeetAndInches);
  // An option name that matches no unit falls back to centimetres.
  EXPECT_EQ(MeasurementUnitFromOption("FURLONGS"), U::Centimeters);
  EXPECT_EQ(static_cast<int>(U::FeetAndInches), 5);
}

// Worked case: 600 cm is 236.22 in, that is 19 ft and 8.22 in; a negative length puts its sign
// before the feet, and negative zero is written as a plain 0.
TEST(DistanceUnits, WritesCentimetresInEachUnit) {
  struct Case {
    float centimeters;
    U unit;
    const char* text;
  };
  const Case cases[] = {
      {600, U::Centimeters, "600 cm"},
      {7.62f, U::Centimeters, "7.62 cm"},
      {600, U::Meters, "6 m"},
      {0.01f, U::Meters, "0.0001 m"},
      {30.48f, U::Feet, "1 ft"},
      {600, U::Feet, "19.685 ft"},
      {600, U::FeetAndInches, "19' 8.22\""},
      {123.456f, U::Meters, "1.23456 m"},
      {7.62f, U::Inches, "3 in"},
      {160.02f, U::FeetAndInches, "5' 3\""},
      {30.48f, U::FeetAndInches, "1' 0\""},
      {2.54f, U::FeetAndInches, "0' 1\""},
      {-160.02f, U::FeetAndInches, "-5' 3\""},
      {0, U::FeetAndInches, "0' 0\""},
      {-0.0f, U::Centimeters, "0 cm"},
  };
  for (const Case& c : cases) EXPECT_EQ(DistanceToText(c.centimeters, c.unit), c.text) << c.centimeters;
}

// A bare number is read in the given unit, and in inches for feet-and-inches; numbers with unit
// words are summed whatever the given unit, so "1 m 20 cm" is 120 even under feet.
TEST(DistanceUnits, ReadsNumbersWithOrWithoutUnits) {
  struct Case {
    const char* text;
    U unit;
    float centimeters;
  };
  const Case cases[] = {
      {"600", U::Centimeters, 600},
      {"6", U::Meters, 600},
      {"2", U::Feet, 60.96f},
      {"3", U::Inches, 7.62f},
      {"3", U::FeetAndInches, 7.62f},  // a bare number counts inches
      {"5' 3\"", U::FeetAndInches, 160.02f},
      {"5'3", U::FeetAndInches, 160.02f},
      {"5 FT 3 in", U::Centimeters, 160.02f},
      {"1 m 20 cm", U::Feet, 120},
      {"  -2.5 m ", U::Centimeters, -250},
      {"15mm", U::Inches, 1.5f},
      {".5 in", U::Centimeters, 1.27f},
  };
  for (const Case& c : cases) {
    const std::optional<float> read = TextToDistance(c.text, c.unit);
    ASSERT_TRUE(read.has_value()) << c.text;
    EXPECT_NEAR(*read, c.centimeters, 1e-4) << c.text;
  }
  // Rejected: nothing or only spaces, a unit without a number, an unknown unit, a malformed or
  // non-finite number, an overflowing one, trailing words, and two bare numbers.
  for (const char* bad :
       {"", "  ", "cm", "5 parsecs", "1..2", "5 - 3", "nan", "inf", "1e999", "3 m x", "1 2"}) {
    EXPECT_FALSE(TextToDistance(bad, U::Centimeters).has_value()) << bad;
  }
}

TEST(DistanceUnits, WhatIsShownReadsBackToTheSameLength) {
  for (float centimeters : {600.0f, 7.62f, 0.001f, 123.456f, -800.0f, 100000.0f}) {
    for (U unit : {U::Centimeters, U::Meters, U::Feet, U::Inches, U::FeetAndInches}) {
      const std::string text = DistanceToText(centimeters, unit);
      const std::optional<float> back = TextToDistance(text, unit);
      ASSERT_TRUE(back.has_value()) << text;
      // The tolerance is relative with a small floor: 100000 cm may come back within 1 cm, and
      // 0.001 cm within about 1e-6 cm.
      EXPECT_NEAR(*back, centimeters, std::fabs(centimeters) * 1e-5 + 1e-6) << text;
    }
  }
}

}  // namespace
}  // namespace tessary
