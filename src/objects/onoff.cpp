#include "objects/onoff.h"

#include "base/report.h"
#include "binding/adresmdb.h"
#include "binding/com.h"
#include "objects/obrazy.h"

MyOnOffICONRec MyOnOffICON;

namespace {

constexpr std::int16_t BRAK_IF_ADR = -1;  // IF_ADR= value of no second address

// The icon must end on the screen: 1 to 480 - X, X of the line before. The
// message names the whole screen width.
int width(Obiekt& o, char* line, const Param& p) {
  GetVar16(line, p.key, &o.liczba);
  if (o.liczba < p.obsluga->od || o.liczba > p.obsluga->do_ - o.x) {
    RAPORT_Error("%s - niepoprawna szerokosc W=1...%d\n", KOMPIL_ObiektName, EKRAN_W);
    return 0;
  }
  o.w = static_cast<std::uint16_t>(o.liczba);
  SCHEME_Zapisz(o, p, o.liczba);
  return 1;
}
const Obsluga kWidth = {width, 2, 2, false, Regula::SzerokoscDoKrawedzi, 1, EKRAN_W};

// The second address: -1 for none, else a register or flag of the object's
// controller, checked as a condition address is and polled.
int second_address(Obiekt& o, char* line, const Param& p) {
  GetVar16(line, p.key, &o.liczba);
  if (o.liczba == BRAK_IF_ADR) {
    SCHEME_Zapisz(o, p, static_cast<std::int16_t>(BRAK_WARUNKU));
    return 1;
  }
  const auto controller = static_cast<std::uint8_t>(o.ster);
  if (!ADR_WObszarze(controller, o.liczba)) return 0;
  SCHEME_Zapisz(o, p, o.liczba);
  COM_Set(controller, static_cast<std::uint16_t>(o.liczba));
  return 1;
}
const Obsluga kSecondAddress = {second_address, 2, 2, false, Regula::DrugiAdres};

const Param kParams[] = {
    {"X=", &PAR_X, FIELD(MyOnOffICONRec, x), 0},
    {"Y=", &PAR_Y, FIELD(MyOnOffICONRec, y), 0},
    {"W=", &kWidth, FIELD(MyOnOffICONRec, w), 0},
    {"H=", &PAR_H, FIELD(MyOnOffICONRec, h), 0},
    {"ROWNAJ=", &PAR_Rownaj, FIELD(MyOnOffICONRec, rownaj), 0},
    {"KOLOR_OFF=", &PAR_Kolor, FIELD(MyOnOffICONRec, kolor_off), 0},
    {"KOLOR_ON1=", &PAR_Kolor, FIELD(MyOnOffICONRec, kolor_on1), 0},
    {"KOLOR_ON2=", &PAR_Kolor, FIELD(MyOnOffICONRec, kolor_on2), 0},
    {"IKONA=", &PAR_ObrazICON, FIELD(MyOnOffICONRec, adres), 0},
    {"ON=", &PAR_Liczba, FIELD(MyOnOffICONRec, on), 0},
    {"STER=", &PAR_Ster, FIELD(MyOnOffICONRec, ster), 0},
    {"ADR=", &PAR_Adres, FIELD(MyOnOffICONRec, adr), 0},
    {"IF_ADR=", &kSecondAddress, FIELD(MyOnOffICONRec, if_adr), 0},
    {"ENABLE=", &PAR_Enable, FIELD(MyOnOffICONRec, warunek), 0},
};

}  // namespace

// The icon converter prints its own progress lines.
const ObiektDef ONOFF_DEF = SCHEME_Def(MyOnOffICON, kParams, 13, offsetof(MyOnOffICONRec, warunek), true);
