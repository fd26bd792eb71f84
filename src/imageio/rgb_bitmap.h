#pragma once
// An RGB picture with 8 bits per channel, such as a preset's thumbnail.

#include <cstdint>
#include <vector>

namespace tessary {

class RgbBitmap {
 public:
  enum Channel { kRed = 0, kGreen = 1, kBlue = 2 };

  RgbBitmap() = default;
  // Black, `width` by `height`.
  RgbBitmap(int width, int height)
      : width_(width > 0 ? width : 0),
        height_(height > 0 ? height : 0),
        pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3, 0) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return pixels_.empty(); }

  std::uint8_t At(int x, int y, Channel channel) const { return pixels_[Offset(x, y) + channel]; }
  void Set(int x, int y, Channel channel, std::uint8_t value) { pixels_[Offset(x, y) + channel] = value; }
  void SetPixel(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const std::size_t at = Offset(x, y);
    pixels_[at] = red;
    pixels_[at + 1] = green;
    pixels_[at + 2] = blue;
  }
  // The bytes of one channel of row `y`, left to right.
  std::vector<std::uint8_t> ChannelRow(int y, Channel channel) const {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width_));
    for (int x = 0; x < width_; ++x) row[static_cast<std::size_t>(x)] = At(x, y, channel);
    return row;
  }
  void SetChannelRow(int y, Channel channel, const std::vector<std::uint8_t>& row) {
    for (int x = 0; x < width_ && static_cast<std::size_t>(x) < row.size(); ++x) {
      Set(x, y, channel, row[static_cast<std::size_t>(x)]);
    }
  }

  bool operator==(const RgbBitmap&) const = default;

 private:
  std::size_t Offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3;
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;  // red, green, blue of each pixel, rows top to bottom
};

}  // namespace tessary
