// The command line of vxc: without arguments nothing changes; DIR, --batch,
// --help and --version; a wrong command line compiles nothing.
#include "driver/cli.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using vxctest::copy_fixture;
using vxctest::read_file;

// One command line and what CLI_Czytaj should make of it; args leaves out the program name, so an
// empty list means vxc run without arguments.
struct ParseCase {
  const char* label;
  std::vector<const char*> args;
  VxcKomenda::Akcja akcja;
  bool wsadowo;
  const char* katalog;
};

class CliParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CliParseTest, ReadsTheArguments) {
  const ParseCase& c = GetParam();
  const VxcKomenda k = CLI_Czytaj(static_cast<int>(c.args.size()), c.args.data());
  EXPECT_EQ(k.akcja, c.akcja);
  EXPECT_EQ(k.wsadowo, c.wsadowo);
  // The folder is not compared after an error, so the "" in the Blad rows is only a filler.
  if (c.akcja != VxcKomenda::Akcja::Blad) {
    EXPECT_EQ(k.katalog, c.katalog);
  }
  // The error text must be present exactly when the action is Blad, so callers can rely on either
  // one.
  EXPECT_EQ(k.blad.empty(), c.akcja != VxcKomenda::Akcja::Blad);
}

using A = VxcKomenda::Akcja;
// The rows fix the precedence: an unknown option is an error even after --help, and --help wins
// over --version in the order given here. After "--" a leading dash no longer marks an option, so
// "-proj" is a folder, as is a lone "-".
INSTANTIATE_TEST_SUITE_P(
    Cases, CliParseTest,
    ::testing::Values(ParseCase{"none", {}, A::Kompiluj, false, ""},
                      ParseCase{"dir", {"proj"}, A::Kompiluj, false, "proj"},
                      ParseCase{"batch_dir", {"--batch", "proj"}, A::Kompiluj, true, "proj"},
                      ParseCase{"dir_batch", {"proj", "--batch"}, A::Kompiluj, true, "proj"},
                      ParseCase{"dash_dash_dir", {"--", "-proj"}, A::Kompiluj, false, "-proj"},
                      ParseCase{"single_dash_is_a_dir", {"-"}, A::Kompiluj, false, "-"},
                      ParseCase{"help", {"--help"}, A::Pomoc, false, ""},
                      ParseCase{"h", {"-h", "proj"}, A::Pomoc, false, "proj"},
                      ParseCase{"version", {"--version"}, A::Wersja, false, ""},
                      ParseCase{"help_wins_over_version", {"--version", "--help"}, A::Pomoc, false, ""},
                      ParseCase{"unknown_long", {"--bogus"}, A::Blad, false, ""},
                      ParseCase{"unknown_short", {"-b", "proj"}, A::Blad, false, ""},
                      ParseCase{"unknown_after_help", {"--help", "--bogus"}, A::Blad, false, ""},
                      ParseCase{"two_dirs", {"a", "b"}, A::Blad, false, ""}),
    [](const auto& i) { return std::string(i.param.label); });

using Wynik = vxctest::RunResult;

// Runs vxc with `args` in `cwd`, standard input at its end (or `stdin_redirect`).
Wynik run(const fs::path& cwd, const std::string& args, const std::string& stdin_redirect = "</dev/null") {
  return vxctest::run_program(cwd, VXC_BINARY, args, stdin_redirect);
}

// Returns the names directly inside the folder, without their contents. A set makes two listings
// comparable, since directory iteration has no fixed order.
std::set<std::string> listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

class CliTest : public vxctest::TempDirTest {};

