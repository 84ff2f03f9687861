/*
 * Turns the text after a key into the small code a record stores, and turns such a code back into
 * its word. The parsers and OPT_Slowo share the SLOWA_ tables, so a code must stay unique within
 * its set for the way back to work. Every parser returns 1, for a bad value too: trouble shows
 * only in the messages and in KOMPIL_Warning. A missing key is reported and leaves the target as
 * it was.
 */
#include "source/options.h"

#include <cstring>

#include "base/report.h"
#include "source/params.h"

// A new word also changes the array size here and in the declaration, and the word count in any
// file row that names the table.
const OpcjaSlowo SLOWA_FORMAT_DANYCH[2] = {{"u2", 0}, {"zm", 1}};
const OpcjaSlowo SLOWA_MAGISTRALA[2] = {{"com", 0}, {"lan", 1}};
// Two of these codes are characters, not positions: "edit" is stored as 100 and "cedit" as 99.
const OpcjaSlowo SLOWA_AKCJA[3] = {{"brak", 0}, {"edit", 'd'}, {"cedit", 'c'}};
const OpcjaSlowo SLOWA_WYROWNANIE[3] = {{"do lewej", 0}, {"do prawej", 1}, {"centralnie", 2}};
const OpcjaSlowo SLOWA_MODBUS[3] = {{"8n1", 0}, {"8e1", 1}, {"8o1", 2}};

namespace {

using Word = OpcjaSlowo;

// The code of the word that the value equals exactly, or -1.
template <std::size_t N>
int match(const char* value, const Word (&words)[N]) {
  // The whole rest of the line takes part in the comparison, so another case or a trailing blank
  // is no match.
  for (const Word& w : words)
    if (std::strcmp(value, w.word) == 0) return w.code;
  // Codes are unsigned bytes, so -1 cannot be mistaken for one.
  return -1;
}

// Shared by the word parsers: finds the value, stores the matching code or 0
// and reports an unmatched value as a warning with `message`.
template <typename T, std::size_t N>
int word_option(char* line, const char* key, T* code, const Word (&words)[N], const char* message) {
  const char* value = PARAM_Value(line, key);
  if (!value) return 1;
  const int c = match(value, words);
  if (c >= 0) {
    *code = static_cast<T>(c);
    return 1;
  }
  *code = 0;
  // The 0 just stored is also the code of the first word in the tables passed here, so afterwards
  // a bad MAG= reads like "com"; only the warning tells them apart.
  ++KOMPIL_Warning;
  RAPORT_Warning(message, KOMPIL_ObiektName, KOMPIL_ErrorLine);
  return 1;
}


constexpr int kFormatDefault = 51;  // "fx03.1"

}  // namespace

// The code is the digit count n, plus 16 for ".1" and plus 32 for a leading 0: "fx03.1" is 3 + 16
// + 32 = 51. The limits are whole numbers with one digit more for ".1", and the minus sign costs
// one digit: "fx3.1" runs from -999 to 9999.
const FormatVar16 FORMAT_VAR16_TAB[FORMAT_VAR16_COUNT] = {
    {"fx1", 1, 9, 0},
    {"fx2", 2, 99, -9},
    {"fx3", 3, 999, -99},
    {"fx4", 4, 9999, -999},
    {"fx5", 5, 99999, -9999},
    {"fx6", 6, 999999, -99999},
    {"fx7", 7, 9999999, -999999},
    {"fx8", 8, 99999999, -9999999},
    {"fx9", 9, 999999999, -99999999},
    {"fx1.1", 17, 99, -9},
    {"fx2.1", 18, 999, -99},
    {"fx3.1", 19, 9999, -999},
    {"fx4.1", 20, 99999, -9999},
    {"fx5.1", 21, 999999, -99999},
    {"fx6.1", 22, 9999999, -999999},
    {"fx7.1", 23, 99999999, -9999999},
    {"fx8.1", 24, 999999999, -99999999},
    {"fx9.1", 25, 1410065407, -999999999},  // 9999999999 reduced to 32 bits
    {"fx01", 33, 9, 0},
    {"fx02", 34, 99, -9},
    {"fx03", 35, 999, -99},
    {"fx04", 36, 9999, -999},
    {"fx05", 37, 99999, -9999},
    {"fx06", 38, 999999, -99999},
    {"fx07", 39, 9999999, -999999},
    {"fx08", 40, 99999999, -9999999},
    {"fx09", 41, 999999999, -99999999},
    {"fx01.1", 49, 99, -9},
    {"fx02.1", 50, 999, -99},
    {"fx03.1", 51, 9999, -999},
    {"fx04.1", 52, 99999, -9999},
    {"fx05.1", 53, 999999, -99999},
    {"fx06.1", 54, 9999999, -999999},
    {"fx07.1", 55, 99999999, -9999999},
    {"fx08.1", 56, 999999999, -99999999},
    {"fx09.1", 57, 1410065407, -999999999},
};

