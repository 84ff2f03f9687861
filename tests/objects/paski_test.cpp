// Title bar, password object and signal bar: small screens compiled in one
// emission pass and read back from the image.
#include "objects/paski.h"

#include <cstdint>
#include <cstdlib>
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
using vxctest::read_file;
using vxctest::write_file;

// One object block: header, TYP= line, the parameter lines of `body`, end.
std::string obj(const std::string& name, const std::string& type, const std::string& body) {
  return "<" + name + ">\nTYP=" + type + "\n" + body + "</>\n";
}

std::string error(int line, const std::string& text) {
  return "ERROR(ekran=0, linia=" + std::to_string(line) + "): " + text;
}

// A 24-bit picture of one colour made by ImageMagick.
void picture(const std::string& name, int w, int h, const std::string& colour) {
  const std::string make = "/usr/bin/convert -size " + std::to_string(w) + "x" + std::to_string(h) + " xc:" + colour +
                           " -type TrueColor BMP3:" + name + ".bmp";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
}

class PaskiTest : public vxctest::TempDirTest, public vxctest::Image {
 protected:
  // Compiles "ekran0.txt" in one emission pass, as the driver runs it after
  // a project file of `screens` screens and 1 controller.
  void compile(const std::string& screen, int screens = 1) {
    MyProjekt.ekrany = static_cast<std::uint16_t>(screens);
    MyProjekt.sterowniki = 1;
    write_file("ekran0.txt", screen);
    PREKOMPIL_KonwertOpen("t.hex", 1);
    KOMPIL_NrEkranu = KOMPIL_IdEkranu = 0;
    EXPECT_EQ(ReadEkranFile("ekran0.txt"), 1);
    PREKOMPIL_KonwertClose();
    load("t.hex", ADRESY_FILE);
  }
};

// Five screens; the title bars follow each other, so a field that one of
// them failed to set would show the value of the one before.
TEST_F(PaskiTest, TitlebarJumps) {
  struct Case {
    const char* left;
    const char* right;
    Bytes icons;  // offsets 22 to 25
    int warned;   // line of the jump warning after the header, 0 for none
  } cases[] = {
      {"4", "0", {1, 4, 1, 0}, 0},    // the last screen and the first
      {"-1", "-1", {0, 0, 0, 0}, 0},  // no icons, after a bar with both
      {"5", "3", {1, 0, 1, 3}, 4},    // no screen 5 of five
      {"-2", "-1", {1, 0, 0, 0}, 4},  // below -1 alike
      {"2", "5", {1, 2, 1, 0}, 5},    // the right icon warned on its own line
  };
  std::string screen;
  for (const Case& c : cases)
    screen += obj("Nag", "NAGLOWEK",
                  std::string("TXT=Menu\nKOLOR=10,20,30\nL_ICON=") + c.left + "\nP_ICON=" + c.right + "\n");
  compile(screen, 5);

  Strings expected_warnings;
  for (int i = 0; i < 5; ++i) {
    const Case& c = cases[i];
    const int header = 1 + 7 * i;  // seven lines a block
    const std::string name = "E0L" + std::to_string(header) + "->Nag";
    SCOPED_TRACE(name);
    EXPECT_EQ(bytes(at(name) + 22, 4), c.icons);
    if (c.warned)
      expected_warnings.push_back("WARNING(ekran=0, linia=" + std::to_string(header + c.warned) + "): " + name +
                                  " - skok do nieistniejacego ekranu\n");
  }
  EXPECT_EQ(warnings(), expected_warnings);
  EXPECT_EQ(KOMPIL_Warning, 3);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(bytes(at("E0L1->Nag"), 30),
            (Bytes{5,   0,   0,   0,                                              // typ, -, rezerwa
                   'M', 'e', 'n', 'u', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // txt, 18 bytes
                   1,   4,   1,   0,                                              // icons
                   30,  20,  10,  0}));                                           // kolor blue, green, red; -
}

