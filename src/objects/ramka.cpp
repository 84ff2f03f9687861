#include "objects/ramka.h"

MyFrameRec MyFrame;
MySeparatorRec MySeparator;

namespace {

constexpr int FRAME_NAZWA_MAX = 16;  // characters of a frame's name

// The frame's name; the panel draws it only when the flag says there is one.
// A line without its key keeps the name, and so the flag, of the frame before.
int frame_name(Obiekt& o, char* line, const Param& p) {
  PAR_Tekst.fn(o, line, p);
  const char* nazwa = static_cast<const char*>(o.pole(p));
  o.rekord[offsetof(MyFrameRec, jest_nazwa)] = nazwa[0] != '\0' ? 1 : 0;
  return 1;
}
const Obsluga kFrameName = {frame_name, 0, 0, true, Regula::Tekst};

const Param kFrameParams[] = {
    {"NAZWA=", &kFrameName, FIELD(MyFrameRec, nazwa), FRAME_NAZWA_MAX},
    {"X=", &PAR_X, FIELD(MyFrameRec, x), 0},
    {"Y=", &PAR_Y, FIELD(MyFrameRec, y), 0},
    {"W=", &PAR_W10, FIELD(MyFrameRec, w), 0},
    {"H=", &PAR_H10, FIELD(MyFrameRec, h), 0},
    {"ROWNAJ=", &PAR_Rownaj, FIELD(MyFrameRec, rownaj), 0},
    {"FONT=", &PAR_Font, FIELD(MyFrameRec, font), 0},
    {"KOLOR=", &PAR_Kolor, FIELD(MyFrameRec, kolor), 0},
    {"STER=", &PAR_Ster, FIELD(MyFrameRec, ster), 0},
    {"ENABLE=", &PAR_Enable, FIELD(MyFrameRec, warunek), 0},
};

// Both colour lines carry the same key; the first one read is kolor1, which
// lies behind kolor2 in the record.
const Param kSeparatorParams[] = {
    {"Y=", &PAR_Y, FIELD(MySeparatorRec, y), 0},
    {"KOLOR=", &PAR_Kolor, FIELD(MySeparatorRec, kolor1), 0},
    {"KOLOR=", &PAR_Kolor, FIELD(MySeparatorRec, kolor2), 0},
    {"STER=", &PAR_Ster, FIELD(MySeparatorRec, ster), 0},
    {"ENABLE=", &PAR_Enable, FIELD(MySeparatorRec, warunek), 0},
};

}  // namespace

const ObiektDef FRAME_DEF = SCHEME_Def(MyFrame, kFrameParams, 9, offsetof(MyFrameRec, warunek));
// STER= may be left out: a separator is complete after its second colour.
const ObiektDef SEPARATOR_DEF = SCHEME_Def(MySeparator, kSeparatorParams, 3, offsetof(MySeparatorRec, warunek));
