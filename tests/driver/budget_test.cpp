// The flash budget of 8,192,000 bytes, on both sides of its edge, with a
// project whose image size is worked out from its pictures: the parameter
// sector (4096), the project record (112), the screen table (16), the object
// table (8 per object, padded to 16), and per object its picture
// (W x H x 3 padded to 16) and its 28-byte record padded to 32.
#include <filesystem>
#include <string>

#include "driver/picturesproject.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using BudgetTest = vxctest::TempDirTest;

const std::string S = "**********************************\n";  // 34
const std::string D = "----------------------------------\n";  // 34

// 17 full-screen pictures, one of 480 x 245 and a last small one:
// 4096 + 112 + 16 + 160 + 17 x (460800 + 32) + (352800 + 32) = 8,191,360,
// and the last picture with its record adds 640 (20 x 10) or 624 (14 x 14).
vxctest::PictureSizes pictures(int last_w, int last_h) {
  vxctest::PictureSizes sizes(17, {480, 320});
  sizes.push_back({480, 245});
  sizes.push_back({last_w, last_h});
  return sizes;
}

// The largest image that fits, 8,191,984 bytes, compiles; its report shows
// 16 free bytes.
TEST_F(BudgetTest, TheLargestImageThatFits) {
  vxctest::write_pictures_project(pictures(14, 14));
  const vxctest::RunResult r = vxctest::run_vxc(dir_);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(":)  Kompliacja zakonczona powodzeniem\n\nWARNING=0\nERROR=0\n" + D + "\n" + S +
                       "Raport\n\n  Pamiec =08192000 bajtow\n  Projekt=08191984 bajtow  100.000%\n"
                       "  Wolnych=00000016 bajtow  0.000%\n" + S + "Konwersja HexToBin...OK  \n"),
            std::string::npos)
      << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  // From 0x1000 to the end, in whole pages: 8,187,888 bytes, 8,187,904 in pages.
  EXPECT_EQ(fs::file_size("kavon.bin"), 8187904u);
}

// An image of exactly 8,192,000 bytes does not fit: the compile fails, and
// its report does not give "ERROR=0", the line of a successful compile.
TEST_F(BudgetTest, AnImageOfTheWholeBudgetDoesNotFit) {
  vxctest::write_pictures_project(pictures(20, 10));
  const vxctest::RunResult r = vxctest::run_vxc(dir_);
  EXPECT_EQ(r.status, 1);
  const std::string tail =
      "\nRovorurevi VX  v7.00 28022025\n \n:(  Niepowodzenie kompilacji!\n\nWARNING=0\nERROR=1\n"
      "! OUT OF MEMORY - przekroczony dopuszczlny rozmiar projektu\n" +
      D + D + "\n" + S + S + "\nWcisnij ENTER aby zakonczyc.";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  EXPECT_EQ(r.out.find("ERROR=0"), std::string::npos);
  EXPECT_FALSE(fs::exists("projekt.hex"));
  EXPECT_FALSE(fs::exists("projekt.pre"));
  EXPECT_FALSE(fs::exists("kavon.bin"));
  EXPECT_TRUE(fs::exists("adresy.h"));
}

}  // namespace
