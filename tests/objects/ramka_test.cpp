// Frame and separator objects: one block compiled from a temporary file and
// the record checked against the layout worked out by hand.
#include "objects/ramka.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/linereader.h"
#include "binding/com.h"
#include "source/projekt.h"
#include "source/sterownik.h"
#include "objects/blok.h"
#include "testutil.h"

namespace {

using Strings = std::vector<std::string>;

const Strings kFrame = {"NAZWA=Kociol",    "X=12",   "Y=34",          "W=100", "H=50", "ROWNAJ=centralnie", "FONT=16",
                        "KOLOR=255,128,0", "STER=1", "ENABLE=0,120>5"};
const Strings kSeparator = {"Y=300", "KOLOR=255,0,0", "KOLOR=0,0,255", "STER=1", "ENABLE=0,130<7"};

std::string error(int line, const std::string& text) {
  return "ERROR(ekran=0, linia=" + std::to_string(line) + "): E0L1->R" + text;
}

class RamkaTest : public vxctest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    set_pass(1);
    vxctest::sterowniki(2);
  }
  // Compiles one object from the lines of its block (after TYP=).
  static int compile(int (*compiler)(const char*), const Strings& lines) {
    return vxctest::compile_block(lines, [&] { return compiler("E0L1->R"); });
  }
};

TEST_F(RamkaTest, FrameRecord) {
  ASSERT_EQ(compile(ReadMyFrame, kFrame), 1);
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(warnings().empty());
  const unsigned char expected[44] = {4,   0,   0,   0,            // typ, -, rezerwa
                                      12,  0,   34,  0,            // x, y
                                      2,   0,   100, 0,   50,  0,  // rownaj "centralnie", -, w, h
                                      1,   16,                     // jest_nazwa, font
                                      0,   128, 255,               // kolor blue, green, red
                                      'K', 'o', 'c', 'i', 'o', 'l', 0, 0, 0,
                                      0,   0,   0,   0,   0,   0,   0, 0, 0,  // nazwa, 18 bytes
                                      1,                                      // ster
                                      120, 0,   5,   0,   3,   0};  // condition "> 5" on register 120 of controller 0
  EXPECT_EQ(0, std::memcmp(&MyFrame, expected, sizeof expected));
  EXPECT_EQ(COM_TabRegStat[120 - 100], 1);
}

// The first colour line read lies at offset 9, the second at offset 6.
TEST_F(RamkaTest, SeparatorRecord) {
  ASSERT_EQ(compile(ReadMySeparator, kSeparator), 1);
  EXPECT_TRUE(errors().empty());
  const unsigned char expected[20] = {6,    0,    0,   0,         // typ, -, rezerwa
                                      0x2C, 0x01,                 // y 300
                                      255,  0,    0,              // kolor2: the second line, blue
                                      0,    0,    255,            // kolor1: the first line, red
                                      1,    0,                    // ster, -
                                      130,  0,    7,   0, 2, 0};  // condition "< 7" on register 130 of controller 0
  EXPECT_EQ(0, std::memcmp(&MySeparator, expected, sizeof expected));
  EXPECT_EQ(COM_TabRegStat[130 - 100], 1);
}

struct RamkaCase {
  const char* label;
  bool frame;                                       // else the separator
  std::vector<std::pair<int, std::string>> change;  // line number (1 = first), new text
  int lines;                                        // lines of the block kept, 0 for all
  int result;
  Strings errors;
  Strings warnings;
};

class RamkaCaseTest : public RamkaTest, public ::testing::WithParamInterface<RamkaCase> {};

