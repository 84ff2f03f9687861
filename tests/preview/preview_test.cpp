// vxc-preview end to end: small projects compiled by vxc in the test's own
// folder, drawn, and the PNG files read back pixel by pixel. Every expected
// colour is worked out from the fixture's pictures and records.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dump/dumptest.h"
#include "preview/canvas.h"
#include "preview/pngfile.h"

namespace {

namespace fs = std::filesystem;
using preview::Canvas;
using preview::Rgb;

vxctest::RunResult run_preview(const fs::path& dir, const std::vector<std::string>& args) {
  std::string words;
  for (const std::string& a : args) words += " " + vxctest::quote_arg(a);
  return vxctest::run_program(dir, VXC_PREVIEW_BINARY, words);
}

Canvas read_png(const fs::path& file) {
  Canvas c;
  const std::string why = preview::ReadPng(file, c);
  EXPECT_EQ(why, "") << file;
  return c;
}

// obraz.bmp: pixel x, y is red 10 + 40x, green 5 + 50y, blue 200.
Rgb obraz(int x, int y) {
  return Rgb{static_cast<std::uint8_t>(10 + 40 * x), static_cast<std::uint8_t>(5 + 50 * y), 200};
}
// znak.bmp, 10 x 3: black on the diagonal x == y and in the last column,
// one almost white pixel (5, 0), pure white elsewhere.
bool znak_set(int x, int y) { return x == y || x == 9 || (x == 5 && y == 0); }

class Preview : public vxctest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    vxctest::copy_fixture("preview_shapes", dir_);
    vxctest::write_bmp(dir_ / "obraz.bmp", 5, 4, [](int x, int y) {
      const Rgb c = obraz(x, y);
      return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    });
    vxctest::write_bmp(dir_ / "znak.bmp", 10, 3, [](int x, int y) {
      if (x == 5 && y == 0) return 0xFFFEFFu;
      return znak_set(x, y) ? 0x000000u : 0xFFFFFFu;
    });
    ASSERT_TRUE(vxctest::compile(dir_));
  }
};

const Rgb kBackground{10, 20, 30};  // KOLOR_TLO=10,20,30

TEST_F(Preview, DrawsEveryScreenFromTheImage) {
  const vxctest::RunResult r = run_preview(dir_, {});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(dir_ / "preview" / "ekran1.png"));
  const Canvas c = read_png(dir_ / "preview" / "ekran0.png");

  // The background where nothing is drawn.
  EXPECT_EQ(c.at(0, 0), kBackground);
  EXPECT_EQ(c.at(479, 319), kBackground);

  // The bitmap: 5 x 4 pixels from X=100, Y=50, top row first.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(c.at(100 + x, 50 + y), obraz(x, y)) << x << "," << y;
  for (auto [x, y] : std::vector<std::pair<int, int>>{{99, 50}, {100, 49}, {105, 53}, {104, 54}, {99, 54}, {105, 49}})
    EXPECT_EQ(c.at(x, y), kBackground) << x << "," << y;

  // The icon: KOLOR=255,0,128 where the mask is set, the background elsewhere
  // (its padding bits past 10 pixels included).
  const Rgb ink{255, 0, 128};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(c.at(200 + x, 60 + y), x < 10 && znak_set(x, y) ? ink : kBackground) << x << "," << y;
  EXPECT_EQ(c.at(200, 59), kBackground);
  EXPECT_EQ(c.at(209, 63), kBackground);

  // The frame: a one-pixel outline of 40 x 30 from 20, 150.
  const Rgb green{0, 255, 0};
  for (auto [x, y] : std::vector<std::pair<int, int>>{{20, 150}, {59, 150}, {20, 179}, {59, 179}, {40, 150}, {40, 179}, {20, 165}, {59, 165}})
    EXPECT_EQ(c.at(x, y), green) << x << "," << y;
  for (auto [x, y] : std::vector<std::pair<int, int>>{{19, 150}, {60, 150}, {20, 149}, {20, 180}, {21, 151}, {40, 165}, {58, 178}})
    EXPECT_EQ(c.at(x, y), kBackground) << x << "," << y;

  // The separator: the first colour on row 250, the second on 251, across.
  EXPECT_EQ(c.at(0, 250), (Rgb{255, 255, 0}));
  EXPECT_EQ(c.at(479, 250), (Rgb{255, 255, 0}));
  EXPECT_EQ(c.at(0, 251), (Rgb{0, 0, 255}));
  EXPECT_EQ(c.at(479, 251), (Rgb{0, 0, 255}));
  EXPECT_EQ(c.at(0, 249), kBackground);
  EXPECT_EQ(c.at(0, 252), kBackground);

  // A type not drawn yet (the text) is marked at its X, Y in grey.
  EXPECT_EQ(c.at(300, 200), (Rgb{128, 128, 128}));
}

TEST_F(Preview, OneScreenIntoAnotherFolder) {
  const vxctest::RunResult r = run_preview(dir_, {".", "--screen", "1", "--out", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "out" / "ekran0.png"));
  EXPECT_FALSE(fs::exists(dir_ / "preview"));
  const Canvas c = read_png(dir_ / "out" / "ekran1.png");
  // A frame as large as the screen: its outline on the screen's edges.
  const Rgb red{255, 0, 0};
  EXPECT_EQ(c.at(0, 0), red);
  EXPECT_EQ(c.at(479, 319), red);
  EXPECT_EQ(c.at(479, 0), red);
  EXPECT_EQ(c.at(1, 1), kBackground);
  EXPECT_EQ(c.at(478, 318), kBackground);
}

