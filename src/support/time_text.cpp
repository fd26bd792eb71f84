/*
 * Converts between settings times, frame numbers and their texts in the three "Time Units"
 * formats, and formats elapsed times and local dates. Reading goes ParseTimeText, TextToFrame,
 * FrameToTime; writing goes TimeToString, TimeToFrame, FrameToText. Frame magnitudes travel as
 * unsigned 64-bit values, so the most negative frame and the overflow checks need no signed
 * overflow. FormatLocalTime hands each strftime conversion over alone so that it can handle "#"
 * itself.
 */
#include "support/time_text.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace tessary {

namespace {

// The limit both parsers get from TextToFrame, so a parsed magnitude always fits a signed frame.
constexpr std::uint64_t kInt64Max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// Any value other than SMPTE or cels becomes frames, so the switches below see only three formats.
int NormalTimeFormat(int timeFormat) {
  return (timeFormat == kTimeUnitsSmpte || timeFormat == kTimeUnitsCels) ? timeFormat : kTimeUnitsFrames;
}

std::uint64_t Magnitude(std::int64_t value) {
  // Through unsigned arithmetic so that the most negative value has a magnitude too.
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A run of decimal digits, at most `limit`; none when empty, not all digits or too large.
std::optional<std::uint64_t> ParseDigits(std::string_view text, std::uint64_t limit) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checks before multiplying so that value * 10 + digit never passes the limit. With limit
    // 2^63-1 and value 922337203685477580, digit 7 is accepted (exactly the limit) but digit 8 is
    // refused.
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// "FF", "SS:FF", "MM:SS:FF" or "HH:MM:SS:FF" in frames, at most `limit`.
std::optional<std::uint64_t> ParseTimecode(std::string_view text, int fps, std::uint64_t limit) {
  const auto framesPerSecond = static_cast<std::uint64_t>(UsableFps(fps));
  // Units counted from the right: frames, seconds, minutes, hours.
  const std::uint64_t unitOfField[] = {1, framesPerSecond, framesPerSecond * 60, framesPerSecond * 3600};
  std::string_view fields[4];
  std::size_t fieldCount = 0;
  std::size_t start = 0;
  // The loop runs up to text.size() inclusive so that the end of the text closes the last field. A
  // fifth field is refused. Empty fields (":5", "1::2") fail later in ParseDigits.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ':') continue;
    if (fieldCount == 4) return std::nullopt;
    fields[fieldCount++] = text.substr(start, i - start);
    start = i + 1;
  }
  std::uint64_t total = 0;
  for (std::size_t k = 0; k < fieldCount; ++k) {
    const std::optional<std::uint64_t> field = ParseDigits(fields[k], limit);
    if (!field) return std::nullopt;
    // Fields align from the right, so at 30 fps "1:02:03" is 1*1800 + 2*30 + 3 = 1863 frames. The
    // check below refuses any product that would push the total past the limit.
    const std::uint64_t unit = unitOfField[fieldCount - 1 - k];
    if (*field != 0 && unit > (limit - total) / *field) return std::nullopt;
    total += *field * unit;
  }
  return total;
}

// Frames are split into whole seconds and the rest, then seconds into minutes and seconds: at 25
// fps frame 1501 gives "01:00:01".
std::string Timecode(std::uint64_t frame, int fps) {
  const auto framesPerSecond = static_cast<std::uint64_t>(UsableFps(fps));
  const std::uint64_t seconds = frame / framesPerSecond;
  char text[64];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60),
                static_cast<unsigned long long>(frame % framesPerSecond));
  return text;
}

// The strftime conversions that write a number.
bool IsNumericConversion(char conversion) {
  // Only these letters are stripped; others such as %a or %p keep their text.
  return std::string_view("CdegGHIjklmMSuUVwWyY").find(conversion) != std::string_view::npos;
}

std::string FormatOneConversion(const std::string& conversion, const std::tm& local) {
  char text[256];
  // strftime answers 0 when the result is empty or does not fit 256 bytes, so such a conversion
  // adds nothing.
  const std::size_t length = std::strftime(text, sizeof text, conversion.c_str(), &local);
  return std::string(text, length);
}

// "09" gives "9", " 5" gives "5", "00" gives "0".
void StripLeadingZeros(std::string& number) {
  std::size_t drop = 0;
  // Stops one character before the end and only while a digit follows, so "0" survives and a
  // padding blank before a digit goes too.
  while (drop + 1 < number.size() && (number[drop] == '0' || number[drop] == ' ') &&
         IsDigit(number[drop + 1]))
    ++drop;
  number.erase(0, drop);
}

}  // namespace

std::string FormatTime(std::int64_t seconds, int flags) {
  // Every field comes from the magnitude, so a negative time shows one "-" and no signs in minutes
  // or seconds.
  const std::uint64_t magnitude = Magnitude(seconds);
  std::string text = (seconds < 0 ? "-" : "") + std::to_string(magnitude / 3600);
  if ((flags & 1) != 0 && text.size() < 2) text.insert(0, 2 - text.size(), ' ');
  char minutesAndSeconds[32];
  std::snprintf(minutesAndSeconds, sizeof minutesAndSeconds, ":%02u:%02u",
                static_cast<unsigned>(magnitude / 60 % 60), static_cast<unsigned>(magnitude % 60));
  return text + minutesAndSeconds;
}

