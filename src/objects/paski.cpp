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
int icon_jump(char* line, const char* key, void* field, int) {
  GetVar16(line, key, &SCHEME_Liczba);
  auto* icon = static_cast<std::uint8_t*>(field);
  if (SCHEME_Liczba == -1) {
    icon[0] = icon[1] = 0;
    return 1;
  }
  icon[0] = 1;
  if (SCHEME_Liczba < 0 || SCHEME_Liczba >= MyProjekt.ekrany) {
    SCHEME_Liczba = 0;
    ++KOMPIL_Warning;
    RAPORT_Warning("%s - skok do nieistniejacego ekranu\n", KOMPIL_ObiektName);
  }
  icon[1] = static_cast<std::uint8_t>(SCHEME_Liczba);
  return 1;
}

// The signal bar's Y line has a message of its own.
int signal_y(char* line, const char* key, void* field, int) {
  return PAR_Zakres(line, key, field, 0, EKRAN_H, "%s  - niepoprawna wspolrzedna Y=0...%d\n");
}

const Param kTitlebarParams[] = {
    {"TXT=", PAR_Tekst, MyTitlebar.txt, 16},
    {"KOLOR=", PAR_Kolor, &MyTitlebar.kolor, 0},
    {"L_ICON=", icon_jump, &MyTitlebar.jest_l_icon, 0},
    {"P_ICON=", icon_jump, &MyTitlebar.jest_p_icon, 0},
};

const Param kPassParams[] = {
    {"X=", PAR_X, &MyPASS.x, 0},
    {"Y=", PAR_Y, &MyPASS.y, 0},
    {"W=", PAR_W, &MyPASS.w, 0},
    {"H=", PAR_H, &MyPASS.h, 0},
    {"ROWNAJ=", PAR_Rownaj, &MyPASS.rownaj, 0},
    {"BMP_ON=", PAR_ObrazBMP, &MyPASS.adres_on, 0},
    {"BMP_OFF=", PAR_ObrazBMP, &MyPASS.adres_off, 0},
};

const Param kSygnalBarParams[] = {
    {"X=", PAR_X, &MySygnalBar.x, 0},
    {"Y=", signal_y, &MySygnalBar.y, 0},
    {"STER=", PAR_Ster, &MySygnalBar.ster, 0},
};

}  // namespace

int ReadMyTitlebar(const char* name) {
  MyTitlebar.typ = 5;
  MyTitlebar.rezerwa = 0;
  return SCHEME_Czytaj(name, kTitlebarParams, 4);
}

int ReadMyPASS(const char* name) {
  MyPASS.typ = 10;
  MyPASS.rezerwa = 0;
  return SCHEME_Czytaj(name, kPassParams, 6);
}

int ReadMySygnalBar(const char* name) {
  MySygnalBar.typ = 7;
  MySygnalBar.rezerwa = 0;
  return SCHEME_Czytaj(name, kSygnalBarParams, 3);
}

void PASKI_Reset() {
  std::memset(&MyTitlebar, 0, sizeof MyTitlebar);
  std::memset(&MyPASS, 0, sizeof MyPASS);
  std::memset(&MySygnalBar, 0, sizeof MySygnalBar);
}
