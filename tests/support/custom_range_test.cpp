/*
 * Exercises CustomRange, a list of frame items (first, last, step) that Set reads from text and
 * ToString writes back in three time formats: plain frame numbers, cels counted from one, and
 * minutes:seconds:frames at a given rate. Most tests check the round trip: a list written in any
 * format, at any rate and with either spacing must read back equal. They also check how Set treats
 * lenient and unreadable text. Further tests cover FrameCount on ranges too large to walk and the
 * step rules that Append keeps.
 */
#include "support/custom_range.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/time_text.h"

namespace tessary {
namespace {

using Items = std::vector<FrameRangeItem>;

// The largest 32-bit frame number, 2^32 - 1; the cases push the range ends and the step arithmetic
// to it.
constexpr std::uint32_t kMaxFrame = 4294967295u;

// Builds a list through Append instead of Set, so a list can hold items no text would produce,
// with Append's step normalising applied to them.
CustomRange RangeOf(const Items& items) {
  CustomRange range;
  for (const FrameRangeItem& item : items) range.Append(item.first, item.last, item.step);
  return range;
}

// Canonical texts: each reads to the items and writes back unchanged.
struct CanonicalCase {
  const char* text;
  int fps;
  int timeFormat;
  Items items;
};

TEST(CustomRangeTest, CanonicalTextsReadAndWriteBackInEveryFormat) {
  // In SMPTE format the fields are minutes, seconds and frames: 00:02:15 at 30 fps is 2 * 30 + 15
  // = 75, and 00:01:23 at 24 fps is 24 + 23 = 47. Cels add one to each frame, so "1" is frame 0
  // and 4294967296 is kMaxFrame.
  const std::vector<CanonicalCase> cases = {
      {"0", 30, kTimeUnitsFrames, {{0, 0, 1}}},
      {"1-30,32,34,37,39-80s2,100",
       30,
       kTimeUnitsFrames,
       {{1, 30, 1}, {32, 32, 1}, {34, 34, 1}, {37, 37, 1}, {39, 80, 2}, {100, 100, 1}}},
      {"10-1s3", 30, kTimeUnitsFrames, {{10, 1, 3}}},
      {"0-4294967295s7,4294967295", 30, kTimeUnitsFrames, {{0, kMaxFrame, 7}, {kMaxFrame, kMaxFrame, 1}}},
      {"1", 30, kTimeUnitsCels, {{0, 0, 1}}},
      {"2-31,40-35s2", 30, kTimeUnitsCels, {{1, 30, 1}, {39, 34, 2}}},
      {"4294967296", 30, kTimeUnitsCels, {{kMaxFrame, kMaxFrame, 1}}},
      {"00:00:00", 30, kTimeUnitsSmpte, {{0, 0, 1}}},
      {"00:02:15", 30, kTimeUnitsSmpte, {{75, 75, 1}}},
      {"00:01:00-00:02:00s2,60:00:00", 30, kTimeUnitsSmpte, {{30, 60, 2}, {108000, 108000, 1}}},
      {"00:01:23-00:00:00s5", 24, kTimeUnitsSmpte, {{47, 0, 5}}},
      {"01:02:999", 1000, kTimeUnitsSmpte, {{62999, 62999, 1}}},
      // 4294967295 frames at 30 fps: 143165576 s and 15 frames.
      {"2386092:56:15", 30, kTimeUnitsSmpte, {{kMaxFrame, kMaxFrame, 1}}},
  };
  for (const CanonicalCase& c : cases) {
    SCOPED_TRACE(c.text);
    CustomRange range;
    EXPECT_TRUE(range.Set(c.text, c.fps, c.timeFormat));
    EXPECT_EQ(range.Ranges(), c.items);
    // With flags 0 the written text must match exactly, so these texts hold no blanks and no step
    // of 1.
    EXPECT_EQ(range.ToString(c.fps, c.timeFormat, 0), c.text);
  }
}

TEST(CustomRangeTest, AnyListReadsBackFromItsTextInEveryFormatAndRate) {
  const std::vector<CustomRange> lists = {
      RangeOf({}),
      RangeOf({{0, 0, 1}}),
      RangeOf({{1, 30, 1}, {32, 32, 1}, {39, 80, 2}, {100, 100, 1}}),
      RangeOf({{500, 3, 7}, {3, 3, 1}, {3, 3, 1}, {0, 1, 1}}),
      RangeOf({{59, 61, 1}, {1799, 1801, 2}, {107999, 108001, 1}}),
      RangeOf({{0, kMaxFrame, 2147483647}, {kMaxFrame, 0, 1}}),
  };
  // Every list is written in every format, at every rate including 0, with and without blanks, and
  // must read back equal, including the empty list, duplicate items, reversed ranges and ranges
  // ending at kMaxFrame.
  for (const int fps : {0, 1, 24, 25, 30, 60, 1000}) {
    for (const int timeFormat : {kTimeUnitsSmpte, kTimeUnitsFrames, kTimeUnitsCels}) {
      for (const int flags : {0, CustomRange::kSpaceAfterComma}) {
        for (const CustomRange& list : lists) {
          const std::string text = list.ToString(fps, timeFormat, flags);
          SCOPED_TRACE(text + " fps " + std::to_string(fps) + " format " + std::to_string(timeFormat));
          CustomRange readBack;
          EXPECT_TRUE(readBack.Set(text, fps, timeFormat));
          EXPECT_EQ(readBack, list);
        }
      }
    }
  }
}

TEST(CustomRangeTest, ReadsTheUsualExampleAndWritesItWithOrWithoutBlanks) {
  CustomRange range;
  ASSERT_TRUE(range.Set("1-30, 32, 34, 37, 39-80s2, 100", 30, kTimeUnitsFrames));
  EXPECT_EQ(range.Ranges(),
            (Items{{1, 30, 1}, {32, 32, 1}, {34, 34, 1}, {37, 37, 1}, {39, 80, 2}, {100, 100, 1}}));
  EXPECT_EQ(range.ToString(30, kTimeUnitsFrames, 0), "1-30,32,34,37,39-80s2,100");
  EXPECT_EQ(range.ToString(30, kTimeUnitsFrames, CustomRange::kSpaceAfterComma),
            "1-30, 32, 34, 37, 39-80s2, 100");
  EXPECT_EQ(range.ToString(30, kTimeUnitsCels, 0), "2-31,33,35,38,40-81s2,101");
  // At 30 fps frame 30 is 00:01:00, frame 80 is 00:02:20 and frame 100 is 00:03:10.
  EXPECT_EQ(range.ToString(30, kTimeUnitsSmpte, 0),
            "00:00:01-00:01:00,00:01:02,00:01:04,00:01:07,00:01:09-00:02:20s2,00:03:10");
  // 39-80s2 holds (80 - 39) / 2 + 1 = 21 frames; each single frame counts one.
  EXPECT_EQ(range.FrameCount(), 30u + 1 + 1 + 1 + 21 + 1);
}

// Lenient forms that are read without complaint.
struct LenientCase {
  const char* text;
  Items items;
};

TEST(CustomRangeTest, ReadsSeparatorsBlanksAndStepsLeniently) {
  // A missing, zero or negative step becomes 1, a step on a single frame is dropped, blanks and
  // line ends part items as commas do, and a reversed range keeps its order.
  const std::vector<LenientCase> cases = {
      {"", {}},
      {" , ,, ", {}},
      {"1-9s", {{1, 9, 1}}},
      {"1-9s,2", {{1, 9, 1}, {2, 2, 1}}},
      {"1-9S2", {{1, 9, 2}}},
      {"1-9s 2", {{1, 9, 2}}},
      {"39 - 80 s 2", {{39, 80, 2}}},
      {"1 2\t3\r\n4", {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}}},
      {",,1,, 2 ,", {{1, 1, 1}, {2, 2, 1}}},
      {"1-5 7-9", {{1, 5, 1}, {7, 9, 1}}},
      {"10-1", {{10, 1, 1}}},
      {"10-1s3", {{10, 1, 3}}},
      {"1-5s0", {{1, 5, 1}}},
      {"1-5s-2", {{1, 5, 1}}},
      {"5s3", {{5, 5, 1}}},
      {"7-7s4", {{7, 7, 1}}},
      {"0007", {{7, 7, 1}}},
  };
  for (const LenientCase& c : cases) {
    SCOPED_TRACE(c.text);
    CustomRange range;
    EXPECT_TRUE(range.Set(c.text, 30, kTimeUnitsFrames));
    EXPECT_EQ(range.Ranges(), c.items);
  }
}

// Items that cannot be read are skipped, the rest is kept and Set answers false.
struct UnreadableCase {
  const char* text;
  int timeFormat;
  Items kept;
};

TEST(CustomRangeTest, SkipsUnreadableItemsAndKeepsTheOthers) {
  // An unreadable item is dropped whole, even one that starts with a good range as in "1-5x". A
  // number past 2^32 - 1 is unreadable, and so are a step past 2147483647, a colon in frame
  // format, cel 0 and a SMPTE time of five fields.
  const std::vector<UnreadableCase> cases = {
      {"1, x, 3", kTimeUnitsFrames, {{1, 1, 1}, {3, 3, 1}}},
      {"1-5x 7", kTimeUnitsFrames, {{7, 7, 1}}},
      {"1-5 x", kTimeUnitsFrames, {{1, 5, 1}}},
      {"1-,4", kTimeUnitsFrames, {{4, 4, 1}}},
      {"1 - , 4", kTimeUnitsFrames, {{4, 4, 1}}},
      {"1--5, 6", kTimeUnitsFrames, {{6, 6, 1}}},
      {"-3, 4", kTimeUnitsFrames, {{4, 4, 1}}},
      {"1-5 -3", kTimeUnitsFrames, {{1, 5, 1}}},
      {"4294967296, 2", kTimeUnitsFrames, {{2, 2, 1}}},
      {"0-4294967296", kTimeUnitsFrames, {}},
      {"1-9s2147483648,8", kTimeUnitsFrames, {{8, 8, 1}}},
      {"1-9s-, 8", kTimeUnitsFrames, {{8, 8, 1}}},
      {"1-9s2x", kTimeUnitsFrames, {}},
      {"12:30, 5", kTimeUnitsFrames, {{5, 5, 1}}},
      {"0, 1", kTimeUnitsCels, {{0, 0, 1}}},
      {"4294967297", kTimeUnitsCels, {}},
      {"1:2:3:4:5, 1:2:3:4", kTimeUnitsSmpte, {{(3600 + 120 + 3) * 30 + 4, (3600 + 120 + 3) * 30 + 4, 1}}},
      {"1::2, :5, 5:, 7", kTimeUnitsSmpte, {{7, 7, 1}}},
      {"2386092:56:16", kTimeUnitsSmpte, {}},  // one frame past 2^32 - 1 at 30 fps
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.text);
    CustomRange range;
    EXPECT_FALSE(range.Set(c.text, 30, c.timeFormat));
    EXPECT_EQ(range.Ranges(), c.kept);
  }
}

