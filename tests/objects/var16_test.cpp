// The numeric variable field: one block compiled from a temporary file, the
// record checked against the layout worked out by hand.
#include "objects/var16.h"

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

// The limits lie on the bounds of "fx3": no warning.
const Strings kLines = {"NAZWA=Temp", "X=40",       "Y=60",          "ROWNAJ=do lewej", "MIN=-99",
                        "MAX=999",    "FORMAT=fx3", "FONT=24",       "KOLOR=0,0,255",   "AKCJA=edit",
                        "STER=1",     "ADR=1005",   "ENABLE=0,120=5"};

std::string error(int line, const std::string& text) {
  return "ERROR(ekran=0, linia=" + std::to_string(line) + "): E0L1->V" + text;
}
std::string warning(int line, const std::string& text) {
  return "WARNING(ekran=0, linia=" + std::to_string(line) + "): E0L1->V" + text;
}

class Var16Test : public vxctest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    set_pass(1);
    vxctest::sterowniki(2);
  }
  // Compiles one field from the lines of its block (after TYP=).
  static int compile(const Strings& lines) {
    return vxctest::compile_block(lines, [] { return ReadMyVar16("E0L1->V"); });
  }
};

// Limits beyond the format are fitted to it, with a warning each. The field
// shows a flag of controller 1; both it and the condition's register are
// polled.
TEST_F(Var16Test, Record) {
  Strings lines = kLines;
  lines[4] = "MIN=-500";
  lines[5] = "MAX=5000";
  ASSERT_EQ(compile(lines), 1);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(warnings(),
            (Strings{warning(7, " (L=7) - niepoprawna wartosc MIN wzgledem formatu wyswietlania, MIN>=-99\n"),
                     warning(7, " (L=7) - niepoprawna wartosc MAX wzgledem formatu wyswietlania, MAX<=999\n")}));
  EXPECT_EQ(KOMPIL_Warning, 2);
  const unsigned char expected[46] = {50,   0,    0,    0,  // typ, -, rezerwa
                                      'T',  'e',  'm',  'p',  0, 0, 0, 0, 0,
                                      0,    0,    0,    0,    0, 0, 0, 0, 0,  // nazwa, 18 bytes
                                      0x9D, 0xFF, 0xE7, 0x03,                 // min -99, max 999
                                      3,    1,                                // format "fx3", ster
                                      0xED, 0x03,                             // adr 1005
                                      40,   0,    60,   0,                    // x, y
                                      0,    100,  24,                         // rownaj "do lewej", akcja "edit", font
                                      255,  0,    0,                          // kolor blue, green, red
                                      120,  0,    5,    0,    0, 0};          // condition "= 5", controller 0
  EXPECT_EQ(0, std::memcmp(&MyVar16, expected, sizeof expected));
  EXPECT_EQ(COM_TabFlagStat[1 * COM_MAX_FLAG + 5], 1);
  EXPECT_EQ(COM_TabRegStat[120 - 100], 1);
}

struct Var16Case {
  const char* label;
  std::vector<std::pair<int, std::string>> change;  // line number (1 = NAZWA=), new text
  int lines;                                        // lines of the block kept, 0 for all
  int result;
  Strings errors;
  Strings warnings;
};

class Var16CaseTest : public Var16Test, public ::testing::WithParamInterface<Var16Case> {};

