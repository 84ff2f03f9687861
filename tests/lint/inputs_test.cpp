// vxc-lint and inputs that are not what they should be: a folder, a FIFO
// without a writer or an endless device in place of each kind of file it
// reads, a file it may not read, files longer than it reads, and projects
// large enough that a check slower than linear shows.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "linttest.h"
#include "lint/project.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using vxctest::quote_arg;
using Lint = vxctest::RunResult;

// Runs vxc-lint in `cwd`, stopped after 20 s: a reader that blocks fails the
// test instead of holding it.
Lint lint(const fs::path& cwd, const std::string& prefix = "") {
  return vxctest::run_program(cwd, "timeout", "20 " + prefix + quote_arg(VXC_LINT_BINARY));
}

void lay_out(const std::string& mistake, const fs::path& dir) {
  vxctest::copy_fixture("lint_base", dir);
  if (!mistake.empty()) vxctest::copy_fixture(mistake, dir);
}

class LintInputTest : public vxctest::TempDirTest {};

enum class Form { Folder, Fifo, Device };

// Puts `form` in place of the file `name` of the current folder. The device
// is /dev/zero, reached through a link inside the test's own folder.
void replace(const std::string& name, Form form) {
  fs::remove(name);
  switch (form) {
    case Form::Folder:
      fs::create_directory(name);
      break;
    case Form::Fifo:
      ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
      break;
    case Form::Device:
      fs::create_symlink("/dev/zero", name);
      break;
  }
}

constexpr const char* kNotRegular = "cannot be opened: it is not a regular file (a folder, FIFO or device)";

struct BadInput {
  const char* label;
  const char* fixture;  // laid over lint_base
  const char* file;     // replaced by a folder, a FIFO and a device in turn
  std::string expected;
};

const BadInput kBadInputs[] = {
    {"project_file", "", "projekt.txt",
     std::string("ekran0.txt: warning: screen file ekran0.txt is not used: projekt.txt has EKRANY=0\n"
                 "pasek.bmp: warning: picture pasek.bmp is not used by any object\n"
                 "projekt.txt: error: the project file projekt.txt ") +
         kNotRegular + "\n" + "ster0.txt: warning: controller file ster0.txt is not used: projekt.txt has STER=0\n"},
    {"controller_file", "", "ster0.txt",
     std::string("ekran0.txt:11: error: ENABLE: address 1000 is neither a register (empty) nor a flag (empty) of "
                 "controller 0\n"
                 "ekran0.txt:11: note: the compiler could not read the controller's file\n"
                 "ster0.txt: error: the controller file ster0.txt ") +
         kNotRegular + " (projekt.txt has STER=1)\n"},
    {"screen_file", "", "ekran0.txt",
     std::string("ekran0.txt: error: the screen file ekran0.txt ") + kNotRegular + " (projekt.txt has EKRANY=1)\n" +
         "pasek.bmp: warning: picture pasek.bmp is not used by any object\n"},
    {"register_list", "", "rejestry.txt",
     std::string("ekran0.txt:11: error: ENABLE: register 'PALNIK' cannot be looked up: rejestry.txt ") + kNotRegular +
         "\n"},
    {"list_file", "lint_list_too_many", "stany.txt",
     std::string("ekran0.txt:32: error: LISTA: list file 'stany.txt' ") + kNotRegular + "\n" +
         "ekran0.txt:32: note: the object shows an empty list\n"},
    {"picture", "", "pasek.bmp",
     std::string("ekran0.txt:20: error: BMP: picture 'pasek.bmp' ") + kNotRegular + "\n"},
};

class LintBadInputTest : public vxctest::TempDirTest, public ::testing::WithParamInterface<BadInput> {};

// Each kind of input the checker reads, as each form of file that is not a
// regular one: refused like a file that cannot be opened, never read, never
// waited for.
TEST_P(LintBadInputTest, IsRefusedAsAFileThatCannotBeOpened) {
  const BadInput& b = GetParam();
  for (Form form : {Form::Folder, Form::Fifo, Form::Device}) {
    SCOPED_TRACE(form == Form::Folder ? "folder" : form == Form::Fifo ? "FIFO" : "device");
    lay_out(b.fixture, dir_);
    replace(b.file, form);
    const Lint r = lint(dir_);
    EXPECT_EQ(linttest::without_ids(r.err), b.expected);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    std::error_code ec;
    fs::remove_all(b.file, ec);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LintBadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto& i) { return std::string(i.param.label); });

