#include "lists/listy.h"

#include <cstdio>
#include <cstring>

#include "base/linereader.h"
#include "base/report.h"
#include "binding/adresmdb.h"
#include "binding/com.h"
#include "image/hexwriter.h"
#include "lists/wpisy.h"
#include "resources/picture.h"
#include "source/params.h"
#include "source/pozycje.h"
#include "source/projekt.h"
#include "source/sterownik.h"

namespace {

constexpr const char* kBrakSeparatora = "%s (L=%d) - niepoprawny foramt definicji listy - brak separatora ';'\n";
constexpr const char* kBrakZnaku = "%s (L=%d) - niepoprawny foramt definicji listy - brak znaku warunku '=<>!'\n";
constexpr const char* kPrzepelnienieObrazy = "%s (L=%d) - przekroczona liczba obiektow na liscie MAX=%d\n";
constexpr const char* kPrzepelnienie = "%s (L=%d) - przekroczona liczba obiektow na liscie MAX==%d\n";
constexpr const char* kZlySter = "%s - niepoprawne numer sterownika %d ?   0 < STER < %d\n";

// A name taken from a list line (at most a whole line) and its extension.
constexpr std::size_t kNazwa = LINE_BUF + 8;

// The largest table any maximum can ask for.
constexpr std::size_t kWpisyMax = 255;
constexpr std::size_t kWpisMax = sizeof(WpisListyALERT);
static_assert(sizeof(WpisListyBMP) <= kWpisMax && sizeof(WpisListyTXT) <= kWpisMax &&
              sizeof(WpisListyICON) <= kWpisMax && sizeof(WpisDynListyBMP) <= kWpisMax);

LineReader plikListy;
std::uint8_t tabela[kWpisyMax * kWpisMax];

// How the reading of one entry ended.
enum class Wpis : std::uint8_t {
  Ok,
  Koniec,  // a separator or sign is missing: reading ends, no table, result 1
  Odrzuc   // an entry was refused: no table, result 0
};

// What an entry parser needs besides its line.
struct Czytanie {
  const char* plik;      // list file name, for the format errors
  int w, h;              // picture size of the list object
  int najdluzszy = 0;    // longest stored text
};

using ParserWpisu = Wpis (*)(Czytanie& c, char* line, int k, std::uint8_t* entry);

struct CzytnikListy {
  RodzajListy rodzaj;         // the form of its entry lines
  std::size_t rozmiar;        // bytes of an entry
  bool warunkowa;             // conditional: stop after the line past the limit, fill max_dlugosc
  const char* przepelnienie;  // the overflow warning
  ParserWpisu wpis;
};

Wpis brak_separatora(const Czytanie& c, int k) {
  RAPORT_Error(kBrakSeparatora, c.plik, k);
  return Wpis::Koniec;
}

// The line split as its kind is; each field found is ended in place, so that
// its view's data() is its text.
PodzialWpisu podziel(RodzajListy rodzaj, char* line) {
  const PodzialWpisu p = WPIS_Podziel(rodzaj, line);
  for (const std::string_view f : p.pola)
    if (f.data()) line[f.data() + f.size() - line] = '\0';
  return p;
}

// The address of the picture block "<base><ext>", converted at once.
std::uint32_t obraz(const Czytanie& c, const char* base, const char* ext, int (*convert)(const char*, int, int)) {
  char block[kNazwa];
  std::snprintf(block, sizeof block, "%s%s", base, ext);
  const std::uint32_t address = PREKOMPIL_GetAdres(block);
  convert(base, c.w, c.h);
  return address;
}

// Copies at most `max` characters of `text` into `field` (zeroed before),
// with the length warning when the text is longer than `warn`.
int tekst(char* field, const char* text, std::size_t warn, std::size_t max, int named, int k) {
  std::size_t n = std::strlen(text);
  if (n > warn) {
    ++KOMPIL_Warning;
    RAPORT_Warning("%s (L=%d) - zbyt dluga nazwa MAX=%d\n", KOMPIL_ObiektName, k, named);
    if (n > max) n = max;
  }
  std::memcpy(field, text, n);
  return static_cast<int>(n);
}

// The address field of a conditional entry: digits (none too) are a number,
// anything else a name from the register list. false when the name is not
// there in the emission pass; the layout pass goes on with the address 0.
bool adres_wpisu(const char* text, std::uint16_t& address) {
  address = 0;
  if (ADRMDB_Liczba(text)) {
    address = static_cast<std::uint16_t>(PARAM_Atoi16(text));
    return true;
  }
  if (GetAdresFromListAdresMDB(text, &address)) return true;
  address = 0;
  if (!KOMPIL_DispError) return true;
  RAPORT_Error("%s (L=%d) - niepoprawny argument %s - wymagana liczba calkowita\n", KOMPIL_ObiektName,
               KOMPIL_ErrorLine, text);
  return false;
}

// The checks of a conditional entry: the controller, the address, a flag's
// value (limited to 1). Numbers are compared and shown as unsigned 16 bits.
bool sprawdz(std::uint16_t controller, std::uint16_t address, std::uint16_t& value) {
  if (controller >= MyProjekt.sterowniki) {
    RAPORT_Error(kZlySter, KOMPIL_ObiektName, static_cast<int>(controller), static_cast<int>(MyProjekt.sterowniki));
    return false;
  }
  const auto c = static_cast<std::uint8_t>(controller);
  if (!ADR_WObszarze(c, address)) return false;
  if (!STER_Rejestr(MySterownikTab[c], address) && value > 1) {
    ++KOMPIL_Warning;
    RAPORT_Warning("%s (Val=%d) - niepoprawny format flagi. Flaga=0 lub 1\n", KOMPIL_ObiektName,
                   static_cast<int>(value));
    value = 1;
  }
  return true;
}

std::uint16_t liczba16(const char* text) { return static_cast<std::uint16_t>(PARAM_Atoi16(text)); }

Wpis wpis_bmp(Czytanie& c, char* line, int k, std::uint8_t* entry) {
  const PodzialWpisu p = podziel(RodzajListy::BMP, line);
  if (!p.caly()) return brak_separatora(c, k);
  WpisListyBMP e{};
  e.wartosc = PARAM_Atoi16(p.pola[0].data());
  e.adres = obraz(c, p.pola[1].data(), ".bmp", GetFileBMP);
  std::memcpy(entry, &e, sizeof e);
  return Wpis::Ok;
}

Wpis wpis_txt(Czytanie& c, char* line, int k, std::uint8_t* entry) {
  const PodzialWpisu p = podziel(RodzajListy::TXT, line);
  if (!p.caly()) return brak_separatora(c, k);
  WpisListyTXT e{};
  e.wartosc = PARAM_Atoi16(p.pola[0].data());
  tekst(e.txt, p.pola[1].data(), LISTA_TXT_DLUGOSC, LISTA_TXT_CIECIE, LISTA_TXT_DLUGOSC, k);
  std::memcpy(entry, &e, sizeof e);
  return Wpis::Ok;
}

Wpis wpis_icon(Czytanie& c, char* line, int k, std::uint8_t* entry) {
  const PodzialWpisu p = podziel(RodzajListy::ICON, line);
  if (!p.caly()) return brak_separatora(c, k);
  WpisListyICON e{};
  e.wartosc = PARAM_Atoi16(p.pola[0].data());
  // Read as a KOLOR= line, its text cut to the longest colour.
  char kolor[sizeof "KOLOR=" + LISTA_KOLOR_MAX];
  std::snprintf(kolor, sizeof kolor, "KOLOR=%.*s", LISTA_KOLOR_MAX, p.pola[1].data());
  GetColor(kolor, "KOLOR=", &e.kolor);
  e.adres = obraz(c, p.pola[2].data(), ".ico", GetFileICON);
  std::memcpy(entry, &e, sizeof e);
  return Wpis::Ok;
}

// The address is checked, and may refuse the entry, before the value's ";"
// is looked at.
Wpis wpis_alert(Czytanie& c, char* line, int k, std::uint8_t* entry) {
  const PodzialWpisu p = podziel(RodzajListy::ALERT, line);
  if (!p.ma(1)) return brak_separatora(c, k);
  WpisListyALERT e{};
  std::uint16_t address;
  if (!adres_wpisu(p.pola[1].data(), address)) return Wpis::Odrzuc;
  if (!p.caly()) return brak_separatora(c, k);
  const int n = tekst(e.txt, p.pola[3].data(), LISTA_ALERT_DLUGOSC, LISTA_ALERT_CIECIE, LISTA_ALERT_CIECIE, k);
  if (n > c.najdluzszy) c.najdluzszy = n;
  const std::uint16_t ster = liczba16(p.pola[0].data());
  std::uint16_t wartosc = liczba16(p.pola[2].data());
  if (!sprawdz(ster, address, wartosc)) return Wpis::Odrzuc;
  e.ster = static_cast<std::uint8_t>(ster);
  e.adr = address;
  e.wartosc = wartosc;
  COM_Set(static_cast<std::uint8_t>(ster), address);
  std::memcpy(entry, &e, sizeof e);
  return Wpis::Ok;
}

// A missing sign is reported before the address is looked at, the address
// before the ";" of the value and the blink.
Wpis wpis_dyn(Czytanie& c, char* line, int k, std::uint8_t* entry) {
  const PodzialWpisu p = podziel(RodzajListy::DYN, line);
  if (!p.ma(0)) return brak_separatora(c, k);
  if (!p.ma(1)) {
    RAPORT_Error(kBrakZnaku, c.plik, k);
    return Wpis::Koniec;
  }
  std::uint16_t address;
  if (!adres_wpisu(p.pola[1].data(), address)) return Wpis::Odrzuc;
  if (!p.caly()) return brak_separatora(c, k);
  WpisDynListyBMP e{};
  if (!p.pola[4].empty()) {
    e.adres = obraz(c, p.pola[4].data(), ".bmp", GetFileBMP);
  } else {
    ++KOMPIL_Warning;  // counted and recorded as the warnings are
    if (KOMPIL_DispWarning) RAPORT_ErrorAlways("%s (L=%d) - brak nazwy pliku\n", KOMPIL_ObiektName, k);
  }
  const std::uint16_t ster = liczba16(p.pola[0].data());
  std::uint16_t wartosc = liczba16(p.pola[2].data());
  std::uint16_t blink = liczba16(p.pola[3].data());
  if (!sprawdz(ster, address, wartosc)) return Wpis::Odrzuc;
  if (blink > 1) {
    ++KOMPIL_Warning;
    RAPORT_Warning("%s (Blink=%d) - niepoprawny format Blink. Blink=0 lub 1\n", KOMPIL_ObiektName,
                   static_cast<int>(blink));
    blink = 0;
  }
  e.ster = static_cast<std::uint8_t>(ster);
  e.adr = address;
  e.wartosc = wartosc;
  e.warunek = p.warunek;
  e.blink = static_cast<std::uint8_t>(blink);
  COM_Set(static_cast<std::uint8_t>(ster), address);
  std::memcpy(entry, &e, sizeof e);
  return Wpis::Ok;
}

constexpr CzytnikListy kBMP = {RodzajListy::BMP, sizeof(WpisListyBMP), false, kPrzepelnienieObrazy, wpis_bmp};
constexpr CzytnikListy kTXT = {RodzajListy::TXT, sizeof(WpisListyTXT), false, kPrzepelnienie, wpis_txt};
constexpr CzytnikListy kICON = {RodzajListy::ICON, sizeof(WpisListyICON), false, kPrzepelnienieObrazy, wpis_icon};
constexpr CzytnikListy kALERT = {RodzajListy::ALERT, sizeof(WpisListyALERT), true, kPrzepelnienie, wpis_alert};
constexpr CzytnikListy kDYN = {RodzajListy::DYN, sizeof(WpisDynListyBMP), true, kPrzepelnienie, wpis_dyn};

// The one reading of a list file: at most `most` entries; the lines after
// them are counted (plain lists: to the end, each holding its first ";";
// conditional lists: only the one that shows the list is too long).
int czytaj(const CzytnikListy& r, char* line, const char* key, LCDKIT_INFO_LIST* list, int most, int w = 0,
           int h = 0) {
  const char* name = PARAM_Value(line, key);
  if (!name) return 1;
  char plik[kNazwa];
  std::snprintf(plik, sizeof plik, "%s.txt", name);
  if (!plikListy.open(plik, true)) {  // a list file is often named by several objects
    RAPORT_Error("nie udalo sie otworzyc pliku %s\n", plik);
    return 1;
  }
  Czytanie c{plik, w, h};
  Wpis koniec = Wpis::Ok;
  const Pozycje pozycje{plikListy, nullptr, nullptr};
  const PozWynik wynik = POZ_Czytaj(pozycje, [&](char* l, int k) {
    if (k < most)
      koniec = r.wpis(c, l, k, tabela + static_cast<std::size_t>(k) * r.rozmiar);
    else if (r.warunkowa)
      return Poz::Stop;
    else if (!WPIS_Podziel(r.rodzaj, l).ma(0))
      koniec = brak_separatora(c, k);
    return koniec == Wpis::Ok ? Poz::Dalej : koniec == Wpis::Koniec ? Poz::Stop : Poz::Odrzuc;
  });
  plikListy.close();
  if (koniec == Wpis::Odrzuc) return 0;
  if (koniec == Wpis::Koniec) return 1;

  int n = wynik.linie;
  if (n > most) {
    ++KOMPIL_Warning;
    RAPORT_Warning(r.przepelnienie, KOMPIL_ObiektName, n, most);
    n = most;
  }
  list->liczba = static_cast<std::uint16_t>(n);
  if (r.warunkowa) list->max_dlugosc = static_cast<std::int16_t>(c.najdluzszy);
  list->adres = PREKOMPIL_GetAdres(plik);
  PREKOMPIL_Konwert(tabela, static_cast<unsigned long>(n) * r.rozmiar, plik);
  return 1;
}

// The entries a caller's maximum allows: one less, 0 standing for `zero`.
int wpisy(std::uint8_t maximum, int zero) { return (maximum ? maximum : zero) - 1; }

}  // namespace

int GetListBMP(char* line, const char* key, LCDKIT_INFO_LIST* list, int width, int height) {
  return czytaj(kBMP, line, key, list, LISTA_OBRAZY_MAX, width, height);
}

int GetListTXT(char* line, const char* key, LCDKIT_INFO_LIST* list, std::uint8_t maximum) {
  return czytaj(kTXT, line, key, list, wpisy(maximum, LISTA_MAX));
}

int GetListICON(char* line, const char* key, LCDKIT_INFO_LIST* list, int width, int height) {
  return czytaj(kICON, line, key, list, LISTA_OBRAZY_MAX, width, height);
}

int GetListALERT(char* line, const char* key, LCDKIT_INFO_LIST* list, std::uint8_t maximum) {
  return czytaj(kALERT, line, key, list, wpisy(maximum, LISTA_MAX));
}

int GetDynListBMP(char* line, const char* key, LCDKIT_INFO_LIST* list, std::uint8_t maximum, int width,
                  int height) {
  return czytaj(kDYN, line, key, list, wpisy(maximum, LISTA_DYN_MAX), width, height);
}