TEST_F(CliTest, HelpAndVersionTouchNoFile) {
  // The folder holds a project, so a run that compiled by mistake would add output files and
  // change the listing.
  copy_fixture("empty", dir_);
  const auto before = listing(dir_);
  Wynik r = run(dir_, "--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, CLI_UZYCIE);
  EXPECT_EQ(r.err, "");
  r = run(dir_, "--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "vxc v7.00 28022025\n");
  EXPECT_EQ(listing(dir_), before);
}

TEST_F(CliTest, WrongCommandLineIsStatus2AndCompilesNothing) {
  copy_fixture("empty", dir_);
  const auto before = listing(dir_);
  // Covers unknown options, two folders, an unknown option after --help, and a folder that does
  // not exist. All give status 2 with nothing on standard output, which sets them apart from a
  // failed compile with status 1.
  for (const std::string args : {"--bogus", "-x", "a b", "--help --bogus", "nie_ma_takiego"}) {
    SCOPED_TRACE(args);
    const Wynik r = run(dir_, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("vxc: "), std::string::npos);
    EXPECT_EQ(listing(dir_), before);
  }
  // Whole-text comparison: the usage follows the message for an unknown option, but not the one
  // for a missing folder.
  EXPECT_EQ(run(dir_, "--bogus").err, std::string("vxc: unknown option '--bogus'\n") + CLI_UZYCIE);
  EXPECT_EQ(run(dir_, "nie_ma_takiego").err, "vxc: 'nie_ma_takiego' is not a folder\n");
}

// vxc DIR prints what vxc prints in DIR, and writes its outputs there only.
TEST_F(CliTest, DirCompilesThereAsWithoutArguments) {
  fs::create_directory("a");
  fs::create_directory("b");
  // Two copies of the same fixture, so the run inside "a" serves as the reference for the run that
  // gets "b" as its argument.
  copy_fixture("empty", dir_ / "a");
  copy_fixture("empty", dir_ / "b");
  const vxctest::RunResult plain = vxctest::run_vxc(dir_ / "a");
  fs::create_directory("elsewhere");
  // The path is relative to the caller's folder, so it has to be resolved from "elsewhere", which
  // must still be empty afterwards.
  const Wynik r = run(dir_ / "elsewhere", "../b");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, plain.out);
  EXPECT_TRUE(listing(dir_ / "elsewhere").empty());
  EXPECT_EQ(listing(dir_ / "b"), listing(dir_ / "a"));
  EXPECT_EQ(read_file(dir_ / "b" / "projekt.hex"), read_file(dir_ / "a" / "projekt.hex"));
  EXPECT_EQ(read_file(dir_ / "b" / "adresy.h"), read_file(dir_ / "a" / "adresy.h"));
}

// --batch leaves out both prompts and does not wait: its input here never
// ends, so a read would hang until the time-out.
TEST_F(CliTest, BatchNeitherPromptsNorWaits) {
  copy_fixture("empty", dir_);
  // The expected text is an ordinary run's output with both prompts cut out, so everything else
  // must match to the character. Neither prompt contains the other, since "." and " aby" differ
  // right after ENTER, so the order of erasing does not matter.
  std::string expected = vxctest::run_vxc(dir_).out;
  for (const std::string prompt : {"Wcisnij ENTER.", "Wcisnij ENTER aby zakonczyc."}) {
    const auto at = expected.find(prompt);
    ASSERT_NE(at, std::string::npos);
    expected.erase(at, prompt.size());
  }
  ASSERT_EQ(std::system(("mkfifo '" + (dir_ / "wejscie").string() + "'").c_str()), 0);
  // The shell opens redirections from left to right. Descriptor 3 opens the pipe for reading and
  // writing first, so the plain "<" finds a writer and does not block; as descriptor 3 stays open,
  // the input never reaches its end.
  const Wynik r = run(dir_, "--batch", "3<>wejscie <wejscie");
  fs::remove(dir_ / "wejscie");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);
}

TEST_F(CliTest, FailedCompileInDirIsStatus1) {
  fs::create_directory("p");
  // This fixture fails to compile, yet adresy.h is still written; it must land in "p" and not in
  // the folder vxc was started from.
  copy_fixture("project_11_lines", dir_ / "p");
  const Wynik r = run(dir_, "--batch p");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(":(  Niepowodzenie kompilacji!"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "p" / "adresy.h"));
  EXPECT_FALSE(fs::exists(dir_ / "adresy.h"));
}

}  // namespace
