/*
 * Turns the text of an address list into block names with addresses and answers lookups by either.
 * Both readers end in ParseNames, which throws BadInput at the first line it cannot accept, so a
 * caller gets a whole list or none. A second pass over the finished list marks repeats, which both
 * lookups skip.
 */
#include "dump/names.h"

#include <cctype>
#include <cerrno>
#include <map>
#include <system_error>

#include "base/platform.h"
#include "dump/image.h"

namespace dump {

namespace {

constexpr const char* kHeader = "Konwerter Array C to HEX file";  // the first line the compiler writes
constexpr const char* kDefine = "#define EXT_";
constexpr int kHeaderLines = 5;
constexpr std::size_t kAddressDigits = 8;

}  // namespace

// The result points into `lines` and holds only while that vector is unchanged.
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
  return ParseNames(ReadInput(file, LARGEST_NAMES_FILE, "address list"), SYS_Tekst(file));
}

std::optional<Names> ReadNamesIfThere(const std::filesystem::path& file) {
  // Takes the error without a throw: a path whose type cannot be told goes on to ReadNames.
  std::error_code ec;
  // symlink_status: a link to nowhere is there, and cannot be read.
  if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) return std::nullopt;
  return ReadNames(file);
}

Names ParseNames(std::string_view all, const std::string& file) {
  Names names;
  names.file = file;
  std::map<std::string, const NameLine*> first;
  std::size_t pos = 0;
  for (int number = 1; pos < all.size(); ++number) {
    std::size_t eol = all.find('\n', pos);
    // A last line may lack its line feed; `pos` then passes the end and stops the loop.
    if (eol == std::string_view::npos) eol = all.size();
    std::string text(all.substr(pos, eol - pos));
    pos = eol + 1;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string where = names.file + " line " + std::to_string(number) + ": ";
    if (number == 1 && text.rfind(kHeader, 0) != 0) throw BadInput(where + "not an address list written by vxc");
    if (text.rfind(kDefine, 0) != 0) {
      // Past the fifth line even an empty line is refused.
      if (number <= kHeaderLines) continue;
      throw BadInput(where + "not a \"" + kDefine + "<name> 0x<address>\" line");
    }
    // The name may hold blanks: the address is the last word.
    const std::size_t blank = text.rfind(' ');
    // In "#define EXT_a b 0x00010000" the name starts at 12 and the last blank is at 15, which
    // gives "a b".
    const std::size_t start = std::string(kDefine).size();
    const std::string digits = blank == std::string::npos ? "" : text.substr(blank + 1);
    bool hex = digits.size() == kAddressDigits + 2 && digits.rfind("0x", 0) == 0;
    for (std::size_t i = 2; hex && i < digits.size(); ++i) hex = std::isxdigit(static_cast<unsigned char>(digits[i]));
    if (!hex || blank <= start) throw BadInput(where + "no block name followed by a 0x-address of 8 digits");
    NameLine l;
    l.name = text.substr(start, blank - start);
    // The digits are checked above, so stoul cannot throw, and eight of them fit 32 bits.
    l.address = static_cast<std::uint32_t>(std::stoul(digits.substr(2), nullptr, 16));
    l.line = number;
    names.lines.push_back(l);
  }
  if (names.lines.empty()) throw BadInput(names.file + ": no block lines");
  // Repeated names must repeat the address of their first line.
  for (NameLine& l : names.lines) {
    // The map points into `names.lines`, so it is filled only now: a push_back could move the
    // elements.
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
