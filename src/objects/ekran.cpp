#include "objects/ekran.h"

#include <cstdio>
#include <cstring>

#include "binding/com.h"
#include "base/report.h"
#include "image/blocknames.h"
#include "image/hexwriter.h"
#include "base/linereader.h"
#include "objects/obiekt.h"

MyEkranRec MyEkran;
MyEkranRec MyEkranTab[MAX_EKRANOW];
MyObiektRekord MyObiektRekordTab[MAX_EKRANOW][MAX_OBJ];
int MaxLiczbaObiektow;
int LiczbaObiektow;

namespace {

bool is_comment(const char* line) { return line[0] == '/' && line[1] == '/'; }

// "<" and a name of at least two characters: the second character is neither
// "/" nor ">", the third not ">". Whether the ">" follows is tested apart.
bool has_header_form(const char* line) {
  if (line[0] != '<' || line[1] == '/' || line[1] == '>') return false;
  return line[1] == '\0' || line[2] != '>';
}

// Copies the block name of a header line (the text between "<" and the first
// ">") into `name`; false when the line holds no ">".
bool header_name(const char* line, char* name, std::size_t size) {
  const char* end = std::strchr(line, '>');
  if (!end) return false;
  std::size_t n = static_cast<std::size_t>(end - (line + 1));
  if (n >= size) n = size - 1;
  std::memcpy(name, line + 1, n);
  name[n] = '\0';
  return true;
}

// Errors of the first scan are recorded in the emission pass, under the
// warning flag.
#define SCAN_ERROR(...)                                \
  do {                                                 \
    if (KOMPIL_DispWarning) RAPORT_ErrorAlways(__VA_ARGS__); \
  } while (0)

// Counts the blocks of the file and reports its syntax errors.
int count_blocks(const char* file) {
  int count = 0;
  bool inside = false;
  char last[LINE_BUF] = "";
  char line[LINE_BUF];
  while (odczyt.read(line)) {
    const int nr = ++KOMPIL_NrLiniPlikuEkranu;
    if (!is_comment(line)) {
      if (line[0] == '/') SCAN_ERROR("niepoprawna skladnia (%s, linia=%d)\n", file, nr);
      if (!inside) {
        if (has_header_form(line)) {
          if (header_name(line, last, sizeof last)) {
            *std::strchr(line, '>') = '\0';
            inside = true;
          } else {
            SCAN_ERROR("niepoprawna definicja naglowka parametru %s (%s, linia=%d)\n", line + 1, file, nr);
          }
        }
        if (std::strstr(line, "</>")) SCAN_ERROR("wykryto niepoprawna sekwencje konca parametru (%s, linia=%d)\n", file, nr);
      } else {
        if (std::strstr(line, "</>")) {
          ++count;
          inside = false;
        }
        if (has_header_form(line))
          SCAN_ERROR("wykryto niepoprawna sekwencje poczatku parametru (%s, linia=%d)\n", file, nr);
      }
    }
    if (count > MAX_OBJ) {
      ++KOMPIL_Warning;
      RAPORT_Warning("%s - przekroczona liczba obiektow MAX_OBJ=%d\n", file, MAX_OBJ);
      count = MAX_OBJ;
    }
  }
  if (inside) RAPORT_Error("brak konca sekcji parametru %s (%s)\n", last, file);
  return count;
}

#undef SCAN_ERROR

}  // namespace

int ReadEkranFile(const char* name) {
  LiczbaObiektow = MaxLiczbaObiektow = 0;
  KOMPIL_IdObiektu = 0;
  if (KOMPIL_DisplayInfoObiekt) CON_Printf("\n%s\n\nEKRAN %s\n", LINE_STARS, name);
  COM_Init();
  odczyt.open(name);
  KOMPIL_NrLiniPlikuEkranu = 0;
  if (!odczyt.is_open()) {
    RAPORT_Error("nie udalo sie otworzyc pliku %s\n", name);
    return 0;
  }
  CON_Puts("\n");

  const int count = count_blocks(name);
  MyEkran.liczba_obiektow = static_cast<std::uint16_t>(count);
  MaxLiczbaObiektow = count;
  if (count == 0) RAPORT_Error("brak definicji parametrow na ekranie %s \n", name);

  odczyt.open(name);
  KOMPIL_NrLiniPlikuEkranu = 0;
  if (!odczyt.is_open()) {
    RAPORT_Error("nie udalo sie otworzyc pliku %s\n", name);
    return 0;
  }
  MyEkran.adres_obiektow = PREKOMPIL_GetAdres(name);
  PREKOMPIL_Konwert(MyObiektRekordTab[KOMPIL_IdEkranu], count * sizeof(MyObiektRekord), name);

  char line[LINE_BUF];
  char block[LINE_BUF];
  while (LiczbaObiektow < MaxLiczbaObiektow && odczyt.read(line)) {
    ++KOMPIL_NrLiniPlikuEkranu;
    if (is_comment(line) || !has_header_form(line) || !header_name(line, block, sizeof block)) continue;
    const std::string object = BLOK_Obiekt(KOMPIL_NrEkranu, KOMPIL_NrLiniPlikuEkranu, block);
    if (!ReadObiektFile(object.c_str())) {
      odczyt.close();
      return 1;
    }
    ++KOMPIL_IdObiektu;
    ++LiczbaObiektow;
    CON_Printf("...%d/%d\n", LiczbaObiektow, MaxLiczbaObiektow);
  }
  odczyt.close();

  const std::string poll = BLOK_Rozkazy(KOMPIL_IdEkranu);
  MyEkran.adres_rozkazow = PREKOMPIL_GetAdres(poll.c_str());
  MyEkran.liczba_rozkazow = COM_ListaRozazow(poll.c_str());
  MyEkranTab[KOMPIL_IdEkranu] = MyEkran;
  if (KOMPIL_DisplayInfoObiekt) CON_Printf("\nAddRozdaz...%d\n\nekran...OK", MyEkran.liczba_rozkazow);
  return 1;
}

void EKRAN_Reset() {
  odczyt.close();
  std::memset(&MyEkran, 0, sizeof MyEkran);
  std::memset(MyEkranTab, 0, sizeof MyEkranTab);
  std::memset(MyObiektRekordTab, 0, sizeof MyObiektRekordTab);
  MaxLiczbaObiektow = LiczbaObiektow = 0;
}
