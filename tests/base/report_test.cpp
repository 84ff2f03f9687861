/*
 * Checks how compiler messages are composed, stored and counted. A message gets a prefix made from
 * the shared KOMPIL_ position counters, is cut to a fixed length and goes into a bounded list for
 * its kind. The tests set the counters and the flags of the pass themselves, then read the result
 * through errors(), warnings() and console().
 */
#include "base/report.h"

#include <string>

#include "testutil.h"

namespace {

using ReportTest = vxctest::TempDirTest;

TEST_F(ReportTest, EachFormPutsItsPrefix) {
  // Each counter gets a number of its own, so a prefix built from the wrong one shows.
  KOMPIL_NrEkranu = 2;
  KOMPIL_NrLiniPlikuEkranu = 7;
  KOMPIL_NrSterownika = 1;
  KOMPIL_NrLiniPliku = 3;  // index; the controller and project forms count from 1
  RAPORT_AddError("a\n");
  RAPORT_AddErrorSter("b\n");
  RAPORT_AddErrorProjekt("c\n");
  RAPORT_AddWarning("d\n");
  RAPORT_AddWarningSter("e\n");
  RAPORT_AddWarningProjekt("f\n");
  EXPECT_EQ(errors(), (std::vector<std::string>{"ERROR(ekran=2, linia=7): a\n", "ERROR(sterownik=1, linia=4): b\n",
                                                "ERROR(Projekt, linia=4): c\n"}));
  EXPECT_EQ(warnings(),
            (std::vector<std::string>{"WARNING(ekran=2, linia=7): d\n", "WARNING(sterownik=1, linia=4): e\n",
                                      "WARNING(Projekt, linia=4): f\n"}));
}

TEST_F(ReportTest, KeepsTheFirst32OfEachKind) {
  for (int i = 0; i < 40; ++i) RAPORT_AddError(("e" + std::to_string(i) + "\n").c_str());
  RAPORT_AddWarning("w\n");
  ASSERT_EQ(RAPORT_LicznikError, 32);
  EXPECT_EQ(errors().back(), "ERROR(ekran=0, linia=0): e31\n");
  EXPECT_EQ(RAPORT_LicznikWarning, 1);
  RAPORT_GetError();
  std::string out = console();
  // The output must begin with e0: the messages past the limit are dropped, not the oldest ones.
  EXPECT_EQ(out.find("ERROR(ekran=0, linia=0): e0\n"), 0u);
  EXPECT_EQ(out.find("e32"), std::string::npos);
}

TEST_F(ReportTest, CutsAComposedTextTo255Characters) {
  std::string longer(300, 'x');
  RAPORT_AddError((longer + "\n").c_str());
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0].size(), 255u);
  // The prefix takes 25 of the 255 characters, so 230 of the 300 x remain and the closing line
  // feed is lost.
  EXPECT_EQ(errors()[0], "ERROR(ekran=0, linia=0): " + std::string(255 - 25, 'x'));
}

TEST_F(ReportTest, RecordsOnlyWhileTheFlagOfThePassIsSet) {
  set_pass(0);
  RAPORT_Error("x %d\n", 1);
  RAPORT_Warning("y\n");
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(warnings().empty());
  set_pass(1);
  RAPORT_Error("x %d\n", 1);
  RAPORT_WarningProjekt("y\n");
  EXPECT_EQ(errors(), std::vector<std::string>{"ERROR(ekran=0, linia=0): x 1\n"});
  EXPECT_EQ(warnings(), std::vector<std::string>{"WARNING(Projekt, linia=1): y\n"});
}

}  // namespace
