/*
 * Turns a condition such as "1,200>5" into a controller, an address, a comparison code and a
 * value. ENABLE_Rozbierz only finds the positions of the comma and the sign and leaves the text
 * alone; GetEnable2 then cuts the line there and fills its outputs step by step, so a refusal can
 * leave some of them already written.
 */
#include "binding/enable.h"

#include <cstring>

#include "binding/adresmdb.h"
#include "base/report.h"
#include "source/params.h"
#include "source/projekt.h"
#include "source/sterownik.h"

namespace {

// ENABLE_ZNAKI in their order, then the ";" that stands for "=".
struct Znak {
  char znak;
  std::uint8_t kod;
};
constexpr Znak kZnaki[] = {{ENABLE_ZNAKI[ENABLE_ROWNE], ENABLE_ROWNE},
                           {ENABLE_ZNAKI[ENABLE_ROZNE], ENABLE_ROZNE},
                           {ENABLE_ZNAKI[ENABLE_MNIEJSZE], ENABLE_MNIEJSZE},
                           {ENABLE_ZNAKI[ENABLE_WIEKSZE], ENABLE_WIEKSZE},
                           {';', ENABLE_ROWNE}};
// The search order and the codes are the same thing here, so a sign added or moved in one place
// must be matched in the other.
static_assert(sizeof ENABLE_ZNAKI - 1 == 4 && ENABLE_ROWNE == 0 && ENABLE_WIEKSZE == 3);

void zla_definicja() {
  RAPORT_Error("%s (L=%d) - nieprawidlowa definicja warunku ENABLE\n", KOMPIL_ObiektName, KOMPIL_ErrorLine);
}

}  // namespace

WarunekTekstu ENABLE_Rozbierz(std::string_view text) {
  WarunekTekstu w;
  w.przecinek = text.find(',');  // npos is BRAK
  if (w.przecinek == WarunekTekstu::BRAK) return w;
  const std::string_view rest = text.substr(w.przecinek + 1);
  for (const Znak& z : kZnaki) {
    const std::size_t at = rest.find(z.znak);
    if (at != std::string_view::npos) {
      // The search ran on the text after the comma, so its offset is added back: in "1,200>5" the
      // comma is at 1 and ">" at 3 of the rest, giving 1 + 1 + 3 = 5.
      w.znak = w.przecinek + 1 + at;
      w.kod = z.kod;
      break;
    }
  }
  return w;
}

bool ENABLE_BezWarunku(const char* line) { return std::strlen(line) <= 1 || std::strstr(line, "ADR="); }

int GetEnable2(char* line, const char* key, std::int16_t* controller, std::int16_t* address, std::int16_t* value,
               std::uint8_t* comparison) {
  // A missing key costs a message only when the line is neither nearly empty nor an "ADR=" line.
  if (!std::strstr(line, key)) {
    if (!ENABLE_BezWarunku(line)) zla_definicja();
    return 0;
  }
  char* eq = std::strchr(line, '=');
  // Without "=" the default result has no comma either, so the check below returns before eq is
  // used.
  const WarunekTekstu w = eq ? ENABLE_Rozbierz(eq + 1) : WarunekTekstu{};
  if (w.przecinek == WarunekTekstu::BRAK) {
    RAPORT_Error("%s (L=%d) - nieprawidlowa definicja ENABLE, brak definicji sterownikaE\n", KOMPIL_ObiektName,
                 KOMPIL_ErrorLine);
    return 0;
  }
  const std::int16_t ster = PARAM_Atoi16(eq + 1);
  // The panel's number is accepted although it lies outside the project's controller count. Only
  // this refusal stores ENABLE_ZLY_STER.
  if (ster < 0 || (ster >= MyProjekt.sterowniki && ster != STER_PANEL)) {
    RAPORT_Error("%s - niepoprawne numer sterownika %d dla definicji ENABLE?   0 < ENABLE=ster, < %d\n",
                 KOMPIL_ObiektName, ster, MyProjekt.sterowniki);
    *controller = ENABLE_ZLY_STER;
    return 0;
  }
  *controller = ster;

  char* tekst = eq + 1 + w.przecinek + 1;
  if (w.znak == WarunekTekstu::BRAK) {
    zla_definicja();
    return 0;
  }
  *comparison = w.kod;
  // The sign becomes the terminator of the address text, so the cut has to come before the digit
  // test and the list lookup below.
  char* znak = eq + 1 + w.znak;
  *znak = '\0';
  *value = PARAM_Atoi16(znak + 1);

  if (ADRMDB_Liczba(tekst)) {
    *address = PARAM_Atoi16(tekst);
    return 1;
  }
  std::uint16_t adres = 0;
  if (GetAdresFromListAdresMDB(tekst, &adres)) {
    *address = static_cast<std::int16_t>(adres);
    return 1;
  }
  if (!KOMPIL_DispError) return 1;  // the layout pass keeps the address as it was
  RAPORT_Error("%s (L=%d) - niepoprawny argument %s - wymagana liczba calkowita\n", KOMPIL_ObiektName,
               KOMPIL_ErrorLine, tekst);
  return 0;
}
