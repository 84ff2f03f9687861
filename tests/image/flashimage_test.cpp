// Flash image converter: "projekt.hex" back into "kavon.bin" from flash
// address 0x1000, in whole 256-byte pages.
#include "image/flashimage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "base/fifoguard.h"
#include "image/hexwriter.h"
#include "image/smallfs.h"
#include "testutil.h"

namespace {

using Bytes = std::vector<unsigned char>;
using FlashTest = vxctest::TempDirTest;

// Image byte at address a: differs between neighbouring bytes and pages.
unsigned char at(std::uint32_t a) { return static_cast<unsigned char>(a ^ (a >> 8) * 13 ^ (a >> 16) * 101); }

// Writes "projekt.hex" holding a parameter sector of `sector_fill` bytes and
// then `size` bytes of the pattern above, as one block.
void write_image(std::uint32_t size, unsigned char sector_fill = 0) {
  PREKOMPIL_KonwertOpen("projekt.hex", 0);
  const Bytes sector(4096, sector_fill);
  PREKOMPIL_Konwert(sector.data(), sector.size(), "SektorParametrow");
  Bytes data(size);
  for (std::uint32_t i = 0; i < size; ++i) data[i] = at(0x1000 + i);
  PREKOMPIL_Konwert(data.data(), data.size(), "Dane");
  PREKOMPIL_KonwertClose();
}

// The pattern from address 0x1000 for `data` bytes, then 0xFF up to `total`.
Bytes expected(std::uint32_t data, std::uint32_t total) {
  Bytes b(total, 0xFF);
  for (std::uint32_t i = 0; i < data; ++i) b[i] = at(0x1000 + i);
  return b;
}

TEST_F(FlashTest, SizesOfTheLastSector) {
  struct {
    std::uint32_t size;    // bytes after the parameter sector
    std::uint32_t padded;  // the block's bytes, padded to 16
    std::uint32_t file;    // whole pages
  } const cases[] = {
      {112, 112, 256},     // only the project record
      {4096, 4096, 4096},  // one full sector, nothing left for the end
      {512, 512, 512},     // two pages, no third
      {8192 + 100, 8192 + 112, 8192 + 256},
      {257, 272, 512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    write_image(c.size);
    EXPECT_EQ(HexToMyBIN(), 1);
    Bytes want = expected(c.padded, c.file);
    for (std::uint32_t i = c.size; i < c.padded; ++i) want[i] = 0;  // the block's own padding
    EXPECT_EQ(vxctest::read_bytes(FLASH_FILE), want);
  }
}

TEST_F(FlashTest, ParameterSectorIsLeftOut) {
  write_image(16, 0xAA);
  ASSERT_EQ(HexToMyBIN(), 1);
  EXPECT_EQ(vxctest::read_bytes(FLASH_FILE), expected(16, 256));
}

TEST_F(FlashTest, DataBeyondTheFirst64KiB) {
  const std::uint32_t size = 0x30000 - 0x1000 + 0x20;  // into the third page
  write_image(size);
  ASSERT_EQ(HexToMyBIN(), 1);
  const Bytes bin = vxctest::read_bytes(FLASH_FILE);
  ASSERT_EQ(bin.size(), size - 0x20 + 256);
  EXPECT_EQ(bin, expected(size, size - 0x20 + 256));
  EXPECT_EQ(bin[0x10000 - 0x1000], at(0x10000));
  EXPECT_EQ(bin[0x20000 - 0x1000], at(0x20000));
}

TEST_F(FlashTest, HandWrittenImage) {
  vxctest::write_file("projekt.hex",
                      ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\n"
                      ":10100000000102030405060708090A0B0C0D0E0F68\n"
                      ":10101000A0A1A2A3A4A5A6A7A8A9AAABACADAEAF58\n"
                      ":00000001FF");
  vxctest::write_file(FLASH_FILE, std::string(10000, 'x'));  // an old image is replaced
  EXPECT_EQ(HexToMyBIN(), 1);
  Bytes want(256, 0xFF);
  for (int i = 0; i < 16; ++i) want[i] = static_cast<unsigned char>(i);
  for (int i = 0; i < 16; ++i) want[16 + i] = static_cast<unsigned char>(0xA0 + i);
  EXPECT_EQ(vxctest::read_bytes(FLASH_FILE), want);
  EXPECT_EQ(console(), "Konwersja HexToBin...OK  \n");
}

TEST_F(FlashTest, FilesThatCannotBeOpened) {
  EXPECT_EQ(HexToMyBIN(), 0);
  EXPECT_EQ(console(), "Konwersja HexToBin...\nERROR - Nie moge otworzyć pliku projekt.hex");

  std::filesystem::remove(FLASH_FILE);
  std::filesystem::create_directory(FLASH_FILE);
  write_image(16);
  EXPECT_EQ(HexToMyBIN(), 0);
  EXPECT_EQ(console(),
            "Konwersja HexToBin...\nERROR - Nie moge otworzyć pliku projekt.hex"
            "Konwersja HexToBin...\nERROR - Nie moge otworzyć pliku kavon.bin");
}

// A conversion that cannot finish says why and leaves no "kavon.bin" (not
// even the one of an earlier run); it never reads on without end, and never
// waits for a writer.
TEST_F(FlashTest, AConversionThatCannotFinishLeavesNoImage) {
  namespace fs = std::filesystem;
  const std::string kStart = "Konwersja HexToBin...";
  const std::string kNoHex = "\nERROR - Nie moge otworzyć pliku projekt.hex";
  // A full file system of the test's own for the image that takes no byte.
  const vxctest::SmallFs small(dir_ / "maly");
  const bool full = small.mounted() && small.fill();
  struct {
    const char* what;
    std::function<void()> setup;
    std::string message;
  } const cases[] = {
      {"kavon.bin takes no byte",
       [] {
         write_image(5000);
         fs::remove(FLASH_FILE);
         vxctest::write_file("maly/kavon.bin", "");  // a link to nothing would be replaced
         fs::create_symlink("maly/kavon.bin", FLASH_FILE);
       },
       "\nERROR - blad zapisu pliku kavon.bin: No space left on device"},
      {"projekt.hex is a device without end", [] { fs::create_symlink("/dev/zero", "projekt.hex"); }, kNoHex},
      {"projekt.hex is a FIFO", [] { ASSERT_EQ(::mkfifo("projekt.hex", 0600), 0); }, kNoHex},
      {"projekt.hex is a folder", [] { fs::create_directory("projekt.hex"); }, kNoHex},
      {"projekt.hex is cut short",
       [] {
         write_image(5000);
         std::string hex = vxctest::read_file("projekt.hex");
         vxctest::write_file("projekt.hex", hex.substr(0, hex.size() - 11));
       },
       "\nERROR - blad odczytu pliku projekt.hex: brak rekordu konca"},
  };
  struct stat zero {};
  ASSERT_EQ(::stat("/dev/zero", &zero), 0);
  ASSERT_TRUE(S_ISCHR(zero.st_mode));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!full && c.message.find("No space") != std::string::npos) continue;  // mounting not allowed here
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path() != small.path()) fs::remove_all(entry.path());
    vxctest::write_file(FLASH_FILE, "obraz z poprzedniej kompilacji");
    c.setup();
    const std::string before = console();
    {
      std::optional<vxctest::FifoGuard> guard;
      if (fs::is_fifo(fs::symlink_status("projekt.hex"))) guard.emplace("projekt.hex");
      EXPECT_EQ(HexToMyBIN(), 0);
    }
    EXPECT_EQ(console().substr(before.size()), kStart + c.message);
    EXPECT_FALSE(fs::exists(fs::symlink_status(FLASH_FILE)));
    for (const auto& e : fs::recursive_directory_iterator(dir_)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
  ASSERT_EQ(::stat("/dev/zero", &zero), 0);
  EXPECT_TRUE(S_ISCHR(zero.st_mode));
}

// A line too short for a record (here an empty one) adds nothing; it does not
// repeat the record before it.
TEST_F(FlashTest, AShortLineAddsNothing) {
  vxctest::write_file("projekt.hex",
                      ":10100000000102030405060708090A0B0C0D0E0F68\n"
                      "\n"
                      ":\n"
                      ":10101000A0A1A2A3A4A5A6A7A8A9AAABACADAEAF58\n"
                      ":00000001FF");
  ASSERT_EQ(HexToMyBIN(), 1);
  Bytes want(256, 0xFF);
  for (int i = 0; i < 16; ++i) want[i] = static_cast<unsigned char>(i);
  for (int i = 0; i < 16; ++i) want[16 + i] = static_cast<unsigned char>(0xA0 + i);
  EXPECT_EQ(vxctest::read_bytes(FLASH_FILE), want);
}

// Digits are decoded as MYKOMP_StrHexToBin decodes them, for every pair of
// characters a line can hold (lower case and other bytes too), in lines that
// lie across the converter's reading blocks. A line longer than 63
// characters goes on as the next line, whose first character is skipped
// like a ":". A zero byte ends a line as a text: the record's other bytes
// are zeros.
TEST_F(FlashTest, EveryCharacterPairIsDecodedAsStrHexToBin) {
  std::string chars;
  for (int c = 1; c < 256; ++c)
    if (c != '\n') chars += static_cast<char>(c);
  std::string pairs;
  for (char a : chars)
    for (char b : chars) pairs += std::string{a, b};
  pairs.resize((pairs.size() + 31) / 32 * 32, '7');

  std::string hex;
  Bytes want;
  auto decode = [&want](const std::string& digits) {
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) want.push_back(MYKOMP_StrHexToBin(digits.c_str() + i));
  };
  const std::string cut = std::string(":10100000A1B2C3") + '\0' + "D4E5F60718293A4B5C6D7E8F901A2B3C00\n";
  auto add_cut = [&] {
    hex += cut;
    want.insert(want.end(), {0xA1, 0xB2, 0xC3});
    want.insert(want.end(), 13, 0);
  };
  add_cut();
  for (std::size_t at = 0; at < pairs.size(); at += 32) {
    const std::string data = pairs.substr(at, 32);
    hex += ":10100000" + data + "00\n";  // the checksum is not checked
    decode(data);
    if (at == 32 * 3000) add_cut();
  }
  // 63 characters, then the rest from its second character on; each part is
  // a data record of its own, the first with five bytes more than it uses.
  const std::string first = "0123456789ABCDEFFEDCBA9876543210";
  const std::string second = "00112233445566778899AABBCCDDEEFF";
  hex += ":10100000" + first + std::string(22, '5') + "Z10200000" + second + "00\n";
  decode(first);
  decode(second);
  hex += ":00000001FF";
  vxctest::write_file("projekt.hex", hex);

  ASSERT_EQ(HexToMyBIN(), 1);
  want.resize((want.size() + 255) / 256 * 256, 0xFF);
  EXPECT_EQ(vxctest::read_bytes(FLASH_FILE), want);
}

TEST_F(FlashTest, HexDigits) {
  struct {
    const char* text;
    int value;
  } const cases[] = {{"00", 0}, {"09", 9}, {"0A", 10}, {"10", 16}, {"9F", 0x9F}, {"A5", 0xA5}, {"FF", 255}};
  for (const auto& c : cases) EXPECT_EQ(MYKOMP_StrHexToBin(c.text), c.value) << c.text;
}

}  // namespace
