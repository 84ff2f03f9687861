// On/off icon (TYP=ONOFF_IKONA): an icon converted like the icon object's,
// bound to a register or flag of its controller, with a comparison value, a
// second address and three colours.
#pragma once

#include <cstddef>
#include <cstdint>

#include "objects/scheme.h"
#include "source/params.h"

#pragma pack(push, 1)
struct MyOnOffICONRec {
  std::uint8_t typ;  // 80
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  std::uint8_t ster;     // STER=
  std::uint8_t pusty2;
  std::uint16_t adr;     // ADR= register or flag the icon follows
  std::uint16_t x;       // X= 0 to 480
  std::uint16_t y;       // Y= 0 to 320
  std::uint8_t rownaj;   // ROWNAJ=
  std::uint8_t pusty3;
  std::uint16_t w;       // W= 1 to 480 - X
  std::uint16_t h;       // H= 1 to 320
  std::uint16_t pusty4;
  std::uint32_t adres;   // IKONA=: address of the icon mask block
  _tColor kolor_off;     // KOLOR_OFF=
  _tColor kolor_on1;     // KOLOR_ON1=
  _tColor kolor_on2;     // KOLOR_ON2=
  std::uint8_t pusty5;
  std::uint16_t if_adr;  // IF_ADR= second register or flag, 0xFFFF = none
  std::int16_t on;       // ON= comparison value
  Warunek warunek;       // ENABLE=
};
#pragma pack(pop)
static_assert(sizeof(MyOnOffICONRec) == 44);
static_assert(offsetof(MyOnOffICONRec, typ) == 0);
static_assert(offsetof(MyOnOffICONRec, rezerwa) == 2);
static_assert(offsetof(MyOnOffICONRec, ster) == 4);
static_assert(offsetof(MyOnOffICONRec, adr) == 6);
static_assert(offsetof(MyOnOffICONRec, x) == 8);
static_assert(offsetof(MyOnOffICONRec, y) == 10);
static_assert(offsetof(MyOnOffICONRec, rownaj) == 12);
static_assert(offsetof(MyOnOffICONRec, w) == 14);
static_assert(offsetof(MyOnOffICONRec, h) == 16);
static_assert(offsetof(MyOnOffICONRec, adres) == 20);
static_assert(offsetof(MyOnOffICONRec, kolor_off) == 24);
static_assert(offsetof(MyOnOffICONRec, kolor_on1) == 27);
static_assert(offsetof(MyOnOffICONRec, kolor_on2) == 30);
static_assert(offsetof(MyOnOffICONRec, if_adr) == 34);
static_assert(offsetof(MyOnOffICONRec, on) == 36);
static_assert(offsetof(MyOnOffICONRec, warunek) == 38);

extern MyOnOffICONRec MyOnOffICON;

extern const ObiektDef ONOFF_DEF;

int ReadMyONOFFICON(const char* name);
