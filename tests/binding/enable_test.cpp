/*
 * Checks how the text of an ENABLE display condition becomes a controller, an address, a value and
 * a comparison code. A table drives GetEnable2 with set_pass(1), and each row states the return
 * value, the four outputs and the exact error messages for a given number of controllers. A
 * separate test makes the call under set_pass(0), where an unknown name raises no message. The
 * last test calls ENABLE_Rozbierz directly and checks only where the comma and the sign are found.
 */
#include "binding/enable.h"

#include <string>
#include <vector>

#include "binding/adresmdb.h"
#include "source/projekt.h"
#include "casename.h"
#include "testutil.h"

namespace {

using Msgs = std::vector<std::string>;

// Outputs start at this value, so one still holding it shows that the parser stored nothing there;
// no row expects -7 as a parsed result.
constexpr int U = -7;  // result left untouched

struct EnableCase {
  const char* line;
  int sterowniki;  // controllers of the project
  int result;
  int controller, address, value, comparison;
  Msgs errors;
};

const std::string E = "ERROR(ekran=0, linia=0): E1L3->Lamp";

// A failed parse can still store outputs: "ENABLE=1,200>=5" returns 0 with controller 1 and value
// 5, and only the address stays U. A refused controller number is stored as 255. The limit follows
// the project: controller 3 passes with 4 controllers and is refused with 3.
const EnableCase kCases[] = {
    {"ENABLE=0,100=1", 3, 1, 0, 100, 1, 0, {}},
    {"ENABLE=0,100;1", 3, 1, 0, 100, 1, 0, {}},
    {"ENABLE=1,200!0", 3, 1, 1, 200, 0, 1, {}},
    {"ENABLE=1,200<5", 3, 1, 1, 200, 5, 2, {}},
    {"ENABLE=1,200>5", 3, 1, 1, 200, 5, 3, {}},
    {"ENABLE=1,200<-5", 3, 1, 1, 200, -5, 2, {}},
    {"ENABLE=0,70000=1", 3, 1, 0, 4464, 1, 0, {}},  // low 16 bits
    {"ENABLE=0,=1", 3, 1, 0, 0, 1, 0, {}},
    {"ENABLE=0,PUMP=1", 3, 1, 0, 12, 1, 0, {}},
    {"ENABLE=8,10=1", 0, 1, 8, 10, 1, 0, {}},  // the panel, in any project
    {"ENABLE=3,10=1", 4, 1, 3, 10, 1, 0, {}},
    // "=" is looked for before ">": the address text becomes "200>", a name.
    {"ENABLE=1,200>=5", 3, 0, 1, U, 5, 0, {E + " (L=3) - niepoprawny argument 200> - wymagana liczba calkowita\n"}},
    {"ENABLE=1,200!=5", 3, 0, 1, U, 5, 0, {E + " (L=3) - niepoprawny argument 200! - wymagana liczba calkowita\n"}},
    {"ENABLE=3,10=1", 3, 0, 255, U, U, U,
     {E + " - niepoprawne numer sterownika 3 dla definicji ENABLE?   0 < ENABLE=ster, < 3\n"}},
    {"ENABLE=-1,10=1", 3, 0, 255, U, U, U,
     {E + " - niepoprawne numer sterownika -1 dla definicji ENABLE?   0 < ENABLE=ster, < 3\n"}},
    {"ENABLE=0,100", 3, 0, 0, U, U, U, {E + " (L=3) - nieprawidlowa definicja warunku ENABLE\n"}},
    {"ENABLE=0", 3, 0, U, U, U, U, {E + " (L=3) - nieprawidlowa definicja ENABLE, brak definicji sterownikaE\n"}},
    {"", 3, 0, U, U, U, U, {}},
    {"x", 3, 0, U, U, U, U, {}},
    {"ADR=5", 3, 0, U, U, U, U, {}},
    {"FONT=8", 3, 0, U, U, U, U, {E + " (L=3) - nieprawidlowa definicja warunku ENABLE\n"}},
};

class EnableTest : public vxctest::TempDirTest, public ::testing::WithParamInterface<EnableCase> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Gives PUMP the address 12 that the row "ENABLE=0,PUMP=1" expects.
    vxctest::write_file(REJESTRY_FILE, "PUMP;12\n");
    // This name and the line number 3 appear in the expected messages, so they must agree with E
    // and its "(L=3)".
    KOMPIL_SetObiektName("E1L3->Lamp");
    KOMPIL_ErrorLine = 3;
  }
};