TEST(CustomRangeTest, SetReplacesThePreviousList) {
  CustomRange range;
  ASSERT_TRUE(range.Set("1-5, 9", 30, kTimeUnitsFrames));
  ASSERT_TRUE(range.Set("7", 30, kTimeUnitsFrames));
  EXPECT_EQ(range.Ranges(), (Items{{7, 7, 1}}));
  // A failed Set still replaces the list: nothing from "7" survives the junk text.
  EXPECT_FALSE(range.Set("junk", 30, kTimeUnitsFrames));
  EXPECT_TRUE(range.Empty());
}

// A small deterministic generator, so the junk is the same on every run.
std::string Junk(std::size_t length, std::string_view alphabet, std::uint32_t seed) {
  std::string text;
  text.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    // One linear congruential step per character; the character comes from bits 16 and up, because
    // the low bits of such a generator repeat quickly.
    seed = seed * 1664525u + 1013904223u;
    text += alphabet[(seed >> 16) % alphabet.size()];
  }
  return text;
}

TEST(CustomRangeTest, AbsurdTextGivesADefinedListThatStillRoundTrips) {
  const std::string hugeNumber(10000, '9');
  const std::string zerosThenOne = std::string(10000, '0') + "1";
  const std::vector<std::string> texts = {
      hugeNumber,
      hugeNumber + "-1, 2",
      "1-" + hugeNumber + ", 2",
      "1-9s" + hugeNumber + ", 2",
      zerosThenOne,
      std::string(100000, '-'),
      std::string(100000, 's'),
      std::string(100000, ':'),
      Junk(100000, "0123456789", 1),
      Junk(100000, "0123456789:-sS, \t", 2),
      Junk(100000, "0123456789:-sS,x#\xff\n", 3),
      Junk(100000, std::string_view("\0\x01 -,sZ9", 8), 4),
  };
  for (const int timeFormat : {kTimeUnitsSmpte, kTimeUnitsFrames, kTimeUnitsCels}) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(text.substr(0, 40));
      CustomRange range;
      range.Set(text, 30, timeFormat);
      // Whatever Set kept must obey the rules Append keeps: every step at least 1, and exactly 1
      // on a single frame.
      for (const FrameRangeItem& item : range.Ranges()) {
        EXPECT_GE(item.step, 1);
        if (item.first == item.last) {
          EXPECT_EQ(item.step, 1);
        }
      }
      CustomRange readBack;
      // Set's answer above is ignored; only the list it leaves has to round-trip.
      EXPECT_TRUE(readBack.Set(range.ToString(30, timeFormat, 0), 30, timeFormat));
      EXPECT_EQ(readBack, range);
    }
  }

  CustomRange range;
  // The 10000-digit start overflows, so its item is dropped and only "2" is kept.
  EXPECT_FALSE(range.Set(hugeNumber + "-1, 2", 30, kTimeUnitsFrames));
  EXPECT_EQ(range.Ranges(), (Items{{2, 2, 1}}));
  // Leading zeros alone never overflow: 10000 zeros and a 1 read as frame 1, and also as the lone
  // frames field in SMPTE format.
  EXPECT_TRUE(range.Set(zerosThenOne, 30, kTimeUnitsFrames));
  EXPECT_EQ(range.Ranges(), (Items{{1, 1, 1}}));
  EXPECT_TRUE(range.Set(zerosThenOne, 30, kTimeUnitsSmpte));
  EXPECT_EQ(range.Ranges(), (Items{{1, 1, 1}}));
}

