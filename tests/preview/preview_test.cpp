// vxc-preview end to end: small projects compiled by vxc in the test's own
// folder, drawn, and the PNG files read back pixel by pixel. Every expected
// colour is worked out from the fixture's pictures and records.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "dump/decode.h"
#include "dump/dumptest.h"
#include "dump/image.h"
#include "gen/projectgen.h"
#include "objects/typy.h"
#include "preview/canvas.h"
#include "preview/pngfile.h"
#include "preview/render.h"
#include "preview/values.h"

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

// The pixels of the box [x0, x1) x [y0, y1) that are not `ground`: the ink
// of a text.
int ink(const Canvas& c, int x0, int y0, int x1, int y1, Rgb ground) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (c.at(x, y) != ground) ++n;
  return n;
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
  const Rgb icon_ink{255, 0, 128};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(c.at(200 + x, 60 + y), x < 10 && znak_set(x, y) ? icon_ink : kBackground) << x << "," << y;
  EXPECT_EQ(c.at(200, 59), kBackground);
  EXPECT_EQ(c.at(209, 63), kBackground);

  // The frame: a one-pixel outline of 40 x 30 from 20, 150; its name
  // "Ramka" (FONT=16: 5 cells of 10 pixels) from 8 pixels in, on a line
  // 16 pixels high centred on the top line (rows 142 to 157), the top line
  // broken behind it.
  const Rgb green{0, 255, 0};
  for (auto [x, y] : std::vector<std::pair<int, int>>{{20, 150}, {27, 150}, {20, 179}, {59, 179}, {40, 179}, {20, 165}, {59, 165}})
    EXPECT_EQ(c.at(x, y), green) << x << "," << y;
  for (auto [x, y] : std::vector<std::pair<int, int>>{{19, 150}, {20, 149}, {20, 180}, {21, 151}, {40, 165}, {58, 178}})
    EXPECT_EQ(c.at(x, y), kBackground) << x << "," << y;
  EXPECT_GT(ink(c, 28, 142, 78, 158, kBackground), 0);
  EXPECT_EQ(ink(c, 21, 140, 28, 150, kBackground), 0);
  EXPECT_EQ(ink(c, 78, 140, 90, 160, kBackground), 0);

  // The separator: the first colour on row 250, the second on 251, across.
  EXPECT_EQ(c.at(0, 250), (Rgb{255, 255, 0}));
  EXPECT_EQ(c.at(479, 250), (Rgb{255, 255, 0}));
  EXPECT_EQ(c.at(0, 251), (Rgb{0, 0, 255}));
  EXPECT_EQ(c.at(479, 251), (Rgb{0, 0, 255}));
  EXPECT_EQ(c.at(0, 249), kBackground);
  EXPECT_EQ(c.at(0, 252), kBackground);

  // The text "Napis", FONT=16 from 300, 200: 5 cells of 10 pixels, each
  // with ink, none around it.
  for (int cell = 0; cell < 5; ++cell) EXPECT_GT(ink(c, 300 + 10 * cell, 200, 310 + 10 * cell, 216, kBackground), 0) << cell;
  EXPECT_EQ(ink(c, 290, 190, 360, 200, kBackground), 0);
  EXPECT_EQ(ink(c, 290, 216, 360, 226, kBackground), 0);
  EXPECT_EQ(ink(c, 290, 200, 300, 216, kBackground), 0);
  EXPECT_EQ(ink(c, 350, 200, 360, 216, kBackground), 0);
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

// Links at the names of the page and of a picture, planted in the output
// folder by someone else: both are replaced by the files, and the files
// they point at stay as they were.
TEST_F(Preview, LinksInTheOutputFolderAreReplacedNotFollowed) {
  fs::create_directories(dir_ / "out");
  vxctest::write_file(dir_ / "cudzy.txt", "cudzy");
  fs::create_symlink("../cudzy.txt", dir_ / "out" / "index.html");
  fs::create_symlink("../cudzy.txt", dir_ / "out" / "ekran0.png");
  const vxctest::RunResult r = run_preview(dir_, {"--out", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(vxctest::read_file(dir_ / "cudzy.txt"), "cudzy");
  for (const char* name : {"index.html", "ekran0.png"})
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "out" / name))) << name;
  Canvas c;
  EXPECT_EQ(preview::ReadPng(dir_ / "out" / "ekran0.png", c), "");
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

