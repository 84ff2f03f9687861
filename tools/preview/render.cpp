#include "preview/render.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "binding/enable.h"
#include "objects/akcja.h"
#include "objects/listy_obj.h"
#include "objects/metryki.h"
#include "objects/obrazy.h"
#include "objects/onoff.h"
#include "objects/paski.h"
#include "objects/program.h"
#include "objects/ramka.h"
#include "objects/tekst.h"
#include "objects/typy.h"
#include "objects/var16.h"
#include "preview/text.h"
#include "resources/picture.h"
#include "source/options.h"
#include "source/sterownik.h"

namespace preview {

namespace {

// ---- Fields of a decoded record.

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

// A number field, or `otherwise`.
int number_or(const dump::Field* f, int otherwise) {
  int n = otherwise;
  return number(f, n) ? n : otherwise;
}

// A controller, register or flag number (a number or a register field), or
// -1.
int address(const dump::Field* f) {
  if (!f || (f->kind != dump::Kind::Register && f->kind != dump::Kind::Number) || !f->value.is_number_integer())
    return -1;
  return f->value.get<int>();
}

// The code of a word field (alignment, format), or `otherwise`.
int code(const dump::Field* f, int otherwise) {
  if (!f || f->kind != dump::Kind::Word || !f->value.is_object()) return otherwise;
  return f->value.value("code", otherwise);
}

bool colour(const dump::Field* f, Rgb& out) {
  if (!f || f->kind != dump::Kind::Colour || !f->value.is_object()) return false;
  out = Rgb{f->value.value("r", std::uint8_t{0}), f->value.value("g", std::uint8_t{0}),
            f->value.value("b", std::uint8_t{0})};
  return true;
}

std::string text(const dump::Field* f) {
  return f && f->kind == dump::Kind::Text && f->value.is_string() ? f->value.get<std::string>() : std::string();
}

Rgb rgb(const _tColor& c) { return Rgb{c.r, c.g, c.b}; }

// The ink of texts drawn over `under`: dark on light colours, light on dark.
Rgb ink(Rgb under) {
  const int luminance = (299 * under.r + 587 * under.g + 114 * under.b) / 1000;
  return luminance >= METRYKI.ink_threshold ? rgb(METRYKI.ink_dark) : rgb(METRYKI.ink_light);
}

// The picture block at `address`: its bytes up to the image's end (the
// panel reads as many as the object's W and H ask for).
std::pair<const std::uint8_t*, std::size_t> picture(const dump::Image& img, const dump::Field* f) {
  if (!f || f->kind != dump::Kind::Picture || !f->ref || f->ref >= img.stored()) return {nullptr, 0};
  return {img.bytes.data() + f->ref, img.stored() - f->ref};
}

// ---- Values and conditions.

// The 16 bits of a register or flag.
std::uint16_t word(const Scene& s, int ster, int adr) {
  return s.values ? s.values->at(ster, adr) : static_cast<std::uint16_t>(METRYKI.value_unknown);
}

// The number a register holds, by its controller's data format (a flag's
// 0 or 1 is the same in every format).
int value(const Scene& s, int ster, int adr) { return STER_Liczba(DataFormat(s.d, ster), word(s, ster, adr)); }

// `left op right` for a comparison sign of a decoded condition; a sign the
// format has no code for holds, so that nothing is hidden by a guess.
bool compare(long left, const std::string& op, long right) {
  if (op == std::string(1, ENABLE_ZNAKI[ENABLE_ROWNE])) return left == right;
  if (op == std::string(1, ENABLE_ZNAKI[ENABLE_ROZNE])) return left != right;
  if (op == std::string(1, ENABLE_ZNAKI[ENABLE_MNIEJSZE])) return left < right;
  if (op == std::string(1, ENABLE_ZNAKI[ENABLE_WIEKSZE])) return left > right;
  return true;
}

// Whether a condition field holds with the scene's values. The object's
// own condition compares signed 16-bit numbers (its value is stored
// signed); a list entry's, whose value is stored unsigned, unsigned ones.
bool holds(const Scene& s, const dump::Field& f, bool is_signed) {
  if (f.kind != dump::Kind::Condition || !f.value.is_object()) return true;
  const int ster = f.value.value("ster", 0), adr = f.value.value("adr", 0);
  const long right = f.value.value("value", 0L);
  const long left = is_signed ? value(s, ster, adr) : static_cast<long>(word(s, ster, adr));
  return compare(left, f.value.value("op", std::string()), right);
}

// Whether the object's display condition (ENABLE=) shows it.
bool shown(const Scene& s, const dump::Object& o) {
  for (const dump::Field& f : o.fields)
    if (f.kind == dump::Kind::Condition) return holds(s, f, true);
  return true;
}

// ---- Lists.

// The entries of the list table a list field points at, as many as its
// header counts.
std::vector<const std::vector<dump::Field>*> entries(const Scene& s, const dump::Field* list) {
  std::vector<const std::vector<dump::Field>*> out;
  if (!list || list->kind != dump::Kind::List || !list->ref || !list->value.is_object()) return out;
  const std::size_t count = list->value.value("entries", std::size_t{0});
  for (const dump::ListTable& t : s.d.lists)
    if (t.address == list->ref) {
      for (std::size_t i = 0; i < t.entries.size() && i < count; ++i) out.push_back(&t.entries[i]);
      break;
    }
  return out;
}

const dump::Field* entry_field(const std::vector<dump::Field>& entry, const char* name) {
  for (const dump::Field& f : entry)
    if (f.key == name) return &f;
  return nullptr;
}

// The entry a list chosen by a register's value shows: the one whose value
// equals the register's, else the first; nullptr for an empty list.
const std::vector<dump::Field>* chosen(const Scene& s, const dump::Field* list, int ster, int adr) {
  const auto all = entries(s, list);
  if (all.empty()) return nullptr;
  const int v = value(s, ster, adr);
  for (const auto* e : all)
    if (number_or(entry_field(*e, "wartosc"), v + 1) == v) return e;
  return all.front();
}

// The entry a list of conditional entries shows: the first whose condition
// holds (nullptr: none does), with every value 0 when none are given, as
// for every other condition.
const std::vector<dump::Field>* first_holding(const Scene& s, const dump::Field* list) {
  const auto all = entries(s, list);
  if (all.empty()) return nullptr;
  for (const auto* e : all) {
    const dump::Field* w = entry_field(*e, "warunek");
    if (!w || holds(s, *w, false)) return e;
  }
  return nullptr;
}

// ---- Where each family stands.

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

// X, Y, W and H of a record whose fields have those names.
template <class Rec>
std::optional<Box> box(const dump::Object& o) {
  Box b;
  if (number(at(o, offsetof(Rec, x)), b.x) && number(at(o, offsetof(Rec, y)), b.y) &&
      number(at(o, offsetof(Rec, w)), b.w) && number(at(o, offsetof(Rec, h)), b.h))
    return b;
  return std::nullopt;
}

// A line of `chars` characters at font size `font` placed from X, Y of a
// record as its alignment says.
template <class Rec>
std::optional<Box> line(const dump::Object& o, int chars, int font, int rows = 1) {
  Box b;
  if (!number(at(o, offsetof(Rec, x)), b.x) || !number(at(o, offsetof(Rec, y)), b.y)) return std::nullopt;
  b.w = METRYKI_SzerokoscTekstu(font, static_cast<std::size_t>(std::max(chars, 0)));
  b.h = METRYKI_WysokoscTekstu(font) * rows;
  b.x = METRYKI_LewaKrawedzTekstu(b.x, static_cast<std::uint8_t>(code(at(o, offsetof(Rec, rownaj)), 0)), b.w);
  return b;
}

template <class Rec>
int font_of(const dump::Object& o) {
  return number_or(at(o, offsetof(Rec, font)), 0);
}

Box box_of(const MetrykiProstokat& r) { return Box{r.x, r.y, r.w, r.h}; }
Box titlebar() { return box_of(METRYKI_PasekTytulu()); }
Box titlebar_icon(bool right) { return box_of(METRYKI_IkonaPaska(right)); }

// The longest text of a text list's entries.
std::size_t longest_text(const Scene& s, const dump::Field* list) {
  std::size_t n = 0;
  for (const auto* e : entries(s, list)) n = std::max(n, text(entry_field(*e, "txt")).size());
  return n;
}

// The characters of an alert list's line: the record's longest text, or
// that of its entries when the record keeps none.
int alert_chars(const Scene& s, const dump::Field* list) {
  int longest = 0;
  if (list && list->value.is_object()) {
    const auto it = list->value.find("longest");
    if (it != list->value.end() && it->is_number_integer()) longest = it->get<int>();
  }
  return longest > 0 ? longest : static_cast<int>(longest_text(s, list));
}

const dump::Field* list_of(const dump::Object& o, std::size_t offset) { return at(o, offset); }

enum class Family {
  Text, Bitmap, Icon, Frame, TitleBar, Separator, Status, ProgramBar, Password, Number,
  TextList, BitmapList, IconList, AlertList, AlertBox, DynamicList, OnOff, Action, Key, None,
};

// ORDER TYPY: each compiler of the type table draws as one family.
Family family(const dump::Object& o) {
  const TypObiektu* t = o.decoded ? OBIEKT_TypKodu(o.code) : nullptr;
  if (!t) return Family::None;
  const ObiektDef* def = t->def;
  if (def == &TEKST_DEF) return Family::Text;
  if (def == &BMP_DEF) return Family::Bitmap;
  if (def == &ICON_DEF) return Family::Icon;
  if (def == &FRAME_DEF) return Family::Frame;
  if (def == &TITLEBAR_DEF) return Family::TitleBar;
  if (def == &SEPARATOR_DEF) return Family::Separator;
  if (def == &SYGNALBAR_DEF) return Family::Status;
  if (def == &PROGRAMBAR_DEF) return Family::ProgramBar;
  if (def == &PASS_DEF) return Family::Password;
  if (def == &VAR16_DEF) return Family::Number;
  if (def == &LISTTXT_DEF) return Family::TextList;
  if (def == &LISTBMP_DEF) return Family::BitmapList;
  if (def == &LISTICON_DEF) return Family::IconList;
  if (def == &LISTALERT_DEF) return Family::AlertList;
  if (def == &BOXALERT_DEF) return Family::AlertBox;
  if (def == &DYNLISTBMP_DEF) return Family::DynamicList;
  if (def == &ONOFF_DEF) return Family::OnOff;
  if (def == &AKCJA_DEF) return Family::Action;
  if (def == &BUTTON_DEF) return Family::Key;
  return Family::None;
}

// The box an object is drawn in, as the family draws it; nullopt for a
// record without its place.
std::optional<Box> place(const Scene& s, const dump::Object& o) {
  switch (family(o)) {
    case Family::Text: {
      const int font = font_of<MyTekstRec>(o);
      return line<MyTekstRec>(o, static_cast<int>(text(at(o, offsetof(MyTekstRec, txt))).size()), font);
    }
    case Family::Bitmap: return box<MyBMPRec>(o);
    case Family::Icon: return box<MyICONRec>(o);
    case Family::Frame: return box<MyFrameRec>(o);
    case Family::TitleBar: return titlebar();
    case Family::Separator: {
      int y = 0;
      if (!number(at(o, offsetof(MySeparatorRec, y)), y)) return std::nullopt;
      return Box{0, y, Canvas::W, METRYKI.separator_rows};
    }
    case Family::Status: {
      int x = 0, y = 0;
      if (!number(at(o, offsetof(MySygnalBarRec, x)), x) || !number(at(o, offsetof(MySygnalBarRec, y)), y))
        return std::nullopt;
      return box_of(METRYKI_Status(x, y));
    }
    case Family::ProgramBar: {
      Box b{0, 0, METRYKI.program_w, METRYKI.program_h + METRYKI.program_tick_h};
      if (!number(at(o, offsetof(MyProgramBarRec, x)), b.x) || !number(at(o, offsetof(MyProgramBarRec, y)), b.y))
        return std::nullopt;
      b.x = METRYKI_LewaKrawedzTekstu(b.x, static_cast<std::uint8_t>(code(at(o, offsetof(MyProgramBarRec, rownaj)), 0)), b.w);
      return b;
    }
    case Family::Password: return box<MyPASSRec>(o);
    case Family::Number: {
      const int format = code(at(o, offsetof(MyVar16Rec, format)), 0);
      return line<MyVar16Rec>(o, NumberWidth(format), font_of<MyVar16Rec>(o));
    }
    case Family::TextList: {
      const auto chars = longest_text(s, list_of(o, offsetof(MyListTXTRec, liczba)));
      return line<MyListTXTRec>(o, static_cast<int>(chars), font_of<MyListTXTRec>(o));
    }
    case Family::BitmapList: return box<MyListBMPRec>(o);
    case Family::IconList: return box<MyListICONRec>(o);
    case Family::AlertList:
      return line<MyListALERTRec>(o, alert_chars(s, list_of(o, offsetof(MyListALERTRec, lista))),
                                  font_of<MyListALERTRec>(o), METRYKI.alert_list_rows);
    case Family::AlertBox: return box_of(METRYKI_OknoAlarmow());
    case Family::DynamicList: return box<MyDynListBMPRec>(o);
    case Family::OnOff: return box<MyOnOffICONRec>(o);
    case Family::Action: return box<MyAkcjaRec>(o);
    case Family::Key: return box<MyButtonRec>(o);
    case Family::None: break;
  }
  return std::nullopt;
}

// The screen a touch on an action or a key changes to, or -1.
template <class Rec>
int touch_target(const dump::Object& o) {
  const AkcjaTryb* mode = AKCJA_Tryb(o.code);
  if (!mode || mode->cel != AkcjaCel::Ekran) return -1;
  return number_or(at(o, offsetof(Rec, wartosc)), -1);
}

// The screen a title bar icon changes to, or -1 without the icon.
int icon_target(const dump::Object& o, std::size_t offset) {
  const dump::Field* f = at(o, offset);
  return f && f->kind == dump::Kind::Jump && f->value.is_number_integer() ? f->value.get<int>() : -1;
}

void dotted(Canvas& c, const Box& b, Rgb colour) {
  for (int i = 0; i < b.w; i += 2) {
    c.put(b.x + i, b.y, colour);
    c.put(b.x + i, b.y + b.h - 1, colour);
  }
  for (int i = 0; i < b.h; i += 2) {
    c.put(b.x, b.y + i, colour);
    c.put(b.x + b.w - 1, b.y + i, colour);
  }
}

// An arrow pointing left or right, centred in the square `b`.
void arrow(Canvas& c, const Box& b, bool right, Rgb colour) {
  const int half = b.h / 4;
  const int cy = b.y + b.h / 2;
  const int from = b.x + (b.w - half) / 2;
  for (int k = 0; k <= half; ++k) {
    const int x = right ? from + half - k : from + k;
    c.fill_rect(x, cy - k, 1, 2 * k + 1, colour);
  }
}

void picture_at(Canvas& c, const Scene& s, const dump::Field* f, const Box& b) {
  const auto [pixels, size] = picture(s.img, f);
  if (pixels) c.bitmap(b.x, b.y, b.w, b.h, pixels, size);
}

void icon_at(Canvas& c, const Scene& s, const dump::Field* f, const Box& b, Rgb colour) {
  const auto [mask, size] = picture(s.img, f);
  if (mask) c.icon(b.x, b.y, b.w, b.h, mask, size, colour);
}

}  // namespace

// ---- Numbers.

namespace {

const FormatVar16* format_row(int code) {
  for (const FormatVar16& f : FORMAT_VAR16_TAB)
    if (f.code == code) return &f;
  return nullptr;
}

// The places of a format: the digits of its largest value (the minus sign
// of a negative value takes one of them), whether it has a ".", whether it
// fills with zeros. A code the table lacks shows a plain number of up to
// five places, as a 16-bit register holds.
struct Places {
  int digits = 5;
  bool point = false;
  bool zeros = false;
};

Places places(int code) {
  Places p;
  const FormatVar16* f = format_row(code);
  if (!f) return p;
  p.digits = static_cast<int>(std::to_string(f->largest).size());
  // The words are "fx", an optional "0", the digit count, an optional ".1".
  const std::string word = f->word;
  p.point = (f->code & METRYKI_FORMAT_DZIESIATE) != 0;
  p.zeros = word.size() > 2 && word[2] == '0';
  return p;
}

}  // namespace

int NumberWidth(int code) {
  const FormatVar16* f = format_row(code);
  return f ? METRYKI_ZnakiLiczby(*f) : Places{}.digits;
}

std::uint8_t DataFormat(const dump::Dump& d, int ster) {
  for (const dump::Controller& c : d.controllers)
    if (c.index == ster) return c.dformat;
  return STER_FORMAT_U2;
}

std::string NumberText(int code, int value) {
  const Places p = places(code);
  const FormatVar16* f = format_row(code);
  const int width = NumberWidth(code);
  if (f && (value > f->largest || value < f->smallest)) return std::string(static_cast<std::size_t>(width), METRYKI.number_overflow);
  const bool negative = value < 0;
  std::string digits = std::to_string(std::abs(static_cast<long>(value)));
  const std::size_t least = p.point ? 2 : 1;
  const std::size_t fill = p.zeros ? static_cast<std::size_t>(p.digits - (negative ? 1 : 0)) : least;
  std::string out;
  if (negative) out += '-';
  for (std::size_t i = digits.size(); i < fill; ++i) out += '0';
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (p.point && i + 1 == digits.size()) out += '.';
    out += digits[i];
  }
  return out;
}

