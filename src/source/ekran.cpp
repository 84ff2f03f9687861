// Placeholder until the screen reader lands.
#include "source/ekran.h"

#include <cstring>

#include "driver/report.h"

MyEkranRec MyEkran;
MyEkranRec MyEkranTab[MAX_EKRANOW];
MyObiektRekord MyObiektRekordTab[MAX_EKRANOW][MAX_OBJ];
int MaxLiczbaObiektow;
int LiczbaObiektow;

int ReadEkranFile(const char* name) {
  RAPORT_Error("nie udalo sie otworzyc pliku %s\n", name);
  return 0;
}

// Clears the current record, both tables and both counts together. Each object entry returns to
// typ 0, the value ReadObiektFile also stores for an unknown type.
void EKRAN_Reset() {
  std::memset(&MyEkran, 0, sizeof MyEkran);
  std::memset(MyEkranTab, 0, sizeof MyEkranTab);
  std::memset(MyObiektRekordTab, 0, sizeof MyObiektRekordTab);
  MaxLiczbaObiektow = LiczbaObiektow = 0;
}
