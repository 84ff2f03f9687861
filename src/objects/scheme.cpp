/*
 * Fills an object's packed record from its block in the open stream. SCHEME_Czytaj prepares the
 * record head and gives each line, by its position, to the handler of the parameter row with the
 * same index; the handler parses, checks and stores the field, or gives 0 to reject the object.
 * The Obiekt carries values from one line to later ones, so row order matters: the controller must
 * be read before an address that depends on it. Records are not cleared between objects, so a
 * field that no handler writes keeps its earlier contents.
 */
#include "objects/scheme.h"

#include <cstring>

#include "base/linereader.h"
#include "base/report.h"
#include "binding/adresmdb.h"
#include "binding/com.h"
#include "binding/enable.h"
#include "source/options.h"
#include "source/params.h"
#include "source/bloki.h"
#include "source/pozycje.h"
#include "source/projekt.h"
#include "source/sterownik.h"

namespace {

constexpr const char* kZlySter = "%s - niepoprawne numer sterownika %d ?   0 < STER < %d\n";

int tekst(Obiekt& o, char* line, const Param& p) {
  return GetString(line, p.key, static_cast<char*>(o.pole(p)), static_cast<std::int16_t>(p.arg));
}

// The accepted X stays in the Obiekt for later rows whose limit depends on it, such as a width
// that must end on the screen.
int x(Obiekt& o, char* line, const Param& p) {
  const Obsluga& r = *p.obsluga;
  if (!SCHEME_Zakres(o, line, p, r.od, r.do_, "%s - niepoprawna wspolrzedna X=0...%d\n")) return 0;
  o.x = o.liczba;
  return 1;
}

int y(Obiekt& o, char* line, const Param& p) {
  return SCHEME_Zakres(o, line, p, p.obsluga->od, p.obsluga->do_, "%s - niepoprawna wspolrzedna Y=0...%d\n");
}

int w(Obiekt& o, char* line, const Param& p) {
  if (!SCHEME_Zakres(o, line, p, p.obsluga->od, p.obsluga->do_, "%s - niepoprawna szerokosc W=1...%d\n")) return 0;
  o.w = static_cast<std::uint16_t>(o.liczba);
  return 1;
}

int h(Obiekt& o, char* line, const Param& p) {
  if (!SCHEME_Zakres(o, line, p, p.obsluga->od, p.obsluga->do_, "%s - niepoprawna wysokosc H=1...%d\n")) return 0;
  o.h = static_cast<std::uint16_t>(o.liczba);
  return 1;
}


int rownaj(Obiekt& o, char* line, const Param& p) {
  return GetFormatWyrownania(line, p.key, static_cast<std::uint8_t*>(o.pole(p)));
}

// A wrong size is only a warning: the object goes on with the number GetFontSize left in o.liczba.
int font(Obiekt& o, char* line, const Param& p) {
  GetVar16(line, p.key, &o.liczba);
  if (!GetFontSize(&o.liczba)) {
    ++KOMPIL_Warning;
    RAPORT_Warning("%s - niepoprawny rozmiar czcionki FONT=8, 12, 16, 20, 24, 36, 45\n", KOMPIL_ObiektName);
  }
  SCHEME_Zapisz(o, p, o.liczba);
  return 1;
}

// The copy starts from the field's present colour, so a component GetColor does not set keeps its
// old value.
int kolor(Obiekt& o, char* line, const Param& p) {
  _tColor c;
  std::memcpy(&c, o.pole(p), sizeof c);
  GetColor(line, p.key, &c);
  std::memcpy(o.pole(p), &c, sizeof c);
  return 1;
}

int ster(Obiekt& o, char* line, const Param& p) { return SCHEME_Ster(o, line, p, kZlySter); }

int enable(Obiekt& o, char* line, const Param& p) { return SCHEME_Warunek(o, line, p, ADR_ZLA_FLAGA); }

// Uses o.ster, so the STER= row must stand before this one; without it the controller is 0.
// Polling is requested only once the address has been accepted.
int adres(Obiekt& o, char* line, const Param& p) {
  std::int16_t address = 0;
  if (!SCHEME_AdresMDB(o, line, p, address)) return 0;
  SCHEME_Zapisz(o, p, address);
  COM_Set(static_cast<std::uint8_t>(o.ster), static_cast<std::uint16_t>(address));
  return 1;
}

}  // namespace