// ---- The families.

Rgb Background(const dump::Dump& d) {
  Rgb c{};
  for (const dump::Field& f : d.project)
    if (f.key == "KOLOR_TLO" && colour(&f, c)) break;
  return c;
}

void DrawTextObject(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  Rgb ink_colour;
  if (!b || !colour(at(o, offsetof(MyTekstRec, kolor)), ink_colour)) return DrawPlaceholder(c, o);
  DrawText(c, b->x, b->y, b->w, b->h, font_of<MyTekstRec>(o), Align::Left, text(at(o, offsetof(MyTekstRec, txt))),
           ink_colour);
}

void DrawBitmap(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  if (!b) return DrawPlaceholder(c, o);
  picture_at(c, s, at(o, offsetof(MyBMPRec, adres)), *b);
}

void DrawIcon(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  Rgb colour_set;
  if (!b || !colour(at(o, offsetof(MyICONRec, kolor)), colour_set)) return DrawPlaceholder(c, o);
  icon_at(c, s, at(o, offsetof(MyICONRec, adres)), *b, colour_set);
}

void DrawFrame(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  Rgb line_colour;
  if (!b || !colour(at(o, offsetof(MyFrameRec, kolor)), line_colour)) return DrawPlaceholder(c, o);
  c.outline(b->x, b->y, b->w, b->h, METRYKI.frame_line, line_colour);
  const std::string name = text(at(o, offsetof(MyFrameRec, nazwa)));
  if (name.empty() || number_or(at(o, offsetof(MyFrameRec, jest_nazwa)), 1) == 0) return;
  const int font = font_of<MyFrameRec>(o);
  const int w = TextWidth(font, name);
  const int inset = METRYKI.frame_name_inset;
  int x = b->x + inset;
  switch (AlignOf(code(at(o, offsetof(MyFrameRec, rownaj)), 0))) {
    case Align::Left: break;
    case Align::Right: x = b->x + b->w - inset - w; break;
    case Align::Centre: x = b->x + (b->w - w) / 2; break;
  }
  const int y = b->y + METRYKI.frame_line / 2 - font / 2;
  // The line is broken behind the name.
  c.fill_rect(x, b->y, w, METRYKI.frame_line, Background(s.d));
  DrawText(c, x, y, w, font, font, Align::Left, name, line_colour);
}

