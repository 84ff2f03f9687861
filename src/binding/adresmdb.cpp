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

// The register list is read at the first lookup of every pass and stays open
// for the pass; its lines are not kept in memory.
//
// A name may stand anywhere in a line, so an exact-name table cannot answer
// a lookup. Lines are grouped into blocks of about kBlok bytes (more in a
// list so long that the filter would grow beyond kBlokiMax blocks), and a
// filter remembers which blocks hold which pieces of three and of four
// characters: bit b of row r is set when block b holds a piece whose hash is
// r. A line can contain the name only if its block holds every piece of the
// name, so a lookup ANDs the name's rows and reads again only the blocks left,
// in file order; the first line found is the one a search of the whole file
// finds. The pieces of four tell apart blocks of names that share most of
// their pieces of three (numbered names among numbered lines). A name shorter
// than three characters is searched for line by line. A found name costs the
// reading of its block up to its line, so blocks are kept small.
//
// A pass that finds the list as the pass before found it (same fingerprint of
// its text) keeps the filter and the outcomes.
constexpr std::uint64_t kBlok = 1024;      // bytes a block of lines at least holds
constexpr std::uint64_t kBlokiMax = 8192;  // blocks of a long list at most: the filter's size
constexpr int kKawalek = 3;                // characters of a short piece; a long one has four
constexpr int kWierszeBity = 12;
constexpr std::size_t kWiersze = std::size_t{1} << kWierszeBity;  // rows of the filter

struct Blok {
  std::uint64_t od;     // file position of its first line
  std::uint32_t linia;  // index of its first line
};

Lista stan = Lista::Nieczytana;
LineReader lista;                                 // the list, open for the pass
std::vector<Blok> bloki;                          // the blocks, then one past the last line
std::vector<std::uint64_t> filtr;                 // kWiersze rows of `slowa` words
std::size_t slowa = 0;                            // words of a row: one bit a block
std::uint64_t blok = kBlok;                       // bytes a block holds at least
std::uint64_t grupa[kWiersze];                    // the bits of 64 blocks being read
std::unordered_map<std::string, Wynik> wyniki;    // outcomes, by name
bool zbudowany = false;                           // blocks, filter and outcomes are of
std::uint64_t odcisk = 0;                         // the list with this fingerprint

// Rows of the pieces of three and of four characters, as little-endian
// numbers of their bytes; two hashes, so that the two kinds fall apart.
std::uint32_t rzad3(std::uint32_t piece) { return (piece * 0x9E3779B1u) >> (32 - kWierszeBity); }
std::uint32_t rzad4(std::uint32_t piece) { return (piece * 0x85EBCA77u) >> (32 - kWierszeBity); }

