/*
 * Checks how the addresses marked for a screen become a list of read commands. COM_Set marks an
 * address, COM_ListaRozazow groups the marks of the project's controllers into commands in
 * COM_TabData and writes them out as a named block, and COM_Init clears the marks for the next
 * screen. The output is opened before a list is made and closed before the written files are read.
 */
#include "binding/com.h"

#include <string>
#include <tuple>
#include <vector>

#include "image/hexwriter.h"
#include "source/projekt.h"
#include "source/sterownik.h"
#include "casename.h"
#include "testutil.h"

namespace {

using Cmd = std::tuple<int, int, int, int>;  // function, controller, start, count
using Cmds = std::vector<Cmd>;

// Controller 0: registers 0 to 4094 with the status register 4000, flags
// 5000 to 5099. Controller 1: registers 100 to 109, status 105, flags 0 to 9.
class ComTest : public vxctest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    MyProjekt.sterowniki = 1;
    set(0, 0, 4095, 5000, 100, 4000);
    set(1, 100, 10, 0, 10, 105);
    STER_UstawPanel();
    PREKOMPIL_KonwertOpen("projekt.pre", 1);
  }
  static void set(int c, int dadr, int dsize, int fadr, int fsize, int status) {
    MySterownikRec& s = MySterownikTab[c];
    s.sl_dadr = static_cast<std::uint16_t>(dadr);
    s.sl_dsize = static_cast<std::uint16_t>(dsize);
    s.sl_fadr = static_cast<std::uint16_t>(fadr);
    s.sl_fsize = static_cast<std::uint16_t>(fsize);
    s.adr_status = static_cast<std::uint16_t>(status);
  }
  // Makes the list and copies it into tuples, which compare as a whole. The check is an EXPECT
  // because a fatal ASSERT cannot be used in a function that returns a value.
  static Cmds plan(const char* name = "COM_E00") {
    const std::uint16_t n = COM_ListaRozazow(name);
    EXPECT_EQ(n, COM_LicznikRozkazow);
    Cmds out;
    for (int i = 0; i < n; ++i) {
      const COM_Rozkaz r = COM_TabData[i];
      out.emplace_back(r.funkcja, r.ster, r.adr, r.ilosc);
    }
    return out;
  }
};

std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int a = from; a <= to; ++a) v.push_back(a);
  return v;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Cmd kStatus0{3, 0, 4000, 1};

// Marks and the commands they give. A register command spans at most 29 addresses and bridges at
// most 8 unmarked ones: 0 to 19 with 28 make one command of 29, but with 29 the gap is 9 and a
// second command begins. 0 to 27 with 29 would span 30, so they are split too. Registers (function
// 3) come before flags (function 1).
struct GroupCase {
  std::vector<int> marks;  // addresses of controller 0
  Cmds expected;
};

const GroupCase kGroups[] = {
    {{10, 11, 12}, {{3, 0, 10, 3}, kStatus0}},
    {{10, 19}, {{3, 0, 10, 10}, kStatus0}},  // 8 unmarked between are read along
    {{10, 20}, {{3, 0, 10, 1}, {3, 0, 20, 1}, kStatus0}},
    {range(0, 39), {{3, 0, 0, 29}, {3, 0, 29, 11}, kStatus0}},
    {range(0, 19) + std::vector<int>{28}, {{3, 0, 0, 29}, kStatus0}},
    {range(0, 19) + std::vector<int>{29}, {{3, 0, 0, 20}, {3, 0, 29, 1}, kStatus0}},
    {range(0, 27) + std::vector<int>{29}, {{3, 0, 0, 28}, {3, 0, 29, 1}, kStatus0}},
    {{3998, 4094}, {{3, 0, 3998, 3}, {3, 0, 4094, 1}}},  // the status register joins a run
    {{5000, 5008, 5099, 7000}, {kStatus0, {1, 0, 5000, 9}, {1, 0, 5099, 1}}},  // flags; 7000 is in no area
};

class ComGroupTest : public ComTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(ComGroupTest, GroupsTheMarks) {
  for (int a : GetParam().marks) COM_Set(0, static_cast<std::uint16_t>(a));
  EXPECT_EQ(plan(), GetParam().expected);
}

