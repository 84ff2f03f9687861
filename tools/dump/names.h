// The block names of "adresy.h": one "#define EXT_<name> 0x<address>" line
// per block, a shared block's line repeated with its first address.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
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

// Reads "adresy.h"; a file that is not an address list of this format, or
// whose repeated names disagree, is BadInput.
Names ReadNames(const std::filesystem::path& file);

}  // namespace dump
