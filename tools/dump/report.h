// What vxc-dump prints: the listing of an image, its memory report and its
// poll report. The numbers come from one computation each, which the JSON
// document shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "dump/model.h"

namespace dump {

// Bytes of a part of the image: its data and the room it takes with the
// padding of its blocks.
struct Bytes {
  std::uint32_t data = 0;
  std::uint32_t image = 0;
  void add(const Block& b) {
    data += b.size;
    image += b.padded;
  }
};

// The parts of a screen, in the order the listing shows them.
enum class Part { ObjectTable, Records, Pictures, Lists, PollList, Unknown, Count };
const char* PartName(Part part);  // the JSON key

struct ScreenMemory {
  int screen = 0;
  Bytes parts[static_cast<int>(Part::Count)];
  Bytes total;
};

struct Memory {
  std::vector<const Block*> head;  // blocks before the first screen
  Bytes head_total;
  std::vector<ScreenMemory> screens;
  std::uint32_t used = 0;  // the whole image
  std::uint32_t free = 0;  // of FLASH_BUDGET; 0 when the image does not fit
  std::vector<const Block*> shared;   // pictures and lists with more than one user
  std::vector<const Block*> largest;  // the largest blocks, largest first
};
inline constexpr std::size_t LARGEST_BLOCKS = 10;
Memory ComputeMemory(const Dump& d);
// "%.3f" of 100 x part / FLASH_BUDGET, as the compiler's own report.
std::string Percent(std::uint32_t part);

struct Range {
  std::uint16_t first = 0;
  std::uint16_t last = 0;
};
struct ControllerReads {
  int controller = 0;
  std::vector<Range> registers;
  std::vector<Range> flags;
  unsigned register_count = 0;
  unsigned flag_count = 0;
};
// An entry of an alert or dynamic bitmap list on a screen: the register or
// flag it tests must be read by one of the screen's commands.
struct PolledEntry {
  std::string object;  // the list object
  std::string list;    // the list table
  std::size_t entry = 0;
  std::string condition;  // as the listing shows it
  unsigned controller = 0;
  unsigned address = 0;
  const char* area = nullptr;  // "register" or "flag"; nullptr outside the controller's areas
  int command = -1;            // the command that reads it, -1 for none
};
struct PollUse {
  int screen = 0;
  unsigned used = 0;  // commands of the COM_MAX_ROZKAZOW a screen may have
  std::vector<ControllerReads> reads;  // controllers in number order
  std::vector<PolledEntry> entries;    // in the order of the objects and their lists
};
std::vector<PollUse> ComputePolls(const Dump& d);
// "10, 40-41"
std::string Ranges(const std::vector<Range>& ranges);

// The list lines pointing at a list table: "E3L36->Tryb (LISTA, LISTA_EDIT)",
// with the count of a header that counts otherwise than the table holds.
std::string ListUsers(const ListTable& t);

// The warning line of an image that may not be that of the project files
// (Dump::stale), or "" when there is no sign of it.
std::string StaleLine(const Dump& d);

void PrintListing(std::ostream& out, const Dump& d);
void PrintMemory(std::ostream& out, const Dump& d);
void PrintPolls(std::ostream& out, const Dump& d);

}  // namespace dump
