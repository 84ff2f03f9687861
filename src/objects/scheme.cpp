#include "objects/scheme.h"

#include <cstring>

#include "binding/com.h"
#include "binding/enable.h"
#include "base/report.h"
#include "base/linereader.h"
#include "source/options.h"
#include "source/params.h"
#include "source/projekt.h"
#include "source/sterownik.h"

std::int16_t SCHEME_Liczba;
std::uint16_t SCHEME_W;
std::uint16_t SCHEME_H;

namespace {

void store16(void* field, std::int16_t value) { std::memcpy(field, &value, sizeof value); }

void store8(void* field, std::int16_t value) { *static_cast<std::uint8_t*>(field) = static_cast<std::uint8_t>(value); }

// A number line tested against an unsigned range.
bool in_range(std::int16_t value, unsigned low, unsigned high) {
  const auto v = static_cast<std::uint16_t>(value);
  return v >= low && v <= high;
}

}  // namespace

int SCHEME_Czytaj(const char* name, const Param* params, int count, int required) {
  KOMPIL_NrLiniPlikuObiektu = 1;
  SCHEME_Liczba = 0;
  KOMPIL_SetObiektName(name);
  if (!odczyt.is_open()) {
    RAPORT_Error("nie udalo sie otworzyc pliku %s\n", name);
    return 0;
  }
  char line[LINE_BUF];
  while (odczyt.read(line)) {
    ++KOMPIL_NrLiniPlikuEkranu;
    if (std::strstr(line, "</>")) break;
    KOMPIL_ErrorLine = KOMPIL_NrLiniPlikuEkranu;
    KOMPIL_SetObiektName(name);
    if (KOMPIL_NrLiniPlikuObiektu <= count) {
      const Param& p = params[KOMPIL_NrLiniPlikuObiektu - 1];
      if (!p.handler(line, p.key, p.field, p.arg)) return 0;
    }
    ++KOMPIL_NrLiniPlikuObiektu;
  }
  if (KOMPIL_NrLiniPlikuObiektu > required) return 1;
  RAPORT_Error("%s - brak parametrow w pliku %s\n", KOMPIL_ObiektName, KOMPIL_ObiektName);
  return 0;
}

bool SCHEME_SterownikOk(std::int16_t controller) {
  return (controller >= 0 && controller < MyProjekt.sterowniki) || controller == STER_PANEL;
}

int PAR_Tekst(char* line, const char* key, void* field, int arg) {
  return GetString(line, key, static_cast<char*>(field), static_cast<std::int16_t>(arg));
}

int PAR_Zakres(char* line, const char* key, void* field, unsigned low, unsigned high, const char* message) {
  GetVar16(line, key, &SCHEME_Liczba);
  if (!in_range(SCHEME_Liczba, low, high)) {
    RAPORT_Error(message, KOMPIL_ObiektName, static_cast<int>(high));
    return 0;
  }
  store16(field, SCHEME_Liczba);
  return 1;
}

int PAR_X(char* line, const char* key, void* field, int) {
  return PAR_Zakres(line, key, field, 0, EKRAN_W, "%s - niepoprawna wspolrzedna X=0...%d\n");
}

int PAR_Y(char* line, const char* key, void* field, int) {
  return PAR_Zakres(line, key, field, 0, EKRAN_H, "%s - niepoprawna wspolrzedna Y=0...%d\n");
}

int PAR_W(char* line, const char* key, void* field, int) {
  if (!PAR_Zakres(line, key, field, 1, EKRAN_W, "%s - niepoprawna szerokosc W=1...%d\n")) return 0;
  SCHEME_W = static_cast<std::uint16_t>(SCHEME_Liczba);
  return 1;
}

int PAR_H(char* line, const char* key, void* field, int) {
  if (!PAR_Zakres(line, key, field, 1, EKRAN_H, "%s - niepoprawna wysokosc H=1...%d\n")) return 0;
  SCHEME_H = static_cast<std::uint16_t>(SCHEME_Liczba);
  return 1;
}

int PAR_Rownaj(char* line, const char* key, void* field, int) {
  return GetFormatWyrownania(line, key, static_cast<std::uint8_t*>(field));
}

int PAR_Font(char* line, const char* key, void* field, int) {
  GetVar16(line, key, &SCHEME_Liczba);
  if (!GetFontSize(&SCHEME_Liczba)) {
    ++KOMPIL_Warning;
    RAPORT_Warning("%s - niepoprawny rozmiar czcionki FONT=8, 12, 16, 20, 24, 36, 45\n", KOMPIL_ObiektName);
  }
  store8(field, SCHEME_Liczba);
  return 1;
}

int PAR_Kolor(char* line, const char* key, void* field, int) {
  return GetColor(line, key, static_cast<_tColor*>(field));
}

int PAR_Ster(char* line, const char* key, void* field, int) {
  GetVar16(line, key, &SCHEME_Liczba);
  if (!SCHEME_SterownikOk(SCHEME_Liczba)) {
    RAPORT_Error("%s - niepoprawne numer sterownika %d ?   0 < STER < %d\n", KOMPIL_ObiektName, SCHEME_Liczba,
                 MyProjekt.sterowniki);
    return 0;
  }
  store8(field, SCHEME_Liczba);
  return 1;
}

int PAR_Enable(char* line, const char* key, void* field, int) {
  Warunek w;
  std::memcpy(&w, field, sizeof w);
  std::int16_t controller = 0, address = 0, value = 0;
  std::uint8_t comparison = 0;
  const int ok = GetEnable2(line, key, &controller, &address, &value, &comparison);
  int result = 1;
  if (!ok) {
    w.enable_adr = BRAK_WARUNKU;
    if (static_cast<std::uint8_t>(controller) == 255) result = 0;
  } else {
    w.enable_ster = static_cast<std::uint8_t>(controller);
    if (static_cast<std::uint16_t>(address) != BRAK_WARUNKU) {
      const MySterownikRec& s = MySterownikTab[static_cast<std::uint8_t>(controller)];
      const std::int32_t a = address;
      const std::int32_t d = s.sl_dadr, ds = s.sl_dsize, f = s.sl_fadr, fs = s.sl_fsize;
      if ((a >= d && a < d + ds) || (a >= f && a < f + fs)) {
        w.enable_adr = static_cast<std::uint16_t>(address);
        w.enable_wartosc = value;
        w.enable_warunek = comparison;
        COM_Set(static_cast<std::uint8_t>(controller), static_cast<std::uint16_t>(address));
      } else {
        if (a < d || a > d + ds)
          RAPORT_Error("%s - niepoprawny adres rejestru %d ?   %d < ADR < %d\n", KOMPIL_ObiektName, a, d, d + ds);
        else
          RAPORT_Error("%s - niepoprawny adres flagi %d ?   %d < ADR < %d\n", KOMPIL_ObiektName, a, f, f + fs);
        result = 0;
      }
    }
  }
  std::memcpy(field, &w, sizeof w);
  return result;
}

void SCHEME_Reset() {
  SCHEME_Liczba = 0;
  SCHEME_W = SCHEME_H = 0;
}
