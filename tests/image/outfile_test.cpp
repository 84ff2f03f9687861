// Output files: the bytes appear under the name only when the file is
// complete; every failure is kept and reported, and leaves nothing behind.
#include "image/outfile.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using vxctest::read_file;
using vxctest::write_file;
using OutFileTest = vxctest::TempDirTest;

// One instance for the whole suite: the buffer is large.
OutFile& out() {
  static OutFile f;
  return f;
}

TEST_F(OutFileTest, TheNameHoldsTheOldFileUntilTheNewOneIsComplete) {
  write_file("wynik.txt", "stary");
  ASSERT_TRUE(out().create("wynik.txt"));
  out().printf("nowy %d\n", 7);
  const std::string big(3 << 20, 'b');  // more than the buffer holds
  out().write(big.data(), big.size());
  out().write("!", 1);
  EXPECT_EQ(read_file("wynik.txt"), "stary");
  EXPECT_TRUE(out().commit());
  EXPECT_EQ(out().error(), 0);
  EXPECT_EQ(read_file("wynik.txt"), "nowy 7\n" + big + "!");
  EXPECT_FALSE(fs::exists("wynik.txt.tmp"));

  // Dropped before commit: the old file stays and no temporary is left.
  ASSERT_TRUE(out().create("wynik.txt"));
  out().printf("niedokonczony");
  out().discard();
  EXPECT_EQ(read_file("wynik.txt"), "nowy 7\n" + big + "!");
  EXPECT_FALSE(fs::exists("wynik.txt.tmp"));
  EXPECT_FALSE(out().commit());  // nothing open
}

TEST_F(OutFileTest, ALinkStaysALinkToTheNewFile) {
  fs::create_directory("gdzie");
  write_file("gdzie/obraz.hex", "stary");
  fs::create_symlink("gdzie/obraz.hex", "link.hex");
  ASSERT_TRUE(out().create("link.hex"));
  out().printf("nowy");
  ASSERT_TRUE(out().commit());
  EXPECT_TRUE(fs::is_symlink("link.hex"));
  EXPECT_EQ(read_file("gdzie/obraz.hex"), "nowy");
  EXPECT_FALSE(fs::exists("gdzie/obraz.hex.tmp"));
}

TEST_F(OutFileTest, AFolderOfThatNameCannotBeCreated) {
  fs::create_directory("adresy.h");
  EXPECT_FALSE(out().create("adresy.h"));
  EXPECT_EQ(out().error(), EISDIR);
  EXPECT_TRUE(fs::is_directory("adresy.h"));
  EXPECT_FALSE(fs::exists("adresy.h.tmp"));
  fs::create_directory("brak");
  fs::remove("brak");
  EXPECT_FALSE(out().create("brak/plik.txt"));  // no such folder
  EXPECT_EQ(out().error(), ENOENT);
}

// A device that takes no byte: every write fails, however few the bytes.
TEST_F(OutFileTest, AFailedWriteIsKeptAndReported) {
  for (std::size_t size : {std::size_t{1}, std::size_t{5} << 20}) {
    SCOPED_TRACE(size);
    fs::remove("projekt.hex");
    fs::create_symlink("/dev/full", "projekt.hex");
    ASSERT_TRUE(out().create("projekt.hex"));
    const std::string bytes(size, 'x');
    out().write(bytes.data(), bytes.size());
    out().printf("dalej");
    EXPECT_FALSE(out().commit());
    EXPECT_EQ(out().error(), ENOSPC);
    OUT_BladZapisu(out());
  }
  EXPECT_EQ(console(),
            "ERROR - blad zapisu pliku projekt.hex: No space left on device"
            "ERROR - blad zapisu pliku projekt.hex: No space left on device");
}

TEST_F(OutFileTest, RemovingAnOutputSparesAFolder) {
  write_file("projekt.hex", "x");
  fs::create_directory("projekt.pre");
  fs::create_symlink("/dev/full", "adresy.h");
  OUT_Usun("projekt.hex");
  OUT_Usun("projekt.pre");
  OUT_Usun("adresy.h");
  OUT_Usun("brak.txt");
  EXPECT_FALSE(fs::exists("projekt.hex"));
  EXPECT_TRUE(fs::is_directory("projekt.pre"));
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status("adresy.h")));
  EXPECT_TRUE(fs::exists("/dev/full"));
}

}  // namespace
