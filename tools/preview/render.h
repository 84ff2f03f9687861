// Draws one screen of a decoded image as the panel shows it: the project's
// background colour, then the screen's objects in the order of its object
// table, each family by its own function. A type not drawn yet shows its
// box (METRYKI.placeholder) so that nothing is silently missing.
#pragma once

#include "dump/image.h"
#include "dump/model.h"
#include "preview/canvas.h"

namespace preview {

// Screen `index` (from 0) of `d`, the image `img` decoded.
Canvas RenderScreen(const dump::Image& img, const dump::Dump& d, int index);

// The project's background colour (KOLOR_TLO=).
Rgb Background(const dump::Dump& d);

// The families; `o` is an object of the screen being drawn.
void DrawBitmap(Canvas& c, const dump::Image& img, const dump::Object& o);     // TYP=BMP
void DrawIcon(Canvas& c, const dump::Image& img, const dump::Object& o);       // TYP=IKONA
void DrawFrame(Canvas& c, const dump::Object& o);                              // TYP=RAMKA
void DrawSeparator(Canvas& c, const dump::Object& o);                          // TYP=SEPARATOR
void DrawPlaceholder(Canvas& c, const dump::Object& o);                        // every other type

}  // namespace preview
