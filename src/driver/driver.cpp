#include "driver/driver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/platform.h"
#include "driver/folderlock.h"
#include "binding/adresmdb.h"
#include "binding/com.h"
#include "base/report.h"
#include "image/blocknames.h"
#include "image/flashimage.h"
#include "image/hexwriter.h"
#include "image/outfile.h"
#include "image/registry.h"
#include "objects/typy.h"
#include "resources/picture.h"
#include "objects/ekran.h"
#include "base/linereader.h"
#include "source/projekt.h"
#include "source/sterownik.h"

bool KOMPIL_Wsadowo = false;

namespace {

constexpr const char* kBanner = "Rovorurevi VX  ";
constexpr const char* kVersion = KOMPIL_WERSJA;
constexpr const char* kBinFile = "projekt.bin";      // an older tool's image, kept aside
constexpr const char* kBinOld = "projekt_bin.old";

// The parameter sector: reserved for the panel, always zero in the image.
const unsigned char parametry_rezerwa[4096] = {};

void banner_line() { CON_Printf("%s%s\n", kBanner, kVersion); }

// Shows the prompt and waits for ENTER; the end of the input must not block.
// A batch run neither shows nor waits.
void wait_enter(const char* prompt) {
  if (KOMPIL_Wsadowo) return;
  CON_Puts(prompt);
  CON_Flush();
  std::fflush(stdout);
  (void)std::getchar();
}

bool out_of_memory() { return PREKOMPIL_GlobalLicz > KOMPIL_PAMIEC - 1; }

void failure_report() {
  OUT_Usun(HEX_FILE);
  OUT_Usun(PRE_FILE);
  CON_Printf(":(  Niepowodzenie kompilacji!\n\n");
  CON_Printf("WARNING=%d\n", RAPORT_LicznikWarning);
  // An image over the budget is an error of the project like any other:
  // "ERROR=0" is what a successful compile prints, and scripts read it so.
  int errors = RAPORT_LicznikError;
  if (out_of_memory() && errors < RAPORT_MAX) ++errors;
  CON_Printf("ERROR=%d\n", errors);
  if (out_of_memory()) CON_Line("! OUT OF MEMORY - przekroczony dopuszczlny rozmiar projektu");
  CON_Line(LINE_DASHES);
  RAPORT_GetError();
  CON_Line(LINE_DASHES);
  RAPORT_GetWarning();
  CON_Printf("\n%s\n", LINE_STARS);
}

void success_report() {
  CON_Printf(":)  Kompliacja zakonczona powodzeniem\n\n");
  CON_Printf("WARNING=%d\n", RAPORT_LicznikWarning);
  CON_Line("ERROR=0");
  CON_Line(LINE_DASHES);
  RAPORT_GetWarning();
  CON_Printf("\n%s\n", LINE_STARS);
}

void memory_report() {
  const std::uint32_t used = PREKOMPIL_GlobalLicz;
  const std::uint32_t free_bytes = KOMPIL_PAMIEC - used;
  CON_Printf("Raport\n\n");
  CON_Printf("  Pamiec =%08d bajtow\n", static_cast<int>(KOMPIL_PAMIEC));
  CON_Printf("  Projekt=%08d bajtow  %2.3f%%\n", static_cast<int>(used), 100.0 * used / KOMPIL_PAMIEC);
  CON_Printf("  Wolnych=%08d bajtow  %2.3f%%\n", static_cast<int>(free_bytes), 100.0 * free_bytes / KOMPIL_PAMIEC);
  CON_Line(LINE_STARS);
}

// An older tool's image is kept aside as "projekt_bin.old" before the new
// image is written. It is never removed: when it cannot be renamed it stays
// where it is, with a warning.
void keep_old_bin() {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::symlink_status(kBinFile, ec);
  if (!std::filesystem::exists(st) || std::filesystem::is_directory(st)) return;
  errno = 0;
  if (SYS_Zamien(kBinFile, kBinOld) != 0) {
    CON_Printf("WARNING - nie udalo sie zmienic nazwy pliku %s na %s: %s\n", kBinFile, kBinOld,
               std::strerror(errno ? errno : EIO));
  }
}

void table_dump() {
  for (int i = 0; i < MyProjekt.ekrany; ++i) {
    CON_Printf("Ekran_%02d tablica=0x%08X\n", i, static_cast<unsigned>(MyEkranTab[i].adres_obiektow));
    for (int j = 0; j < MyEkranTab[i].liczba_obiektow && j < MAX_OBJ; ++j)
      CON_Printf("     Obiekt_%03d, adres=0x%08X\n", j, static_cast<unsigned>(MyObiektRekordTab[i][j].adres));
    CON_Line(LINE_DASHES);
  }
}

}  // namespace