// ---- Every object type, drawn with the values of a values file.

namespace {

const Rgb kBlack{0, 0, 0};  // KOLOR_TLO of preview_objects
constexpr int kCell16 = 10;  // the cell of FONT=16 in the panel metrics

class PreviewObjects : public vxctest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    vxctest::copy_fixture("preview_objects", dir_);
    vxctest::write_bmp(dir_ / "znak.bmp", 8, 8, [](int, int) { return 0x000000u; });
    vxctest::write_bmp(dir_ / "czerwony.bmp", 4, 4, [](int, int) { return 0xFF0000u; });
    vxctest::write_bmp(dir_ / "zielony.bmp", 4, 4, [](int, int) { return 0x00FF00u; });
    ASSERT_TRUE(vxctest::compile(dir_));
  }

  // Screen `screen` drawn with the values `values` (none: no --values).
  Canvas draw(int screen, const char* values = nullptr) {
    std::vector<std::string> args = {"--screen", std::to_string(screen), "--out", "out"};
    if (values) {
      vxctest::write_file(dir_ / "v.values", values);
      args.insert(args.end(), {"--values", "v.values"});
    }
    const vxctest::RunResult r = run_preview(dir_, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return read_png(dir_ / "out" / ("ekran" + std::to_string(screen) + ".png"));
  }

  std::vector<preview::Area> areas(int screen, const preview::Values* values = nullptr) {
    const dump::Image img = dump::ReadFlashFile(dir_ / "kavon.bin");
    const dump::Dump d = dump::Decode(img, nullptr);
    return preview::ScreenAreas(d, screen, values);
  }
};

// Which of the `cells` cells of FONT=16 from x, y hold ink.
std::string inked(const Canvas& c, int x, int y, int cells, Rgb ground = kBlack) {
  std::string out;
  for (int i = 0; i < cells; ++i) out += ink(c, x + i * kCell16, y, x + (i + 1) * kCell16, y + 16, ground) ? '#' : '.';
  return out;
}

TEST_F(PreviewObjects, TextsStayInTheirBoxesAtTheirAlignment) {
  const Canvas c = draw(0);
  // X is where the alignment points: "AB" from 100, "AB" up to 300, "ABC"
  // centred on 240 (from 225); FONT=16 lines 16 pixels high.
  struct Case {
    const char* label;
    int left, y, cells;
  };
  for (const Case& k : {Case{"left", 100, 20, 2}, Case{"right", 280, 40, 2}, Case{"centre", 225, 60, 3}}) {
    SCOPED_TRACE(k.label);
    const int right = k.left + k.cells * kCell16;
    EXPECT_EQ(inked(c, k.left, k.y, k.cells), std::string(static_cast<std::size_t>(k.cells), '#'));
    EXPECT_EQ(ink(c, k.left - 15, k.y, k.left, k.y + 16, kBlack), 0);
    EXPECT_EQ(ink(c, right, k.y, right + 15, k.y + 16, kBlack), 0);
    EXPECT_EQ(ink(c, k.left, k.y - 3, right, k.y, kBlack), 0);
    EXPECT_EQ(ink(c, k.left, k.y + 16, right, k.y + 19, kBlack), 0);
  }
  // The areas are those boxes.
  const std::vector<preview::Area> a = areas(0);
  ASSERT_EQ(a.size(), 8u);
  EXPECT_EQ((std::vector<int>{a[0].x, a[0].y, a[0].w, a[0].h}), (std::vector<int>{100, 20, 20, 16}));
  EXPECT_EQ((std::vector<int>{a[1].x, a[1].y, a[1].w, a[1].h}), (std::vector<int>{280, 40, 20, 16}));
  EXPECT_EQ((std::vector<int>{a[2].x, a[2].y, a[2].w, a[2].h}), (std::vector<int>{225, 60, 30, 16}));
}

