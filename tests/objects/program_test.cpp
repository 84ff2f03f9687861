// Program bar: the required lines by mode, the record byte by byte and the
// register check of its address lines.
#include "objects/program.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "base/linereader.h"
#include "binding/com.h"
#include "objects/typy.h"
#include "source/projekt.h"
#include "source/sterownik.h"
#include "objects/blok.h"
#include "testutil.h"

namespace {

using Strings = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

constexpr const char* kName = "E0L1->P";

const char* const kKeys[] = {"ADR_G11=", "ADR_M11=", "ADR_G12=", "ADR_M12=", "ADR_G21=", "ADR_M21=",
                             "ADR_G22=", "ADR_M22=", "ADR_G31=", "ADR_M31=", "ADR_G32=", "ADR_M32="};

// A block of `count` lines: the seven lines up to STER=, then address lines
// with the registers first, first + 1, ...
Strings block(int count, int first = 101) {
  // Seven fixed lines plus twelve keys allow a count of up to 19; a larger one would read past
  // kKeys. block(15) ends with ADR_M22=108, and a count below 7 is cut by the final resize.
  Strings l = {"X=10", "Y=20", "ROWNAJ=centralnie", "KOLOR_HI=255,0,0", "KOLOR_LO=0,255,0", "KOLOR_TXT=1,2,3",
               "STER=0"};
  for (int i = 0; static_cast<int>(l.size()) < count; ++i) l.push_back(kKeys[i] + std::to_string(first + i));
  l.resize(count);
  return l;
}

std::string error(int line, const std::string& text) {
  return "ERROR(ekran=0, linia=" + std::to_string(line) + "): " + text;
}

class ProgramTest : public vxctest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    set_pass(1);
    MyProjekt.ekrany = 1;
    // Registers are 100 to 149, so 150 and up are flags. A refused 155 therefore shows that an
    // address line takes registers only, not just any known address.
    vxctest::sterowniki(1, 100, 50, 150, 10);  // the flags begin right behind the registers
  }

  // The type name is turned into its code here, and the result of OBIEKT_Typ is dereferenced
  // unchecked, so `type` must be a name it knows.
  int compile(const char* type, const Strings& lines) {
    return vxctest::compile_block(lines, [&] { return ReadMyProgramBar(kName, OBIEKT_Typ(type)->kod); });
  }

  // Returns a copy of the whole global record, unused bytes included, so a later compile does not
  // alter bytes already taken.
  static Bytes record() {
    const auto* p = reinterpret_cast<const unsigned char*>(&MyProgramBar);
    return Bytes(p, p + sizeof MyProgramBar);
  }
};

// ------------------------------------------------------- required lines

struct ModeCase {
  const char* label;
  const char* type;
  std::uint8_t code;
  // Parameter lines kept in the block, counted from X=.
  int lines;
  bool accepted;
};

// GoogleTest finds this overload by argument lookup and prints the label on a failure instead of
// the raw bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.label; }

class ProgramModeTest : public ProgramTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ProgramModeTest, RequiredLines) {
  const ModeCase& c = GetParam();
  EXPECT_EQ(OBIEKT_Typ(c.type)->def->rozmiar, 44);
  EXPECT_EQ(compile(c.type, block(c.lines)), c.accepted ? 1 : 0);
  if (c.accepted) {
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(MyProgramBar.typ, c.code);
  } else {
    // A block that is too short is reported on the line after its last one: 14 lines kept give
    // linia=15.
    EXPECT_EQ(errors(), Strings{error(c.lines + 1, "E0L1->P - brak parametrow w pliku E0L1->P\n")});
  }
}

// PROGRAM needs 15 lines, the seven general ones and eight addresses; PROGRAM3 needs all 19, so it
// is refused even when only the last is absent.
INSTANTIATE_TEST_SUITE_P(Modes, ProgramModeTest,
                         ::testing::Values(ModeCase{"Program14", "PROGRAM", 8, 14, false},
                                           ModeCase{"Program15", "PROGRAM", 8, 15, true},
                                           ModeCase{"Program19", "PROGRAM", 8, 19, true},
                                           ModeCase{"Program3_15", "PROGRAM3", 9, 15, false},
                                           ModeCase{"Program3_18", "PROGRAM3", 9, 18, false},
                                           ModeCase{"Program3_19", "PROGRAM3", 9, 19, true}),
                         [](const auto& i) { return std::string(i.param.label); });

// -------------------------------------------------------------- records

