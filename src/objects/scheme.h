// The reading scheme of every object compiler: the block's parameter lines
// are positional, one parameter per line in the compiler's fixed order, read
// from the shared stream up to the block end "</>". An object compiler is its
// record, its parameter list (key, handler, field) and the number of its last
// required line; the type table (objects/typy.h) names it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lists/listy.h"
#include "source/params.h"

inline constexpr int EKRAN_W = 480;
inline constexpr int EKRAN_H = 320;
inline constexpr std::uint16_t BRAK_WARUNKU = 0xFFFF;  // condition address of "no condition"
inline constexpr int SCHEME_MIN_WH = 10;               // frames, actions and keys

#pragma pack(push, 1)
// The display condition group of an object record.
struct Warunek {
  std::uint16_t enable_adr;     // register or flag, 0xFFFF = no condition
  std::int16_t enable_wartosc;  // value compared with
  std::uint8_t enable_warunek;  // comparison code
  std::uint8_t enable_ster;     // controller whose register or flag is tested
};
#pragma pack(pop)
static_assert(sizeof(Warunek) == 6);
static_assert(offsetof(Warunek, enable_adr) == 0);
static_assert(offsetof(Warunek, enable_wartosc) == 2);
static_assert(offsetof(Warunek, enable_warunek) == 4);
static_assert(offsetof(Warunek, enable_ster) == 5);

struct Param;

// The state of the object being read. Every object starts from zero: the
// number variable that number lines read through, the X, W and H accepted
// so far, the controller of the STER= line.
struct Obiekt {
  const char* name;
  std::uint8_t* rekord;
  std::uint8_t kod;         // type code, the mode of the action, key and bar types
  std::int16_t liczba = 0;  // a number line whose key is missing leaves the last one
  std::int16_t x = 0;
  std::uint16_t w = 0;
  std::uint16_t h = 0;
  std::int16_t ster = 0;
  int pole_min = -1;        // offsets of the MIN= and MAX= fields, once read
  int pole_max = -1;
  LCDKIT_INFO_LIST listy[2] = {};  // list headers of the list objects' list lines

  void* pole(const Param& p) const;
};

// What a parameter line holds, as every tool that reads project files needs
// to know it: the project checker takes its check of a line from here, and
// a rule with a range carries the range, which the compiler's handler tests.
enum class Regula : std::uint8_t {
  Brak,                 // nothing beyond the key is known of the value
  Tekst,                // a text of at most Param::arg characters
  X,                    // a coordinate, od..do_
  Y,
  W,                    // a size, od..do_
  H,
  Wyrownanie,           // ROWNAJ= words
  Font,                 // a font size, rounded down to one the panel has
  Kolor,                // red,green,blue
  Sterownik,            // a controller of the project or 8
  Warunek,              // the display condition
  Liczba,               // any 16-bit number
  Adres,                // a register or flag of the object's controller
  ObrazBMP,             // a picture's base name
  ObrazICON,
  SkokEkranu,           // a title bar icon's screen, -1 for none
  Cel,                  // the target line of an action or key: ADR= by mode, or a condition
  WartoscTrybu,         // the value line of an action or key, its key and range by mode
  Rejestr,              // an address that takes registers only
  Akcja,                // AKCJA= brak, edit, cedit
  AkcjaEdycji,          // AKCJA= of a number field, which is edited plainly
  Format,               // FORMAT= of a number field, fitting the MIN= and MAX= before it
  Minimum,              // MIN= and MAX= of a number field
  Maksimum,
  SzerokoscDoKrawedzi,  // W= that must end on the screen: od..(do_ - X)
  DrugiAdres,           // IF_ADR=: -1 or a register or flag, a number only
  Mruganie,             // BLINK= 0 or 1
  ListaBMP,             // list lines, by their reader
  ListaTXT,
  ListaICON,
  ListaALERT,
  ListaDYN,
};

// A parameter handler with the field widths it can fill and the rule of its
// value. `tekst` handlers fill a text of at most `arg` characters and its
// terminating zero.
struct Obsluga {
  int (*fn)(Obiekt& o, char* line, const Param& p);  // 0 rejects the object
  std::uint8_t min_szer;
  std::uint8_t max_szer;
  bool tekst;
  Regula regula = Regula::Brak;
  int od = 0, do_ = 0;  // the range of a range rule
};

struct Param {
  const char* key;
  const Obsluga* obsluga;
  std::uint16_t offset;  // of the field in the record
  std::uint16_t size;    // of the field
  int arg;               // the handler's own argument (a text's maximum length)
};

