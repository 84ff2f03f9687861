// Parameter lines and scalar values: the key search, integers, names,
// colours and font sizes, in the layout pass (flags off) and the emission
// pass (flags on).
#include "source/params.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

using Strings = std::vector<std::string>;

class ParamsTest : public vxctest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    start(1);
  }
  // Empty report, the given pass's flags and the context of one object line.
  static void start(int pass) {
    RAPORT_Reset();
    set_pass(pass);
    KOMPIL_SetObiektName("E1L5->Pole");
    KOMPIL_ErrorLine = 9;
    KOMPIL_NrEkranu = 1;
    KOMPIL_NrLiniPlikuEkranu = 5;
  }
  // The parsers may alter their line, so each call gets a copy.
  static std::string line_copy_buf;
  static char* line(const std::string& text) {
    line_copy_buf = text;
    return line_copy_buf.data();
  }
};
std::string ParamsTest::line_copy_buf;

const std::string kErr = "ERROR(ekran=1, linia=5): E1L5->Pole (L=9) - ";
const std::string kWarn = "WARNING(ekran=1, linia=5): E1L5->Pole (L=9) - ";

struct Var16Case {
  const char* line;
  std::int16_t layout;  // stored in the layout pass
  bool error;           // the emission pass reports and keeps the target
};

TEST_F(ParamsTest, Var16ValuesInBothPasses) {
  const Var16Case cases[] = {
      {"X=12 34", 12, false},   {"X=+7", 7, false},         {"X=-5", -5, false},
      {"X=1,5", 1, false},      {"X=", 0, false},           {"X=70000", 4464, false},
      {"X=65535", -1, false},   {"X=4294967297", 1, false}, {"X=99999999999", -6145, false},
      {"  X=3", 3, false},      {"MAX=5", 5, false},  // the key is found inside a longer name
      {"X= \t-12", -12, false},                       // white space before the sign
      {"X=4\xC8", 4, false},                          // codes 128 to 255 pass the check
      {"X=1.5", 1, true},       {"X=12a", 12, true},        {"X=5/", 5, true},
      {"X=a5", 0, true},
  };
  for (const Var16Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (int pass : {0, 1}) {
      start(pass);
      std::int16_t target = 777;
      EXPECT_EQ(GetVar16(line(c.line), "X=", &target), 1);
      if (pass == 1 && c.error) {
        EXPECT_EQ(target, 777);
        const std::string value = std::strstr(c.line, "X=") + 2;
        EXPECT_EQ(errors(), Strings{kErr + "niepoprawny argument " + value + " - wymagana liczba calkowita\n"});
      } else {
        EXPECT_EQ(target, c.layout);
        EXPECT_TRUE(errors().empty());
      }
      EXPECT_EQ(KOMPIL_Warning, 0);
    }
  }
}

TEST_F(ParamsTest, MissingKeyIsReportedOnlyInTheEmissionPassAndLeavesTheTarget) {
  std::int16_t target = 42;
  start(0);
  GetVar16(line("Y=3"), "X=", &target);
  EXPECT_TRUE(errors().empty());
  start(1);
  EXPECT_EQ(GetVar16(line("Y=3"), "X=", &target), 1);
  EXPECT_EQ(target, 42);
  char name[8] = "abc";
  GetString(line("NAZW=x"), "NAZWA=", name, 7);
  _tColor c{1, 2, 3};
  GetColor(line("KOLOR 1,2,3"), "KOLOR=", &c);
  EXPECT_STREQ(name, "abc");
  EXPECT_EQ(c.b, 1);
  EXPECT_EQ(errors(), (Strings{kErr + "brak definicji X=\n", kErr + "brak definicji NAZWA=\n",
                               kErr + "brak definicji KOLOR=\n"}));
}

TEST_F(ParamsTest, KeyIsCaseSensitiveAndTheFirstOccurrenceCounts) {
  set_pass(1);
  std::int16_t target = 0;
  GetVar16(line("x=4"), "X=", &target);
  EXPECT_EQ(errors(), Strings{kErr + "brak definicji X=\n"});
  start(0);  // "5 X=6" is no integer, so only the layout pass converts it
  GetVar16(line("MAX=5 X=6"), "X=", &target);
  EXPECT_EQ(target, 5);
}

TEST_F(ParamsTest, ALongInvalidValueIsCutInTheReport) {
  set_pass(1);
  std::int16_t target = 1;
  GetVar16(line("X=" + std::string(1020, 'a')), "X=", &target);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0].size(), 255u);
  EXPECT_EQ(errors()[0].rfind(kErr + "niepoprawny argument aaaa", 0), 0u);
  EXPECT_EQ(target, 1);
}

TEST_F(ParamsTest, StringUpToMaxIsTakenLongerIsCutAndWarnedOnce) {
  for (int pass : {0, 1}) {
    SCOPED_TRACE(pass);
    start(pass);
    char target[10];
    std::memset(target, '#', sizeof target);
    GetString(line("NAZWA=abcdefgh"), "NAZWA=", target, 8);  // exactly max
    EXPECT_EQ(std::string(target, 10), std::string("abcdefgh\0#", 10));
    EXPECT_EQ(KOMPIL_Warning, 0);
    std::memset(target, '#', sizeof target);
    GetString(line("NAZWA=ab"), "NAZWA=", target, 8);  // bytes after the terminator stay
    EXPECT_EQ(std::string(target, 10), std::string("ab\0#######", 10));
    GetString(line("NAZWA= Dlugi opis"), "NAZWA=", target, 8);  // blanks are kept
    EXPECT_EQ(std::string(target, 10), std::string(" Dlugi o\0#", 10));
    EXPECT_EQ(KOMPIL_Warning, 1);
    EXPECT_EQ(warnings(), pass ? Strings{kWarn + "zbyt dluga nazwa MAX=8\n"} : Strings{});
  }
}

