/*
 * Reads a block's first line from the stream the caller has already opened, runs the compiler its
 * TYP= selects, then enters the record's address in the current screen's table and emits the
 * record.
 */
#include "objects/obiekt.h"

#include <cstring>

#include "base/report.h"
#include "image/hexwriter.h"
#include "objects/typy.h"
#include "objects/ekran.h"
#include "base/linereader.h"
#include "source/params.h"

int ReadObiektFile(const char* name) {
  KOMPIL_NrLiniPlikuObiektu = 0;
  if (KOMPIL_DisplayInfoObiekt) CON_Printf("%s\nOBIEKT %s", LINE_DASHES19, name);
  if (!odczyt.is_open()) {
    RAPORT_Error("nie udalo sie otworzyc pliku %s\n", name);
    if (KOMPIL_DisplayInfoObiekt) CON_Line(LINE_DASHES19);
    return 0;
  }
  char line[LINE_BUF];
  if (!odczyt.read(line)) line[0] = '\0';
  ++KOMPIL_NrLiniPlikuEkranu;
  KOMPIL_ErrorLine = 0;
  KOMPIL_SetObiektName(name);

  char type[33] = "";
  GetString(line, "TYP=", type, 32);
  const TypObiektu* t = OBIEKT_Typ(type);
  MyObiektRekord& entry = MyObiektRekordTab[KOMPIL_IdEkranu][KOMPIL_IdObiektu];
  entry.typ = t ? t->kod : 0;
  if (!t) {
    RAPORT_Error("%s - nieprawidlowy typ obiektu\n", KOMPIL_ObiektName);
    CON_Line(LINE_DASHES19);
    return 0;
  }
  if (t->def->wlasny_postep) CON_Puts("\n");
  // A block its compiler rejects still returns 1, as its type was known; the entry already holds
  // the type code, but no address is set and no record emitted.
  if (!OBIEKT_Kompiluj(name, *t)) return 1;
  entry.adres = PREKOMPIL_GetAdres(name);
  PREKOMPIL_Konwert(t->def->rekord, t->def->rozmiar, name);
  if (KOMPIL_DisplayInfoObiekt) CON_Puts("...OK\n");
  return 1;
}
