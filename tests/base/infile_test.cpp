/*
 * Checks that opening an input file refuses anything but a regular file, giving the reason, and
 * that reading a file stops at a byte bound and tells whether text was cut. Both tests work in a
 * scratch folder that the fixture makes and removes.
 */
#include "base/infile.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct InFileTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // The process number keeps test processes that run side by side out of each other's folder.
    dir = fs::temp_directory_path() / ("vxc_infile_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(InFileTest, RefusesWhatIsNotARegularFileWithoutBlocking) {
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  struct Case {
    const char* label;
    fs::path path;
    InBlad why;
  } cases[] = {
      {"FIFO with no writer", fifo, InBlad::NieZwykly},
      {"folder", dir / "folder", InBlad::NieZwykly},
      {"character device", "/dev/zero", InBlad::NieZwykly},
      {"missing", dir / "missing", InBlad::NieMa},
      {"link to nothing", dir / "dangling", InBlad::NieMa},
  };
  for (const Case& c : cases) {
    InBlad why = InBlad::Brak;
    EXPECT_EQ(IN_Otworz(c.path.c_str(), &why), nullptr) << c.label;
    EXPECT_EQ(why, c.why) << c.label;
  }
}

TEST_F(InFileTest, ReadsARegularFileUpToItsBound) {
  const fs::path f = dir / "f";
  std::ofstream(f, std::ios::binary) << "abcdef";
  // A bound equal to the file's 6 bytes cuts nothing; at 5 the last byte is lost and the flag is
  // set.
  struct Case {
    std::size_t max;
    const char* text;
    bool cut;
  } cases[] = {{5, "abcde", true}, {6, "abcdef", false}, {7, "abcdef", false}, {0, "", true}};
  for (const Case& c : cases) {
    std::string out;
    // Starts as the opposite of the expected flag, so a call that leaves it unwritten fails the
    // check.
    bool cut = !c.cut;
    ASSERT_TRUE(IN_Wczytaj(f.c_str(), c.max, out, &cut)) << c.max;
    EXPECT_EQ(out, c.text) << c.max;
    EXPECT_EQ(cut, c.cut) << c.max;
  }
  std::string out;
  EXPECT_FALSE(IN_Wczytaj("/dev/zero", 100, out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
