// Reading the compiler's outputs back in tests: an Intel HEX image as bytes,
// the "#define" lines of "adresy.h", and ImageMagick pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testutil.h"

namespace vxctest {

using Bytes = std::vector<unsigned char>;
using Defines = std::vector<std::pair<std::string, std::uint32_t>>;

// Expected image bytes, written out by hand: little-endian numbers, a text in
// its zero-filled field, the writer's padding to 16 bytes.
inline void put16(Bytes& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8 & 0xFF);
}
inline void put32(Bytes& b, unsigned v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
inline void put_text(Bytes& b, const std::string& s, std::size_t field) {
  Bytes t(field, 0);
  for (std::size_t i = 0; i < s.size() && i < field; ++i) t[i] = static_cast<unsigned char>(s[i]);
  b.insert(b.end(), t.begin(), t.end());
}
inline void pad16(Bytes& b) {
  while (b.size() % 16) b.push_back(0);
}

// The "#define EXT_<name> 0x<address>" lines of an "adresy.h", in file order.
inline Defines defines_of(const std::string& text) {
  Defines out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("#define EXT_", 0) == 0) {
      const auto sp = l.find(' ', 12);
      out.emplace_back(l.substr(12, sp - 12), static_cast<std::uint32_t>(std::stoul(l.substr(sp + 3), nullptr, 16)));
    }
  return out;
}

// An image written by the compiler, read back from its HEX file and its
// "adresy.h".
struct Image {
  Bytes bytes_;
  Defines defines;

  // Intel HEX back to bytes; a type 02 record starts the next 64 KiB page.
  // Data records must follow each other without gaps.
  void load(const std::string& hex_file, const std::string& adresy_file = "adresy.h") {
    bytes_.clear();
    std::istringstream in(read_file(hex_file));
    std::uint32_t page = 0;
    for (std::string l; std::getline(in, l);) {
      const int type = std::stoi(l.substr(7, 2), nullptr, 16);
      if (type == 2) page += 0x10000;
      if (type != 0) continue;
      const std::uint32_t at = page + static_cast<std::uint32_t>(std::stoul(l.substr(3, 4), nullptr, 16));
      EXPECT_EQ(at, bytes_.size()) << l;
      for (int i = 0; i < 16; ++i)
        bytes_.push_back(static_cast<unsigned char>(std::stoi(l.substr(9 + 2 * i, 2), nullptr, 16)));
    }
    defines = defines_of(read_file(adresy_file));
  }
  std::size_t size() const { return bytes_.size(); }

  bool has(const std::string& name) const {
    for (auto& d : defines)
      if (d.first == name) return true;
    return false;
  }
  // The address "adresy.h" gives the block first.
  std::uint32_t at(const std::string& name) const {
    for (auto& d : defines)
      if (d.first == name) return d.second;
    ADD_FAILURE() << "no block " << name;
    return 0;
  }
  Bytes bytes(std::uint32_t address, std::size_t n) const {
    if (address + n > bytes_.size()) {
      ADD_FAILURE() << "image ends before " << address + n;
      return {};
    }
    return Bytes(bytes_.begin() + address, bytes_.begin() + address + n);
  }
  // The first `n` bytes of the block `name`.
  Bytes block(const std::string& name, std::size_t n) const {
    if (!has(name)) {
      ADD_FAILURE() << "no block " << name;
      return {};
    }
    return bytes(at(name), n);
  }
  std::uint32_t u32(std::uint32_t address) const {
    const Bytes b = bytes(address, 4);
    return b.size() < 4 ? 0 : b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
};

// ImageMagick; /usr/bin/convert, whatever else is on the PATH.
inline constexpr const char* kConvert = "/usr/bin/convert";

// Makes `name`.bmp with ImageMagick (24-bit, 40-byte header) and returns its
// pixels as ImageMagick reads them back: red, green, blue, top row first.
inline Bytes magick(const std::string& name, int w, int h, const std::string& draw) {
  const std::string bmp = name + ".bmp";
  const std::string make = std::string(kConvert) + " -size " + std::to_string(w) + "x" + std::to_string(h) + " " +
                           draw + " -type TrueColor BMP3:" + bmp;
  EXPECT_EQ(std::system(make.c_str()), 0) << make;
  EXPECT_EQ(std::system((std::string(kConvert) + " " + bmp + " rgb:" + name + ".rgb").c_str()), 0);
  const Bytes file = read_bytes(bmp);
  EXPECT_TRUE(file.size() > 30 && file[28] == 24 && file[14] == 40) << "not a 24-bit BMP with a 40-byte header";
  Bytes rgb = read_bytes(name + ".rgb");
  EXPECT_EQ(rgb.size(), static_cast<std::size_t>(w) * h * 3);
  return rgb;
}

}  // namespace vxctest
