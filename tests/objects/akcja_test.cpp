// Action areas and keys: the twelve modes in one table, then the value line,
// the target line, the size limits and both records byte by byte.
#include "objects/akcja.h"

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

// Passed to the compilers as the object's name, which opens each message. The expected texts below
// spell it out literally, so a change here has to be repeated in them.
constexpr const char* kName = "E0L1->A";

// Tests a prefix: with start position 0, rfind can match at index 0 alone. The answer picks the
// line layout, the compiler and the expected line numbers, so all three stay in step.
bool klawisz(const std::string& type) { return type.rfind("KLAWISZ_", 0) == 0; }

// The lines of a block up to its STER= line; a key has three lines more
// (NAZWA= before X=, KOLOR= and KOLOR_ON= before the value line).
Strings head(const std::string& type, const std::string& value, const std::string& ster = "STER=0") {
  Strings l;
  if (klawisz(type)) l.push_back("NAZWA=Start");
  for (const char* s : {"X=10", "Y=20", "W=30", "H=40", "ROWNAJ=do prawej"}) l.push_back(s);
  if (klawisz(type)) {
    l.push_back("KOLOR=255,0,0");
    l.push_back("KOLOR_ON=0,128,255");
  }
  l.push_back(value);
  l.push_back(ster);
  return l;
}

// The left list is taken by value, so the caller's list stays unchanged while the copy grows.
// Argument-dependent lookup would not find this operator for a std::vector; it works because the
// tests sit in the same namespace.
Strings operator+(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Builds the full expected text for screen 0. `line` counts from 1 within the block, and `text`
// must bring its own closing newline.
std::string error(int line, const std::string& text) {
  return "ERROR(ekran=0, linia=" + std::to_string(line) + "): " + text;
}

// Lines of STER= and of the target line in a block of `type`.
int ster_line(const std::string& type) { return klawisz(type) ? 10 : 7; }
int target_line(const std::string& type) { return ster_line(type) + 1; }

// Sets up a small project in the global tables before each test and gives access to the compiled
// record as raw bytes. The tables, the reports and the records are global, so a test reads its
// results before it compiles another block.
class AkcjaTest : public vxctest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Pass 1 reports the flag value warning; pass 0 keeps quiet about it. ValueLine overrides this
    // setting for its layout pass case.
    set_pass(1);
    // Leaves 0 and 1 as the controllers described here; ENABLE=5 is refused with the limit 2 in
    // its message.
    MyProjekt.sterowniki = 2;
    // Screen numbers therefore run from 0 to 4, the range quoted in the screen errors.
    MyProjekt.ekrany = 5;
    // Controller 0: the flags begin right behind the registers.
    MySterownikTab[0].sl_dadr = 100;
    // Registers cover 100 to 149. Address 150 is then the first flag, which lets one address test
    // the end of one area and the start of the next.
    MySterownikTab[0].sl_dsize = 50;
    MySterownikTab[0].sl_fadr = 150;
    MySterownikTab[0].sl_fsize = 10;
    // Controller 1: a gap between registers and flags.
    MySterownikTab[1].sl_dadr = 100;
    MySterownikTab[1].sl_dsize = 50;
    // Flags cover 1000 to 1009 here, so 150 and 999 belong to neither area. On controller 0 no
    // address between the areas could show that.
    MySterownikTab[1].sl_fadr = 1000;
    MySterownikTab[1].sl_fsize = 10;
    STER_UstawPanel();
  }

  // Compiles one block of `type` from its lines (after TYP=) through the
  // compiler of its family, with its type code as the mode.
  int compile(const std::string& type, const Strings& lines) {
    // The compilers take the mode as a char. The codes in use end at 116, so they fit even where
    // char is signed and stops at 127.
    const char mode = static_cast<char>(OBIEKT_Typ(type.c_str())->kod);
    return vxctest::compile_block(
        lines, [&] { return klawisz(type) ? ReadMyButton(mode, kName) : ReadMyAkcja(mode, kName); });
  }

  // Points at the record that the type's definition names, not at a copy. A later compile writes
  // into it again, and fields which that compile leaves alone keep their old contents.
  static const std::uint8_t* rekord(const std::string& type) {
    return static_cast<const std::uint8_t*>(OBIEKT_Typ(type.c_str())->def->rekord);
  }
  // adr, wartosc and the condition address lie at the same offsets in both
  // records, save the condition group.
  static std::uint16_t u16(const std::string& type, int offset) {
    // Copying through memcpy avoids reading a 16-bit value through a byte pointer, which could
    // break alignment and aliasing rules. The result is in the host's byte order.
    std::uint16_t v;
    std::memcpy(&v, rekord(type) + offset, sizeof v);
    return v;
  }
  // The action layout serves keys too, because adr sits at offset 16 in both records. A field
  // inserted before it in just one of them would make this read the wrong bytes for that family.
  static std::uint16_t adr(const std::string& type) { return u16(type, offsetof(MyAkcjaRec, adr)); }
  // The cast restores the sign: -300 is stored as 0xFED4, which u16 returns as 65236.
  static std::int16_t wartosc(const std::string& type) {
    return static_cast<std::int16_t>(u16(type, offsetof(MyAkcjaRec, wartosc)));
  }
  // The offset comes from the type's definition since the condition group moves: it starts at byte
  // 20 in an action, but at byte 44 in a key, behind the colours and the caption. An address of
  // 0xFFFF means that the object has no condition.
  static std::uint16_t enable_adr(const std::string& type) { return u16(type, OBIEKT_Typ(type.c_str())->def->warunek); }
};

