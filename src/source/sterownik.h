// Controller file reader: "ster%d.txt" into the controller table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "source/opis.h"

inline constexpr int STER_PANEL = 8;  // the panel's own register and flag area
inline constexpr int STER_TAB = 9;    // controllers 0 to 7 and the panel
inline constexpr std::uint16_t STER_MAX_DSIZE = 4095;  // registers of one controller
inline constexpr std::uint16_t STER_MAX_FSIZE = 1023;  // flags of one controller
inline constexpr std::uint16_t STER_PANEL_FADR = 7000; // the panel's first flag
inline constexpr std::int16_t STER_MAX_TOUT = 10000;   // time-out

// ORDER STER: the lines of a controller file, one each in this order; the
// reader and the project checker both take them from here. The last line,
// the IP address, is required only for the network bus.
inline constexpr int STER_LINIE = 10;
inline constexpr int STER_LINIE_COM = 9;
extern const LiniaOpisu STER_OPIS[STER_LINIE];

#pragma pack(push, 1)
struct MySterownikRec {
  std::uint8_t sl_adr;       // SL_ADR=, low 8 bits
  std::uint8_t sl_dformat;   // SL_DFORMAT= 0 "u2", 1 "zm"
  std::uint16_t sl_dadr;     // SL_DADR= first data register
  std::uint16_t sl_dsize;    // SL_DSIZE= number of registers, at most 4095
  std::uint16_t sl_fadr;     // SL_FADR= first flag
  std::uint16_t sl_fsize;    // SL_FSIZE= number of flags, at most 1023
  std::uint16_t adr_status;  // ADR_STATUS= status register
  std::int16_t tout;         // TOUT=, at most 10000
  std::uint8_t mag;          // MAG= 0 "com", 1 "lan"
  std::uint8_t ip[4];        // IP=, first number first
  std::uint8_t rezerwa[9];
};
#pragma pack(pop)
static_assert(sizeof(MySterownikRec) == 28);
static_assert(offsetof(MySterownikRec, sl_adr) == 0);
static_assert(offsetof(MySterownikRec, sl_dformat) == 1);
static_assert(offsetof(MySterownikRec, sl_dadr) == 2);
static_assert(offsetof(MySterownikRec, sl_dsize) == 4);
static_assert(offsetof(MySterownikRec, sl_fadr) == 6);
static_assert(offsetof(MySterownikRec, sl_fsize) == 8);
static_assert(offsetof(MySterownikRec, adr_status) == 10);
static_assert(offsetof(MySterownikRec, tout) == 12);
static_assert(offsetof(MySterownikRec, mag) == 14);
static_assert(offsetof(MySterownikRec, ip) == 15);
static_assert(offsetof(MySterownikRec, rezerwa) == 19);

// The record being read; never cleared, so a field that a file leaves out
// keeps the value of the controller read before.
extern MySterownikRec MySterownik;
extern MySterownikRec MySterownikTab[STER_TAB];

// Where an address lies in a controller's areas. Sums are formed in int, so
// an area that ends past 0xFFFF is not cut short.
inline bool STER_Rejestr(const MySterownikRec& s, int a) { return a >= s.sl_dadr && a < s.sl_dadr + s.sl_dsize; }
inline bool STER_Flaga(const MySterownikRec& s, int a) { return a >= s.sl_fadr && a < s.sl_fadr + s.sl_fsize; }

// A register's 16 bits and the number they hold, by the controller's data
// format (SL_DFORMAT=): two's complement ("u2", -32768 to 32767) or sign and
// magnitude ("zm", -32767 to 32767: the top bit is the sign, the other 15
// the magnitude, and 0x8000 is a negative zero, which holds 0). The panel's
// own registers (controller 8) are two's complement. Every tool that shows
// a register or writes one goes through these two.
inline constexpr std::uint8_t STER_FORMAT_U2 = 0;
inline constexpr std::uint8_t STER_FORMAT_ZM = 1;
// The number `word` holds; a format code the compiler never stores is read
// as two's complement, the compiler's default.
int STER_Liczba(std::uint8_t format, std::uint16_t word);
// The word that holds `value`: false, and `word` untouched, when the format
// has none (a number past its range, or a format code the compiler never
// stores, for which no word is known to be right).
bool STER_Slowo(std::uint8_t format, long value, std::uint16_t& word);
// The numbers a register of the format holds.
int STER_Najmniejsza(std::uint8_t format);
inline constexpr int STER_NAJWIEKSZA = 32767;

// Reads one controller file into entry KOMPIL_IdSterownika; 1 when complete.
int ReadSterownikFile(const char* name);

// Entry 8: the panel's own registers 0 to 4094 and flags 7000 to 8022.
void STER_UstawPanel();

void STER_Reset();
