// What the panel shows that the image does not say: every measure of the
// firmware's drawing that the preview and the checker have to take for
// granted, in this one table. Each row is an assumption about a choice the
// firmware makes; docs/preview.md explains them row by row.
#pragma once

#include <cstddef>
#include <iterator>
#include <cstdint>

#include "objects/scheme.h"
#include "source/options.h"
#include "source/params.h"

// One font size of the panel (FONT= 8, 12, 16, 20, 24, 36 or 45) as drawn:
// the firmware decides; the preview and the checker assume a monospaced
// font whose characters are `szerokosc` pixels wide and `rozmiar` pixels
// high, the advance of DejaVu Sans Mono (0.602 em) rounded to whole pixels.
struct Czcionka {
  int rozmiar;
  int szerokosc;
};

inline constexpr Czcionka METRYKI_CZCIONKI[] = {{8, 5}, {12, 7}, {16, 10}, {20, 12}, {24, 14}, {36, 22}, {45, 27}};

struct Metryki {
  // The firmware decides; the preview assumes a frame is an outline one
  // pixel wide, drawn inside its W x H box from X, Y.
  int frame_line;
  // The firmware decides; the preview assumes a separator is two lines across
  // the whole screen: the first KOLOR= colour on row Y, the second on row Y + 1.
  int separator_rows;
  // The firmware decides; the preview assumes a picture's top left pixel is
  // at X, Y whatever its ROWNAJ= alignment.
  bool pictures_from_xy;
  // The firmware decides (each type draws itself); the preview shows a
  // record it cannot read as its X, Y, W x H box, a one-pixel outline in
  // this neutral grey, so that no object is silently missing.
  _tColor placeholder;
  // The firmware decides (it shows what it reads from the controllers); the
  // preview assumes this value for every register or flag its values file
  // (--values) does not give, all of them without one, and decides display
  // conditions, list entries, numbers and on/off states by the values.
  int value_unknown;

  // The firmware decides; the preview assumes a text's X is the point its
  // ROWNAJ= alignment refers to (left: the text starts there, right: it
  // ends there, centre: it is centred on it) and its Y the top of a line
  // FONT pixels high. Objects without W and H (numbers, text lists, alert
  // lists, program bars) are placed the same way.
  bool text_from_anchor;
  // The firmware decides; the preview assumes a text's characters are the
  // bytes of ISO 8859-1 (the panel's own character set may differ).
  bool text_latin1;

  // The firmware decides; the preview assumes a text drawn over a colour of
  // its own (key captions, the title bar, the alert box) is dark on a light
  // colour and light on a dark one: dark when the colour's luminance
  // (0.299 R + 0.587 G + 0.114 B) is at least this much.
  int ink_threshold;
  _tColor ink_dark;
  _tColor ink_light;

  // The firmware decides; the preview assumes a frame's name (NAZWA=) is
  // drawn on its top line in the frame's FONT= and KOLOR=, this many pixels
  // in from the side ROWNAJ= names (centred for centre), its line FONT
  // pixels high centred on the top line, over the background colour (the
  // line is broken behind the name).
  int frame_name_inset;

  // The firmware decides; the preview assumes a key (KLAWISZ_*) is its W x H
  // box filled with KOLOR= (released; KOLOR_ON= is the pressed colour),
  // with an outline `key_border` pixels wide in the caption's ink, and its
  // caption (NAZWA=) in font size METRYKI_FONT_KLAWISZA, placed by ROWNAJ= across the
  // box, centred down it, `key_inset` pixels in from a side it is aligned to.
  int key_border;
  int key_inset;
  // The firmware decides (an action area, AKCJA_*, is not drawn on the
  // panel); the preview assumes nothing is there to see and marks the
  // touch area by a dotted outline in this colour, one pixel on, one off.
  _tColor action_mark;

  // The firmware decides; the preview assumes the title bar (NAGLOWEK) is a
  // band across the top of the screen `titlebar_h` pixels high filled with
  // KOLOR=, its text centred in font size `titlebar_font` in the ink of that
  // colour, and each icon (L_ICON=, P_ICON=) a `titlebar_h` square at its
  // end showing an arrow (left, right) in the same ink.
  int titlebar_h;
  int titlebar_font;