void DrawTitleBar(Canvas& c, const Scene& s, const dump::Object& o) {
  Rgb band;
  if (!colour(at(o, offsetof(MyTitlebarRec, kolor)), band)) return;
  const Box b = titlebar();
  const Rgb on = ink(band);
  c.fill_rect(b.x, b.y, b.w, b.h, band);
  DrawText(c, b.x, b.y, b.w, b.h, METRYKI.titlebar_font, Align::Centre, text(at(o, offsetof(MyTitlebarRec, txt))),
           on);
  if (icon_target(o, offsetof(MyTitlebarRec, jest_l_icon)) >= 0) arrow(c, titlebar_icon(false), false, on);
  if (icon_target(o, offsetof(MyTitlebarRec, jest_p_icon)) >= 0) arrow(c, titlebar_icon(true), true, on);
  static_cast<void>(s);  // the bar's place is the screen's, not the record's
}

void DrawSeparator(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  Rgb first, second;
  if (!b || !colour(at(o, offsetof(MySeparatorRec, kolor1)), first) ||
      !colour(at(o, offsetof(MySeparatorRec, kolor2)), second))
    return;
  for (int r = 0; r < METRYKI.separator_rows; ++r) c.fill_rect(0, b->y + r, Canvas::W, 1, r == 0 ? first : second);
}

