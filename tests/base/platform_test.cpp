// The system layer as the Linux build has it: renames over an existing
// file, names with Polish letters, a run apart in a folder. The Windows
// build of the same calls is tested end to end under Wine
// (tests/windows/run.py).
#include "base/platform.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using PlatformTest = vxctest::TempDirTest;

TEST_F(PlatformTest, RenameReplacesAnExistingFileAndReportsAMissingOne) {
  vxctest::write_file("nowy", "new\n");
  vxctest::write_file("stary", "old\n");
  ASSERT_EQ(SYS_Zamien("nowy", "stary"), 0);
  EXPECT_EQ(vxctest::read_file("stary"), "new\n");
  EXPECT_FALSE(fs::exists("nowy"));
  errno = 0;
  EXPECT_EQ(SYS_Zamien("nowy", "stary"), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(vxctest::read_file("stary"), "new\n");
}

TEST_F(PlatformTest, PolishNamesGoThroughPathsUnchanged) {
  const std::string name = "Kocioł 2/źródło ąę.txt";
  ASSERT_TRUE(fs::create_directory(SYS_Sciezka("Kocioł 2")));
  std::FILE* f = SYS_Fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fputs("x", f), 1);
  ASSERT_EQ(std::fclose(f), 0);
  EXPECT_EQ(SYS_Tekst(SYS_Sciezka(name)), name);
  std::string listed;
  for (const auto& e : fs::directory_iterator(SYS_Sciezka("Kocioł 2"))) listed = SYS_Tekst(e.path());
  EXPECT_EQ(listed, name);
  EXPECT_EQ(SYS_KluczNazwy("Logo.BMP"), SYS_WIELKOSC_LITER ? "Logo.BMP" : "logo.bmp");
  EXPECT_EQ(SYS_Usun(name.c_str()), 0);
  EXPECT_FALSE(fs::exists(SYS_Sciezka(name)));
}

TEST_F(PlatformTest, ARunApartWorksInItsFolderAndGivesItsStatus) {
  fs::create_directory("inny");
  const fs::path here = fs::current_path();
  EXPECT_EQ(SYS_Osobno("inny", [] {
              std::FILE* f = SYS_Fopen("znak", "wb");
              return f && std::fclose(f) == 0 ? 7 : 0;
            }),
            7);
  EXPECT_TRUE(fs::exists("inny/znak"));
  EXPECT_EQ(fs::current_path(), here);
  EXPECT_EQ(SYS_Osobno("brak", [] { return 0; }), 125);
}

}  // namespace
