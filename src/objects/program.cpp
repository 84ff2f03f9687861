#include "objects/program.h"

#include <cstring>

#include "binding/adresmdb.h"
#include "binding/com.h"
#include "objects/typy.h"

MyProgramBarRec MyProgramBar;

namespace {

// Every address line names a register of the STER= controller; the address
// parser also lets a flag through, which the bar cannot show.
int rejestr(Obiekt& o, char* line, const Param& p) {
  std::int16_t address = 0;
  if (!SCHEME_AdresMDB(o, line, p, address)) return 0;
  const auto ster = static_cast<std::uint8_t>(o.ster);
  if (!ADR_Rejestr(ster, address)) return 0;
  SCHEME_Zapisz(o, p, address);
  COM_Set(ster, static_cast<std::uint16_t>(address));
  return 1;
}
const Obsluga kRejestr = {rejestr, 2, 2, false, Regula::Rejestr};

const Param kParams[] = {
    {"X=", &PAR_X, FIELD(MyProgramBarRec, x), 0},
    {"Y=", &PAR_Y, FIELD(MyProgramBarRec, y), 0},
    {"ROWNAJ=", &PAR_Rownaj, FIELD(MyProgramBarRec, rownaj), 0},
    {"KOLOR_HI=", &PAR_Kolor, FIELD(MyProgramBarRec, kolor_hi), 0},
    {"KOLOR_LO=", &PAR_Kolor, FIELD(MyProgramBarRec, kolor_lo), 0},
    {"KOLOR_TXT=", &PAR_Kolor, FIELD(MyProgramBarRec, kolor_txt), 0},
    {"STER=", &PAR_Ster, FIELD(MyProgramBarRec, ster), 0},
    {"ADR_G11=", &kRejestr, FIELD(MyProgramBarRec, adr_g11), 0},
    {"ADR_M11=", &kRejestr, FIELD(MyProgramBarRec, adr_m11), 0},
    {"ADR_G12=", &kRejestr, FIELD(MyProgramBarRec, adr_g12), 0},
    {"ADR_M12=", &kRejestr, FIELD(MyProgramBarRec, adr_m12), 0},
    {"ADR_G21=", &kRejestr, FIELD(MyProgramBarRec, adr_g21), 0},
    {"ADR_M21=", &kRejestr, FIELD(MyProgramBarRec, adr_m21), 0},
    {"ADR_G22=", &kRejestr, FIELD(MyProgramBarRec, adr_g22), 0},
    {"ADR_M22=", &kRejestr, FIELD(MyProgramBarRec, adr_m22), 0},
    {"ADR_G31=", &kRejestr, FIELD(MyProgramBarRec, adr_g31), 0},
    {"ADR_M31=", &kRejestr, FIELD(MyProgramBarRec, adr_m31), 0},
    {"ADR_G32=", &kRejestr, FIELD(MyProgramBarRec, adr_g32), 0},
    {"ADR_M32=", &kRejestr, FIELD(MyProgramBarRec, adr_m32), 0},
};
constexpr int kOstatniaCztery = 15;  // ADR_M22=, the last line of four pairs
constexpr int kOstatniaSzesc = 19;   // ADR_M32=, the last line of six pairs

// PROGRAM needs four pairs and may have six; every other mode needs six.
int wymagane(std::uint8_t kod) {
  const TypObiektu* t = OBIEKT_TypKodu(kod);
  return t && std::strcmp(t->nazwa, "PROGRAM") == 0 ? kOstatniaCztery : kOstatniaSzesc;
}

}  // namespace

const ObiektDef PROGRAMBAR_DEF = SCHEME_Def(MyProgramBar, kParams, kOstatniaSzesc, -1, false, wymagane);
