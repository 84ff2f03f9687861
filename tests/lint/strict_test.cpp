// vxc --strict: the checker runs first, in the compiler, and its errors stop
// the compile before anything is written. Run over every mistaken project
// of the checker's fixtures, each laid over tests/fixtures/lint_base.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "gen/projectgen.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) m[e.path().filename().string()] = vxctest::read_file(e.path());
  return m;
}

class StrictTest : public vxctest::TempDirTest {};

TEST_F(StrictTest, GivesTheCheckersFindingsAndCompilesOnlyWithoutAnError) {
  int refused = 0, compiled = 0;
  for (const auto& e : fs::directory_iterator(VXC_FIXTURES)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("lint_", 0) != 0 || name == "lint_base") continue;
    SCOPED_TRACE(name);
    const fs::path dir = dir_ / name;
    vxctest::copy_fixture("lint_base", dir);
    vxctest::copy_fixture(name, dir);
    const vxctest::RunResult lint = vxctest::run_program(dir, VXC_LINT_BINARY);
    const auto before = contents(dir);
    const vxctest::RunResult strict = vxctest::run_program(dir, VXC_BINARY, "--strict --batch");
    ASSERT_EQ(strict.err.substr(0, lint.err.size()), lint.err);
    if (lint.status == 1) {
      ++refused;
      EXPECT_EQ(strict.status, 1);
      EXPECT_EQ(strict.err.substr(lint.err.size()).rfind("vxc: --strict: the checks found ", 0), 0u) << strict.err;
      EXPECT_EQ(strict.out, "");
      EXPECT_EQ(contents(dir), before) << "a refused run wrote a file";
    } else {
      // Warnings only: the compile runs as without the option.
      ++compiled;
      const fs::path plain = dir_ / (name + "-plain");
      vxctest::copy_fixture("lint_base", plain);
      vxctest::copy_fixture(name, plain);
      const vxctest::RunResult vxc = vxctest::run_program(plain, VXC_BINARY, "--batch");
      EXPECT_EQ(strict.status, vxc.status);
      EXPECT_EQ(strict.out, vxc.out);
      EXPECT_EQ(strict.err.substr(lint.err.size()), vxc.err);
      EXPECT_EQ(vxctest::read_bytes(dir / "projekt.hex"), vxctest::read_bytes(plain / "projekt.hex"));
    }
  }
  // Both sides are exercised.
  EXPECT_GT(refused, 10);
  EXPECT_GT(compiled, 0);
}

// Valid projects of the seeded generator, which mix what real projects do
// (objects past the screen's edge, conditions in place of a target, texts
// the compiler cuts): whatever the compiler compiles without an error, the
// checks find no error in, so --strict compiles it with the same image.
TEST_F(StrictTest, CompilesEveryGeneratedProjectTheCompilerTakes) {
  int compiled = 0;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const fs::path plain = dir_ / std::to_string(seed);
    gen::Generate(seed, gen::Options{}, plain.string());
    const fs::path strict = dir_ / (std::to_string(seed) + "-strict");
    fs::copy(plain, strict, fs::copy_options::recursive);
    const vxctest::RunResult vxc = vxctest::run_program(plain, VXC_BINARY, "--batch");
    if (vxc.status != 0 || vxc.out.find("ERROR=0") == std::string::npos) continue;
    ++compiled;
    const vxctest::RunResult r = vxctest::run_program(strict, VXC_BINARY, "--strict --batch");
    EXPECT_EQ(r.err.find(": error: "), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, vxc.out);
    EXPECT_EQ(vxctest::read_bytes(strict / "projekt.hex"), vxctest::read_bytes(plain / "projekt.hex"));
  }
  EXPECT_GT(compiled, 30);
}

// The project in a folder given on the command line: the findings name its
// files after the folder, as vxc-lint's do.
TEST_F(StrictTest, NamesFilesAfterTheFolderGiven) {
  vxctest::copy_fixture("lint_base", dir_ / "p");
  vxctest::copy_fixture("lint_kolor_256", dir_ / "p");
  const vxctest::RunResult r = vxctest::run_program(dir_, VXC_BINARY, "--strict --batch p");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "p/ekran0.txt:9: error: KOLOR: green 256 is out of range 0..255 [colour]\n"
            "p/ekran0.txt:9: note: the compiler stores green 0\n"
            "vxc: --strict: the checks found 1 error; nothing was compiled\n");
}

}  // namespace
