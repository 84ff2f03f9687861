/*
 * Loads a flash image into an Image whose vector index is the flash address, and throws BadInput
 * with the file and the place when the input does not fit the format. ReadFlashFile and
 * ReadHexFile fetch the data through ReadInput under a size limit, then hand it to FlashImage or
 * HexImage, which check the format and can also be given data already in memory. Later reads go
 * through Image::at for their bounds check. Staleness stands apart: it looks only at which files
 * exist and when they were written, and answers with a reason string.
 */
#include "dump/image.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "base/platform.h"
#include "base/infile.h"
#include "image/hexwriter.h"

namespace dump {

namespace {

// Returns -1 for a character that is no hex digit, so a caller must test the sign before it
// combines two results.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The compiler's page record for page e: the four hex digits of e written
// least significant first.
bool page_record(std::uint32_t e, std::uint8_t first, std::uint8_t second) {
  // For e = 0x12 the digits are d0 = 2 and d1 = 1, the rest 0, so the record's bytes are 21 00.
  const unsigned d0 = e & 0xF, d1 = e >> 4 & 0xF, d2 = e >> 8 & 0xF, d3 = e >> 12 & 0xF;
  return first == (d0 << 4 | d1) && second == (d2 << 4 | d3);
}

}  // namespace

std::string Hex32(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// The pointer leads into `bytes` and holds only while that vector is unchanged. holds() compares
// the size with the room left after the address, so a corrupt address near 4 GiB cannot wrap
// around and pass.
const std::uint8_t* Image::at(std::uint32_t address, std::uint32_t size, const std::string& what) const {
  if (!holds(address, size))
    throw BadInput(file + ": " + what + " at " + Hex32(address) + " (" + std::to_string(size) +
                   " bytes) lies past the end of the image at " + Hex32(stored()) +
                   ": the file is truncated or the address is corrupt");
  return bytes.data() + address;
}

std::string ReadInput(const std::filesystem::path& file, std::uint32_t limit, const char* what) {
  std::string data;
  bool cut = false;
  InBlad why = InBlad::Brak;
  // Cleared first so that an error number found after a failure belongs to this read; it is copied
  // below before building the message can change it.
  errno = 0;
  if (!IN_Wczytaj(SYS_Tekst(file).c_str(), limit, data, &cut, &why)) {
    const int err = errno;
    throw BadInput(SYS_Tekst(file) + ": cannot be read (" + IN_Opis(why, err) + ")");
  }
  if (cut)
    throw BadInput(SYS_Tekst(file) + ": more than " + std::to_string(limit) + " bytes, longer than any " + what +
                   " vxc writes");
  return data;
}

Image ReadFlashFile(const std::filesystem::path& file) {
  return FlashImage(ReadInput(file, LARGEST_FLASH_FILE, "flash image"), SYS_Tekst(file));
}

Image ReadHexFile(const std::filesystem::path& file) {
  return HexImage(ReadInput(file, LARGEST_HEX_FILE, "HEX image"), SYS_Tekst(file));
}

Image FlashImage(std::string_view data, const std::string& file) {
  Image img;
  img.from = Image::From::FlashFile;
  img.file = file;
  // ReadFlashFile has already applied this limit, but data passed in directly has not been through
  // ReadInput.
  if (data.size() > LARGEST_FLASH_FILE)
    throw BadInput(img.file + ": " + std::to_string(data.size()) + " bytes, longer than any flash image vxc writes");
  if (data.empty()) throw BadInput(img.file + ": the file is empty");
  if (data.size() % FLASH_PAGE != 0)
    throw BadInput(img.file + ": " + std::to_string(data.size()) + " bytes is not a whole number of " +
                   std::to_string(FLASH_PAGE) + "-byte flash pages: the file is truncated or no flash image");
  // File offset n lands at index FLASH_START + n, so addresses stored in the image index `bytes`
  // without conversion.
  img.bytes.reserve(FLASH_START + data.size());
  img.bytes.assign(FLASH_START, 0);  // the parameter sector is never programmed from the file
  img.bytes.insert(img.bytes.end(), data.begin(), data.end());
  return img;
}

Image HexImage(std::string_view text, const std::string& file) {
  Image img;
  img.from = Image::From::Hex;
  img.file = file;
  std::uint32_t base = 0;  // address of the record address 0000
  std::uint32_t page = 0;  // 64 KiB pages announced so far
  bool ended = false;
  std::size_t pos = 0;
  for (int number = 1; pos < text.size(); ++number) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Skipped before the test for `ended`, so blank lines may follow the end record; they still
    // count in the line number.
    if (line.empty()) continue;
    const std::string where = img.file + " line " + std::to_string(number) + ": ";
    if (ended) throw BadInput(where + "a record after the end record");
    // The shortest record is the colon and five bytes (count, two of address, type, checksum), 11
    // characters. Whole bytes after the colon make the length odd.
    if (line[0] != ':' || line.size() < 11 || line.size() % 2 == 0)
      throw BadInput(where + "not an Intel HEX record");
    std::vector<std::uint8_t> rec;
    for (std::size_t i = 1; i < line.size(); i += 2) {
      const int hi = hex_digit(line[i]), lo = hex_digit(line[i + 1]);
      if (hi < 0 || lo < 0) throw BadInput(where + "not a hex digit in column " + std::to_string(hi < 0 ? i + 1 : i + 2));
      rec.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    const std::size_t count = rec[0];
    // Five bytes surround the data: a count of 16 needs 21 bytes, which is a line of 43
    // characters.
    if (rec.size() != count + 5)
      throw BadInput(where + "the record announces " + std::to_string(count) + " data bytes but holds " +
                     std::to_string(rec.size() < 5 ? 0 : rec.size() - 5));
    unsigned sum = 0;
    // The checksum byte is part of the sum, which must come to 0 modulo 256. In the end record 00
    // 00 00 01 FF the bytes add up to 0x100.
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
        // Data is appended, so its address must equal the bytes stored so far; this refuses
        // overlaps and records out of order as well as gaps.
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
        // Checked before data[0] and data[1] are used, as a shorter record would give its checksum
        // as address digits.
        if (count != 2) throw BadInput(where + "an address record with " + std::to_string(count) + " data bytes");
        const std::uint32_t value = static_cast<std::uint32_t>(data[0] << 8 | data[1]);
        // Must be tried before the standard reading. Both agree up to page 15 (10 00 is 0x10000
        // either way), but the sixteenth page record is 01 00: after page 15 it means 0x100000,
        // while as a segment it would give 0x1000.
        if (type == 0x02 && page_record(page + 1, data[0], data[1]))
          base = ++page << 16;  // the compiler's page record: the next page
        else
          base = type == 0x02 ? value << 4 : value << 16;
        // Keeps the page number in step after a standard address record too, since the next page
        // record is recognised by page + 1.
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

std::string Staleness(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(dir / HEX_FILE, ec) && !ec) return std::string(HEX_FILE) + " is missing";
  const fs::file_time_type image = fs::last_write_time(dir / FLASH_FILE, ec);
  // Without a readable time for the flash file there is nothing to compare, so no reason is given.
  if (ec) return "";
  // A file whose time cannot be read counts as not newer, and so does one with the same time as
  // the image.
  auto newer = [&](const fs::path& file) {
    std::error_code e;
    const fs::file_time_type t = fs::last_write_time(file, e);
    return !e && t > image;
  };
  if (newer(dir / ADRESY_FILE)) return std::string(ADRESY_FILE) + " is newer";
  // The project files: projekt.txt, the controller, screen, list and
  // register files, the pictures. The first in name order is named.
  std::string first;
  // Directory order is unspecified, so the loop goes through all entries and keeps the smallest
  // name; the answer then does not depend on the file system.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path name = it->path().filename();
    const bool project = name.extension() == ".txt" || name.extension() == ".bmp";
    if (project && it->is_regular_file(ec) && newer(it->path()) && (first.empty() || SYS_Tekst(name) < first))
      first = SYS_Tekst(name);
    // An error from is_regular_file concerns one entry only; left set, it would end the loop. A
    // failed increment sets `ec` afterwards and does end it.
    ec.clear();
  }
  return first.empty() ? "" : first + " is newer";
}

}  // namespace dump