// Named after the marks, runs written "first to last": 3_0_to_19_28.
INSTANTIATE_TEST_SUITE_P(Com, ComGroupTest, ::testing::ValuesIn(kGroups), [](const auto& i) {
  const std::vector<int>& m = i.param.marks;
  std::string marks;
  // Each turn takes one run of consecutive marks; two neighbours are written as two numbers, three
  // or more as "first to last".
  for (std::size_t k = 0; k < m.size();) {
    std::size_t last = k;
    while (last + 1 < m.size() && m[last + 1] == m[last] + 1) ++last;
    marks += " " + std::to_string(m[k]);
    if (last > k + 1) marks += " to " + std::to_string(m[last]);
    else if (last == k + 1) marks += " " + std::to_string(m[last]);
    k = last + 1;
  }
  // Drops the leading blank; substr(1) throws on an empty text, so a case needs at least one mark.
  return vxctest::case_name(i.index, marks.substr(1));
});

TEST_F(ComTest, EmitsTheCommandsAsTheScreensBlock) {
  for (int a : {10, 11, 12}) COM_Set(0, static_cast<std::uint16_t>(a));
  EXPECT_EQ(plan("COM_E07"), (Cmds{{3, 0, 10, 3}, kStatus0}));
  EXPECT_EQ(PREKOMPIL_GlobalLicz, 16u);  // 12 bytes padded to 16
  PREKOMPIL_KonwertClose();
  const std::string hex = vxctest::read_file(dir_ / "projekt.pre");
  // After the record's length, address and type come 6 bytes for each command: function,
  // controller, then start and count, low byte first. The start 4000 is 0x0FA0, written A00F.
  EXPECT_EQ(hex.rfind(":10000000" "03000A000300" "0300A00F0100" "00000000", 0), 0u) << hex;
  EXPECT_NE(vxctest::read_file(dir_ / "adresy.h").find("#define EXT_COM_E07 0x00000000\n"), std::string::npos);
}

TEST_F(ComTest, EveryControllerPollsItsStatusRegister) {
  MyProjekt.sterowniki = 2;
  COM_Set(1, 3);  // a flag of controller 1
  COM_Set(8, 10);  // the panel is never polled
  COM_Set(1, 200);  // outside both areas
  EXPECT_EQ(plan(), (Cmds{kStatus0, {3, 1, 105, 1}, {1, 1, 3, 1}}));
}

TEST_F(ComTest, EachScreenStartsWithoutMarks) {
  COM_Set(0, 10);
  COM_Set(0, 5000);
  COM_Init();
  EXPECT_EQ(plan(), Cmds{kStatus0});
}

TEST_F(ComTest, ProjectWithoutControllersHasAnEmptyList) {
  MyProjekt.sterowniki = 0;
  COM_Set(0, 10);
  EXPECT_EQ(COM_ListaRozazow("COM_E00"), 0);
  EXPECT_EQ(PREKOMPIL_GlobalLicz, 0u);
  PREKOMPIL_KonwertClose();
  // The block has no bytes, but its name is still defined.
  EXPECT_NE(vxctest::read_file(dir_ / "adresy.h").find("#define EXT_COM_E00 0x00000000\n"), std::string::npos);
}

// Every tenth register needs a command of its own: 410 commands, of which the
// first 56 are kept, with one warning per list.
TEST_F(ComTest, KeepsTheFirst56CommandsWithAWarning) {
  for (int a = 0; a < 4095; a += 10) COM_Set(0, static_cast<std::uint16_t>(a));
  COM_Set(0, 5000);
  // Making a list leaves the marks in place, so both passes give the same 56 commands; the text is
  // recorded in the second one only.
  for (int pass : {0, 1}) {
    set_pass(pass);
    KOMPIL_Warning = 0;
    const Cmds cmds = plan();
    ASSERT_EQ(cmds.size(), 56u);
    EXPECT_EQ(cmds.front(), (Cmd{3, 0, 0, 1}));
    // The starts go up by 10 from 0, so command 56 starts at 55 * 10 = 550.
    EXPECT_EQ(cmds.back(), (Cmd{3, 0, 550, 1}));
    EXPECT_EQ(KOMPIL_Warning, 1);
  }
  EXPECT_EQ(warnings(), std::vector<std::string>{"WARNING(ekran=0, linia=0): COM_E00 - przekroczona liczba rozkazow MAX=56\n"});
  // A full list refuses a further command with 0.
  EXPECT_EQ(COM_AddRozdaz(0, 3, 1, 1), 0);
}

TEST_F(ComTest, FiftySixCommandsNeedNoWarning) {
  for (int a = 0; a < 550; a += 10) COM_Set(0, static_cast<std::uint16_t>(a));  // 55 and the status
  EXPECT_EQ(plan().size(), 56u);
  EXPECT_EQ(KOMPIL_Warning, 0);
  EXPECT_TRUE(warnings().empty());
}

}  // namespace