void DrawStatus(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  if (!b) return;
  // The link state vxc-sim gives; answering when none is given.
  bool answering = true;
  if (s.values) {
    const auto link = s.values->link_ok.find(address(at(o, offsetof(MySygnalBarRec, ster))));
    if (link != s.values->link_ok.end()) answering = link->second;
  }
  c.fill_rect(b->x, b->y, b->w, b->h, rgb(answering ? METRYKI.status_ok : METRYKI.status_fault));
  c.outline(b->x, b->y, b->w, b->h, 1, rgb(METRYKI.ink_dark));
}

void DrawProgramBar(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  Rgb hi, lo, marks;
  if (!b || !colour(at(o, offsetof(MyProgramBarRec, kolor_hi)), hi) ||
      !colour(at(o, offsetof(MyProgramBarRec, kolor_lo)), lo) ||
      !colour(at(o, offsetof(MyProgramBarRec, kolor_txt)), marks))
    return DrawPlaceholder(c, o);
  const int w = METRYKI.program_w, h = METRYKI.program_h;
  c.fill_rect(b->x, b->y, w, h, lo);
  const int ster = address(at(o, offsetof(MyProgramBarRec, ster)));
  // The hour and minute registers of each period's start and end; the type
  // whose required lines end before the third pair has two periods.
  const std::size_t pairs[][4] = {
      {offsetof(MyProgramBarRec, adr_g11), offsetof(MyProgramBarRec, adr_m11), offsetof(MyProgramBarRec, adr_g12),
       offsetof(MyProgramBarRec, adr_m12)},
      {offsetof(MyProgramBarRec, adr_g21), offsetof(MyProgramBarRec, adr_m21), offsetof(MyProgramBarRec, adr_g22),
       offsetof(MyProgramBarRec, adr_m22)},
      {offsetof(MyProgramBarRec, adr_g31), offsetof(MyProgramBarRec, adr_m31), offsetof(MyProgramBarRec, adr_g32),
       offsetof(MyProgramBarRec, adr_m32)},
  };
  const bool six = !PROGRAMBAR_DEF.wymagane_trybu || PROGRAMBAR_DEF.wymagane_trybu(o.code) >= PROGRAMBAR_DEF.wymagane;
  constexpr int kDay = 24 * 60;
  const auto minute = [&](std::size_t hour_at, std::size_t minute_at) {
    const int hour = value(s, ster, address(at(o, hour_at)));
    const int min = value(s, ster, address(at(o, minute_at)));
    return std::clamp(hour * 60 + min, 0, kDay);
  };
  for (std::size_t p = 0; p < (six ? 3u : 2u); ++p) {
    const int from = minute(pairs[p][0], pairs[p][1]), to = minute(pairs[p][2], pairs[p][3]);
    if (to <= from) continue;
    const int x0 = b->x + from * w / kDay, x1 = b->x + to * w / kDay;
    c.fill_rect(x0, b->y, x1 - x0, h, hi);
  }
  for (int hour = 0; hour <= 24; hour += METRYKI.program_tick_hours)
    c.fill_rect(b->x + std::min(hour * w / 24, w - 1), b->y + h, 1, METRYKI.program_tick_h, marks);
}

