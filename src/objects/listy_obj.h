// List objects: an area of a screen that shows one entry of a list file.
// Bitmap, icon and text lists (TYP=LISTA_BMP, LISTA_IKON, LISTA_TXT) choose
// the entry by the value of one register; the dynamic bitmap list
// (DYNLISTA_BMP), the alert list (LISTA_ALERT) and the alert box (BOX_ALERT)
// by the conditions of the entries themselves. The list line converts the
// list file at once (lists/listy.h); the record carries the table's header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lists/listy.h"
#include "objects/scheme.h"
#include "source/params.h"

#pragma pack(push, 1)
// LISTA_BMP and LISTA_IKON.
struct MyListBMPRec {
  std::uint8_t typ;  // 52 bitmap list, 53 icon list
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  std::uint16_t liczba;  // LISTA=: entries of the table
  std::uint16_t pusty2;
  std::uint32_t adres;   // LISTA=: address of the table
  std::uint8_t ster;     // STER=
  std::uint8_t pusty3;
  std::uint16_t adr;     // ADR=: register whose value chooses the entry
  std::uint16_t x;       // X=
  std::uint16_t y;       // Y=
  std::uint8_t akcja;    // AKCJA=
  std::uint8_t rownaj;   // ROWNAJ=
  std::uint8_t blink;    // BLINK= 0 or 1
  std::uint8_t pusty4;
  std::uint16_t w;       // W=: size of the entries' pictures
  std::uint16_t h;       // H=
  Warunek warunek;       // ENABLE=
  std::uint16_t pusty5;
};
using MyListICONRec = MyListBMPRec;

struct MyListTXTRec {
  std::uint8_t typ;  // 51
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  char nazwa[18];            // NAZWA=, at most 16 characters
  std::uint16_t liczba;      // LISTA=, LISTA_EDIT=: the smaller count
  std::uint32_t adres;       // LISTA=: address of the table shown
  std::uint32_t adres_edit;  // LISTA_EDIT=: address of the edit table
  std::uint8_t ster;         // STER=
  std::uint8_t pusty2;
  std::uint16_t adr;         // ADR=: register whose value chooses the entry
  std::uint16_t x;           // X=
  std::uint16_t y;           // Y=
  std::uint8_t akcja;        // AKCJA=
  std::uint8_t rownaj;       // ROWNAJ=
  std::uint8_t font;         // FONT=
  _tColor kolor;             // KOLOR=
  Warunek warunek;           // ENABLE=
};

struct MyDynListBMPRec {
  std::uint8_t typ;  // 56
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  std::uint16_t liczba;  // LISTA=: entries of the table
  std::uint16_t pusty2;
  std::uint32_t adres;   // LISTA=: address of the table
  std::uint16_t x;       // X=
  std::uint16_t y;       // Y=
  std::uint8_t rownaj;   // ROWNAJ=
  std::uint8_t pusty3;
  std::uint16_t w;       // W=: size of the pictures
  std::uint16_t h;       // H=
  std::uint16_t ster;    // STER=, high byte 0
  Warunek warunek;       // ENABLE=
  std::uint16_t pusty4;
};

struct MyListALERTRec {
  std::uint8_t typ;  // 54
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  LCDKIT_INFO_LIST lista;  // LISTA=: the list header as the reader gave it
  std::uint16_t x;         // X=
  std::uint16_t y;         // Y=
  std::uint8_t rownaj;     // ROWNAJ=
  std::uint8_t font;       // FONT=
  _tColor kolor;           // KOLOR=
  std::uint8_t blink;      // BLINK= 0 or 1
  std::uint16_t pusty2;
};

