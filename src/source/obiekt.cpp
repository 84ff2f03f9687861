/*
 * Compiles one object block, from its TYP= line to the emitted record. ReadObiektFile reads that
 * line from the shared reader `odczyt`, finds the row of the type and calls the row's compiler,
 * which leaves its result in the global record the row points to. Before the call, `odczyt` must
 * be open with the TYP= line next, and KOMPIL_IdEkranu and KOMPIL_IdObiektu must select the table
 * entry to fill.
 */
#include "source/obiekt.h"

#include <cstring>
#include <iterator>

#include "base/report.h"
#include "image/hexwriter.h"
#include "objects/obrazy.h"
#include "objects/paski.h"
#include "objects/tekst.h"
#include "source/ekran.h"
#include "base/linereader.h"
#include "source/params.h"

namespace {

// Types whose compilers are not part of this build yet.
int not_supported(const char*, std::uint8_t) {
  // The 0 returned here keeps the null `rekord` of these rows from reaching PREKOMPIL_Konwert. A
  // row that gets a real compiler needs its record and size set at the same time.
  RAPORT_Error("%s - typ obiektu nie jest jeszcze obslugiwany\n", KOMPIL_ObiektName);
  return 0;
}

int txt(const char* name, std::uint8_t) { return ReadMyTxt(name); }
int bmp(const char* name, std::uint8_t) { return ReadMyBMP(name); }
int icon(const char* name, std::uint8_t) { return ReadMyICON(name); }
int titlebar(const char* name, std::uint8_t) { return ReadMyTitlebar(name); }
int pass(const char* name, std::uint8_t) { return ReadMyPASS(name); }
int signal_bar(const char* name, std::uint8_t) { return ReadMySygnalBar(name); }

}  // namespace

// ORDER TYPY: one row per TYP= name with its code, compiler, record and size.
const TypObiektu TYPY_OBIEKTOW[] = {
    {"TXT", 1, txt, &MyTekst, sizeof MyTekst, false},
    {"BMP", 2, bmp, &MyBMP, sizeof MyBMP, true},
    {"IKONA", 3, icon, &MyICON, sizeof MyICON, true},
    {"RAMKA", 4, not_supported, nullptr, 44, false},
    {"NAGLOWEK", 5, titlebar, &MyTitlebar, sizeof MyTitlebar, false},
    {"SEPARATOR", 6, not_supported, nullptr, 20, false},
    {"STATUS_COM", 7, signal_bar, &MySygnalBar, sizeof MySygnalBar, false},
    {"PROGRAM", 8, not_supported, nullptr, 44, false},
    {"PROGRAM3", 9, not_supported, nullptr, 44, false},
    {"PASS", 10, pass, &MyPASS, sizeof MyPASS, true},
    {"VAR16", 50, not_supported, nullptr, 46, false},
    {"LISTA_TXT", 51, not_supported, nullptr, 52, false},
    {"LISTA_BMP", 52, not_supported, nullptr, 36, true},
    {"LISTA_IKON", 53, not_supported, nullptr, 36, true},
    {"LISTA_ALERT", 54, not_supported, nullptr, 24, false},
    {"BOX_ALERT", 55, not_supported, nullptr, 16, false},
    {"DYNLISTA_BMP", 56, not_supported, nullptr, 32, true},
    {"ONOFF_IKONA", 80, not_supported, nullptr, 44, true},
    {"AKCJA_SET", 100, not_supported, nullptr, 26, false},
    {"AKCJA_INC", 101, not_supported, nullptr, 26, false},
    {"AKCJA_DEC", 102, not_supported, nullptr, 26, false},
    {"AKCJA_EKRAN", 103, not_supported, nullptr, 26, false},
    {"AKCJA_FLAG_SET", 105, not_supported, nullptr, 26, false},
    {"AKCJA_NC_EKRAN", 106, not_supported, nullptr, 26, false},
    {"KLAWISZ_SET", 110, not_supported, nullptr, 50, false},
    {"KLAWISZ_INC", 111, not_supported, nullptr, 50, false},
    {"KLAWISZ_DEC", 112, not_supported, nullptr, 50, false},
    {"KLAWISZ_EKRAN", 113, not_supported, nullptr, 50, false},
    {"KLAWISZ_FLAG_SET", 115, not_supported, nullptr, 50, false},
    {"KLAWISZ_NC_EKRAN", 116, not_supported, nullptr, 50, false},
};

static_assert(std::size(TYPY_OBIEKTOW) == LICZBA_TYPOW, "ORDER TYPY: one row per type name");

// The whole name must match, case included: "PROGRAM" never finds the PROGRAM3 row, and an empty
// value finds none.
const TypObiektu* OBIEKT_Typ(const char* nazwa) {
  for (const TypObiektu& t : TYPY_OBIEKTOW)
    if (std::strcmp(t.nazwa, nazwa) == 0) return &t;
  return nullptr;
}

int ReadObiektFile(const char* name) {
  KOMPIL_NrLiniPlikuObiektu = 0;
  if (KOMPIL_DisplayInfoObiekt) CON_Printf("%s\nOBIEKT %s", LINE_DASHES19, name);
  if (!odczyt.is_open()) {
    RAPORT_Error("nie udalo sie otworzyc pliku %s\n", name);
    if (KOMPIL_DisplayInfoObiekt) CON_Line(LINE_DASHES19);
    return 0;
  }
  char line[LINE_BUF];
  // A failed read counts as an empty line and goes on to the type lookup, so `line` is never used
  // unset.
  if (!odczyt.read(line)) line[0] = '\0';
  ++KOMPIL_NrLiniPlikuEkranu;
  KOMPIL_ErrorLine = 0;
  KOMPIL_SetObiektName(name);

  // Room for 32 characters and the terminator; the longest name in the table has 16.
  char type[33] = "";
  GetString(line, "TYP=", type, 32);
  const TypObiektu* t = OBIEKT_Typ(type);
  MyObiektRekord& entry = MyObiektRekordTab[KOMPIL_IdEkranu][KOMPIL_IdObiektu];
  // Stored before the compiler runs, so a refused object still has its type code in the table. No
  // row uses code 0, which leaves it free to mark an unknown type.
  entry.typ = t ? t->kod : 0;
  if (!t) {
    RAPORT_Error("%s - nieprawidlowy typ obiektu\n", KOMPIL_ObiektName);
    CON_Line(LINE_DASHES19);
    return 0;
  }
  if (t->wlasny_postep) CON_Puts("\n");
  // A refused object also gives 1, because its type was known; its `adres` stays as it was and no
  // record is emitted.
  if (!t->kompilator(name, t->kod)) return 1;
  entry.adres = PREKOMPIL_GetAdres(name);
  PREKOMPIL_Konwert(t->rekord, t->rozmiar, name);
  if (KOMPIL_DisplayInfoObiekt) CON_Puts("...OK\n");
  return 1;
}