// ---------------------------------------------------------------- modes

enum class Target { Register, Flag, None };

// One row per mode. `value_key` includes the equals sign, `size` is the record length in bytes,
// and `label` becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
struct ModeCase {
  const char* label;
  const char* type;
  std::uint8_t code;
  int size;
  const char* value_key;
  Target target;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModeCase. Without it a failure would show the row as raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.label; }

class AkcjaModeTest : public AkcjaTest, public ::testing::WithParamInterface<ModeCase> {};

// A complete block with the value line under the mode's key; the target
// line names an address of the mode's kind, or, in a screen mode, holds the
// condition.
TEST_P(AkcjaModeTest, CompleteBlock) {
  const ModeCase& m = GetParam();
  const std::string target = m.target == Target::Register ? "ADR=120"
                             : m.target == Target::Flag   ? "ADR=155"
                                                          : "ENABLE=0,121=1";
  // 1 suits every mode; a wrong key would leave H='s 40 with an error.
  ASSERT_EQ(compile(m.type, head(m.type, std::string(m.value_key) + "1") + Strings{target}), 1);
  EXPECT_TRUE(errors().empty());
  // Ties the size in the type's definition to the table: 26 bytes for an action, 50 for a key.
  EXPECT_EQ(OBIEKT_Typ(m.type)->def->rozmiar, m.size);
  EXPECT_EQ(rekord(m.type)[0], m.code);
  EXPECT_EQ(wartosc(m.type), 1);
  switch (m.target) {
    case Target::Register:
      EXPECT_EQ(adr(m.type), 120);
      // The polling table is indexed from the controller's first register, so address 120 is entry
      // 20. Compiling the block must mark it for polling.
      EXPECT_EQ(COM_TabRegStat[120 - 100], 1);
      // No ENABLE= line followed the address, so the condition must be empty and not left over
      // from an earlier object.
      EXPECT_EQ(enable_adr(m.type), 0xFFFF);
      break;
    case Target::Flag:
      EXPECT_EQ(adr(m.type), 155);
      // Flags have their own table, counted from the first flag: 155 is entry 5.
      EXPECT_EQ(COM_TabFlagStat[155 - 150], 1);
      break;
    case Target::None:
      EXPECT_EQ(enable_adr(m.type), 121);
      // A condition's address is polled just like a target: register 121 is entry 21.
      EXPECT_EQ(COM_TabRegStat[121 - 100], 1);
      break;
  }
}

