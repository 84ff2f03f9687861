// Bitmap and icon objects: small screens compiled in one emission pass and
// read back from the image, and a whole project compiled by the vxc binary
// whose pictures reach past the first 64 KiB page.
#include "objects/obrazy.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "image/hexwriter.h"
#include "objects/ekran.h"
#include "source/projekt.h"
#include "imagefile.h"
#include "testutil.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Strings = std::vector<std::string>;
using vxctest::read_bytes;
using vxctest::read_file;
using vxctest::write_file;

using vxctest::magick;

// The bitmap block of a whole picture: its pixels as blue, green, red.
Bytes bgr(const Bytes& rgb) {
  Bytes out;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) out.insert(out.end(), {rgb[i + 2], rgb[i + 1], rgb[i]});
  return out;
}

// The icon mask of a whole picture: a set bit for every pixel but pure white.
Bytes mask(const Bytes& rgb, int w, int h) {
  const int line = (w + 7) / 8;
  Bytes out(static_cast<std::size_t>(line) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      if (!(p[0] == 255 && p[1] == 255 && p[2] == 255)) out[y * line + x / 8] |= 0x80 >> (x % 8);
    }
  return out;
}

// One object block: header, TYP= line, the parameter lines of `body`, end.
std::string obj(const std::string& name, const std::string& type, const std::string& body) {
  return "<" + name + ">\nTYP=" + type + "\n" + body + "</>\n";
}

std::string error(int line, const std::string& text) {
  return "ERROR(ekran=0, linia=" + std::to_string(line) + "): " + text;
}

using vxctest::defines_of;

class ObrazyTest : public vxctest::TempDirTest, public vxctest::Image {
 protected:
  // Compiles "ekran<i>.txt" for each text, in one emission pass as the
  // driver runs it after the project file, and reads the image back.
  void compile(const Strings& screens, int controllers = 1) {
    MyProjekt.ekrany = static_cast<std::uint16_t>(screens.size());
    MyProjekt.sterowniki = static_cast<std::uint16_t>(controllers);
    PREKOMPIL_KonwertOpen("t.hex", 1);
    for (std::size_t i = 0; i < screens.size(); ++i) {
      const std::string name = "ekran" + std::to_string(i) + ".txt";
      write_file(name, screens[i]);
      KOMPIL_NrEkranu = KOMPIL_IdEkranu = static_cast<std::int32_t>(i);
      EXPECT_EQ(ReadEkranFile(name.c_str()), 1);
    }
    PREKOMPIL_KonwertClose();
    load("t.hex", ADRESY_FILE);
  }
};

// Both records worked out field by field. The bitmap object declares a size
// other than its file's: the warning is given, the record keeps the declared
// size, the block holds the file's. Each picture lies right before the record
// of the object that shows it.
TEST_F(ObrazyTest, RecordsFieldByField) {
  magick("p", 16, 8, "xc:white -fill black -draw 'rectangle 2,1 9,6'");
  compile({obj("Obraz", "BMP", "X=12\nY=34\nW=20\nH=10\nROWNAJ=do prawej\nBMP=p\nSTER=8\n") +
           obj("Ikona", "IKONA", "X=480\nY=320\nW=16\nH=8\nROWNAJ=centralnie\nKOLOR=1,2,3\nIKONA=p\nSTER=0\n")});
  // ekran0.txt: 2 entries (16 bytes) at 0; p.bmp 16 x 8 x 3 = 384 bytes at
  // 0x10; the bitmap record at 0x190; p.ico 2 x 8 bytes at 0x1B0; the icon
  // record at 0x1C0.
  EXPECT_EQ(at("p.bmp"), 0x10u);
  EXPECT_EQ(at("E0L1->Obraz"), 0x190u);
  EXPECT_EQ(at("p.ico"), 0x1B0u);
  EXPECT_EQ(at("E0L11->Ikona"), 0x1C0u);
  EXPECT_EQ(bytes(0x190, 28), (Bytes{2,    0,    0,    0,            // typ, -, rezerwa
                                     12,   0,    34,   0,            // x, y
                                     1,    0,    20,   0, 10, 0,     // rownaj "do prawej", -, w, h as declared
                                     0,    0,    0x10, 0, 0,  0,     // -, adres of p.bmp
                                     8,    0,                        // ster, -
                                     0xFF, 0xFF, 0,    0, 0,  0}));  // no condition
  EXPECT_EQ(bytes(0x1C0, 32), (Bytes{3,    0,    0,    0,            // typ, -, rezerwa
                                     0xE0, 0x01, 0x40, 0x01,         // x 480, y 320
                                     2,    0,    16,   0,    8, 0,   // rownaj "centralnie", -, w, h
                                     0,    0,    0xB0, 0x01, 0, 0,   // -, adres of p.ico
                                     3,    2,    1,                  // kolor blue, green, red
                                     0,                              // ster
                                     0xFF, 0xFF, 0,    0,    0, 0,   // no condition
                                     0,    0}));
  // Rectangle x 2..9, rows 1..6.
  EXPECT_EQ(bytes(0x1B0, 16),
            (Bytes{0, 0, 0x3F, 0xC0, 0x3F, 0xC0, 0x3F, 0xC0, 0x3F, 0xC0, 0x3F, 0xC0, 0x3F, 0xC0, 0, 0}));
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(warnings(), Strings{"WARNING(ekran=0, linia=8): E0L1->Obraz - niezgodny rozmiar obrazu BMP p.bmp\n"});
}

