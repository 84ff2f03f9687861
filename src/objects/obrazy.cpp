#include "objects/obrazy.h"

#include <cstdio>
#include <cstring>

#include "image/hexwriter.h"
#include "resources/picture.h"

MyBMPRec MyBMP;
MyICONRec MyICON;

namespace {

int picture_line(char* line, const char* key, void* field, const char* extension,
                 int (*convert)(const char*, int, int)) {
  char base[33] = "";  // a line without its key gives an empty name
  GetString(line, key, base, 32);
  char block[48];
  std::snprintf(block, sizeof block, "%s%s", base, extension);
  const std::uint32_t address = PREKOMPIL_GetAdres(block);
  std::memcpy(field, &address, sizeof address);
  return convert(base, SCHEME_W, SCHEME_H);
}

const Param kBmpParams[] = {
    {"X=", PAR_X, &MyBMP.x, 0},
    {"Y=", PAR_Y, &MyBMP.y, 0},
    {"W=", PAR_W, &MyBMP.w, 0},
    {"H=", PAR_H, &MyBMP.h, 0},
    {"ROWNAJ=", PAR_Rownaj, &MyBMP.rownaj, 0},
    {"BMP=", PAR_ObrazBMP, &MyBMP.adres, 0},
    {"STER=", PAR_Ster, &MyBMP.ster, 0},
    {"ENABLE=", PAR_Enable, &MyBMP.warunek, 0},
};

const Param kIconParams[] = {
    {"X=", PAR_X, &MyICON.x, 0},
    {"Y=", PAR_Y, &MyICON.y, 0},
    {"W=", PAR_W, &MyICON.w, 0},
    {"H=", PAR_H, &MyICON.h, 0},
    {"ROWNAJ=", PAR_Rownaj, &MyICON.rownaj, 0},
    {"KOLOR=", PAR_Kolor, &MyICON.kolor, 0},
    {"IKONA=", PAR_ObrazICON, &MyICON.adres, 0},
    {"STER=", PAR_Ster, &MyICON.ster, 0},
    {"ENABLE=", PAR_Enable, &MyICON.warunek, 0},
};

}  // namespace

int PAR_ObrazBMP(char* line, const char* key, void* field, int) {
  return picture_line(line, key, field, ".bmp", GetFileBMP);
}

int PAR_ObrazICON(char* line, const char* key, void* field, int) {
  return picture_line(line, key, field, ".ico", GetFileICON);
}

int ReadMyBMP(const char* name) {
  MyBMP.typ = 2;
  MyBMP.rezerwa = 0;
  MyBMP.warunek.enable_adr = BRAK_WARUNKU;
  return SCHEME_Czytaj(name, kBmpParams, 7);
}

int ReadMyICON(const char* name) {
  MyICON.typ = 3;
  MyICON.rezerwa = 0;
  MyICON.warunek.enable_adr = BRAK_WARUNKU;
  return SCHEME_Czytaj(name, kIconParams, 8);
}

void OBRAZY_Reset() {
  std::memset(&MyBMP, 0, sizeof MyBMP);
  std::memset(&MyICON, 0, sizeof MyICON);
}