// A file that is there but may not be read is not called missing. Root reads
// every file, so as root the checker runs as the user nobody.
TEST_F(LintInputTest, UnreadableFileIsNotCalledMissing) {
  std::string prefix;
  if (::geteuid() == 0) {
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root without setpriv cannot drop its rights";
    prefix = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
  lay_out("", dir_);
  fs::permissions("ster0.txt", fs::perms::none);
  const Lint r = lint(dir_, prefix);
  const std::size_t at = r.err.find("ster0.txt: ");
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(linttest::without_ids(r.err.substr(at, r.err.find('\n', at) + 1 - at)),
            "ster0.txt: error: the controller file ster0.txt cannot be opened: not readable (projekt.txt has STER=1)\n");
  EXPECT_EQ(r.status, 1);
}

// A report that cannot be written is a failure with a message, never a
// silent success. Only the device is written to, by the shell's redirection.
TEST_F(LintInputTest, ReportThatCannotBeWrittenFails) {
  struct stat st;
  if (::stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode)) GTEST_SKIP() << "no /dev/full device";
  lay_out("", dir_);
  const Lint r = vxctest::run_program(
      dir_, "sh", "-c " + quote_arg("exec " + quote_arg(VXC_LINT_BINARY) + " --format=json >/dev/full"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vxc-lint: cannot write the JSON document: No space left on device\n");
}

// A file longer than the checker reads is checked up to its limits, on both
// sides of them, with a warning where it stops.
TEST_F(LintInputTest, ReadStopsAtTheLimitsWithAFinding) {
  // `times` copies of `block`, then `tail`, written without building the
  // whole text in memory.
  auto write = [](const std::string& block, std::size_t times, const std::string& tail) {
    std::FILE* f = std::fopen("lista.txt", "wb");
    ASSERT_NE(f, nullptr);
    for (std::size_t i = 0; i < times; ++i) ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), f), block.size());
    ASSERT_EQ(std::fwrite(tail.data(), 1, tail.size(), f), tail.size());
    ASSERT_EQ(std::fclose(f), 0);
  };
  // A MB of lines of 1024 bytes with their line feeds: the byte limit holds
  // a whole number of them.
  std::string mb;
  for (int i = 0; i < 1024; ++i) mb.append(1023, 'x').push_back('\n');
  const std::size_t fit = LINT_MAX_BYTES / 1024, mbs = LINT_MAX_BYTES >> 20;
  const std::string last_mb_but_one_line = mb.substr(0, mb.size() - 1024);
  struct Case {
    const char* label;
    std::string block;
    std::size_t times;
    std::string tail;
    std::size_t lines;
    std::size_t cut;
  };
  const Case cases[] = {
      {"lines up to the limit", std::string(1024, '\n'), LINT_MAX_LINES / 1024, "", LINT_MAX_LINES, 0},
      {"a line more", std::string(1024, '\n'), LINT_MAX_LINES / 1024, "\n", LINT_MAX_LINES, LINT_MAX_LINES + 1},
      {"bytes up to the limit", mb, mbs, "", fit, 0},
      {"a byte more", mb, mbs, "y", fit, fit + 1},
      // The last line that fits ends 23 bytes before the limit; the next
      // one is cut by it.
      {"a line cut by the limit", mb, mbs - 1,
       last_mb_but_one_line + std::string(1000, 'y') + "\n" + std::string(1000, 'z') + "\n", fit, fit + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LintRun run;
    write(c.block, c.times, c.tail);
    const TextFile& f = LINT_Read(run, "lista.txt");
    EXPECT_TRUE(f.exists);
    EXPECT_EQ(f.lines.size(), c.lines);
    EXPECT_EQ(static_cast<std::size_t>(f.cut), c.cut);
    EXPECT_EQ(f.too_long, 0);
  }
}