TEST_F(PreviewObjects, NumbersShowTheirValueInTheirFormat) {
  // Register 10 in fx3.1 (5 places: "-99.9" to "999.9") from 20, 100;
  // register 11 in fx03 (3 places, zeros) from 20, 130 and in fx3 from
  // 20, 160.
  struct Case {
    const char* values;
    const char* fraction;  // cells of "fx3.1"
    const char* zeros;     // cells of "fx03"
    const char* plain;     // cells of "fx3"
  };
  const Case cases[] = {
      {nullptr, "###..", "###", "#.."},                   // 0.0, 000, 0
      {"0;10;5\n0;11;7\n", "###..", "###", "#.."},        // 0.5, 007, 7
      {"0;10;-42\n0;11;42\n", "####.", "###", "##."},     // -4.2, 042, 42
      {"0;10;9999\n0;11;999\n", "#####", "###", "###"},   // 999.9, 999, 999
      {"0;10;10000\n0;11;1000\n", "#####", "###", "###"}, // past the format: every place marked
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.values ? k.values : "no values");
    const Canvas c = draw(0, k.values);
    EXPECT_EQ(inked(c, 20, 100, 5), k.fraction);
    EXPECT_EQ(inked(c, 20, 130, 3), k.zeros);
    EXPECT_EQ(inked(c, 20, 160, 3), k.plain);
    EXPECT_EQ(ink(c, 70, 100, 90, 116, kBlack), 0);
  }
}

// The same field on a controller whose registers are in sign and
// magnitude (SL_DFORMAT=zm): 0x8005 holds -5, drawn "-0.5", where a two's
// complement controller holds -32763 there, past the format. A negative
// number in the values file is turned into that controller's bits.
TEST_F(PreviewObjects, NumbersOfASignAndMagnitudeController) {
  struct Case {
    const char* format;
    const char* values;
    const char* fraction;  // cells of "fx3.1" at 20, 100
  };
  const Case cases[] = {
      {"u2", "0;10;32773\n", "#####"}, {"u2", "0;10;-5\n", "####."},      {"u2", "0;10;65535\n", "####."},
      {"zm", "0;10;32773\n", "####."}, {"zm", "0;10;-5\n", "####."},      {"zm", "0;10;32768\n", "###.."},
      {"zm", "0;10;-9999\n", "#####"}, {"zm", "0;10;-32767\n", "#####"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.format) + ": " + k.values);
    std::string ster = vxctest::read_file(dir_ / "ster0.txt");
    ster.replace(ster.find("SL_DFORMAT=") + 11, 2, k.format);
    vxctest::write_file(dir_ / "ster0.txt", ster);
    ASSERT_TRUE(vxctest::compile(dir_));
    EXPECT_EQ(inked(draw(0, k.values), 20, 100, 5), k.fraction);
  }
  // -32768 has no bits in sign and magnitude.
  vxctest::write_file(dir_ / "v.values", "0;10;-32768\n");
  const vxctest::RunResult r = run_preview(dir_, {"--values", "v.values", "--out", "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("v.values:1: the value must be a number from -32767 to 65535 for controller 0 (sign and "
                       "magnitude), not '-32768'"),
            std::string::npos)
      << r.err;
}

