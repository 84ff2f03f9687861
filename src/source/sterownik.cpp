/*
 * Reads a controller file line by line into MySterownik, copies the finished record to its place
 * in MySterownikTab, and converts between register words and numbers in the two data formats.
 * MySterownik is shared by successive reads and the reader does not clear it. STER_Reset also
 * wipes the panel's entry, so STER_UstawPanel has to run after it.
 */
#include "source/sterownik.h"

#include <cstring>

#include "base/report.h"
#include "base/linereader.h"
#include "source/options.h"
#include "source/params.h"
#include "source/projekt.h"

MySterownikRec MySterownik;
MySterownikRec MySterownikTab[STER_TAB];

#define STER_POLE(member) static_cast<std::uint16_t>(offsetof(MySterownikRec, member)), \
                          static_cast<std::uint8_t>(sizeof(MySterownikRec::member))

// The order carries meaning: the areas are cut on SL_FSIZE=, when both address and size pairs are
// read, and ADR_STATUS= is checked against them afterwards. IP= is last so that a file can end
// without it.
const LiniaOpisu STER_OPIS[STER_LINIE] = {
    {"SL_ADR=", RegulaOpisu::Liczba, STER_POLE(sl_adr), 0, 255},
    {"SL_DFORMAT=", RegulaOpisu::Slowo, STER_POLE(sl_dformat), 0, 0, SLOWA_FORMAT_DANYCH, 2, GetFormatDanych},
    {"SL_DADR=", RegulaOpisu::Adres, STER_POLE(sl_dadr), 0, 65535},
    {"SL_DSIZE=", RegulaOpisu::Rozmiar, STER_POLE(sl_dsize), 0, STER_MAX_DSIZE, nullptr, 0, nullptr, nullptr,
     "%s - przekroczony rozmiar danych - SL_DSIZE<%d\n"},
    {"SL_FADR=", RegulaOpisu::Adres, STER_POLE(sl_fadr), 0, 65535},
    {"SL_FSIZE=", RegulaOpisu::Rozmiar, STER_POLE(sl_fsize), 0, STER_MAX_FSIZE, nullptr, 0, nullptr, nullptr,
     "%s - przekroczony rozmiar danych - SL_FSIZE<%d\n", PoLinii::CiecieObszarow},
    {"ADR_STATUS=", RegulaOpisu::Status, STER_POLE(adr_status), 0, 0, nullptr, 0, nullptr, nullptr,
     "%s - niepoprawny adres rejestru %d ?   %d < ADR < %d\n"},
    {"MAG=", RegulaOpisu::Slowo, STER_POLE(mag), 0, 0, SLOWA_MAGISTRALA, 2, GetMagistrala},
    {"TOUT=", RegulaOpisu::Czas, STER_POLE(tout), 0, STER_MAX_TOUT},
    {"IP=", RegulaOpisu::IP, STER_POLE(ip)},
};

int ReadSterownikFile(const char* name) {
  LineReader file;
  if (!OPIS_Otworz(file, name, Opis::Sterownik)) return 0;
  MySterownikRec& s = MySterownik;
  // Every number line goes through this one variable: a line that lacks its
  // key or holds no integer leaves the number of the line before in it.
  std::int16_t number = 0;
  char line[LINE_BUF];
  while (file.read(line)) {
    KOMPIL_ErrorLine = KOMPIL_NrLiniPliku;
    KOMPIL_SetObiektName(name);
    if (KOMPIL_NrLiniPliku < STER_LINIE &&
        !OPIS_Linia(STER_OPIS[KOMPIL_NrLiniPliku], line, reinterpret_cast<std::uint8_t*>(&s), number, Opis::Sterownik))
      return 0;
    ++KOMPIL_NrLiniPliku;
  }
  // Decided only after the loop, because the bus type comes from the file itself.
  const int needed = s.mag == 1 ? STER_LINIE : STER_LINIE_COM;  // the IP address only for "lan"
  if (KOMPIL_NrLiniPliku < needed) {
    RAPORT_ErrorSter("%s - brak parametrow w pliku %s\n", KOMPIL_ObiektName, name);
    return 0;
  }
  // Only a complete file reaches the table. The bound keeps the panel's entry from being
  // overwritten; with an id outside the range the read still succeeds, but only MySterownik holds
  // the result.
  if (KOMPIL_IdSterownika >= 0 && KOMPIL_IdSterownika < STER_PANEL) MySterownikTab[KOMPIL_IdSterownika] = s;
  return 1;
}

int STER_Liczba(std::uint8_t format, std::uint16_t word) {
  // "zm" is sign and magnitude: 0x8005 is -5, and 0x8000 is 0. In the other format -5 is 0xFFFB.
  if (format == STER_FORMAT_ZM) return (word & 0x8000) ? -static_cast<int>(word & 0x7FFF) : static_cast<int>(word);
  return static_cast<std::int16_t>(word);
}

// Fifteen bits of magnitude cannot hold 32768, so "zm" ends one short.
int STER_Najmniejsza(std::uint8_t format) { return format == STER_FORMAT_ZM ? -32767 : -32768; }

// The reverse of STER_Liczba, but stricter: an unknown format is refused, not read as two's
// complement. On false, `word` is unchanged.
bool STER_Slowo(std::uint8_t format, long value, std::uint16_t& word) {
  if (format != STER_FORMAT_U2 && format != STER_FORMAT_ZM) return false;
  if (value < STER_Najmniejsza(format) || value > STER_NAJWIEKSZA) return false;
  // The range check above keeps -value within 15 bits, clear of the sign bit: -5 gives 0x8005.
  if (format == STER_FORMAT_ZM && value < 0) word = static_cast<std::uint16_t>(0x8000 | -value);
  else word = static_cast<std::uint16_t>(value & 0xFFFF);
  return true;
}

// Sets only the areas, at their full sizes; the entry's other fields stay as they were.
void STER_UstawPanel() {
  MySterownikRec& p = MySterownikTab[STER_PANEL];
  p.sl_dadr = 0;
  p.sl_dsize = STER_MAX_DSIZE;
  p.sl_fadr = STER_PANEL_FADR;
  p.sl_fsize = STER_MAX_FSIZE;
}

void STER_Reset() {
  std::memset(&MySterownik, 0, sizeof MySterownik);
  std::memset(MySterownikTab, 0, sizeof MySterownikTab);
}
