#include "binding/com.h"

#include <cstring>

#include "base/report.h"
#include "image/hexwriter.h"
#include "source/projekt.h"
#include "source/sterownik.h"

std::uint8_t COM_TabRegStat[COM_STEROWNIKI * COM_MAX_REJESTROW];
std::uint8_t COM_TabFlagStat[COM_STEROWNIKI * COM_MAX_FLAG];
COM_Rozkaz COM_TabData[COM_MAX_ROZKAZOW];
std::uint16_t COM_LicznikRozkazow;

namespace {

constexpr std::uint8_t kCzytajRejestry = 3;  // Modbus read holding registers
constexpr std::uint8_t kCzytajFlagi = 1;     // Modbus read coils
constexpr int kMaxRozpietosc = 28;  // a command grows across gaps up to this span
constexpr int kMaxPrzerwa = 8;      // unmarked addresses read along inside a run

bool przepelnienie;  // a command of this list did not fit

// One area of one controller: runs of marks, with gaps of up to 8 unmarked
// addresses, become read commands.
void grupuj(std::uint8_t ster, std::uint8_t funkcja, unsigned start, unsigned size, const std::uint8_t* znaczniki) {
  for (unsigned p = start; p < start + size;) {
    if (!znaczniki[p - start]) {
      ++p;
      continue;
    }
    int n = 0, g = 0;
    for (unsigned i = p - start; i < size; ++i) {
      if (znaczniki[i]) {
        n += g + 1;
        if (n > kMaxRozpietosc) break;  // this address is read with the run
        g = 0;
      } else if (++g > kMaxPrzerwa || n + g > kMaxRozpietosc) {
        break;
      }
    }
    if (!COM_AddRozdaz(ster, funkcja, static_cast<std::uint16_t>(p), static_cast<std::uint16_t>(n)))
      przepelnienie = true;
    p += static_cast<unsigned>(n);
  }
}

}  // namespace

void COM_Init() {
  // Whole slices: they cover every mark COM_Set can set. The panel's slice
  // is never marked.
  std::memset(COM_TabRegStat, 0, STER_PANEL * COM_MAX_REJESTROW);
  std::memset(COM_TabFlagStat, 0, STER_PANEL * COM_MAX_FLAG);
  COM_LicznikRozkazow = 0;
}

void COM_Set(std::uint8_t controller, std::uint16_t address) {
  if (controller >= STER_PANEL) return;  // the panel's own memory is never polled
  const MySterownikRec& s = MySterownikTab[controller];
  if (STER_Rejestr(s, address))
    COM_TabRegStat[controller * COM_MAX_REJESTROW + (address - s.sl_dadr)] = 1;
  if (STER_Flaga(s, address))
    COM_TabFlagStat[controller * COM_MAX_FLAG + (address - s.sl_fadr)] = 1;
}

int COM_AddRozdaz(std::uint8_t controller, std::uint8_t function, std::uint16_t start, std::uint16_t count) {
  if (COM_LicznikRozkazow >= COM_MAX_ROZKAZOW) return 0;
  COM_TabData[COM_LicznikRozkazow] = COM_Rozkaz{function, controller, start, count};
  return ++COM_LicznikRozkazow;
}

std::uint16_t COM_ListaRozazow(const char* name) {
  COM_LicznikRozkazow = 0;
  przepelnienie = false;
  const int sterowniki = MyProjekt.sterowniki < STER_PANEL ? MyProjekt.sterowniki : STER_PANEL;
  for (int c = 0; c < sterowniki; ++c) {
    const MySterownikRec& s = MySterownikTab[c];
    const auto ster = static_cast<std::uint8_t>(c);
    COM_Set(ster, s.adr_status);  // every list polls the status register
    grupuj(ster, kCzytajRejestry, s.sl_dadr, s.sl_dsize, COM_TabRegStat + c * COM_MAX_REJESTROW);
    grupuj(ster, kCzytajFlagi, s.sl_fadr, s.sl_fsize, COM_TabFlagStat + c * COM_MAX_FLAG);
  }
  if (przepelnienie) {
    ++KOMPIL_Warning;
    RAPORT_Warning("%s - przekroczona liczba rozkazow MAX=%d\n", name, COM_MAX_ROZKAZOW);
  }
  PREKOMPIL_Konwert(COM_TabData, COM_LicznikRozkazow * sizeof(COM_Rozkaz), name);
  return COM_LicznikRozkazow;
}

void COM_Reset() {
  std::memset(COM_TabRegStat, 0, sizeof COM_TabRegStat);
  std::memset(COM_TabFlagStat, 0, sizeof COM_TabFlagStat);
  std::memset(COM_TabData, 0, sizeof COM_TabData);
  COM_LicznikRozkazow = 0;
}
