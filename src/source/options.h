// Enumerated options: parameters whose value is one word of a fixed set (or
// an IP address), turned into the small codes stored in the image records.
#pragma once

#include <cstdint>

// The words of the word parsers with their codes; the value must equal a
// word exactly. The project checker suggests words from here.
struct OpcjaSlowo {
  const char* word;
  std::uint8_t code;
};
extern const OpcjaSlowo SLOWA_FORMAT_DANYCH[2];  // SL_DFORMAT=
extern const OpcjaSlowo SLOWA_MAGISTRALA[2];     // MAG=
extern const OpcjaSlowo SLOWA_AKCJA[3];          // AKCJA=
extern const OpcjaSlowo SLOWA_WYROWNANIE[3];     // ROWNAJ=
// The ROWNAJ= codes; a word that is none of them is stored as 0.
inline constexpr std::uint8_t WYROWNANIE_DO_LEWEJ = 0;
inline constexpr std::uint8_t WYROWNANIE_DO_PRAWEJ = 1;
inline constexpr std::uint8_t WYROWNANIE_CENTRALNIE = 2;
extern const OpcjaSlowo SLOWA_MODBUS[3];         // COM_DATA=

int GetFormatDanych(char* line, const char* key, std::uint8_t* code);      // "u2" 0, "zm" 1
int GetMagistrala(char* line, const char* key, std::uint8_t* code);        // "com" 0, "lan" 1
int GetAdresIP(char* line, const char* key, std::uint8_t* address);        // four bytes
int GetAkcja(char* line, const char* key, std::uint8_t* code);             // "brak" 0, "edit" 'd', "cedit" 'c'
int GetFormatWyrownania(char* line, const char* key, std::uint8_t* code);  // left 0, right 1, centre 2
int GetFormatDanychModbus(char* line, const char* key, std::uint16_t* code);  // "8n1" 0, "8e1" 1, "8o1" 2
// Display format of a number; brings minimum and maximum into its range.
int GetFormatVar16(char* line, const char* key, std::uint8_t* code, std::int16_t* minimum,
                   std::int16_t* maximum);

// The word of a stored code, for reading an image back; nullptr when the
// set has no word with that code.
enum class Slownik { FormatDanych, Magistrala, Akcja, Wyrownanie, Modbus };
const char* OPT_Slowo(Slownik set, int code);

// One word of the display format table.
struct FormatVar16 {
  const char* word;
  std::uint8_t code;
  std::int32_t largest;
  std::int32_t smallest;
};
inline constexpr int FORMAT_VAR16_COUNT = 36;
extern const FormatVar16 FORMAT_VAR16_TAB[FORMAT_VAR16_COUNT];