// The full screen is accepted; its picture block takes the whole screen.
TEST_F(ObrazyTest, FullScreenAccepted) {
  const Bytes rgb = magick("p", 480, 320, "-seed 4 xc: +noise Random -threshold 40%");
  compile({obj("Obraz", "BMP", "X=0\nY=0\nW=480\nH=320\nROWNAJ=do lewej\nBMP=p\nSTER=0\n") +
           obj("Ikona", "IKONA", "X=0\nY=0\nW=480\nH=320\nROWNAJ=do lewej\nKOLOR=0,0,0\nIKONA=p\nSTER=0\n")});
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(warnings().empty());
  EXPECT_EQ(bytes(at("E0L1->Obraz") + 4, 10), (Bytes{0, 0, 0, 0, 0, 0, 0xE0, 0x01, 0x40, 0x01}));
  EXPECT_EQ(bytes(at("E0L11->Ikona") + 4, 10), (Bytes{0, 0, 0, 0, 0, 0, 0xE0, 0x01, 0x40, 0x01}));
  EXPECT_EQ(bytes(at("p.bmp"), 460800), bgr(rgb));
  EXPECT_EQ(bytes(at("p.ico"), 60 * 320), mask(rgb, 480, 320));
  EXPECT_EQ(at("E0L1->Obraz"), at("p.bmp") + 460800);
  EXPECT_EQ(at("E0L11->Ikona"), at("p.ico") + 60 * 320);
}

