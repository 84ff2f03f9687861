#include "shadow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/linereader.h"
#include "base/report.h"
#include "binding/adresmdb.h"
#include "binding/com.h"
#include "driver/driver.h"
#include "image/hexwriter.h"
#include "image/registry.h"
#include "objects/ekran.h"
#include "source/projekt.h"
#include "source/sterownik.h"

namespace {

enum class Reading { Project, Controller, Screen };

ShadowRun* run = nullptr;
Reading reading = Reading::Project;
std::string current;

// Every message is placed at the file being read: the screen forms carry the
// right line only while a screen is read, the parsers' messages about the
// project and controller files carry the last screen's.
void observe(bool error, RaportPlik, const char* msg) {
  std::string text = msg;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const int line = reading == Reading::Screen ? KOMPIL_NrLiniPlikuEkranu : KOMPIL_NrLiniPliku + 1;
  run->messages.push_back({error, current, line, text});
}

void opened(const char* path) { run->text_files.insert(path); }

const unsigned char kSector[4096] = {};

}  // namespace

ShadowRun LINT_Shadow() {
  ShadowRun result;
  run = &result;
  KOMPIL_ResetAll();
  char* console = nullptr;
  std::size_t console_size = 0;
  std::FILE* sink = open_memstream(&console, &console_size);
  std::FILE* null_sink = sink ? nullptr : std::fopen("/dev/null", "w");
  CON_Sink = sink ? sink : null_sink ? null_sink : stderr;
  RAPORT_Obserwator = observe;
  LINE_Obserwator = opened;
  // The emission pass's flags, without PREKOMPIL_KonwertOpen: the writer's
  // files stay closed and its blocks go nowhere.
  KOMPIL_DispError = KOMPIL_DispWarning = KOMPIL_DisplayInfoObiekt = 1;
  OPT_Reset();
  COM_Init();
  ADRMDB_NowyPrzebieg();

  reading = Reading::Project;
  current = PROJEKT_FILE;
  // A rejected project file ends the compiler's pass; the checker reads on
  // with the counts it got, so that the other files are checked too.
  ReadProjektFile(PROJEKT_FILE);
  KOMPIL_IdEkranu = KOMPIL_IdSterownika = 0;
  PREKOMPIL_Konwert(kSector, sizeof kSector, "SektorParametrow");
  PREKOMPIL_Konwert(&MyProjekt, sizeof MyProjekt, "projekt");
  PREKOMPIL_Konwert(MySterownikTab, MyProjekt.sterowniki * sizeof(MySterownikRec), "TabSter");
  char name[32];
  reading = Reading::Controller;
  for (int i = 0; i < MyProjekt.sterowniki; ++i) {
    KOMPIL_NrSterownika = i;
    std::snprintf(name, sizeof name, "ster%d.txt", i);
    current = name;
    ReadSterownikFile(name);
    ++KOMPIL_IdSterownika;
  }
  STER_UstawPanel();
  PREKOMPIL_Konwert(MyEkranTab, MyProjekt.ekrany * sizeof(MyEkranRec), "TabEkranow");
  reading = Reading::Screen;
  for (int i = 0; i < MyProjekt.ekrany; ++i) {
    KOMPIL_NrEkranu = i;
    std::snprintf(name, sizeof name, "ekran%d.txt", i);
    current = name;
    ReadEkranFile(name);
    ++KOMPIL_IdEkranu;
  }
  odczyt.close();
  result.image_bytes = PREKOMPIL_GlobalLicz;

  RAPORT_Obserwator = nullptr;
  LINE_Obserwator = nullptr;
  CON_Sink = stdout;
  if (null_sink) std::fclose(null_sink);
  if (sink) {
    std::fclose(sink);
    // The converters name every picture they are given: "BMP  ....plik:  x.bmp".
    const char* mark = "plik:  ";
    for (const char* p = console; p && (p = std::strstr(p, mark)); ) {
      p += std::strlen(mark);
      const char* end = std::strchr(p, '\n');
      result.pictures.insert(std::string(p, end ? static_cast<std::size_t>(end - p) : std::strlen(p)));
      if (!end) break;
      p = end;
    }
    std::free(console);
  }
  run = nullptr;
  return result;
}
