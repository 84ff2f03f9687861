// Object block dispatcher: the TYP= line of a block chooses the object
// compiler; an accepted object is entered in the screen's object table and
// its record emitted under the object's name.
#pragma once

#include <cstdint>

// The object types; the codes are stored in the object tables and records.
struct TypObiektu {
  const char* nazwa;    // TYP= value
  std::uint8_t kod;     // object type code
  int (*kompilator)(const char* name, std::uint8_t mode);
  const void* rekord;   // the compiler's record, emitted when it accepts
  unsigned long rozmiar;
  bool wlasny_postep;   // the compiler prints progress lines of its own
};
inline constexpr int LICZBA_TYPOW = 30;
extern const TypObiektu TYPY_OBIEKTOW[LICZBA_TYPOW];

// The entry of the TYP= value, or nullptr for a value that names no type.
const TypObiektu* OBIEKT_Typ(const char* nazwa);

// 1 when the block was dealt with, 0 when its type is unknown.
int ReadObiektFile(const char* name);