// A rejected object leaves no record. The sizes are checked before the
// picture line is reached; a picture already converted stays in the image.
TEST_F(ObrazyTest, RejectedObjects) {
  struct Case {
    const char* type;
    const char* body;
    int line;
    std::string text;
    bool picture;
  } cases[] = {
      {"BMP", "X=0\nY=0\nW=0\nH=8\nROWNAJ=do lewej\nBMP=p\nSTER=0\n", 5,
       "E0L1->Obraz - niepoprawna szerokosc W=1...480\n", false},
      {"BMP", "X=0\nY=0\nW=16\nH=0\nROWNAJ=do lewej\nBMP=p\nSTER=0\n", 6,
       "E0L1->Obraz - niepoprawna wysokosc H=1...320\n", false},
      {"IKONA", "X=0\nY=0\nW=0\nH=8\nROWNAJ=do lewej\nKOLOR=0,0,0\nIKONA=p\nSTER=0\n", 5,
       "E0L1->Obraz - niepoprawna szerokosc W=1...480\n", false},
      {"IKONA", "X=0\nY=0\nW=16\nH=0\nROWNAJ=do lewej\nKOLOR=0,0,0\nIKONA=p\nSTER=0\n", 6,
       "E0L1->Obraz - niepoprawna wysokosc H=1...320\n", false},
      {"BMP", "X=0\nY=0\nW=481\nH=8\nROWNAJ=do lewej\nBMP=p\nSTER=0\n", 5,
       "E0L1->Obraz - niepoprawna szerokosc W=1...480\n", false},
      {"IKONA", "X=0\nY=0\nW=16\nH=321\nROWNAJ=do lewej\nKOLOR=0,0,0\nIKONA=p\nSTER=0\n", 6,
       "E0L1->Obraz - niepoprawna wysokosc H=1...320\n", false},
      // The block ends right after the picture line.
      {"BMP", "X=0\nY=0\nW=16\nH=8\nROWNAJ=do lewej\nBMP=p\n", 9, "E0L1->Obraz - brak parametrow w pliku E0L1->Obraz\n",
       true},
      {"IKONA", "X=0\nY=0\nW=16\nH=8\nROWNAJ=do lewej\nKOLOR=0,0,0\nIKONA=p\n", 10,
       "E0L1->Obraz - brak parametrow w pliku E0L1->Obraz\n", true},
      {"BMP", "X=0\nY=0\nW=16\nH=8\nROWNAJ=do lewej\nBMP=p\nSTER=1\n", 9,
       "E0L1->Obraz - niepoprawne numer sterownika 1 ?   0 < STER < 1\n", true},
  };
  magick("p", 16, 8, "xc:red");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + ": " + c.text);
    RAPORT_Reset();
    compile({obj("Obraz", c.type, c.body)});
    EXPECT_EQ(errors(), Strings{error(c.line, c.text)});
    EXPECT_FALSE(has("E0L1->Obraz"));
    EXPECT_EQ(has(std::string("p.") + (c.type == std::string("BMP") ? "bmp" : "ico")), c.picture);
  }
}

// A file shown by several objects, on one screen or on two, is stored once
// and all records point at it, whatever size each object declares; the same
// file shown as an icon is a block of its own, made from the same pixels.
TEST_F(ObrazyTest, OneFileManyObjects) {
  const Bytes rgb = magick("p", 8, 4, "-seed 9 xc: +noise Random -fill white -draw 'point 1,1'");
  const std::string body = "X=0\nY=0\nW=8\nH=4\nROWNAJ=do lewej\nBMP=p\nSTER=0\n";
  compile({obj("Aa", "BMP", body) + obj("Bb", "BMP", "X=0\nY=0\nW=4\nH=2\nROWNAJ=do lewej\nBMP=p\nSTER=0\n") +
               obj("Cc", "IKONA", "X=0\nY=0\nW=8\nH=4\nROWNAJ=do lewej\nKOLOR=0,0,0\nIKONA=p\nSTER=0\n"),
           obj("Dd", "BMP", body)});
  // ekran0.txt (3 entries, 24 bytes) at 0, p.bmp (96 bytes) at 0x20, Aa at
  // 0x80, Bb at 0xA0, p.ico (4 bytes) at 0xC0, Cc at 0xD0, the empty COM_E00
  // and ekran1.txt (8 bytes) at 0xF0, Dd at 0x100.
  const std::uint32_t p = at("p.bmp");
  EXPECT_EQ(p, 0x20u);
  EXPECT_EQ(at("E0L1->Aa"), 0x80u);
  EXPECT_EQ(at("E0L11->Bb"), 0xA0u);
  EXPECT_EQ(at("p.ico"), 0xC0u);
  EXPECT_EQ(at("E0L21->Cc"), 0xD0u);
  EXPECT_EQ(at("E1L1->Dd"), 0x100u);
  EXPECT_EQ(size(), 0x120u);
  for (const char* name : {"E0L1->Aa", "E0L11->Bb", "E1L1->Dd"}) EXPECT_EQ(u32(at(name) + 16), p) << name;
  EXPECT_EQ(u32(at("E0L21->Cc") + 16), 0xC0u);
  EXPECT_EQ(bytes(p, 96), bgr(rgb));
  EXPECT_EQ(bytes(0xC0, 4), mask(rgb, 8, 4));
  int repeats = 0;  // the writer repeats the first address for each object
  for (auto& [name, address] : defines) {
    if (name != "p.bmp") continue;
    ++repeats;
    EXPECT_EQ(address, p);
  }
  EXPECT_EQ(repeats, 3);
  EXPECT_TRUE(errors().empty());
}

