// Register address resolution: numeric addresses and names from the register
// list "rejestry.txt", checked against a controller's register and flag areas.
#pragma once

#include <cstdint>

inline constexpr const char* REJESTRY_FILE = "rejestry.txt";

// Reads the address line `key`; 1 when accepted, 0 when refused.
int GetAdresMDB(char* line, const char* key, std::int16_t* target, std::uint16_t controller);
// Looks `name` up in the register list; 1 when found and stored.
int GetAdresFromListAdresMDB(const char* name, std::uint16_t* address);

void ADRMDB_Reset();
