// Poll list planner: the registers and flags that a screen's objects show or
// test become the Modbus read commands that the panel sends for the screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "source/projekt.h"
#include "source/sterownik.h"

inline constexpr int COM_MAX_ROZKAZOW = PROJEKT_MAX_ROZKAZOW;
inline constexpr int COM_MAX_REJESTROW = STER_MAX_DSIZE;  // register marks per controller
inline constexpr int COM_MAX_FLAG = STER_MAX_FSIZE;       // flag marks per controller
inline constexpr int COM_STEROWNIKI = STER_TAB;           // controllers 0 to 7 and the panel (8)

#pragma pack(push, 1)
struct COM_Rozkaz {
  std::uint8_t funkcja;  // 3 read registers, 1 read flags
  std::uint8_t ster;     // controller number 0 to 7
  std::uint16_t adr;     // first address
  std::uint16_t ilosc;   // number of registers or flags
};
#pragma pack(pop)
static_assert(sizeof(COM_Rozkaz) == 6);
static_assert(offsetof(COM_Rozkaz, funkcja) == 0);
static_assert(offsetof(COM_Rozkaz, ster) == 1);
static_assert(offsetof(COM_Rozkaz, adr) == 2);
static_assert(offsetof(COM_Rozkaz, ilosc) == 4);

extern std::uint8_t COM_TabRegStat[COM_STEROWNIKI * COM_MAX_REJESTROW];
extern std::uint8_t COM_TabFlagStat[COM_STEROWNIKI * COM_MAX_FLAG];
extern COM_Rozkaz COM_TabData[COM_MAX_ROZKAZOW];
extern std::uint16_t COM_LicznikRozkazow;

// Clears the marks and the commands; at the start of each pass and screen.
void COM_Init();
// Marks a register or flag of a controller for polling; controller 8 (the
// panel) and addresses outside both areas mark nothing.
void COM_Set(std::uint8_t controller, std::uint16_t address);
// The new number of commands, or 0 when the table is full.
int COM_AddRozdaz(std::uint8_t controller, std::uint8_t function, std::uint16_t start,
                  std::uint16_t count);
// Turns the marks into the screen's commands, emits them as the block `name`
// and gives their number. Commands past the 56th are dropped with a warning.
std::uint16_t COM_ListaRozazow(const char* name);

void COM_Reset();
