/*
 * Checks the time helpers: FormatTime for signed second counts, FormatLocalTime with
 * strftime-style forms plus a # flag that drops leading zeros, conversion between ticks and frames
 * at a frame rate, and writing and reading time texts in the SMPTE, frame and cel formats. Here
 * 135000 ticks make one second, so one frame at 30 fps is 4500 ticks. The round-trip tests tie
 * TimeToString, FrameToText, ParseTimeText and TextToFrame together, so each reads back what the
 * others write. The local-time tests pin TZ to UTC through a fixture that restores the previous
 * value afterwards.
 */
#include "support/time_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tessary {
namespace {

struct FormatTimeCase {
  std::int64_t seconds;
  const char* padded;    // flags 1
  const char* unpadded;  // flags 0
};

TEST(FormatTimeTest, WritesHoursMinutesAndSeconds) {
  // With flags 1 the hours are padded to two characters with a blank. A minus sign takes that
  // blank's place, and hours of three or more digits are not cut. The int64 minimum must format
  // without wrapping, giving 2562047788015215 hours, 30 minutes and 8 seconds.
  const std::vector<FormatTimeCase> cases = {
      {0, " 0:00:00", "0:00:00"},
      {59, " 0:00:59", "0:00:59"},
      {60, " 0:01:00", "0:01:00"},
      {75, " 0:01:15", "0:01:15"},
      {3599, " 0:59:59", "0:59:59"},
      {3600, " 1:00:00", "1:00:00"},
      {36000, "10:00:00", "10:00:00"},
      {360000, "100:00:00", "100:00:00"},
      {-75, "-0:01:15", "-0:01:15"},
      {-3661, "-1:01:01", "-1:01:01"},
      {-36000, "-10:00:00", "-10:00:00"},
      {std::numeric_limits<std::int64_t>::min(), "-2562047788015215:30:08", "-2562047788015215:30:08"},
  };
  for (const FormatTimeCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(FormatTime(c.seconds, 1), c.padded);
    EXPECT_EQ(FormatTime(c.seconds, 0), c.unpadded);
  }
}

// Local times are checked in UTC so the expected texts hold on every machine.
class FormatLocalTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records whether TZ was set at all, so TearDown can unset it rather than leave it empty.
    if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
    setenv("TZ", "UTC", 1);
    // tzset makes the C library reread TZ after the change.
    tzset();
  }
  void TearDown() override {
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> savedTz_;
};

struct LocalTimeCase {
  CTime time;
  const char* eventForm;   // "%m/%d/%Y %I:%M %p"
  const char* recordForm;  // "%m/%d/%Y %#I:%M %p"
  const char* exportForm;  // "%m/%d/%Y %#H:%M:%S"
};

TEST_F(FormatLocalTimeTest, WritesTheServerDateForms) {
  const std::vector<LocalTimeCase> cases = {
      {1709629624, "03/05/2024 09:07 AM", "03/05/2024 9:07 AM", "03/05/2024 9:07:04"},   // 09:07:04
      {1709643909, "03/05/2024 01:05 PM", "03/05/2024 1:05 PM", "03/05/2024 13:05:09"},  // 13:05:09
      {1709596980, "03/05/2024 12:03 AM", "03/05/2024 12:03 AM", "03/05/2024 0:03:00"},  // 00:03:00
      {1732571130, "11/25/2024 09:45 PM", "11/25/2024 9:45 PM", "11/25/2024 21:45:30"},  // 21:45:30
      {0, "01/01/1970 12:00 AM", "01/01/1970 12:00 AM", "01/01/1970 0:00:00"},
  };
  for (const LocalTimeCase& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(FormatLocalTime(c.time, "%m/%d/%Y %I:%M %p"), c.eventForm);
    EXPECT_EQ(FormatLocalTime(c.time, "%m/%d/%Y %#I:%M %p"), c.recordForm);
    EXPECT_EQ(FormatLocalTime(c.time, "%m/%d/%Y %#H:%M:%S"), c.exportForm);
  }
}

TEST_F(FormatLocalTimeTest, HashDropsLeadingZerosOfNumbersOnly) {
  const CTime nineAm = 1709629624;    // 2024-03-05 09:07:04
  const CTime onePm = 1709643909;     // 2024-03-05 13:05:09
  const CTime midnight = 1709596980;  // 2024-03-05 00:03:00
  EXPECT_EQ(FormatLocalTime(nineAm, "%#I|%#H|%I|%H"), "9|9|09|09");
  EXPECT_EQ(FormatLocalTime(onePm, "%#I|%#H|%I|%H"), "1|13|01|13");
  EXPECT_EQ(FormatLocalTime(midnight, "%#I|%#H|%I|%H"), "12|0|12|00");
  // %#j gives day 65 for March 5 in a leap year: 31 + 29 + 5.
  EXPECT_EQ(FormatLocalTime(nineAm, "%#d/%#m %#M:%#S %#j"), "5/3 7:4 65");
  EXPECT_EQ(FormatLocalTime(midnight, "%#M:%#S"), "3:0");
  // "#" on a text conversion changes nothing; "%%" and an unfinished "%" stay text.
  EXPECT_EQ(FormatLocalTime(nineAm, "%#p %b 100%% %#"), "AM Mar 100% %#");
  EXPECT_EQ(FormatLocalTime(nineAm, ""), "");
}

