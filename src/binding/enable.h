// Visibility conditions: the ENABLE= line of an object, "controller,address"
// followed by one comparison character and the value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Comparison codes kept in the object records.
inline constexpr std::uint8_t ENABLE_ROWNE = 0;     // "=" (or ";")
inline constexpr std::uint8_t ENABLE_ROZNE = 1;     // "!"
inline constexpr std::uint8_t ENABLE_MNIEJSZE = 2;  // "<"
inline constexpr std::uint8_t ENABLE_WIEKSZE = 3;   // ">"
inline constexpr std::uint8_t ENABLE_ZLY_STER = 255;  // controller result that rejects the object

// The comparison signs, each at the index of its code. They are looked for
// in this order, whatever their positions: in "200>=5" the "=" wins and the
// ">" stays with the address text. A condition without any of them takes a
// ";" for "=".
inline constexpr char ENABLE_ZNAKI[] = "=!<>";

// A condition's text after the first "=" of its line,
// "controller,address<sign>value", taken apart as the parser reads it: the
// first "," ends the controller; after it the first sign found by the order
// of ENABLE_ZNAKI (then a ";") ends the address.
struct WarunekTekstu {
  static constexpr std::size_t BRAK = std::string_view::npos;
  std::size_t przecinek = BRAK;  // the ","
  std::size_t znak = BRAK;       // the sign after the address
  std::uint8_t kod = ENABLE_ROWNE;
};
WarunekTekstu ENABLE_Rozbierz(std::string_view text);

// True for a line where the optional condition may stand that holds none and
// costs no message: at most one character, or the next object's address
// line ("ADR=" in it).
bool ENABLE_BezWarunku(const char* line);

// 1 when a condition was read; 0 when the line holds none or a wrong one
// (then the object carries no condition, and is given up when the controller
// came back as 255). The address is not checked against the controller's
// areas here. The line is cut in place.
int GetEnable2(char* line, const char* key, std::int16_t* controller, std::int16_t* address, std::int16_t* value,
               std::uint8_t* comparison);