std::uint32_t cztery(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
std::uint32_t kawalek3(const char* p) {
  return rzad3(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16);
}
std::uint32_t kawalek4(const char* p) { return rzad4(cztery(p)); }

std::uint64_t slowo(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Sets the bit of every piece of a line in the piece's row of `grupa`; five
// pieces of each kind come from each eight bytes read.
void zaznacz(const char* p, const char* end, std::uint64_t bit) {
  static_assert(kKawalek == 3);
  for (; end - p >= 8; p += 5) {
    const std::uint64_t w = slowo(p);
    for (int k = 0; k < 5; ++k) {
      const auto v = static_cast<std::uint32_t>(w >> (8 * k));
      grupa[rzad3(v & 0xFFFFFF)] |= bit;
      grupa[rzad4(v)] |= bit;
    }
  }
  for (; end - p >= kKawalek; ++p) {
    grupa[kawalek3(p)] |= bit;
    if (end - p > kKawalek) grupa[kawalek4(p)] |= bit;
  }
}

std::uint64_t odcisk_linii(std::uint64_t h, const char* p, const char* end) {
  constexpr std::uint64_t kMnoznik = 0x9E3779B97F4A7C15ull;
  auto mix = [&](std::uint64_t v) { h = ((h << 5 | h >> 59) ^ v) * kMnoznik; };
  for (; end - p >= 8; p += 8) mix(slowo(p));
  for (; p < end; ++p) mix(static_cast<unsigned char>(*p));
  mix(0x100);  // the end of the line
  return h;
}

// Blocks are read 64 at a time: their bits gather in `grupa`, then go to
// their rows, one word each.
void zapisz_grupe(std::size_t g) {
  for (std::size_t r = 0; r < kWiersze; ++r) filtr[r * slowa + g] = grupa[r];
  std::memset(grupa, 0, sizeof grupa);
}

// Reads the whole list for its fingerprint and, when `buduj`, its blocks and
// filter. Gives the number of lines.
std::uint32_t czytaj_liste(bool buduj, std::uint64_t& h) {
  if (buduj) {
    // The file's size bounds the number of blocks; should the file grow
    // meanwhile, the last block takes the rest.
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(REJESTRY_FILE, ec);
    blok = ec ? kBlok : std::max(kBlok, size / kBlokiMax);
    const std::size_t most = ec ? 1 : static_cast<std::size_t>(size / blok + 1);
    bloki.clear();
    slowa = (most + 63) / 64;
    filtr.assign(kWiersze * slowa, 0);
    std::memset(grupa, 0, sizeof grupa);
  }
  char line[LINE_BUF + 8];  // room for the last eight-byte read
  std::uint64_t od_bloku = blok;  // bytes since the current block began
  std::uint32_t l = 0;
  h = 0;
  for (;; ++l) {
    const std::uint64_t od = lista.tell();
    if (!lista.read(line)) break;
    const char* end = line + std::strlen(line);
    h = odcisk_linii(h, line, end);
    if (!buduj) continue;
    if (od_bloku >= blok && bloki.size() < slowa * 64) {
      if (!bloki.empty() && bloki.size() % 64 == 0) zapisz_grupe(bloki.size() / 64 - 1);
      bloki.push_back({od, l});
      od_bloku = 0;
    }
    od_bloku += static_cast<std::uint64_t>(end - line) + 1;
    zaznacz(line, end, std::uint64_t{1} << ((bloki.size() - 1) % 64));
  }
  if (buduj) {
    if (!bloki.empty()) zapisz_grupe((bloki.size() - 1) / 64);
    bloki.push_back({0, l});
  }
  return l;
}

void wczytaj() {
  if (!lista.open(REJESTRY_FILE)) {
    stan = Lista::BrakPliku;
    zbudowany = false;
    wyniki.clear();
    return;
  }
  stan = Lista::Wczytana;
  if (zbudowany) {
    std::uint64_t h = 0;
    const std::uint32_t linie = czytaj_liste(false, h);
    if (h == odcisk && linie == bloki.back().linia) return;
    lista.seek(0);
  }
  czytaj_liste(true, odcisk);
  zbudowany = true;
  wyniki.clear();
}

// What line l, which holds a name, says about it.
Wynik wynik_linii(const char* line, std::uint32_t l) {
  Wynik w;
  w.linia = static_cast<int>(l);
  const AdresWpisu a = ADRMDB_Wpis(line);
  switch (a.rodzaj) {
    case AdresWpisu::BezSep:
      w.rodzaj = Wynik::BezSep;
      return w;
    case AdresWpisu::BezCyfr:
      w.rodzaj = Wynik::BezCyfr;
      return w;
    case AdresWpisu::Adres:
      w.rodzaj = Wynik::Adres;
      break;
    case AdresWpisu::AdresUwaga:
      w.rodzaj = Wynik::AdresUwaga;
      break;
  }
  w.cyfry.assign(line + a.cyfry, line + a.koniec);
  w.adres = static_cast<std::uint16_t>(PARAM_Atoi16(w.cyfry.c_str()));
  return w;
}

// Reads blocks b .. e-1 again; the first line there that holds the name.
bool szukaj_w_blokach(std::size_t b, std::size_t e, const char* name, Wynik& w) {
  if (!lista.seek(bloki[b].od)) return false;
  char line[LINE_BUF];
  for (std::uint32_t l = bloki[b].linia; l < bloki[e].linia && lista.read(line); ++l) {
    if (std::strstr(line, name)) {
      w = wynik_linii(line, l);
      return true;
    }
  }
  return false;
}

// The first line that holds the name, anywhere in it, decides.
Wynik szukaj(const char* name) {
  Wynik w;
  const std::size_t n = std::strlen(name);
  const std::size_t ile = bloki.size() - 1;
  if (ile == 0) return w;
  if (n < static_cast<std::size_t>(kKawalek)) {
    szukaj_w_blokach(0, ile, name, w);
    return w;
  }
  // The long pieces first: they leave fewer blocks.
  std::uint32_t rzedy[2 * LINE_BUF];
  std::size_t k = 0;
  for (std::size_t i = 0; i + kKawalek + 1 <= n && k < LINE_BUF; ++i) rzedy[k++] = kawalek4(name + i);
  for (std::size_t i = 0; i + kKawalek <= n && k < 2 * LINE_BUF; ++i) rzedy[k++] = kawalek3(name + i);
  for (std::size_t s = 0; s * 64 < ile; ++s) {
    std::uint64_t bity = ~std::uint64_t{0};
    for (std::size_t i = 0; i < k && bity; ++i) bity &= filtr[rzedy[i] * slowa + s];
    for (; bity; bity &= bity - 1) {
      const std::size_t b = s * 64 + static_cast<std::size_t>(__builtin_ctzll(bity));
      if (b < ile && szukaj_w_blokach(b, b + 1, name, w)) return w;
    }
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

AdresWpisu ADRMDB_Wpis(std::string_view line) {
  AdresWpisu a;
  const std::size_t sep = line.find(';');
  if (sep == std::string_view::npos) return a;
  a.cyfry = a.koniec = sep + 1;
  while (a.koniec < line.size() && line[a.koniec] >= '0' && line[a.koniec] <= '9') ++a.koniec;
  const bool more = a.koniec < line.size();
  if (a.koniec == a.cyfry && more)
    a.rodzaj = AdresWpisu::BezCyfr;
  else
    a.rodzaj = more && line[a.koniec] != ';' ? AdresWpisu::AdresUwaga : AdresWpisu::Adres;
  return a;
}

void ADRMDB_NowyPrzebieg() {
  stan = Lista::Nieczytana;
  lista.close();
}

void ADRMDB_Reset() {
  ADRMDB_NowyPrzebieg();
  zbudowany = false;
  odcisk = 0;
  wyniki.clear();
  bloki = {};
  filtr = {};
  slowa = 0;
}