TEST(PreviewNumbers, FormattedAsTheDisplayFormatSays) {
  // Codes of the format words: N digits, +16 for ".1", +32 for "0".
  struct Case {
    int code, value;
    const char* text;
  };
  const Case cases[] = {
      {3, 0, "0"},       {3, 7, "7"},        {3, -99, "-99"},   {3, -100, "###"},  {3, 999, "999"},
      {3, 1000, "###"},  {35, 7, "007"},     {35, -7, "-07"},   {19, 5, "0.5"},    {19, -42, "-4.2"},
      {19, 9999, "999.9"}, {19, 10000, "#####"}, {51, 5, "000.5"}, {51, -5, "-00.5"}, {17, 99, "9.9"},
      {1, -1, "#"},      {33, 0, "0"},       {200, -123, "-123"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(preview::NumberText(k.code, k.value), k.text) << k.code << " " << k.value;
    if (k.code != 200) {
      EXPECT_LE(static_cast<int>(std::string(k.text).size()), preview::NumberWidth(k.code));
    }
  }
  EXPECT_EQ(preview::NumberWidth(3), 3);
  EXPECT_EQ(preview::NumberWidth(19), 5);
  EXPECT_EQ(preview::NumberWidth(25), 11);  // fx9.1: 10 places and the point
}

TEST_F(PreviewObjects, ConditionHidesOrShows) {
  // "X" at 300, 100 while register 12 is 1.
  struct Case {
    const char* values;
    bool shown;
  };
  for (const Case& k : {Case{nullptr, false}, Case{"0;12;0\n", false}, Case{"0;12;1\n", true},
                        Case{"0;12;2\n", false}, Case{"1;12;1\n", false}}) {
    SCOPED_TRACE(k.values ? k.values : "no values");
    const Canvas c = draw(0, k.values);
    EXPECT_EQ(ink(c, 300, 100, 310, 116, kBlack) > 0, k.shown);
  }
  preview::Values v;
  EXPECT_TRUE(areas(0)[6].hidden);
  EXPECT_TRUE(areas(0, &v)[6].hidden);
  v.given[{0, 12}] = 1;
  EXPECT_FALSE(areas(0, &v)[6].hidden);
  EXPECT_FALSE(areas(0, &v)[0].hidden);
}

TEST_F(PreviewObjects, KeyBoxColoursAndCaption) {
  const Canvas c = draw(0);
  // 100 x 40 from 20, 200 in KOLOR=0,0,255 (released), outlined in the
  // light ink (its luminance is 29), "Ok" centred: 20 pixels from 60, the
  // 16-pixel line from 212.
  const Rgb blue{0, 0, 255}, white{255, 255, 255};
  for (auto [x, y] : std::vector<std::pair<int, int>>{{20, 200}, {119, 200}, {20, 239}, {119, 239}, {70, 200}, {20, 220}})
    EXPECT_EQ(c.at(x, y), white) << x << "," << y;
  for (auto [x, y] : std::vector<std::pair<int, int>>{{21, 201}, {118, 238}, {30, 220}, {110, 220}})
    EXPECT_EQ(c.at(x, y), blue) << x << "," << y;
  EXPECT_EQ(c.at(19, 200), kBlack);
  EXPECT_EQ(c.at(120, 240), kBlack);
  EXPECT_EQ(inked(c, 60, 212, 2, blue), "##");
  EXPECT_EQ(ink(c, 21, 201, 60, 239, blue), 0);
  EXPECT_EQ(ink(c, 80, 201, 119, 239, blue), 0);
  // A touch changes to screen 1 (EKRAN=1).
  const preview::Area key = areas(0)[7];
  EXPECT_EQ((std::vector<int>{key.x, key.y, key.w, key.h, key.target}), (std::vector<int>{20, 200, 100, 40, 1}));
  EXPECT_EQ(areas(0)[0].target, -1);
}

TEST_F(PreviewObjects, OnOffIconAndListsFollowTheValues) {
  // The on/off icon (8 x 8, every bit set) at 10, 10 on flag 1000 with ON=1;
  // the text list at 10, 40 and the bitmap list at 10, 80 on register 13
  // (entries 0 "A" / czerwony, 2 "BBBBBB" / zielony).
  const Rgb grey{128, 128, 128}, green{0, 255, 0}, red{255, 0, 0};
  struct Case {
    const char* values;
    Rgb icon;
    const char* text;
    Rgb picture;
  };
  const Case cases[] = {
      {nullptr, grey, "#.....", red},
      {"0;1000;1\n0;13;2\n", green, "######", green},
      {"0;1000;2\n0;13;0\n", grey, "#.....", red},
      {"0;1000;0\n0;13;1\n", grey, "#.....", red},  // no entry of 1: the first
      {"0;13;-2\n", grey, "#.....", red},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.values ? k.values : "no values");
    const Canvas c = draw(1, k.values);
    EXPECT_EQ(c.at(10, 10), k.icon);
    EXPECT_EQ(c.at(17, 17), k.icon);
    EXPECT_EQ(c.at(18, 18), kBlack);
    EXPECT_EQ(inked(c, 10, 40, 6), k.text);
    EXPECT_EQ(c.at(10, 80), k.picture);
    EXPECT_EQ(c.at(13, 83), k.picture);
    EXPECT_EQ(c.at(14, 84), kBlack);
  }
  // The text list's box is its longest entry, 6 cells.
  const preview::Area list = areas(1)[1];
  EXPECT_EQ((std::vector<int>{list.x, list.y, list.w, list.h}), (std::vector<int>{10, 40, 60, 16}));
}

