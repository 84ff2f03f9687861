// Texts as vxc-preview draws them: DejaVu Sans Mono through FreeType,
// scaled so that each character takes exactly the cell width the panel
// metrics give its font size (METRYKI_SzerokoscZnaku) and a line is FONT
// pixels high, its coverage blended over the canvas. Nothing a text draws
// leaves its box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "preview/canvas.h"

namespace preview {

enum class Align { Left, Right, Centre };

// The alignment of a stored ROWNAJ= code; a code the word table lacks is
// taken as left, the code the compiler stores for a word it does not know.
Align AlignOf(int code);

// The font file: $VXC_PREVIEW_FONT when set, else the one found when the
// preview was built.
std::string FontFile();

// Opens the font once. A font that cannot be opened is dump::BadInput
// naming its file.
void LoadFont();

// The width in pixels of `text` at font size `size`.
int TextWidth(int size, std::string_view text);

// `text` at font size `size` in colour `c`, its line (FONT pixels high)
// placed in the box x, y, w x h: across by `a` with `inset` pixels kept
// from the side it is aligned to, down centred. Pixels outside the box are
// not drawn.
void DrawText(Canvas& c, int x, int y, int w, int h, int size, Align a, std::string_view text, Rgb colour,
              int inset = 0);

}  // namespace preview