TEST_F(Preview, ExitStatuses) {
  fs::create_directory(dir_ / "empty");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;  // part of standard error
  };
  const Case cases[] = {
      {{"--bogus"}, 2, "unknown option --bogus"},
      {{"--screen"}, 2, "--screen needs a number"},
      {{"--screen", "x1"}, 2, "--screen needs a number"},
      {{"--screen", "-1"}, 2, "--screen needs a number"},
      {{"--out"}, 2, "--out needs a folder"},
      {{".", "empty"}, 2, "one folder only"},
      {{"no-such-folder"}, 2, "is not a folder"},
      {{"empty"}, 1, "kavon.bin"},
      {{"--screen", "2"}, 1, "has no screen 2"},
      {{"--screen", "1", "--out", "projekt.txt"}, 1, "projekt.txt"},
  };
  for (const Case& k : cases) {
    std::string line;
    for (const std::string& a : k.args) line += a + " ";
    const vxctest::RunResult r = run_preview(dir_, k.args);
    EXPECT_EQ(r.status, k.status) << line << r.err;
    EXPECT_NE(r.err.find(k.message), std::string::npos) << line << r.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "empty" / "preview"));
  EXPECT_EQ(run_preview(dir_, {"--screen", "1"}).status, 0);
}

TEST_F(Preview, FailedWriteLeavesNoFileBehind) {
  // ekran0.png is a folder with a file in it: the picture cannot take its
  // name; the folder is kept and no temporary file is left beside it.
  fs::create_directories(dir_ / "out" / "ekran0.png");
  vxctest::write_file(dir_ / "out" / "ekran0.png" / "keep", "x");
  const vxctest::RunResult r = run_preview(dir_, {"--out", "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ekran0.png: cannot be written"), std::string::npos) << r.err;
  EXPECT_EQ(vxctest::read_file(dir_ / "out" / "ekran0.png" / "keep"), "x");
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir_ / "out")) {
    ++entries;
    EXPECT_EQ(e.path().filename(), "ekran0.png");
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(Preview, StaleImageIsDrawnUnderAWarning) {
  // A screen file changed after the compile: its change is not in the image.
  fs::last_write_time(dir_ / "ekran1.txt", fs::last_write_time(dir_ / "kavon.bin") + std::chrono::seconds(10));
  const vxctest::RunResult r = run_preview(dir_, {"--screen", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("may not match the project files"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "preview" / "ekran1.png"));
}

TEST(PreviewCanvas, ClipsAtTheScreenEdges) {
  Canvas c(Rgb{1, 2, 3});
  // A 4 x 4 bitmap from 478, 318: only its top left 2 x 2 is on the screen.
  std::vector<std::uint8_t> px(4 * 4 * 3);
  for (std::size_t i = 0; i < 16; ++i) px[i * 3] = static_cast<std::uint8_t>(i);  // blue = pixel number
  c.bitmap(478, 318, 4, 4, px.data(), px.size());
  EXPECT_EQ(c.at(478, 318), (Rgb{0, 0, 0}));
  EXPECT_EQ(c.at(479, 318), (Rgb{0, 0, 1}));
  EXPECT_EQ(c.at(478, 319), (Rgb{0, 0, 4}));
  EXPECT_EQ(c.at(479, 319), (Rgb{0, 0, 5}));
  EXPECT_EQ(c.at(477, 318), (Rgb{1, 2, 3}));
  // From the left and the top: the bottom right 1 x 1 of a 2 x 2 bitmap.
  c.bitmap(-1, -1, 2, 2, px.data(), px.size());
  EXPECT_EQ(c.at(0, 0), (Rgb{0, 0, 3}));
  // An outline past the right edge keeps its left side and its rows.
  c.outline(470, 10, 20, 5, 1, Rgb{9, 9, 9});
  EXPECT_EQ(c.at(470, 12), (Rgb{9, 9, 9}));
  EXPECT_EQ(c.at(479, 10), (Rgb{9, 9, 9}));
  EXPECT_EQ(c.at(479, 12), (Rgb{1, 2, 3}));
  // A block shorter than its size: the pixels past its end are not drawn.
  c.bitmap(10, 100, 4, 4, px.data(), 6);
  EXPECT_EQ(c.at(11, 100), (Rgb{0, 0, 1}));
  EXPECT_EQ(c.at(12, 100), (Rgb{1, 2, 3}));
}

TEST(PreviewCanvas, IconMaskBitsFromTheTopBit) {
  Canvas c;
  // 9 pixels a row: 2 bytes a row; row 0 = 1000 0000 1, row 1 = 0100 0001 0.
  const std::uint8_t mask[] = {0x80, 0x80, 0x41, 0x00};
  c.icon(0, 0, 9, 2, mask, sizeof mask, Rgb{7, 7, 7});
  const Rgb ink{7, 7, 7}, none{};
  const Rgb row0[] = {ink, none, none, none, none, none, none, none, ink, none};
  const Rgb row1[] = {none, ink, none, none, none, none, none, ink, none, none};
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(c.at(x, 0), row0[x]) << x;
    EXPECT_EQ(c.at(x, 1), row1[x]) << x;
  }
}

}  // namespace
