#include "dump/names.h"

#include <cctype>
#include <fstream>
#include <map>

#include "dump/image.h"

namespace dump {

namespace {

constexpr const char* kHeader = "Konwerter Array C to HEX file";  // the first line the compiler writes
constexpr const char* kDefine = "#define EXT_";
constexpr int kHeaderLines = 5;
constexpr std::size_t kAddressDigits = 8;

}  // namespace

const NameLine* Names::find(const std::string& name) const {
  for (const NameLine& l : lines)
    if (!l.repeat && l.name == name) return &l;
  return nullptr;
}

std::vector<const NameLine*> Names::at(std::uint32_t address) const {
  std::vector<const NameLine*> out;
  for (const NameLine& l : lines)
    if (!l.repeat && l.address == address) out.push_back(&l);
  return out;
}

Names ReadNames(const std::filesystem::path& file) {
  Names names;
  names.file = file.string();
  std::ifstream in(file, std::ios::binary);
  if (!in) throw BadInput(names.file + ": cannot be read");
  std::map<std::string, const NameLine*> first;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string where = names.file + " line " + std::to_string(number) + ": ";
    if (number == 1 && text.rfind(kHeader, 0) != 0) throw BadInput(where + "not an address list written by vxc");
    if (text.rfind(kDefine, 0) != 0) {
      if (number <= kHeaderLines) continue;
      throw BadInput(where + "not a \"" + kDefine + "<name> 0x<address>\" line");
    }
    // The name may hold blanks: the address is the last word.
    const std::size_t blank = text.rfind(' ');
    const std::size_t start = std::string(kDefine).size();
    const std::string digits = blank == std::string::npos ? "" : text.substr(blank + 1);
    bool hex = digits.size() == kAddressDigits + 2 && digits.rfind("0x", 0) == 0;
    for (std::size_t i = 2; hex && i < digits.size(); ++i) hex = std::isxdigit(static_cast<unsigned char>(digits[i]));
    if (!hex || blank <= start) throw BadInput(where + "no block name followed by a 0x-address of 8 digits");
    NameLine l;
    l.name = text.substr(start, blank - start);
    l.address = static_cast<std::uint32_t>(std::stoul(digits.substr(2), nullptr, 16));
    l.line = number;
    names.lines.push_back(l);
  }
  if (names.lines.empty()) throw BadInput(names.file + ": no block lines");
  // Repeated names must repeat the address of their first line.
  for (NameLine& l : names.lines) {
    auto [it, fresh] = first.emplace(l.name, &l);
    if (fresh) continue;
    if (it->second->address != l.address)
      throw BadInput(names.file + " line " + std::to_string(l.line) + ": " + l.name + " at " + Hex32(l.address) +
                     ", but line " + std::to_string(it->second->line) + " gives " + Hex32(it->second->address));
    l.repeat = true;
  }
  return names;
}

}  // namespace dump
