/*
 * Draws into one flat buffer of three bytes a pixel, row by row from the top. Every write ends in
 * put, which drops pixels outside the screen, so the shapes, bitmaps and icons built on it need no
 * edge checks of their own. Reading with at has no such check: blend tests the position before it
 * calls it.
 */
#include "preview/canvas.h"

#include <algorithm>

#include "resources/picture.h"

namespace preview {

Canvas::Canvas(Rgb background) : px_(static_cast<std::size_t>(W) * H * 3) { fill(background); }

Rgb Canvas::at(int x, int y) const {
  const std::size_t i = (static_cast<std::size_t>(y) * W + x) * 3;
  return {px_[i], px_[i + 1], px_[i + 2]};
}

void Canvas::put(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= W || y >= H) return;
  const std::size_t i = (static_cast<std::size_t>(y) * W + x) * 3;
  px_[i] = c.r;
  px_[i + 1] = c.g;
  px_[i + 2] = c.b;
}

void Canvas::blend(int x, int y, Rgb c, std::uint8_t alpha) {
  if (x < 0 || y < 0 || x >= W || y >= H || alpha == 0) return;
  const Rgb under = at(x, y);
  const auto mix = [alpha](std::uint8_t a, std::uint8_t b) {
    // Adding 127 rounds to the nearest value: 3 over 0 at alpha 128 gives 384 / 255, stored as 2,
    // not 1.
    return static_cast<std::uint8_t>((a * (255 - alpha) + b * alpha + 127) / 255);
  };
  put(x, y, Rgb{mix(under.r, c.r), mix(under.g, c.g), mix(under.b, c.b)});
}

void Canvas::fill(Rgb c) { fill_rect(0, 0, W, H, c); }

void Canvas::fill_rect(int x, int y, int w, int h, Rgb c) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // Clipping before the loops keeps a huge box from costing more than one screen; a negative width
  // or height leaves them empty.
  const int x1 = static_cast<int>(std::min<long>(long{x} + w, W));
  const int y1 = static_cast<int>(std::min<long>(long{y} + h, H));
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) put(xx, yy, c);
}

void Canvas::outline(int x, int y, int w, int h, int line, Rgb c) {
  if (w <= 0 || h <= 0 || line <= 0) return;
  const int l = std::min({line, (w + 1) / 2, (h + 1) / 2});
  fill_rect(x, y, w, l, c);
  fill_rect(x, y + h - l, w, l, c);
  fill_rect(x, y, l, h, c);
  fill_rect(x + w - l, y, l, h, c);
}

void Canvas::bitmap(int x, int y, int w, int h, const std::uint8_t* pixels, std::size_t size) {
  const std::size_t row = static_cast<std::size_t>(std::max(w, 0)) * OBRAZ_BAJTY_PIKSELA;
  for (int r = 0; r < h; ++r)
    for (int col = 0; col < w; ++col) {
      const std::size_t i = static_cast<std::size_t>(r) * row + static_cast<std::size_t>(col) * OBRAZ_BAJTY_PIKSELA;
      // Offsets only grow in this scan, so the first incomplete pixel ends the drawing.
      if (i + OBRAZ_BAJTY_PIKSELA > size) return;
      put(x + col, y + r, Rgb{pixels[i + 2], pixels[i + 1], pixels[i]});
    }
}

void Canvas::icon(int x, int y, int w, int h, const std::uint8_t* mask, std::size_t size, Rgb c) {
  if (w <= 0) return;
  const std::size_t row = OBRAZ_WierszIkony(static_cast<unsigned>(w));
  for (int r = 0; r < h; ++r)
    for (int col = 0; col < w; ++col) {
      const std::size_t i = static_cast<std::size_t>(r) * row + static_cast<std::size_t>(col) / 8;
      if (i >= size) return;
      // Column 10 tests 0x20 in the row's second byte.
      if (mask[i] & (0x80u >> (col % 8))) put(x + col, y + r, c);
    }
}

}  // namespace preview
