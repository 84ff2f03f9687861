// Bitmap object (TYP=BMP) and icon object (TYP=IKONA): a picture converted
// from a BMP file of the project, the record pointing at its block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "objects/scheme.h"
#include "source/params.h"

#pragma pack(push, 1)
struct MyBMPRec {
  std::uint8_t typ;  // 2
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  std::uint16_t x;       // X=
  std::uint16_t y;       // Y=
  std::uint8_t rownaj;   // ROWNAJ=
  std::uint8_t pusty2;
  std::uint16_t w;       // W= as declared
  std::uint16_t h;       // H= as declared
  std::uint16_t pusty3;
  std::uint32_t adres;   // BMP=: address of the bitmap block
  std::uint8_t ster;     // STER=
  std::uint8_t pusty4;
  Warunek warunek;       // ENABLE=
};
struct MyICONRec {
  std::uint8_t typ;  // 3
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  std::uint16_t x;       // X=
  std::uint16_t y;       // Y=
  std::uint8_t rownaj;   // ROWNAJ=
  std::uint8_t pusty2;
  std::uint16_t w;       // W=
  std::uint16_t h;       // H=
  std::uint16_t pusty3;
  std::uint32_t adres;   // IKONA=: address of the icon mask block
  _tColor kolor;         // KOLOR=: colour of the set bits
  std::uint8_t ster;     // STER=
  Warunek warunek;       // ENABLE=
  std::uint16_t pusty4;
};
#pragma pack(pop)
static_assert(sizeof(MyBMPRec) == 28);
static_assert(offsetof(MyBMPRec, x) == 4);
static_assert(offsetof(MyBMPRec, y) == 6);
static_assert(offsetof(MyBMPRec, rownaj) == 8);
static_assert(offsetof(MyBMPRec, w) == 10);
static_assert(offsetof(MyBMPRec, h) == 12);
static_assert(offsetof(MyBMPRec, adres) == 16);
static_assert(offsetof(MyBMPRec, ster) == 20);
static_assert(offsetof(MyBMPRec, warunek) == 22);
static_assert(sizeof(MyICONRec) == 32);
static_assert(offsetof(MyICONRec, x) == 4);
static_assert(offsetof(MyICONRec, y) == 6);
static_assert(offsetof(MyICONRec, rownaj) == 8);
static_assert(offsetof(MyICONRec, w) == 10);
static_assert(offsetof(MyICONRec, h) == 12);
static_assert(offsetof(MyICONRec, adres) == 16);
static_assert(offsetof(MyICONRec, kolor) == 20);
static_assert(offsetof(MyICONRec, ster) == 23);
static_assert(offsetof(MyICONRec, warunek) == 24);

extern MyBMPRec MyBMP;
extern MyICONRec MyICON;

extern const ObiektDef BMP_DEF;
extern const ObiektDef ICON_DEF;

int ReadMyBMP(const char* name);
int ReadMyICON(const char* name);

inline constexpr int OBRAZ_NAZWA_MAX = 32;  // characters of a picture's base name

// Picture lines: the base name (at most 32 characters) gives the block
// "<name>.bmp" or "<name>.ico", whose address goes into the 32-bit field;
// the picture is converted at once to the object's own W and H.
extern const Obsluga PAR_ObrazBMP;
extern const Obsluga PAR_ObrazICON;
