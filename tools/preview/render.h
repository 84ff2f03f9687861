// Draws one screen of a decoded image as the panel shows it: the project's
// background colour, then the screen's objects in the order of its object
// table, each family by its own function. A type not drawn yet shows its
// box (METRYKI.placeholder) so that nothing is silently missing.
#pragma once

#include <vector>

#include "dump/image.h"
#include "dump/model.h"
#include "preview/canvas.h"

namespace preview {

// Screen `index` (from 0) of `d`, the image `img` decoded.
Canvas RenderScreen(const dump::Image& img, const dump::Dump& d, int index);

// Where an object of a screen lies on the drawn picture, for the page that
// shows the pictures: its box (empty: the object has no place of its own),
// the screen a touch on it changes to (-1: none), and whether its display
// condition hides it with the values given.
struct Area {
  int object = 0;  // index into the screen's objects
  int x = 0, y = 0, w = 0, h = 0;
  int target = -1;
  bool hidden = false;
};

// The areas of screen `index`'s objects, in the order of its object table.
std::vector<Area> ScreenAreas(const dump::Dump& d, int index);

// The project's background colour (KOLOR_TLO=).
Rgb Background(const dump::Dump& d);

// The families; `o` is an object of the screen being drawn.
void DrawBitmap(Canvas& c, const dump::Image& img, const dump::Object& o);     // TYP=BMP
void DrawIcon(Canvas& c, const dump::Image& img, const dump::Object& o);       // TYP=IKONA
void DrawFrame(Canvas& c, const dump::Object& o);                              // TYP=RAMKA
void DrawSeparator(Canvas& c, const dump::Object& o);                          // TYP=SEPARATOR
void DrawPlaceholder(Canvas& c, const dump::Object& o);                        // every other type

}  // namespace preview
