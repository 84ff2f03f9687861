// Draws one screen of a decoded image as the panel shows it: the project's
// background colour, then the screen's objects in the order of its object
// table, each family by its own function. Where the image does not say how
// the firmware draws, the panel metrics (objects/metryki.h) decide. Objects
// whose display condition the values make false are not drawn.
#pragma once

#include <string>
#include <vector>

#include "dump/image.h"
#include "dump/model.h"
#include "preview/canvas.h"
#include "preview/values.h"

namespace preview {

// Screen `index` (from 0) of `d`, the image `img` decoded, with the
// register and flag values `values` (nullptr: every value is
// METRYKI.value_unknown, and every list shows its first entry). Throws
// dump::BadInput when the font for its texts cannot be opened.
Canvas RenderScreen(const dump::Image& img, const dump::Dump& d, int index, const Values* values = nullptr);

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

// The areas of screen `index`'s objects, in the order of its object table,
// with the values `values` as RenderScreen takes them: one an object, its
// box as drawn; a title bar has one for the bar and then one for each of
// its icons, with the screen the icon changes to.
std::vector<Area> ScreenAreas(const dump::Dump& d, int index, const Values* values = nullptr);

// The project's background colour (KOLOR_TLO=).
Rgb Background(const dump::Dump& d);

// What a family's drawing reads besides its object.
struct Scene {
  const dump::Image& img;
  const dump::Dump& d;
  const Values* values;  // nullptr: none given
};

// The data format (SL_DFORMAT= code) of controller `ster`'s registers in
// `d`: two's complement for the panel's own and for one the image has not.
std::uint8_t DataFormat(const dump::Dump& d, int ster);

// The families; `o` is an object of the screen being drawn, shown by its
// condition.
void DrawTextObject(Canvas& c, const Scene& s, const dump::Object& o);  // TXT
void DrawBitmap(Canvas& c, const Scene& s, const dump::Object& o);      // BMP
void DrawIcon(Canvas& c, const Scene& s, const dump::Object& o);        // IKONA
void DrawFrame(Canvas& c, const Scene& s, const dump::Object& o);       // RAMKA
void DrawTitleBar(Canvas& c, const Scene& s, const dump::Object& o);    // NAGLOWEK
void DrawSeparator(Canvas& c, const Scene& s, const dump::Object& o);   // SEPARATOR
void DrawStatus(Canvas& c, const Scene& s, const dump::Object& o);      // STATUS_COM
void DrawProgramBar(Canvas& c, const Scene& s, const dump::Object& o);  // PROGRAM, PROGRAM3
void DrawPassword(Canvas& c, const Scene& s, const dump::Object& o);    // PASS
void DrawNumber(Canvas& c, const Scene& s, const dump::Object& o);      // VAR16
void DrawTextList(Canvas& c, const Scene& s, const dump::Object& o);    // LISTA_TXT
void DrawBitmapList(Canvas& c, const Scene& s, const dump::Object& o);  // LISTA_BMP
void DrawIconList(Canvas& c, const Scene& s, const dump::Object& o);    // LISTA_IKON
void DrawAlertList(Canvas& c, const Scene& s, const dump::Object& o);   // LISTA_ALERT
void DrawAlertBox(Canvas& c, const Scene& s, const dump::Object& o);    // BOX_ALERT
void DrawDynamicList(Canvas& c, const Scene& s, const dump::Object& o); // DYNLISTA_BMP
void DrawOnOff(Canvas& c, const Scene& s, const dump::Object& o);       // ONOFF_IKONA
void DrawAction(Canvas& c, const Scene& s, const dump::Object& o);      // AKCJA_*
void DrawKey(Canvas& c, const Scene& s, const dump::Object& o);         // KLAWISZ_*
// An object whose record the decoder could not read: its box, if it has
// one, as a grey outline (METRYKI.placeholder).
void DrawPlaceholder(Canvas& c, const dump::Object& o);

// The text a numeric field shows for `value` in the display format `code`
// (FORMAT=), and how many characters wide the field is.
std::string NumberText(int code, int value);
int NumberWidth(int code);

}  // namespace preview
