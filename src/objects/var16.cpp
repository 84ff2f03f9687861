#include "objects/var16.h"

#include <cstring>

#include "base/report.h"
#include "source/options.h"

MyVar16Rec MyVar16;

namespace {

constexpr int VAR16_NAZWA_MAX = 16;  // characters of the variable's name
// AKCJA= codes as GetAkcja gives them: the characters the actions are named by.
constexpr std::uint8_t VAR16_EDIT = 'd';
constexpr std::uint8_t VAR16_CEDIT = 'c';

// The display format fits the MIN= and MAX= limits read on the lines before
// into the range it can show; the record carries the fitted pair.
int format(Obiekt& o, char* line, const Param& p) {
  std::int16_t minimum, maximum;
  std::memcpy(&minimum, o.rekord + offsetof(MyVar16Rec, min), sizeof minimum);
  std::memcpy(&maximum, o.rekord + offsetof(MyVar16Rec, max), sizeof maximum);
  GetFormatVar16(line, p.key, static_cast<std::uint8_t*>(o.pole(p)), &minimum, &maximum);
  std::memcpy(o.rekord + offsetof(MyVar16Rec, min), &minimum, sizeof minimum);
  std::memcpy(o.rekord + offsetof(MyVar16Rec, max), &maximum, sizeof maximum);
  return 1;
}
const Obsluga kFormat = {format, 1, 1, false, Regula::Format};

// A numeric field is only edited plainly: "cedit" becomes "edit".
int akcja(Obiekt& o, char* line, const Param& p) {
  auto* code = static_cast<std::uint8_t*>(o.pole(p));
  GetAkcja(line, p.key, code);
  if (*code == VAR16_CEDIT) {
    *code = VAR16_EDIT;
    ++KOMPIL_Warning;
    RAPORT_Warning("%s  - niepoprawny format akcji, AKCJA=edit lub brak\n", KOMPIL_ObiektName);
  }
  return 1;
}
const Obsluga kAkcja = {akcja, 1, 1, false, Regula::AkcjaEdycji};

int ster(Obiekt& o, char* line, const Param& p) {
  return SCHEME_Ster(o, line, p, "%s  - niepoprawne numer sterownika %d ?   0 < STER < %d\n");
}
const Obsluga kSter = {ster, 1, 2, false, Regula::Sterownik};

int enable(Obiekt& o, char* line, const Param& p) {
  return SCHEME_Warunek(o, line, p, "%s  - niepoprawny adres flagi %d ?   %d < ADR < %d\n");
}
const Obsluga kEnable = {enable, sizeof(Warunek), sizeof(Warunek), false, Regula::Warunek};

// MIN= and MAX=: numbers that the FORMAT= line after them fits.
const Obsluga kMin = {SCHEME_Liczba, 2, 2, false, Regula::Minimum};
const Obsluga kMax = {SCHEME_Liczba, 2, 2, false, Regula::Maksimum};

const Param kParams[] = {
    {"NAZWA=", &PAR_Tekst, FIELD(MyVar16Rec, nazwa), VAR16_NAZWA_MAX},
    {"X=", &PAR_X, FIELD(MyVar16Rec, x), 0},
    {"Y=", &PAR_Y, FIELD(MyVar16Rec, y), 0},
    {"ROWNAJ=", &PAR_Rownaj, FIELD(MyVar16Rec, rownaj), 0},
    {"MIN=", &kMin, FIELD(MyVar16Rec, min), 0},
    {"MAX=", &kMax, FIELD(MyVar16Rec, max), 0},
    {"FORMAT=", &kFormat, FIELD(MyVar16Rec, format), 0},
    {"FONT=", &PAR_Font, FIELD(MyVar16Rec, font), 0},
    {"KOLOR=", &PAR_Kolor, FIELD(MyVar16Rec, kolor), 0},
    {"AKCJA=", &kAkcja, FIELD(MyVar16Rec, akcja), 0},
    {"STER=", &kSter, FIELD(MyVar16Rec, ster), 0},
    {"ADR=", &PAR_Adres, FIELD(MyVar16Rec, adr), 0},
    {"ENABLE=", &kEnable, FIELD(MyVar16Rec, warunek), 0},
};

}  // namespace

// STER= comes before ADR=, so the address is always checked against this
// object's controller.
const ObiektDef VAR16_DEF = SCHEME_Def(MyVar16, kParams, 12, offsetof(MyVar16Rec, warunek));
