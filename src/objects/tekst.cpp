#include "objects/tekst.h"

#include <cstring>

MyTekstRec MyTekst;

namespace {

const Param kParams[] = {
    {"TXT=", PAR_Tekst, MyTekst.txt, 32},
    {"X=", PAR_X, &MyTekst.x, 0},
    {"Y=", PAR_Y, &MyTekst.y, 0},
    {"ROWNAJ=", PAR_Rownaj, &MyTekst.rownaj, 0},
    {"FONT=", PAR_Font, &MyTekst.font, 0},
    {"KOLOR=", PAR_Kolor, &MyTekst.kolor, 0},
    {"STER=", PAR_Ster, &MyTekst.ster, 0},
    {"ENABLE=", PAR_Enable, &MyTekst.warunek, 0},
};
constexpr int kRequired = 7;

}  // namespace

int ReadMyTxt(const char* name) {
  MyTekst.typ = 1;
  MyTekst.rezerwa = 0;
  MyTekst.warunek.enable_adr = BRAK_WARUNKU;
  return SCHEME_Czytaj(name, kParams, kRequired);
}

void TEKST_Reset() { std::memset(&MyTekst, 0, sizeof MyTekst); }