void DrawPassword(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  if (!b) return DrawPlaceholder(c, o);
  const dump::Field* off = at(o, offsetof(MyPASSRec, adres_off));
  const dump::Field* on = at(o, offsetof(MyPASSRec, adres_on));
  const bool has_off = off && off->kind == dump::Kind::Picture && off->ref;
  picture_at(c, s, METRYKI.pass_shows_off && has_off ? off : on, *b);
}

void DrawNumber(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  Rgb ink_colour;
  if (!b || !colour(at(o, offsetof(MyVar16Rec, kolor)), ink_colour)) return DrawPlaceholder(c, o);
  const int v = value(s, address(at(o, offsetof(MyVar16Rec, ster))), address(at(o, offsetof(MyVar16Rec, adr))));
  const std::string shown_text = NumberText(code(at(o, offsetof(MyVar16Rec, format)), 0), v);
  DrawText(c, b->x, b->y, b->w, b->h, font_of<MyVar16Rec>(o), AlignOf(code(at(o, offsetof(MyVar16Rec, rownaj)), 0)),
           shown_text, ink_colour);
}

void DrawTextList(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  Rgb ink_colour;
  if (!b || !colour(at(o, offsetof(MyListTXTRec, kolor)), ink_colour)) return DrawPlaceholder(c, o);
  const auto* e = chosen(s, at(o, offsetof(MyListTXTRec, liczba)), address(at(o, offsetof(MyListTXTRec, ster))),
                         address(at(o, offsetof(MyListTXTRec, adr))));
  if (!e) return;
  DrawText(c, b->x, b->y, b->w, b->h, font_of<MyListTXTRec>(o),
           AlignOf(code(at(o, offsetof(MyListTXTRec, rownaj)), 0)), text(entry_field(*e, "txt")), ink_colour);
}