TEST_P(EnableTest, ParsesTheCondition) {
  const EnableCase& c = GetParam();
  MyProjekt.sterowniki = static_cast<std::uint16_t>(c.sterowniki);
  set_pass(1);
  std::string line = c.line;
  std::int16_t controller = U, address = U, value = U;
  // The output is unsigned, so -7 becomes 249; the expected value goes through the same cast
  // before the comparison.
  std::uint8_t comparison = static_cast<std::uint8_t>(U);
  EXPECT_EQ(GetEnable2(line.data(), "ENABLE=", &controller, &address, &value, &comparison), c.result);
  EXPECT_EQ(controller, c.controller);
  EXPECT_EQ(address, c.address);
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(comparison, static_cast<std::uint8_t>(c.comparison));
  EXPECT_EQ(errors(), c.errors);
}

// The index leads the name, which keeps names unique even where the cleaned and cut text of two
// rows would match.
INSTANTIATE_TEST_SUITE_P(Enable, EnableTest, ::testing::ValuesIn(kCases), [](const auto& i) {
  return vxctest::case_name(i.index, std::string(i.param.line) + " ster" + std::to_string(i.param.sterowniki));
});

// With error display off an unknown name is accepted and the address kept.
TEST_F(EnableTest, LayoutPassAcceptsAnUnknownName) {
  MyProjekt.sterowniki = 2;
  set_pass(0);
  char line[] = "ENABLE=1,NOPE!4";
  std::int16_t controller = U, address = U, value = U;
  std::uint8_t comparison = 0;
  EXPECT_EQ(GetEnable2(line, "ENABLE=", &controller, &address, &value, &comparison), 1);
  EXPECT_EQ(address, U);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(comparison, 1);
  EXPECT_TRUE(errors().empty());
}

}  // namespace

// A condition's text taken apart as the parser and the checker read it.
TEST(EnableRozbierz, CommaThenTheFirstSignByItsOrder) {
  constexpr std::size_t B = WarunekTekstu::BRAK;
  struct Case {
    const char* text;
    std::size_t przecinek, znak;
    std::uint8_t kod;
  };
  // Positions count from 0: in "0,TEMP=5" the comma is at 1 and the sign at 6. "0,a<b!c" gives 5,
  // not 3, because "!" is looked for before "<".
  const Case cases[] = {
      {"0,TEMP=5", 1, 6, ENABLE_ROWNE},
      {"1,100!0", 1, 5, ENABLE_ROZNE},
      {"0,100<5", 1, 5, ENABLE_MNIEJSZE},
      {"0,100>5", 1, 5, ENABLE_WIEKSZE},
      {"0,200>=5", 1, 6, ENABLE_ROWNE},  // "=" is looked for first, wherever it stands
      {"0,a<b!c", 1, 5, ENABLE_ROZNE},
      {"0,TEMP;5", 1, 6, ENABLE_ROWNE},  // ";" only without any sign
      {"0,TEMP;5<", 1, 8, ENABLE_MNIEJSZE},
      {"0,TEMP", 1, B, ENABLE_ROWNE},
      {"=5", B, B, ENABLE_ROWNE},        // no ",": a sign before it is not looked for
      {"12,,=", 2, 4, ENABLE_ROWNE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const WarunekTekstu w = ENABLE_Rozbierz(c.text);
    EXPECT_EQ(w.przecinek, c.przecinek);
    EXPECT_EQ(w.znak, c.znak);
    // Without a sign the code is not checked, so ENABLE_ROWNE in the BRAK rows only fills the
    // field.
    if (c.znak != B) {
      EXPECT_EQ(w.kod, c.kod);
    }
  }
}
