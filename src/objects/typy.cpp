/*
 * Ties TYP= names and codes to object definitions and starts the shared reader with them. Callers
 * either look up a row and pass it to OBIEKT_Kompiluj, or use a ReadMy function, which finds the
 * row itself. Several codes share one definition and with it one record, so a record holds just
 * the last object read into it and must be used before the next such read.
 */
#include "objects/typy.h"

#include <cstring>
#include <iterator>

#include "base/report.h"
#include "objects/akcja.h"
#include "objects/listy_obj.h"
#include "objects/obrazy.h"
#include "objects/onoff.h"
#include "objects/paski.h"
#include "objects/program.h"
#include "objects/ramka.h"
#include "objects/tekst.h"
#include "objects/var16.h"

// ORDER TYPY: one row per TYP= name; the codes are part of the image format.
namespace {
// Names and codes must stay unique, because both lookups stop at the first match and a repeated
// one would hide the later row.
const TypObiektu kTypy[] = {
    {"TXT", 1, &TEKST_DEF},
    {"BMP", 2, &BMP_DEF},
    {"IKONA", 3, &ICON_DEF},
    {"RAMKA", 4, &FRAME_DEF},
    {"NAGLOWEK", 5, &TITLEBAR_DEF},
    {"SEPARATOR", 6, &SEPARATOR_DEF},
    {"STATUS_COM", 7, &SYGNALBAR_DEF},
    {"PROGRAM", 8, &PROGRAMBAR_DEF},
    {"PROGRAM3", 9, &PROGRAMBAR_DEF},
    {"PASS", 10, &PASS_DEF},
    {"VAR16", 50, &VAR16_DEF},
    {"LISTA_TXT", 51, &LISTTXT_DEF},
    {"LISTA_BMP", 52, &LISTBMP_DEF},
    {"LISTA_IKON", 53, &LISTICON_DEF},
    {"LISTA_ALERT", 54, &LISTALERT_DEF},
    {"BOX_ALERT", 55, &BOXALERT_DEF},
    {"DYNLISTA_BMP", 56, &DYNLISTBMP_DEF},
    {"ONOFF_IKONA", 80, &ONOFF_DEF},
    {"AKCJA_SET", 100, &AKCJA_DEF},
    {"AKCJA_INC", 101, &AKCJA_DEF},
    {"AKCJA_DEC", 102, &AKCJA_DEF},
    {"AKCJA_EKRAN", 103, &AKCJA_DEF},
    {"AKCJA_FLAG_SET", 105, &AKCJA_DEF},
    {"AKCJA_NC_EKRAN", 106, &AKCJA_DEF},
    {"KLAWISZ_SET", 110, &BUTTON_DEF},
    {"KLAWISZ_INC", 111, &BUTTON_DEF},
    {"KLAWISZ_DEC", 112, &BUTTON_DEF},
    {"KLAWISZ_EKRAN", 113, &BUTTON_DEF},
    {"KLAWISZ_FLAG_SET", 115, &BUTTON_DEF},
    {"KLAWISZ_NC_EKRAN", 116, &BUTTON_DEF},
};
}  // namespace
constinit const std::span<const TypObiektu> TYPY_OBIEKTOW(kTypy);

// The match is exact, including letter case; an unknown name gives nullptr.
const TypObiektu* OBIEKT_Typ(const char* nazwa) {
  for (const TypObiektu& t : TYPY_OBIEKTOW)
    if (std::strcmp(t.nazwa, nazwa) == 0) return &t;
  return nullptr;
}

// The codes have gaps: 104, for example, gives nullptr.
const TypObiektu* OBIEKT_TypKodu(std::uint8_t kod) {
  for (const TypObiektu& t : TYPY_OBIEKTOW)
    if (t.kod == kod) return &t;
  return nullptr;
}

// The code of the row becomes the first byte of the record and selects the required lines where
// they depend on the mode.
int OBIEKT_Kompiluj(const char* name, const TypObiektu& t) {
  return SCHEME_Czytaj(name, *t.def, t.kod);
}

namespace {

// `typ` must be a name in kTypy, since the lookup result is dereferenced untested.
int kompiluj(const char* name, const char* typ) { return OBIEKT_Kompiluj(name, *OBIEKT_Typ(typ)); }

// A compiler of several types takes the type code as its mode; a code that
// is not one of its types is no valid type.
int kompiluj_tryb(const char* name, std::uint8_t kod, const ObiektDef& def) {
  // Being a known code is not enough. Code 110 exists but belongs to BUTTON_DEF, so ReadMyAkcja
  // refuses it; comparing the definition addresses tells the two apart.
  const TypObiektu* t = OBIEKT_TypKodu(kod);
  if (!t || t->def != &def) {
    // The reader has not run yet, so the name used by the report must be set here.
    KOMPIL_SetObiektName(name);
    RAPORT_Error("%s - nieprawidlowy typ obiektu\n", KOMPIL_ObiektName);
    return 0;
  }
  return OBIEKT_Kompiluj(name, *t);
}

}  // namespace

// The compilers by their own names.
int ReadMyTxt(const char* name) { return kompiluj(name, "TXT"); }
int ReadMyBMP(const char* name) { return kompiluj(name, "BMP"); }
int ReadMyICON(const char* name) { return kompiluj(name, "IKONA"); }
int ReadMyTitlebar(const char* name) { return kompiluj(name, "NAGLOWEK"); }
int ReadMyPASS(const char* name) { return kompiluj(name, "PASS"); }
int ReadMySygnalBar(const char* name) { return kompiluj(name, "STATUS_COM"); }
int ReadMyAkcja(char mode, const char* name) {
  return kompiluj_tryb(name, static_cast<std::uint8_t>(mode), AKCJA_DEF);
}
int ReadMyButton(char mode, const char* name) {
  return kompiluj_tryb(name, static_cast<std::uint8_t>(mode), BUTTON_DEF);
}
// Accepts 8 and 9, the two rows that point to PROGRAMBAR_DEF.
int ReadMyProgramBar(const char* name, unsigned char mode) { return kompiluj_tryb(name, mode, PROGRAMBAR_DEF); }
int ReadMyFrame(const char* name) { return kompiluj(name, "RAMKA"); }
int ReadMySeparator(const char* name) { return kompiluj(name, "SEPARATOR"); }
int ReadMyVar16(const char* name) { return kompiluj(name, "VAR16"); }
int ReadMyONOFFICON(const char* name) { return kompiluj(name, "ONOFF_IKONA"); }
int ReadMyListTXT(const char* name) { return kompiluj(name, "LISTA_TXT"); }
int ReadMyListBMP(const char* name) { return kompiluj(name, "LISTA_BMP"); }
int ReadMyListICON(const char* name) { return kompiluj(name, "LISTA_IKON"); }
int ReadMyListALERT(const char* name) { return kompiluj(name, "LISTA_ALERT"); }
int ReadMyBoxALERT(const char* name) { return kompiluj(name, "BOX_ALERT"); }
int ReadMyDynListBMP(const char* name) { return kompiluj(name, "DYNLISTA_BMP"); }

// Clears the records through the type rows, so a record shared by several codes is zeroed more
// than once, to no effect. Zero is not "no condition" in a condition group; SCHEME_Czytaj sets
// that at the start of each read.
void OBIEKT_Reset() {
  for (const TypObiektu& t : TYPY_OBIEKTOW)
    std::memset(t.def->rekord, 0, t.def->rozmiar);
}