TEST_F(PreviewObjects, BadValuesFileLinesAndMissingFont) {
  struct Case {
    const char* values;
    const char* message;
  };
  const Case cases[] = {
      {"0;1\n", "v.values:1: expected controller;address;value, not '0;1'"},
      {"# c\n\n0;1;2;3\n", "v.values:3: expected controller;address;value, not '0;1;2;3'"},
      {"9;1;1\n", "v.values:1: the controller must be a number from 0 to 8, not '9'"},
      {"-1;1;1\n", "v.values:1: the controller must be a number from 0 to 8, not '-1'"},
      {"0;65536;1\n", "v.values:1: the address must be a number from 0 to 65535, not '65536'"},
      {"0;x;1\n", "v.values:1: the address must be a number from 0 to 65535, not 'x'"},
      {"0;1;65536\n", "v.values:1: the value must be a number from -32768 to 65535, not '65536'"},
      {"0;1;-32769\n", "v.values:1: the value must be a number from -32768 to 65535, not '-32769'"},
      {"0;1;1x\n", "v.values:1: the value must be a number from -32768 to 65535, not '1x'"},
      {"0;1;1\n0; 1 ;2\n", "v.values:2: controller 0 address 1 is given on line 1 already"},
  };
  for (const Case& k : cases) {
    vxctest::write_file(dir_ / "v.values", k.values);
    const vxctest::RunResult r = run_preview(dir_, {"--values", "v.values"});
    EXPECT_EQ(r.status, 1) << k.values;
    EXPECT_EQ(r.err, std::string("vxc-preview: ") + k.message + "\n") << k.values;
  }
  // The edges of each range are values.
  vxctest::write_file(dir_ / "v.values", "8;65535;65535\n0;0;-32768\n 1 ; 2 ; 3 \r\n");
  EXPECT_EQ(run_preview(dir_, {"--values", "v.values"}).status, 0);
  EXPECT_EQ(run_preview(dir_, {"--values"}).status, 2);
  EXPECT_EQ(run_preview(dir_, {"--values", "missing.values"}).status, 1);

  // A font that is not there: one message naming it, no picture.
  ::setenv("VXC_PREVIEW_FONT", (dir_ / "no.ttf").c_str(), 1);
  const vxctest::RunResult r = run_preview(dir_, {"--out", "nofont"});
  ::unsetenv("VXC_PREVIEW_FONT");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find((dir_ / "no.ttf").string()), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "nofont" / "ekran0.png"));
}

}  // namespace

// ---- Whatever the compiler writes is drawn.

namespace {

class PreviewGenerated : public vxctest::TempDirTest {};

// Projects of the seeded generator, every type among them: vxc-preview
// draws every screen of each, with and without values, and writes them all.
TEST_F(PreviewGenerated, EveryScreenOfGeneratedProjects) {
  const auto types = vxctest::each_generated(dir_, 24, [](const fs::path& dir, const dump::Image&, const dump::Dump& d) {
    // Every register a field or condition names set to 1: conditions that
    // test for it hold, lists look for entry 1.
    std::set<std::pair<int, int>> named;
    for (const dump::Screen& s : d.screens)
      for (const dump::Object& o : s.objects)
        for (const dump::Field& f : o.fields)
          if (f.kind == dump::Kind::Condition && f.value.is_object())
            named.insert({f.value.value("ster", 0), f.value.value("adr", 0)});
    std::string values;
    for (const auto& [ster, adr] : named) values += std::to_string(ster) + ";" + std::to_string(adr) + ";1\n";
    vxctest::write_file(dir / "v.values", values);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--out", "a"}, std::vector<std::string>{"--out", "b", "--values", "v.values"}}) {
      const vxctest::RunResult r = run_preview(dir, args);
      ASSERT_EQ(r.status, 0) << r.err;
      for (std::size_t i = 0; i < d.screens.size(); ++i)
        EXPECT_TRUE(fs::is_regular_file(dir / args[1] / ("ekran" + std::to_string(i) + ".png"))) << i;
      preview::Values v;
      for (std::size_t i = 0; i < d.screens.size(); ++i)
        EXPECT_EQ(preview::ScreenAreas(d, static_cast<int>(i), &v).size() >= d.screens[i].objects.size(), true);
    }
  });
  for (const TypObiektu& t : TYPY_OBIEKTOW) EXPECT_EQ(types.count(t.nazwa), 1u) << t.nazwa;
}

}  // namespace

