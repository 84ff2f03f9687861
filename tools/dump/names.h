// The block names of "adresy.h": one "#define EXT_<name> 0x<address>" line
// per block, a shared block's line repeated with its first address.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dump {

struct NameLine {
  std::string name;
  std::uint32_t address = 0;
  int line = 0;         // in the file, from 1
  bool repeat = false;  // a shared block named again
};

struct Names {
  std::string file;
  std::vector<NameLine> lines;  // every "#define" line, in file order

  // The first line of `name`, or nullptr.
  const NameLine* find(const std::string& name) const;
  // The names first given to `address`, in file order (several when blocks
  // of 0 bytes share it).
  std::vector<const NameLine*> at(std::uint32_t address) const;
};

// Reads "adresy.h" (at most LARGEST_NAMES_FILE bytes); a file that cannot be
// read, is not an address list of this format, or whose repeated names
// disagree, is BadInput. `file` names it in the messages.
Names ParseNames(std::string_view text, const std::string& file);
Names ReadNames(const std::filesystem::path& file);
// The same, but nothing when there is no file of that name: an image is
// decoded without its names. A file that is there and cannot be read (a
// folder, a FIFO, a link loop) is BadInput all the same.
std::optional<Names> ReadNamesIfThere(const std::filesystem::path& file);

}  // namespace dump
