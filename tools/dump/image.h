// The flash image as vxc-dump reads it back: the bytes from image address 0
// on, taken from "kavon.bin" (which starts at 0x1000) or from an Intel HEX
// file with the compiler's page records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace dump {

// An input that is not a readable image of this format: what is wrong and
// where. The tool reports it and ends with status 2.
struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr std::uint32_t FLASH_BUDGET = 8192000;  // bytes a project may take
inline constexpr std::uint32_t BLOCK_ALIGN = 16;         // every block starts on 16 bytes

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

// "kavon.bin": the image from 0x1000 on in whole 256-byte pages; the
// parameter sector in front of it is 4096 zero bytes.
Image ReadFlashFile(const std::filesystem::path& file);
// An Intel HEX image: the compiler's own (a type 02 record after every
// 64 KiB page, its digits reversed) or a standard one (type 02 segment or
// type 04 linear address records). Data must run from 0 without gaps.
Image ReadHexFile(const std::filesystem::path& file);

}  // namespace dump
