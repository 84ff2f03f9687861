#include "source/sterownik.h"

#include <cstring>

#include "base/report.h"
#include "base/linereader.h"
#include "source/options.h"
#include "source/params.h"
#include "source/projekt.h"

MySterownikRec MySterownik;
MySterownikRec MySterownikTab[STER_TAB];

const char* const STER_KLUCZE[STER_LINIE] = {
    "SL_ADR=", "SL_DFORMAT=", "SL_DADR=", "SL_DSIZE=", "SL_FADR=",
    "SL_FSIZE=", "ADR_STATUS=", "MAG=", "TOUT=", "IP=",
};

namespace {

// A size above its limit (read unsigned, so a negative one too) is cut to it.
void clamp_size(std::int16_t& number, std::uint16_t limit, const char* message) {
  if (static_cast<std::uint16_t>(number) <= limit) return;
  number = static_cast<std::int16_t>(limit);
  RAPORT_WarningSter(message, KOMPIL_ObiektName, limit);
}

// Areas that overlap or touch: the lower one is cut to end where the higher
// one starts.
void cut_overlap(MySterownikRec& s) {
  const unsigned dadr = s.sl_dadr, dsize = s.sl_dsize, fadr = s.sl_fadr, fsize = s.sl_fsize;
  if (dadr < fadr) {
    if (dadr + dsize < fadr) return;
    s.sl_dsize = static_cast<std::uint16_t>(fadr - dadr);
  } else {
    if (fadr + fsize < dadr) return;
    s.sl_fsize = static_cast<std::uint16_t>(dadr - fadr);
  }
  RAPORT_WarningSter("%s - nachodzace se obszary danych \n", KOMPIL_ObiektName);
}

}  // namespace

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
    const char* key = KOMPIL_NrLiniPliku < STER_LINIE ? STER_KLUCZE[KOMPIL_NrLiniPliku] : nullptr;
    switch (KOMPIL_NrLiniPliku) {
      case 0:  // SL_ADR=
        GetVar16(line, key, &number);
        s.sl_adr = static_cast<std::uint8_t>(number);
        break;
      case 1: {  // SL_DFORMAT=
        std::uint8_t code = s.sl_dformat;
        GetFormatDanych(line, key, &code);
        s.sl_dformat = code;
        break;
      }
      case 2:  // SL_DADR=
        GetVar16(line, key, &number);
        s.sl_dadr = static_cast<std::uint16_t>(number);
        break;
      case 3:  // SL_DSIZE=
        GetVar16(line, key, &number);
        clamp_size(number, STER_MAX_DSIZE, "%s - przekroczony rozmiar danych - SL_DSIZE<%d\n");
        s.sl_dsize = static_cast<std::uint16_t>(number);
        break;
      case 4:  // SL_FADR=
        GetVar16(line, key, &number);
        s.sl_fadr = static_cast<std::uint16_t>(number);
        break;
      case 5:  // SL_FSIZE=
        GetVar16(line, key, &number);
        clamp_size(number, STER_MAX_FSIZE, "%s - przekroczony rozmiar danych - SL_FSIZE<%d\n");
        s.sl_fsize = static_cast<std::uint16_t>(number);
        cut_overlap(s);
        break;
      case 6: {  // ADR_STATUS=
        GetVar16(line, key, &number);
        const int start = s.sl_dadr, end = start + s.sl_dsize;
        if (number < start || number >= end) {
          RAPORT_ErrorSter("%s - niepoprawny adres rejestru %d ?   %d < ADR < %d\n", KOMPIL_ObiektName, number,
                           start, end);
          return 0;
        }
        s.adr_status = static_cast<std::uint16_t>(number);
        break;
      }
      case 7: {  // MAG=
        std::uint8_t code = s.mag;
        GetMagistrala(line, key, &code);
        s.mag = code;
        break;
      }
      case 8:  // TOUT=
        GetVar16(line, key, &number);
        if (number > STER_MAX_TOUT) number = STER_MAX_TOUT;
        s.tout = number;
        break;
      case 9: {  // IP=
        std::uint8_t ip[4];
        std::memcpy(ip, s.ip, sizeof ip);
        GetAdresIP(line, key, ip);
        std::memcpy(s.ip, ip, sizeof ip);
        break;
      }
      default:
        break;
    }
    ++KOMPIL_NrLiniPliku;
  }
  const int needed = s.mag == 1 ? STER_LINIE : STER_LINIE_COM;  // the IP address only for "lan"
  if (KOMPIL_NrLiniPliku < needed) {
    RAPORT_ErrorSter("%s - brak parametrow w pliku %s\n", KOMPIL_ObiektName, name);
    return 0;
  }
  if (KOMPIL_IdSterownika >= 0 && KOMPIL_IdSterownika < STER_PANEL) MySterownikTab[KOMPIL_IdSterownika] = s;
  return 1;
}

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