namespace {

template <std::size_t N>
const char* word_of(int code, const OpcjaSlowo (&words)[N]) {
  // Returns the first row with the code; a code such as 7 that no row has gives nullptr.
  for (const OpcjaSlowo& w : words)
    if (w.code == code) return w.word;
  return nullptr;
}

}  // namespace

const char* OPT_Slowo(Slownik set, int code) {
  switch (set) {
    case Slownik::FormatDanych: return word_of(code, SLOWA_FORMAT_DANYCH);
    case Slownik::Magistrala: return word_of(code, SLOWA_MAGISTRALA);
    case Slownik::Akcja: return word_of(code, SLOWA_AKCJA);
    case Slownik::Wyrownanie: return word_of(code, SLOWA_WYROWNANIE);
    case Slownik::Modbus: return word_of(code, SLOWA_MODBUS);
  }
  // Reached only when `set` holds a value outside the enumerators, since every case returns.
  return nullptr;
}

int GetFormatDanych(char* line, const char* key, std::uint8_t* code) {
  // The data format belongs to the controller file and reports in its form,
  // without the object name.
  const char* value = PARAM_Find(line, key);
  if (!value) {
    RAPORT_ErrorSter("brak definicji %s\n", key);
    return 1;
  }
  const int c = match(value, SLOWA_FORMAT_DANYCH);
  if (c >= 0) {
    *code = static_cast<std::uint8_t>(c);
    return 1;
  }
  *code = 0;
  // Counted and reported apart from word_option, whose message would need the object name and
  // line.
  ++KOMPIL_Warning;
  RAPORT_WarningSter("niepoprawna definicja formatu danych SL_DFORMAT=u2, zm\n");
  return 1;
}

int GetMagistrala(char* line, const char* key, std::uint8_t* code) {
  return word_option(line, key, code, SLOWA_MAGISTRALA, "%s (L=%d) - niepoprawna definicja magistrali MAG=com, lan\n");
}

int GetAkcja(char* line, const char* key, std::uint8_t* code) {
  return word_option(line, key, code, SLOWA_AKCJA, "%s (L=%d) - niepoprawna definicja akcji AKCJA=brak, edit, cedit\n");
}

int GetFormatWyrownania(char* line, const char* key, std::uint8_t* code) {
  return word_option(
      line, key, code, SLOWA_WYROWNANIE,
      "%s (L=%d) - niepoprawna definicja formatu  wyrowanania FORMAT=centralnie, do lewej, do prawej\n");
}

// Kept apart from word_option because a wrong word is an error here, not a warning: KOMPIL_Warning
// does not grow, yet the code still becomes 0, the same as "8n1".
int GetFormatDanychModbus(char* line, const char* key, std::uint16_t* code) {
  const char* value = PARAM_Value(line, key);
  if (!value) return 1;
  const int c = match(value, SLOWA_MODBUS);
  if (c >= 0) {
    *code = static_cast<std::uint16_t>(c);
    return 1;
  }
  *code = 0;
  RAPORT_Error("%s (L=%d) - niepoprawna definicja formatu danych MODBUS FORMAT=8n1, 8e1, 8o1\n", KOMPIL_ObiektName,
               KOMPIL_ErrorLine);
  return 1;
}

