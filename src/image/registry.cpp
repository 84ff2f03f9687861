#include "image/registry.h"

#include <cstring>

#include "image/hexwriter.h"

OPT_Wpis OPT_TablicaAdresowObiektow[OPT_MAX_OBIEKTOW];
std::int16_t OPT_LicznikObitow;
std::uint32_t OPT_ObiektAdres;

int OPT_FindObiekt(const char* name) {
  for (int i = 0; i < OPT_LicznikObitow; ++i) {
    const OPT_Wpis& e = OPT_TablicaAdresowObiektow[i];
    if (e.nazwa[0] == name[0] && std::strncmp(e.nazwa, name, OPT_NAME_FIELD) == 0) {
      OPT_ObiektAdres = e.adres;
      return 1;
    }
  }
  OPT_ObiektAdres = 0;
  return 0;
}

int OPT_AddObiekt(const char* name) {
  if (OPT_FindObiekt(name)) return 0;
  if (OPT_LicznikObitow >= OPT_MAX_OBIEKTOW) return 0;
  OPT_Wpis& e = OPT_TablicaAdresowObiektow[OPT_LicznikObitow];
  std::memset(e.nazwa, 0, sizeof e.nazwa);
  std::strncpy(e.nazwa, name, sizeof e.nazwa);
  e.adres = PREKOMPIL_GlobalLicz;
  ++OPT_LicznikObitow;
  return 1;
}

void OPT_Reset() {
  OPT_LicznikObitow = 0;
  OPT_ObiektAdres = 0;
}
