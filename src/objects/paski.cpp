#include "objects/paski.h"

#include <cstring>

#include "base/report.h"
#include "objects/obrazy.h"
#include "objects/scheme.h"
#include "source/projekt.h"

MyTitlebarRec MyTitlebar;
MyPASSRec MyPASS;
MySygnalBarRec MySygnalBar;

namespace {

// An icon jump line: -1 for no icon, else the screen the icon jumps to; the
// field is the presence flag followed by the screen number.
int icon_jump(Obiekt& o, char* line, const Param& p) {
  GetVar16(line, p.key, &o.liczba);
  auto* icon = static_cast<std::uint8_t*>(o.pole(p));
  if (o.liczba == -1) {
    icon[0] = icon[1] = 0;
    return 1;
  }
  icon[0] = 1;
  if (o.liczba < 0 || o.liczba >= MyProjekt.ekrany) {
    o.liczba = 0;
    ++KOMPIL_Warning;
    RAPORT_Warning("%s - skok do nieistniejacego ekranu\n", KOMPIL_ObiektName);
  }
  icon[1] = static_cast<std::uint8_t>(o.liczba);
  return 1;
}
const Obsluga kIconJump = {icon_jump, 2, 2, false, Regula::SkokEkranu};

// The presence flag and the screen number of an icon, as one 2-byte field.
#define ICON_FIELD(member) static_cast<std::uint16_t>(offsetof(MyTitlebarRec, jest_##member)), 2
static_assert(offsetof(MyTitlebarRec, l_icon) == offsetof(MyTitlebarRec, jest_l_icon) + 1);
static_assert(offsetof(MyTitlebarRec, p_icon) == offsetof(MyTitlebarRec, jest_p_icon) + 1);

// The signal bar's Y line has a message of its own.
int signal_y(Obiekt& o, char* line, const Param& p) {
  return SCHEME_Zakres(o, line, p, p.obsluga->od, p.obsluga->do_, "%s  - niepoprawna wspolrzedna Y=0...%d\n");
}
const Obsluga kSignalY = {signal_y, 2, 2, false, Regula::Y, 0, EKRAN_H};

const Param kTitlebarParams[] = {
    {"TXT=", &PAR_Tekst, FIELD(MyTitlebarRec, txt), 16},
    {"KOLOR=", &PAR_Kolor, FIELD(MyTitlebarRec, kolor), 0},
    {"L_ICON=", &kIconJump, ICON_FIELD(l_icon), 0},
    {"P_ICON=", &kIconJump, ICON_FIELD(p_icon), 0},
};

const Param kPassParams[] = {
    {"X=", &PAR_X, FIELD(MyPASSRec, x), 0},
    {"Y=", &PAR_Y, FIELD(MyPASSRec, y), 0},
    {"W=", &PAR_W, FIELD(MyPASSRec, w), 0},
    {"H=", &PAR_H, FIELD(MyPASSRec, h), 0},
    {"ROWNAJ=", &PAR_Rownaj, FIELD(MyPASSRec, rownaj), 0},
    {"BMP_ON=", &PAR_ObrazBMP, FIELD(MyPASSRec, adres_on), 0},
    {"BMP_OFF=", &PAR_ObrazBMP, FIELD(MyPASSRec, adres_off), 0},
};

const Param kSygnalBarParams[] = {
    {"X=", &PAR_X, FIELD(MySygnalBarRec, x), 0},
    {"Y=", &kSignalY, FIELD(MySygnalBarRec, y), 0},
    {"STER=", &PAR_Ster, FIELD(MySygnalBarRec, ster), 0},
};

}  // namespace

const ObiektDef TITLEBAR_DEF = SCHEME_Def(MyTitlebar, kTitlebarParams, 4, -1);
const ObiektDef PASS_DEF = SCHEME_Def(MyPASS, kPassParams, 6, -1, true);
const ObiektDef SYGNALBAR_DEF = SCHEME_Def(MySygnalBar, kSygnalBarParams, 3, -1);
