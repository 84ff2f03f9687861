/*
 * Compiles the bitmap and icon objects from two tables, whose rows tie a line's key to its handler
 * and record field. Both picture handlers go through one routine, which stores the address of the
 * named block and then converts the picture. W= and H= stand ahead of the picture line in both
 * tables because the conversion uses the object's size.
 */
#include "objects/obrazy.h"

#include <cstdio>
#include <cstring>

#include "image/hexwriter.h"
#include "resources/picture.h"

MyBMPRec MyBMP;
MyICONRec MyICON;

namespace {

int picture_line(Obiekt& o, char* line, const Param& p, const char* extension,
                 int (*convert)(const char*, int, int)) {
  char base[OBRAZ_NAZWA_MAX + 1] = "";  // a line without its key gives an empty name
  GetString(line, p.key, base, OBRAZ_NAZWA_MAX);
  // A full 32-character name with ".bmp" and the terminator takes 37 of these 40 bytes.
  char block[OBRAZ_NAZWA_MAX + 8];
  std::snprintf(block, sizeof block, "%s%s", base, extension);
  const std::uint32_t address = PREKOMPIL_GetAdres(block);
  std::memcpy(o.pole(p), &address, sizeof address);
  return convert(base, o.w, o.h);
}

int obraz_bmp(Obiekt& o, char* line, const Param& p) { return picture_line(o, line, p, ".bmp", GetFileBMP); }
int obraz_icon(Obiekt& o, char* line, const Param& p) { return picture_line(o, line, p, ".ico", GetFileICON); }

const Param kBmpParams[] = {
    {"X=", &PAR_X, FIELD(MyBMPRec, x), 0},
    {"Y=", &PAR_Y, FIELD(MyBMPRec, y), 0},
    {"W=", &PAR_W, FIELD(MyBMPRec, w), 0},
    {"H=", &PAR_H, FIELD(MyBMPRec, h), 0},
    {"ROWNAJ=", &PAR_Rownaj, FIELD(MyBMPRec, rownaj), 0},
    {"BMP=", &PAR_ObrazBMP, FIELD(MyBMPRec, adres), 0},
    {"STER=", &PAR_Ster, FIELD(MyBMPRec, ster), 0},
    {"ENABLE=", &PAR_Enable, FIELD(MyBMPRec, warunek), 0},
};

const Param kIconParams[] = {
    {"X=", &PAR_X, FIELD(MyICONRec, x), 0},
    {"Y=", &PAR_Y, FIELD(MyICONRec, y), 0},
    {"W=", &PAR_W, FIELD(MyICONRec, w), 0},
    {"H=", &PAR_H, FIELD(MyICONRec, h), 0},
    {"ROWNAJ=", &PAR_Rownaj, FIELD(MyICONRec, rownaj), 0},
    {"KOLOR=", &PAR_Kolor, FIELD(MyICONRec, kolor), 0},
    {"IKONA=", &PAR_ObrazICON, FIELD(MyICONRec, adres), 0},
    {"STER=", &PAR_Ster, FIELD(MyICONRec, ster), 0},
    {"ENABLE=", &PAR_Enable, FIELD(MyICONRec, warunek), 0},
};

}  // namespace

const Obsluga PAR_ObrazBMP = {obraz_bmp, 4, 4, false, Regula::ObrazBMP};
const Obsluga PAR_ObrazICON = {obraz_icon, 4, 4, false, Regula::ObrazICON};

// The 7 counts the lines through STER=, which leaves the last one, ENABLE=, optional; the icon's
// extra KOLOR= makes its count 8.
const ObiektDef BMP_DEF = SCHEME_Def(MyBMP, kBmpParams, 7, offsetof(MyBMPRec, warunek), true);
const ObiektDef ICON_DEF = SCHEME_Def(MyICON, kIconParams, 8, offsetof(MyICONRec, warunek), true);
