// Register address resolution: numeric addresses and names from the register
// list "rejestry.txt", checked against a controller's register and flag areas.
#pragma once

#include <cstdint>

inline constexpr const char* REJESTRY_FILE = "rejestry.txt";

// Reads the address line `key`; 1 when accepted (or when the key is missing,
// target untouched), 0 when refused.
int GetAdresMDB(char* line, const char* key, std::int16_t* target, std::uint16_t controller);
// Looks `name` up in the register list; 1 when found and stored. Every call
// gives its own messages and its " Getdres=" line, as if the list were read
// afresh; the list itself is read once per pass.
int GetAdresFromListAdresMDB(const char* name, std::uint16_t* address);

// True when the text is decimal digits only, an empty text too: an address
// given as a number rather than a name from the list.
bool ADRMDB_Liczba(const char* text);

// Starts a pass: the register list is read again at its first lookup.
void ADRMDB_NowyPrzebieg();
void ADRMDB_Reset();