std::string FormatLocalTime(CTime time, std::string_view format) {
  const auto moment = static_cast<std::time_t>(time);
  // A moment that does not survive the trip through time_t gives an empty text rather than a wrong
  // date.
  if (static_cast<CTime>(moment) != time) return {};
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &moment) != 0) return {};
#else
  if (localtime_r(&moment, &local) == nullptr) return {};
#endif
  // Each conversion is formatted alone, so "#" can be handled here rather than by a strftime
  // that may not know it.
  std::string out;
  std::size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      out += format[i++];
      continue;
    }
    std::size_t next = i + 1;
    const bool withoutZeros = next < format.size() && format[next] == '#';
    if (withoutZeros) ++next;
    std::string conversion = "%";
    // E and O modifiers stay with their letter, so "%#Od" reaches strftime as "%Od" and is still
    // stripped.
    if (next < format.size() && (format[next] == 'E' || format[next] == 'O')) conversion += format[next++];
    if (next >= format.size()) {  // an unfinished conversion at the end stays as text
      out.append(format.substr(i));
      break;
    }
    conversion += format[next];
    std::string piece = FormatOneConversion(conversion, local);
    // The numeric test looks at the letter after any modifier.
    if (withoutZeros && IsNumericConversion(format[next])) StripLeadingZeros(piece);
    out += piece;
    i = next + 1;
  }
  return out;
}

std::int64_t TimeToFrame(Time time, int fps) {
  // Floor rather than truncation, so that times before 0 round to the nearest frame too.
  const double frame = std::floor(static_cast<double>(time.ticks) / 135000.0 * UsableFps(fps) + 0.5);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  if (frame >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (frame <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(frame);
}

std::optional<Time> FrameToTime(std::int64_t frame, int fps) {
  const auto framesPerSecond = static_cast<std::uint64_t>(UsableFps(fps));
  const std::uint64_t magnitude = Magnitude(frame);
  // Bounds the magnitude so that magnitude * 2 * 135000 cannot overflow. Doubling the numerator
  // and adding framesPerSecond over 2 * framesPerSecond rounds halves up: at 7 fps frame 1 gives
  // 270007 / 14 = 19286 ticks.
  if (magnitude > kInt64Max / (2 * Time::kTicksPerSecond)) return std::nullopt;
  const std::uint64_t ticks =
      (magnitude * 2 * Time::kTicksPerSecond + framesPerSecond) / (2 * framesPerSecond);
  const auto signedTicks = static_cast<std::int64_t>(ticks);
  // Rounding the magnitude and then restoring the sign makes halves round away from zero for
  // negative frames.
  return Time{frame < 0 ? -signedTicks : signedTicks};
}

std::string FrameToText(std::int64_t frame, int fps, int timeFormat) {
  switch (NormalTimeFormat(timeFormat)) {
    case kTimeUnitsSmpte:
      // The sign goes before the whole time code, which is built from the magnitude.
      return (frame < 0 ? "-" : "") + Timecode(Magnitude(frame), fps);
    case kTimeUnitsCels:
      // Counted in unsigned arithmetic so that the largest frame has a cel number too.
      return frame < 0 ? std::to_string(frame + 1) : std::to_string(static_cast<std::uint64_t>(frame) + 1);
    default:
      return std::to_string(frame);
  }
}

std::optional<std::int64_t> TextToFrame(std::string_view text, int fps, int timeFormat) {
  // Only one leading "-" is taken; a second one makes the digits fail to parse.
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const int format = NormalTimeFormat(timeFormat);
  const std::optional<std::uint64_t> magnitude =
      format == kTimeUnitsSmpte ? ParseTimecode(text, fps, kInt64Max) : ParseDigits(text, kInt64Max);
  if (!magnitude) return std::nullopt;
  std::int64_t frame = static_cast<std::int64_t>(*magnitude);
  if (negative) frame = -frame;
  // Cel text "1" gives frame 0, and "-3" gives -4, which FrameToText writes back as "-3".
  if (format == kTimeUnitsCels) frame -= 1;  // cannot overflow: frame is at least -(2^63 - 1)
  return frame;
}

std::string TimeToString(Time time, int fps, int timeFormat) {
  return FrameToText(TimeToFrame(time, fps), fps, timeFormat);
}

std::optional<Time> ParseTimeText(std::string_view text, int fps, int timeFormat) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  const std::optional<std::int64_t> frame = TextToFrame(text, fps, timeFormat);
  if (!frame) return std::nullopt;
  // The text names a frame whose start time is answered: at 30 fps "15" gives (4050000 + 30) / 60
  // = 67500 ticks.
  return FrameToTime(*frame, fps);
}

}  // namespace tessary