TEST(TimeFrameTest, ConvertsBetweenTicksAndFrames) {
  // TimeToFrame rounds to the nearest frame: at 30 fps 2249 ticks is just under half of 4500 and
  // gives 0, while 2250 gives 1.
  EXPECT_EQ(TimeToFrame(Time{0}, 30), 0);
  EXPECT_EQ(TimeToFrame(Time{135000}, 30), 30);
  EXPECT_EQ(TimeToFrame(Time{2249}, 30), 0);  // half a frame is 2250 ticks at 30 fps
  EXPECT_EQ(TimeToFrame(Time{2250}, 30), 1);
  EXPECT_EQ(TimeToFrame(Time{-22500}, 30), -5);
  EXPECT_EQ(TimeToFrame(Time{2147445000}, 30), 477210);
  // A frame rate of 0 counts one frame per 135000 ticks, that is, one per second.
  EXPECT_EQ(TimeToFrame(Time{135000 * 7}, 0), 7);
  const int hugeFps = std::numeric_limits<int>::max();
  // With a huge rate each frame is far under one tick. The extreme tick counts must come back as
  // the int64 limits rather than wrapping.
  EXPECT_EQ(TimeToFrame(Time{std::numeric_limits<std::int64_t>::max()}, hugeFps),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(TimeToFrame(Time{std::numeric_limits<std::int64_t>::min()}, hugeFps),
            std::numeric_limits<std::int64_t>::min());

  EXPECT_EQ(FrameToTime(1, 30), Time{4500});
  EXPECT_EQ(FrameToTime(1, 24), Time{5625});
  // 135000 / 7 = 19285.71 rounds to 19286. Three frames give 57857 and not 3 × 19286 = 57858, so
  // the exact product is rounded once, not a rounded step multiplied.
  EXPECT_EQ(FrameToTime(1, 7), Time{19286});  // 19285.71
  EXPECT_EQ(FrameToTime(3, 7), Time{57857});  // 57857.14
  EXPECT_EQ(FrameToTime(-1, 7), Time{-19286});
  // At 270000 fps one frame is exactly half a tick, which rounds up to 1.
  EXPECT_EQ(FrameToTime(1, 270000), Time{1});  // exactly half a tick rounds away from zero
  EXPECT_EQ(FrameToTime(7, 0), Time{135000 * 7});
  // When the tick count cannot hold the frame, the result is nullopt.
  EXPECT_EQ(FrameToTime(std::numeric_limits<std::int64_t>::max(), 30), std::nullopt);
}

struct TimeTextCase {
  std::int64_t ticks;
  int fps;
  const char* smpte;
  const char* frames;
  const char* cels;
};

TEST(TimeTextTest, WritesSettingsTimesInTheThreeFormats) {
  // SMPTE text is minutes:seconds:frames, and minutes are not folded into hours. For example,
  // 337500 ticks at 30 fps is 75 frames, which is 2 seconds and 15 frames, written 00:02:15. A cel
  // is the frame plus one, so frame -5 is cel -4, and a negative SMPTE time puts its sign before
  // the whole text.
  const std::vector<TimeTextCase> cases = {
      {0, 30, "00:00:00", "0", "1"},
      {337500, 30, "00:02:15", "75", "76"},
      {135000 * 3600, 24, "60:00:00", "86400", "86401"},
      {2147445000, 30, "265:07:00", "477210", "477211"},
      {5625 * 999, 24, "00:41:15", "999", "1000"},
      {1000, 1000, "00:00:07", "7", "8"},  // 7.4 frames
      {135000 * 65, 0, "01:05:00", "65", "66"},
      {-22500, 30, "-00:00:05", "-5", "-4"},
  };
  for (const TimeTextCase& c : cases) {
    SCOPED_TRACE(c.ticks);
    EXPECT_EQ(TimeToString(Time{c.ticks}, c.fps, kTimeUnitsSmpte), c.smpte);
    EXPECT_EQ(TimeToString(Time{c.ticks}, c.fps, kTimeUnitsFrames), c.frames);
    EXPECT_EQ(TimeToString(Time{c.ticks}, c.fps, kTimeUnitsCels), c.cels);
    EXPECT_EQ(TimeToString(Time{c.ticks}, c.fps, 7), c.frames);  // unknown formats count as frames
  }
}

TEST(TimeTextTest, ParsedTextNamesTheSameFrameInEveryFormat) {
  const std::vector<std::int64_t> frames = {0, 1, 23, 24, 29, 30, 59, 12345, 108000, 477210, -1, -75};
  for (const int fps : {1, 7, 24, 25, 30, 60, 1000}) {
    for (const int timeFormat : {kTimeUnitsSmpte, kTimeUnitsFrames, kTimeUnitsCels}) {
      for (const std::int64_t frame : frames) {
        const std::string text = FrameToText(frame, fps, timeFormat);
        SCOPED_TRACE(text + " fps " + std::to_string(fps) + " format " + std::to_string(timeFormat));
        // For every rate and format, the text written for a frame must read back to that frame.
        // Its parsed time must map to the same frame, and writing that time again must reproduce
        // the text.
        EXPECT_EQ(TextToFrame(text, fps, timeFormat), frame);
        const std::optional<Time> time = ParseTimeText(text, fps, timeFormat);
        ASSERT_TRUE(time.has_value());
        EXPECT_EQ(TimeToFrame(*time, fps), frame);
        EXPECT_EQ(TimeToString(*time, fps, timeFormat), text);
      }
    }
  }
}

TEST(TimeTextTest, TimesBetweenFramesReadBackAsTheirFrame) {
  for (const int fps : {1, 24, 30, 1000}) {
    for (const std::int64_t ticks : {0, 1, 2249, 2250, 67499, 135001, 2147444999, 2147445000}) {
      for (const int timeFormat : {kTimeUnitsSmpte, kTimeUnitsFrames, kTimeUnitsCels}) {
        const std::string text = TimeToString(Time{ticks}, fps, timeFormat);
        SCOPED_TRACE(text);
        const std::optional<Time> time = ParseTimeText(text, fps, timeFormat);
        ASSERT_TRUE(time.has_value());
        EXPECT_EQ(TimeToFrame(*time, fps), TimeToFrame(Time{ticks}, fps));
        // A time between frames may read back as a different tick count, but within half a frame
        // plus one tick and on the same frame.
        EXPECT_LE(std::abs(time->ticks - ticks), 135000 / fps / 2 + 1);
      }
    }
  }
}

TEST(TimeTextTest, ReadsEveryTimeCodeFieldCountAndBlanksAround) {
  const Time frame75 = *FrameToTime(75, 30);
  // At 30 fps each text names frame 75. One number is frames, two fields are seconds:frames, three
  // are minutes:seconds:frames, and four add hours in front. Fields need no zero padding, and
  // blanks around the text are trimmed. 0:1:45 shows that a frames field above the rate carries
  // over: 1 second and 45 frames is 75 frames.
  for (const char* text : {"75", "02:15", "00:02:15", "00:00:02:15", "0:2:15", "  00:02:15\t", "0:1:45"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseTimeText(text, 30, kTimeUnitsSmpte), frame75);
  }
  EXPECT_EQ(ParseTimeText(" 75 ", 30, kTimeUnitsFrames), frame75);
  // A cel number is one above the frame, so cel 76 is frame 75.
  EXPECT_EQ(ParseTimeText("76", 30, kTimeUnitsCels), frame75);
  // Four fields at 24 fps: one hour is 3600 seconds' worth of ticks.
  EXPECT_EQ(ParseTimeText("01:00:00:00", 24, kTimeUnitsSmpte), Time{135000 * 3600});
}

TEST(TimeTextTest, RefusesUnreadableText) {
  struct Case {
    const char* text;
    int timeFormat;
  };
  // Refused: empty or blank text, non-digits, colons outside SMPTE, inner blanks, a plus sign, a
  // doubled or lone minus, five fields, an empty field, a unit suffix, and numbers that overflow
  // 64 bits either as frames or once turned into ticks.
  const std::vector<Case> cases = {
      {"", kTimeUnitsFrames},
      {"   ", kTimeUnitsSmpte},
      {"abc", kTimeUnitsFrames},
      {"1:2", kTimeUnitsFrames},
      {"1:2", kTimeUnitsCels},
      {"12 3", kTimeUnitsFrames},
      {"+5", kTimeUnitsFrames},
      {"--5", kTimeUnitsFrames},
      {"-", kTimeUnitsFrames},
      {"1:2:3:4:5", kTimeUnitsSmpte},
      {"1::2", kTimeUnitsSmpte},
      {":", kTimeUnitsSmpte},
      {"5s", kTimeUnitsFrames},
      {"99999999999999999999", kTimeUnitsFrames},
      // Fits 64 bits as a frame count but not as ticks.
      {"9223372036854775807", kTimeUnitsFrames},
      {"99999999999:00:00:00", kTimeUnitsSmpte},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseTimeText(c.text, 30, c.timeFormat), std::nullopt);
  }
  // TextToFrame does not go through ticks, so the int64 maximum still fits here while one more
  // overflows. A field of 100000 digits is refused as well.
  EXPECT_EQ(TextToFrame("9223372036854775807", 30, kTimeUnitsFrames),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(TextToFrame("9223372036854775808", 30, kTimeUnitsFrames), std::nullopt);
  EXPECT_EQ(TextToFrame(std::string(100000, '7'), 30, kTimeUnitsSmpte), std::nullopt);
}

}  // namespace
}  // namespace tessary
