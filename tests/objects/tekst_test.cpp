// The text object and, through it, the reading scheme shared by every
// object compiler.
#include "objects/tekst.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "binding/com.h"
#include "image/hexwriter.h"
#include "base/linereader.h"
#include "source/projekt.h"
#include "source/sterownik.h"
#include "objects/blok.h"
#include "testutil.h"

namespace {

// A complete block that compiles without errors; the other tests vary it. The order matters: cases
// address lines by position, counting from 1, and ENABLE stands last so that a test can drop the
// condition by cutting the end.
const std::vector<std::string> kLines = {"TXT=Hello",  "X=10",          "Y=20",   "ROWNAJ=do prawej",
                                         "FONT=16",    "KOLOR=255,0,0", "STER=1", "ENABLE=0,120=5"};

class TekstTest : public vxctest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Messages are recorded in pass 1, so without this the comparisons with errors() and
    // warnings() would have nothing to see.
    set_pass(1);
    // Two controllers make 0 and 1 the ordinary STER numbers, which is where the "< 2" in the
    // expected messages comes from.
    vxctest::sterowniki(2);
  }
  // Compiles one text object from the lines of its block (after TYP=).
  int compile(const std::vector<std::string>& lines) {
    // The string handed to ReadMyTxt comes back as the prefix of every expected message.
    return vxctest::compile_block(lines, [] { return ReadMyTxt("E0L1->T"); });
  }
};

