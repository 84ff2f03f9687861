// Small 24-bit BMP pictures written by the list tests, and the blocks the
// converters make of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testutil.h"

namespace vxctest {

// The colour of pixel (x, y), y = 0 the top row, as 0xRRGGBB.
using Pixel = std::function<std::uint32_t(int x, int y)>;

// Writes "<name>.bmp": the 54-byte header, then the rows from the bottom
// row up, blue green red, each padded to 4 bytes.
inline void write_bmp(const std::string& name, int w, int h, const Pixel& px) {
  const auto le = [](std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
    return s;
  };
  const int row = (w * 3 + 3) / 4 * 4;
  std::string s = "BM" + le(54 + h * row, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(w, 4) + le(h, 4) + le(1, 2) +
                  le(24, 2) + std::string(24, '\0');
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) s += le(px(x, y) & 0xFF, 1) + le(px(x, y) >> 8 & 0xFF, 1) + le(px(x, y) >> 16, 1);
    s += std::string(row - w * 3, '\0');
  }
  write_file(name + ".bmp", s);
}

// A picture of one colour.
inline void write_bmp(const std::string& name, int w, int h, std::uint32_t rgb) {
  write_bmp(name, w, h, [rgb](int, int) { return rgb; });
}

// The bitmap block of a picture of one colour: blue, green, red per pixel.
inline std::vector<unsigned char> solid_block(int w, int h, std::uint32_t rgb) {
  std::vector<unsigned char> b;
  for (int i = 0; i < w * h; ++i)
    b.insert(b.end(), {static_cast<unsigned char>(rgb), static_cast<unsigned char>(rgb >> 8),
                       static_cast<unsigned char>(rgb >> 16)});
  return b;
}

}  // namespace vxctest
