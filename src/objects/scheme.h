// The reading scheme of every object compiler: the block's parameter lines
// are positional, one parameter per line in the compiler's fixed order, read
// from the shared stream up to the block end "</>". An object compiler is its
// record, its parameter list (key, handler, field) and the number of its last
// required line.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int EKRAN_W = 480;
inline constexpr int EKRAN_H = 320;
inline constexpr std::uint16_t BRAK_WARUNKU = 0xFFFF;  // condition address of "no condition"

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

// Parses the value of `key` in `line` into `field`; 0 rejects the object.
// `arg` is the handler's own argument (a text's maximum length).
using ParamHandler = int (*)(char* line, const char* key, void* field, int arg);

struct Param {
  const char* key;
  ParamHandler handler;
  void* field;
  int arg;
};

// Reads the block of object `name`; 1 when every line up to `required` was
// accepted before the block ended, 0 when the object is rejected.
int SCHEME_Czytaj(const char* name, const Param* params, int count, int required);

template <std::size_t N>
int SCHEME_Czytaj(const char* name, const Param (&params)[N], int required) {
  return SCHEME_Czytaj(name, params, static_cast<int>(N), required);
}

// The state of the object being read: the compiler's number variable (0 at
// the start of every object) and the object's own width and height.
extern std::int16_t SCHEME_Liczba;
extern std::uint16_t SCHEME_W;
extern std::uint16_t SCHEME_H;

// Common handlers. Field types: PAR_Tekst char[arg + 1]; PAR_X, PAR_Y,
// PAR_W, PAR_H 16 bits; PAR_Rownaj, PAR_Font, PAR_Ster 8 bits;
// PAR_Kolor _tColor; PAR_Enable Warunek.
int PAR_Tekst(char* line, const char* key, void* field, int arg);
int PAR_X(char* line, const char* key, void* field, int arg);
int PAR_Y(char* line, const char* key, void* field, int arg);
int PAR_W(char* line, const char* key, void* field, int arg);
int PAR_H(char* line, const char* key, void* field, int arg);
int PAR_Rownaj(char* line, const char* key, void* field, int arg);
int PAR_Font(char* line, const char* key, void* field, int arg);
int PAR_Kolor(char* line, const char* key, void* field, int arg);
int PAR_Ster(char* line, const char* key, void* field, int arg);
int PAR_Enable(char* line, const char* key, void* field, int arg);

// A coordinate or size line: the number, compared as unsigned 16 bits, must
// lie within low..high, else `message` (object name, high) rejects the object.
int PAR_Zakres(char* line, const char* key, void* field, unsigned low, unsigned high, const char* message);

// Checks a controller number of an object: a controller of the project or 8.
bool SCHEME_SterownikOk(std::int16_t controller);

void SCHEME_Reset();
