// Entry lines taken apart: the fields of each list kind, where splitting
// stops when a ";" or the comparison sign is missing, and the sign of the
// dynamic bitmap list, the first kind of sign found anywhere after the
// controller.
#include "lists/wpisy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "casename.h"

namespace {

using Fields = std::vector<std::string>;

struct SplitCase {
  RodzajListy kind;
  const char* line;
  Fields fields;  // the fields found, in order
  int missing;    // the field whose end is missing, -1 for none
  int sign;       // the comparison code (dynamic bitmap list)
};

constexpr auto BMP = RodzajListy::BMP;
constexpr auto TXT = RodzajListy::TXT;
constexpr auto ICON = RodzajListy::ICON;
constexpr auto ALERT = RodzajListy::ALERT;
constexpr auto DYN = RodzajListy::DYN;

const SplitCase kCases[] = {
    {BMP, "0;off", {"0", "off"}, -1, 0},
    {BMP, "5;a;b", {"5", "a;b"}, -1, 0},  // the last field runs to the end of the line
    {BMP, ";", {"", ""}, -1, 0},
    {BMP, "off", {}, 0, 0},
    {BMP, "", {}, 0, 0},
    {TXT, " 1;Pump on; fast ", {" 1", "Pump on; fast "}, -1, 0},
    {TXT, "12", {}, 0, 0},
    {ICON, "0;255,0,0;lamp", {"0", "255,0,0", "lamp"}, -1, 0},
    {ICON, ";;", {"", "", ""}, -1, 0},
    {ICON, "0;255,0,0", {"0"}, 1, 0},
    {ICON, "0", {}, 0, 0},
    {ALERT, "0;100;1;Pump fault; check", {"0", "100", "1", "Pump fault; check"}, -1, 0},
    {ALERT, "1;PUMP;0;", {"1", "PUMP", "0", ""}, -1, 0},
    {ALERT, "0;100;1", {"0", "100"}, 2, 0},
    {ALERT, "0;100", {"0"}, 1, 0},
    {ALERT, "0", {}, 0, 0},
    {DYN, "0;a=5;0;p", {"0", "a", "5", "0", "p"}, -1, 0},
    {DYN, "0;100!5;1;lamp", {"0", "100", "5", "1", "lamp"}, -1, 1},
    {DYN, "0;a<5;0;p", {"0", "a", "5", "0", "p"}, -1, 2},
    {DYN, "0;a>5;0;p", {"0", "a", "5", "0", "p"}, -1, 3},
    {DYN, ";=;;", {"", "", "", "", ""}, -1, 0},
    {DYN, "0;100=5;1;", {"0", "100", "5", "1", ""}, -1, 0},
    // "=" is looked for before "<", ">" and "!", each over the whole rest.
    {DYN, "0;100<=5;1;lamp", {"0", "100<", "5", "1", "lamp"}, -1, 0},
    {DYN, "0;100!5;1;a<b", {"0", "100", "5", "1", "a<b"}, -1, 1},
    {DYN, "0;a>5;0;p=q", {"0", "a>5;0;p"}, 2, 0},
    // A sign only after a later ";" ends the address there.
    {DYN, "0;100;5>1;1;lamp", {"0", "100;5", "1", "1", "lamp"}, -1, 3},
    {DYN, "0;100;5;1;lamp", {"0"}, 1, 0},
    {DYN, "0=1", {}, 0, 0},  // no sign is looked for before the controller's ";"
    {DYN, "0;100=5", {"0", "100"}, 2, 0},
    {DYN, "0;100=5;1", {"0", "100", "5"}, 3, 0},
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, TakesTheLineApart) {
  const SplitCase& c = GetParam();
  const std::string line = c.line;
  const PodzialWpisu p = WPIS_Podziel(c.kind, line);
  Fields found;
  for (int i = 0; i < WPIS_Format(c.kind).liczba && p.ma(i); ++i) found.emplace_back(p.pola[i]);
  EXPECT_EQ(found, c.fields);
  EXPECT_EQ(p.brak, c.missing);
  EXPECT_EQ(p.caly(), c.missing < 0);
  EXPECT_EQ(p.warunek, c.sign);
}

INSTANTIATE_TEST_SUITE_P(Wpisy, SplitTest, ::testing::ValuesIn(kCases), [](const auto& i) {
  return vxctest::case_name(i.index, i.param.line);
});

// The checker's texts name the fields the compiler reads, in the line's form.
TEST(WpisyTest, PatternsNameTheFields) {
  EXPECT_EQ(WPIS_Wzor(BMP), "value;picture");
  EXPECT_EQ(WPIS_Wzor(TXT), "value;text");
  EXPECT_EQ(WPIS_Wzor(ICON), "value;colour;picture");
  EXPECT_EQ(WPIS_Wzor(ALERT), "controller;address;value;text");
  EXPECT_EQ(WPIS_Wzor(DYN), "controller;address=value;blink;picture");
}

}  // namespace
