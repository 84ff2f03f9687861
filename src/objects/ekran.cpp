/*
 * Compiles one screen file in two passes over the shared reader odczyt. The first counts closed
 * blocks and checks syntax; the second turns each block header into an object name and hands it to
 * ReadObiektFile. The count sizes the object table and bounds the second pass. KOMPIL_IdEkranu and
 * KOMPIL_NrEkranu must be set before the call.
 */
#include "objects/ekran.h"

#include <cstdio>
#include <cstring>

#include "binding/com.h"
#include "base/report.h"
#include "image/blocknames.h"
#include "image/hexwriter.h"
#include "base/linereader.h"
#include "objects/obiekt.h"
#include "source/bloki.h"

MyEkranRec MyEkran;
MyEkranRec MyEkranTab[MAX_EKRANOW];
MyObiektRekord MyObiektRekordTab[MAX_EKRANOW][MAX_OBJ];
int MaxLiczbaObiektow;
int LiczbaObiektow;

namespace {

// Errors of the first scan are recorded in the emission pass, under the
// warning flag.
#define SCAN_ERROR(...)                                \
  do {                                                 \
    if (KOMPIL_DispWarning) RAPORT_ErrorAlways(__VA_ARGS__); \
  } while (0)

// Counts the blocks of the file and reports its syntax errors.
int count_blocks(const char* file) {
  int count = 0;
  BlokiSkaner skaner;
  char line[LINE_BUF];
  while (odczyt.read(line)) {
    const int nr = ++KOMPIL_NrLiniPlikuEkranu;
    const unsigned r = skaner.linia(line);
    if (r & BLOKI_UKOSNIK) SCAN_ERROR("niepoprawna skladnia (%s, linia=%d)\n", file, nr);
    if (r & BLOKI_ZLY_NAGLOWEK)
      SCAN_ERROR("niepoprawna definicja naglowka parametru %s (%s, linia=%d)\n", line + 1, file, nr);
    if (r & BLOKI_KONIEC_POZA) SCAN_ERROR("wykryto niepoprawna sekwencje konca parametru (%s, linia=%d)\n", file, nr);
    // A block counts at its end line, so one left open at the end of the file is not counted.
    if (r & BLOKI_KONIEC_BLOKU) ++count;
    if (r & BLOKI_NAGLOWEK_W_BLOKU)
      SCAN_ERROR("wykryto niepoprawna sekwencje poczatku parametru (%s, linia=%d)\n", file, nr);
    if (count > MAX_OBJ) {
      ++KOMPIL_Warning;
      RAPORT_Warning("%s - przekroczona liczba obiektow MAX_OBJ=%d\n", file, MAX_OBJ);
      // Put back to the limit, so each further block end goes over it and warns again.
      count = MAX_OBJ;
    }
  }
  if (skaner.wewnatrz()) RAPORT_Error("brak konca sekcji parametru %s (%s)\n", skaner.nazwa().c_str(), file);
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

  // The first scan has read to the end, so the file is opened again from its start; line numbers
  // restart too, as they go into the object names.
  odczyt.open(name);
  KOMPIL_NrLiniPlikuEkranu = 0;
  if (!odczyt.is_open()) {
    RAPORT_Error("nie udalo sie otworzyc pliku %s\n", name);
    return 0;
  }
  MyEkran.adres_obiektow = PREKOMPIL_GetAdres(name);
  // Only the used part of this screen's row is passed: 3 objects give 3 * 8 = 24 bytes.
  PREKOMPIL_Konwert(MyObiektRekordTab[KOMPIL_IdEkranu], count * sizeof(MyObiektRekord), name);

  char line[LINE_BUF];
  std::string block;
  while (LiczbaObiektow < MaxLiczbaObiektow && odczyt.read(line)) {
    ++KOMPIL_NrLiniPlikuEkranu;
    if (!BLOKI_Naglowek(line, &block)) continue;
    const std::string object = BLOK_Obiekt(KOMPIL_NrEkranu, KOMPIL_NrLiniPlikuEkranu, block);
    // A failed object ends the screen with 1, before the poll list and the table entry are made.
    if (!ReadObiektFile(object.c_str())) {
      odczyt.close();
      return 1;
    }
    ++KOMPIL_IdObiektu;
    ++LiczbaObiektow;
    CON_Printf("...%d/%d\n", LiczbaObiektow, MaxLiczbaObiektow);
  }
  odczyt.close();

  // Comes after the objects, whose handlers register addresses with COM_Set while they are read.
  const std::string poll = BLOK_Rozkazy(KOMPIL_IdEkranu);
  MyEkran.adres_rozkazow = PREKOMPIL_GetAdres(poll.c_str());
  MyEkran.liczba_rozkazow = COM_ListaRozazow(poll.c_str());
  // Copied last, when both addresses and both counts are filled in.
  MyEkranTab[KOMPIL_IdEkranu] = MyEkran;
  if (KOMPIL_DisplayInfoObiekt) CON_Printf("\nAddRozdaz...%d\n\nekran...OK", MyEkran.liczba_rozkazow);
  return 1;
}

// Clears the records and tables but leaves the KOMPIL_ counters alone.
void EKRAN_Reset() {
  odczyt.close();
  std::memset(&MyEkran, 0, sizeof MyEkran);
  std::memset(MyEkranTab, 0, sizeof MyEkranTab);
  std::memset(MyObiektRekordTab, 0, sizeof MyObiektRekordTab);
  MaxLiczbaObiektow = LiczbaObiektow = 0;
}
