// Parameter lines and scalar values. A key ("X=") is found anywhere in its
// line; the value is everything after its first occurrence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#pragma pack(push, 1)
// A colour as the panel stores it: blue, green, red.
struct _tColor {
  std::uint8_t b;
  std::uint8_t g;
  std::uint8_t r;
};
#pragma pack(pop)
static_assert(sizeof(_tColor) == 3);

// The value after the first occurrence of key, or nullptr when the line
// lacks the key. Reports nothing.
const char* PARAM_Find(const char* line, const char* key);
// As PARAM_Find, but a missing key is reported ("brak definicji").
const char* PARAM_Value(const char* line, const char* key);

// Reads a decimal number as the parsers do: white space, an optional sign,
// digits up to the first other character. The digits wrap, so the result is
// the low 16 bits of the exact value whatever its length; no digits give 0.
// `end`, when given, receives the first character after the digits.
std::int16_t PARAM_Atoi16(const char* text, const char** end = nullptr);

// The same reading, taken apart for a checker that tells what was written
// from what is stored.
struct LiczbaTekstu {
  std::size_t znak = 0;     // the sign or first digit, after the leading white space
  std::size_t cyfry = 0;    // the first digit
  std::size_t koniec = 0;   // the first character after the digits
  bool ujemna = false;
  bool ogromna = false;     // beyond 10^12 in size
  long long dokladna = 0;   // the value as written, at most 10^12 in size
  std::int16_t zapisana = 0;  // what PARAM_Atoi16 gives
};
LiczbaTekstu PARAM_Liczba(const char* text);

// True when GetVar16 takes the text without an error: digits and every
// character whose code, as a signed byte, is at most that of "-" (control
// characters, blank, "!" to "-" and the codes 128 to 255).
bool PARAM_LiczbaCalkowita(const char* text);

int GetVar16(char* line, const char* key, std::int16_t* target);
int GetString(char* line, const char* key, char* target, std::int16_t max);
int GetColor(char* line, const char* key, _tColor* target);

// A text of `n` numbers cut by `sep` ("red,green,blue", "a.b.c.d"): where
// each part starts (after the 1st, 2nd, ... separator); false with fewer
// than n - 1 separators. A part is read as a number up to its separator,
// the last one up to the end or a further separator.
bool PARAM_Czesci(std::string_view value, char sep, std::size_t* start, int n);
// What a colour component or an IP address part (its low 16 bits,
// unsigned) is stored as: above 255, 0.
inline std::uint8_t PARAM_Skladowa(std::uint16_t v) { return v > 255 ? 0 : static_cast<std::uint8_t>(v); }
int GetFontSize(std::int16_t* size);