// Rejected objects leave no record and convert no picture.
TEST_F(PaskiTest, RejectedObjects) {
  struct Case {
    const char* type;
    const char* body;
    int line;
    std::string text;
  } cases[] = {
      {"NAGLOWEK", "TXT=Menu\nKOLOR=10,20,30\nL_ICON=0\n", 6, "E0L1->Pasek - brak parametrow w pliku E0L1->Pasek\n"},
      {"PASS", "X=0\nY=0\nW=4\nH=2\nROWNAJ=do lewej\n", 8, "E0L1->Pasek - brak parametrow w pliku E0L1->Pasek\n"},
      {"STATUS_COM", "X=0\nY=321\nSTER=0\n", 4, "E0L1->Pasek  - niepoprawna wspolrzedna Y=0...320\n"},
      {"STATUS_COM", "X=0\nY=-1\nSTER=0\n", 4, "E0L1->Pasek  - niepoprawna wspolrzedna Y=0...320\n"},
      {"STATUS_COM", "X=0\nY=0\n", 5, "E0L1->Pasek - brak parametrow w pliku E0L1->Pasek\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + ": " + c.text);
    RAPORT_Reset();
    compile(obj("Pasek", c.type, c.body));
    EXPECT_EQ(errors(), Strings{error(c.line, c.text)});
    EXPECT_FALSE(has("E0L1->Pasek"));
    EXPECT_EQ(console().find("BMP  ....plik:"), std::string::npos);
  }
}

// BMP_OFF= may be left out: the field keeps what the password object before
// left there, 0 for the first. Two pictures of one file are one block.
TEST_F(PaskiTest, PasswordPictures) {
  picture("on", 4, 2, "red");
  picture("a", 4, 2, "blue");
  const std::string head = "X=470\nY=300\nW=4\nH=2\nROWNAJ=centralnie\n";
  compile(obj("P1", "PASS", head + "BMP_ON=on\n") + obj("P2", "PASS", head + "BMP_ON=a\nBMP_OFF=a\n") +
          obj("P3", "PASS", head + "BMP_ON=on\n"));
  // ekran0.txt (3 entries, 24 bytes) at 0, on.bmp (24 bytes) at 0x20, P1 at
  // 0x40, a.bmp at 0x60, P2 at 0x80, P3 at 0xA0; nothing else.
  EXPECT_EQ(at("on.bmp"), 0x20u);
  EXPECT_EQ(at("a.bmp"), 0x60u);
  EXPECT_EQ(size(), 0xC0u);
  EXPECT_EQ(bytes(at("E0L10->P2"), 28), (Bytes{10,   0,    0,    0,           // typ, -, rezerwa
                                               0xD6, 0x01, 0x2C, 0x01,        // x 470, y 300
                                               2,    0,    4,    0,    2, 0,  // rownaj "centralnie", -, w, h
                                               0,    0,    0x60, 0,    0, 0,  // -, adres_on
                                               0x60, 0,    0,    0,           // adres_off: the same block
                                               0,    0,    0,    0}));
  EXPECT_EQ(bytes(0x60, 6), (Bytes{0xFF, 0, 0, 0xFF, 0, 0}));  // blue as blue, green, red
  EXPECT_EQ(bytes(at("E0L1->P1") + 16, 8), (Bytes{0x20, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bytes(at("E0L20->P3") + 16, 8), (Bytes{0x20, 0, 0, 0, 0x60, 0, 0, 0}));
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(warnings().empty());
}

// The largest coordinates are accepted.
TEST_F(PaskiTest, SignalBarRecord) {
  compile(obj("Sb", "STATUS_COM", "X=480\nY=320\nSTER=8\n"));
  EXPECT_EQ(bytes(at("E0L1->Sb"), 16), (Bytes{7, 0, 0, 0, 0xE0, 0x01, 0x40, 0x01, 8, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(errors().empty());
}

}  // namespace