void DrawBitmapList(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  if (!b) return DrawPlaceholder(c, o);
  const auto* e = chosen(s, at(o, offsetof(MyListBMPRec, liczba)), address(at(o, offsetof(MyListBMPRec, ster))),
                         address(at(o, offsetof(MyListBMPRec, adr))));
  if (e) picture_at(c, s, entry_field(*e, "adres"), *b);
}

void DrawIconList(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  if (!b) return DrawPlaceholder(c, o);
  const auto* e = chosen(s, at(o, offsetof(MyListICONRec, liczba)), address(at(o, offsetof(MyListICONRec, ster))),
                         address(at(o, offsetof(MyListICONRec, adr))));
  Rgb colour_set;
  if (e && colour(entry_field(*e, "kolor"), colour_set)) icon_at(c, s, entry_field(*e, "adres"), *b, colour_set);
}

void DrawAlertList(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  Rgb ink_colour;
  if (!b || !colour(at(o, offsetof(MyListALERTRec, kolor)), ink_colour)) return DrawPlaceholder(c, o);
  const auto* e = first_holding(s, at(o, offsetof(MyListALERTRec, lista)));
  if (!e) return;
  const int font = font_of<MyListALERTRec>(o);
  DrawText(c, b->x, b->y, b->w, font, font, AlignOf(code(at(o, offsetof(MyListALERTRec, rownaj)), 0)),
           text(entry_field(*e, "txt")), ink_colour);
}

