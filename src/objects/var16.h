// Numeric variable field (TYP=VAR16): a 16-bit register of a controller shown
// as a number in a display format, optionally edited by the operator within
// limits that the format can show.
#pragma once

#include <cstddef>
#include <cstdint>

#include "objects/scheme.h"
#include "source/params.h"

#pragma pack(push, 1)
// The field order is the panel's, not the order of the parameter lines.
struct MyVar16Rec {
  std::uint8_t typ;  // 50
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  char nazwa[18];        // NAZWA=, at most 16 characters
  std::int16_t min;      // MIN=, raised to what FORMAT= can show
  std::int16_t max;      // MAX=, lowered to what FORMAT= can show
  std::uint8_t format;   // FORMAT= display format code
  std::uint8_t ster;     // STER=
  std::uint16_t adr;     // ADR= register or flag of that controller
  std::uint16_t x;       // X= 0 to 480
  std::uint16_t y;       // Y= 0 to 320
  std::uint8_t rownaj;   // ROWNAJ=
  std::uint8_t akcja;    // AKCJA= 0 none, 100 edit
  std::uint8_t font;     // FONT= 8, 12, 16, 20, 24, 36 or 45
  _tColor kolor;         // KOLOR=
  Warunek warunek;       // ENABLE=
};
#pragma pack(pop)
static_assert(sizeof(MyVar16Rec) == 46);
static_assert(offsetof(MyVar16Rec, typ) == 0);
static_assert(offsetof(MyVar16Rec, rezerwa) == 2);
static_assert(offsetof(MyVar16Rec, nazwa) == 4);
static_assert(offsetof(MyVar16Rec, min) == 22);
static_assert(offsetof(MyVar16Rec, max) == 24);
static_assert(offsetof(MyVar16Rec, format) == 26);
static_assert(offsetof(MyVar16Rec, ster) == 27);
static_assert(offsetof(MyVar16Rec, adr) == 28);
static_assert(offsetof(MyVar16Rec, x) == 30);
static_assert(offsetof(MyVar16Rec, y) == 32);
static_assert(offsetof(MyVar16Rec, rownaj) == 34);
static_assert(offsetof(MyVar16Rec, akcja) == 35);
static_assert(offsetof(MyVar16Rec, font) == 36);
static_assert(offsetof(MyVar16Rec, kolor) == 37);
static_assert(offsetof(MyVar16Rec, warunek) == 40);

extern MyVar16Rec MyVar16;

extern const ObiektDef VAR16_DEF;

int ReadMyVar16(const char* name);
