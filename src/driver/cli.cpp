/*
 * Runs vxc from its arguments to its exit status. CLI_Czytaj only fills a VxcKomenda; CLI_Main
 * acts on it. Help, version and a wrong command line end the run before any folder is entered.
 * Otherwise the process moves into the given folder, runs the strict check if asked, clears the
 * compiler's state and compiles, with quiet output switched on only around the compile.
 */
#include "driver/cli.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "base/platform.h"
#include "base/report.h"
#include "driver/driver.h"
#include "lint/lint.h"

const char* const CLI_UZYCIE =
    "Usage: vxc [--batch] [--quiet] [--strict] [DIR]\n"
    "       vxc --help | --version\n"
    "\n"
    "Compiles the panel project in DIR (default: the current folder) into\n"
    "projekt.hex, adresy.h and kavon.bin, written in DIR.\n"
    "\n"
    "  --batch     do not wait for ENTER at the end (scripts, CI, terminals)\n"
    "  --quiet     print only the result, the messages and the memory report\n"
    "              (and any line with an ERROR or a WARNING); implies --batch\n"
    "  --strict    check the project as vxc-lint does first; its findings go to\n"
    "              standard error, and an error stops the run before anything\n"
    "              is written (exit status 1)\n"
    "  --help      print this text and exit; no file is read or written\n"
    "  --version   print the version and exit\n"
    "  --          end of options: the next argument is DIR even if it starts with '-'\n"
    "\n"
    "Without arguments vxc compiles the current folder and waits for ENTER twice.\n"
    "Exit status: 0 compiled, 1 compile failed, 2 wrong command line.\n"
    "To check a project without compiling it: vxc-lint [DIR]\n";

namespace {

// --strict: the checker's run over the project of the current folder, its
// findings on standard error as vxc-lint prints them (file names after the
// folder as given); false when it found an error, or could not check.
bool sprawdz(const std::string& katalog) {
  // The current folder is already DIR by now, so the prefix puts the folder as the user typed it
  // back in front of the file names.
  const std::string prefix = SYS_Przedrostek(katalog);
  try {
    const Findings found = LINT_Run();
    LINT_PrintText(stderr, found, prefix);
    if (found.errors() == 0) return true;
    std::fprintf(stderr, "vxc: --strict: the checks found %d error%s; nothing was compiled\n", found.errors(),
                 found.errors() == 1 ? "" : "s");
  } catch (const std::exception& e) {
    // A check that throws counts as a failed one: the function goes on to return false and the
    // compile does not start.
    std::fprintf(stderr, "vxc: --strict: the check stopped: %s; nothing was compiled\n", e.what());
  }
  std::fflush(stderr);
  return false;
}

}  // namespace

VxcKomenda CLI_Czytaj(int argc, const char* const* argv) {
  VxcKomenda k;
  bool opcje = true;
  bool jest_katalog = false;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    // Only the first "--" is consumed. Later arguments skip the option branches, so "-- --batch"
    // names a folder called "--batch".
    if (opcje && a == "--") {
      opcje = false;
    } else if (opcje && (a == "--help" || a == "-h")) {
      k.akcja = VxcKomenda::Akcja::Pomoc;
    } else if (opcje && a == "--version") {
      // Help wins over version in either order: "--help --version" keeps Pomoc here, and
      // "--version --help" overwrites Wersja above.
      if (k.akcja == VxcKomenda::Akcja::Kompiluj) k.akcja = VxcKomenda::Akcja::Wersja;
    } else if (opcje && a == "--batch") {
      k.wsadowo = true;
    } else if (opcje && (a == "--quiet" || a == "-q")) {
      k.cicho = true;
      k.wsadowo = true;
    } else if (opcje && a == "--strict") {
      k.scisle = true;
    } else if (opcje && a.size() > 1 && a[0] == '-') {
      // An unknown option ends the reading at once and replaces an earlier --help or --version. A
      // lone "-" is too short to match and is taken as a folder name.
      k.akcja = VxcKomenda::Akcja::Blad;
      k.blad = "unknown option '" + a + "'";
      return k;
    } else if (jest_katalog) {
      k.akcja = VxcKomenda::Akcja::Blad;
      k.blad = "more than one folder given ('" + k.katalog + "', '" + a + "')";
      return k;
    } else {
      k.katalog = a;
      // A separate flag, because an empty argument also counts as the one folder while leaving
      // katalog empty, which means the current folder.
      jest_katalog = true;
    }
  }
  return k;
}

int CLI_Main(int argc, const char* const* argv) {
  // Skips the program name; with argc 0 there is none, so neither the count nor the pointer moves.
  const VxcKomenda k = CLI_Czytaj(argc > 0 ? argc - 1 : 0, argv + (argc > 0 ? 1 : 0));
  switch (k.akcja) {
    case VxcKomenda::Akcja::Pomoc:
      std::fputs(CLI_UZYCIE, stdout);
      return 0;
    case VxcKomenda::Akcja::Wersja:
      std::printf("vxc %s\n", KOMPIL_WERSJA);
      return 0;
    case VxcKomenda::Akcja::Blad:
      std::fprintf(stderr, "vxc: %s\n%s", k.blad.c_str(), CLI_UZYCIE);
      return CLI_ZLA_KOMENDA;
    case VxcKomenda::Akcja::Kompiluj:
      break;
  }
  if (!k.katalog.empty()) {
    // The compiler works in the current folder, so the outputs land in DIR.
    std::error_code ec;
    const std::filesystem::path katalog = SYS_Sciezka(k.katalog);
    // The error_code overload does not throw, so a missing path and one that cannot be queried
    // both end in this message.
    if (!std::filesystem::is_directory(katalog, ec)) {
      std::fprintf(stderr, "vxc: '%s' is not a folder\n", k.katalog.c_str());
      return CLI_ZLA_KOMENDA;
    }
    std::filesystem::current_path(katalog, ec);
    if (ec) {
      std::fprintf(stderr, "vxc: cannot enter the folder '%s': %s\n", k.katalog.c_str(), ec.message().c_str());
      return CLI_ZLA_KOMENDA;
    }
  }
  // Needs the current folder set above, and comes before the reset, so the compile starts from
  // cleared state after the check. Refusal gives 1, the status of a failed compile, not that of a
  // wrong command line.
  if (k.scisle && !sprawdz(k.katalog)) return 1;
  // Read by the ENTER prompts inside KOMPIL_Main, so it has to be set before that call.
  KOMPIL_Wsadowo = k.wsadowo;
  KOMPIL_ResetAll();
  CON_Cicho(k.cicho);
  const int status = KOMPIL_Main();
  // Quiet mode ends before the final flush, so it does not outlast this run in the process.
  CON_Cicho(false);
  CON_Flush();
  return status;
}