int GetAdresIP(char* line, const char* key, std::uint8_t* address) {
  const char* value = PARAM_Value(line, key);
  if (!value) return 1;
  std::size_t start[4];
  // Fewer than three dots end the parse before any byte of `address` is written.
  if (!PARAM_Czesci(value, '.', start, 4)) {
    RAPORT_Error("%s (L=%d) - nieprawidlowa definicja adresu IP\n", KOMPIL_ObiektName, KOMPIL_ErrorLine);
    return 1;
  }
  bool bad = false;
  for (int i = 0; i < 4; ++i) {
    // Reading the part as unsigned lets one comparison catch negatives too: -1 becomes 65535 and,
    // like 300, is stored as 0. The good parts keep their values.
    const auto v = static_cast<std::uint16_t>(PARAM_Atoi16(value + start[i]));
    if (v > 255) bad = true;
    address[i] = PARAM_Skladowa(v);
  }
  // One warning covers the whole address, however many parts were out of range.
  if (bad) {
    ++KOMPIL_Warning;
    RAPORT_Warning("%s (L=%d) - niepoprawna definicja adresu IP\n", KOMPIL_ObiektName, KOMPIL_ErrorLine);
  }
  return 1;
}

// `minimum` and `maximum` must already hold their values, as they are corrected in place. With
// "fx2", -50 and 500 become -9 and 99, each with its own warning.
int GetFormatVar16(char* line, const char* key, std::uint8_t* code, std::int16_t* minimum,
                   std::int16_t* maximum) {
  const char* value = PARAM_Value(line, key);
  if (!value) return 1;
  const FormatVar16* format = nullptr;
  for (const FormatVar16& f : FORMAT_VAR16_TAB)
    if (std::strcmp(value, f.word) == 0) format = &f;
  std::int32_t largest = FORMAT_VAR16_TAB[0].largest;
  std::int32_t smallest = FORMAT_VAR16_TAB[0].smallest;
  if (format) {
    *code = format->code;
    largest = format->largest;
    smallest = format->smallest;
  } else {
    *code = kFormatDefault;
    ++KOMPIL_Warning;
    RAPORT_Warning(
        "%s (L=%d) - niepoprawna definicja formatu FORMAT=fx1...9, fx01...09, fx1.1...9.1, fx01.1...09.1\n",
        KOMPIL_ObiektName, KOMPIL_ErrorLine);
  }
  // Compared in 32 bits because most limits do not fit 16. The narrowing below loses nothing: it
  // runs only when the limit lies between the 16-bit value and 0.
  if (static_cast<std::int32_t>(*minimum) < smallest) {
    *minimum = static_cast<std::int16_t>(smallest);
    ++KOMPIL_Warning;
    RAPORT_Warning("%s (L=%d) - niepoprawna wartosc MIN wzgledem formatu wyswietlania, MIN>=%d\n",
                   KOMPIL_ObiektName, KOMPIL_ErrorLine, static_cast<int>(smallest));
  }
  // A limit above 32767 can never be exceeded by a 16-bit maximum, so this acts only for formats
  // whose largest value is 9999 or less.
  if (static_cast<std::int32_t>(*maximum) > largest) {
    *maximum = static_cast<std::int16_t>(largest);
    ++KOMPIL_Warning;
    RAPORT_Warning("%s (L=%d) - niepoprawna wartosc MAX wzgledem formatu wyswietlania, MAX<=%d\n",
                   KOMPIL_ObiektName, KOMPIL_ErrorLine, static_cast<int>(largest));
  }
  return 1;
}
