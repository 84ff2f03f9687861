// vxc-dump's inputs and outputs when they are not what a compile leaves: an
// input that is a folder, a FIFO, an endless device or a link loop; inputs at
// and past the largest size a compile can write; exports to a full disk and
// a listing to a full standard output; a wrong command line; an image older
// than the project files. Each is one message on standard error and the
// documented exit status, and no older file is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "dump/image.h"
#include "dumptest.h"

namespace {

namespace fs = std::filesystem;
using vxctest::Json;

// The demo project compiled once per test.
class DumpReliability : public vxctest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::copy(fs::path(VXC_EXAMPLES) / "demo", dir_, fs::copy_options::recursive);
    ASSERT_TRUE(vxctest::compile(dir_));
  }
  // One message line on standard error, beginning with "vxc-dump: " and
  // holding `part`.
  static void expect_message(const vxctest::DumpResult& r, const std::string& part) {
    EXPECT_EQ(r.err.rfind("vxc-dump: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(part), std::string::npos) << "missing \"" << part << "\" in " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
};

// Each of the three inputs as something that is no regular file. A FIFO
// without a writer would hold an open() for ever, /dev/zero never ends, a
// link loop cannot be followed: each is refused at once, as a file that
// cannot be read.
TEST_F(DumpReliability, AnInputThatIsNoRegularFileCannotBeRead) {
  struct Input {
    const char* file;
    std::vector<std::string> args;
  } inputs[] = {{"kavon.bin", {}}, {"projekt.hex", {"--hex", "projekt.hex"}}, {"adresy.h", {}}};
  struct Form {
    const char* label;
    void (*make)(const char* file);
    const char* reason;
  } forms[] = {
      {"folder", [](const char* f) { fs::create_directory(f); }, "(not a regular file)"},
      {"FIFO", [](const char* f) { ASSERT_EQ(::mkfifo(f, 0600), 0); }, "(not a regular file)"},
      {"endless device", [](const char* f) { fs::create_symlink("/dev/zero", f); }, "(not a regular file)"},
      {"link loop", [](const char* f) { fs::create_symlink(f, f); }, "(Too many levels of symbolic links)"},
  };
  for (const Input& in : inputs)
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(in.file) + " as a " + form.label);
      const std::string saved = vxctest::read_file(in.file);
      fs::remove(in.file);
      form.make(in.file);
      const vxctest::DumpResult r = vxctest::run_dump(dir_, in.args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      expect_message(r, std::string(in.file) + ": cannot be read " + form.reason);
      fs::remove(in.file);
      vxctest::write_file(in.file, saved);
    }
  // A link to nowhere named adresy.h is there, and cannot be read; without
  // any adresy.h the image is shown without names.
  fs::remove("adresy.h");
  fs::create_symlink("nowhere.h", "adresy.h");
  expect_message(vxctest::run_dump(dir_, {}), "./adresy.h: cannot be read (no such file)");
  fs::remove("adresy.h");
  EXPECT_EQ(vxctest::run_dump(dir_, {}).status, 0);
}

// Each input is read up to the largest size a compile can leave: a file of
// that size is read (and then found to hold no image), one byte more is
// refused unread. The bound of kavon.bin, worked out by hand: the largest
// image a compile accepts is 8191984 bytes (below 8192000, in whole 16-byte
// records); without its 4096-byte parameter sector that is 8187888, in
// whole 256-byte pages 8187904.
TEST_F(DumpReliability, InputsAreReadUpToTheLargestACompileWrites) {
  static_assert(dump::LARGEST_FLASH_FILE == 8187904);
  struct Input {
    const char* file;
    std::uint32_t largest;
    std::vector<std::string> args;
    const char* what;
    const char* at_largest;  // the message for a file of zeros of the largest size
  } inputs[] = {
      {"kavon.bin", dump::LARGEST_FLASH_FILE, {}, "flash image", "no flash image of this format"},
      {"projekt.hex", dump::LARGEST_HEX_FILE, {"--hex", "projekt.hex"}, "HEX image", "line 1: not an Intel HEX record"},
      {"adresy.h", dump::LARGEST_NAMES_FILE, {}, "address list", "line 1: not an address list written by vxc"},
  };
  for (const Input& in : inputs) {
    SCOPED_TRACE(in.file);
    const std::string saved = vxctest::read_file(in.file);
    for (std::uint32_t size : {in.largest, in.largest + 1}) {
      SCOPED_TRACE(size);
      vxctest::write_file(in.file, "");
      fs::resize_file(in.file, size);
      const vxctest::DumpResult r = vxctest::run_dump(dir_, in.args);
      EXPECT_EQ(r.status, 1);
      if (size == in.largest)
        expect_message(r, in.at_largest);
      else
        expect_message(r, std::string(in.file) + ": more than " + std::to_string(in.largest) +
                              " bytes, longer than any " + in.what + " vxc writes");
    }
    vxctest::write_file(in.file, saved);
  }
}

// The largest HEX image a compile can write, with "\r\n" line ends as an
// editor may leave them, lies within the bound and is read whole: 511999
// data records and a page record after each of the 124 full pages, made
// here by the rules of the format. It holds zeros, so the decoder then finds
// no project record.
TEST_F(DumpReliability, TheLargestHexImageIsRead) {
  std::string hex;
  hex.reserve(dump::LARGEST_HEX_FILE);
  char line[64];
  std::uint32_t page = 0;
  for (std::uint32_t at = 0; at < 8191984; at += 16) {
    const unsigned sum = 0x10 + (at >> 8 & 0xFF) + (at & 0xFF);
    std::snprintf(line, sizeof line, ":10%04X00%s%02X\r\n", at & 0xFFFF, std::string(32, '0').c_str(),
                  (0x100 - sum % 0x100) % 0x100);
    hex += line;
    if ((at + 16) % 0x10000 == 0) {
      ++page;  // the page number's four hex digits, least significant first
      const unsigned b1 = (page & 0xF) << 4 | (page >> 4 & 0xF), b2 = (page >> 8 & 0xF) << 4 | (page >> 12 & 0xF);
      std::snprintf(line, sizeof line, ":02000002%02X%02X%02X\r\n", b1, b2, (0x100 - (4 + b1 + b2) % 0x100) % 0x100);
      hex += line;
    }
  }
  hex += ":00000001FF";
  ASSERT_EQ(page, 124u);
  ASSERT_LE(hex.size(), dump::LARGEST_HEX_FILE);
  vxctest::write_file("projekt.hex", hex);
  const vxctest::DumpResult r = vxctest::run_dump(dir_, {"--hex", "projekt.hex"});
  EXPECT_EQ(r.status, 1);
  expect_message(r, "projekt.hex: no flash image of this format");
}

// Unmounts the small file system of a test when the test ends.
struct Mount {
  fs::path at;
  bool mounted = false;
  explicit Mount(const fs::path& folder) : at(folder) {
    fs::create_directory(at);
    mounted = std::system(("mount -t tmpfs -o size=16k vxctest " + vxctest::quote_arg(at.string()) +
                           " 2>/dev/null").c_str()) == 0;
  }
  ~Mount() {
    if (mounted) std::system(("umount " + vxctest::quote_arg(at.string())).c_str());
  }
};

// Both exports to a full disk: the older file of that name stays as it was,
// no part of the new one is left, and the failure is reported with status 1.
TEST_F(DumpReliability, AnExportToAFullDiskKeepsTheOlderFile) {
  const Mount disk(dir_ / "full");
  if (!disk.mounted) GTEST_SKIP() << "no tmpfs can be mounted here";
  vxctest::write_file("full/image.hex", "older image\n");
  vxctest::write_file("full/adresy_c.h", "older header\n");
  vxctest::write_file("full/filler", std::string(64 << 10, 'x'));  // fills the rest
  for (const char* option : {"--ihex", "--c-header"}) {
    SCOPED_TRACE(option);
    const std::string target = option == std::string("--ihex") ? "full/image.hex" : "full/adresy_c.h";
    const std::string older = vxctest::read_file(target);
    const vxctest::DumpResult r = vxctest::run_dump(dir_, {option, target});
    EXPECT_EQ(r.status, 1);
    expect_message(r, target + ": cannot be written (No space left on device)");
    EXPECT_EQ(vxctest::read_file(target), older);
    EXPECT_FALSE(fs::exists(target + ".tmp"));
  }
}

// Standard output on a device that takes no byte: every kind of output is a
// failure with a message, not a success and not a silent status.
TEST_F(DumpReliability, AFullStandardOutputIsAFailure) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  for (const char* args : {"", "--json", "--memory --polls", "--help"}) {
    SCOPED_TRACE(args);
    const fs::path err = dir_ / "err.txt";
    const std::string cmd = "cd " + vxctest::quote_arg(dir_.string()) + " && timeout 60 " +
                            vxctest::quote_arg(VXC_DUMP_BINARY) + " " + args + " </dev/null >/dev/full 2>" +
                            vxctest::quote_arg(err.string());
    const int st = std::system(cmd.c_str());
    vxctest::DumpResult r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = vxctest::read_file(err);
    EXPECT_EQ(r.status, 1);
    expect_message(r, "standard output: cannot be written (No space left on device)");
  }
}

