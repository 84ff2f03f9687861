#include "preview/text.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "dump/image.h"
#include "objects/metryki.h"
#include "source/options.h"

#ifndef VXC_PREVIEW_FONT
#define VXC_PREVIEW_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
#endif

namespace preview {

namespace {

// The one font of a run: the library and the face stay open until the end.
struct Font {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  long advance = 0;  // of every character, font units
  long ascender = 0, descender = 0;  // font units, both counted up from 0
  int size = 0, cell = 0;  // what the face is scaled to now
  ~Font() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

Font& font() {
  static Font f;
  return f;
}

// Scales the face so that a character advances `cell` pixels and the line
// from the font's ascender to its descender is `size` pixels.
void scale(Font& f, int size, int cell) {
  if (f.size == size && f.cell == cell) return;
  const double units = f.face->units_per_EM;
  const double em_x = cell * units / static_cast<double>(f.advance);
  const double em_y = size * units / static_cast<double>(f.ascender - f.descender);
  FT_Set_Char_Size(f.face, std::lround(em_x * 64), std::lround(em_y * 64), 72, 72);
  f.size = size;
  f.cell = cell;
}

}  // namespace

Align AlignOf(int code) {
  // The word table's order is left, right, centre.
  static_assert(std::size(SLOWA_WYROWNANIE) == 3);
  if (code == SLOWA_WYROWNANIE[1].code) return Align::Right;
  if (code == SLOWA_WYROWNANIE[2].code) return Align::Centre;
  return Align::Left;
}

std::string FontFile() {
  const char* env = std::getenv("VXC_PREVIEW_FONT");
  return env && *env ? env : VXC_PREVIEW_FONT;
}

void LoadFont() {
  Font& f = font();
  if (f.face) return;
  const std::string file = FontFile();
  if (!f.library && FT_Init_FreeType(&f.library) != 0) {
    f.library = nullptr;
    throw dump::BadInput("FreeType cannot be started to read the font " + file);
  }
  if (FT_New_Face(f.library, file.c_str(), 0, &f.face) != 0) {
    f.face = nullptr;
    throw dump::BadInput(file + ": the font cannot be opened (fonts-dejavu-core installs it)");
  }
  // Every character of a monospaced font advances as far as "0" does.
  if (!FT_IS_SCALABLE(f.face) || FT_Load_Char(f.face, '0', FT_LOAD_NO_SCALE) != 0 ||
      f.face->glyph->advance.x <= 0 || f.face->ascender <= f.face->descender) {
    FT_Done_Face(f.face);
    f.face = nullptr;
    throw dump::BadInput(file + ": no scalable font with the character '0'");
  }
  f.advance = f.face->glyph->advance.x;
  f.ascender = f.face->ascender;
  f.descender = f.face->descender;
}

int TextWidth(int size, std::string_view text) { return METRYKI_SzerokoscTekstu(size, text.size()); }

void DrawText(Canvas& c, int x, int y, int w, int h, int size, Align a, std::string_view text, Rgb colour,
              int inset) {
  if (text.empty() || w <= 0 || h <= 0 || size <= 0) return;
  LoadFont();
  Font& f = font();
  const int cell = METRYKI_SzerokoscZnaku(size);
  scale(f, size, cell);
  const int width = TextWidth(size, text);
  int left = x + inset;
  if (a == Align::Right) left = x + w - inset - width;
  if (a == Align::Centre) left = x + (w - width) / 2;
  const int top = y + (h - size) / 2;
  const int baseline =
      top + static_cast<int>(std::lround(size * static_cast<double>(f.ascender) / (f.ascender - f.descender)));
  // Only the box and the screen take ink.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, Canvas::W), y1 = std::min(y + h, Canvas::H);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes are ISO 8859-1 characters, each its own code point.
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch < 0x21 || ch == 0x7F) continue;
    if (FT_Load_Char(f.face, ch, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = f.face->glyph;
    if (g->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
    const int gx = left + static_cast<int>(i) * cell + g->bitmap_left;
    const int gy = baseline - g->bitmap_top;
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        const int px = gx + static_cast<int>(col), py = gy + static_cast<int>(r);
        if (px < x0 || py < y0 || px >= x1 || py >= y1) continue;
        c.blend(px, py, colour, g->bitmap.buffer[static_cast<long>(r) * g->bitmap.pitch + col]);
      }
  }
}

}  // namespace preview