// Without its picture the object is still emitted; its address is where the
// block would have started, so the record itself lies there.
TEST_F(ObrazyTest, MissingFileKeepsObject) {
  struct Case {
    const char* type;
    const char* body;
    int line;
  } cases[] = {
      {"BMP", "X=0\nY=0\nW=16\nH=8\nROWNAJ=do lewej\nBMP=brak\nSTER=0\n", 8},
      {"IKONA", "X=0\nY=0\nW=16\nH=8\nROWNAJ=do lewej\nKOLOR=0,0,0\nIKONA=brak\nSTER=0\n", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    RAPORT_Reset();
    compile({obj("Obraz", c.type, c.body)});
    EXPECT_EQ(errors(), Strings{error(c.line, "nie udalo sie otworzyc pliku brak.bmp\n")});
    const std::uint32_t record = at("E0L1->Obraz");
    EXPECT_EQ(record, 0x10u);
    EXPECT_EQ(u32(record + 16), record);
  }
}

// The block name is the base name and its extension: up to 31 characters
// are stored, a longer name is refused by the writer. A picture line without
// its key names no file, never the file of the object before it.
TEST_F(ObrazyTest, PictureNames) {
  const std::string name27(27, 'n'), name28(28, 'm');
  magick("p", 2, 2, "xc:red");
  magick(name27, 2, 2, "xc:red");
  magick(name28, 2, 2, "xc:red");
  const auto bmp = [](const std::string& line) {
    return "X=0\nY=0\nW=2\nH=2\nROWNAJ=do lewej\n" + line + "\nSTER=0\n";
  };
  compile({obj("Aa", "BMP", bmp("BMP=p")) + obj("Bb", "BMP", bmp("OBRAZ=p")) + obj("Cc", "BMP", bmp("BMP=" + name27)) +
           obj("Dd", "BMP", bmp("BMP=" + name28))});
  EXPECT_EQ(errors(), (Strings{error(18, "E0L11->Bb (L=18) - brak definicji BMP=\n"),
                               error(18, "nie udalo sie otworzyc pliku .bmp\n"),
                               error(38, name28 + ".bmp - zbyt dluga nazwa bloku MAX=31\n")}));
  for (const char* object : {"E0L11->Bb", "E0L31->Dd"}) EXPECT_EQ(u32(at(object) + 16), at(object)) << object;
  EXPECT_EQ(u32(at("E0L21->Cc") + 16), at(name27 + ".bmp"));
  EXPECT_EQ(at("E0L21->Cc"), at(name27 + ".bmp") + 16);
}

// A project compiled by the vxc binary, checked in "kavon.bin" (the image
// from 0x1000 on): pictures past the first 64 KiB page, records, tables.
class PicturesProjectTest : public vxctest::TempDirTest {};

TEST_F(PicturesProjectTest, BigBitmapIconAndPassword) {
  vxctest::copy_fixture("pictures", dir_);
  const Bytes duzy = magick("duzy", 200, 120, "-seed 7 xc: +noise Random");
  const Bytes ikona = magick(
      "ikona", 16, 16, "xc:white -fill black -draw 'rectangle 3,2 12,13' -fill 'rgb(255,255,254)' -draw 'point 0,15'");
  const vxctest::RunResult run = vxctest::run_vxc(dir_);
  ASSERT_EQ(run.status, 0);
  ASSERT_NE(run.out.find(":)  Kompliacja zakonczona powodzeniem\n\nWARNING=0\nERROR=0\n"), std::string::npos)
      << run.out;

  // Image layout: the screen table (16 bytes) at 0x1070, ekran0.txt (3
  // entries) at 0x1080, duzy.bmp (200 x 120 x 3 = 72000 bytes) at 0x10A0,
  // the bitmap record at 0x129E0, ikona.ico (32 bytes) at 0x12A00, the icon
  // record at 0x12A20, ikona.bmp (16 x 16 x 3 = 768 bytes) at 0x12A40 for
  // both pictures of the password object, its record at 0x12D40, the empty
  // poll list at 0x12D60, the end of the image.
  const std::map<std::string, std::uint32_t> expected = {
      {"TabEkranow", 0x1070},  {"ekran0.txt", 0x1080},    {"duzy.bmp", 0x10A0},
      {"E0L2->Duzy", 0x129E0}, {"ikona.ico", 0x12A00},    {"E0L12->Ikona", 0x12A20},
      {"ikona.bmp", 0x12A40},  {"E0L23->Haslo", 0x12D40}, {"COM_E00", 0x12D60}};
  std::set<std::string> found;
  for (auto& [name, address] : defines_of(read_file("adresy.h"))) {
    if (!expected.count(name)) continue;
    found.insert(name);
    EXPECT_EQ(address, expected.at(name)) << name;
  }
  EXPECT_EQ(found.size(), expected.size());

  const Bytes bin = read_bytes("kavon.bin");
  ASSERT_EQ(bin.size(), (0x12D60u - 4096 + 255) / 256 * 256);
  const auto flash = [&](std::uint32_t address, std::size_t n) {
    return Bytes(bin.begin() + (address - 0x1000), bin.begin() + (address - 0x1000) + n);
  };
  EXPECT_EQ(flash(0x1070, 16), (Bytes{3, 0, 0, 0, 0x80, 0x10, 0, 0,        // 3 objects, their table
                                      0, 0, 0, 0, 0x60, 0x2D, 0x01, 0}));  // no polls, at COM_E00
  EXPECT_EQ(flash(0x1080, 24), (Bytes{2,  0, 0, 0, 0xE0, 0x29, 0x01, 0,    //
                                      3,  0, 0, 0, 0x20, 0x2A, 0x01, 0,    //
                                      10, 0, 0, 0, 0x40, 0x2D, 0x01, 0}));
  EXPECT_EQ(flash(0x10A0, 72000), bgr(duzy));
  EXPECT_EQ(flash(0x129E0, 28), (Bytes{2,    0,    0,    0,             // typ, -, rezerwa
                                       10,   0,    20,   0,             // x, y
                                       2,    0,    200,  0,    120, 0,  // rownaj "centralnie", -, w, h
                                       0,    0,    0xA0, 0x10, 0,   0,  // -, adres of duzy.bmp
                                       8,    0,                         // ster, -
                                       0xFF, 0xFF, 0,    0,    0,   0}));
  EXPECT_EQ(flash(0x12A00, 32), mask(ikona, 16, 16));
  EXPECT_EQ(flash(0x12A02, 4), (Bytes{0, 0, 0x1F, 0xF8}));   // rows 1 and 2: the rectangle x 3..12 from row 2
  EXPECT_EQ(flash(0x12A1E, 2), (Bytes{0x80, 0}));            // the almost white pixel of the last row
  EXPECT_EQ(flash(0x12A20, 32), (Bytes{3,    0,    0,    0,  // typ, -, rezerwa
                                       0x2C, 0x01, 40,   0,  // x 300, y 40
                                       1,    0,    16,   0,    16,   0,  // rownaj "do prawej", -, w, h
                                       0,    0,    0x00, 0x2A, 0x01, 0,  // -, adres of ikona.ico
                                       0,    128,  255,                  // kolor 255,128,0 as blue, green, red
                                       8,                                // ster
                                       0xFF, 0xFF, 0,    0,    0,    0, 0, 0}));
  EXPECT_EQ(flash(0x12A40, 768), bgr(ikona));
  EXPECT_EQ(flash(0x12D40, 28), (Bytes{10,   0,    0,    0,              // typ, -, rezerwa
                                       0x90, 0x01, 200,  0,              // x 400, y 200
                                       0,    0,    16,   0,    16,   0,  // rownaj "do lewej", -, w, h
                                       0,    0,    0x40, 0x2A, 0x01, 0,  // -, adres_on: ikona.bmp
                                       0x40, 0x2A, 0x01, 0,              // adres_off: the same block
                                       0,    0,    0,    0}));
}

}  // namespace