// Offset and size of a record field, for a parameter row.
#define FIELD(Rec, member) static_cast<std::uint16_t>(offsetof(Rec, member)), \
                           static_cast<std::uint16_t>(sizeof(Rec::member))

inline void* Obiekt::pole(const Param& p) const { return rekord + p.offset; }

// One object compiler: its record, parameter list and required lines.
struct ObiektDef {
  void* rekord;
  std::uint16_t rozmiar;
  const Param* params;
  std::uint8_t liczba;               // parameter lines
  std::uint8_t wymagane;             // number of the last required line
  int (*wymagane_trybu)(std::uint8_t kod);  // overrides `wymagane` per type code
  int warunek;                       // offset of the condition group, -1 for none
  bool wlasny_postep;                // prints progress lines of its own
  void (*koniec)(Obiekt& o);         // at the end of the block, before the acceptance test
  // The key of the one row whose key depends on the type code (that row's
  // `key` is nullptr, as the value line of the action and key types), or
  // nullptr when every row names its key. The project checker reads the
  // expected key of every line from the rows and from here.
  const char* (*klucz_trybu)(std::uint8_t kod);
};

template <class Rec, std::size_t N>
constexpr ObiektDef SCHEME_Def(Rec& rekord, const Param (&params)[N], int wymagane, int warunek,
                               bool wlasny_postep = false, int (*wymagane_trybu)(std::uint8_t) = nullptr,
                               void (*koniec)(Obiekt&) = nullptr, const char* (*klucz_trybu)(std::uint8_t) = nullptr) {
  return {&rekord, sizeof(Rec), params, static_cast<std::uint8_t>(N), static_cast<std::uint8_t>(wymagane),
          wymagane_trybu, warunek, wlasny_postep, koniec, klucz_trybu};
}

// The number of the last required line of the type with code `kod`, and the
// key of parameter row `row` (the mode's key where the row leaves it open).
int SCHEME_Wymagane(const ObiektDef& def, std::uint8_t kod);
const char* SCHEME_Klucz(const ObiektDef& def, int row, std::uint8_t kod);

// Reads the block of object `name` into the record of `def`, whose head gets
// the type code `kod`; 1 when every required line was accepted before the
// block ended, 0 when the object is rejected.
int SCHEME_Czytaj(const char* name, const ObiektDef& def, std::uint8_t kod);

// Common handlers.
extern const Obsluga PAR_Tekst;   // GetString, at most arg characters
extern const Obsluga PAR_X;       // 0 to 480
extern const Obsluga PAR_Y;       // 0 to 320
extern const Obsluga PAR_W;       // 1 to 480
extern const Obsluga PAR_H;       // 1 to 320
extern const Obsluga PAR_W10;     // 10 to 480, the message names 1
extern const Obsluga PAR_H10;     // 10 to 320, the message names 1
extern const Obsluga PAR_Rownaj;
extern const Obsluga PAR_Font;
extern const Obsluga PAR_Kolor;
extern const Obsluga PAR_Ster;    // a controller of the project or 8
extern const Obsluga PAR_Enable;  // the condition group
extern const Obsluga PAR_Liczba;  // GetVar16 straight into the field
extern const Obsluga PAR_Adres;   // GetAdresMDB with the object's controller, marked for polling

// Building blocks of handlers with their own messages or rules.
// GetVar16 straight into the field (the handler of PAR_Liczba).
int SCHEME_Liczba(Obiekt& o, char* line, const Param& p);
// A number line tested as unsigned 16 bits against low..high; out of range
// it reports `message` (object name, high) and gives 0.
int SCHEME_Zakres(Obiekt& o, char* line, const Param& p, unsigned low, unsigned high, const char* message);
// The STER= check with the text of its error.
int SCHEME_Ster(Obiekt& o, char* line, const Param& p, const char* message);
// The display condition; an address that is no register is reported with
// `flaga` when it is taken for a flag. `odczytany`, when given, tells whether
// the line held a condition at all (the parser succeeded).
int SCHEME_Warunek(Obiekt& o, char* line, const Param& p, const char* flaga, bool* odczytany = nullptr);
// GetAdresMDB into `address` (0 when the line lacks its key).
int SCHEME_AdresMDB(Obiekt& o, char* line, const Param& p, std::int16_t& address);

// Stores a number into a field of one or two bytes.
void SCHEME_Zapisz(const Obiekt& o, const Param& p, std::int16_t value);
std::int16_t SCHEME_Odczytaj(const Obiekt& o, const Param& p);

// Checks a controller number of an object: a controller of the project or 8.
bool SCHEME_SterownikOk(std::int16_t controller);
