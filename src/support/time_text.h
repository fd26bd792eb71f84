#pragma once
// Texts of times: elapsed times, local dates, and settings times and frame numbers in the three
// "Time Units" formats.
//
// "Time Units" formats (any other value counts as frames elapsed):
//   0 SMPTE time code, written "MM:SS:FF": minutes (at least two digits, never wrapped into
//     hours), seconds (two digits) and frames within the second (at least two digits), so at
//     30 fps frame 75 is "00:02:15" and frame 108000 is "60:00:00". Read with one to four fields
//     separated by ":": "FF", "SS:FF", "MM:SS:FF" or "HH:MM:SS:FF". A field may exceed its usual
//     range ("00:90:00" is 90 seconds); the total counts.
//   1 frames elapsed: the frame number itself, "0" is the first frame.
//   2 cel number: the frame number plus 1, "1" is the first frame.
// Frames per second of 0 or less count as 1 everywhere.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/time.h"

namespace tessary {

inline constexpr int kTimeUnitsSmpte = 0;
inline constexpr int kTimeUnitsFrames = 1;
inline constexpr int kTimeUnitsCels = 2;

// An elapsed time as hours, ":" minutes (2 digits), ":" seconds (2 digits); hours are not
// wrapped into days. Flag 1 right-aligns the hours in a field of 2 characters, the form shown
// everywhere in the server: 0 gives " 0:00:00", 75 gives " 0:01:15", 360000 gives "100:00:00".
// Flag 0 leaves the hours unpadded: "0:01:15". A negative time gets "-" before the hours and
// the sign counts in the field: -75 gives "-0:01:15", -36000 gives "-10:00:00".
std::string FormatTime(std::int64_t seconds, int flags);

// A moment in local time through strftime conversions. "%#" before a numeric conversion
// ("%#I", "%#H", "%#d", "%#m", "%#M", "%#S", ...) drops its leading zeros, keeping one digit, on
// every platform; on other conversions "#" is ignored. Empty when the moment has no local time.
// The time zone is the one last loaded by tzset().
std::string FormatLocalTime(CTime time, std::string_view format);

// The frame a settings time falls on: ticks / 135000.0 * fps + 0.5, rounded down (for times from
// 0 on, the same as truncated); saturated at the ends of the 64-bit range.
std::int64_t TimeToFrame(Time time, int fps);
// The start of a frame: frame * 135000 / fps ticks, rounded to the nearest tick (halves away
// from zero); none when that does not fit a Time.
std::optional<Time> FrameToTime(std::int64_t frame, int fps);

// A frame number as text in a "Time Units" format; negative frames get a leading "-" (SMPTE:
// before the time code of the magnitude; frames and cels: the signed number).
std::string FrameToText(std::int64_t frame, int fps, int timeFormat);
// The inverse: an optional "-", then digits (and for SMPTE ":" between fields); nothing else,
// no blanks. Any length is read in one pass; none when unreadable or beyond the 64-bit range.
std::optional<std::int64_t> TextToFrame(std::string_view text, int fps, int timeFormat);

// A settings time as the text of the frame it falls on.
std::string TimeToString(Time time, int fps, int timeFormat);
// The inverse: the start time of the frame the text names. Blanks around the text are ignored.
// None when the text is unreadable or its time does not fit.
std::optional<Time> ParseTimeText(std::string_view text, int fps, int timeFormat);

}  // namespace tessary