// Reads through a local that starts from the field itself, not through o.liczba: a line that sets
// nothing leaves the field as it was, and the number is not passed on to later lines.
int SCHEME_Liczba(Obiekt& o, char* line, const Param& p) {
  std::int16_t value = SCHEME_Odczytaj(o, p);
  GetVar16(line, p.key, &value);
  SCHEME_Zapisz(o, p, value);
  return 1;
}

const Obsluga PAR_Tekst = {tekst, 0, 0, true, Regula::Tekst};
const Obsluga PAR_X = {x, 2, 2, false, Regula::X, 0, EKRAN_W};
const Obsluga PAR_Y = {y, 2, 2, false, Regula::Y, 0, EKRAN_H};
const Obsluga PAR_W = {w, 2, 2, false, Regula::W, 1, EKRAN_W};
const Obsluga PAR_H = {h, 2, 2, false, Regula::H, 1, EKRAN_H};
// Same handlers as PAR_W and PAR_H; only the lower bound differs, and it reaches them through
// p.obsluga.
const Obsluga PAR_W10 = {w, 2, 2, false, Regula::W, SCHEME_MIN_WH, EKRAN_W};
const Obsluga PAR_H10 = {h, 2, 2, false, Regula::H, SCHEME_MIN_WH, EKRAN_H};
const Obsluga PAR_Rownaj = {rownaj, 1, 1, false, Regula::Wyrownanie};
const Obsluga PAR_Font = {font, 1, 1, false, Regula::Font};
const Obsluga PAR_Kolor = {kolor, sizeof(_tColor), sizeof(_tColor), false, Regula::Kolor};
const Obsluga PAR_Ster = {ster, 1, 2, false, Regula::Sterownik};
const Obsluga PAR_Enable = {enable, sizeof(Warunek), sizeof(Warunek), false, Regula::Warunek};
const Obsluga PAR_Liczba = {SCHEME_Liczba, 2, 2, false, Regula::Liczba};
const Obsluga PAR_Adres = {adres, 2, 2, false, Regula::Adres};

// The object line counter starts at 1 and rises after each accepted line, so after n lines it
// stands at n + 1. Lines past the last parameter row are counted but not parsed.
int SCHEME_Czytaj(const char* name, const ObiektDef& def, std::uint8_t kod) {
  KOMPIL_NrLiniPlikuObiektu = 1;
  auto* rekord = static_cast<std::uint8_t*>(def.rekord);
  rekord[0] = kod;
  rekord[2] = rekord[3] = 0;  // rezerwa
  // Presets "no condition", so a block that ends before its ENABLE= line does not inherit the
  // condition of the object read before into the same record.
  if (def.warunek >= 0) std::memcpy(rekord + def.warunek, &BRAK_WARUNKU, sizeof BRAK_WARUNKU);
  KOMPIL_SetObiektName(name);
  if (!odczyt.is_open()) {
    RAPORT_Error("nie udalo sie otworzyc pliku %s\n", name);
    return 0;
  }
  Obiekt o{name, rekord, kod};
  const Pozycje blok{odczyt, &KOMPIL_NrLiniPlikuEkranu, BLOKI_KONIEC};
  const PozWynik r = POZ_Czytaj(blok, [&](char* line, int index) {
    KOMPIL_ErrorLine = KOMPIL_NrLiniPlikuEkranu;
    KOMPIL_SetObiektName(name);
    if (index < def.liczba) {
      const Param& p = def.params[index];
      if (!p.obsluga->fn(o, line, p)) return Poz::Odrzuc;
    }
    ++KOMPIL_NrLiniPlikuObiektu;
    return Poz::Dalej;
  });
  // A rejected line ends the reading without def.koniec and without the message about missing
  // parameters.
  if (r.koniec == Poz::Odrzuc) return 0;
  if (def.koniec) def.koniec(o);
  // With 7 required lines, six accepted lines leave the counter at 7 and fail, seven leave it at 8
  // and pass.
  if (KOMPIL_NrLiniPlikuObiektu > SCHEME_Wymagane(def, kod)) return 1;
  RAPORT_Error("%s - brak parametrow w pliku %s\n", KOMPIL_ObiektName, KOMPIL_ObiektName);
  return 0;
}

int SCHEME_Wymagane(const ObiektDef& def, std::uint8_t kod) {
  return def.wymagane_trybu ? def.wymagane_trybu(kod) : def.wymagane;
}

// Gives nullptr when the row has no key and the definition has no klucz_trybu. The row index is
// not checked.
const char* SCHEME_Klucz(const ObiektDef& def, int row, std::uint8_t kod) {
  const char* key = def.params[row].key;
  if (!key && def.klucz_trybu) key = def.klucz_trybu(kod);
  return key;
}

