// Entry lines of list files: the fields of each list kind, what ends each
// field, and the one splitter that takes a line apart. The compiler's list
// readers and the project checker both split an entry line here, so that
// they never disagree about where a field ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "binding/enable.h"

// The five list kinds, one a reader (lists/listy.h).
enum class RodzajListy : std::uint8_t { BMP, TXT, ICON, ALERT, DYN };

// What ends a field.
enum class KoniecPola : std::uint8_t {
  Srednik,  // the next ";"
  Znak,     // the first kind of comparison sign found anywhere in the rest of the line
  Linia     // the end of the line: the last field, which may hold ";" itself
};

// The comparison signs in the order of their codes, the codes of a display
// condition (binding/enable.h): "=" 0, "!" 1, "<" 2, ">" 3. The search for a
// sign tries them in this order, each over the whole rest of the line.
inline constexpr const char* WPIS_ZNAKI = ENABLE_ZNAKI;

inline constexpr int WPIS_POLA_MAX = 5;

struct PoleWpisu {
  const char* nazwa;  // as the checker names it: "value", "colour", "address"
  KoniecPola koniec;
};

// The fields of an entry line in their order; the last one ends the line.
struct FormatWpisu {
  int liczba;
  PoleWpisu pola[WPIS_POLA_MAX];
};

const FormatWpisu& WPIS_Format(RodzajListy rodzaj);

// The fields in the line's own form, the sign standing between the fields it
// ends: "controller;address=value;blink;picture".
std::string WPIS_Wzor(RodzajListy rodzaj);

// A line taken apart. Splitting goes field by field and stops at the first
// field whose ";" or sign is missing; it reports nothing.
struct PodzialWpisu {
  std::string_view pola[WPIS_POLA_MAX];  // the fields found, views into the line, without their ends
  int brak = -1;              // the field whose ";" or sign is missing; -1 when every field was found
  std::uint8_t warunek = 0;   // the code of the sign, when the kind has one and it was found

  bool caly() const { return brak < 0; }
  // Field i was found: its end is there.
  bool ma(int i) const { return brak < 0 || i < brak; }
};

PodzialWpisu WPIS_Podziel(RodzajListy rodzaj, std::string_view line);
