// Program bar (TYP=PROGRAM and TYP=PROGRAM3): an object drawn from pairs of
// controller registers in three colours, four pairs for PROGRAM and six for
// PROGRAM3. The type code is the mode; it decides the required lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "objects/scheme.h"
#include "source/params.h"

#pragma pack(push, 1)
struct MyProgramBarRec {
  std::uint8_t typ;  // the mode: PROGRAM or PROGRAM3
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  std::uint16_t x;         // X= 0 to 480
  std::uint16_t y;         // Y= 0 to 320
  std::uint8_t rownaj;     // ROWNAJ=
  std::uint8_t ster;       // STER=
  std::uint16_t adr_g11;   // ADR_G11=
  std::uint16_t adr_m11;   // ADR_M11=
  std::uint16_t adr_g12;   // ADR_G12=
  std::uint16_t adr_m12;   // ADR_M12=
  std::uint16_t adr_g21;   // ADR_G21=
  std::uint16_t adr_m21;   // ADR_M21=
  std::uint16_t adr_g22;   // ADR_G22=
  std::uint16_t adr_m22;   // ADR_M22=
  std::uint16_t adr_g31;   // ADR_G31=, optional for PROGRAM
  std::uint16_t adr_m31;   // ADR_M31=, optional for PROGRAM
  std::uint16_t adr_g32;   // ADR_G32=, optional for PROGRAM
  std::uint16_t adr_m32;   // ADR_M32=, optional for PROGRAM
  _tColor kolor_hi;        // KOLOR_HI=
  _tColor kolor_lo;        // KOLOR_LO=
  _tColor kolor_txt;       // KOLOR_TXT=
  std::uint8_t pusty2;
};
#pragma pack(pop)
static_assert(sizeof(MyProgramBarRec) == 44);
static_assert(offsetof(MyProgramBarRec, typ) == 0);
static_assert(offsetof(MyProgramBarRec, rezerwa) == 2);
static_assert(offsetof(MyProgramBarRec, x) == 4);
static_assert(offsetof(MyProgramBarRec, y) == 6);
static_assert(offsetof(MyProgramBarRec, rownaj) == 8);
static_assert(offsetof(MyProgramBarRec, ster) == 9);
static_assert(offsetof(MyProgramBarRec, adr_g11) == 10);
static_assert(offsetof(MyProgramBarRec, adr_m11) == 12);
static_assert(offsetof(MyProgramBarRec, adr_g12) == 14);
static_assert(offsetof(MyProgramBarRec, adr_m12) == 16);
static_assert(offsetof(MyProgramBarRec, adr_g21) == 18);
static_assert(offsetof(MyProgramBarRec, adr_m21) == 20);
static_assert(offsetof(MyProgramBarRec, adr_g22) == 22);
static_assert(offsetof(MyProgramBarRec, adr_m22) == 24);
static_assert(offsetof(MyProgramBarRec, adr_g31) == 26);
static_assert(offsetof(MyProgramBarRec, adr_m31) == 28);
static_assert(offsetof(MyProgramBarRec, adr_g32) == 30);
static_assert(offsetof(MyProgramBarRec, adr_m32) == 32);
static_assert(offsetof(MyProgramBarRec, kolor_hi) == 34);
static_assert(offsetof(MyProgramBarRec, kolor_lo) == 37);
static_assert(offsetof(MyProgramBarRec, kolor_txt) == 40);

extern MyProgramBarRec MyProgramBar;

extern const ObiektDef PROGRAMBAR_DEF;

// `mode` is the type code of the TYP= name; another code is refused as an
// invalid type.
int ReadMyProgramBar(const char* name, unsigned char mode);
