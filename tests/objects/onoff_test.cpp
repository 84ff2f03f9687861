// The on/off icon: one block compiled from a temporary file while the image
// writer is open, so that its picture is converted and placed as in a pass.
#include "objects/onoff.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/linereader.h"
#include "binding/com.h"
#include "image/hexwriter.h"
#include "objects/obrazy.h"
#include "source/projekt.h"
#include "source/sterownik.h"
#include "objects/blok.h"
#include "testutil.h"

namespace {

using Strings = std::vector<std::string>;

// X=400 with W=80 ends exactly on the right edge of the screen.
const Strings kLines = {"X=400",
                        "Y=100",
                        "W=80",
                        "H=8",
                        "ROWNAJ=do prawej",
                        "KOLOR_OFF=10,20,30",
                        "KOLOR_ON1=40,50,60",
                        "KOLOR_ON2=70,80,90",
                        "IKONA=p",
                        "ON=-2",
                        "STER=1",
                        "ADR=120",
                        "IF_ADR=1003",
                        "ENABLE=0,130!4"};

// A black 24-bit picture "p.bmp" of 80 x 8 pixels (rows of 240 bytes, no
// padding), written directly: every test needs it.
void black_picture() {
  constexpr int w = 80, h = 8, data = w * 3 * h;
  std::string bmp(54 + data, '\0');
  const auto put = [&](int at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, 54 + data, 4);  // file size
  put(10, 54, 4);        // pixel data offset
  put(14, 40, 4);        // info header size
  put(18, w, 4);
  put(22, h, 4);
  put(26, 1, 2);   // planes
  put(28, 24, 2);  // bits per pixel
  put(34, data, 4);
  vxctest::write_file("p.bmp", bmp);
}

std::string error(int line, const std::string& text) {
  return "ERROR(ekran=0, linia=" + std::to_string(line) + "): E0L1->O" + text;
}

class OnOffTest : public vxctest::TempDirTest {
 protected:
  // An emission pass with a 16-byte block already placed, so the picture
  // starts at 0x10.
  void SetUp() override {
    TempDirTest::SetUp();
    black_picture();
    PREKOMPIL_KonwertOpen("t.hex", 1);
    const unsigned char pad[16] = {};
    PREKOMPIL_Konwert(pad, sizeof pad, "pad");
    vxctest::sterowniki(2);
  }
  void TearDown() override {
    PREKOMPIL_KonwertClose();
    TempDirTest::TearDown();
  }
  // Compiles one object from the lines of its block (after TYP=).
  static int compile(const Strings& lines, int (*compiler)(const char*) = ReadMyONOFFICON) {
    return vxctest::compile_block(lines, [&] { return compiler("E0L1->O"); });
  }
};

// The icon follows a register of controller 1, its second address is a
// flag of the same controller, its condition a register of controller 0:
// all three are polled.
TEST_F(OnOffTest, Record) {
  ASSERT_EQ(compile(kLines), 1);
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(warnings().empty());
  EXPECT_EQ(PREKOMPIL_GetAdres("p.ico"), 0x10u);
  const unsigned char expected[44] = {80,   0,    0,    0,                 // typ, -, rezerwa
                                      1,    0,    120,  0,                 // ster, -, adr
                                      0x90, 0x01, 100,  0,                 // x 400, y
                                      1,    0,    80,   0,    8, 0, 0, 0,  // rownaj "do prawej", -, w, h, -
                                      0x10, 0,    0,    0,                 // adres of p.ico
                                      30,   20,   10,                      // kolor_off blue, green, red
                                      60,   50,   40,                      // kolor_on1
                                      90,   80,   70,   0,                 // kolor_on2, -
                                      0xEB, 0x03, 0xFE, 0xFF,              // if_adr 1003, on -2
                                      130,  0,    4,    0,    1, 0};       // condition "! 4", controller 0
  EXPECT_EQ(0, std::memcmp(&MyOnOffICON, expected, sizeof expected));
  EXPECT_EQ(COM_TabRegStat[1 * COM_MAX_REJESTROW + 20], 1);
  EXPECT_EQ(COM_TabFlagStat[1 * COM_MAX_FLAG + 3], 1);
  EXPECT_EQ(COM_TabRegStat[130 - 100], 1);
}

struct OnOffCase {
  const char* label;
  std::vector<std::pair<int, std::string>> change;  // line number (1 = X=), new text
  int lines;                                        // lines of the block kept, 0 for all
  int result;
  Strings errors;
};

class OnOffCaseTest : public OnOffTest, public ::testing::WithParamInterface<OnOffCase> {};

TEST_P(OnOffCaseTest, ChecksItsLines) {
  const OnOffCase& c = GetParam();
  Strings lines = kLines;
  for (const auto& [nr, text] : c.change) lines[nr - 1] = text;
  if (c.lines) lines.resize(c.lines);
  EXPECT_EQ(compile(lines), c.result);
  EXPECT_EQ(errors(), c.errors);
  EXPECT_TRUE(warnings().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnOffCaseTest,
    ::testing::Values(
        OnOffCase{"W81AtX400", {{3, "W=81"}}, 0, 0, {error(3, " - niepoprawna szerokosc W=1...480\n")}},
        OnOffCase{"W0", {{3, "W=0"}}, 0, 0, {error(3, " - niepoprawna szerokosc W=1...480\n")}},
        OnOffCase{"WNegative", {{3, "W=-1"}}, 0, 0, {error(3, " - niepoprawna szerokosc W=1...480\n")}},
        OnOffCase{"WithoutCondition", {}, 13, 1, {}},
        OnOffCase{"EndsAfterAdr", {}, 12, 0, {error(13, " - brak parametrow w pliku E0L1->O\n")}},
        OnOffCase{"Ster2", {{11, "STER=2"}}, 0, 0, {error(11, " - niepoprawne numer sterownika 2 ?   0 < STER < 2\n")}},
        OnOffCase{"AdrJustPastRegisters",
                  {{12, "ADR=150"}},
                  0,
                  0,
                  {error(12, " - niepoprawny adres flagi 150 ?   1000 < ADR < 1010\n")}},
        OnOffCase{"IfAdrNone", {{13, "IF_ADR=-1"}}, 0, 1, {}},
        OnOffCase{"IfAdrLastRegister", {{13, "IF_ADR=149"}}, 0, 1, {}},
        OnOffCase{"IfAdrJustPastRegisters",
                  {{13, "IF_ADR=150"}},
                  0,
                  0,
                  {error(13, " - niepoprawny adres flagi 150 ?   1000 < ADR < 1010\n")}},
        OnOffCase{"IfAdrBelowRegisters",
                  {{13, "IF_ADR=99"}},
                  0,
                  0,
                  {error(13, " - niepoprawny adres rejestru 99 ?   100 < ADR < 150\n")}},
        OnOffCase{"IfAdrBelowMinusOne",
                  {{13, "IF_ADR=-2"}},
                  0,
                  0,
                  {error(13, " - niepoprawny adres rejestru -2 ?   100 < ADR < 150\n")}},
        OnOffCase{"ConditionJustPastRegisters",
                  {{14, "ENABLE=0,150=1"}},
                  0,
                  0,
                  {error(14, " - niepoprawny adres flagi 150 ?   1000 < ADR < 1010\n")}}),
    [](const ::testing::TestParamInfo<OnOffCase>& info) { return std::string(info.param.label); });

// IF_ADR=-1 means no second address, also after an icon that had one; it
// marks nothing.
TEST_F(OnOffTest, NoSecondAddressAfterOne) {
  ASSERT_EQ(compile(kLines), 1);
  COM_Init();
  Strings lines = kLines;
  lines[12] = "IF_ADR=-1";
  lines.pop_back();
  ASSERT_EQ(compile(lines), 1);
  EXPECT_EQ(MyOnOffICON.if_adr, 0xFFFF);
  EXPECT_EQ(MyOnOffICON.warunek.enable_adr, 0xFFFF);
  EXPECT_EQ(COM_TabFlagStat[1 * COM_MAX_FLAG + 3], 0);
  EXPECT_EQ(COM_TabRegStat[1 * COM_MAX_REJESTROW + 20], 1);
}

// An icon object and an on/off icon naming one picture share its block.
TEST_F(OnOffTest, SharesThePictureWithAnIconObject) {
  ASSERT_EQ(compile({"X=0", "Y=0", "W=80", "H=8", "ROWNAJ=do lewej", "KOLOR=0,0,0", "IKONA=p", "STER=0"}, ReadMyICON),
            1);
  const std::uint32_t address = PREKOMPIL_GetAdres("p.ico");
  EXPECT_EQ(address, 0x10u);
  PREKOMPIL_Konwert(&MyICON, sizeof MyICON, "E0L1->I");
  ASSERT_EQ(compile(kLines), 1);
  EXPECT_EQ(MyOnOffICON.adres, address);
  EXPECT_EQ(MyICON.adres, address);
}

// An address line without its key gives the address 0, never the address
// of the icon before.
TEST_F(OnOffTest, AddressLineWithoutItsKey) {
  ASSERT_EQ(compile(kLines), 1);
  Strings lines = kLines;
  lines[11] = "Q=1";
  ASSERT_EQ(compile(lines), 1);
  EXPECT_EQ(MyOnOffICON.adr, 0);
  EXPECT_EQ(errors(), Strings{error(12, " (L=12) - brak definicji ADR=\n")});
}

}  // namespace
