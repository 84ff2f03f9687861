// List objects: the records of the six list types, their own lines (BLINK=,
// the text list's edit maximum and fitted counts, the optional LISTA= of the
// alert types) and the objects a list reader rejects. Each case compiles one
// screen in an emission pass and reads the image back.
#include "objects/listy_obj.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "image/hexwriter.h"
#include "lists/bmpfile.h"
#include "objects/ekran.h"
#include "source/projekt.h"
#include "source/sterownik.h"
#include "imagefile.h"
#include "testutil.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Strings = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;
using vxctest::write_file;

// Builds one object block whose body starts on its third line, so in a screen of one block, body
// line n is file line n + 2. The expected messages and the object names, which carry the header's
// line as in E0L11, all rest on this count. Tests pass the block to compile, then find records and
// tables in the image by block name.
std::string obj(const std::string& name, const std::string& type, const std::string& body) {
  return "<" + name + ">\nTYP=" + type + "\n" + body + "</>\n";
}
// The screen number is fixed at 0 because each test compiles a single screen. The text must bring
// its own final newline, as messages are compared whole.
std::string error(int line, const std::string& text) {
  return "ERROR(ekran=0, linia=" + std::to_string(line) + "): " + text;
}
std::string warning(int line, const std::string& text) {
  return "WARNING(ekran=0, linia=" + std::to_string(line) + "): " + text;
}
// Makes a list file of n entries keyed from 0: lines(2, "a") gives "0;a0" and "1;a1".
std::string lines(int n, const std::string& prefix) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::to_string(i) + ";" + prefix + std::to_string(i) + "\n";
  return s;
}
// Spells an address as the image stores it, low byte first: 0x10 becomes 10 00 00 00 in hex.
Bytes le32(std::uint32_t v) {
  return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
          static_cast<unsigned char>(v >> 24)};
}

// Three controllers, each with registers 100 to 149 and flags 1000 to 1009.
class ListyObjTest : public vxctest::TempDirTest, public vxctest::Image {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    MyProjekt.sterowniki = 3;
    // Valid addresses are therefore 100 to 149 and 1000 to 1009, and the refused cases sit just
    // outside them: 99 and 1010.
    for (int c = 0; c < 3; ++c) {
      MySterownikTab[c].sl_dadr = 100;
      MySterownikTab[c].sl_dsize = 50;
      MySterownikTab[c].sl_fadr = 1000;
      MySterownikTab[c].sl_fsize = 10;
    }
    // Sets up the panel's own area, which blocks name as STER=8 besides the project controllers 0
    // to 2.
    STER_UstawPanel();
    // Both pictures are 2 by 2 pixels, the size the blocks declare with W=2 and H=2.
    vxctest::write_bmp("p", 2, 2, 0x112233);
    vxctest::write_bmp("q", 2, 2, 0x445566);
  }
  // Compiles "ekran0.txt" in an emission pass and reads the image back.
  void compile(const std::string& screen, const Files& files = {}) {
    // The list files must exist before the screen is read, because an object opens its list while
    // its LISTA= line is compiled.
    for (const auto& [name, text] : files) write_file(name, text);
    MyProjekt.ekrany = 1;
    PREKOMPIL_KonwertOpen("t.hex", 1);
    write_file("ekran0.txt", screen);
    // Object names and messages take the screen number from these globals, so both are set to the
    // 0 that the expected strings contain.
    KOMPIL_NrEkranu = KOMPIL_IdEkranu = 0;
    // The screen returns 1 even when its object is rejected; rejection shows in the messages and
    // in the missing record.
    EXPECT_EQ(ReadEkranFile("ekran0.txt"), 1);
    PREKOMPIL_KonwertClose();
    // Loading has to wait until the writer is closed, so that the hex file and the address file
    // are complete.
    load("t.hex", ADRESY_FILE);
  }
};