TEST_F(LintInputTest, LongRegisterListGetsAWarningWhereTheCheckerStops) {
  lay_out("", dir_);
  vxctest::write_file("rejestry.txt", "PALNIK;1000\n" + std::string(LINT_MAX_LINES, '\n'));
  const Lint r = lint(dir_);
  EXPECT_EQ(linttest::without_ids(r.err), "rejestry.txt:" + std::to_string(LINT_MAX_LINES + 1) +
                       ": warning: the checker reads at most 48 MB and " + std::to_string(LINT_MAX_LINES) +
                       " lines of a file; rejestry.txt is not checked from here on\n");
  EXPECT_EQ(r.status, 0);
}

// Findings come by file name, a number in a name by its value, then by
// line; findings of one line stay in the order they were found.
TEST(LintFindings, AreSortedByFileNameAndLine) {
  Findings f;
  f.error("ster0.txt", 4, "number", "a");
  f.error("ekran10.txt", 2, "key", "b");
  f.warning("ekran2.txt", 7, "font", "c");
  f.error("ekran2.txt", 3, "key", "d");
  f.warning("ekran2.txt", 7, "charset", "e");
  f.warning("alarmy.txt", 1, "list", "f");
  f.error("projekt.txt", 0, "file", "g");
  f.warning("ekran02.txt", 1, "key", "h");
  f.sort();
  std::string order;
  for (const Finding& x : f.all()) order += x.message;
  EXPECT_EQ(order, "fdcehbga");
}

TEST(LintFindings, NumbersInFileNamesCompareByValue) {
  const std::vector<std::string> names = {"ekran100.txt", "ekran20.txt", "ekran3.txt", "ekran11.txt",
                                          "ekran2.txt",   "ekran10.txt", "ekran1.txt", "ekran0010.txt"};
  Findings f;
  for (const std::string& n : names) f.warning(n, 1, "unused", n);
  f.sort();
  std::vector<std::string> order;
  for (const Finding& x : f.all()) order.push_back(x.file);
  EXPECT_EQ(order, (std::vector<std::string>{"ekran1.txt", "ekran2.txt", "ekran3.txt", "ekran10.txt", "ekran0010.txt",
                                             "ekran11.txt", "ekran20.txt", "ekran100.txt"}));
}

// Of one check in one file, LINT_MAX_KEPT findings of a severity are kept
// and the others counted, on both sides of the limit; the counts, and so the
// exit status, are those of all of them.
TEST(LintFindings, KeepsAtMostTheLimitOfOneCheckInOneFile) {
  for (int extra : {0, 1}) {
    SCOPED_TRACE(extra);
    Findings f;
    for (int i = 0; i < LINT_MAX_KEPT + extra; ++i) {
      f.warning("a.txt", i + 1, "charset", "w");
      f.last().notes.push_back("n");
      f.error("a.txt", i + 1, "list", "e");  // another check: kept apart
    }
    f.warning("b.txt", 1, "charset", "w");  // another file: kept apart
    f.sort();
    EXPECT_EQ(f.warnings(), LINT_MAX_KEPT + extra + 1);
    EXPECT_EQ(f.errors(), LINT_MAX_KEPT + extra);
    const std::size_t shown = 2 * LINT_MAX_KEPT + 1 + 2 * static_cast<std::size_t>(extra);
    ASSERT_EQ(f.all().size(), shown);
    if (extra) {
      // The counts come first in their file, one for each severity.
      EXPECT_EQ(f.all()[0].line, 0);
      EXPECT_EQ(f.all()[0].message, "1 more warning of the check 'charset' in a.txt is not shown");
      EXPECT_EQ(f.all()[0].severity, Severity::Warning);
      EXPECT_EQ(f.all()[1].message, "1 more error of the check 'list' in a.txt is not shown");
      EXPECT_EQ(f.all()[1].severity, Severity::Error);
    }
    EXPECT_EQ(f.all().back().file, "b.txt");
  }
}