void DrawAlertBox(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  Rgb fill;
  if (!b || !colour(at(o, offsetof(MyBoxALERTRec, kolor)), fill)) return;
  const auto* e = first_holding(s, at(o, offsetof(MyBoxALERTRec, lista)));
  if (!e) return;  // no alert: the box does not open
  const Rgb on = ink(fill);
  c.fill_rect(b->x, b->y, b->w, b->h, fill);
  c.outline(b->x, b->y, b->w, b->h, 1, on);
  DrawText(c, b->x, b->y, b->w, b->h, METRYKI.alert_box_font, Align::Centre, text(entry_field(*e, "txt")), on);
}

void DrawDynamicList(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  if (!b) return DrawPlaceholder(c, o);
  const auto* e = first_holding(s, at(o, offsetof(MyDynListBMPRec, liczba)));
  if (e) picture_at(c, s, entry_field(*e, "adres"), *b);
}

void DrawOnOff(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  Rgb off, on1, on2;
  if (!b || !colour(at(o, offsetof(MyOnOffICONRec, kolor_off)), off) ||
      !colour(at(o, offsetof(MyOnOffICONRec, kolor_on1)), on1) ||
      !colour(at(o, offsetof(MyOnOffICONRec, kolor_on2)), on2))
    return DrawPlaceholder(c, o);
  const int ster = address(at(o, offsetof(MyOnOffICONRec, ster)));
  const int v = value(s, ster, address(at(o, offsetof(MyOnOffICONRec, adr))));
  const int on_value = number_or(at(o, offsetof(MyOnOffICONRec, on)), 0);
  const bool is_on = v == on_value && (v != 0 || !METRYKI.onoff_zero_off);
  const int second = address(at(o, offsetof(MyOnOffICONRec, if_adr)));
  const bool second_on = second >= 0 && value(s, ster, second) != 0;
  icon_at(c, s, at(o, offsetof(MyOnOffICONRec, adres)), *b, !is_on ? off : second_on ? on2 : on1);
}

void DrawAction(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  if (!b) return DrawPlaceholder(c, o);
  dotted(c, *b, rgb(METRYKI.action_mark));
}

