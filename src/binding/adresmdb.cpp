#include "binding/adresmdb.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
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

// The register list of the pass, read once at its first lookup: the text of
// every line in one buffer, each line ended by a zero byte.
//
// A name may stand anywhere in a line, so an exact-name table cannot answer
// a lookup. Lines are grouped into blocks of about kBlok bytes, and a filter
// remembers which blocks hold which three-character pieces: bit b of row r
// is set when block b holds a piece whose hash is r. A line can contain the
// name only if its block holds every piece of the name, so a lookup ANDs the
// name's rows and searches only the blocks left, in file order; the first
// line found is the one a search of the whole file would find. A name shorter
// than a piece is searched line by line.
constexpr std::size_t kBlok = 1024;   // bytes of text a block of lines at least holds
constexpr int kKawalek = 3;           // characters of a piece
constexpr int kWierszeBity = 11;
constexpr std::size_t kWiersze = std::size_t{1} << kWierszeBity;  // rows of the filter

Lista stan = Lista::Nieczytana;
std::vector<char> tekst;                          // the lines, each ended by '\0'
std::vector<std::uint32_t> linia;                 // start of each line in tekst
std::vector<std::uint32_t> blok;                  // first line of each block, then the line count
std::vector<std::uint64_t> filtr;                 // kWiersze rows of `slowa` words
std::size_t slowa = 0;                            // words of a row: one bit a block
std::unordered_map<std::string, Wynik> wyniki;    // outcomes of this pass, by name

std::uint32_t kawalek(const char* p) {
  const std::uint32_t v = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8 |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16;
  return (v * 0x9E3779B1u) >> (32 - kWierszeBity);
}

void zbuduj_filtr() {
  const std::size_t bloki = blok.size() - 1;
  slowa = (bloki + 63) / 64;
  filtr.assign(kWiersze * slowa, 0);
  // 64 blocks at a time: their bits gather in one small table, then go to
  // their rows one word each.
  static std::uint64_t grupa[kWiersze];
  for (std::size_t g = 0; g < slowa; ++g) {
    std::memset(grupa, 0, sizeof grupa);
    const std::size_t koniec = std::min(bloki, (g + 1) * 64);
    for (std::size_t b = g * 64; b < koniec; ++b) {
      const std::uint64_t bit = std::uint64_t{1} << (b % 64);
      for (std::uint32_t l = blok[b]; l < blok[b + 1]; ++l) {
        const char* p = tekst.data() + linia[l];
        const char* end = tekst.data() + linia[l + 1] - 1;  // the line's zero byte
        for (; end - p >= kKawalek; ++p) grupa[kawalek(p)] |= bit;
      }
    }
    for (std::size_t r = 0; r < kWiersze; ++r) filtr[r * slowa + g] = grupa[r];
  }
}

void wczytaj() {
  tekst.clear();
  linia.clear();
  blok.clear();
  wyniki.clear();
  LineReader file;
  if (!file.open(REJESTRY_FILE)) {
    stan = Lista::BrakPliku;
    return;
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(REJESTRY_FILE, ec);
  if (!ec) tekst.reserve(static_cast<std::size_t>(size) + 1);
  char line[LINE_BUF];
  std::size_t od_bloku = kBlok;  // bytes since the current block began
  while (file.read(line)) {
    if (od_bloku >= kBlok) {
      blok.push_back(static_cast<std::uint32_t>(linia.size()));
      od_bloku = 0;
    }
    const std::size_t n = std::strlen(line);
    linia.push_back(static_cast<std::uint32_t>(tekst.size()));
    tekst.insert(tekst.end(), line, line + n + 1);
    od_bloku += n + 1;
  }
  linia.push_back(static_cast<std::uint32_t>(tekst.size()));
  blok.push_back(static_cast<std::uint32_t>(linia.size() - 1));
  zbuduj_filtr();
  stan = Lista::Wczytana;
}

// What line l says about a name it holds.
Wynik wynik_linii(std::uint32_t l) {
  Wynik w;
  const char* line = tekst.data() + linia[l];
  w.linia = static_cast<int>(l);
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

// The first line that holds the name, anywhere in it, decides.
Wynik szukaj(const char* name) {
  const std::size_t n = std::strlen(name);
  const std::uint32_t linie = static_cast<std::uint32_t>(linia.size() - 1);
  if (n < static_cast<std::size_t>(kKawalek)) {
    for (std::uint32_t l = 0; l < linie; ++l)
      if (std::strstr(tekst.data() + linia[l], name)) return wynik_linii(l);
    return Wynik{};
  }
  std::vector<const std::uint64_t*> wiersze;
  for (std::size_t i = 0; i + kKawalek <= n; ++i) wiersze.push_back(filtr.data() + kawalek(name + i) * slowa);
  for (std::size_t s = 0; s < slowa; ++s) {
    std::uint64_t bity = ~std::uint64_t{0};
    for (const std::uint64_t* w : wiersze)
      if (!(bity &= w[s])) break;
    for (; bity; bity &= bity - 1) {
      const std::size_t b = s * 64 + static_cast<std::size_t>(__builtin_ctzll(bity));
      for (std::uint32_t l = blok[b]; l < blok[b + 1]; ++l)
        if (std::strstr(tekst.data() + linia[l], name)) return wynik_linii(l);
    }
  }
  return Wynik{};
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
  tekst = {};
  linia = {};
  blok = {};
  filtr = {};
  slowa = 0;
  wyniki.clear();
}

void ADRMDB_Reset() { ADRMDB_NowyPrzebieg(); }
