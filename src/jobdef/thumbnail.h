#pragma once
// A preset's thumbnail in its file: a block of three lines per row (red, green, blue), each
// line the row's bytes of that channel packed with PackBits and written as lowercase hex.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imageio/rgb_bitmap.h"
#include "support/kivo_stream.h"

namespace tessary {

namespace thumbnail_keyword {
constexpr std::int32_t kBlock = 309;
constexpr std::int32_t kFormatVersion = 4001;
constexpr std::int32_t kWidth = 1322;
constexpr std::int32_t kHeight = 1215;
}  // namespace thumbnail_keyword

// Thumbnails larger than this on either side are not read.
inline constexpr int kMaxThumbnailSide = 1024;
// The most packed bytes one line may hold.
inline constexpr std::size_t kMaxPackedLine = 16960;
// The only thumbnail format there is.
inline constexpr int kThumbnailFormatVersion = 1;

// PackBits: a count byte n of 0 to 127 is followed by n + 1 literal bytes; -127 to -1 by one byte
// that repeats 1 - n times; -128 is passed over. Runs of three or more equal bytes are packed as
// runs, at most 128 bytes each.
std::vector<std::uint8_t> PackBits(const std::vector<std::uint8_t>& bytes);
// Unpacks into exactly `length` bytes: data that ends early leaves zeros, data that runs past
// `length` is cut.
std::vector<std::uint8_t> UnpackBits(const std::vector<std::uint8_t>& packed, std::size_t length);

std::string ToHex(const std::vector<std::uint8_t>& bytes);
// Decodes two-digit hex pairs (either case) up to `maxBytes`; decoding stops at the first pair
// that is not hex.
std::vector<std::uint8_t> FromHex(std::string_view text, std::size_t maxBytes);

// Writes block 309: the format version, then the rows.
void WriteThumbnail(KivoStream& out, const RgbBitmap& picture);
// Reads the rest of block 309 (its header just read) as a picture of the size read before it.
// Nothing for a format other than 1 or a size out of bounds; the block is passed over either way.
std::optional<RgbBitmap> ReadThumbnail(KivoStream& in, const Token& header, int width, int height);

}  // namespace tessary