// A wrong command line is status 2 with the usage text, as for vxc and
// vxc-lint; nothing is read or printed on standard output.
TEST_F(DumpReliability, AWrongCommandLineIsStatus2) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "vxc-dump: unknown option --bogus\n"},
      {{"--hex"}, "vxc-dump: --hex needs a file\n"},
      {{"--ihex"}, "vxc-dump: --ihex needs a file\n"},
      // An empty name names nothing either.
      {{"--project", ""}, "vxc-dump: --project needs a folder\n"},
      {{"--hex", ""}, "vxc-dump: --hex needs a file\n"},
      {{"--ihex", ""}, "vxc-dump: --ihex needs a file\n"},
      {{"--c-header", ""}, "vxc-dump: --c-header needs a file\n"},
      {{".", "."}, "vxc-dump: one folder only\n"},
      {{"--json", "--memory"}, "vxc-dump: --json holds the listing and both reports: give it alone\n"},
      {{"nowhere"}, "vxc-dump: 'nowhere' is not a folder\n"},
      {{"kavon.bin"}, "vxc-dump: 'kavon.bin' is not a folder\n"},
      {{"--", "-x"}, "vxc-dump: '-x' is not a folder\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const vxctest::DumpResult r = vxctest::run_dump(dir_, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
  }
  const vxctest::DumpResult help = vxctest::run_dump(dir_, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: vxc-dump", 0), 0u) << help.out;
  // "--" ends the options: a folder whose name begins with "-".
  fs::create_directory("-p");
  fs::copy("kavon.bin", "-p/kavon.bin");
  EXPECT_EQ(vxctest::run_dump(dir_, {"--", "-p"}).status, 0);
}