  // The firmware decides; the preview assumes the communication status
  // indicator (STATUS_COM) is a `status_size` square from X, Y in
  // `status_ok` (the controller answering) with a one-pixel outline in the
  // dark ink.
  int status_size;
  _tColor status_ok;
  // The firmware decides; vxc-sim assumes the indicator of a controller
  // whose link fails (no answer within TOUT=, an exception reply, a broken
  // reply or connection) is the same square in `status_fault`.
  _tColor status_fault;

  // The firmware decides; the preview assumes a program bar (PROGRAM,
  // PROGRAM3) is a day of 24 hours `program_w` x `program_h` pixels, placed
  // from X like a text: KOLOR_LO= where no period runs, KOLOR_HI= over each
  // period from ADR_Gn1:ADR_Mn1 (hour, minute) to ADR_Gn2:ADR_Mn2 as the
  // values give them (two periods for PROGRAM, three for PROGRAM3), and a
  // tick in KOLOR_TXT= at every `program_tick_hours` hours below it.
  int program_w;
  int program_h;
  int program_tick_hours;
  int program_tick_h;

  // The firmware decides; the preview assumes the alert box (BOX_ALERT)
  // opens at this place and size, filled with KOLOR=, outlined in its ink,
  // with the first alert centred in it in font size `alert_box_font`.
  int alert_box_x, alert_box_y, alert_box_w, alert_box_h;
  int alert_box_font;
  // The firmware decides; the preview assumes the alert list (LISTA_ALERT)
  // shows this many alerts, one a line, each line as wide as the longest
  // text of its list (the record's longest) and FONT pixels high.
  int alert_list_rows;

  // The firmware decides; the preview assumes a number of a display format
  // (FORMAT=) is shown with a "-" before a negative value, leading zeros
  // for the "fx0" words, the last digit after a "." for the ".1" words, and
  // a value the format cannot show as this character in every place; the
  // field is as wide as the format's longest text, placed like a text.
  char number_overflow;

  // The firmware decides; the preview assumes the password object (PASS)
  // shows BMP_OFF= (no password entered) when the record has one, else
  // BMP_ON=.
  bool pass_shows_off;

  // The firmware decides; the preview assumes an on/off icon (ONOFF_IKONA)
  // is on while its ADR= value equals ON= and is not 0 (so 0 is always
  // off), in KOLOR_ON2= when IF_ADR= is set and its value is not 0, else in
  // KOLOR_ON1=; off in KOLOR_OFF=.
  bool onoff_zero_off;
};

inline constexpr Metryki METRYKI{
    .frame_line = 1,
    .separator_rows = 2,
    .pictures_from_xy = true,
    .placeholder = {.b = 128, .g = 128, .r = 128},
    .value_unknown = 0,
    .text_from_anchor = true,
    .text_latin1 = true,
    .ink_threshold = 128,
    .ink_dark = {.b = 0, .g = 0, .r = 0},
    .ink_light = {.b = 255, .g = 255, .r = 255},
    .frame_name_inset = 8,
    .key_border = 1,
    .key_inset = 4,
    .action_mark = {.b = 128, .g = 128, .r = 128},
    .titlebar_h = 32,
    .titlebar_font = 24,
    .status_size = 16,
    .status_ok = {.b = 0, .g = 192, .r = 0},
    .status_fault = {.b = 0, .g = 0, .r = 208},
    .program_w = 240,
    .program_h = 16,
    .program_tick_hours = 6,
    .program_tick_h = 4,
    .alert_box_x = 40,
    .alert_box_y = 110,
    .alert_box_w = 400,
    .alert_box_h = 100,
    .alert_box_font = 16,
    .alert_list_rows = 1,
    .number_overflow = '#',
    .pass_shows_off = true,
    .onoff_zero_off = true,
};