// Screen modes need the lines up to STER=, the others up to the target.
TEST_P(AkcjaModeTest, RequiredLines) {
  const ModeCase& m = GetParam();
  const bool screen = m.target == Target::None;
  // The block ends right after STER=. A screen mode accepts that and has no condition, while the
  // others fail on the line they could not read.
  EXPECT_EQ(compile(m.type, head(m.type, std::string(m.value_key) + "1")), screen ? 1 : 0);
  if (screen) {
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(enable_adr(m.type), 0xFFFF);
  } else {
    // The error carries the number of the absent line, one past STER=: 8 for an action, 11 for a
    // key.
    EXPECT_EQ(errors(), Strings{error(ster_line(m.type) + 1, "E0L1->A - brak parametrow w pliku E0L1->A\n")});
  }
}

// An address of the other kind: a flag where a register is expected (a
// screen mode reads an ADR= line as a register), a register in a flag mode.
TEST_P(AkcjaModeTest, TargetOfTheOtherKind) {
  const ModeCase& m = GetParam();
  const bool flag = m.target == Target::Flag;
  // Both addresses exist on controller 0, so the refusal comes from the kind of the address alone.
  // In flag mode 120 is a register; in the other modes 155 is a flag.
  EXPECT_EQ(compile(m.type, head(m.type, std::string(m.value_key) + "1") + Strings{flag ? "ADR=120" : "ADR=155"}),
            0);
  EXPECT_EQ(errors(), Strings{error(target_line(m.type),
                                    flag ? "E0L1->A - niepoprawny adres flagi 120 ?   150 < ADR < 160\n"
                                         : "E0L1->A - niepoprawny adres rejestru 155 ?   100 < ADR < 150\n")});
}

// A key's code is the matching action's code plus 10. The codes skip 104 and 114, and the next
// test uses 104 as one that no action has. A new mode needs a row here to get all three tests
// above.
INSTANTIATE_TEST_SUITE_P(Modes, AkcjaModeTest,
                         ::testing::Values(ModeCase{"AKCJA_SET", "AKCJA_SET", 100, 26, "SET=", Target::Register},
                                           ModeCase{"AKCJA_INC", "AKCJA_INC", 101, 26, "MAX=", Target::Register},
                                           ModeCase{"AKCJA_DEC", "AKCJA_DEC", 102, 26, "MIN=", Target::Register},
                                           ModeCase{"AKCJA_EKRAN", "AKCJA_EKRAN", 103, 26, "EKRAN=", Target::None},
                                           ModeCase{"AKCJA_FLAG_SET", "AKCJA_FLAG_SET", 105, 26, "SET=", Target::Flag},
                                           ModeCase{"AKCJA_NC_EKRAN", "AKCJA_NC_EKRAN", 106, 26, "EKRAN=", Target::None},
                                           ModeCase{"KLAWISZ_SET", "KLAWISZ_SET", 110, 50, "SET=", Target::Register},
                                           ModeCase{"KLAWISZ_INC", "KLAWISZ_INC", 111, 50, "MAX=", Target::Register},
                                           ModeCase{"KLAWISZ_DEC", "KLAWISZ_DEC", 112, 50, "MIN=", Target::Register},
                                           ModeCase{"KLAWISZ_EKRAN", "KLAWISZ_EKRAN", 113, 50, "EKRAN=", Target::None},
                                           ModeCase{"KLAWISZ_FLAG_SET", "KLAWISZ_FLAG_SET", 115, 50, "SET=",
                                                    Target::Flag},
                                           ModeCase{"KLAWISZ_NC_EKRAN", "KLAWISZ_NC_EKRAN", 116, 50, "EKRAN=",
                                                    Target::None}),
                         [](const auto& i) { return std::string(i.param.label); });

