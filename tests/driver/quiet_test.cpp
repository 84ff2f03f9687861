// vxc --quiet: the verdict, the messages and the memory report, and every
// line that carries an error or a warning; no progress, no ENTER prompts.
#include <filesystem>
#include <string>

#include "testutil.h"

namespace {

namespace fs = std::filesystem;

class QuietTest : public vxctest::TempDirTest {};

const std::string S = "**********************************\n";  // 34
const std::string D = "----------------------------------\n";  // 34

// Standard input comes from /dev/null, so a prompt that still waited for ENTER would read end of
// file instead of hanging the test.
vxctest::RunResult run_quiet(const fs::path& dir) {
  return vxctest::run_program(dir, VXC_BINARY, "--quiet", "</dev/null", true);
}

TEST_F(QuietTest, ASuccessfulCompileShowsTheVerdictAndTheMemoryReport) {
  vxctest::copy_fixture("empty", dir_);
  const vxctest::RunResult r = run_quiet(dir_);
  EXPECT_EQ(r.status, 0);
  // The whole output is compared, so one stray progress line or prompt fails the test. The sizes
  // follow from the layout: 4096 bytes before the project record plus its 112 bytes make 4208, and
  // 8192000 - 4208 leaves 8187792 free.
  EXPECT_EQ(r.out, ":)  Kompliacja zakonczona powodzeniem\n\nWARNING=0\nERROR=0\n" + D + "\n" + S +
                       "Raport\n\n"
                       "  Pamiec =08192000 bajtow\n"
                       "  Projekt=00004208 bajtow  0.051%\n"
                       "  Wolnych=08187792 bajtow  99.949%\n" +
                       S);
  EXPECT_TRUE(fs::exists("kavon.bin"));
}

TEST_F(QuietTest, AFailedCompileShowsItsMessages) {
  vxctest::copy_fixture("condition_unknown_name", dir_);
  const vxctest::RunResult r = run_quiet(dir_);
  EXPECT_EQ(r.status, 1);
  // Only the start is pinned: the verdict, the counts and the first of the three errors.
  const std::string head = ":(  Niepowodzenie kompilacji!\n\nWARNING=0\nERROR=3\n" + D +
                           "ERROR(ekran=0, linia=13): E0L1->Klucz (L=13) - niepoprawny argument NOPE - wymagana "
                           "liczba calkowita\n";
  EXPECT_EQ(r.out.substr(0, head.size()), head) << r.out;
  EXPECT_EQ(r.out.find("EKRAN"), std::string::npos) << "no progress lines";
  EXPECT_EQ(r.out.find("Wcisnij"), std::string::npos) << "no prompts";
}

TEST_F(QuietTest, AnOutputErrorPrintedOutsideTheReportStillShows) {
  vxctest::copy_fixture("empty", dir_);
  // A folder with the output's name makes opening that file for writing fail, while everything
  // before that step succeeds.
  fs::create_directory("kavon.bin");
  const vxctest::RunResult r = run_quiet(dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\nERROR - Nie moge otworzyć pliku kavon.bin\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Konwersja"), std::string::npos) << r.out;
}

}  // namespace