void KOMPIL_Przebieg(char pass, const PrzebiegOpcje& o) {
  PREKOMPIL_KonwertOpen(o.zapis ? (pass ? HEX_FILE : PRE_FILE) : nullptr, pass);
  auto tell = [&](KompilObserwator::Plik kind, const char* name) {
    if (o.obserwator) o.obserwator->czytam(kind, name);
  };
  auto close = [&] {
    if (o.zapis) PREKOMPIL_KonwertClose();
    odczyt.close();
  };
  // Every pass starts from an empty poll plan and reads the register list and
  // the list files anew.
  COM_Init();
  ADRMDB_NowyPrzebieg();
  LINE_Zachowuj(true);
  tell(KompilObserwator::Plik::Projekt, PROJEKT_FILE);
  if (!ReadProjektFile(PROJEKT_FILE)) {
    KOMPIL_Error = 1;
    if (!o.dalej) {
      close();
      return;
    }
  }
  if (pass) CON_Line(LINE_DASHES);
  KOMPIL_IdEkranu = 0;
  KOMPIL_IdSterownika = 0;
  PREKOMPIL_Konwert(parametry_rezerwa, sizeof parametry_rezerwa, BLOK_SEKTOR);
  PREKOMPIL_Konwert(&MyProjekt, sizeof MyProjekt, BLOK_PROJEKT);

  MyProjekt.adres_tab_ster = PREKOMPIL_GetAdres(BLOK_TAB_STER);
  PREKOMPIL_Konwert(MySterownikTab, MyProjekt.sterowniki * sizeof(MySterownikRec), BLOK_TAB_STER);
  for (int i = 0; i < MyProjekt.sterowniki; ++i) {
    KOMPIL_NrSterownika = i;
    const std::string name = BLOK_PlikSterownika(i);
    tell(KompilObserwator::Plik::Sterownik, name.c_str());
    if (!ReadSterownikFile(name.c_str())) ++KOMPIL_Error;
    ++KOMPIL_IdSterownika;
  }
  STER_UstawPanel();

  MyProjekt.adres_tab_ekranow = PREKOMPIL_GetAdres(BLOK_TAB_EKRANOW);
  PREKOMPIL_Konwert(MyEkranTab, MyProjekt.ekrany * sizeof(MyEkranRec), BLOK_TAB_EKRANOW);
  for (int i = 0; i < MyProjekt.ekrany; ++i) {
    KOMPIL_NrEkranu = i;
    const std::string name = BLOK_PlikEkranu(i);
    tell(KompilObserwator::Plik::Ekran, name.c_str());
    if (!ReadEkranFile(name.c_str())) ++KOMPIL_Error;
    ++KOMPIL_IdEkranu;
  }
  close();
}

namespace {

void say_waiting() {
  std::fputs("vxc: another compile of this folder is running; waiting\n", stderr);
  std::fflush(stderr);
}

}  // namespace

int KOMPIL_Main() {
  // One compile of this folder at a time, from before the first output is
  // made until the last one is in place; the ENTER prompts come after it.
  FolderLock lock;
  if (!lock.take(".", say_waiting)) {
    std::fprintf(stderr, "vxc: cannot lock this folder against another compile (%s); compiling without the lock\n",
                 std::strerror(errno));
  }
  CON_Line(LINE_STARS);
  banner_line();
  CON_Line(LINE_STARS);

  KOMPIL_Pass(0);
  KOMPIL_Pass(1);

  CON_Printf("\n%s\n\n", LINE_STARS);
  if (out_of_memory()) ++KOMPIL_Error;
  banner_line();
  CON_Line(" ");

  // An image or address file that could not be written fails the compile
  // like an error in the project; its message was printed when it closed.
  bool failed = KOMPIL_Error != 0 || RAPORT_LicznikError != 0 || PREKOMPIL_BladZapisu != 0;
  // The verdict, the messages and the memory report are what a quiet run
  // shows besides lines that carry an error or a warning.
  if (failed) {
    CON_Przepusc(true);
    failure_report();
    CON_Przepusc(false);
  } else {
    CON_Przepusc(true);
    success_report();
    memory_report();
    CON_Przepusc(false);
    keep_old_bin();
    // The converter prints its own message; without the flash image the
    // run has not done its work.
    if (!HexToMyBIN()) failed = true;
    lock.release();
    CON_Printf("\n%s\n\n", LINE_STARS);
    wait_enter("Wcisnij ENTER.");
    table_dump();
  }
  lock.release();
  CON_Printf("%s\n\n", LINE_STARS);
  wait_enter("Wcisnij ENTER aby zakonczyc.");
  CON_Flush();
  return failed ? 1 : 0;
}

void KOMPIL_ResetAll() {
  RAPORT_Reset();
  LINE_Reset();
  PREKOMPIL_Reset();
  OPT_Reset();
  FLASH_Reset();
  PROJEKT_Reset();
  STER_Reset();
  EKRAN_Reset();
  COM_Reset();
  ADRMDB_Reset();
  OBIEKT_Reset();
  odczyt.close();
}