// Every record field by field; the list table comes right before the
// record, the pictures before the table.
TEST_F(ListyObjTest, RecordsOfEveryType) {
  struct Case {
    const char* type;
    std::string body;
    std::string list;
    std::size_t table;  // bytes of the list table
    // Builds the expected record from the four bytes of the table's address, which is known only
    // once the image has been laid out.
    Bytes (*record)(const Bytes& t);
  } cases[] = {
      {"LISTA_BMP", "X=10\nY=20\nW=2\nH=2\nROWNAJ=do prawej\nBLINK=1\nAKCJA=edit\nLISTA=lista\nSTER=0\nADR=120\n",
       "0;p\n1;q\n", 16,
       [](const Bytes& t) {
         // AKCJA=edit is stored as the letter 'd' and AKCJA=brak as 0. Without an ENABLE= line the
         // condition starts with 0xFF, 0xFF.
         return Bytes{52,   0,    0,  0,  2,  0,  0,   0,  t[0], t[1], t[2], t[3],  // head, liczba, -, adres
                      0,    0,    120, 0,  10, 0,  20,  0,                           // ster, -, adr, x, y
                      'd',  1,    1,  0,  2,  0,  2,   0,                            // akcja, rownaj, blink, -, w, h
                      0xFF, 0xFF, 0,  0,  0,  0,  0,   0};                           // no condition, -
       }},
      {"LISTA_IKON", "X=10\nY=20\nW=2\nH=2\nROWNAJ=do prawej\nBLINK=0\nAKCJA=brak\nLISTA=lista\nSTER=2\nADR=1009\n",
       "0;1,2,3;p\n", 12,
       [](const Bytes& t) {
         // The flag address 1009 is 0x03F1, stored as F1 03.
         return Bytes{53,   0,    0,    0,    1, 0, 0, 0, t[0], t[1], t[2], t[3],  //
                      2,    0,    0xF1, 0x03, 10, 0, 20, 0,                        //
                      0,    1,    0,    0,    2, 0, 2, 0,                          //
                      0xFF, 0xFF, 0,    0,    0, 0, 0, 0};
       }},
      {"LISTA_TXT",
       "NAZWA=Tryb\nX=1\nY=2\nROWNAJ=centralnie\nFONT=16\nKOLOR=1,2,3\nAKCJA=brak\nLISTA=lista\nLISTA_EDIT=lista\n"
       "STER=1\nADR=1005\nENABLE=1,120=1\n",
       "0;a\n1;b\n", 48,
       [](const Bytes& t) {
         // The name field takes 18 bytes after the 4 byte head, which puts the entry count at
         // offset 22. LISTA= and LISTA_EDIT= name the same file here, so both address fields hold
         // one table's address. Colours are stored in reverse, 1,2,3 as 3,2,1.
         return Bytes{51,   0,    0,    0,    'T',  'r',  'y', 'b', 0,    0, 0, 0, 0, 0, 0, 0, 0, 0,
                      0,    0,    0,    0,                                                      // nazwa, 18 bytes
                      2,    0,    t[0], t[1], t[2], t[3], t[0], t[1], t[2], t[3],              // liczba, adres, adres_edit
                      1,    0,    0xED, 0x03, 1,    0,    2,   0,                              // ster, -, adr, x, y
                      0,    2,    16,   3,    2,    1,                                         // akcja .. kolor
                      120,  0,    1,    0,    0,    1};                                        // condition
       }},
      {"DYNLISTA_BMP", "X=5\nY=6\nW=2\nH=2\nROWNAJ=do lewej\nLISTA=lista\nSTER=8\n", "0;120=1;0;p\n", 12,
       [](const Bytes& t) {
         return Bytes{56,   0,    0,    0,    1, 0, 0, 0, t[0], t[1], t[2], t[3],  // head, liczba, -, adres
                      5,    0,    6,    0,    0, 0, 2, 0, 2,    0,                 // x, y, rownaj, -, w, h
                      8,    0,                                                     // ster, high byte 0
                      0xFF, 0xFF, 0,    0,    0, 0, 0, 0};
       }},
      {"LISTA_ALERT", "X=7\nY=8\nROWNAJ=do prawej\nFONT=12\nKOLOR=255,0,0\nBLINK=1\nLISTA=lista\n",
       "0;120;1;Alarm\n1;1001;0;Za goraco\n", 76,
       [](const Bytes& t) {
         // The second number of the header is the length of the longest text: "Za goraco" has 9
         // characters against 5 in "Alarm".
         return Bytes{54, 0, 0, 0, 2, 0, 9, 0, t[0], t[1], t[2], t[3],  // head, liczba, max_dlugosc, adres
                      7,  0, 8, 0, 1, 12, 0, 0, 255, 1, 0, 0};          // x, y, rownaj, font, kolor, blink, -
       }},
      {"BOX_ALERT", "KOLOR=0,0,255\nLISTA=lista\n", "0;120;1;Alarm\n", 38,
       [](const Bytes& t) {
         // The box record has no position or font; its colour follows the list header directly,
         // and KOLOR=0,0,255 puts 255 first.
         return Bytes{55, 0, 0, 0, 1, 0, 5, 0, t[0], t[1], t[2], t[3], 255, 0, 0, 0};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Clears the messages of the previous type, since the check below expects an empty error list
    // for each one.
    RAPORT_Reset();
    compile(obj("Li", c.type, c.body), {{"lista.txt", c.list}});
    EXPECT_EQ(errors(), Strings{});
    const std::uint32_t t = at("lista.txt");
    const Bytes expected = c.record(le32(t));
    EXPECT_EQ(bytes(at("E0L1->Li"), expected.size()), expected);
    // Blocks start on multiples of 16, so the record follows the table's size rounded up: 76 bytes
    // of alerts take 80, and 12 bytes take 16.
    EXPECT_EQ(at("E0L1->Li"), t + (c.table + 15) / 16 * 16);
    // Types that store no p.bmp block skip the order check.
    if (has("p.bmp")) {
      EXPECT_LT(at("p.bmp"), t);
    }
  }
}

// One block of a list type with its list files: accepted or not, the
// messages, and a field of the record when it was emitted.
struct BlockCase {
  const char* label;
  const char* type;
  std::string body;
  Files files;
  bool accepted;
  Strings errors;
  Strings warnings;
  // Counted in bytes from the start of the record. An empty field below means that the record's
  // content is not compared.
  int offset = 0;     // of the field checked in the record
  Bytes field = {};
  // Blocks are written while the object is still being read, so a rejected object can leave some
  // behind. These two lists pin down which ones stay and which never appear.
  Strings present = {};  // blocks in the image
  Strings absent = {};
};

class BlockTest : public ListyObjTest, public ::testing::WithParamInterface<BlockCase> {};

// Both message lists are compared in full, so an extra message fails a case just as a missing one
// does.
TEST_P(BlockTest, Compiles) {
  const BlockCase& c = GetParam();
  compile(obj("Li", c.type, c.body), c.files);
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(warnings(), c.warnings);
  EXPECT_EQ(has("E0L1->Li"), c.accepted);
  // A rejected object has no address to look up, so the field is read only from an accepted one.
  if (c.accepted && !c.field.empty()) {
    EXPECT_EQ(bytes(at("E0L1->Li") + c.offset, c.field.size()), c.field);
  }
  for (const std::string& b : c.present) EXPECT_TRUE(has(b)) << b;
  for (const std::string& b : c.absent) EXPECT_FALSE(has(b)) << b;
}

const std::string kBmp = "X=0\nY=0\nW=2\nH=2\nROWNAJ=do lewej\n";
const std::string kTxt = "NAZWA=T\nX=0\nY=0\nROWNAJ=do lewej\nFONT=8\nKOLOR=0,0,0\n";
const std::string kAlert = "X=0\nY=0\nROWNAJ=do lewej\nFONT=8\nKOLOR=0,0,0\n";
const std::string kDyn = "X=0\nY=0\nW=2\nH=2\nROWNAJ=do lewej\n";
const Files kList = {{"a.txt", "0;p\n"}};
// An alert entry reads controller, address, value and text; this one watches register 120 of
// controller 0.
const Files kAlertList = {{"a.txt", "0;120;1;a\n"}};
// The warning does not reject the object: a BLINK= other than 0 or 1 is stored as 0.
const std::string kBlinkWarning = "E0L1->Li - niepoprawna wartosc BLINK=0 lub 1\n";
// Reported on the line of "</>" when a block ends before a line its type requires.
const std::string kNoParams = "E0L1->Li - brak parametrow w pliku E0L1->Li\n";

INSTANTIATE_TEST_SUITE_P(
    Types, BlockTest,
    ::testing::Values(
        BlockCase{"BmpEndsAfterSter", "LISTA_BMP", kBmp + "BLINK=0\nAKCJA=brak\nLISTA=a\nSTER=0\n", kList, false,
                  {error(12, kNoParams)}, {}},
        BlockCase{"BmpAddressRefused", "LISTA_BMP", kBmp + "BLINK=0\nAKCJA=brak\nLISTA=a\nSTER=0\nADR=99\n", kList,
                  false, {error(12, "E0L1->Li - niepoprawny adres rejestru 99 ?   100 < ADR < 150\n")}, {}},
        BlockCase{"BmpBlink1", "LISTA_BMP", kBmp + "BLINK=1\nAKCJA=brak\nLISTA=a\nSTER=0\nADR=100\n", kList, true,
                  {}, {}, 22, {1}},
        BlockCase{"BmpBlink2", "LISTA_BMP", kBmp + "BLINK=2\nAKCJA=brak\nLISTA=a\nSTER=0\nADR=100\n", kList, true,
                  {}, {warning(8, kBlinkWarning)}, 22, {0}},
        BlockCase{"IconBlinkMinus1", "LISTA_IKON",
                  kBmp + "BLINK=-1\nAKCJA=brak\nLISTA=a\nSTER=0\nADR=100\n", {{"a.txt", "0;0,0,0;p\n"}}, true, {},
                  {warning(8, kBlinkWarning)}, 22, {0}},
        BlockCase{"AlertBlink1", "LISTA_ALERT", kAlert + "BLINK=1\nLISTA=a\n", kAlertList, true, {}, {}, 21, {1}},
        BlockCase{"AlertBlink2", "LISTA_ALERT", kAlert + "BLINK=2\nLISTA=a\n", kAlertList, true, {},
                  {warning(8, kBlinkWarning)}, 21, {0}},
        // Each editable list holds 7 entries at most; then both take the smaller count.
        BlockCase{"TxtEdit10And5", "LISTA_TXT", kTxt + "AKCJA=edit\nLISTA=a\nLISTA_EDIT=b\nSTER=0\nADR=100\n",
                  {{"a.txt", lines(10, "a")}, {"b.txt", lines(5, "b")}}, true, {},
                  {warning(10, "E0L1->Li (L=10) - przekroczona liczba obiektow na liscie MAX==7\n"),
                   warning(14, "E0L1->Li - niezgodne rozmiary list LIST i LISTA_EDIT\n")},
                  22, {5, 0}},
        BlockCase{"TxtBrak12And12", "LISTA_TXT", kTxt + "AKCJA=brak\nLISTA=a\nLISTA_EDIT=b\nSTER=0\nADR=100\n",
                  {{"a.txt", lines(12, "a")}, {"b.txt", lines(12, "b")}}, true, {}, {}, 22, {12, 0}},
        BlockCase{"TxtEditLineWithoutKey", "LISTA_TXT", kTxt + "AKCJA=brak\nLISTA=a\nEDIT=b\nSTER=0\nADR=100\n",
                  {{"a.txt", lines(3, "a")}}, true, {error(11, "E0L1->Li (L=11) - brak definicji LISTA_EDIT=\n")},
                  {warning(14, "E0L1->Li - niezgodne rozmiary list LIST i LISTA_EDIT\n")}, 22,
                  {0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0}},
        BlockCase{"TxtEndsAfterSter", "LISTA_TXT", kTxt + "AKCJA=brak\nLISTA=a\nLISTA_EDIT=a\nSTER=0\n",
                  {{"a.txt", lines(3, "a")}}, false, {error(13, kNoParams)}, {}},
        BlockCase{"AlertEndsAfterBlink", "LISTA_ALERT", kAlert + "BLINK=0\n", {}, true, {}, {}, 4,
                  Bytes(8, 0)},
        BlockCase{"AlertEndsAfterKolor", "LISTA_ALERT", kAlert, {}, false, {error(8, kNoParams)}, {}},
        BlockCase{"AlertEntryRefused", "LISTA_ALERT", kAlert + "BLINK=0\nLISTA=a\n", {{"a.txt", "0;1010;1;a\n"}},
                  false, {error(9, "E0L1->Li - niepoprawny adres rejestru 1010 ?   100 < ADR < 150\n")}, {}, 0, {}, {},
                  {"a.txt"}},
        BlockCase{"BoxOnlyKolor", "BOX_ALERT", "KOLOR=0,0,0\n", {}, true, {}, {}, 4, Bytes(8, 0)},
        BlockCase{"BoxEntryRefused", "BOX_ALERT", "KOLOR=0,0,0\nLISTA=a\n", {{"a.txt", "0;120;1;a\n0;99;1;b\n"}},
                  false, {error(4, "E0L1->Li - niepoprawny adres rejestru 99 ?   100 < ADR < 150\n")}, {}, 0, {}, {},
                  {"a.txt"}},
        // An entry's picture is converted before its checks.
        BlockCase{"DynController5", "DYNLISTA_BMP", kDyn + "LISTA=a\nSTER=0\n",
                  {{"a.txt", "0;120=1;0;p\n5;120=1;0;q\n"}}, false,
                  {error(8, "E0L1->Li - niepoprawne numer sterownika 5 ?   0 < STER < 3\n")}, {}, 0, {},
                  {"p.bmp", "q.bmp"}, {"a.txt"}},
        BlockCase{"DynMissingFile", "DYNLISTA_BMP", kDyn + "LISTA=brak\nSTER=0\n", {}, true,
                  {error(8, "nie udalo sie otworzyc pliku brak.txt\n")}, {}, 4, Bytes(8, 0)},
        BlockCase{"DynEndsAfterList", "DYNLISTA_BMP", kDyn + "LISTA=a\n", {{"a.txt", "0;120=1;0;p\n"}}, false,
                  {error(9, kNoParams)}, {}, 0, {}, {"a.txt"}}),
    [](const auto& i) { return std::string(i.param.label); });

// The list header starts from zero with every object: an alert list without
// its LISTA= line does not carry the list of the one before.
TEST_F(ListyObjTest, HeaderStartsFromZero) {
  compile(obj("Aa", "LISTA_ALERT", kAlert + "BLINK=0\nLISTA=a\n") + obj("Bb", "LISTA_ALERT", kAlert + "BLINK=0\n") +
              obj("Cc", "BOX_ALERT", "KOLOR=0,0,0\nLISTA=a\n") + obj("Dd", "BOX_ALERT", "KOLOR=0,0,0\n"),
          kAlertList);
  EXPECT_TRUE(errors().empty());
  // One entry, whose longest text "a" has length 1.
  const Bytes a = {1, 0, 1, 0};
  EXPECT_EQ(bytes(at("E0L1->Aa") + 4, 4), a);
  EXPECT_EQ(bytes(at("E0L1->Aa") + 8, 4), le32(at("a.txt")));
  // Eight bytes from offset 4 cover the count, the longest length and the table address, so a
  // value left over from the object before would show in any of them.
  EXPECT_EQ(bytes(at("E0L11->Bb") + 4, 8), Bytes(8, 0));
  // Aa and Cc are of different types but name the same list file, and both records point at the
  // one address of a.txt.
  EXPECT_EQ(bytes(at("E0L20->Cc") + 8, 4), le32(at("a.txt")));
  EXPECT_EQ(bytes(at("E0L25->Dd") + 4, 8), Bytes(8, 0));
}

// A text list's NAZWA= line without its key keeps the name of the text list
// before.
TEST_F(ListyObjTest, NameKeptWithoutKey) {
  const std::string rest = "X=0\nY=0\nROWNAJ=do lewej\nFONT=8\nKOLOR=0,0,0\nAKCJA=brak\nLISTA=a\nLISTA_EDIT=a\nSTER=0\nADR=100\n";
  compile(obj("Aa", "LISTA_TXT", "NAZWA=Pierwsza\n" + rest) + obj("Bb", "LISTA_TXT", "NAZ=Druga\n" + rest),
          {{"a.txt", "0;a\n"}});
  // The missing key is the only error: the object goes on compiling and its record is emitted.
  EXPECT_EQ(errors(), Strings{error(17, "E0L15->Bb (L=17) - brak definicji NAZWA=\n")});
  // Nine bytes cover the 8 letters and the zero that ends the name.
  EXPECT_EQ(bytes(at("E0L15->Bb") + 4, 9), (Bytes{'P', 'i', 'e', 'r', 'w', 's', 'z', 'a', 0}));
}

}  // namespace