TEST_P(Var16CaseTest, ChecksItsLines) {
  const Var16Case& c = GetParam();
  Strings lines = kLines;
  for (const auto& [nr, text] : c.change) lines[nr - 1] = text;
  if (c.lines) lines.resize(c.lines);
  EXPECT_EQ(compile(lines), c.result);
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(warnings(), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Var16CaseTest,
    ::testing::Values(
        Var16Case{"WithoutCondition", {}, 12, 1, {}, {}},
        Var16Case{"EndsAfterSter", {}, 11, 0, {error(12, " - brak parametrow w pliku E0L1->V\n")}, {}},
        Var16Case{"MinBelowFormat",
                  {{5, "MIN=-100"}},
                  0,
                  1,
                  {},
                  {warning(7, " (L=7) - niepoprawna wartosc MIN wzgledem formatu wyswietlania, MIN>=-99\n")}},
        Var16Case{"MaxAboveFormat",
                  {{6, "MAX=1000"}},
                  0,
                  1,
                  {},
                  {warning(7, " (L=7) - niepoprawna wartosc MAX wzgledem formatu wyswietlania, MAX<=999\n")}},
        Var16Case{"Ster8PanelRegister", {{11, "STER=8"}, {12, "ADR=4094"}}, 0, 1, {}, {}},
        Var16Case{
            "Ster2", {{11, "STER=2"}}, 0, 0, {error(11, "  - niepoprawne numer sterownika 2 ?   0 < STER < 2\n")}, {}},
        Var16Case{"SterNegative",
                  {{11, "STER=-1"}},
                  0,
                  0,
                  {error(11, "  - niepoprawne numer sterownika -1 ?   0 < STER < 2\n")},
                  {}},
        Var16Case{"AdrJustPastRegisters",
                  {{12, "ADR=150"}},
                  0,
                  0,
                  {error(12, " - niepoprawny adres flagi 150 ?   1000 < ADR < 1010\n")},
                  {}},
        Var16Case{"AdrBelowRegisters",
                  {{12, "ADR=99"}},
                  0,
                  0,
                  {error(12, " - niepoprawny adres rejestru 99 ?   100 < ADR < 150\n")},
                  {}},
        Var16Case{"ConditionJustPastRegisters",
                  {{13, "ENABLE=0,150=1"}},
                  0,
                  0,
                  {error(13, "  - niepoprawny adres flagi 150 ?   1000 < ADR < 1010\n")},
                  {}},
        Var16Case{"ConditionBelowRegisters",
                  {{13, "ENABLE=0,99=1"}},
                  0,
                  0,
                  {error(13, " - niepoprawny adres rejestru 99 ?   100 < ADR < 150\n")},
                  {}}),
    [](const ::testing::TestParamInfo<Var16Case>& info) { return std::string(info.param.label); });

// Only plain editing: "cedit" becomes "edit" with a warning, counted in
// both passes and recorded in the emission pass only.
TEST_F(Var16Test, EditRule) {
  struct Case {
    const char* akcja;
    int code;
    bool warned;
  } cases[] = {{"AKCJA=brak", 0, false}, {"AKCJA=edit", 100, false}, {"AKCJA=cedit", 100, true}};
  for (const Case& c : cases)
    for (int pass : {0, 1}) {
      SCOPED_TRACE(std::string(c.akcja) + " pass " + std::to_string(pass));
      RAPORT_Reset();
      set_pass(pass);
      Strings lines = kLines;
      lines[9] = c.akcja;
      ASSERT_EQ(compile(lines), 1);
      EXPECT_EQ(MyVar16.akcja, c.code);
      EXPECT_EQ(KOMPIL_Warning, c.warned ? 1 : 0);
      EXPECT_EQ(warnings(), c.warned && pass
                                ? Strings{warning(10, "  - niepoprawny format akcji, AKCJA=edit lub brak\n")}
                                : Strings{});
    }
}

// The panel's own memory is never polled; a field without a condition still
// polls its own register.
TEST_F(Var16Test, PollMarks) {
  Strings lines = kLines;
  lines[10] = "STER=8";
  lines[11] = "ADR=120";
  lines.pop_back();
  ASSERT_EQ(compile(lines), 1);
  EXPECT_EQ(COM_TabRegStat[120 - 100], 0);
  EXPECT_EQ(COM_TabRegStat[1 * COM_MAX_REJESTROW + 20], 0);
  lines[10] = "STER=1";
  ASSERT_EQ(compile(lines), 1);
  EXPECT_EQ(COM_TabRegStat[1 * COM_MAX_REJESTROW + 20], 1);
  EXPECT_EQ(COM_TabRegStat[120 - 100], 0);
  EXPECT_EQ(MyVar16.warunek.enable_adr, 0xFFFF);
}

// A field after another: a limit line without its key keeps the limit of
// the field before, while an address line without its key gives address 0,
// never the address of the field before.
TEST_F(Var16Test, LinesWithoutTheirKey) {
  ASSERT_EQ(compile(kLines), 1);
  Strings lines = kLines;
  lines[4] = "Q=1";
  lines[11] = "Q=2";
  ASSERT_EQ(compile(lines), 1);
  EXPECT_EQ(MyVar16.min, -99);
  EXPECT_EQ(MyVar16.adr, 0);
  EXPECT_EQ(errors(),
            (Strings{error(5, " (L=5) - brak definicji MIN=\n"), error(12, " (L=12) - brak definicji ADR=\n")}));
}

}  // namespace