void DrawKey(Canvas& c, const Scene& s, const dump::Object& o) {
  const auto b = place(s, o);
  Rgb released;
  if (!b || !colour(at(o, offsetof(MyButtonRec, kolor)), released)) return DrawPlaceholder(c, o);
  const Rgb on = ink(released);
  c.fill_rect(b->x, b->y, b->w, b->h, released);
  c.outline(b->x, b->y, b->w, b->h, METRYKI.key_border, on);
  DrawText(c, b->x, b->y, b->w, b->h, METRYKI_FONT_KLAWISZA, AlignOf(code(at(o, offsetof(MyButtonRec, rownaj)), 0)),
           text(at(o, offsetof(MyButtonRec, nazwa))), on, METRYKI.key_inset + METRYKI.key_border);
}

void DrawPlaceholder(Canvas& c, const dump::Object& o) {
  const Rgb grey = rgb(METRYKI.placeholder);
  int x = 0, y = 0, w = 0, h = 0;
  if (!number(named(o, "X"), x) || !number(named(o, "Y"), y)) return;
  // A type with no size of its own is marked by a small cross at X, Y.
  if (!number(named(o, "W"), w) || !number(named(o, "H"), h) || w <= 0 || h <= 0) {
    for (int i = -2; i <= 2; ++i) {
      c.put(x + i, y, grey);
      c.put(x, y + i, grey);
    }
    return;
  }
  c.outline(x, y, w, h, 1, grey);
}

std::vector<Area> ScreenAreas(const dump::Dump& d, int index, const Values* values) {
  std::vector<Area> areas;
  const dump::Image none;
  const Scene s{none, d, values};
  const dump::Screen& screen = d.screens.at(static_cast<std::size_t>(index));
  for (std::size_t i = 0; i < screen.objects.size(); ++i) {
    const dump::Object& o = screen.objects[i];
    Area a;
    a.object = static_cast<int>(i);
    if (const auto b = place(s, o)) {
      a.x = b->x;
      a.y = b->y;
      a.w = b->w;
      a.h = b->h;
    }
    a.hidden = o.decoded && !shown(s, o);
    const Family f = family(o);
    if (f == Family::Action) a.target = touch_target<MyAkcjaRec>(o);
    if (f == Family::Key) a.target = touch_target<MyButtonRec>(o);
    areas.push_back(a);
    if (f == Family::TitleBar) {
      for (const bool right : {false, true}) {
        const int target =
            icon_target(o, right ? offsetof(MyTitlebarRec, jest_p_icon) : offsetof(MyTitlebarRec, jest_l_icon));
        if (target < 0) continue;
        const Box b = titlebar_icon(right);
        areas.push_back(Area{a.object, b.x, b.y, b.w, b.h, target, a.hidden});
      }
    }
  }
  return areas;
}

Canvas RenderScreen(const dump::Image& img, const dump::Dump& d, int index, const Values* values) {
  // A font that cannot be opened fails every screen alike, texts or not.
  LoadFont();
  Canvas c(Background(d));
  const Scene s{img, d, values};
  const dump::Screen& screen = d.screens.at(static_cast<std::size_t>(index));
  for (const dump::Object& o : screen.objects) {
    if (!o.decoded) continue;
    if (!shown(s, o)) continue;
    switch (family(o)) {
      case Family::Text: DrawTextObject(c, s, o); break;
      case Family::Bitmap: DrawBitmap(c, s, o); break;
      case Family::Icon: DrawIcon(c, s, o); break;
      case Family::Frame: DrawFrame(c, s, o); break;
      case Family::TitleBar: DrawTitleBar(c, s, o); break;
      case Family::Separator: DrawSeparator(c, s, o); break;
      case Family::Status: DrawStatus(c, s, o); break;
      case Family::ProgramBar: DrawProgramBar(c, s, o); break;
      case Family::Password: DrawPassword(c, s, o); break;
      case Family::Number: DrawNumber(c, s, o); break;
      case Family::TextList: DrawTextList(c, s, o); break;
      case Family::BitmapList: DrawBitmapList(c, s, o); break;
      case Family::IconList: DrawIconList(c, s, o); break;
      case Family::AlertList: DrawAlertList(c, s, o); break;
      case Family::AlertBox: DrawAlertBox(c, s, o); break;
      case Family::DynamicList: DrawDynamicList(c, s, o); break;
      case Family::OnOff: DrawOnOff(c, s, o); break;
      case Family::Action: DrawAction(c, s, o); break;
      case Family::Key: DrawKey(c, s, o); break;
      case Family::None: DrawPlaceholder(c, o); break;
    }
  }
  return c;
}

}  // namespace preview
