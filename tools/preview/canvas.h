// The panel screen as vxc-preview draws it: EKRAN_W x EKRAN_H pixels of
// red, green, blue. Everything drawn is clipped at the screen's edges, so an
// object running past them is drawn as far as the screen goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "objects/scheme.h"

namespace preview {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Canvas {
 public:
  static constexpr int W = EKRAN_W;
  static constexpr int H = EKRAN_H;

  explicit Canvas(Rgb background = {});

  // The pixel at x, y (inside the screen).
  Rgb at(int x, int y) const;
  // One pixel; nothing outside the screen.
  void put(int x, int y, Rgb c);
  // Colour `c` over the pixel with coverage `alpha` (0 none, 255 all).
  void blend(int x, int y, Rgb c, std::uint8_t alpha);
  void fill(Rgb c);
  void fill_rect(int x, int y, int w, int h, Rgb c);
  // The outline of the box x, y, w x h, `line` pixels wide, inside the box.
  void outline(int x, int y, int w, int h, int line, Rgb c);
  // A bitmap block of w x h pixels, 3 bytes a pixel (blue, green, red), the
  // top row first, with its top left pixel at x, y. Only the `size` bytes
  // at `pixels` are read: pixels past them are not drawn.
  void bitmap(int x, int y, int w, int h, const std::uint8_t* pixels, std::size_t size);
  // An icon mask of w x h pixels, 1 bit a pixel (the leftmost pixel in the
  // top bit, each row padded to a byte), the top row first: colour `c` where
  // a bit is set, the canvas left as it was where it is not.
  void icon(int x, int y, int w, int h, const std::uint8_t* mask, std::size_t size, Rgb c);

  // The pixels, 3 bytes each (red, green, blue), the top row first.
  const std::vector<std::uint8_t>& rgb() const { return px_; }

 private:
  std::vector<std::uint8_t> px_;
};

}  // namespace preview
