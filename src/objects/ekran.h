// Screen file reader: counts and checks the object blocks of "ekran%d.txt",
// emits the screen's object table, its objects and its poll list, and fills
// the screen's entry of the screen table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "source/projekt.h"

inline constexpr int MAX_EKRANOW = 64;
inline constexpr int MAX_OBJ = PROJEKT_MAX_OBIEKTOW;

#pragma pack(push, 1)
struct MyEkranRec {
  std::uint16_t liczba_obiektow;  // objects found by the first scan, 0 to 48
  std::uint16_t rezerwa1;
  std::uint32_t adres_obiektow;   // address of the object table
  std::uint16_t liczba_rozkazow;  // poll commands
  std::uint16_t rezerwa2;
  std::uint32_t adres_rozkazow;   // address of the poll list "COM_E%02d"
};
struct MyObiektRekord {
  std::uint8_t typ;               // object type code, 0 for an unknown type
  std::uint8_t rezerwa[3];
  std::uint32_t adres;            // address of the object's record
};
#pragma pack(pop)
static_assert(sizeof(MyEkranRec) == 16);
static_assert(offsetof(MyEkranRec, liczba_obiektow) == 0);
static_assert(offsetof(MyEkranRec, adres_obiektow) == 4);
static_assert(offsetof(MyEkranRec, liczba_rozkazow) == 8);
static_assert(offsetof(MyEkranRec, adres_rozkazow) == 12);
static_assert(sizeof(MyObiektRekord) == 8);
static_assert(offsetof(MyObiektRekord, typ) == 0);
static_assert(offsetof(MyObiektRekord, adres) == 4);

extern MyEkranRec MyEkran;
extern MyEkranRec MyEkranTab[MAX_EKRANOW];
extern MyObiektRekord MyObiektRekordTab[MAX_EKRANOW][MAX_OBJ];
extern int MaxLiczbaObiektow;
extern int LiczbaObiektow;

// 0 when the file cannot be opened, 1 otherwise.
int ReadEkranFile(const char* name);

void EKRAN_Reset();
