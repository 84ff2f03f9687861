// Command line of vxc. Without arguments it compiles the current folder and
// behaves exactly as it always has; the options only add what script and
// terminal users expect around it.
#pragma once

#include <string>

struct VxcKomenda {
  enum class Akcja { Kompiluj, Pomoc, Wersja, Blad };
  Akcja akcja = Akcja::Kompiluj;
  bool wsadowo = false;   // --batch: no ENTER prompts
  bool cicho = false;     // --quiet: only the result, the messages and the memory report
  bool scisle = false;    // --strict: the checker's errors stop the compile
  std::string katalog;    // DIR, empty for the current folder
  std::string blad;       // what is wrong with the command line
};

// Reads the arguments after the program name; never touches a file.
VxcKomenda CLI_Czytaj(int argc, const char* const* argv);

// The usage text printed by --help and after a command-line error.
extern const char* const CLI_UZYCIE;

// Exit status of a command line that is wrong: nothing is compiled.
inline constexpr int CLI_ZLA_KOMENDA = 2;

// The whole program: parses the command line, then compiles, prints help or
// the version, or reports the error; returns the exit status.
int CLI_Main(int argc, const char* const* argv);
