#include "dump/image.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "image/flashimage.h"

namespace dump {

namespace {

constexpr std::uintmax_t kLargestHex = 64u << 20;  // far above a full flash in HEX text

std::string read_all(const std::filesystem::path& file, std::uintmax_t limit, const char* what) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || !std::filesystem::is_regular_file(file))
    throw BadInput(file.string() + ": cannot be read (no " + what + " there)");
  if (size > limit)
    throw BadInput(file.string() + ": " + std::to_string(size) + " bytes, more than any " + what + " can hold");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) throw BadInput(file.string() + ": read error");
  return text.str();
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The compiler's page record for page e: the four hex digits of e written
// least significant first.
bool page_record(std::uint32_t e, std::uint8_t first, std::uint8_t second) {
  const unsigned d0 = e & 0xF, d1 = e >> 4 & 0xF, d2 = e >> 8 & 0xF, d3 = e >> 12 & 0xF;
  return first == (d0 << 4 | d1) && second == (d2 << 4 | d3);
}

}  // namespace

std::string Hex32(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

const std::uint8_t* Image::at(std::uint32_t address, std::uint32_t size, const std::string& what) const {
  if (!holds(address, size))
    throw BadInput(file + ": " + what + " at " + Hex32(address) + " (" + std::to_string(size) +
                   " bytes) lies past the end of the image at " + Hex32(stored()) +
                   ": the file is truncated or the address is corrupt");
  return bytes.data() + address;
}

Image ReadFlashFile(const std::filesystem::path& file) {
  Image img;
  img.from = Image::From::FlashFile;
  img.file = file.string();
  const std::string data = read_all(file, FLASH_BUDGET, "flash image");
  if (data.empty()) throw BadInput(img.file + ": the file is empty");
  if (data.size() % FLASH_PAGE != 0)
    throw BadInput(img.file + ": " + std::to_string(data.size()) + " bytes is not a whole number of " +
                   std::to_string(FLASH_PAGE) + "-byte flash pages: the file is truncated or no flash image");
  img.bytes.assign(FLASH_START, 0);  // the parameter sector is never programmed from the file
  img.bytes.insert(img.bytes.end(), data.begin(), data.end());
  return img;
}

Image ReadHexFile(const std::filesystem::path& file) {
  Image img;
  img.from = Image::From::Hex;
  img.file = file.string();
  const std::string text = read_all(file, kLargestHex, "HEX image");
  std::uint32_t base = 0;  // address of the record address 0000
  std::uint32_t page = 0;  // 64 KiB pages announced so far
  bool ended = false;
  std::size_t pos = 0;
  for (int number = 1; pos < text.size(); ++number) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string where = img.file + " line " + std::to_string(number) + ": ";
    if (ended) throw BadInput(where + "a record after the end record");
    if (line[0] != ':' || line.size() < 11 || line.size() % 2 == 0)
      throw BadInput(where + "not an Intel HEX record");
    std::vector<std::uint8_t> rec;
    for (std::size_t i = 1; i < line.size(); i += 2) {
      const int hi = hex_digit(line[i]), lo = hex_digit(line[i + 1]);
      if (hi < 0 || lo < 0) throw BadInput(where + "not a hex digit in column " + std::to_string(hi < 0 ? i + 1 : i + 2));
      rec.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    const std::size_t count = rec[0];
    if (rec.size() != count + 5)
      throw BadInput(where + "the record announces " + std::to_string(count) + " data bytes but holds " +
                     std::to_string(rec.size() < 5 ? 0 : rec.size() - 5));
    unsigned sum = 0;
    for (std::uint8_t b : rec) sum += b;
    if (sum % 256 != 0) {
      char msg[80];
      std::snprintf(msg, sizeof msg, "checksum 0x%02X, the record's bytes need 0x%02X", rec.back(),
                    (0x100 - (sum - rec.back()) % 256) % 256);
      throw BadInput(where + msg);
    }
    const std::uint32_t offset = static_cast<std::uint32_t>(rec[1] << 8 | rec[2]);
    const std::uint8_t type = rec[3];
    const std::uint8_t* data = rec.data() + 4;
    switch (type) {
      case 0x00: {
        const std::uint32_t address = base + offset;
        if (address != img.stored())
          throw BadInput(where + "data for " + Hex32(address) + " where " + Hex32(img.stored()) +
                         " comes next: the image must run from 0 without gaps");
        if (address + count > FLASH_BUDGET)
          throw BadInput(where + "data past the " + std::to_string(FLASH_BUDGET) + "-byte flash");
        img.bytes.insert(img.bytes.end(), data, data + count);
        break;
      }
      case 0x01:
        ended = true;
        break;
      case 0x02:
      case 0x04: {
        if (count != 2) throw BadInput(where + "an address record with " + std::to_string(count) + " data bytes");
        const std::uint32_t value = static_cast<std::uint32_t>(data[0] << 8 | data[1]);
        if (type == 0x02 && page_record(page + 1, data[0], data[1]))
          base = ++page << 16;  // the compiler's page record: the next page
        else
          base = type == 0x02 ? value << 4 : value << 16;
        page = base >> 16;
        break;
      }
      case 0x03:
      case 0x05:
        break;  // start address: nothing to place
      default: {
        char msg[64];
        std::snprintf(msg, sizeof msg, "record type %02X is no Intel HEX record type", type);
        throw BadInput(where + msg);
      }
    }
  }
  if (!ended) throw BadInput(img.file + ": no end record (:00000001FF): the file is truncated");
  return img;
}

}  // namespace dump