namespace {

TEST_F(PreviewObjects, TitleBarProgramBarAndAlertBox) {
  // The title bar: 32 pixels across the top in KOLOR=255,255,255, one area
  // for the bar and one for each icon with its screen.
  const std::vector<preview::Area> a = areas(2);
  ASSERT_EQ(a.size(), 5u);
  const auto box = [](const preview::Area& r) { return std::vector<int>{r.object, r.x, r.y, r.w, r.h, r.target}; };
  EXPECT_EQ(box(a[0]), (std::vector<int>{0, 0, 0, 480, 32, -1}));
  EXPECT_EQ(box(a[1]), (std::vector<int>{0, 0, 0, 32, 32, 0}));
  EXPECT_EQ(box(a[2]), (std::vector<int>{0, 448, 0, 32, 32, 1}));
  // The program bar: 240 x 16 from 0, 250 (a day, 10 pixels an hour).
  EXPECT_EQ(box(a[3]), (std::vector<int>{1, 0, 250, 240, 20, -1}));
  EXPECT_EQ(box(a[4]), (std::vector<int>{2, 40, 110, 400, 100, -1}));

  const Rgb white{255, 255, 255}, hi{255, 128, 0}, lo{0, 64, 128}, red{255, 0, 0};
  struct Case {
    const char* values;
    Rgb at59, at60, at119, at120;  // the bar's pixels on row 255
    bool box;                      // the alert box opens
    bool first;                    // with the first alert ("Pierwszy", 8 cells from 200)
  };
  const Case cases[] = {
      // Without values every value is 0, and no alert's condition holds.
      {nullptr, lo, lo, lo, lo, false, false},
      // 6:00 to 12:00: pixels 60 to 119.
      {"0;20;6\n0;21;0\n0;22;12\n0;23;0\n0;30;0\n0;31;1\n", lo, hi, hi, lo, true, false},
      // 5:59 to 12:06: from 59.9 (59) to 121.
      {"0;20;5\n0;21;59\n0;22;12\n0;23;6\n0;30;1\n", hi, hi, hi, hi, true, true},
      // An end before the start is no period; no alert holds.
      {"0;20;12\n0;22;6\n0;30;0\n0;31;0\n", lo, lo, lo, lo, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.values ? k.values : "no values");
    const Canvas c = draw(2, k.values);
    EXPECT_EQ(c.at(100, 2), white);
    EXPECT_EQ(c.at(59, 255), k.at59);
    EXPECT_EQ(c.at(60, 255), k.at60);
    EXPECT_EQ(c.at(119, 255), k.at119);
    EXPECT_EQ(c.at(120, 255), k.at120);
    EXPECT_EQ(c.at(239, 255), lo);
    EXPECT_EQ(c.at(240, 255), kBlack);
    // Ticks every 6 hours under the bar.
    EXPECT_EQ(c.at(60, 267), white);
    EXPECT_EQ(c.at(61, 267), kBlack);
    EXPECT_EQ(c.at(45, 115), k.box ? red : kBlack);
    if (k.box) {
      EXPECT_EQ(ink(c, 200, 152, 214, 168, red) > 0, k.first);
    }
  }
}

}  // namespace
