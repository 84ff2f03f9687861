#include "objects/akcja.h"

#include <cstring>

#include "base/report.h"
#include "binding/adresmdb.h"
#include "binding/com.h"
#include "objects/typy.h"
#include "source/projekt.h"

MyAkcjaRec MyAkcja;
MyButtonRec MyButton;

namespace {

// The six modes of both families, by the action word of the type name.
constexpr AkcjaTryb kTryby[] = {
    {"SET", "SET=", AkcjaCel::Rejestr},   {"INC", "MAX=", AkcjaCel::Rejestr},
    {"DEC", "MIN=", AkcjaCel::Rejestr},   {"EKRAN", "EKRAN=", AkcjaCel::Ekran},
    {"FLAG_SET", "SET=", AkcjaCel::Flaga}, {"NC_EKRAN", "EKRAN=", AkcjaCel::Ekran},
};

// The rows of both families get their defs in the type table only, so
// every code that reaches these handlers has its mode; a register mode
// stands in should a row ever be registered without one.
const AkcjaTryb& tryb(std::uint8_t kod) {
  const AkcjaTryb* t = AKCJA_Tryb(kod);
  return t ? *t : kTryby[0];
}

// The value line: its key by mode; a target screen must exist, a flag value
// is 0 or 1.
int wartosc(Obiekt& o, char* line, const Param& p) {
  const AkcjaTryb& t = tryb(o.kod);
  GetVar16(line, t.klucz, &o.liczba);
  if (t.cel == AkcjaCel::Ekran && (o.liczba < 0 || o.liczba >= MyProjekt.ekrany)) {
    RAPORT_Error("%s - niepoprawna numer ekranu EKRAN=0...%d\n", KOMPIL_ObiektName, MyProjekt.ekrany - 1);
    return 0;
  }
  if (t.cel == AkcjaCel::Flaga) {
    // Not counted among the warnings: the value is only normalised.
    if (static_cast<std::uint16_t>(o.liczba) > 1)
      RAPORT_Warning("%s - niepoprawna wartosc flagi SET=0, 1\n", KOMPIL_ObiektName);
    if (o.liczba != 0) o.liczba = 1;
  }
  SCHEME_Zapisz(o, p, o.liczba);
  return 1;
}
const Obsluga kWartosc = {wartosc, 2, 2, false, Regula::WartoscTrybu};

// The target line, `p.arg` being the offset of the condition group. A
// display condition may stand there in place of the target: then no address
// is read, and a mode that needs one gets the address 0 rather than the
// previous object's. Otherwise the line is the ADR= line, a flag in the flag
// modes and a register in all others.
int cel(Obiekt& o, char* line, const Param& p) {
  const Param warunek = {"ENABLE=", &PAR_Enable, static_cast<std::uint16_t>(p.arg), sizeof(Warunek), 0};
  bool jest_warunek = false;
  if (!SCHEME_Warunek(o, line, warunek, ADR_ZLA_FLAGA, &jest_warunek)) return 0;
  const AkcjaCel c = tryb(o.kod).cel;
  if (jest_warunek) {
    if (c != AkcjaCel::Ekran) SCHEME_Zapisz(o, p, 0);
    return 1;
  }
  std::int16_t address = 0;
  if (!SCHEME_AdresMDB(o, line, p, address)) return 0;
  const auto ster = static_cast<std::uint8_t>(o.ster);
  if (!(c == AkcjaCel::Flaga ? ADR_Flaga(ster, address) : ADR_Rejestr(ster, address))) return 0;
  SCHEME_Zapisz(o, p, address);
  COM_Set(ster, static_cast<std::uint16_t>(address));
  return 1;
}
const Obsluga kCel = {cel, 2, 2, false, Regula::Cel};

const Param kAkcjaParams[] = {
    {"X=", &PAR_X, FIELD(MyAkcjaRec, x), 0},
    {"Y=", &PAR_Y, FIELD(MyAkcjaRec, y), 0},
    {"W=", &PAR_W10, FIELD(MyAkcjaRec, w), 0},
    {"H=", &PAR_H10, FIELD(MyAkcjaRec, h), 0},
    {"ROWNAJ=", &PAR_Rownaj, FIELD(MyAkcjaRec, rownaj), 0},
    {nullptr, &kWartosc, FIELD(MyAkcjaRec, wartosc), 0},
    {"STER=", &PAR_Ster, FIELD(MyAkcjaRec, ster), 0},
    {"ADR=", &kCel, FIELD(MyAkcjaRec, adr), offsetof(MyAkcjaRec, warunek)},
    {"ENABLE=", &PAR_Enable, FIELD(MyAkcjaRec, warunek), 0},
};
constexpr int kAkcjaSter = 7;  // line numbers of STER= and the target line
constexpr int kAkcjaCel = 8;

const Param kButtonParams[] = {
    {"NAZWA=", &PAR_Tekst, FIELD(MyButtonRec, nazwa), 16},
    {"X=", &PAR_X, FIELD(MyButtonRec, x), 0},
    {"Y=", &PAR_Y, FIELD(MyButtonRec, y), 0},
    {"W=", &PAR_W10, FIELD(MyButtonRec, w), 0},
    {"H=", &PAR_H10, FIELD(MyButtonRec, h), 0},
    {"ROWNAJ=", &PAR_Rownaj, FIELD(MyButtonRec, rownaj), 0},
    {"KOLOR=", &PAR_Kolor, FIELD(MyButtonRec, kolor), 0},
    {"KOLOR_ON=", &PAR_Kolor, FIELD(MyButtonRec, kolor_on), 0},
    {nullptr, &kWartosc, FIELD(MyButtonRec, wartosc), 0},
    {"STER=", &PAR_Ster, FIELD(MyButtonRec, ster), 0},
    {"ADR=", &kCel, FIELD(MyButtonRec, adr), offsetof(MyButtonRec, warunek)},
    {"ENABLE=", &PAR_Enable, FIELD(MyButtonRec, warunek), 0},
};
constexpr int kButtonSter = 10;
constexpr int kButtonCel = 11;

// A screen change needs no target: its lines are required up to STER=, the
// other modes' up to the target line.
int wymagane_akcji(std::uint8_t kod) { return tryb(kod).cel == AkcjaCel::Ekran ? kAkcjaSter : kAkcjaCel; }
int wymagane_klawisza(std::uint8_t kod) { return tryb(kod).cel == AkcjaCel::Ekran ? kButtonSter : kButtonCel; }

// The key of the value line, for the project checker.
const char* klucz_wartosci(std::uint8_t kod) { return tryb(kod).klucz; }

}  // namespace

const ObiektDef AKCJA_DEF =
    SCHEME_Def(MyAkcja, kAkcjaParams, kAkcjaCel, offsetof(MyAkcjaRec, warunek), false, wymagane_akcji, nullptr,
               klucz_wartosci);
const ObiektDef BUTTON_DEF =
    SCHEME_Def(MyButton, kButtonParams, kButtonCel, offsetof(MyButtonRec, warunek), false, wymagane_klawisza,
               nullptr, klucz_wartosci);

const AkcjaTryb* AKCJA_Tryb(std::uint8_t kod) {
  const TypObiektu* t = OBIEKT_TypKodu(kod);
  if (!t || (t->def != &AKCJA_DEF && t->def != &BUTTON_DEF)) return nullptr;
  const char* slowo = std::strchr(t->nazwa, '_');
  if (!slowo) return nullptr;
  for (const AkcjaTryb& m : kTryby)
    if (std::strcmp(m.slowo, slowo + 1) == 0) return &m;
  return nullptr;
}
