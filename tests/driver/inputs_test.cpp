// Every kind of input file the compiler reads, replaced by what is no
// regular file: a folder, a FIFO without a writer (which must not hold the
// run for ever) and a device that never ends. Each is a file that cannot be
// opened: its error, a failed compile, and the thing itself left as it was.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "lists/bmpfile.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;

class InputsTest : public vxctest::TempDirTest {};

bool is_char_device(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

TEST_F(InputsTest, WhatIsNoRegularFileCannotBeOpened) {
  ASSERT_TRUE(is_char_device("/dev/zero"));
  const fs::path project = dir_ / "p";
  // The project file, a controller file, a screen file, a list file, the
  // register list and a picture, all of them read by the lists project.
  for (const char* input : {"projekt.txt", "ster0.txt", "ekran1.txt", "stany.txt", "rejestry.txt", "off.bmp"}) {
    for (const char* kind : {"folder", "FIFO", "device"}) {
      SCOPED_TRACE(std::string(input) + " as a " + kind);
      fs::remove_all(project);
      fs::create_directory(project);
      vxctest::copy_fixture("lists_e2e", project);
      fs::current_path(project);
      vxctest::write_bmp("off", 2, 2, 0x808080u);
      vxctest::write_bmp("on", 2, 2, 0x00FF00u);
      vxctest::write_bmp("ik", 8, 2, 0x000000u);
      fs::remove(input);
      if (kind == std::string("folder"))
        fs::create_directory(input);
      else if (kind == std::string("FIFO"))
        ASSERT_EQ(::mkfifo(input, 0600), 0);
      else
        fs::create_symlink("/dev/zero", input);
      fs::current_path(dir_);

      const vxctest::RunResult r = vxctest::run_vxc(project);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.out.find("nie udalo sie otworzyc pliku " + std::string(input) + "\n"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(":(  Niepowodzenie kompilacji!"), std::string::npos);
      EXPECT_FALSE(fs::exists(project / "projekt.hex"));
      EXPECT_FALSE(fs::exists(project / "kavon.bin"));
      const fs::file_status st = fs::symlink_status(project / input);
      EXPECT_TRUE(kind == std::string("folder")  ? fs::is_directory(st)
                  : kind == std::string("FIFO") ? fs::is_fifo(st)
                                                : fs::is_symlink(st));
    }
  }
  EXPECT_TRUE(is_char_device("/dev/zero"));
}

}  // namespace
