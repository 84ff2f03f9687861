// Compiler driver: the banner, the layout and emission passes, the verdict,
// the reports, the flash image and the table dump.
#pragma once

#include <cstdint>

#include "vxc_version.h"

inline constexpr std::uint32_t KOMPIL_PAMIEC = 8192000;  // flash bytes for a project
inline constexpr const char* KOMPIL_WERSJA = VXC_VERSION_TEXT;

// A batch run (vxc --batch) shows no ENTER prompt and waits for none.
extern bool KOMPIL_Wsadowo;

// Runs the whole compile in the current directory; returns the exit status.
int KOMPIL_Main();

// Told by a pass which project file it starts reading; the checker places
// the compiler's messages by it.
struct KompilObserwator {
  enum class Plik { Projekt, Sterownik, Ekran };
  virtual ~KompilObserwator() = default;
  virtual void czytam(Plik rodzaj, const char* nazwa) = 0;
};

// How a pass runs besides its number.
struct PrzebiegOpcje {
  // false: the pass writes nothing (no image, no "adresy.h"); blocks get
  // their addresses and go nowhere.
  bool zapis = true;
  // true: a rejected project file does not end the pass; the controller and
  // screen files are read with the counts it gave.
  bool dalej = false;
  KompilObserwator* obserwator = nullptr;
};

// Runs one pass: 0 layout into "projekt.pre", 1 emission into "projekt.hex".
// The one way through the project's files that every tool takes.
void KOMPIL_Przebieg(char pass, const PrzebiegOpcje& opcje);
inline void KOMPIL_Pass(char pass) { KOMPIL_Przebieg(pass, PrzebiegOpcje{}); }

// Puts every module of the compiler back into its start state.
void KOMPIL_ResetAll();
