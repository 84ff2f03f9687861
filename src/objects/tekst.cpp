/*
 * Describes the fixed-text object to the shared reader: its record, parameter rows and required
 * lines.
 */
#include "objects/tekst.h"

MyTekstRec MyTekst;

namespace {

const Param kParams[] = {
    {"TXT=", &PAR_Tekst, FIELD(MyTekstRec, txt), 32},
    {"X=", &PAR_X, FIELD(MyTekstRec, x), 0},
    {"Y=", &PAR_Y, FIELD(MyTekstRec, y), 0},
    {"ROWNAJ=", &PAR_Rownaj, FIELD(MyTekstRec, rownaj), 0},
    {"FONT=", &PAR_Font, FIELD(MyTekstRec, font), 0},
    {"KOLOR=", &PAR_Kolor, FIELD(MyTekstRec, kolor), 0},
    {"STER=", &PAR_Ster, FIELD(MyTekstRec, ster), 0},
    {"ENABLE=", &PAR_Enable, FIELD(MyTekstRec, warunek), 0},
};

}  // namespace

// ENABLE= is the eighth row and may be left out, as only seven are required.
const ObiektDef TEKST_DEF = SCHEME_Def(MyTekst, kParams, 7, offsetof(MyTekstRec, warunek));