// A one-byte field takes the low byte only: 300 is stored as 44. Any other size gets exactly two
// bytes, copied with memcpy because a packed field may lie at an odd offset.
void SCHEME_Zapisz(const Obiekt& o, const Param& p, std::int16_t value) {
  if (p.size == 1)
    *static_cast<std::uint8_t*>(o.pole(p)) = static_cast<std::uint8_t>(value);
  else
    std::memcpy(o.pole(p), &value, sizeof value);
}

// A one-byte field comes back unsigned: -1 stored there reads as 255.
std::int16_t SCHEME_Odczytaj(const Obiekt& o, const Param& p) {
  if (p.size == 1) return *static_cast<const std::uint8_t*>(o.pole(p));
  std::int16_t value;
  std::memcpy(&value, o.pole(p), sizeof value);
  return value;
}

// With three controllers in the project, 0, 1 and 2 pass, and STER_PANEL besides them.
bool SCHEME_SterownikOk(std::int16_t controller) {
  return (controller >= 0 && controller < MyProjekt.sterowniki) || controller == STER_PANEL;
}

// The unsigned view lets one test catch negative numbers too: -1 becomes 65535 and fails against
// 480. Both bounds are allowed, and a refused number does not reach the field.
int SCHEME_Zakres(Obiekt& o, char* line, const Param& p, unsigned low, unsigned high, const char* message) {
  GetVar16(line, p.key, &o.liczba);
  const auto v = static_cast<std::uint16_t>(o.liczba);
  if (v < low || v > high) {
    RAPORT_Error(message, KOMPIL_ObiektName, static_cast<int>(high));
    return 0;
  }
  SCHEME_Zapisz(o, p, o.liczba);
  return 1;
}

// The accepted controller goes to o.ster as well as to the record, since later address rows read
// it from there.
int SCHEME_Ster(Obiekt& o, char* line, const Param& p, const char* message) {
  GetVar16(line, p.key, &o.liczba);
  if (!SCHEME_SterownikOk(o.liczba)) {
    RAPORT_Error(message, KOMPIL_ObiektName, o.liczba, MyProjekt.sterowniki);
    return 0;
  }
  o.ster = o.liczba;
  // One byte, or a 16-bit field whose high byte stays 0.
  SCHEME_Zapisz(o, p, static_cast<std::int16_t>(static_cast<std::uint8_t>(o.liczba)));
  return 1;
}

int SCHEME_Warunek(Obiekt& o, char* line, const Param& p, const char* flaga, bool* odczytany) {
  Warunek w;
  std::memcpy(&w, o.pole(p), sizeof w);
  // The address starts as "no condition": in the layout pass a register
  // name missing from the list is accepted unreported and leaves the address
  // as it was, and must then mean no condition, as it does in the emission
  // pass, not address 0 (which the area check would refuse silently).
  std::int16_t controller = 0, address = static_cast<std::int16_t>(BRAK_WARUNKU), value = 0;
  std::uint8_t comparison = 0;
  int result = 1;
  const bool jest = GetEnable2(line, p.key, &controller, &address, &value, &comparison) != 0;
  if (odczytany) *odczytany = jest;
  // The parser found no condition. That alone is no error; only ENABLE_ZLY_STER, handed back in
  // the controller variable, rejects the object.
  if (!jest) {
    w.enable_adr = BRAK_WARUNKU;
    if (static_cast<std::uint8_t>(controller) == ENABLE_ZLY_STER) result = 0;
  } else {
    const auto c = static_cast<std::uint8_t>(controller);
    w.enable_ster = c;
    // An address still at BRAK_WARUNKU skips the area check and leaves enable_adr untouched, which
    // relies on the preset made by SCHEME_Czytaj.
    if (static_cast<std::uint16_t>(address) != BRAK_WARUNKU) {
      if (ADR_WObszarze(c, address, flaga)) {
        w.enable_adr = static_cast<std::uint16_t>(address);
        w.enable_wartosc = value;
        w.enable_warunek = comparison;
        COM_Set(c, static_cast<std::uint16_t>(address));
      } else {
        result = 0;
      }
    }
  }
  std::memcpy(o.pole(p), &w, sizeof w);
  return result;
}

int SCHEME_AdresMDB(Obiekt& o, char* line, const Param& p, std::int16_t& address) {
  // The line may lack its key: the parser reports it and the address is 0.
  address = 0;
  return GetAdresMDB(line, p.key, &address, static_cast<std::uint16_t>(o.ster)) ? 1 : 0;
}
