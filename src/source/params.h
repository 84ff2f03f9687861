// Parameter lines and scalar values. A key ("X=") is found anywhere in its
// line; the value is everything after its first occurrence.
#pragma once

#include <cstdint>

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

int GetVar16(char* line, const char* key, std::int16_t* target);
int GetString(char* line, const char* key, char* target, std::int16_t max);
int GetColor(char* line, const char* key, _tColor* target);
int GetFontSize(std::int16_t* size);
