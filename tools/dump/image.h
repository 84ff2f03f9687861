// The flash image as vxc-dump reads it back: the bytes from image address 0
// on, taken from "kavon.bin" (which starts at 0x1000) or from an Intel HEX
// file with the compiler's page records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "image/flashimage.h"

namespace dump {

// An input that cannot be read or is not a sound image of this format: what
// is wrong and where. The tool reports it and ends with status 1.
struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr std::uint32_t FLASH_BUDGET = KOMPIL_PAMIEC;  // bytes a project may take
inline constexpr std::uint32_t BLOCK_ALIGN = 16;              // every block starts on 16 bytes

// The largest inputs a compile can leave, so that no file (a device, a file
// that grows while it is read) makes the tool read without end.
//
// The compiler fails an image of FLASH_BUDGET bytes or more, and its blocks
// are whole records of 16 bytes.
inline constexpr std::uint32_t LARGEST_IMAGE = (FLASH_BUDGET - 1) / BLOCK_ALIGN * BLOCK_ALIGN;
// "kavon.bin": that image from FLASH_START on, in whole pages.
inline constexpr std::uint32_t LARGEST_FLASH_FILE =
    (LARGEST_IMAGE - FLASH_START + FLASH_PAGE - 1) / FLASH_PAGE * FLASH_PAGE;
// An Intel HEX file of that image: a 16-byte data record of 45 characters
// ("\r\n" line ends included), one address record of 17 for every 64 KiB
// page, the end record.
inline constexpr std::uint32_t LARGEST_HEX_FILE =
    LARGEST_IMAGE / 16 * 45 + (LARGEST_IMAGE / 0x10000 + 1) * 17 + 13;
// "adresy.h": one line of at most 56 characters per block. A project of 64
// screens of 48 objects, each with a list of 15 pictures, gives fewer than
// 53000 lines (under 3 MB); the bound leaves room for longer lines.
inline constexpr std::uint32_t LARGEST_NAMES_FILE = 4u << 20;

// "0x%08X"
std::string Hex32(std::uint32_t value);
inline std::uint32_t Padded(std::uint32_t size) { return (size + BLOCK_ALIGN - 1) / BLOCK_ALIGN * BLOCK_ALIGN; }

struct Image {
  enum class From { FlashFile, Hex };
  From from = From::FlashFile;
  std::string file;                 // the file read, for messages
  std::vector<std::uint8_t> bytes;  // from address 0; kavon.bin's page padding included

  std::uint32_t stored() const { return static_cast<std::uint32_t>(bytes.size()); }
  bool holds(std::uint32_t address, std::uint32_t size) const {
    return address <= bytes.size() && size <= bytes.size() - address;
  }
  // `size` bytes at `address`; an image that ends before them is truncated
  // or corrupt, and `what` names the thing that was to be read there.
  const std::uint8_t* at(std::uint32_t address, std::uint32_t size, const std::string& what) const;

  // A packed record copied out of the image.
  template <class Rec>
  Rec record(std::uint32_t address, const std::string& what) const {
    Rec r;
    const std::uint8_t* p = at(address, sizeof(Rec), what);
    std::copy(p, p + sizeof(Rec), reinterpret_cast<std::uint8_t*>(&r));
    return r;
  }
};

// The whole of an input file, at most `limit` bytes; `what` names the kind of
// file in the messages. A file that cannot be opened, is no regular file
// (a folder, a FIFO, a device), cannot be read or is longer is BadInput.
std::string ReadInput(const std::filesystem::path& file, std::uint32_t limit, const char* what);

// "kavon.bin": the image from 0x1000 on in whole 256-byte pages; the
// parameter sector in front of it is 4096 zero bytes. `file` names it in
// the messages.
Image FlashImage(std::string_view data, const std::string& file);
Image ReadFlashFile(const std::filesystem::path& file);
// An Intel HEX image: the compiler's own (a type 02 record after every
// 64 KiB page, its digits reversed) or a standard one (type 02 segment or
// type 04 linear address records). Data must run from 0 without gaps.
Image HexImage(std::string_view text, const std::string& file);
Image ReadHexFile(const std::filesystem::path& file);

// Why "kavon.bin" in `dir` may not be the image of the project files there,
// or "" when nothing says so. A failed compile removes "projekt.hex" and
// writes "adresy.h", but leaves the "kavon.bin" of an earlier compile; a
// project file changed since is not in the image either.
std::string Staleness(const std::filesystem::path& dir);

}  // namespace dump
