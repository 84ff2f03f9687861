#include "binding/enable.h"

#include <cstring>

#include "binding/adresmdb.h"
#include "base/report.h"
#include "source/params.h"
#include "source/projekt.h"
#include "source/sterownik.h"

namespace {

// Looked for in this order, whatever their positions: in "200>=5" the "="
// wins and the ">" stays with the address text.
struct Znak {
  char znak;
  std::uint8_t kod;
};
constexpr Znak kZnaki[] = {
    {'=', ENABLE_ROWNE}, {'!', ENABLE_ROZNE}, {'<', ENABLE_MNIEJSZE}, {'>', ENABLE_WIEKSZE}, {';', ENABLE_ROWNE}};

void zla_definicja() {
  RAPORT_Error("%s (L=%d) - nieprawidlowa definicja warunku ENABLE\n", KOMPIL_ObiektName, KOMPIL_ErrorLine);
}

}  // namespace

int GetEnable2(char* line, const char* key, std::int16_t* controller, std::int16_t* address, std::int16_t* value,
               std::uint8_t* comparison) {
  if (!std::strstr(line, key)) {
    // An empty line, or the next object's address line, where the condition
    // may stand costs no message.
    if (std::strlen(line) > 1 && !std::strstr(line, "ADR=")) zla_definicja();
    return 0;
  }
  char* eq = std::strchr(line, '=');
  char* comma = eq ? std::strchr(eq, ',') : nullptr;
  if (!comma) {
    RAPORT_Error("%s (L=%d) - nieprawidlowa definicja ENABLE, brak definicji sterownikaE\n", KOMPIL_ObiektName,
                 KOMPIL_ErrorLine);
    return 0;
  }
  const std::int16_t ster = PARAM_Atoi16(eq + 1);
  if (ster < 0 || (ster >= MyProjekt.sterowniki && ster != STER_PANEL)) {
    RAPORT_Error("%s - niepoprawne numer sterownika %d dla definicji ENABLE?   0 < ENABLE=ster, < %d\n",
                 KOMPIL_ObiektName, ster, MyProjekt.sterowniki);
    *controller = ENABLE_ZLY_STER;
    return 0;
  }
  *controller = ster;

  char* tekst = comma + 1;
  char* znak = nullptr;
  for (const Znak& z : kZnaki)
    if ((znak = std::strchr(tekst, z.znak))) {
      *comparison = z.kod;
      break;
    }
  if (!znak) {
    zla_definicja();
    return 0;
  }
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
