// A display condition naming a register the list lacks. The emission pass
// reports the name; the layout pass, which reports nothing, must take the
// condition as "no condition" (address 0xFFFF) and read on, not as address 0,
// which the controller's areas refuse and which silently dropped the object.
#include <string>

#include "testutil.h"

namespace {

class ConditionsEndToEnd : public vxctest::TempDirTest {};

const std::string S = "**********************************\n";  // 34

TEST_F(ConditionsEndToEnd, AnUnknownNameMeansNoConditionInTheLayoutPassToo) {
  // ekran0.txt: KLAWISZ_SET with ENABLE=0,NOPE=1 on its target line and
  // ENABLE=0,PALNIK=1 after it; the controller's registers start at 100, so
  // address 0 would be refused.
  vxctest::copy_fixture("condition_unknown_name", dir_);
  const vxctest::RunResult r = vxctest::run_vxc(dir_);
  EXPECT_EQ(r.status, 1);
  const std::string emission = "\n\nVodoDeVIV file  v7.00 28022025\n";
  const std::size_t at = r.out.find(emission);
  ASSERT_NE(at, std::string::npos) << r.out;
  // The layout pass: the target line read as a condition without an address,
  // the key kept, and its second condition line looked up.
  EXPECT_EQ(r.out.substr(0, at), S + "Rovorurevi VX  v7.00 28022025\n" + S + "\n Getdres=1000\n...1/1\n");
  EXPECT_NE(r.out.find("ERROR(ekran=0, linia=13): E0L1->Klucz (L=13) - niepoprawny argument NOPE - wymagana "
                       "liczba calkowita\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
