// Compiler driver: the banner, the layout and emission passes, the verdict,
// the reports, the flash image and the table dump.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t KOMPIL_PAMIEC = 8192000;  // flash bytes for a project
inline constexpr const char* KOMPIL_WERSJA = "v7.00 28022025";

// A batch run (vxc --batch) shows no ENTER prompt and waits for none.
extern bool KOMPIL_Wsadowo;

// Runs the whole compile in the current directory; returns the exit status.
int KOMPIL_Main();

// Runs one pass: 0 layout into "projekt.pre", 1 emission into "projekt.hex".
void KOMPIL_Pass(char pass);

// Puts every module of the compiler back into its start state.
void KOMPIL_ResetAll();