// After a failed compile the folder holds a newer adresy.h, no projekt.hex
// and the kavon.bin of an earlier compile; a project file changed since the
// compile is not in the image either. The output then begins with a warning
// and the document says "stale", and the image is shown all the same.
TEST_F(DumpReliability, AnImageOlderThanTheProjectFilesIsMarkedStale) {
  const fs::file_time_type compiled = fs::last_write_time("kavon.bin");
  struct Case {
    const char* label;
    void (*change)(fs::file_time_type compiled);
    const char* reason;  // "" for an image that matches
  } cases[] = {
      {"freshly compiled", [](fs::file_time_type) {}, ""},
      {"a project file older than the image",
       [](fs::file_time_type t) { fs::last_write_time("ekran2.txt", t - std::chrono::seconds(5)); }, ""},
      {"projekt.hex missing", [](fs::file_time_type) { fs::remove("projekt.hex"); }, "projekt.hex is missing"},
      {"adresy.h newer",
       [](fs::file_time_type t) { fs::last_write_time("adresy.h", t + std::chrono::seconds(5)); }, "adresy.h is newer"},
      {"a screen file newer",
       [](fs::file_time_type t) { fs::last_write_time("ekran2.txt", t + std::chrono::seconds(5)); },
       "ekran2.txt is newer"},
      {"a picture newer",
       [](fs::file_time_type t) { fs::last_write_time("logo.bmp", t + std::chrono::seconds(5)); }, "logo.bmp is newer"},
  };
  const std::string hex = vxctest::read_file("projekt.hex");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.change(compiled);
    const vxctest::DumpResult r = vxctest::run_dump(dir_, {});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string first = r.out.substr(0, r.out.find('\n'));
    if (*c.reason)
      EXPECT_EQ(first, "WARNING: ./kavon.bin may not match the project files (" + std::string(c.reason) +
                           "): compile again");
    else
      EXPECT_EQ(first, "vxc-dump: ./kavon.bin with ./adresy.h");
    EXPECT_NE(r.out.find("Project record \"projekt\""), std::string::npos) << "the image is shown all the same";
    const Json d = vxctest::dump_json(dir_);
    EXPECT_EQ(d["stale"], *c.reason != 0);
    EXPECT_EQ(d["stale_reason"], *c.reason ? Json(c.reason) : Json());
    // Back to the compiled state for the next case.
    vxctest::write_file("projekt.hex", hex);
    for (const char* f : {"projekt.hex", "adresy.h", "ekran2.txt", "logo.bmp"})
      fs::last_write_time(f, compiled - std::chrono::seconds(10));
  }
}

}  // namespace
