// Touch objects: action areas (TYP=AKCJA_*) and keys (TYP=KLAWISZ_*). Both
// come in six modes, the type code of their TYP= name: write a value into a
// register, step a register up to a limit or down to a limit, change to
// another screen (two kinds), or set a flag. The mode decides the key of the
// value line, what the target line must name and which lines are required.
#pragma once

#include <cstddef>
#include <cstdint>

#include "objects/scheme.h"
#include "source/params.h"

#pragma pack(push, 1)
struct MyAkcjaRec {
  std::uint8_t typ;  // the mode
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  std::uint16_t x;        // X= 0 to 480
  std::uint16_t y;        // Y= 0 to 320
  std::uint8_t rownaj;    // ROWNAJ=
  std::uint8_t pusty2;
  std::uint16_t w;        // W= 10 to 480
  std::uint16_t h;        // H= 10 to 320
  std::uint8_t ster;      // STER=
  std::uint8_t pusty3;
  std::uint16_t adr;      // ADR= target register or flag
  std::int16_t wartosc;   // SET=, MAX=, MIN= or EKRAN=, by mode
  Warunek warunek;        // ENABLE=
};
struct MyButtonRec {
  std::uint8_t typ;  // the mode
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  std::uint16_t x;        // X= 0 to 480
  std::uint16_t y;        // Y= 0 to 320
  std::uint8_t rownaj;    // ROWNAJ=
  std::uint8_t pusty2;
  std::uint16_t w;        // W= 10 to 480
  std::uint16_t h;        // H= 10 to 320
  std::uint16_t ster;     // STER=, high byte 0
  std::uint16_t adr;      // ADR= target register or flag
  std::int16_t wartosc;   // SET=, MAX=, MIN= or EKRAN=, by mode
  _tColor kolor;          // KOLOR=
  _tColor kolor_on;       // KOLOR_ON=
  char nazwa[18];         // NAZWA=, the caption, at most 16 characters
  Warunek warunek;        // ENABLE=
};
#pragma pack(pop)
static_assert(sizeof(MyAkcjaRec) == 26);
static_assert(offsetof(MyAkcjaRec, typ) == 0);
static_assert(offsetof(MyAkcjaRec, rezerwa) == 2);
static_assert(offsetof(MyAkcjaRec, x) == 4);
static_assert(offsetof(MyAkcjaRec, y) == 6);
static_assert(offsetof(MyAkcjaRec, rownaj) == 8);
static_assert(offsetof(MyAkcjaRec, w) == 10);
static_assert(offsetof(MyAkcjaRec, h) == 12);
static_assert(offsetof(MyAkcjaRec, ster) == 14);
static_assert(offsetof(MyAkcjaRec, adr) == 16);
static_assert(offsetof(MyAkcjaRec, wartosc) == 18);
static_assert(offsetof(MyAkcjaRec, warunek) == 20);
static_assert(sizeof(MyButtonRec) == 50);
static_assert(offsetof(MyButtonRec, typ) == 0);
static_assert(offsetof(MyButtonRec, rezerwa) == 2);
static_assert(offsetof(MyButtonRec, x) == 4);
static_assert(offsetof(MyButtonRec, y) == 6);
static_assert(offsetof(MyButtonRec, rownaj) == 8);
static_assert(offsetof(MyButtonRec, w) == 10);
static_assert(offsetof(MyButtonRec, h) == 12);
static_assert(offsetof(MyButtonRec, ster) == 14);
static_assert(offsetof(MyButtonRec, adr) == 16);
static_assert(offsetof(MyButtonRec, wartosc) == 18);
static_assert(offsetof(MyButtonRec, kolor) == 20);
static_assert(offsetof(MyButtonRec, kolor_on) == 23);
static_assert(offsetof(MyButtonRec, nazwa) == 26);
static_assert(offsetof(MyButtonRec, warunek) == 44);

extern MyAkcjaRec MyAkcja;
extern MyButtonRec MyButton;

extern const ObiektDef AKCJA_DEF;
extern const ObiektDef BUTTON_DEF;

// What the target line of a mode must name.
enum class AkcjaCel : std::uint8_t {
  Rejestr,  // a register of the STER= controller
  Flaga,    // a flag of the STER= controller
  Ekran,    // nothing: a screen change; a condition or a register may stand there
};

// One mode of the action and key families, by the action word of its type
// name (the part after "AKCJA_" or "KLAWISZ_").
struct AkcjaTryb {
  const char* slowo;  // SET, INC, DEC, EKRAN, FLAG_SET, NC_EKRAN
  const char* klucz;  // key of the value line
  AkcjaCel cel;
};

// The mode of a type code of the action or key family, or nullptr.
const AkcjaTryb* AKCJA_Tryb(std::uint8_t kod);

// The compilers; `mode` is the type code of the TYP= name. A code of another
// family is refused as an invalid type.
int ReadMyAkcja(char mode, const char* name);
int ReadMyButton(char mode, const char* name);
