// Text object (TYP=TXT): a fixed text at a screen position.
#pragma once

#include <cstddef>
#include <cstdint>

#include "objects/scheme.h"
#include "source/params.h"

#pragma pack(push, 1)
struct MyTekstRec {
  std::uint8_t typ;      // 1
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  std::uint16_t x;       // X= 0 to 480
  std::uint16_t y;       // Y= 0 to 320
  std::uint8_t rownaj;   // ROWNAJ=
  std::uint8_t font;     // FONT= 8, 12, 16, 20, 24, 36 or 45
  _tColor kolor;         // KOLOR=
  char txt[34];          // TXT=, at most 32 characters
  std::uint8_t ster;     // STER=
  Warunek warunek;       // ENABLE=
};
#pragma pack(pop)
static_assert(sizeof(MyTekstRec) == 54);
static_assert(offsetof(MyTekstRec, typ) == 0);
static_assert(offsetof(MyTekstRec, rezerwa) == 2);
static_assert(offsetof(MyTekstRec, x) == 4);
static_assert(offsetof(MyTekstRec, y) == 6);
static_assert(offsetof(MyTekstRec, rownaj) == 8);
static_assert(offsetof(MyTekstRec, font) == 9);
static_assert(offsetof(MyTekstRec, kolor) == 10);
static_assert(offsetof(MyTekstRec, txt) == 13);
static_assert(offsetof(MyTekstRec, ster) == 47);
static_assert(offsetof(MyTekstRec, warunek) == 48);

extern MyTekstRec MyTekst;

extern const ObiektDef TEKST_DEF;

int ReadMyTxt(const char* name);