struct MyBoxALERTRec {
  std::uint8_t typ;  // 55
  std::uint8_t pusty;
  std::uint16_t rezerwa;
  LCDKIT_INFO_LIST lista;  // LISTA=: the list header as the reader gave it
  _tColor kolor;           // KOLOR=
  std::uint8_t pusty2;
};
#pragma pack(pop)
static_assert(sizeof(MyListBMPRec) == 36);
static_assert(offsetof(MyListBMPRec, liczba) == 4);
static_assert(offsetof(MyListBMPRec, adres) == 8);
static_assert(offsetof(MyListBMPRec, ster) == 12);
static_assert(offsetof(MyListBMPRec, adr) == 14);
static_assert(offsetof(MyListBMPRec, x) == 16);
static_assert(offsetof(MyListBMPRec, y) == 18);
static_assert(offsetof(MyListBMPRec, akcja) == 20);
static_assert(offsetof(MyListBMPRec, rownaj) == 21);
static_assert(offsetof(MyListBMPRec, blink) == 22);
static_assert(offsetof(MyListBMPRec, w) == 24);
static_assert(offsetof(MyListBMPRec, h) == 26);
static_assert(offsetof(MyListBMPRec, warunek) == 28);
static_assert(sizeof(MyListTXTRec) == 52);
static_assert(offsetof(MyListTXTRec, nazwa) == 4);
static_assert(offsetof(MyListTXTRec, liczba) == 22);
static_assert(offsetof(MyListTXTRec, adres) == 24);
static_assert(offsetof(MyListTXTRec, adres_edit) == 28);
static_assert(offsetof(MyListTXTRec, ster) == 32);
static_assert(offsetof(MyListTXTRec, adr) == 34);
static_assert(offsetof(MyListTXTRec, x) == 36);
static_assert(offsetof(MyListTXTRec, y) == 38);
static_assert(offsetof(MyListTXTRec, akcja) == 40);
static_assert(offsetof(MyListTXTRec, rownaj) == 41);
static_assert(offsetof(MyListTXTRec, font) == 42);
static_assert(offsetof(MyListTXTRec, kolor) == 43);
static_assert(offsetof(MyListTXTRec, warunek) == 46);
static_assert(sizeof(MyDynListBMPRec) == 32);
static_assert(offsetof(MyDynListBMPRec, liczba) == 4);
static_assert(offsetof(MyDynListBMPRec, adres) == 8);
static_assert(offsetof(MyDynListBMPRec, x) == 12);
static_assert(offsetof(MyDynListBMPRec, y) == 14);
static_assert(offsetof(MyDynListBMPRec, rownaj) == 16);
static_assert(offsetof(MyDynListBMPRec, w) == 18);
static_assert(offsetof(MyDynListBMPRec, h) == 20);
static_assert(offsetof(MyDynListBMPRec, ster) == 22);
static_assert(offsetof(MyDynListBMPRec, warunek) == 24);
static_assert(sizeof(MyListALERTRec) == 24);
static_assert(offsetof(MyListALERTRec, lista) == 4);
static_assert(offsetof(MyListALERTRec, x) == 12);
static_assert(offsetof(MyListALERTRec, y) == 14);
static_assert(offsetof(MyListALERTRec, rownaj) == 16);
static_assert(offsetof(MyListALERTRec, font) == 17);
static_assert(offsetof(MyListALERTRec, kolor) == 18);
static_assert(offsetof(MyListALERTRec, blink) == 21);
static_assert(sizeof(MyBoxALERTRec) == 16);
static_assert(offsetof(MyBoxALERTRec, lista) == 4);
static_assert(offsetof(MyBoxALERTRec, kolor) == 12);

extern MyListBMPRec MyListBMP;
extern MyListICONRec MyListICON;
extern MyListTXTRec MyListTXT;
extern MyDynListBMPRec MyDynListBMP;
extern MyListALERTRec MyListALERT;
extern MyBoxALERTRec MyBoxALERT;

extern const ObiektDef LISTBMP_DEF;
extern const ObiektDef LISTICON_DEF;
extern const ObiektDef LISTTXT_DEF;
extern const ObiektDef DYNLISTBMP_DEF;
extern const ObiektDef LISTALERT_DEF;
extern const ObiektDef BOXALERT_DEF;

int ReadMyListBMP(const char* name);
int ReadMyListICON(const char* name);
int ReadMyListTXT(const char* name);
int ReadMyDynListBMP(const char* name);
int ReadMyListALERT(const char* name);
int ReadMyBoxALERT(const char* name);
