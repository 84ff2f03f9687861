// Exports for standard tools: an image past 1 MiB, whose own page records
// standard tools misread, exported as standard Intel HEX and converted back
// by objcopy; adresy.h exported as a header that gcc accepts with warnings as
// errors.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "dump/export.h"
#include "dump/names.h"
#include "dumptest.h"
#include "imagefile.h"

namespace {

using vxctest::Json;
namespace fs = std::filesystem;

class DumpExport : public vxctest::TempDirTest {};

// Three full-screen pictures: 3 x 460800 bytes, so the image runs to page
// 0x15, past the 16th page record where the compiler's digits stop matching
// the standard ones.
void big_project(const fs::path& dir) {
  vxctest::write_file(dir / "projekt.txt",
                      "ID=1\nNAZWA=Duzy\nWERSJA=1\nPASS1=0\nPASS2=0\nPASS3=0\nKOLOR_TLO=0,0,0\n"
                      "KOLOR_SYS=255,255,255\nEKRANY=1\nSTER=0\nCOM_DATA=8n1\nCOM_V=9600\n");
  std::string screen;
  for (int k = 0; k < 3; ++k) {
    vxctest::write_bmp(dir / ("p" + std::to_string(k) + ".bmp"), 480, 320, [k](int x, int y) {
      return static_cast<std::uint32_t>((x + 7 * k) & 0xFF) | static_cast<std::uint32_t>(y & 0xFF) << 8 |
             static_cast<std::uint32_t>((x * y + k) & 0xFF) << 16;
    });
    screen += "<Obraz" + std::to_string(k) + ">\nTYP=BMP\nX=0\nY=0\nW=480\nH=320\nROWNAJ=do lewej\nBMP=p" +
              std::to_string(k) + "\nSTER=8\n</>\n";
  }
  vxctest::write_file(dir / "ekran0.txt", screen);
}

TEST_F(DumpExport, IntelHexPastOneMebibyteReadsBackThroughObjcopy) {
  big_project(dir_);
  ASSERT_TRUE(vxctest::compile(dir_));
  vxctest::Image img;
  img.load("projekt.hex");
  ASSERT_GT(img.size(), 0x150000u) << "the image must reach past the 16th page";

  const vxctest::DumpResult r = vxctest::run_dump(dir_, {"--ihex", "standard.hex"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "") << "an export alone prints nothing";
  ASSERT_EQ(std::system("objcopy -I ihex -O binary standard.hex standard.bin"), 0);
  EXPECT_TRUE(vxctest::read_bytes("standard.bin") == img.bytes(0, img.size())) << "objcopy reads other bytes";

  // The compiler's own HEX file, read by its page records, is the same image
  // as kavon.bin.
  Json from_bin = vxctest::dump_json(dir_), from_hex = vxctest::dump_json(dir_, {"--hex", "projekt.hex"});
  from_bin.erase("source");
  from_hex.erase("source");
  EXPECT_EQ(from_bin, from_hex);
  EXPECT_EQ(from_bin["image"]["size"], img.size());
  const Json& pictures = from_bin["memory"]["screens"][0]["pictures"];
  EXPECT_EQ(pictures["data"], 3 * 460800);
}

TEST_F(DumpExport, StandardHexExportIsReadBackAsTheSameImage) {
  vxctest::copy_fixture("controls", dir_);
  ASSERT_TRUE(vxctest::compile(dir_));
  ASSERT_EQ(vxctest::run_dump(dir_, {"--ihex", "standard.hex"}).status, 0);
  Json a = vxctest::dump_json(dir_), b = vxctest::dump_json(dir_, {"--hex", "standard.hex"});
  a.erase("source");
  b.erase("source");
  EXPECT_EQ(a, b);
}

// An output named on the command line that is a link is replaced by the
// file, never written through: the file it points at stays as it was. A
// link to a character device (/dev/stdout, /dev/null) is written in place.
TEST_F(DumpExport, ALinkAtAnOutputIsReplacedNotFollowed) {
  vxctest::copy_fixture("controls", dir_);
  ASSERT_TRUE(vxctest::compile(dir_));
  fs::create_directories(dir_ / "out");
  vxctest::write_file(dir_ / "cudzy.dat", "cudzy");
  fs::create_symlink("../cudzy.dat", dir_ / "out" / "image.hex");
  fs::create_symlink("../cudzy.dat", dir_ / "out" / "adresy_c.h");
  fs::create_symlink("/dev/null", dir_ / "out" / "null.hex");
  for (const char* option : {"--ihex", "--c-header"}) {
    const std::string file = std::string("out/") + (option == std::string("--ihex") ? "image.hex" : "adresy_c.h");
    const vxctest::DumpResult r = vxctest::run_dump(dir_, {option, file});
    ASSERT_EQ(r.status, 0) << option << ": " << r.err;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / file))) << option;
  }
  EXPECT_EQ(vxctest::read_file(dir_ / "cudzy.dat"), "cudzy");
  EXPECT_EQ(vxctest::run_dump(dir_, {"--ihex", "out/null.hex"}).status, 0);
  EXPECT_TRUE(fs::is_symlink(dir_ / "out" / "null.hex"));
  const vxctest::DumpResult r = vxctest::run_dump(dir_, {"--ihex", "out/"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("out/: cannot be written (Is a directory)"), std::string::npos) << r.err;
}

