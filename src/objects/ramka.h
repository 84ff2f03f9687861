// Frame (TYP=RAMKA) and separator (TYP=SEPARATOR): screen decoration. A
// frame is a rectangle of at least 10 x 10 pixels with an optional name; a
// separator is a horizontal element given by its Y and two colours.
#pragma once

#include <cstddef>
#include <cstdint>

#include "objects/scheme.h"
#include "source/params.h"

#pragma pack(push, 1)
struct MyFrameRec {
  std::uint8_t typ;  // 4
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  std::uint16_t x;          // X= 0 to 480
  std::uint16_t y;          // Y= 0 to 320
  std::uint8_t rownaj;      // ROWNAJ=
  std::uint8_t pusty2;
  std::uint16_t w;          // W= 10 to 480
  std::uint16_t h;          // H= 10 to 320
  std::uint8_t jest_nazwa;  // NAZWA=: 1 when the name is not empty
  std::uint8_t font;        // FONT= 8, 12, 16, 20, 24, 36 or 45
  _tColor kolor;            // KOLOR=
  char nazwa[18];           // NAZWA=, at most 16 characters
  std::uint8_t ster;        // STER=
  Warunek warunek;          // ENABLE=
};
struct MySeparatorRec {
  std::uint8_t typ;  // 6
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  std::uint16_t y;     // Y= 0 to 320
  _tColor kolor2;      // the second KOLOR= line
  _tColor kolor1;      // the first KOLOR= line
  std::uint8_t ster;   // STER=, optional
  std::uint8_t pusty2;
  Warunek warunek;     // ENABLE=
};
#pragma pack(pop)
static_assert(sizeof(MyFrameRec) == 44);
static_assert(offsetof(MyFrameRec, typ) == 0);
static_assert(offsetof(MyFrameRec, rezerwa) == 2);
static_assert(offsetof(MyFrameRec, x) == 4);
static_assert(offsetof(MyFrameRec, y) == 6);
static_assert(offsetof(MyFrameRec, rownaj) == 8);
static_assert(offsetof(MyFrameRec, w) == 10);
static_assert(offsetof(MyFrameRec, h) == 12);
static_assert(offsetof(MyFrameRec, jest_nazwa) == 14);
static_assert(offsetof(MyFrameRec, font) == 15);
static_assert(offsetof(MyFrameRec, kolor) == 16);
static_assert(offsetof(MyFrameRec, nazwa) == 19);
static_assert(offsetof(MyFrameRec, ster) == 37);
static_assert(offsetof(MyFrameRec, warunek) == 38);
static_assert(sizeof(MySeparatorRec) == 20);
static_assert(offsetof(MySeparatorRec, typ) == 0);
static_assert(offsetof(MySeparatorRec, rezerwa) == 2);
static_assert(offsetof(MySeparatorRec, y) == 4);
static_assert(offsetof(MySeparatorRec, kolor2) == 6);
static_assert(offsetof(MySeparatorRec, kolor1) == 9);
static_assert(offsetof(MySeparatorRec, ster) == 12);
static_assert(offsetof(MySeparatorRec, warunek) == 14);

extern MyFrameRec MyFrame;
extern MySeparatorRec MySeparator;

extern const ObiektDef FRAME_DEF;
extern const ObiektDef SEPARATOR_DEF;

int ReadMyFrame(const char* name);
int ReadMySeparator(const char* name);