// All nineteen lines in PROGRAM mode fill every field; each address is
// polled.
TEST_F(ProgramTest, AllLinesFillTheRecord) {
  ASSERT_EQ(compile("PROGRAM", block(19)), 1);
  EXPECT_TRUE(errors().empty());
  const Bytes expected = {8,   0,   0,   0,         // typ, -, rezerwa
                          10,  0,   20,  0,         // x, y
                          2,                        // rownaj "centralnie"
                          0,                        // ster
                          101, 0,   102, 0,   103, 0,   104, 0,   105, 0,   106, 0,  // G11 to M21
                          107, 0,   108, 0,   109, 0,   110, 0,   111, 0,   112, 0,  // G22 to M32
                          0,   0,   255,            // kolor_hi 255,0,0 as blue, green, red
                          0,   255, 0,              // kolor_lo
                          3,   2,   1,              // kolor_txt 1,2,3
                          0};
  EXPECT_EQ(record(), expected);
  // The table index is the address less 100, the first register: 101 is entry 1 and 112 is entry
  // 12.
  for (int a = 101; a <= 112; ++a) EXPECT_EQ(COM_TabRegStat[a - 100], 1) << a;
}

// PROGRAM without its last two pairs keeps those of the bar before.
TEST_F(ProgramTest, ShortProgramKeepsTheLastPairsOfTheBarBefore) {
  ASSERT_EQ(compile("PROGRAM3", block(19, 121)), 1);
  // Clears the marks left by the first bar, so that the zero checked for register 129 at the end
  // shows that kept addresses are not polled again.
  COM_Init();
  ASSERT_EQ(compile("PROGRAM", block(15)), 1);
  const Bytes r = record();
  // The addresses start at offset 10 and the eight that were read take 16 bytes, so the kept four
  // lie at 26 to 33. Counting from 121, the ninth to twelfth are 129 to 132.
  EXPECT_EQ(Bytes(r.begin() + 26, r.begin() + 34), (Bytes{129, 0, 130, 0, 131, 0, 132, 0}));
  EXPECT_EQ(MyProgramBar.typ, 8);
  EXPECT_EQ(COM_TabRegStat[129 - 100], 0);
}

// ------------------------------------------------------ address lines

struct AddressCase {
  const char* label;
  const char* type;
  int line;  // 8 = ADR_G11=
  const char* address;
  // Given without the object name, which the test puts in front; being empty also sets the
  // expected result to 1.
  std::string message;  // "" when accepted
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.label; }

class ProgramAddressTest : public ProgramTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(ProgramAddressTest, AddressLines) {
  const AddressCase& c = GetParam();
  Strings lines = block(19);
  lines[c.line - 1] = kKeys[c.line - 8] + std::string(c.address);
  EXPECT_EQ(compile(c.type, lines), c.message.empty() ? 1 : 0);
  EXPECT_EQ(errors(), c.message.empty() ? Strings{} : Strings{error(c.line, "E0L1->P - " + c.message)});
}

// The accepted range is tested at both ends: 100 and 149 pass, 99 and 150 do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramAddressTest,
    ::testing::Values(
        AddressCase{"FirstRegister", "PROGRAM", 8, "100", ""},
        AddressCase{"LastRegister", "PROGRAM3", 19, "149", ""},
        AddressCase{"Flag", "PROGRAM3", 8, "155", "niepoprawny adres rejestru 155 ?   100 < ADR < 150\n"},
        AddressCase{"PastRegisters", "PROGRAM", 15, "150", "niepoprawny adres rejestru 150 ?   100 < ADR < 150\n"},
        AddressCase{"BelowRegisters", "PROGRAM", 9, "99", "niepoprawny adres rejestru 99 ?   100 < ADR < 150\n"},
        // The optional lines of PROGRAM are checked like the others.
        AddressCase{"OptionalLineFlag", "PROGRAM", 16, "151", "niepoprawny adres rejestru 151 ?   100 < ADR < 150\n"}),
    [](const auto& i) { return std::string(i.param.label); });

// A missing key is reported but does not stop the compile: the result is still 1 and the field
// becomes 0. With STER=0 that address would fail the register check, as registers there start at
// 100.
TEST_F(ProgramTest, AddressLineWithoutKeyIsAddressZero) {
  Strings lines = block(15);
  lines[6] = "STER=8";  // the panel: register 0 exists
  lines[7] = "";
  ASSERT_EQ(compile("PROGRAM", lines), 1);
  EXPECT_EQ(MyProgramBar.adr_g11, 0);
  EXPECT_EQ(errors(), Strings{error(8, "E0L1->P (L=8) - brak definicji ADR_G11=\n")});
}

// compile() can only pass codes of named types, so the block is opened and the reader called by
// hand. The error carries linia=0 because no line has been read yet.
TEST_F(ProgramTest, CodeOfAnotherTypeIsNoType) {
  vxctest::write_file("blok.txt", "X=1\n</>\n");
  odczyt.open("blok.txt");
  EXPECT_EQ(ReadMyProgramBar(kName, 100), 0);
  odczyt.close();
  EXPECT_EQ(errors(), Strings{"ERROR(ekran=0, linia=0): E0L1->P - nieprawidlowy typ obiektu\n"});
}

}  // namespace
