#include "preview/render.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "objects/obrazy.h"
#include "objects/ramka.h"
#include "objects/metryki.h"
#include "resources/picture.h"

namespace preview {

namespace {

// The decoded field stored at `offset` of the object's record, or nullptr.
const dump::Field* at(const dump::Object& o, std::size_t offset) {
  for (const dump::Field& f : o.fields)
    if (f.offset == offset) return &f;
  return nullptr;
}

// The first field of the parameter line `key`, or nullptr.
const dump::Field* named(const dump::Object& o, const char* key) {
  for (const dump::Field& f : o.fields)
    if (f.key == key) return &f;
  return nullptr;
}

bool number(const dump::Field* f, int& out) {
  if (!f || f->kind != dump::Kind::Number || !f->value.is_number_integer()) return false;
  out = f->value.get<int>();
  return true;
}

bool colour(const dump::Field* f, Rgb& out) {
  if (!f || f->kind != dump::Kind::Colour || !f->value.is_object()) return false;
  out = Rgb{f->value.value("r", std::uint8_t{0}), f->value.value("g", std::uint8_t{0}),
            f->value.value("b", std::uint8_t{0})};
  return true;
}

// The picture block at `address`: its bytes up to the image's end (the
// panel reads as many as the object's W and H ask for).
std::pair<const std::uint8_t*, std::size_t> picture(const dump::Image& img, const dump::Field* f) {
  if (!f || f->kind != dump::Kind::Picture || f->ref >= img.stored()) return {nullptr, 0};
  return {img.bytes.data() + f->ref, img.stored() - f->ref};
}

// X, Y, W and H of a record whose fields have those names.
template <class Rec>
bool box(const dump::Object& o, int& x, int& y, int& w, int& h) {
  return number(at(o, offsetof(Rec, x)), x) && number(at(o, offsetof(Rec, y)), y) &&
         number(at(o, offsetof(Rec, w)), w) && number(at(o, offsetof(Rec, h)), h);
}

// The placeholder colour of the metrics table as the canvas takes it.
Rgb placeholder() { return Rgb{METRYKI.placeholder.r, METRYKI.placeholder.g, METRYKI.placeholder.b}; }

}  // namespace

Rgb Background(const dump::Dump& d) {
  Rgb c{};
  for (const dump::Field& f : d.project)
    if (f.key == "KOLOR_TLO" && colour(&f, c)) break;
  return c;
}

void DrawBitmap(Canvas& c, const dump::Image& img, const dump::Object& o) {
  int x = 0, y = 0, w = 0, h = 0;
  if (!box<MyBMPRec>(o, x, y, w, h)) return DrawPlaceholder(c, o);
  const auto [pixels, size] = picture(img, at(o, offsetof(MyBMPRec, adres)));
  if (!pixels) return DrawPlaceholder(c, o);
  c.bitmap(x, y, w, h, pixels, size);
}

void DrawIcon(Canvas& c, const dump::Image& img, const dump::Object& o) {
  int x = 0, y = 0, w = 0, h = 0;
  Rgb ink;
  if (!box<MyICONRec>(o, x, y, w, h) ||
      !colour(at(o, offsetof(MyICONRec, kolor)), ink))
    return DrawPlaceholder(c, o);
  const auto [mask, size] = picture(img, at(o, offsetof(MyICONRec, adres)));
  if (!mask) return DrawPlaceholder(c, o);
  c.icon(x, y, w, h, mask, size, ink);
}

void DrawFrame(Canvas& c, const dump::Object& o) {
  int x = 0, y = 0, w = 0, h = 0;
  Rgb line;
  if (!box<MyFrameRec>(o, x, y, w, h) ||
      !colour(at(o, offsetof(MyFrameRec, kolor)), line))
    return DrawPlaceholder(c, o);
  c.outline(x, y, w, h, METRYKI.frame_line, line);
}

void DrawSeparator(Canvas& c, const dump::Object& o) {
  int y = 0;
  Rgb first, second;
  if (!number(at(o, offsetof(MySeparatorRec, y)), y) || !colour(at(o, offsetof(MySeparatorRec, kolor1)), first) ||
      !colour(at(o, offsetof(MySeparatorRec, kolor2)), second))
    return;
  for (int r = 0; r < METRYKI.separator_rows; ++r) c.fill_rect(0, y + r, Canvas::W, 1, r == 0 ? first : second);
}

void DrawPlaceholder(Canvas& c, const dump::Object& o) {
  int x = 0, y = 0, w = 0, h = 0;
  if (!number(named(o, "X"), x) || !number(named(o, "Y"), y)) return;
  // A type with no size of its own is marked by a small cross at X, Y.
  if (!number(named(o, "W"), w) || !number(named(o, "H"), h) || w <= 0 || h <= 0) {
    for (int i = -2; i <= 2; ++i) {
      c.put(x + i, y, placeholder());
      c.put(x, y + i, placeholder());
    }
    return;
  }
  c.outline(x, y, w, h, 1, placeholder());
}

std::vector<Area> ScreenAreas(const dump::Dump& d, int index) {
  std::vector<Area> areas;
  const dump::Screen& s = d.screens.at(static_cast<std::size_t>(index));
  for (std::size_t i = 0; i < s.objects.size(); ++i) {
    const dump::Object& o = s.objects[i];
    Area a;
    a.object = static_cast<int>(i);
    if (number(named(o, "X"), a.x) && number(named(o, "Y"), a.y) && !(number(named(o, "W"), a.w) && number(named(o, "H"), a.h)))
      a.w = a.h = 0;
    for (const dump::Field& f : o.fields)
      if (f.kind == dump::Kind::Jump && f.value.is_number_integer()) a.target = f.value.get<int>();
    areas.push_back(a);
  }
  return areas;
}

Canvas RenderScreen(const dump::Image& img, const dump::Dump& d, int index) {
  Canvas c(Background(d));
  const dump::Screen& s = d.screens.at(static_cast<std::size_t>(index));
  for (const dump::Object& o : s.objects) {
    if (!o.decoded) continue;
    if (o.type == "BMP") DrawBitmap(c, img, o);
    else if (o.type == "IKONA") DrawIcon(c, img, o);
    else if (o.type == "RAMKA") DrawFrame(c, o);
    else if (o.type == "SEPARATOR") DrawSeparator(c, o);
    else DrawPlaceholder(c, o);
  }
  return c;
}

}  // namespace preview
