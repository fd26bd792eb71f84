/*
 * Stores a preset's picture as text and reads it back. WriteThumbnail walks the rows and, for each
 * row, the red, green and blue channel rows, packing each with PackBits and hex-encoding it as one
 * line. ReadThumbnail undoes this in the same order with FromHex and UnpackBits, taking width and
 * height from the caller because the block holds neither. Reading is bounded at each step: a limit
 * on each side, a byte cap per line and an exact row length.
 */
#include "jobdef/thumbnail.h"

namespace tessary {

std::vector<std::uint8_t> PackBits(const std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t kMaxChunk = 128;
  std::vector<std::uint8_t> packed;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t run = 1;
    while (i + run < bytes.size() && run < kMaxChunk && bytes[i + run] == bytes[i]) ++run;
    if (run >= 3) {
      // For {5,5,5,5,7,8}: the run of 4 gives count 1 - 4 = -3 (0xFD) and then 5; the tail 7,8
      // becomes literal count 1 and then 7,8, so the output is FD 05 01 07 08.
      packed.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(1 - static_cast<int>(run))));
      packed.push_back(bytes[i]);
      i += run;
      continue;
    }
    // Literals up to the next run of three or the chunk limit.
    const std::size_t start = i;
    while (i < bytes.size() && i - start < kMaxChunk) {
      // A pair of equal bytes stays literal; only three in a row end the literal stretch, so that
      // they can be packed as a run.
      if (i + 2 < bytes.size() && bytes[i] == bytes[i + 1] && bytes[i] == bytes[i + 2]) break;
      ++i;
    }
    // The first byte here never starts a run of three, so at least one byte is taken and the count
    // is 0 to 127.
    packed.push_back(static_cast<std::uint8_t>(i - start - 1));
    packed.insert(packed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                  bytes.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return packed;
}

std::vector<std::uint8_t> UnpackBits(const std::vector<std::uint8_t>& packed, std::size_t length) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(length);
  std::size_t i = 0;
  while (i < packed.size() && bytes.size() < length) {
    // The count byte is read as signed, so 0xFD is -3.
    const int n = static_cast<std::int8_t>(packed[i++]);
    if (n >= 0) {
      // Each copy also checks the end of the input, so a count that promises more literals than
      // remain simply stops.
      for (int k = 0; k <= n && i < packed.size() && bytes.size() < length; ++k) bytes.push_back(packed[i++]);
    } else if (n != -128) {
      if (i >= packed.size()) break;
      const std::uint8_t value = packed[i++];
      // -n is at most 127, so one run yields at most 128 bytes.
      for (int k = 0; k < 1 - n && bytes.size() < length; ++k) bytes.push_back(value);
    }
  }
  // Pads a short result with zeros; anything longer was already cut off by the loops.
  bytes.resize(length, 0);
  return bytes;
}

std::string ToHex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0f];
  }
  return text;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<std::uint8_t> FromHex(std::string_view text, std::size_t maxBytes) {
  std::vector<std::uint8_t> bytes;
  // A trailing odd digit is ignored because each step needs two characters.
  for (std::size_t i = 0; i + 1 < text.size() && bytes.size() < maxBytes; i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) break;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

// Width and height are not written here; the reader must get them from elsewhere.
void WriteThumbnail(KivoStream& out, const RgbBitmap& picture) {
  out.Header(thumbnail_keyword::kBlock).Nl();
  out.Label(thumbnail_keyword::kFormatVersion).Int(kThumbnailFormatVersion).Nl();
  for (int y = 0; y < picture.Height(); ++y) {
    for (const RgbBitmap::Channel channel : {RgbBitmap::kRed, RgbBitmap::kGreen, RgbBitmap::kBlue}) {
      out.String(ToHex(PackBits(picture.ChannelRow(y, channel)))).Nl();
    }
  }
  out.EndHeader(thumbnail_keyword::kBlock).Nl();
}

std::optional<RgbBitmap> ReadThumbnail(KivoStream& in, const Token& header, int width, int height) {
  const auto passOver = [&]() -> std::optional<RgbBitmap> {
    in.SkipHeader(header);
    return std::nullopt;
  };
  int version = kThumbnailFormatVersion;
  const std::size_t start = in.Position();
  Token token;
  // The version label is optional. Without it, the stream is rewound and version 1 is assumed; a
  // label whose number does not read gives version 0, and the block is skipped.
  if (in.ReadToken(token) && token.Is(TokenType::Label, thumbnail_keyword::kFormatVersion)) {
    if (!in.ReadInt(version)) version = 0;
  } else {
    in.Seek(start);
  }
  if (version != kThumbnailFormatVersion) return passOver();
  if (width <= 0 || height <= 0 || width > kMaxThumbnailSide || height > kMaxThumbnailSide) return passOver();

  RgbBitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (const RgbBitmap::Channel channel : {RgbBitmap::kRed, RgbBitmap::kGreen, RgbBitmap::kBlue}) {
      // Rows are read by position; the block's end where a row should be ends them early.
      const std::size_t lineStart = in.Position();
      if (!in.ReadToken(token) || token.type != TokenType::Line) {
        in.Seek(lineStart);
        // Setting y to height also ends the outer loop after this break; rows not read keep
        // whatever the new picture holds.
        y = height;
        break;
      }
      const std::vector<std::uint8_t> packed = FromHex(token.text, kMaxPackedLine);
      // FromHex caps the line at kMaxPackedLine bytes and UnpackBits makes it exactly width bytes,
      // so a short or long line never changes the row's size.
      picture.SetChannelRow(y, channel, UnpackBits(packed, static_cast<std::size_t>(width)));
    }
  }
  const std::size_t end = in.Position();
  // The end header is taken only if it comes next; otherwise the stream stays just after the last
  // row read.
  if (!in.ReadToken(token) || !token.Is(TokenType::EndHeader, thumbnail_keyword::kBlock)) in.Seek(end);
  return picture;
}

}  // namespace tessary
