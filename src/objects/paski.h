// Title bar (TYP=NAGLOWEK), password object (TYP=PASS) and communication
// status indicator (TYP=STATUS_COM).
#pragma once

#include <cstddef>
#include <cstdint>

#include "objects/scheme.h"
#include "source/params.h"

#pragma pack(push, 1)
// Each icon's flag must sit directly before its screen number, because the jump handler writes the
// two as one 2-byte field: -1 gives 0, 0 and a jump to screen 3 gives 1, 3.
struct MyTitlebarRec {
  std::uint8_t typ;  // 5
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  // Sixteen characters and a terminator need 17 bytes; the eighteenth puts the flags at offset 22.
  char txt[18];              // TXT=, at most 16 characters
  std::uint8_t jest_l_icon;  // L_ICON= present
  std::uint8_t l_icon;       // screen the left icon jumps to
  std::uint8_t jest_p_icon;  // P_ICON= present
  std::uint8_t p_icon;       // screen the right icon jumps to
  _tColor kolor;             // KOLOR=
  std::uint8_t pusty2;
};
// One W and H serve both pictures, so each is converted to the same size.
struct MyPASSRec {
  std::uint8_t typ;  // 10
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  std::uint16_t x;           // X=
  std::uint16_t y;           // Y=
  std::uint8_t rownaj;       // ROWNAJ=
  std::uint8_t pusty2;
  std::uint16_t w;           // W=
  std::uint16_t h;           // H=
  std::uint16_t pusty3;
  std::uint32_t adres_on;    // BMP_ON=
  std::uint32_t adres_off;   // BMP_OFF=, optional
  std::uint32_t pusty4;
};
// The record holds a position but no size; the preview takes the square's side from METRYKI.
struct MySygnalBarRec {
  std::uint8_t typ;  // 7
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  std::uint16_t x;     // X=
  std::uint16_t y;     // Y=
  std::uint8_t ster;   // STER=
  std::uint8_t pusty2;
};
#pragma pack(pop)
// The record is emitted as raw bytes, so a member moved or resized would shift everything after it
// in the image; these checks stop the build instead.
static_assert(sizeof(MyTitlebarRec) == 30);
static_assert(offsetof(MyTitlebarRec, txt) == 4);
static_assert(offsetof(MyTitlebarRec, jest_l_icon) == 22);
static_assert(offsetof(MyTitlebarRec, l_icon) == 23);
static_assert(offsetof(MyTitlebarRec, jest_p_icon) == 24);
static_assert(offsetof(MyTitlebarRec, p_icon) == 25);
static_assert(offsetof(MyTitlebarRec, kolor) == 26);
static_assert(sizeof(MyPASSRec) == 28);
static_assert(offsetof(MyPASSRec, x) == 4);
static_assert(offsetof(MyPASSRec, y) == 6);
static_assert(offsetof(MyPASSRec, rownaj) == 8);
static_assert(offsetof(MyPASSRec, w) == 10);
static_assert(offsetof(MyPASSRec, h) == 12);
static_assert(offsetof(MyPASSRec, adres_on) == 16);
static_assert(offsetof(MyPASSRec, adres_off) == 20);
static_assert(sizeof(MySygnalBarRec) == 10);
static_assert(offsetof(MySygnalBarRec, x) == 4);
static_assert(offsetof(MySygnalBarRec, y) == 6);
static_assert(offsetof(MySygnalBarRec, ster) == 8);

// One instance serves all objects of its type, so a record has to be emitted before the next block
// of that type is compiled.
extern MyTitlebarRec MyTitlebar;
extern MyPASSRec MyPASS;
extern MySygnalBarRec MySygnalBar;

extern const ObiektDef TITLEBAR_DEF;
extern const ObiektDef PASS_DEF;
extern const ObiektDef SYGNALBAR_DEF;

int ReadMyTitlebar(const char* name);
int ReadMyPASS(const char* name);
int ReadMySygnalBar(const char* name);
