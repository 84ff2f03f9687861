// Images vxc-dump did not just compile: a file that is no image of this
// format, a corrupt or a truncated one, or an adresy.h of another compile
// gets a message naming what is wrong and where, and exit status 1. No
// change of any byte of an image makes the decoder fail otherwise.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <sstream>

#include "dump/decode.h"
#include "dump/json.h"
#include "dump/report.h"
#include "dumptest.h"
#include "imagefile.h"
#include "objects/listy_obj.h"

namespace {

namespace fs = std::filesystem;
using vxctest::Bytes;

// The demo project compiled once per test, with its image and names.
class DumpErrors : public vxctest::TempDirTest {
 protected:
  // The base SetUp has to run first because it prepares dir_. The image is loaded only after a
  // compile that succeeded, since the outputs do not exist before it.
  void SetUp() override {
    TempDirTest::SetUp();
    fs::copy(fs::path(VXC_EXAMPLES) / "demo", dir_, fs::copy_options::recursive);
    ASSERT_TRUE(vxctest::compile(dir_));
    img_.load("projekt.hex");
  }
  // Loaded before a case spoils anything, so at(name) keeps giving the block addresses of the good
  // compile even when the files on disk no longer do.
  vxctest::Image img_;
};

// Overwrites bytes in place and never changes the file's length. The range is checked before the
// first write. A failed ASSERT only leaves this function, so the test is marked as failed but its
// caller runs on.
void patch(const std::string& file, std::size_t at, std::initializer_list<unsigned char> bytes) {
  std::string data = vxctest::read_file(file);
  ASSERT_LE(at + bytes.size(), data.size());
  for (unsigned char b : bytes) data[at++] = static_cast<char>(b);
  vxctest::write_file(file, data);
}
// kavon.bin holds image address a at offset a - 0x1000.
void patch_image(std::uint32_t address, std::initializer_list<unsigned char> bytes) {
  patch("kavon.bin", address - 0x1000, bytes);
}
void resize(const std::string& file, std::size_t size) { fs::resize_file(file, size); }
std::vector<std::string> hex_lines() {
  std::vector<std::string> lines;
  std::istringstream in(vxctest::read_file("projekt.hex"));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}
void write_hex(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  vxctest::write_file("projekt.hex", text);
}

// One way to spoil the compiled project and what vxc-dump must say about it. The spoil function
// works on files in the current folder and uses the image only to look up where a named block
// lies.
struct Case {
  const char* label;
  std::function<void(const vxctest::Image&)> spoil;
  std::vector<std::string> args;
  std::vector<const char*> message;  // parts of the message, in order; "{name}" is the address of a block
};
// GoogleTest finds this by argument lookup and prints the label for a failed case; without it the
// parameter would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

// Cases that damage projekt.hex need these arguments, because kavon.bin stays intact and is what
// the other cases read. Defined before kCases, whose initializers copy it.
const std::vector<std::string> kHex = {"--hex", "projekt.hex"};

// The numbers are chosen to reach one check each. 1000 bytes is no multiple of 256, while 1024 is
// four whole pages and so gets as far as the blocks, with the image ending at 0x1000 + 1024 =
// 0x1400. In the project record, offset 36 follows a 2-byte number and two 17-byte texts; 0xBD
// there turns 700 (0x02BC) into 701 (0x02BD). Offset 56 is the screen count, where 65 is one over
// the limit, and offset 60 the screen table's address, low byte first.
const Case kCases[] = {
    {"FlashFileMissing", [](const vxctest::Image&) { fs::remove("kavon.bin"); }, {}, {"kavon.bin: cannot be read"}},
    {"FlashFileEmpty", [](const vxctest::Image&) { resize("kavon.bin", 0); }, {}, {"kavon.bin: the file is empty"}},
    {"FlashFileCutInsideAPage", [](const vxctest::Image&) { resize("kavon.bin", 1000); }, {},
     {"kavon.bin: 1000 bytes is not a whole number of 256-byte flash pages"}},
    {"FlashFileCutAtAPage", [](const vxctest::Image&) { resize("kavon.bin", 1024); }, {},
     {"kavon.bin: ", "past the end of the image at 0x00001400", "truncated"}},
    {"FlashFileLongerThanTheImage",
     [](const vxctest::Image&) { vxctest::write_file("kavon.bin", vxctest::read_file("kavon.bin") + std::string(512, '\xFF')); },
     {}, {"kavon.bin: ", "bytes follow the image's last block (the poll list at"}},
    {"NoFlashImage", [](const vxctest::Image&) { vxctest::write_file("kavon.bin", std::string(512, 'x')); }, {},
     {"kavon.bin: no flash image of this format: the project record at 0x00001000 holds the fixed values"}},
    {"ProjectFixedValue", [](const vxctest::Image&) { patch_image(0x1000 + 36, {0xBD}); }, {},
     {"the fixed values 701,64,48,56,8,4095,1023", "where vxc writes 700,64,48,56,8,4095,1023"}},
    {"TooManyScreens", [](const vxctest::Image&) { patch_image(0x1000 + 56, {65}); }, {},
     {"the project record at 0x00001000 gives 65 screens, more than 64"}},
    {"ScreenTableAddress", [](const vxctest::Image&) { patch_image(0x1000 + 60, {0x00, 0x20}); }, {},
     {"gives the screen table at 0x00002000, but with 1 controllers it follows the controller table at 0x00001090"}},
    {"ObjectTablePastTheEnd",
     [](const vxctest::Image& img) { patch_image(img.at("TabEkranow") + 4, {0xF0, 0xFF, 0x0F, 0x00}); }, {},
     {"the object table of screen 0 at 0x000FFFF0", "lies past the end of the image"}},
    {"RecordTypeCode", [](const vxctest::Image& img) { patch_image(img.at("E0L9->Logo"), {1}); }, {},
     {"the record of object 1 of screen 0", "begins with 01 00 00 00, not with type code 2"}},
    {"PollFunction", [](const vxctest::Image& img) { patch_image(img.at("COM_E00"), {5}); }, {},
     {"poll command 0 of screen 0 at ", "has the function code 5, not 3 or 1"}},
    {"PollController", [](const vxctest::Image& img) { patch_image(img.at("COM_E01") + 1, {3}); }, {},
     {"poll command 0 of screen 1", "reads controller 3, but the project has 1"}},
    {"PollOutsideTheArea", [](const vxctest::Image& img) { patch_image(img.at("COM_E02") + 4, {30}); }, {},
     {"poll command 0 of screen 2", "reads 30 registers from 0, outside the controller's area"}},
    {"PictureOverRecord",
     [](const vxctest::Image& img) {
       // Points the picture address, at offset 16 of the bitmap's record, to another object's
       // record. Only the two low bytes are taken from the address and the upper two are set to
       // zero, which is right as long as the block lies below 0x10000.
       const std::uint32_t a = img.at("E0L2->Naglowek");
       patch_image(img.at("E0L9->Logo") + 16, {static_cast<unsigned char>(a), static_cast<unsigned char>(a >> 8), 0, 0});
     },
     {}, {"overlaps the object record at"}},
    {"ListCountOverTheMost",
     [](const vxctest::Image& img) {
       // 16 is the first count over the limit of 15. Using offsetof keeps the patch on the field
       // if the record's layout changes.
       patch_image(img.at("E3L10->StanPompy") + offsetof(MyListBMPRec, liczba), {16});
     },
     {}, {"the LISTA header of <screen 3 object 1> gives 16 entries, more than the 15 a bitmap list holds"}},
    {"ListTablePastTheEnd",
     [](const vxctest::Image& img) {
       // The two offsets add up because the list's address sits in a structure nested in the
       // record. The bytes are 0x000FFFF0, low byte first.
       patch_image(img.at("E3L60->Alarmy") + offsetof(MyListALERTRec, lista) + offsetof(LCDKIT_INFO_LIST, adres),
                   {0xF0, 0xFF, 0x0F, 0x00});
     },
     {}, {"the list table of <screen 3 object 5> at 0x000FFFF0 (76 bytes) lies past the end of the image"}},
    {"ListTableOverPicture",
     [](const vxctest::Image& img) {
       // The address is valid in itself, since it lies inside the image; the case is caught only
       // because a picture already occupies that place.
       const std::uint32_t a = img.at("pompa_off.bmp");
       patch_image(img.at("E3L23->IkonaPompy") + offsetof(MyListICONRec, adres),
                   {static_cast<unsigned char>(a), static_cast<unsigned char>(a >> 8), 0, 0});
     },
     {}, {"the list table of <screen 3 object 2> lies at {pompa_off.bmp}, where a picture lies"}},
    {"HexChecksum",
     [](const vxctest::Image&) {
       auto l = hex_lines();
       // The last character is the low digit of the line's checksum. Swapping in '1' for '0', or
       // '0' for anything else, always changes it and keeps it a hex digit, so the checksum is the
       // only thing wrong.
       l[2].back() = l[2].back() == '0' ? '1' : '0';
       write_hex(l);
     },
     kHex, {"projekt.hex line 3: checksum"}},
    {"HexWithoutEndRecord",
     [](const vxctest::Image&) {
       auto l = hex_lines();
       l.pop_back();
       write_hex(l);
     },
     kHex, {"projekt.hex: no end record (:00000001FF): the file is truncated"}},
    {"HexGap",
     [](const vxctest::Image&) {
       auto l = hex_lines();
       l.erase(l.begin() + 1);
       write_hex(l);
     },
     kHex, {"projekt.hex line 2: data for 0x00000020 where 0x00000010 comes next"}},
    {"HexNotHex",
     [](const vxctest::Image&) {
       auto l = hex_lines();
       l[0] = "hello";
       write_hex(l);
     },
     kHex, {"projekt.hex line 1: not an Intel HEX record"}},
    {"HexBadDigit",
     [](const vxctest::Image&) {
       auto l = hex_lines();
       // Index 12 is column 13. The colon, length, address and type take the first nine
       // characters, so this is the second digit of the second data byte.
       l[4][12] = 'G';
       write_hex(l);
     },
     kHex, {"projekt.hex line 5: not a hex digit in column 13"}},
    {"NamesNotAnAddressList", [](const vxctest::Image&) { vxctest::write_file("adresy.h", "hello\n"); }, {},
     {"adresy.h line 1: not an address list written by vxc"}},
    {"NamesDisagree",
     [](const vxctest::Image&) {
       // The added line gives logo.bmp a second address that contradicts the one vxc wrote.
       vxctest::write_file("adresy.h", vxctest::read_file("adresy.h") + "#define EXT_logo.bmp 0x00002000\n");
     },
     {}, {"logo.bmp at 0x00002000, but line", "gives {logo.bmp}"}},
};

class DumpErrorCases : public DumpErrors, public ::testing::WithParamInterface<Case> {};

// A message part with "{name}" replaced by the address of block `name`.
std::string expand(const std::string& part, const vxctest::Image& img) {
  // Replaces one pair of braces; a part without them comes back unchanged. The name between them
  // must be a block of the image. "0x", eight digits and the closing zero need 11 of the 16
  // characters.
  const auto open = part.find('{'), close = part.find('}');
  if (open == std::string::npos || close == std::string::npos) return part;
  char address[16];
  std::snprintf(address, sizeof address, "0x%08X", img.at(part.substr(open + 1, close - open - 1)));
  return part.substr(0, open) + address + part.substr(close + 1);
}

TEST_P(DumpErrorCases, ClearMessageAndStatus1) {
  // Spoiling comes after SetUp has compiled the project and before the dump reads it.
  GetParam().spoil(img_);
  const vxctest::DumpResult r = vxctest::run_dump(dir_, GetParam().args);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix.
  EXPECT_EQ(r.err.rfind("vxc-dump: ", 0), 0u) << r.err;
  std::size_t at = 0;
  for (const char* text : GetParam().message) {
    const std::string part = expand(text, img_);
    // Each search starts where the previous part was found, which enforces the order of the parts.
    // Once a part is missing, the position is npos and the remaining parts are reported as missing
    // too.
    at = r.err.find(part, at);
    EXPECT_NE(at, std::string::npos) << "missing \"" << part << "\" in " << r.err;
  }
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one message line";
}

// The labels become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Spoilt, DumpErrorCases, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.label); });

// Every byte of the image changed in turn, and the image cut after every
// page: the decoder gives an image or BadInput, and whatever it gives can be
// printed and written as JSON.
TEST_F(DumpErrors, NoChangedOrCutImageBreaksTheDecoder) {
  const dump::Image good = dump::ReadFlashFile("kavon.bin");
  const dump::Names names = dump::ReadNames("adresy.h");
  int decoded = 0, refused = 0;
  // Only BadInput counts as a refusal; any other exception leaves the lambda and fails the test.
  // Printing is inside the try as well, because a decoding that was accepted must also survive
  // every report.
  auto attempt = [&](const dump::Image& img, const dump::Names* n) {
    try {
      const dump::Dump d = dump::Decode(img, n);
      std::ostringstream out;
      dump::PrintListing(out, d);
      dump::PrintMemory(out, d);
      dump::PrintPolls(out, d);
      // A changed byte can make a text invalid UTF-8, on which the JSON writer throws by default;
      // the replace handler substitutes such bytes instead.
      out << dump::ToJson(d).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
      ++decoded;
    } catch (const dump::BadInput&) {
      ++refused;
    }
  };
  // Each byte gets one of three changes; the inside of the bitmap holds
  // only pixels and is left out.
  const std::uint32_t pixels = img_.at("logo.bmp") + 16, pixels_end = img_.at("E0L9->Logo") - 16;
  const unsigned char changes[] = {0x00, 0xFF, 0x80};
  // The bytes are indexed by image address, so the walk starts at the project record at 0x1000.
  for (std::size_t at = 0x1000; at < good.bytes.size(); ++at) {
    if (at >= pixels && at < pixels_end) continue;
    dump::Image img = good;
    // The address picks the change: 0x1000 % 3 is 1, so that byte becomes 0xFF, the next has its
    // top bit flipped and the one after becomes 0x00. Only the flip is certain to differ from the
    // old value.
    const unsigned char v = changes[at % 3];
    img.bytes[at] = v == 0x80 ? img.bytes[at] ^ v : v;
    // Odd addresses are decoded with the names and even ones without. As 2 and 3 share no factor,
    // any six neighbouring addresses pair every change with both ways.
    attempt(img, at % 2 ? &names : nullptr);
  }
  // The first cut leaves nothing from 0x1000 on, not even the project record; each later one keeps
  // one more page.
  for (std::size_t size = 0x1000; size < good.bytes.size(); size += 256) {
    dump::Image img = good;
    img.bytes.resize(size);
    attempt(img, &names);
  }
  // Both outcomes must occur, or the loops would have exercised only one side of the decoder.
  EXPECT_GT(decoded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