// The wrappers take only the codes of their own family.
TEST_F(AkcjaTest, CodeOfAnotherFamilyIsNoType) {
  vxctest::write_file("blok.txt", "X=1\n</>\n");
  for (const int code : {110, 104, 1}) {
    SCOPED_TRACE(code);
    // Clearing the reports in each round leaves errors() with the message of the current code
    // alone.
    RAPORT_Reset();
    set_pass(1);
    odczyt.open("blok.txt");
    EXPECT_EQ(ReadMyAkcja(static_cast<char>(code), kName), 0);
    odczyt.close();
    EXPECT_EQ(errors(), Strings{"ERROR(ekran=0, linia=0): E0L1->A - nieprawidlowy typ obiektu\n"});
  }
  RAPORT_Reset();
  set_pass(1);
  odczyt.open("blok.txt");
  // The reverse direction: 100 is a valid action code, yet the key wrapper must refuse it.
  EXPECT_EQ(ReadMyButton(static_cast<char>(100), kName), 0);
  odczyt.close();
  EXPECT_EQ(errors().size(), 1u);
}

// ----------------------------------------------------------- value line

struct ValueCase {
  const char* label;
  const char* type;
  const char* value;
  int pass;
  int result;
  // Compared only when `result` is nonzero, so the 0 in a failing row is a filler.
  std::int16_t stored;
  Strings errors;
  Strings warnings;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.label; }

class AkcjaValueTest : public AkcjaTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(AkcjaValueTest, ValueLine) {
  const ValueCase& c = GetParam();
  // Must come before compile(), as it replaces the pass chosen in SetUp.
  set_pass(c.pass);
  // The ENABLE= line suits every mode: a screen mode takes it as its condition, the others accept
  // it in place of an address. An error can then come only from the value line under test.
  EXPECT_EQ(compile(c.type, head(c.type, c.value) + Strings{"ENABLE=0,120=1"}), c.result);
  if (c.result) {
    EXPECT_EQ(wartosc(c.type), c.stored);
  }
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(warnings(), c.warnings);
  EXPECT_EQ(KOMPIL_Warning, 0);  // the flag warning is not counted
}

const std::string kFlagWarning = "WARNING(ekran=0, linia=6): E0L1->A - niepoprawna wartosc flagi SET=0, 1\n";

// Screen numbers are checked against the project's five screens: 4 passes, 5 and -1 fail. A flag
// value other than 0 or 1 does not fail the block; 5 and -1 are both stored as 1, with a warning
// in pass 1 only. A register value such as -300 is stored as given.
INSTANTIATE_TEST_SUITE_P(
    Cases, AkcjaValueTest,
    ::testing::Values(
        ValueCase{"LastScreen", "AKCJA_EKRAN", "EKRAN=4", 1, 1, 4, {}, {}},
        ValueCase{"FirstScreen", "AKCJA_NC_EKRAN", "EKRAN=0", 1, 1, 0, {}, {}},
        ValueCase{"ScreenCount",
                  "AKCJA_EKRAN",
                  "EKRAN=5",
                  1,
                  0,
                  0,
                  {error(6, "E0L1->A - niepoprawna numer ekranu EKRAN=0...4\n")},
                  {}},
        ValueCase{"ScreenNegative",
                  "KLAWISZ_EKRAN",
                  "EKRAN=-1",
                  1,
                  0,
                  0,
                  {error(9, "E0L1->A - niepoprawna numer ekranu EKRAN=0...4\n")},
                  {}},
        ValueCase{"FlagFive", "AKCJA_FLAG_SET", "SET=5", 1, 1, 1, {}, {kFlagWarning}},
        ValueCase{"FlagFiveLayoutPass", "AKCJA_FLAG_SET", "SET=5", 0, 1, 1, {}, {}},
        ValueCase{"FlagNegative", "AKCJA_FLAG_SET", "SET=-1", 1, 1, 1, {}, {kFlagWarning}},
        ValueCase{"FlagZero", "AKCJA_FLAG_SET", "SET=0", 1, 1, 0, {}, {}},
        ValueCase{"FlagOne", "KLAWISZ_FLAG_SET", "SET=1", 1, 1, 1, {}, {}},
        ValueCase{"RegisterAnyNumber", "AKCJA_SET", "SET=-300", 1, 1, -300, {}, {}}),
    [](const auto& i) { return std::string(i.param.label); });

// ---------------------------------------------------------- target line

