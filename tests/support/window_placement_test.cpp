/*
 * Checks the text form of WindowPlacement. Parsing needs ten comma-separated integers, and
 * formatting produces that same form, which must parse back to an equal value. Maximized depends
 * only on the first two fields. The first field takes no sign, while later fields may be negative.
 */
#include "support/window_placement.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

TEST(WindowPlacementTest, ReadsOnlyTextsWithAllTenNumbers) {
  const WindowPlacement normal{0, 1, -1, -1, -8, -8, 10, 20, 810, 620};
  const WindowPlacement maximized{2, 3, -1, -1, -1, -1, 0, 0, 1024, 768};
  // Blanks may come before a number but not before a comma. Text after the tenth number is
  // ignored. A number missing, a wrong separator, a sign on the first field, or a value too large
  // for its field rejects the whole text.
  const struct {
    const char* text;
    std::optional<WindowPlacement> expected;
  } cases[] = {
      {"0,1,-1,-1,-8,-8,10,20,810,620", normal},
      {"2,3,-1,-1,-1,-1,0,0,1024,768", maximized},
      {" 0, 1, -1, -1, -8, -8, 10, 20, 810, 620", normal},  // blanks before numbers
      {"0,1,-1,-1,-8,-8,10,20,810,620,99 junk", normal},    // text after the tenth number
      {"", std::nullopt},
      {"garbage", std::nullopt},
      {"0,1,-1,-1,-8,-8,10,20,810", std::nullopt},       // nine numbers
      {"0,1,-1,-1,-8,-8,10,20,810,", std::nullopt},      // the tenth missing after its comma
      {"0;1;-1;-1;-8;-8;10;20;810;620", std::nullopt},   // wrong separator
      {"0 ,1,-1,-1,-8,-8,10,20,810,620", std::nullopt},  // blank before a comma
      {"-2,1,-1,-1,-8,-8,10,20,810,620", std::nullopt},  // flags take no sign
      {"0,1,-1,-1,-8,-8,10,20,810,x620", std::nullopt},
      {"0,1,-1,-1,-8,-8,10,20,99999999999,620", std::nullopt},  // does not fit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseWindowPlacement(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(WindowPlacementTest, WrittenTextReadsBack) {
  const WindowPlacement placements[] = {
      {0, 1, -1, -1, -8, -8, 10, 20, 810, 620},
      {2, 3, -32000, -32000, -1, -1, -100, 0, 1, 2147483647},
  };
  EXPECT_EQ(FormatWindowPlacement(placements[0]), "0,1,-1,-1,-8,-8,10,20,810,620");
  for (const WindowPlacement& placement : placements) {
    // Extreme values, including -32000 and the int maximum, must survive formatting and parsing
    // unchanged.
    EXPECT_EQ(ParseWindowPlacement(FormatWindowPlacement(placement)), placement);
  }
}

TEST(WindowPlacementTest, MaximizedByFlagOrShowCommand) {
  // Maximized holds when the first field is 2 or the second is 3. A 2 in the second field alone
  // does not count.
  EXPECT_TRUE((WindowPlacement{2, 1}).Maximized());
  EXPECT_TRUE((WindowPlacement{0, 3}).Maximized());
  EXPECT_FALSE((WindowPlacement{0, 1}).Maximized());
  EXPECT_FALSE((WindowPlacement{0, 2}).Maximized());
}

}  // namespace
}  // namespace tessary