// The width in pixels of one character at font size `font`; a size the
// panel does not have (the compiler never stores one) is taken as the next
// larger size, or the largest.
constexpr int METRYKI_SzerokoscZnaku(int font) {
  for (const Czcionka& c : METRYKI_CZCIONKI)
    if (font <= c.rozmiar) return c.szerokosc;
  return METRYKI_CZCIONKI[std::size(METRYKI_CZCIONKI) - 1].szerokosc;
}

// The width in pixels of `znaki` characters at font size `font`.
constexpr int METRYKI_SzerokoscTekstu(int font, std::size_t znaki) {
  return METRYKI_SzerokoscZnaku(font) * static_cast<int>(znaki);
}

// The height in pixels of a text at font size `font`: the firmware decides;
// the preview and the checker assume the size itself (FONT=24 is 24 pixels
// high), a size the panel does not have taken as METRYKI_SzerokoscZnaku
// takes it.
constexpr int METRYKI_WysokoscTekstu(int font) {
  for (const Czcionka& c : METRYKI_CZCIONKI)
    if (font <= c.rozmiar) return c.rozmiar;
  return METRYKI_CZCIONKI[std::size(METRYKI_CZCIONKI) - 1].rozmiar;
}

// The firmware decides; the preview and the checker assume that a text with
// no box of its own (the text object, a number field's number, the entries
// of text and alert lists) hangs from X by its ROWNAJ= alignment: X is its
// left edge for "do lewej" (and for the code 0 of a word the compiler does
// not know), one past its right edge for "do prawej", its middle for
// "centralnie" (half the width, rounded down, to the left of X); its top
// row is Y. Gives the text's left edge for a text `szerokosc` pixels wide.
constexpr int METRYKI_LewaKrawedzTekstu(int x, std::uint8_t rownaj, int szerokosc) {
  if (rownaj == WYROWNANIE_DO_PRAWEJ) return x - szerokosc;
  if (rownaj == WYROWNANIE_CENTRALNIE) return x - szerokosc / 2;
  return x;
}

// The firmware decides; the preview and the checker assume that a key's
// caption (NAZWA=), which has no FONT= line, is drawn at this font size
// inside the key's W x H box.
inline constexpr int METRYKI_FONT_KLAWISZA = 16;

// The firmware decides; the preview and the checker assume that a number
// field shows as many characters as the widest number its FORMAT= shows
// (the minus sign takes one of its positions) and, in the formats with
// ".1", a decimal point besides: fx3 is 3 characters, fx3.1 is 5 ("999.9").
inline constexpr std::uint8_t METRYKI_FORMAT_DZIESIATE = 0x10;  // the code's bit of the ".1" formats
constexpr int METRYKI_ZnakiLiczby(const FormatVar16& f) {
  int znaki = 1;
  for (std::int64_t v = f.largest; v >= 10; v /= 10) ++znaki;
  return znaki + ((f.code & METRYKI_FORMAT_DZIESIATE) ? 1 : 0);
}

// A place on the screen: X, Y of its top left pixel and W x H pixels.
struct MetrykiProstokat {
  int x, y, w, h;
};

// The firmware's own areas, which no line of a project places: the title
// bar's band across the top of the screen, and the square of each icon it
// has at its end (the left icon at the left end), as METRYKI's title bar
// rows give them.
constexpr MetrykiProstokat METRYKI_PasekTytulu() { return {0, 0, EKRAN_W, METRYKI.titlebar_h}; }
constexpr MetrykiProstokat METRYKI_IkonaPaska(bool prawa) {
  return {prawa ? EKRAN_W - METRYKI.titlebar_h : 0, 0, METRYKI.titlebar_h, METRYKI.titlebar_h};
}
// The communication status indicator's square, from its X, Y.
constexpr MetrykiProstokat METRYKI_Status(int x, int y) { return {x, y, METRYKI.status_size, METRYKI.status_size}; }
// The alert box, where it opens whatever its record says.
constexpr MetrykiProstokat METRYKI_OknoAlarmow() {
  return {METRYKI.alert_box_x, METRYKI.alert_box_y, METRYKI.alert_box_w, METRYKI.alert_box_h};
}