TEST(CustomRangeTest, CountsFramesOfHugeRangesWithoutWalkingThem) {
  // A count is |last - first| / step + 1 in either direction: kMaxFrame-0 step 3 gives 4294967295
  // / 3 + 1 = 1431655766, and 0-kMaxFrame step 2147483647 gives 2 + 1 = 3. Totals above 2^32 show
  // that the count does not wrap at 32 bits.
  const std::vector<std::pair<Items, std::uint64_t>> cases = {
      {{}, 0},
      {{{5, 5, 1}}, 1},
      {{{1, 10, 3}}, 4},  // 1, 4, 7, 10
      {{{10, 1, 3}}, 4},  // 10, 7, 4, 1
      {{{1, 9, 3}}, 3},   // 1, 4, 7
      {{{0, 1, 5}}, 1},
      {{{0, kMaxFrame, 1}}, 4294967296u},
      {{{kMaxFrame, 0, 3}}, 1431655766u},
      {{{0, kMaxFrame, 2147483647}}, 3},  // 0, 2147483647, 4294967294
      {{{0, kMaxFrame, 1}, {kMaxFrame, 0, 1}, {3, 3, 1}}, 2 * 4294967296u + 1},
  };
  for (const auto& [items, count] : cases) {
    EXPECT_EQ(RangeOf(items).FrameCount(), count);
  }

  CustomRange range;
  ASSERT_TRUE(range.Set("0-4294967295, 4294967295-0s2", 30, kTimeUnitsFrames));
  // 4294967296 frames forward plus 4294967295 / 2 + 1 = 2147483648 frames backward.
  EXPECT_EQ(range.FrameCount(), 4294967296u + 2147483648u);
}