struct TargetCase {
  const char* label;
  const char* type;
  // A whole line including its key, handed to head() in place of the default STER=0.
  const char* ster;
  Strings tail;  // the target line and what follows it
  int result;
  std::uint16_t adr;
  std::uint16_t enable_adr;
  Strings errors;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.label; }

class AkcjaTargetTest : public AkcjaTest, public ::testing::WithParamInterface<TargetCase> {};

// Every case follows an object of the same type with the address 130 (158
// in a flag mode) and the condition 122, so that a field left alone shows.
TEST_P(AkcjaTargetTest, TargetLine) {
  const TargetCase& c = GetParam();
  // Takes the key from the compiler's own mode table, so the value line fits whichever type the
  // row names.
  const AkcjaTryb& mode = *AKCJA_Tryb(OBIEKT_Typ(c.type)->kod);
  const bool flag = mode.cel == AkcjaCel::Flaga;
  const std::string value = std::string(mode.klucz) + "1";
  ASSERT_EQ(compile(c.type, head(c.type, value) + Strings{flag ? "ADR=158" : "ADR=130", "ENABLE=0,122=1"}), 1);
  // Clears the polling marks set by the first object. Otherwise its entry would still be 1 and the
  // last check could not tell whether the second compile had marked it again.
  COM_Init();
  EXPECT_EQ(compile(c.type, head(c.type, value, c.ster) + c.tail), c.result);
  EXPECT_EQ(errors(), c.errors);
  // A refused block promises nothing about its record, so failing rows carry 0 in both address
  // columns.
  if (!c.result) return;
  EXPECT_EQ(adr(c.type), c.adr);
  EXPECT_EQ(enable_adr(c.type), c.enable_adr);
  // Entry 8 for flag 158 or entry 30 for register 130, matching the first object's target.
  EXPECT_EQ(flag ? COM_TabFlagStat[158 - 150] : COM_TabRegStat[130 - 100], 0) << "the previous address is not polled";
}

// A condition in place of the address sets adr to 0 in register and flag modes, but a screen mode
// leaves the earlier 130. The condition must be the last line: an empty line after it resets it to
// 0xFFFF. A result of 1 does not imply an empty error list: with STER=8 the absent ADR= is
// reported, yet address 0 is accepted, while with STER=0 the same line earns a second error and
// fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, AkcjaTargetTest,
    ::testing::Values(
        TargetCase{"LastRegister", "AKCJA_INC", "STER=0", {"ADR=149"}, 1, 149, 0xFFFF, {}},
        TargetCase{"PastRegistersWhereFlagsBegin",
                   "AKCJA_INC",
                   "STER=0",
                   {"ADR=150"},
                   0,
                   0,
                   0,
                   {error(8, "E0L1->A - niepoprawny adres rejestru 150 ?   100 < ADR < 150\n")}},
        // No flag there: the address parser refuses it with its own message.
        TargetCase{"PastRegistersNoFlag",
                   "AKCJA_INC",
                   "STER=1",
                   {"ADR=150"},
                   0,
                   0,
                   0,
                   {error(8, "E0L1->A - niepoprawny adres flagi 150 ?   1000 < ADR < 1010\n")}},
        TargetCase{"BelowFlags",
                   "KLAWISZ_FLAG_SET",
                   "STER=1",
                   {"ADR=999"},
                   0,
                   0,
                   0,
                   {error(11, "E0L1->A - niepoprawny adres rejestru 999 ?   100 < ADR < 150\n")}},
        TargetCase{"ConditionInRegisterMode", "AKCJA_SET", "STER=0", {"ENABLE=0,121=7"}, 1, 0, 121, {}},
        TargetCase{"ConditionInFlagMode", "KLAWISZ_FLAG_SET", "STER=0", {"ENABLE=0,155=1"}, 1, 0, 155, {}},
        TargetCase{"ConditionInScreenMode", "KLAWISZ_EKRAN", "STER=0", {"ENABLE=0,121=7"}, 1, 130, 121, {}},
        TargetCase{"RegisterInScreenMode", "AKCJA_NC_EKRAN", "STER=0", {"ADR=120"}, 1, 120, 0xFFFF, {}},
        TargetCase{"ConditionAfterTarget", "AKCJA_DEC", "STER=0", {"ADR=120", "ENABLE=0,155=0"}, 1, 120, 155, {}},
        TargetCase{"LineAfterConditionClearsIt", "AKCJA_EKRAN", "STER=0", {"ENABLE=0,121=7", ""}, 1, 130, 0xFFFF, {}},
        TargetCase{"ConditionOutsideAreas",
                   "AKCJA_SET",
                   "STER=0",
                   {"ENABLE=0,99=1"},
                   0,
                   0,
                   0,
                   {error(8, "E0L1->A - niepoprawny adres rejestru 99 ?   100 < ADR < 150\n")}},
        TargetCase{"ConditionBadController",
                   "AKCJA_SET",
                   "STER=0",
                   {"ENABLE=5,120=1"},
                   0,
                   0,
                   0,
                   {error(8, "E0L1->A - niepoprawne numer sterownika 5 dla definicji ENABLE?   0 < ENABLE=ster, < 2\n")}},
        // A line without the key: the address 0, checked like any other.
        TargetCase{"NoKeyAddressZeroPanel",
                   "AKCJA_SET",
                   "STER=8",
                   {""},
                   1,
                   0,
                   0xFFFF,
                   {error(8, "E0L1->A (L=8) - brak definicji ADR=\n")}},
        TargetCase{"NoKeyAddressZero",
                   "AKCJA_SET",
                   "STER=0",
                   {""},
                   0,
                   0,
                   0,
                   {error(8, "E0L1->A (L=8) - brak definicji ADR=\n"),
                    error(8, "E0L1->A - niepoprawny adres rejestru 0 ?   100 < ADR < 150\n")}}),
    [](const auto& i) { return std::string(i.param.label); });