struct ColorCase {
  const char* line;
  int r, g, b;
  int warnings;
};

TEST_F(ParamsTest, ColorComponents) {
  const ColorCase cases[] = {
      {"KOLOR=255,0,0", 255, 0, 0, 0}, {"KOLOR=1,2,3,4", 1, 2, 3, 0},   {"KOLOR=300,0,-1", 0, 0, 0, 1},
      {"KOLOR=65536,0,0", 0, 0, 0, 0}, {"KOLOR=1,999,999", 1, 0, 0, 1}, {"KOLOR= 10, +20 ,30x", 10, 20, 30, 0},
      {"KOLOR=,,", 0, 0, 0, 0},        {"KOLOR=65792,1,2", 0, 1, 2, 1},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(c.line);
    for (int pass : {0, 1}) {
      start(pass);
      _tColor color{9, 9, 9};
      GetColor(line(c.line), "KOLOR=", &color);
      EXPECT_EQ(color.r, c.r);
      EXPECT_EQ(color.g, c.g);
      EXPECT_EQ(color.b, c.b);
      EXPECT_EQ(KOMPIL_Warning, c.warnings);
      EXPECT_TRUE(errors().empty());
      EXPECT_TRUE(warnings().empty());  // a bad component is counted, never reported
    }
  }
  // Stored blue, green, red.
  _tColor color{};
  GetColor(line("KOLOR=255,0,0"), "KOLOR=", &color);
  const unsigned char* raw = reinterpret_cast<const unsigned char*>(&color);
  EXPECT_EQ(raw[0], 0);
  EXPECT_EQ(raw[1], 0);
  EXPECT_EQ(raw[2], 255);
}

TEST_F(ParamsTest, ColorWithFewerThanThreeComponentsKeepsTheOldColour) {
  for (int pass : {0, 1}) {
    start(pass);
    _tColor color{7, 8, 9};
    GetColor(line("KOLOR=1,2"), "KOLOR=", &color);
    EXPECT_EQ(color.b, 7);
    EXPECT_EQ(color.g, 8);
    EXPECT_EQ(color.r, 9);
    EXPECT_EQ(errors(), pass ? Strings{kErr + "nieprawidlowa definicja koloru\n"} : Strings{});
    EXPECT_EQ(KOMPIL_Warning, 0);
  }
}

TEST_F(ParamsTest, FontSizesRoundDownToASupportedSize) {
  struct {
    std::int16_t in, out;
    int result;
  } const cases[] = {{7, 8, 0},   {8, 8, 1},   {10, 8, 0},  {11, 8, 0},   {12, 12, 1}, {15, 12, 0},
                     {16, 16, 1}, {19, 16, 0}, {20, 20, 1}, {23, 20, 0},  {24, 24, 1}, {35, 24, 0},
                     {36, 36, 1}, {44, 36, 0}, {45, 45, 1}, {100, 45, 0}, {-3, 8, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::int16_t size = c.in;
    EXPECT_EQ(GetFontSize(&size), c.result);
    EXPECT_EQ(size, c.out);
  }
}

}  // namespace

// The number reading taken apart: where the sign, the digits and what follows
// them stand, the value as written and the 16 bits the parsers store.
TEST(ParamLiczba, TellsWhatWasWrittenFromWhatIsStored) {
  struct Case {
    const char* text;
    std::size_t znak, cyfry, koniec;
    long long dokladna;
    bool ogromna;
    std::int16_t zapisana;
  };
  const Case cases[] = {
      {"12", 0, 0, 2, 12, false, 12},
      {"  -7 x", 2, 3, 4, -7, false, -7},
      {"+32767", 0, 1, 6, 32767, false, 32767},
      {"32768", 0, 0, 5, 32768, false, -32768},  // the low 16 bits
      {"65536", 0, 0, 5, 65536, false, 0},
      {"-65535", 0, 1, 6, -65535, false, 1},
      {"1000000000000", 0, 0, 13, 1000000000000LL, false, 4096},
      {"1000000000001", 0, 0, 13, 1000000000000LL, true, 4097},
      {"", 0, 0, 0, 0, false, 0},
      {"-", 0, 1, 1, 0, false, 0},
      {"\t5;6", 1, 1, 2, 5, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const LiczbaTekstu n = PARAM_Liczba(c.text);
    EXPECT_EQ(n.znak, c.znak);
    EXPECT_EQ(n.cyfry, c.cyfry);
    EXPECT_EQ(n.koniec, c.koniec);
    EXPECT_EQ(n.dokladna, c.dokladna);
    EXPECT_EQ(n.ogromna, c.ogromna);
    EXPECT_EQ(n.zapisana, c.zapisana);
    EXPECT_EQ(PARAM_Atoi16(c.text), c.zapisana);
  }
  // What the number check lets through: digits and the codes up to "-".
  EXPECT_TRUE(PARAM_LiczbaCalkowita("-12 +,"));
  EXPECT_TRUE(PARAM_LiczbaCalkowita("\xB1" "5"));
  EXPECT_FALSE(PARAM_LiczbaCalkowita("1.5"));
  EXPECT_FALSE(PARAM_LiczbaCalkowita("12a"));
}
