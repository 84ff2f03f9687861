// Shared helpers of the test suite: a temporary working folder, file helpers
// and a console capture. Every test starts from KOMPIL_ResetAll().
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "base/report.h"

namespace vxctest {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

inline std::vector<unsigned char> read_bytes(const fs::path& p) {
  std::string s = read_file(p);
  return std::vector<unsigned char>(s.begin(), s.end());
}

// Runs each test in a fresh temporary folder (the compiler works in the
// current directory), with every module reset and the console captured.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    char tmpl[] = "/tmp/vxctest.XXXXXX";
    dir_ = mkdtemp(tmpl);
    fs::current_path(dir_);
    KOMPIL_ResetAll();
    console_ = std::tmpfile();
    CON_Sink = console_;
  }
  void TearDown() override {
    CON_Sink = stdout;
    if (console_) std::fclose(console_);
    KOMPIL_ResetAll();
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Everything printed on the console since the test started.
  std::string console() {
    std::fflush(console_);
    std::string out;
    std::rewind(console_);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, console_)) > 0) out.append(buf, n);
    std::fseek(console_, 0, SEEK_END);
    return out;
  }
  std::vector<std::string> errors() const {
    return std::vector<std::string>(RAPORT_ERROR_TAB, RAPORT_ERROR_TAB + RAPORT_LicznikError);
  }
  std::vector<std::string> warnings() const {
    return std::vector<std::string>(RAPORT_WARNING_TAB, RAPORT_WARNING_TAB + RAPORT_LicznikWarning);
  }
  // Display flags as in the emission pass (1) or the layout pass (0).
  static void set_pass(int pass) {
    KOMPIL_DispError = KOMPIL_DispWarning = KOMPIL_DisplayInfoObiekt = pass ? 1 : 0;
  }

  fs::path old_;
  fs::path dir_;
  std::FILE* console_ = nullptr;
};

// Quotes one word for the shell.
inline std::string quote_arg(const std::string& a) {
  std::string q = "'";
  for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// What a run of a built program printed, and its exit status.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `binary` in `dir` with `args` (shell words, quoted by the caller) and
// the standard input redirection `input`; with `merge_err` its standard
// error goes with the standard output, in the order printed. The output is
// caught outside `dir`, in a folder of the run's own that is made for it and
// removed after it (never a fixed name that a link could stand at); a run is
// stopped after 60 s.
inline RunResult run_program(const fs::path& dir, const std::string& binary, const std::string& args = "",
                             const std::string& input = "</dev/null", bool merge_err = false) {
  std::string tmpl = (fs::temp_directory_path() / "vxcrun.XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    ADD_FAILURE() << "no folder for the output of " << binary;
    return {};
  }
  const fs::path capture = tmpl;
  const fs::path out = capture / "out";
  const fs::path err = capture / "err";
  const std::string cmd = "cd " + quote_arg(dir.string()) + " && timeout 60 " + quote_arg(binary) + " " + args + " " +
                          input + " >" + quote_arg(out.string()) +
                          (merge_err ? " 2>&1" : " 2>" + quote_arg(err.string()));
  const int st = std::system(cmd.c_str());
  RunResult r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = read_file(out);
  if (!merge_err) r.err = read_file(err);
  std::error_code ec;
  fs::remove_all(capture, ec);
  return r;
}

// Runs the built compiler in `dir` with no standard input; its console,
// standard error included, in `out`.
inline RunResult run_vxc(const fs::path& dir) { return run_program(dir, VXC_BINARY, "", "</dev/null", true); }

// Copies the fixture project `name` from tests/fixtures into `dir`.
inline void copy_fixture(const std::string& name, const fs::path& dir) {
  fs::copy(fs::path(VXC_FIXTURES) / name, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace vxctest
