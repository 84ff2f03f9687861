#include "objects/typy.h"

#include <cstring>
#include <iterator>

#include "base/report.h"
#include "objects/listy_obj.h"
#include "objects/obrazy.h"
#include "objects/paski.h"
#include "objects/tekst.h"

// ORDER TYPY: one row per TYP= name; the codes are part of the image format.
const TypObiektu TYPY_OBIEKTOW[] = {
    {"TXT", 1, &TEKST_DEF},
    {"BMP", 2, &BMP_DEF},
    {"IKONA", 3, &ICON_DEF},
    {"RAMKA", 4, nullptr},
    {"NAGLOWEK", 5, &TITLEBAR_DEF},
    {"SEPARATOR", 6, nullptr},
    {"STATUS_COM", 7, &SYGNALBAR_DEF},
    {"PROGRAM", 8, nullptr},
    {"PROGRAM3", 9, nullptr},
    {"PASS", 10, &PASS_DEF},
    {"VAR16", 50, nullptr},
    {"LISTA_TXT", 51, &LISTTXT_DEF},
    {"LISTA_BMP", 52, &LISTBMP_DEF},
    {"LISTA_IKON", 53, &LISTICON_DEF},
    {"LISTA_ALERT", 54, &LISTALERT_DEF},
    {"BOX_ALERT", 55, &BOXALERT_DEF},
    {"DYNLISTA_BMP", 56, &DYNLISTBMP_DEF},
    {"ONOFF_IKONA", 80, nullptr},
    {"AKCJA_SET", 100, nullptr},
    {"AKCJA_INC", 101, nullptr},
    {"AKCJA_DEC", 102, nullptr},
    {"AKCJA_EKRAN", 103, nullptr},
    {"AKCJA_FLAG_SET", 105, nullptr},
    {"AKCJA_NC_EKRAN", 106, nullptr},
    {"KLAWISZ_SET", 110, nullptr},
    {"KLAWISZ_INC", 111, nullptr},
    {"KLAWISZ_DEC", 112, nullptr},
    {"KLAWISZ_EKRAN", 113, nullptr},
    {"KLAWISZ_FLAG_SET", 115, nullptr},
    {"KLAWISZ_NC_EKRAN", 116, nullptr},
};
static_assert(std::size(TYPY_OBIEKTOW) == LICZBA_TYPOW, "ORDER TYPY: one row per type name");

const TypObiektu* OBIEKT_Typ(const char* nazwa) {
  for (const TypObiektu& t : TYPY_OBIEKTOW)
    if (std::strcmp(t.nazwa, nazwa) == 0) return &t;
  return nullptr;
}

const TypObiektu* OBIEKT_TypKodu(std::uint8_t kod) {
  for (const TypObiektu& t : TYPY_OBIEKTOW)
    if (t.kod == kod) return &t;
  return nullptr;
}

int OBIEKT_Kompiluj(const char* name, const TypObiektu& t) {
  if (!t.def) {
    KOMPIL_SetObiektName(name);
    RAPORT_Error("%s - typ obiektu nie jest jeszcze obslugiwany\n", KOMPIL_ObiektName);
    return 0;
  }
  return SCHEME_Czytaj(name, *t.def, t.kod);
}

namespace {

int kompiluj(const char* name, const char* typ) { return OBIEKT_Kompiluj(name, *OBIEKT_Typ(typ)); }

}  // namespace

// The compilers by their own names.
int ReadMyTxt(const char* name) { return kompiluj(name, "TXT"); }
int ReadMyBMP(const char* name) { return kompiluj(name, "BMP"); }
int ReadMyICON(const char* name) { return kompiluj(name, "IKONA"); }
int ReadMyTitlebar(const char* name) { return kompiluj(name, "NAGLOWEK"); }
int ReadMyPASS(const char* name) { return kompiluj(name, "PASS"); }
int ReadMySygnalBar(const char* name) { return kompiluj(name, "STATUS_COM"); }
int ReadMyListTXT(const char* name) { return kompiluj(name, "LISTA_TXT"); }
int ReadMyListBMP(const char* name) { return kompiluj(name, "LISTA_BMP"); }
int ReadMyListICON(const char* name) { return kompiluj(name, "LISTA_IKON"); }
int ReadMyListALERT(const char* name) { return kompiluj(name, "LISTA_ALERT"); }
int ReadMyBoxALERT(const char* name) { return kompiluj(name, "BOX_ALERT"); }
int ReadMyDynListBMP(const char* name) { return kompiluj(name, "DYNLISTA_BMP"); }

void OBIEKT_Reset() {
  for (const TypObiektu& t : TYPY_OBIEKTOW)
    if (t.def) std::memset(t.def->rekord, 0, t.def->rozmiar);
}