// ---------------------------------------------------------- W= and H=

struct SizeCase {
  const char* label;
  const char* type;
  const char* line;  // replaces W= (or H=, by its key)
  const char* message;  // "" when accepted
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.label; }

class AkcjaSizeTest : public AkcjaTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(AkcjaSizeTest, SizeLines) {
  const SizeCase& c = GetParam();
  // A screen mode is complete without a target line, so the replaced size line alone decides the
  // result.
  Strings lines = head(c.type, "EKRAN=1");
  const int w = klawisz(c.type) ? 3 : 2;  // index of W=
  // H= directly follows W=, so the first letter of the replacement is enough to find its index.
  const int at = c.line[0] == 'W' ? w : w + 1;
  lines[at] = c.line;
  const bool ok = c.message[0] == '\0';
  EXPECT_EQ(compile(c.type, lines), ok ? 1 : 0);
  EXPECT_EQ(errors(), ok ? Strings{} : Strings{error(at + 1, std::string("E0L1->A - ") + c.message)});
}

// Each limit is tested on both sides: 9 is refused and 10 accepted for width and height, 480 is
// the last width and 320 the last height.
INSTANTIATE_TEST_SUITE_P(
    Cases, AkcjaSizeTest,
    ::testing::Values(SizeCase{"ActionW9", "AKCJA_EKRAN", "W=9", "niepoprawna szerokosc W=1...480\n"},
                      SizeCase{"ActionH9", "AKCJA_EKRAN", "H=9", "niepoprawna wysokosc H=1...320\n"},
                      SizeCase{"ActionW10", "AKCJA_EKRAN", "W=10", ""},
                      SizeCase{"ActionH10", "AKCJA_EKRAN", "H=10", ""},
                      SizeCase{"KeyW9", "KLAWISZ_EKRAN", "W=9", "niepoprawna szerokosc W=1...480\n"},
                      SizeCase{"KeyH9", "KLAWISZ_EKRAN", "H=9", "niepoprawna wysokosc H=1...320\n"},
                      SizeCase{"KeyW10", "KLAWISZ_EKRAN", "W=10", ""},
                      SizeCase{"KeyH10", "KLAWISZ_EKRAN", "H=10", ""},
                      SizeCase{"KeyW480", "KLAWISZ_EKRAN", "W=480", ""},
                      SizeCase{"KeyW481", "KLAWISZ_EKRAN", "W=481", "niepoprawna szerokosc W=1...480\n"},
                      SizeCase{"ActionH320", "AKCJA_EKRAN", "H=320", ""},
                      SizeCase{"ActionH321", "AKCJA_EKRAN", "H=321", "niepoprawna wysokosc H=1...320\n"}),
    [](const auto& i) { return std::string(i.param.label); });

