// Placeholder until the poll planner lands: no marks, empty poll lists.
#include "binding/com.h"

#include <cstring>

#include "image/hexwriter.h"

std::uint8_t COM_TabRegStat[COM_STEROWNIKI * COM_MAX_REJESTROW];
std::uint8_t COM_TabFlagStat[COM_STEROWNIKI * COM_MAX_FLAG];
COM_Rozkaz COM_TabData[COM_MAX_ROZKAZOW];
std::uint16_t COM_LicznikRozkazow;

void COM_Init() { COM_LicznikRozkazow = 0; }
void COM_Set(std::uint8_t, std::uint16_t) {}
int COM_AddRozdaz(std::uint8_t, std::uint8_t, std::uint16_t, std::uint16_t) { return 0; }
std::uint16_t COM_ListaRozazow(const char* name) {
  COM_LicznikRozkazow = 0;
  PREKOMPIL_Konwert(COM_TabData, 0, name);
  return 0;
}
void COM_Reset() {
  std::memset(COM_TabRegStat, 0, sizeof COM_TabRegStat);
  std::memset(COM_TabFlagStat, 0, sizeof COM_TabFlagStat);
  std::memset(COM_TabData, 0, sizeof COM_TabData);
  COM_LicznikRozkazow = 0;
}
