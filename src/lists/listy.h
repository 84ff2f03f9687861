// List files: one entry a line, turned into a list table that list objects
// point at. A reader converts the pictures its entries name, checks and
// marks for polling the registers and flags of conditional entries, emits
// the table as one block named after the list file and fills the caller's
// list header. A list file that several objects name is stored once: the
// writer emits a name once per pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "source/params.h"

inline constexpr int LISTA_MAX = 64;            // a caller's maximum: at most 63 entries
inline constexpr int LISTA_TXT_EDIT_MAX = 8;    // an editable text list: at most 7 entries
inline constexpr int LISTA_DYN_MAX = 16;        // the dynamic bitmap list: at most 15 entries
inline constexpr int LISTA_OBRAZY_MAX = 15;     // entries of a bitmap or icon list
inline constexpr int LISTA_TXT_DLUGOSC = 20;    // text list: longer texts draw the warning
inline constexpr int LISTA_TXT_CIECIE = 21;     // ... and are cut to this many characters
inline constexpr int LISTA_ALERT_DLUGOSC = 29;  // alert list: longer texts draw the warning
inline constexpr int LISTA_ALERT_CIECIE = 30;   // ... which names this maximum, and are cut to it
inline constexpr int LISTA_KOLOR_MAX = 56;      // characters of an icon entry's colour

#pragma pack(push, 1)
// The list header: filled by a reader when it emits a table, carried by the
// list objects in their records.
struct LCDKIT_INFO_LIST {
  std::uint16_t liczba;     // entries in the table
  std::int16_t max_dlugosc; // alert list: longest text; dynamic bitmap list: 0
  std::uint32_t adres;      // image address of the table
};

// Bitmap list entry, line "value;picture".
struct WpisListyBMP {
  std::int16_t wartosc;  // value before the first ";"
  std::uint16_t pusty;
  std::uint32_t adres;   // bitmap block "<picture>.bmp"
};

// Text list entry, line "value;text".
struct WpisListyTXT {
  std::int16_t wartosc;  // value before the first ";"
  char txt[22];          // text after it, at most 21 characters
};

// Icon list entry, line "value;colour;picture".
struct WpisListyICON {
  std::int16_t wartosc;  // value before the first ";"
  std::uint16_t pusty;
  std::uint32_t adres;   // icon mask block "<picture>.ico"
  _tColor kolor;         // colour between the two ";"
  std::uint8_t pusty2;
};

// Alert list entry, line "controller;address;value;text".
struct WpisListyALERT {
  std::uint16_t ster;     // controller, low 8 bits
  std::uint16_t adr;      // register or flag
  std::uint16_t wartosc;  // value; 0 or 1 for a flag
  char txt[32];           // alert text, at most 30 characters
};

// Dynamic bitmap list entry, line "controller;address<sign>value;blink;picture".
struct WpisDynListyBMP {
  std::uint16_t ster;     // controller, low 8 bits
  std::uint16_t adr;      // register or flag
  std::uint16_t wartosc;  // value compared with; 0 or 1 for a flag
  std::uint8_t warunek;   // sign: "=" 0, "!" 1, "<" 2, ">" 3
  std::uint8_t blink;     // 0 or 1
  std::uint32_t adres;    // bitmap block "<picture>.bmp", 0 without a picture
};
#pragma pack(pop)
static_assert(sizeof(LCDKIT_INFO_LIST) == 8);
static_assert(offsetof(LCDKIT_INFO_LIST, liczba) == 0);
static_assert(offsetof(LCDKIT_INFO_LIST, max_dlugosc) == 2);
static_assert(offsetof(LCDKIT_INFO_LIST, adres) == 4);
static_assert(sizeof(WpisListyBMP) == 8);
static_assert(offsetof(WpisListyBMP, wartosc) == 0);
static_assert(offsetof(WpisListyBMP, adres) == 4);
static_assert(sizeof(WpisListyTXT) == 24);
static_assert(offsetof(WpisListyTXT, wartosc) == 0);
static_assert(offsetof(WpisListyTXT, txt) == 2);
static_assert(sizeof(WpisListyICON) == 12);
static_assert(offsetof(WpisListyICON, wartosc) == 0);
static_assert(offsetof(WpisListyICON, adres) == 4);
static_assert(offsetof(WpisListyICON, kolor) == 8);
static_assert(sizeof(WpisListyALERT) == 38);
static_assert(offsetof(WpisListyALERT, ster) == 0);
static_assert(offsetof(WpisListyALERT, adr) == 2);
static_assert(offsetof(WpisListyALERT, wartosc) == 4);
static_assert(offsetof(WpisListyALERT, txt) == 6);
static_assert(sizeof(WpisDynListyBMP) == 12);
static_assert(offsetof(WpisDynListyBMP, ster) == 0);
static_assert(offsetof(WpisDynListyBMP, adr) == 2);
static_assert(offsetof(WpisDynListyBMP, wartosc) == 4);
static_assert(offsetof(WpisDynListyBMP, warunek) == 6);
static_assert(offsetof(WpisDynListyBMP, blink) == 7);
static_assert(offsetof(WpisDynListyBMP, adres) == 8);

// Each reader takes the object's line, the key naming the list ("LISTA=") and
// the caller's header, zeroed; the list file is "<name>.txt", the name being
// the rest of the line after the key. A header stays as passed when the key
// is missing, the file cannot be opened or a line lacks a separator.
//
// Plain lists: the result is 1 in every case; what is wrong is reported.
// Pictures are converted to width x height.
int GetListBMP(char* line, const char* key, LCDKIT_INFO_LIST* list, int width, int height);
// maximum 0 stands for 64; the list holds at most maximum - 1 entries.
int GetListTXT(char* line, const char* key, LCDKIT_INFO_LIST* list, std::uint8_t maximum);
int GetListICON(char* line, const char* key, LCDKIT_INFO_LIST* list, int width, int height);

// Conditional lists: 0 when an entry names a controller the project lacks,
// an address outside that controller's areas or (emission pass) a register
// name the register list does not hold; no table is emitted then. Else 1.
// maximum 0 stands for 64.
int GetListALERT(char* line, const char* key, LCDKIT_INFO_LIST* list, std::uint8_t maximum);
// maximum 0 stands for 16.
int GetDynListBMP(char* line, const char* key, LCDKIT_INFO_LIST* list, std::uint8_t maximum, int width,
                  int height);