// The header of a compiled project: every block of adresy.h as a macro with
// its address, accepted by gcc.
TEST_F(DumpExport, CHeaderOfAProjectCompiles) {
  vxctest::copy_fixture("controls", dir_);
  ASSERT_TRUE(vxctest::compile(dir_));
  const vxctest::DumpResult r = vxctest::run_dump(dir_, {"--c-header", "adresy_c.h"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::system("gcc -x c -fsyntax-only -Wall -Werror adresy_c.h"), 0);

  std::map<std::string, std::string> macros;
  std::istringstream in(vxctest::read_file("adresy_c.h"));
  for (std::string l; std::getline(in, l);)
    if (l.rfind("#define EXT_", 0) == 0) {
      std::istringstream words(l.substr(8));
      std::string name, value;
      words >> name >> value;
      macros[name] = value;
    }
  const vxctest::Defines defines = vxctest::defines_of(vxctest::read_file("adresy.h"));
  for (const auto& [name, address] : defines) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", address);
    EXPECT_EQ(macros[dump::MacroName(name)], hex) << name;
  }
  EXPECT_EQ(macros["EXT_E0L21_Temp"], macros[dump::MacroName("E0L21->Temp")]);
  EXPECT_TRUE(macros.count("EXT_pompa_ico"));
  EXPECT_TRUE(macros.count("EXT_ekran0_txt"));
}

// Names no C identifier can be: blanks, letters beyond ASCII, comment and
// trigraph characters, a trailing backslash, names that come out the same.
TEST_F(DumpExport, CHeaderMakesEveryNameAMacro) {
  vxctest::write_file("adresy.h",
                      "Konwerter Array C to HEX file  -  wersja 1.11 22081023 \n\nFile: projekt.hex\n\n"
                      "-------------------\n"
                      "#define EXT_a-b.bmp 0x00001100\n"
                      "#define EXT_a_b.bmp 0x00001200\n"
                      "#define EXT_E0L2->Zaw\xC3\xB3r 1 0x00001300\n"
                      "#define EXT_E0L9->x*/y?" "?/ 0x00001400\n"
                      "#define EXT_E0L12->back\\ 0x00001500\n"
                      "#define EXT_a-b.bmp 0x00001100\n");
  const dump::Names names = dump::ReadNames("adresy.h");
  std::ostringstream header;
  dump::WriteCHeader(header, names);
  vxctest::write_file("names.h", header.str());
  vxctest::write_file("use.c",
                      "#include \"names.h\"\n"
                      "_Static_assert(EXT_a_b_bmp == 0x1100, \"first\");\n"
                      "_Static_assert(EXT_a_b_bmp_2 == 0x1200, \"second of the same macro\");\n"
                      "_Static_assert(EXT_E0L2_Zaw__r_1 == 0x1300, \"blank and letters beyond ASCII\");\n"
                      "_Static_assert(EXT_E0L9_x__y___ == 0x1400, \"comment and trigraph characters\");\n"
                      "_Static_assert(EXT_E0L12_back_ == 0x1500, \"backslash\");\n"
                      "int main(void) { return 0; }\n");
  EXPECT_EQ(std::system("gcc -std=c11 -trigraphs -fsyntax-only -Wall -Werror use.c"), 0) << header.str();
  EXPECT_NE(header.str().find("/* a-b.bmp */"), std::string::npos);
  EXPECT_EQ(header.str().find("#define EXT_a_b_bmp_3"), std::string::npos) << "a repeated line is one block";
}

}  // namespace
