/*
 * Tests run-length packing of byte rows, the hex text of bytes, and the Thumbnail block that uses
 * both. In the packed form, a header byte from 0 to 127 is followed by that many plus one literal
 * bytes, and a header from -1 to -127 is followed by one byte repeated 1-n times. A thumbnail is
 * written and read back at a size the caller gives. Blocks with another version, a bad size or
 * damaged rows must still be read to their end.
 */
#include "jobdef/thumbnail.h"

#include <gtest/gtest.h>

#include <random>

namespace tessary {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Repeat(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

// i * 7 + 1 modulo 256 takes 256 different values, so no two of these bytes are equal and the
// packer finds no run.
Bytes Distinct(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(PackBits, TheClassicExample) {
  // The example of Apple's technical note on PackBits.
  const Bytes unpacked = {0xAA, 0xAA, 0xAA, 0x80, 0x00, 0x2A, 0xAA, 0xAA, 0xAA, 0xAA, 0x80, 0x00,
                          0x2A, 0x22, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  // Trace: 0xFE is -2, a run of 3; 0x02 gives 3 literals; 0xFD is a run of 4; 0x03 gives 4
  // literals; 0xF7 is a run of 10. That makes 3+3+4+4+10 = 24 bytes.
  const Bytes packed = {0xFE, 0xAA, 0x02, 0x80, 0x00, 0x2A, 0xFD, 0xAA,
                        0x03, 0x80, 0x00, 0x2A, 0x22, 0xF7, 0xAA};
  EXPECT_EQ(PackBits(unpacked), packed);
  EXPECT_EQ(UnpackBits(packed, unpacked.size()), unpacked);
}

TEST(PackBits, RunsAndLiteralsAtTheLimitOf128) {
  struct Case {
    const char* what;
    Bytes input;
    Bytes packed;
  };
  const Bytes literal128 = Distinct(128);
  // One header covers at most 128 bytes. So 129 equal bytes become a run of 128 plus one literal,
  // 130 become a run plus two literals, and 131 become a run plus a run of 3. Two equal bytes stay
  // inside a literal.
  const Case cases[] = {
      {"run of 128", Repeat(128, 5), {0x81, 5}},
      {"run of 129", Repeat(129, 5), {0x81, 5, 0x00, 5}},
      {"run of 130", Repeat(130, 5), {0x81, 5, 0x01, 5, 5}},
      {"run of 131", Repeat(131, 5), {0x81, 5, 0xFE, 5}},
      {"128 literals", literal128, Join({{0x7F}, literal128})},
      {"129 literals", Distinct(129), Join({{0x7F}, literal128, {0x00, Distinct(129)[128]}})},
      {"pairs stay literal", {1, 1, 2, 2, 3}, {0x04, 1, 1, 2, 2, 3}},
      {"one byte", {9}, {0x00, 9}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackBits(c.input), c.packed) << c.what;
    EXPECT_EQ(UnpackBits(c.packed, c.input.size()), c.input) << c.what;
  }
}

TEST(PackBits, RandomRowsRoundTrip) {
  // A fixed seed keeps the 200 rows the same on every run.
  std::mt19937 random(42);
  for (int round = 0; round < 200; ++round) {
    Bytes row(random() % 700);
    // Few values, so runs of every length occur.
    for (auto& byte : row) byte = static_cast<std::uint8_t>(random() % 3);
    ASSERT_EQ(UnpackBits(PackBits(row), row.size()), row);
  }
}

// The output always has the asked length: short data leaves zeros, and a longer run is cut at the
// end of the row.
TEST(PackBits, UnpackingAnyDataGivesExactlyTheLength) {
  EXPECT_EQ(UnpackBits({0x80, 0x00, 0x41}, 1), (Bytes{0x41}));  // -128 is passed over
  EXPECT_EQ(UnpackBits({0x03, 1, 2}, 4), (Bytes{1, 2, 0, 0}));  // literal cut short by the data
  EXPECT_EQ(UnpackBits({0xF0, 7}, 3), (Bytes{7, 7, 7}));        // a run longer than the row
  EXPECT_EQ(UnpackBits({0xFF}, 2), (Bytes{0, 0}));              // a run without its byte
}

// FromHex reads either case, stops at the first pair that is not hex or at the byte limit, and
// drops an odd last digit.
TEST(Hex, LowercasePairs) {
  EXPECT_EQ(ToHex({0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");
  EXPECT_EQ(FromHex("000FA0ff", 100), (Bytes{0x00, 0x0f, 0xa0, 0xff}));
  EXPECT_EQ(FromHex("0a0bzz0c", 100), (Bytes{0x0a, 0x0b}));
  EXPECT_EQ(FromHex("0a0b0c", 2), (Bytes{0x0a, 0x0b}));
  EXPECT_EQ(FromHex("0a0", 100), (Bytes{0x0a}));
}

// Blue gives long runs in each half while red climbs about 1.7 per pixel, so rows hold both runs
// and literals.
RgbBitmap Gradient(int width, int height) {
  RgbBitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.SetPixel(x, y, static_cast<std::uint8_t>(x * 255 / width), static_cast<std::uint8_t>(y * 40),
                       x < width / 2 ? 200 : 17);
    }
  }
  return picture;
}

TEST(ThumbnailBlock, WrittenAndReadBack) {
  const RgbBitmap picture = Gradient(150, 4);
  KivoStream out;
  WriteThumbnail(out, picture);
  out.Label(4007).String("after").Nl();
  KivoStream in(out.Data());
  Token header;
  ASSERT_TRUE(in.ReadToken(header));
  ASSERT_TRUE(header.Is(TokenType::Header, thumbnail_keyword::kBlock));
  const std::optional<RgbBitmap> read = ReadThumbnail(in, header, 150, 4);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, picture);
  // The reader stops after the block's end.
  Token next;
  ASSERT_TRUE(in.ReadToken(next));
  EXPECT_TRUE(next.Is(TokenType::Label, 4007));
}

TEST(ThumbnailBlock, OtherFormatsAndSizesArePassedOver) {
  struct Case {
    const char* what;
    std::string block;
    int width, height;
  };
  // Each rejected block is still read to its end tag, so the "Name=after" line that follows comes
  // back as label 4007.
  const Case cases[] = {
      {"format 2", "<Thumbnail>\nVersion=2\nzz\nzz\nzz\n</Thumbnail>\n", 1, 1},
      {"too wide", "<Thumbnail>\nVersion=1\n00\n00\n00\n</Thumbnail>\n", kMaxThumbnailSide + 1, 1},
      {"no size", "<Thumbnail>\nVersion=1\n</Thumbnail>\n", 0, 0},
  };
  for (const Case& c : cases) {
    KivoStream in(c.block + "Name=after\n");
    Token header;
    ASSERT_TRUE(in.ReadToken(header));
    EXPECT_FALSE(ReadThumbnail(in, header, c.width, c.height).has_value()) << c.what;
    Token next;
    ASSERT_TRUE(in.ReadToken(next)) << c.what;
    EXPECT_TRUE(next.Is(TokenType::Label, 4007)) << c.what;
  }
}

TEST(ThumbnailBlock, ShortAndDamagedRowsLeaveBlack) {
  // Two rows announced, one and a bit given: the rest stays black and the block still ends.
  KivoStream in("<Thumbnail>\nVersion=1\n01ff7f\nzz\n00\n02010203\n</Thumbnail>\nName=after\n");
  Token header;
  ASSERT_TRUE(in.ReadToken(header));
  const std::optional<RgbBitmap> read = ReadThumbnail(in, header, 2, 2);
  ASSERT_TRUE(read.has_value());
  // Each line is one packed, hex-written channel row in the order red, green, blue. "01ff7f" is 2
  // literals, ff and 7f. "zz" decodes to nothing and "00" promises a literal it lacks, so both
  // stay zero. "02010203" is 3 literals, cut to the row's 2.
  EXPECT_EQ(read->ChannelRow(0, RgbBitmap::kRed), (Bytes{0xff, 0x7f}));
  EXPECT_EQ(read->ChannelRow(0, RgbBitmap::kGreen), (Bytes{0, 0}));
  EXPECT_EQ(read->ChannelRow(0, RgbBitmap::kBlue), (Bytes{0, 0}));
  EXPECT_EQ(read->ChannelRow(1, RgbBitmap::kRed), (Bytes{1, 2}));
  EXPECT_EQ(read->ChannelRow(1, RgbBitmap::kGreen), (Bytes{0, 0}));
  Token next;
  ASSERT_TRUE(in.ReadToken(next));
  EXPECT_TRUE(next.Is(TokenType::Label, 4007));
}

}  // namespace
}  // namespace tessary
