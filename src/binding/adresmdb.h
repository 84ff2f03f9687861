// Register address resolution: numeric addresses and names from the register
// list "rejestry.txt", checked against a controller's register and flag areas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr const char* REJESTRY_FILE = "rejestry.txt";

// Reads the address line `key`; 1 when accepted (or when the key is missing,
// target untouched), 0 when refused.
int GetAdresMDB(char* line, const char* key, std::int16_t* target, std::uint16_t controller);
// The messages of an address outside a controller's areas (object name,
// address, first address, end of the area).
inline constexpr const char* ADR_ZLY_REJESTR = "%s - niepoprawny adres rejestru %d ?   %d < ADR < %d\n";
inline constexpr const char* ADR_ZLA_FLAGA = "%s - niepoprawny adres flagi %d ?   %d < ADR < %d\n";

// The one check of an address against a controller's areas. 1 when it lies
// in the register or the flag area; else the register message when it lies
// below the registers or more than one past them, the flag message `flaga`
// otherwise, and 0.
int ADR_WObszarze(std::uint8_t controller, int address, const char* flaga = ADR_ZLA_FLAGA);
// 1 when the address is a register of the controller, else the register
// message and 0.
int ADR_Rejestr(std::uint8_t controller, int address);
// 1 when the address is a flag of the controller, else the flag message and 0.
int ADR_Flaga(std::uint8_t controller, int address);

// Looks `name` up in the register list; 1 when found and stored. Every call
// gives its own messages and its " Getdres=" line, as if the list were read
// afresh; the list itself is read once per pass.
int GetAdresFromListAdresMDB(const char* name, std::uint16_t* address);

// What a line of the register list ("NAME;address;comment") gives after the
// name: the first ";" and the digits right after it.
struct AdresWpisu {
  enum Rodzaj : std::uint8_t {
    BezSep,      // no ";"
    BezCyfr,     // no digit right after the ";", and more follows
    Adres,       // digits (none at the line's end: 0), then the end of the line or a ";"
    AdresUwaga,  // digits, then another character
  } rodzaj = BezSep;
  std::size_t cyfry = 0, koniec = 0;  // the digits: [cyfry, koniec) of the line
};
AdresWpisu ADRMDB_Wpis(std::string_view line);

// True when the text is decimal digits only, an empty text too: an address
// given as a number rather than a name from the list.
bool ADRMDB_Liczba(const char* text);

// Starts a pass: the register list is read again at its first lookup.
void ADRMDB_NowyPrzebieg();
void ADRMDB_Reset();