TEST(CustomRangeTest, RateOfZeroOrLessCountsAsOneFrameASecond) {
  for (const int fps : {0, -5}) {
    SCOPED_TRACE(fps);
    CustomRange range;
    // A fourth field adds hours: 01:00:00:00 is 3600 s, frame 3600 at one frame a second, and it
    // is written back as 60 minutes.
    ASSERT_TRUE(range.Set("01:05:00-01:00:00:00", fps, kTimeUnitsSmpte));
    EXPECT_EQ(range.Ranges(), (Items{{65, 3600, 1}}));
    EXPECT_EQ(range.ToString(fps, kTimeUnitsSmpte, 0), "01:05:00-60:00:00");
    EXPECT_EQ(range.ToString(fps, kTimeUnitsSmpte, 0), range.ToString(1, kTimeUnitsSmpte, 0));
  }
}

TEST(CustomRangeTest, AppendNormalisesStepsAndDeleteRangeListEmpties) {
  CustomRange range;
  EXPECT_TRUE(range.Empty());
  // Append with no step uses 1. Steps of 0 or below become 1, and the single frame loses its step
  // of 3, while 0-100 keeps its step of 25.
  range.Append(1, 9);
  range.Append(1, 9, 0);
  range.Append(9, 1, -4);
  range.Append(5, 5, 3);
  range.Append(0, 100, 25);
  EXPECT_EQ(range.Ranges(), (Items{{1, 9, 1}, {1, 9, 1}, {9, 1, 1}, {5, 5, 1}, {0, 100, 25}}));
  EXPECT_EQ(range.ToString(30, kTimeUnitsFrames, 0), "1-9,1-9,9-1,5,0-100s25");
  EXPECT_FALSE(range.Empty());

  // The copy is independent: appending to it leaves range as it was, and equality compares steps
  // as well as ends.
  CustomRange other = range;
  EXPECT_EQ(other, range);
  other.Append(7, 7);
  EXPECT_NE(other, range);
  EXPECT_NE(RangeOf({{0, 100, 25}}), RangeOf({{0, 100, 20}}));

  range.DeleteRangeList();
  EXPECT_TRUE(range.Empty());
  EXPECT_EQ(range.ToString(30, kTimeUnitsFrames, 0), "");
  EXPECT_EQ(range.FrameCount(), 0u);
}

}  // namespace
}  // namespace tessary
