/*
 * Finds a key in a line and reads what follows as a number, text, colour or list of parts. The Get
 * functions start from PARAM_Value, which reports a missing key, and then leave their target
 * alone; their numbers all come from PARAM_Liczba. Messages quote KOMPIL_ObiektName and
 * KOMPIL_ErrorLine, so a reader sets both before parsing a line.
 */
#include "source/params.h"

#include <cctype>
#include <cstring>

#include "base/report.h"

const char* PARAM_Find(const char* line, const char* key) {
  const char* at = std::strstr(line, key);
  // The result points into `line` and lives no longer than it; an empty value is a pointer to the
  // terminator, not nullptr.
  return at ? at + std::strlen(key) : nullptr;
}

const char* PARAM_Value(const char* line, const char* key) {
  const char* value = PARAM_Find(line, key);
  if (!value) RAPORT_Error("%s (L=%d) - brak definicji %s\n", KOMPIL_ObiektName, KOMPIL_ErrorLine, key);
  return value;
}

LiczbaTekstu PARAM_Liczba(const char* text) {
  // The cap keeps the next multiplication by ten within long long, however many digits follow.
  constexpr long long kGranica = 1000000000000LL;
  LiczbaTekstu n;
  // isspace needs a non-negative code, which plain char does not guarantee for bytes above 127.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (std::isspace(*p)) ++p;
  n.znak = static_cast<std::size_t>(reinterpret_cast<const char*>(p) - text);
  if (*p == '+' || *p == '-') n.ujemna = *p++ == '-';
  n.cyfry = static_cast<std::size_t>(reinterpret_cast<const char*>(p) - text);
  std::uint16_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Wraps at 65536: "70000" leaves 4464, while `dokladna` keeps 70000.
    v = static_cast<std::uint16_t>(v * 10u + (*p - '0'));
    n.dokladna = n.dokladna * 10 + (*p - '0');
    if (n.dokladna > kGranica) n.ogromna = true, n.dokladna = kGranica;
  }
  n.koniec = static_cast<std::size_t>(reinterpret_cast<const char*>(p) - text);
  if (n.ujemna) {
    v = static_cast<std::uint16_t>(0u - v);
    n.dokladna = -n.dokladna;
  }
  n.zapisana = static_cast<std::int16_t>(v);
  return n;
}

std::int16_t PARAM_Atoi16(const char* text, const char** end) {
  const LiczbaTekstu n = PARAM_Liczba(text);
  if (end) *end = text + n.koniec;
  return n.zapisana;
}

bool PARAM_LiczbaCalkowita(const char* text) {
  for (const char* p = text; *p; ++p) {
    const auto c = static_cast<signed char>(*p);
    // "3,5" passes because a comma sorts below "-", but "3.5" fails; an empty text passes.
    if (!((c >= '0' && c <= '9') || c <= '-')) return false;
  }
  return true;
}

int GetVar16(char* line, const char* key, std::int16_t* target) {
  const char* value = PARAM_Value(line, key);
  if (!value) return 1;
  // With KOMPIL_DispError off the check is skipped, and "3.5" is stored as 3.
  if (!PARAM_LiczbaCalkowita(value) && KOMPIL_DispError) {
    RAPORT_Error("%s (L=%d) - niepoprawny argument %s - wymagana liczba calkowita\n", KOMPIL_ObiektName,
                 KOMPIL_ErrorLine, value);
    return 1;
  }
  *target = PARAM_Atoi16(value);
  return 1;
}

// `target` needs max + 1 bytes for the terminator; a max of 0 or less stores an empty text.
int GetString(char* line, const char* key, char* target, std::int16_t max) {
  const char* value = PARAM_Value(line, key);
  if (!value) return 1;
  std::size_t n = std::strlen(value);
  const std::size_t limit = max > 0 ? static_cast<std::size_t>(max) : 0;
  if (n > limit) {
    n = limit;
    ++KOMPIL_Warning;
    RAPORT_Warning("%s (L=%d) - zbyt dluga nazwa MAX=%d\n", KOMPIL_ObiektName, KOMPIL_ErrorLine, max);
  }
  std::memcpy(target, value, n);
  target[n] = '\0';
  return 1;
}

int GetColor(char* line, const char* key, _tColor* target) {
  const char* value = PARAM_Value(line, key);
  if (!value) return 1;
  std::size_t start[3];
  if (!PARAM_Czesci(value, ',', start, 3)) {
    RAPORT_Error("%s (L=%d) - nieprawidlowa definicja koloru\n", KOMPIL_ObiektName, KOMPIL_ErrorLine);
    return 1;
  }
  std::uint8_t rgb[3];
  bool bad = false;
  for (int i = 0; i < 3; ++i) {
    const auto v = static_cast<std::uint16_t>(PARAM_Atoi16(value + start[i]));
    if (v > 255) bad = true;
    rgb[i] = PARAM_Skladowa(v);
  }
  // Only counted, with no message; the bad component is already 0, so "255,300,0" becomes 255, 0,
  // 0.
  if (bad) ++KOMPIL_Warning;
  target->r = rgb[0];
  target->g = rgb[1];
  target->b = rgb[2];
  return 1;
}

// "10,20,30" gives starts 0, 3 and 6. On false, the entries after the last separator found are not
// set.
bool PARAM_Czesci(std::string_view value, char sep, std::size_t* start, int n) {
  start[0] = 0;
  for (int i = 1; i < n; ++i) {
    const std::size_t at = value.find(sep, start[i - 1]);
    if (at == std::string_view::npos) return false;
    start[i] = at + 1;
  }
  return true;
}

int GetFontSize(std::int16_t* size) {
  // Must stay ascending: the loop keeps the last size below the wanted one, so 18 becomes 16, and
  // anything under 8 becomes 8.
  static constexpr std::int16_t kSizes[] = {8, 12, 16, 20, 24, 36, 45};
  std::int16_t chosen = kSizes[0];
  for (std::int16_t s : kSizes) {
    if (s == *size) return 1;
    if (s < *size) chosen = s;
  }
  *size = chosen;
  return 0;
}
