// Placeholder until the controller reader lands.
#include "source/sterownik.h"

#include <cstring>

#include "driver/report.h"

MySterownikRec MySterownik;
MySterownikRec MySterownikTab[STER_TAB];

int ReadSterownikFile(const char* name) {
  RAPORT_ErrorSter("nie udalo sie otworzyc pliku %s\n", name);
  return 0;
}

void STER_UstawPanel() {
  MySterownikRec& p = MySterownikTab[STER_PANEL];
  p.sl_dadr = 0;
  p.sl_dsize = 4095;
  p.sl_fadr = 7000;
  p.sl_fsize = 1023;
}

void STER_Reset() {
  std::memset(&MySterownik, 0, sizeof MySterownik);
  std::memset(MySterownikTab, 0, sizeof MySterownikTab);
}