// ------------------------------------------------------------- records

TEST_F(AkcjaTest, ActionRecordBytes) {
  // Controller 1 gives the controller bytes a nonzero value, and its flag 1005 needs both bytes of
  // the condition address. A swapped or dropped byte therefore shows.
  ASSERT_EQ(compile("AKCJA_SET", head("AKCJA_SET", "SET=-2", "STER=1") + Strings{"ADR=120", "ENABLE=1,1005=1"}), 1);
  EXPECT_TRUE(errors().empty());
  // Words are stored low byte first: 1005 is 0x03ED and appears as ED 03, while -2 is 0xFFFE and
  // appears as FE FF. The rows add up to 26 bytes.
  const Bytes expected = {100, 0, 0, 0,       // typ, -, rezerwa
                          10,  0, 20, 0,      // x, y
                          1,   0,             // rownaj "do prawej", -
                          30,  0, 40, 0,      // w, h
                          1,   0,             // ster, -
                          120, 0,             // adr
                          0xFE, 0xFF,         // wartosc -2
                          0xED, 0x03, 1, 0, 0, 1};  // condition: 1005, value 1, "=", controller 1
  // Compares the whole record, so the unused and reserved bytes must be zero as well.
  EXPECT_EQ(Bytes(rekord("AKCJA_SET"), rekord("AKCJA_SET") + sizeof(MyAkcjaRec)), expected);
}

TEST_F(AkcjaTest, KeyRecordBytes) {
  ASSERT_EQ(compile("KLAWISZ_INC", head("KLAWISZ_INC", "MAX=300", "STER=1") + Strings{"ADR=120", "ENABLE=1,1005=1"}),
            1);
  EXPECT_TRUE(errors().empty());
  // The first 20 bytes follow the action layout. Then come two colours of 3 bytes, the caption of
  // 18 and the condition of 6, which makes 50. The caption is padded with zeros to its full width,
  // so remains of a longer earlier caption would fail here.
  const Bytes expected = {111, 0, 0, 0,                                      // typ, -, rezerwa
                          10,  0, 20, 0,                                     // x, y
                          1,   0,                                            // rownaj, -
                          30,  0, 40, 0,                                     // w, h
                          1,   0,                                            // ster, high byte 0
                          120, 0,                                            // adr
                          0x2C, 0x01,                                        // wartosc 300
                          0,   0, 255,                                       // kolor 255,0,0 as blue, green, red
                          255, 128, 0,                                       // kolor_on 0,128,255
                          'S', 't', 'a', 'r', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // nazwa, 18 bytes
                          0xED, 0x03, 1, 0, 0, 1};                           // condition
  EXPECT_EQ(Bytes(rekord("KLAWISZ_INC"), rekord("KLAWISZ_INC") + sizeof(MyButtonRec)), expected);
}

TEST_F(AkcjaTest, CaptionIsCutAtSixteen) {
  Strings lines = head("KLAWISZ_EKRAN", "EKRAN=1");
  // Index 0 is NAZWA= because the type is a key. The text has 17 letters, one more than is kept,
  // so only the Q is lost.
  lines[0] = "NAZWA=ABCDEFGHIJKLMNOPQ";
  ASSERT_EQ(compile("KLAWISZ_EKRAN", lines), 1);
  // Comparing as a C string also requires a terminator after the sixteenth letter; the 18-byte
  // field has room for it.
  EXPECT_STREQ(MyButton.nazwa, "ABCDEFGHIJKLMNOP");
}

}  // namespace