TEST_P(RamkaCaseTest, ChecksItsLines) {
  const RamkaCase& c = GetParam();
  Strings lines = c.frame ? kFrame : kSeparator;
  for (const auto& [nr, text] : c.change) lines[nr - 1] = text;
  if (c.lines) lines.resize(c.lines);
  EXPECT_EQ(compile(c.frame ? ReadMyFrame : ReadMySeparator, lines), c.result);
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(warnings(), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RamkaCaseTest,
    ::testing::Values(
        RamkaCase{"FrameW10H10", true, {{4, "W=10"}, {5, "H=10"}}, 0, 1, {}, {}},
        RamkaCase{"FrameW9", true, {{4, "W=9"}}, 0, 0, {error(4, " - niepoprawna szerokosc W=1...480\n")}, {}},
        RamkaCase{"FrameH9", true, {{5, "H=9"}}, 0, 0, {error(5, " - niepoprawna wysokosc H=1...320\n")}, {}},
        RamkaCase{"FrameW480H320", true, {{2, "X=0"}, {3, "Y=0"}, {4, "W=480"}, {5, "H=320"}}, 0, 1, {}, {}},
        RamkaCase{"FrameW481", true, {{4, "W=481"}}, 0, 0, {error(4, " - niepoprawna szerokosc W=1...480\n")}, {}},
        RamkaCase{"FrameH321", true, {{5, "H=321"}}, 0, 0, {error(5, " - niepoprawna wysokosc H=1...320\n")}, {}},
        RamkaCase{"FrameWithoutCondition", true, {}, 9, 1, {}, {}},
        RamkaCase{"FrameEndsAfterKolor", true, {}, 8, 0, {error(9, " - brak parametrow w pliku E0L1->R\n")}, {}},
        RamkaCase{"SeparatorThreeLines", false, {}, 3, 1, {}, {}},
        RamkaCase{
            "SeparatorEndsAfterFirstKolor", false, {}, 2, 0, {error(3, " - brak parametrow w pliku E0L1->R\n")}, {}},
        RamkaCase{"SeparatorSter2",
                  false,
                  {{4, "STER=2"}},
                  0,
                  0,
                  {error(4, " - niepoprawne numer sterownika 2 ?   0 < STER < 2\n")},
                  {}},
        RamkaCase{"SeparatorConditionJustPastRegisters",
                  false,
                  {{5, "ENABLE=0,150=1"}},
                  0,
                  0,
                  {error(5, " - niepoprawny adres flagi 150 ?   1000 < ADR < 1010\n")},
                  {}}),
    [](const ::testing::TestParamInfo<RamkaCase>& info) { return std::string(info.param.label); });

// The name flag follows the name: an empty name clears it, a long name is
// cut to 16 characters and still sets it.
TEST_F(RamkaTest, FrameNameFlag) {
  Strings lines = kFrame;
  lines[0] = "NAZWA=";
  ASSERT_EQ(compile(ReadMyFrame, lines), 1);
  EXPECT_EQ(MyFrame.jest_nazwa, 0);
  EXPECT_STREQ(MyFrame.nazwa, "");
  EXPECT_TRUE(warnings().empty());

  lines[0] = "NAZWA=" + std::string(20, 'n');
  ASSERT_EQ(compile(ReadMyFrame, lines), 1);
  EXPECT_EQ(MyFrame.jest_nazwa, 1);
  EXPECT_EQ(std::string(MyFrame.nazwa), std::string(16, 'n'));
  EXPECT_EQ(warnings(), Strings{"WARNING(ekran=0, linia=1): E0L1->R (L=1) - zbyt dluga nazwa MAX=16\n"});
  EXPECT_TRUE(errors().empty());
}

// A separator without STER= keeps the controller of the one before (0 for
// the first); without ENABLE= it has no condition.
TEST_F(RamkaTest, SeparatorWithoutSterKeepsTheOneBefore) {
  const Strings three(kSeparator.begin(), kSeparator.begin() + 3);
  ASSERT_EQ(compile(ReadMySeparator, three), 1);
  EXPECT_EQ(MySeparator.ster, 0);
  ASSERT_EQ(compile(ReadMySeparator, kSeparator), 1);
  ASSERT_EQ(compile(ReadMySeparator, three), 1);
  EXPECT_EQ(MySeparator.ster, 1);
  EXPECT_EQ(MySeparator.warunek.enable_adr, 0xFFFF);
  EXPECT_TRUE(errors().empty());
}

}  // namespace
