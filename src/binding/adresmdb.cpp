#include "binding/adresmdb.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/report.h"
#include "base/linereader.h"
#include "source/params.h"
#include "source/sterownik.h"

namespace {

// What the register list says about one name; the messages are given again
// from it at every lookup, under the display flags of that moment.
struct Wynik {
  enum Rodzaj : std::uint8_t {
    Brak,        // no line holds the name
    BezSep,      // the first line that holds it has no ";"
    BezCyfr,     // no digit right after the ";"
    Adres,       // digits, then the end of the line or a ";"
    AdresUwaga,  // digits, then another character
  } rodzaj = Brak;
  int linia = 0;             // index of the line in the list
  std::uint16_t adres = 0;
  std::string cyfry;         // the address text, for the warning
};

enum class Lista : std::uint8_t { Nieczytana, BrakPliku, Wczytana };

Lista stan = Lista::Nieczytana;
std::vector<std::string> linie;                   // the register list of this pass
std::unordered_map<std::string, Wynik> wyniki;    // outcomes of this pass, by name

void wczytaj() {
  linie.clear();
  wyniki.clear();
  LineReader file;
  if (!file.open(REJESTRY_FILE)) {
    stan = Lista::BrakPliku;
    return;
  }
  char line[LINE_BUF];
  while (file.read(line)) linie.emplace_back(line);
  stan = Lista::Wczytana;
}

// The first line that holds the name, anywhere in it, decides.
Wynik szukaj(const char* name) {
  Wynik w;
  for (std::size_t i = 0; i < linie.size(); ++i) {
    const char* line = linie[i].c_str();
    if (!std::strstr(line, name)) continue;
    w.linia = static_cast<int>(i);
    const char* sep = std::strchr(line, ';');
    if (!sep) {
      w.rodzaj = Wynik::BezSep;
      return w;
    }
    const char* digits = sep + 1;
    const char* p = digits;
    while (*p >= '0' && *p <= '9') ++p;
    w.cyfry.assign(digits, p);
    if (p == digits && *p) {
      w.rodzaj = Wynik::BezCyfr;
      return w;
    }
    w.rodzaj = (*p && *p != ';') ? Wynik::AdresUwaga : Wynik::Adres;
    w.adres = static_cast<std::uint16_t>(PARAM_Atoi16(w.cyfry.c_str()));
    return w;
  }
  return w;
}

}  // namespace

bool ADRMDB_Liczba(const char* text) {
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

int GetAdresMDB(char* line, const char* key, std::int16_t* target, std::uint16_t controller) {
  const char* value = PARAM_Value(line, key);
  if (!value) return 1;
  std::uint16_t adres = 0;
  if (ADRMDB_Liczba(value)) {
    adres = static_cast<std::uint16_t>(PARAM_Atoi16(value));
  } else if (!GetAdresFromListAdresMDB(value, &adres) && KOMPIL_DispError) {
    RAPORT_Error("%s (L=%d) - niepoprawny argument %s - wymagana liczba calkowita\n", KOMPIL_ObiektName,
                 KOMPIL_ErrorLine, value);
    return 0;
  }  // with error display off an unknown name goes on as the address 0
  if (controller >= STER_TAB) return 0;
  if (!ADR_WObszarze(static_cast<std::uint8_t>(controller), adres)) return 0;
  *target = static_cast<std::int16_t>(adres);
  return 1;
}

int ADR_WObszarze(std::uint8_t controller, int a, const char* flaga) {
  const MySterownikRec& s = MySterownikTab[controller];
  if (STER_Rejestr(s, a) || STER_Flaga(s, a)) return 1;
  const int dend = s.sl_dadr + s.sl_dsize;
  if (a < s.sl_dadr || a > dend)
    RAPORT_Error(ADR_ZLY_REJESTR, KOMPIL_ObiektName, a, static_cast<int>(s.sl_dadr), dend);
  else
    RAPORT_Error(flaga, KOMPIL_ObiektName, a, static_cast<int>(s.sl_fadr), s.sl_fadr + s.sl_fsize);
  return 0;
}

int ADR_Rejestr(std::uint8_t controller, int a) {
  const MySterownikRec& s = MySterownikTab[controller];
  if (STER_Rejestr(s, a)) return 1;
  RAPORT_Error(ADR_ZLY_REJESTR, KOMPIL_ObiektName, a, static_cast<int>(s.sl_dadr), s.sl_dadr + s.sl_dsize);
  return 0;
}

int ADR_Flaga(std::uint8_t controller, int a) {
  const MySterownikRec& s = MySterownikTab[controller];
  if (STER_Flaga(s, a)) return 1;
  RAPORT_Error(ADR_ZLA_FLAGA, KOMPIL_ObiektName, a, static_cast<int>(s.sl_fadr), s.sl_fadr + s.sl_fsize);
  return 0;
}

int GetAdresFromListAdresMDB(const char* name, std::uint16_t* address) {
  if (stan == Lista::Nieczytana) wczytaj();
  if (stan == Lista::BrakPliku) {
    RAPORT_Error("nie udalo sie otworzyc pliku rejestry.txt\n");
    return 0;
  }
  auto found = wyniki.find(name);
  if (found == wyniki.end()) found = wyniki.emplace(name, szukaj(name)).first;
  const Wynik& w = found->second;
  switch (w.rodzaj) {
    case Wynik::Brak:
      return 0;
    case Wynik::BezSep:
      RAPORT_Error("%s (L=%d) - niepoprawny format listy adresow - brak separatora ';'\n", name, w.linia);
      return 0;
    case Wynik::BezCyfr:
      if (KOMPIL_DispError) {
        RAPORT_Error("%s (L=%d) - niepoprawny argument listy adresow %s - wymagana liczba calkowita\n", name,
                     w.linia, "");
        return 0;
      }
      break;  // the layout pass goes on with the address 0
    case Wynik::AdresUwaga:
      ++KOMPIL_Warning;
      // Recorded under the error flag, like every message of the list.
      if (KOMPIL_DispError)
        RAPORT_WarningAlways("%s (L=%d) - mozliwy niepoprawny argument listy adresow %s - wymagana liczba calkowita\n",
                             name, w.linia, w.cyfry.c_str());
      break;
    case Wynik::Adres:
      break;
  }
  *address = w.adres;
  CON_Printf(" Getdres=%d\n", static_cast<int>(w.adres));
  return 1;
}

void ADRMDB_NowyPrzebieg() {
  stan = Lista::Nieczytana;
  linie.clear();
  wyniki.clear();
}

void ADRMDB_Reset() { ADRMDB_NowyPrzebieg(); }
