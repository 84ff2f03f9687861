// What the panel shows that the image does not say: every measure of the
// firmware's drawing that the preview and the checker have to take for
// granted, in this one table. Each row is an assumption about a choice the
// firmware makes; docs/preview.md explains them row by row.
#pragma once

#include <cstddef>
#include <iterator>
#include <cstdint>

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
  // The firmware decides (each type draws itself); the preview, until it
  // draws a type, shows its X, Y, W x H box as a one-pixel outline in this
  // neutral grey, so that no object is silently missing.
  _tColor placeholder;
  // The firmware decides; the preview assumes an object whose display
  // condition (ENABLE=) is set is shown when no values are given.
  bool conditions_met;
};

inline constexpr Metryki METRYKI{
    .frame_line = 1,
    .separator_rows = 2,
    .pictures_from_xy = true,
    .placeholder = {.b = 128, .g = 128, .r = 128},
    .conditions_met = true,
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