// Seconds a run of `binary` takes in `dir`.
double seconds(const fs::path& dir, const std::string& binary) {
  const auto start = std::chrono::steady_clock::now();
  vxctest::run_program(dir, binary, "", "</dev/null", true);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A register list of 300,000 names whose last lines the screen names, and
// whose names hold one another: every check of the list is linear. The
// checker stays within a generous factor of the compiler on the same
// project (checks of the whole list took minutes when they were quadratic).
TEST_F(LintInputTest, LargeRegisterListStaysFast) {
  lay_out("lint_register_substring", dir_);
  std::string list;
  constexpr int kNames = 300000;
  list.reserve(kNames * 28);
  for (int i = 0; i < kNames; ++i) list += "REJ_" + std::to_string(i) + ";" + std::to_string(i % 100) + ";opis\n";
  list += "PALNIK2;1001;drugi palnik\nPALNIK;1000;stan palnika\n";
  vxctest::write_file("rejestry.txt", list);
  const double vxc = seconds(dir_, VXC_BINARY);
  const auto start = std::chrono::steady_clock::now();
  const Lint r = lint(dir_);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // REJ_1 is held by REJ_10, REJ_100, ... too, but by no line before its own.
  const std::string l1 = std::to_string(kNames + 1), l2 = std::to_string(kNames + 2);
  EXPECT_EQ(linttest::without_ids(r.err), "ekran0.txt:11: error: ENABLE: 'PALNIK' is not a name in rejestry.txt; the compiler takes line " +
                       l1 + " of rejestry.txt ('PALNIK2;1001;drugi palnik') because it holds 'PALNIK'\n" +
                       "ekran0.txt:11: note: 'PALNIK' itself is on line " + l2 +
                       ", which the compiler never reaches; move it above line " + l1 + " or rename one of them\n" +
                       "rejestry.txt:" + l2 + ": warning: the compiler never finds 'PALNIK' here: line " + l1 +
                       " ('PALNIK2;1001;drugi palnik') holds the name too and comes first\n" + "rejestry.txt:" + l2 +
                       ": note: a name is looked up as any text of a line; move this line up or rename\n");
  EXPECT_LT(took, 20 * vxc + 5) << "vxc " << vxc << " s, vxc-lint " << took << " s";
}

// Five list files of 20,000 lines, each named by objects of several sizes,
// each line past the reader's limit with a letter the panel cannot draw:
// every list file is read once, its lines past the limit are checked once,
// and a finding is told from one given before without a search of them all.
TEST_F(LintInputTest, LargeListFilesStayFast) {
  lay_out("lint_list_too_many", dir_);
  std::string screen = vxctest::read_file("ekran0.txt");
  const std::string block = screen.substr(screen.find("<Stan>"));
  constexpr int kLines = 20000;
  for (int l = 0; l < 5; ++l) {
    std::string text;
    for (int i = 0; i < kLines; ++i) text += std::to_string(i) + (i < 15 ? ";pasek\n" : ";pasek \xC5\x82\n");
    vxctest::write_file("lista" + std::to_string(l) + ".txt", text);
    for (int w = 0; w < 6; ++w) {
      std::string b = block;
      b.replace(b.find("<Stan>"), 6, "<L" + std::to_string(l) + "W" + std::to_string(w) + ">");
      b.replace(b.find("W=200"), 5, "W=" + std::to_string(190 + w));
      b.replace(b.find("LISTA=stany"), 11, "LISTA=lista" + std::to_string(l));
      screen += b;
    }
  }
  vxctest::write_file("ekran0.txt", screen);
  const double vxc = seconds(dir_, VXC_BINARY);
  const auto start = std::chrono::steady_clock::now();
  const Lint r = lint(dir_);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.status, 0);
  // Each line past the limit once, whichever object reads the file: the
  // first LINT_MAX_KEPT of each file shown, the others counted.
  std::size_t charset = 0;
  for (std::size_t at = 0; (at = r.err.find(": warning: UTF-8 character", at)) != std::string::npos; ++at) ++charset;
  EXPECT_EQ(charset, 5u * LINT_MAX_KEPT);
  for (int l = 0; l < 5; ++l) {
    const std::string f = "lista" + std::to_string(l) + ".txt";
    EXPECT_NE(r.err.find(f + ": warning: " + std::to_string(kLines - 15 - LINT_MAX_KEPT) +
                         " more warnings of the check 'charset' in " + f + " are not shown [charset]\n"),
              std::string::npos)
        << f;
  }
  EXPECT_LT(took, 20 * vxc + 5) << "vxc " << vxc << " s, vxc-lint " << took << " s";
}

}  // namespace