TEST_F(TekstTest, FillsTheRecord) {
  ASSERT_EQ(compile(kLines), 1);
  EXPECT_TRUE(errors().empty());
  // The bytes add up as 4 head + 2 x + 2 y + 1 + 1 + 3 colour + 34 text + 1 + 6 condition = 54.
  // Numbers are stored low byte first, and KOLOR=255,0,0 becomes 0, 0, 255 because blue leads.
  const unsigned char expected[54] = {
      1,   0,   0,   0,   10,  0,   20, 0,   1,   16,  0,   0,  255,  // head, x, y, rownaj, font, kolor (b, g, r)
      'H', 'e', 'l', 'l', 'o', 0,   0,  0,   0,   0,   0,   0,  0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,  0,   0,   0,   0,   0,  0,   0,   0,   0,   // txt, 34 bytes
      1,                                                                          // ster
      120, 0,   5,   0,   0,   0};                                                // condition
  EXPECT_EQ(0, std::memcmp(&MyTekst, expected, sizeof expected));
  // The condition's register is polled.
  EXPECT_EQ(COM_TabRegStat[120 - 100], 1);
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores. Both message lists are compared whole: an empty list demands that nothing was
// reported.
struct TekstCase {
  const char* label;
  std::vector<std::pair<int, std::string>> change;  // line number (1 = TXT=), new text; "" drops
  int result;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

class TekstCaseTest : public TekstTest, public ::testing::WithParamInterface<TekstCase> {};

TEST_P(TekstCaseTest, ChecksItsLines) {
  const TekstCase& c = GetParam();
  std::vector<std::string> lines = kLines;
  // Line numbers are not checked here, so a case must stay within 1 to 8. An empty text leaves an
  // empty line in the block; only kEnd shortens it.
  for (const auto& [nr, text] : c.change) lines[nr - 1] = text;
  while (!lines.empty() && lines.back() == "\x7f") lines.pop_back();
  EXPECT_EQ(compile(lines), c.result);
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(warnings(), c.warnings);
}

// Markers are removed from the back only, so a case that cuts the block early must mark every line
// to its end: EndsAfterKolor marks 7 and 8 and keeps six. The loop in ChecksItsLines spells out
// the same character, and the two must agree.
const std::string kEnd = "\x7f";  // marks a line left out at the end of the block

INSTANTIATE_TEST_SUITE_P(
    Cases, TekstCaseTest,
    ::testing::Values(
        TekstCase{"Bounds", {{2, "X=480"}, {3, "Y=320"}}, 1, {}, {}},
        TekstCase{"X481", {{2, "X=481"}}, 0, {"ERROR(ekran=0, linia=2): E0L1->T - niepoprawna wspolrzedna X=0...480\n"}, {}},
        TekstCase{"XNegative", {{2, "X=-1"}}, 0, {"ERROR(ekran=0, linia=2): E0L1->T - niepoprawna wspolrzedna X=0...480\n"}, {}},
        TekstCase{"Y321", {{3, "Y=321"}}, 0, {"ERROR(ekran=0, linia=3): E0L1->T - niepoprawna wspolrzedna Y=0...320\n"}, {}},
        TekstCase{"Font14",
                  {{5, "FONT=14"}},
                  1,
                  {},
                  {"WARNING(ekran=0, linia=5): E0L1->T - niepoprawny rozmiar czcionki FONT=8, 12, 16, 20, 24, 36, 45\n"}},
        TekstCase{"Ster8", {{7, "STER=8"}}, 1, {}, {}},
        TekstCase{"SterEqualToCount",
                  {{7, "STER=2"}},
                  0,
                  {"ERROR(ekran=0, linia=7): E0L1->T - niepoprawne numer sterownika 2 ?   0 < STER < 2\n"},
                  {}},
        TekstCase{"SterNegative",
                  {{7, "STER=-1"}},
                  0,
                  {"ERROR(ekran=0, linia=7): E0L1->T - niepoprawne numer sterownika -1 ?   0 < STER < 2\n"},
                  {}},
        TekstCase{"WithoutCondition", {{8, kEnd}}, 1, {}, {}},
        TekstCase{"EndsAfterKolor",
                  {{7, kEnd}, {8, kEnd}},
                  0,
                  {"ERROR(ekran=0, linia=7): E0L1->T - brak parametrow w pliku E0L1->T\n"},
                  {}},
        TekstCase{"EndMarkerInsideText",
                  {{1, "TXT=a</>b"}},
                  0,
                  {"ERROR(ekran=0, linia=1): E0L1->T - brak parametrow w pliku E0L1->T\n"},
                  {}},
        TekstCase{"ConditionOnFlag", {{8, "ENABLE=1,1009=1"}}, 1, {}, {}},
        TekstCase{"ConditionJustPastRegisters",
                  {{8, "ENABLE=0,150=1"}},
                  0,
                  {"ERROR(ekran=0, linia=8): E0L1->T - niepoprawny adres flagi 150 ?   1000 < ADR < 1010\n"},
                  {}},
        TekstCase{"ConditionBelowRegisters",
                  {{8, "ENABLE=0,99=1"}},
                  0,
                  {"ERROR(ekran=0, linia=8): E0L1->T - niepoprawny adres rejestru 99 ?   100 < ADR < 150\n"},
                  {}},
        TekstCase{"ConditionTwoPastRegisters",
                  {{8, "ENABLE=0,151=1"}},
                  0,
                  {"ERROR(ekran=0, linia=8): E0L1->T - niepoprawny adres rejestru 151 ?   100 < ADR < 150\n"},
                  {}},
        TekstCase{"ConditionBadController",
                  {{8, "ENABLE=5,120=1"}},
                  0,
                  {"ERROR(ekran=0, linia=8): E0L1->T - niepoprawne numer sterownika 5 dla definicji ENABLE?   0 < "
                   "ENABLE=ster, < 2\n"},
                  {}},
        TekstCase{"EmptyConditionLine", {{8, ""}}, 1, {}, {}}),
    [](const ::testing::TestParamInfo<TekstCase>& info) { return std::string(info.param.label); });

// MyTekst is reused between objects. Without an ENABLE line the address becomes 0xFFFF, while the
// value 5 stays from the first compile.
TEST_F(TekstTest, SecondObjectKeepsTheFirstOnesConditionButNotItsAddress) {
  ASSERT_EQ(compile(kLines), 1);
  std::vector<std::string> second(kLines.begin(), kLines.end() - 1);
  second[0] = "TXT=Hi";
  ASSERT_EQ(compile(second), 1);
  EXPECT_EQ(MyTekst.warunek.enable_adr, 0xFFFF);
  EXPECT_EQ(MyTekst.warunek.enable_wartosc, 5);
  EXPECT_EQ(MyTekst.warunek.enable_ster, 0);
  EXPECT_STREQ(MyTekst.txt, "Hi");
}

// X=999 lies beyond the limit of 480, so reading it would leave an error or a changed x.
TEST_F(TekstTest, LinesAfterTheConditionAreIgnored) {
  std::vector<std::string> lines = kLines;
  lines.push_back("X=999");
  lines.push_back("whatever");
  ASSERT_EQ(compile(lines), 1);
  EXPECT_EQ(MyTekst.x, 10);
  EXPECT_TRUE(errors().empty());
}

// Unlike a value out of range, a missing key records an error yet lets the compile go on and
// return 1.
TEST_F(TekstTest, MissingKeyKeepsTheNumberOfTheLineBefore) {
  std::vector<std::string> lines = kLines;
  lines[2] = "Q=5";  // Y= missing: the number variable still holds X's 10
  ASSERT_EQ(compile(lines), 1);
  EXPECT_EQ(MyTekst.y, 10);
  EXPECT_EQ(errors(), std::vector<std::string>{"ERROR(ekran=0, linia=3): E0L1->T (L=3) - brak definicji Y=\n"});
}

}  // namespace
