/*
 * Reads a preview's register values from a text file into a map and answers lookups in it.
 * ReadValues loads the whole file into one string, then takes it line by line, cutting each line
 * at its semicolons and checking the three numbers before it stores anything. The controller
 * number is parsed ahead of the value because its data format decides the bits of a negative one.
 * The first bad line ends the reading with an exception, so a caller gets a complete set or none.
 */
#include "preview/values.h"

#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>

#include "base/infile.h"
#include "dump/image.h"
#include "objects/metryki.h"
#include "preview/render.h"
#include "source/sterownik.h"

namespace preview {

namespace {

// A values file is a short list typed by hand; a longer one is no such file.
constexpr std::uint32_t kLimit = 1u << 20;

// Returns a view into the caller's buffer, which must outlive it. Dropping "\r" at the end lets
// files with CRLF line ends read like the others.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A decimal number from `low` to `high`, with an optional "-".
bool number(std::string_view s, long low, long high, long& out) {
  s = trim(s);
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  // from_chars takes neither a leading "+" nor blanks, hence the trim. The test of `p` against
  // `end` refuses "12x", and `ec` reports a number too large for long. `out` may already be set
  // when the range test fails, so use it only on true.
  const auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && out >= low && out <= high;
}

}  // namespace

std::uint16_t Values::at(int controller, int address) const {
  // find adds no entry for a register that was not given.
  const auto it = given.find({controller, address});
  return it == given.end() ? static_cast<std::uint16_t>(METRYKI.value_unknown) : it->second;
}

Values ReadValues(const std::filesystem::path& file, const dump::Dump* d) {
  std::string data;
  bool cut = false;
  InBlad why = InBlad::Brak;
  errno = 0;
  if (!IN_Wczytaj(file.c_str(), kLimit, data, &cut, &why)) {
    // Saved first, before building the message can change errno.
    const int err = errno;
    throw dump::BadInput(file.string() + ": cannot be read (" + IN_Opis(why, err) + ")");
  }
  if (cut) throw dump::BadInput(file.string() + ": more than " + std::to_string(kLimit) + " bytes, no values file");
  Values v;
  std::map<std::pair<int, int>, int> lines;  // where each register was given
  int line = 0;
  // A last line without "\n" is read too: `end` becomes the size, and `at` one past it ends the
  // loop.
  for (std::size_t at = 0; at <= data.size();) {
    std::size_t end = data.find('\n', at);
    if (end == std::string::npos) end = data.size();
    const std::string_view text = trim(std::string_view(data).substr(at, end - at));
    at = end + 1;
    ++line;
    if (text.empty() || text.front() == '#') continue;
    const auto fail = [&](const std::string& why) {
      return dump::BadInput(file.string() + ":" + std::to_string(line) + ": " + why);
    };
    const std::size_t a = text.find(';');
    const std::size_t b = a == std::string_view::npos ? a : text.find(';', a + 1);
    // Exactly two semicolons pass; with none, `b` is npos as well.
    if (b == std::string_view::npos || text.find(';', b + 1) != std::string_view::npos)
      throw fail("expected controller;address;value, not '" + std::string(text) + "'");
    long ster = 0, adr = 0, value = 0;
    if (!number(text.substr(0, a), 0, STER_PANEL, ster))
      throw fail("the controller must be a number from 0 to " + std::to_string(STER_PANEL) + ", not '" +
                 std::string(trim(text.substr(0, a))) + "'");
    if (!number(text.substr(a + 1, b - a - 1), 0, 65535, adr))
      throw fail("the address must be a number from 0 to 65535, not '" +
                 std::string(trim(text.substr(a + 1, b - a - 1))) + "'");
    if (!number(text.substr(b + 1), -32768, 65535, value))
      throw fail("the value must be a number from -32768 to 65535, not '" + std::string(trim(text.substr(b + 1))) +
                 "'");
    // A negative number is what the register holds, in its controller's
    // data format; 0 to 65535 are its 16 bits as they are.
    std::uint16_t bits = static_cast<std::uint16_t>(value & 0xFFFF);
    const std::uint8_t format = d ? DataFormat(*d, static_cast<int>(ster)) : STER_FORMAT_U2;
    // Only negatives are converted: 40000 stays 0x9C40 whatever the format.
    if (value < 0 && !STER_Slowo(format, value, bits))
      throw fail("the value must be a number from " + std::to_string(STER_Najmniejsza(format)) +
                 " to 65535 for controller " + std::to_string(ster) + " (sign and magnitude), not '" +
                 std::string(trim(text.substr(b + 1))) + "'");
    const std::pair<int, int> key{static_cast<int>(ster), static_cast<int>(adr)};
    // Keys are the parsed numbers, so "1;07;5" repeats "1;7;5", and even an equal value is
    // refused.
    if (const auto it = lines.find(key); it != lines.end())
      throw fail("controller " + std::to_string(ster) + " address " + std::to_string(adr) +
                 " is given on line " + std::to_string(it->second) + " already");
    lines[key] = line;
    v.given[key] = bits;
  }
  return v;
}

}  // namespace preview
