// Project file reader: "projekt.txt" into the project record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "source/opis.h"
#include "source/params.h"

inline constexpr const char* PROJEKT_FILE = "projekt.txt";
inline constexpr int PROJEKT_MAX_EKRANOW = 64;
inline constexpr int PROJEKT_MAX_STEROWNIKOW = 8;
inline constexpr int PROJEKT_MAX_OBIEKTOW = 48;  // objects of one screen
inline constexpr int PROJEKT_MAX_ROZKAZOW = 56;  // poll commands of one screen
inline constexpr int PROJEKT_MAX_PASS = 9999;     // operator passwords
// Serial speeds of COM_V= in the order of their codes.
inline constexpr std::uint16_t PROJEKT_PREDKOSCI[] = {1200, 2400, 4800, 9600, 19200, 38400};

// ORDER PROJEKT: the lines of the project file, one each in this order; the
// reader and the project checker both take them from here.
inline constexpr int PROJEKT_LINIE = 12;
extern const LiniaOpisu PROJEKT_OPIS[PROJEKT_LINIE];

#pragma pack(push, 1)
struct MyProjektRec {
  std::int16_t id;                    // ID=
  char nazwa[17];                     // NAZWA=, up to 16 characters
  char wersja[17];                    // WERSJA=, up to 16 characters
  std::uint16_t stala;                // 700
  std::uint16_t limit_ekranow;        // 64
  std::uint16_t limit_obiektow;       // 48
  std::uint16_t limit_rozkazow;       // 56
  std::uint16_t limit_sterownikow;    // 8
  std::uint16_t limit_rejestrow;      // 4095
  std::uint16_t limit_flag;           // 1023
  _tColor kolor_tlo;                  // KOLOR_TLO=
  _tColor kolor_sys;                  // KOLOR_SYS=
  std::uint16_t ekrany;               // EKRANY=, 0 to 64
  std::uint16_t rezerwa1;
  std::uint32_t adres_tab_ekranow;    // address of "TabEkranow", set by the driver
  std::uint16_t sterowniki;           // STER=, 0 to 8
  std::uint16_t rezerwa2;
  std::uint32_t adres_tab_ster;       // address of "TabSter", set by the driver
  std::uint16_t rezerwa3;
  std::uint16_t com_v;                // COM_V= speed code 0 to 5
  std::uint16_t com_data;             // COM_DATA= code 0 to 2
  std::uint16_t pass1;                // PASS1=, 0 to 9999
  std::uint16_t pass2;
  std::uint16_t pass3;
  std::uint8_t rezerwa4[28];
};
#pragma pack(pop)
static_assert(sizeof(MyProjektRec) == 112);
static_assert(offsetof(MyProjektRec, id) == 0);
static_assert(offsetof(MyProjektRec, nazwa) == 2);
static_assert(offsetof(MyProjektRec, wersja) == 19);
static_assert(offsetof(MyProjektRec, stala) == 36);
static_assert(offsetof(MyProjektRec, limit_ekranow) == 38);
static_assert(offsetof(MyProjektRec, limit_obiektow) == 40);
static_assert(offsetof(MyProjektRec, limit_rozkazow) == 42);
static_assert(offsetof(MyProjektRec, limit_sterownikow) == 44);
static_assert(offsetof(MyProjektRec, limit_rejestrow) == 46);
static_assert(offsetof(MyProjektRec, limit_flag) == 48);
static_assert(offsetof(MyProjektRec, kolor_tlo) == 50);
static_assert(offsetof(MyProjektRec, kolor_sys) == 53);
static_assert(offsetof(MyProjektRec, ekrany) == 56);
static_assert(offsetof(MyProjektRec, adres_tab_ekranow) == 60);
static_assert(offsetof(MyProjektRec, sterowniki) == 64);
static_assert(offsetof(MyProjektRec, adres_tab_ster) == 68);
static_assert(offsetof(MyProjektRec, com_v) == 74);
static_assert(offsetof(MyProjektRec, com_data) == 76);
static_assert(offsetof(MyProjektRec, pass1) == 78);
static_assert(offsetof(MyProjektRec, pass2) == 80);
static_assert(offsetof(MyProjektRec, pass3) == 82);
static_assert(offsetof(MyProjektRec, rezerwa4) == 84);

extern MyProjektRec MyProjekt;

class LineReader;

// Opens the project file or a controller file for its reader: prints the
// file's header in the emission pass and reports a file that cannot be
// opened in the form of its kind. The reader's line index starts at 0.
bool OPIS_Otworz(LineReader& file, const char* name, Opis kind);

// The serial speed of a COM_V= code, 0 for a code that has none.
std::uint16_t PROJEKT_Predkosc(std::uint16_t code);

// Reads the project file into MyProjekt; 1 when read, 0 on failure.
int ReadProjektFile(const char* name);

void PROJEKT_Reset();
