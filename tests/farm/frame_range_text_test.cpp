#include "farm/frame_range_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tessary {
namespace {

constexpr std::uint32_t kMaxFrame = 4294967295u;

TEST(FrameRangeTextTest, NormalisingMakesCommaSeparatedItems) {
  struct Case {
    const char* text;
    const char* normalized;
  };
  const std::vector<Case> cases = {
      {"1-5,3", "1-5,3"},
      {"1 2 3", "1,2,3"},
      {"5-1", "5-1"},
      {"1-9s,2", "1-9s1,2"},   // a missing step before a separator is 1
      {"1-9s", "1-9s"},        // at the very end it stays missing
      {"1-5 7-9", "1-5,7,9"},  // a blank does not allow the next dash
      {"1-5 s12", "1-5s1,2"},  // the step's second digit after a blank starts an item
      {"39 - 80 s 2", "39-80s2"},
      {"1-30, 32, 34, 37, 39-80s2, 100", "1-30,32,34,37,39-80s2,100"},
      {"  ,, 1,,2 ,", "1,2"},
      {"1--2", "1-2"},
      {"-5", "5"},
      {"1-5x7", "1-5,7"},
      {"5s2", "5,2"},  // "s" without a range ends the item
      {"1-5S3", "1-5S3"},
      {"1 ,23", "1,2,3"},  // a blank before a comma is still counted at the next digit
      {"", ""},
      {"abc -,s", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NormalizeRangeText(c.text), c.normalized);
  }
}

TEST(FrameRangeTextTest, AnyTextNormalisesWithoutTrouble) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += static_cast<char>(i * 7919 % 256);
  const std::string normalized = NormalizeRangeText(text);
  for (const char c : normalized) EXPECT_NE(std::string("0123456789-sS,").find(c), std::string::npos);
  ReadRangeItems(normalized);  // reads whatever came out
}

TEST(FrameRangeTextTest, ItemsAreReadOrLeftOut) {
  struct Case {
    const char* normalized;
    std::vector<FrameWalk> items;
  };
  const std::vector<Case> cases = {
      {"1-5,3", {{1, 5, 1}, {3, 3, 1}}},
      {"10-1s3", {{10, 1, 3}}},
      {"1-9s1,2", {{1, 9, 1}, {2, 2, 1}}},
      {"1-9s", {}},
      {"1-", {}},
      {"1-5s0", {{1, 5, 1}}},
      {"7s2", {{7, 7, 1}}},
      {"4294967295", {{kMaxFrame, kMaxFrame, 1}}},
      {"4294967296,3", {{3, 3, 1}}},
      {"1-99999999999999999999999", {}},
      {"0-10s99999999999999999999", {{0, 10, 4294967296u}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.normalized);
    EXPECT_EQ(ReadRangeItems(c.normalized), c.items);
  }
}

TEST(FrameRangeTextTest, WalksStopAtTheirLastFrame) {
  const auto walked = [](const FrameWalk& walk) {
    std::vector<std::uint32_t> numbers;
    walk.ForEach([&](std::uint32_t n) { numbers.push_back(n); });
    EXPECT_EQ(numbers.size(), walk.Count());
    for (const std::uint32_t n : numbers) EXPECT_TRUE(walk.Contains(n));
    return numbers;
  };
  EXPECT_EQ(walked({10, 1, 3}), (std::vector<std::uint32_t>{10, 7, 4, 1}));
  EXPECT_EQ(walked({1, 10, 4}), (std::vector<std::uint32_t>{1, 5, 9}));
  EXPECT_EQ(walked({3, 3, 1}), (std::vector<std::uint32_t>{3}));
  EXPECT_EQ(walked({0, kMaxFrame, 2147483648u}), (std::vector<std::uint32_t>{0, 2147483648u}));
  EXPECT_EQ(walked({kMaxFrame - 1, kMaxFrame, 1}), (std::vector<std::uint32_t>{kMaxFrame - 1, kMaxFrame}));
  EXPECT_EQ(walked({kMaxFrame, 0, 4294967296u}), (std::vector<std::uint32_t>{kMaxFrame}));
  EXPECT_FALSE((FrameWalk{1, 10, 4}).Contains(4));
  EXPECT_FALSE((FrameWalk{10, 1, 3}).Contains(11));
}

TEST(FrameRangeTextTest, RunsOfFrameNumbersBecomeText) {
  struct Case {
    std::vector<std::uint32_t> numbers;
    const char* text;
  };
  const std::vector<Case> cases = {
      {{1, 2, 3, 4, 10, 12, 14, 20}, "1-4s1,10-14s2,20"},
      {{1, 2, 3, 4, 5, 3}, "1-5s1,3"},
      {{5, 4, 3, 2, 1}, "5,4,3,2,1"},  // runs only go upward
      {{}, ""},
      {{7}, "7"},
      {{1, 2}, "1,2"},
      {{0, 5, 10, 15}, "0-15s5"},
      {{0, 6, 12}, "0,6,12"},  // steps above 5 are not looked for
      {{1, 3, 5, 6, 7, 8}, "1-5s2,6-8s1"},
      {{3, 3, 3}, "3,3,3"},
      // Large frame numbers keep compact runs, and the largest does not wrap to 0.
      {{40000, 40001, 40002}, "40000-40002s1"},
      {{4294967293u, 4294967294u, 4294967295u, 0, 1}, "4294967293-4294967295s1,0,1"},
      {{2147483647u, 2147483648u, 2147483649u}, "2147483647-2147483649s1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FrameRunsText(c.numbers), c.text);
  }
}

}  // namespace
}  // namespace tessary
