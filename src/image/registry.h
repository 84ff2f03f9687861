// Block name registry: every block name emitted in the pass with its image
// address, so that a shared block is stored once.
#pragma once

#include <cstdint>

inline constexpr int OPT_MAX_OBIEKTOW = 3072;
inline constexpr int OPT_NAME_FIELD = 32;  // names of at most 31 characters

struct OPT_Wpis {
  char nazwa[OPT_NAME_FIELD];
  std::uint32_t adres;
};
static_assert(sizeof(OPT_Wpis) == 36);

extern OPT_Wpis OPT_TablicaAdresowObiektow[OPT_MAX_OBIEKTOW];
extern std::int16_t OPT_LicznikObitow;
extern std::uint32_t OPT_ObiektAdres;

// 1 when the name is registered (OPT_ObiektAdres = its address), else 0
// (OPT_ObiektAdres = 0).
int OPT_FindObiekt(const char* name);
// 1 when the name was added at PREKOMPIL_GlobalLicz; 0 when it was known
// already (OPT_ObiektAdres = its address) or the table is full (0).
int OPT_AddObiekt(const char* name);

// The number of the entry that holds the name, or -1; OPT_ObiektAdres is
// left as it was.
int OPT_Numer(const char* name);
// Changes whenever the table is emptied or cut: within one generation an
// entry number always stands for the same name, so a module may keep what
// it knows of a block by that number.
std::uint32_t OPT_Pokolenie();

void OPT_Reset();
