// Bitmap and icon converters: pixels checked against ImageMagick's own reading
// of the same file, faulty files made byte by byte.
#include "resources/picture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image/hexwriter.h"
#include "image/registry.h"
#include "imagefile.h"
#include "testutil.h"

namespace {

using Bytes = std::vector<unsigned char>;
using vxctest::read_bytes;
using vxctest::read_file;
using vxctest::write_file;

using vxctest::kConvert;
const char* const kObject = "E2L9->Obraz";
const std::string kPrefix = "ERROR(ekran=2, linia=9): ";
const std::string kWarnPrefix = "WARNING(ekran=2, linia=9): ";

std::string le(std::uint32_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  return s;
}

// A BMP made byte by byte: 54 header bytes with the given fields, then `rows`
// rows in file order, pixel (x, k) = px(x, k) as blue, green, red, each row
// padded with 0xEE so that copied padding shows.
using PixelFn = std::function<std::uint32_t(int x, int k)>;  // 0xBBGGRR
std::string bmp_bytes(std::int32_t w, std::int32_t h, int rows, PixelFn px, std::uint16_t bpp = 24,
                      std::uint32_t hdr = 40) {
  const int rowlen = (w * 3 + 3) / 4 * 4;
  std::string s = "BM" + le(54 + rows * rowlen, 4) + le(0, 4) + le(54, 4);
  s += le(hdr, 4) + le(static_cast<std::uint32_t>(w), 4) + le(static_cast<std::uint32_t>(h), 4) + le(1, 2) +
       le(bpp, 2) + std::string(24, '\0');
  for (int k = 0; k < rows; ++k) {
    for (int x = 0; x < w; ++x) s += le(px(x, k) >> 16 & 0xFF, 1) + le(px(x, k) >> 8 & 0xFF, 1) + le(px(x, k), 1);
    s += std::string(rowlen - w * 3, '\xEE');
  }
  return s;
}

std::uint32_t pattern(int x, int k) {
  return ((x * 7 + k) & 0xFF) << 16 | ((x * 3 + k * 5) & 0xFF) << 8 | ((x + k * 11) & 0xFF);
}

using vxctest::magick;

// The expected blocks from an RGB dump of a fileW x fileH picture: the left w
// pixels of the bottom h rows, top row first.
Bytes expect_bmp(const Bytes& rgb, int fileW, int fileH, int w, int h) {
  Bytes out;
  for (int y = fileH - h; y < fileH; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * fileW + x) * 3];
      out.insert(out.end(), {p[2], p[1], p[0]});
    }
  return out;
}
Bytes expect_ico(const Bytes& rgb, int fileW, int fileH, int w, int h) {
  const int line = (w + 7) / 8;
  Bytes out(static_cast<std::size_t>(line) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = &rgb[(static_cast<std::size_t>(y + fileH - h) * fileW + x) * 3];
      if (!(p[0] == 255 && p[1] == 255 && p[2] == 255)) out[y * line + x / 8] |= 0x80 >> (x % 8);
    }
  return out;
}

class PictureTest : public vxctest::TempDirTest, public vxctest::Image {
 protected:
  // Runs `body` in a pass of the writer (emission by default) and reads the
  // image and "adresy.h" back.
  void pass(const std::function<void()>& body, char which = 1) {
    PREKOMPIL_KonwertOpen("t.hex", which);
    KOMPIL_SetObiektName(kObject);
    KOMPIL_NrEkranu = 2;
    KOMPIL_NrLiniPlikuEkranu = 9;
    body();
    PREKOMPIL_KonwertClose();
    load("t.hex", ADRESY_FILE);
  }

  int console_lines(const std::string& file) {
    const std::string out = console(), line = "BMP  ....plik:  " + file + "\n";
    int n = 0;
    for (auto p = out.find(line); p != std::string::npos; p = out.find(line, p + 1)) ++n;
    return n;
  }

};

// Both converters on one ImageMagick picture, with the object's size equal to,
// smaller and larger than the file's.
TEST_F(PictureTest, ConvertersMatchImageMagickPixels) {
  struct Case {
    int fileW, fileH, objW, objH;
    const char* draw;
  } cases[] = {
      {7, 5, 7, 5, "-seed 1 xc: +noise Random"},                            // rows padded by 3
      {1, 4, 1, 4, "-seed 2 xc: +noise Random"},                            // 1 pixel, 1 padding byte
      {12, 6, 9, 4, "-seed 3 xc: +noise Random"},                           // left 9 of the bottom 4 rows
      {5, 3, 9, 4, "-seed 4 xc: +noise Random"},                            // file smaller: its own size
      {17, 16, 17, 16, "-seed 5 xc: +noise Random -threshold 50%"},         // icon row of 3 bytes
      {16, 16, 16, 16, "-seed 6 xc: +noise Random -threshold 50%"},         // icon row of 2 bytes
      {480, 320, 480, 320, "-seed 7 xc: +noise Random -threshold 30%"},     // full screen, many reads
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "p" + std::to_string(n++);
    SCOPED_TRACE(std::to_string(c.fileW) + "x" + std::to_string(c.fileH) + " for " + std::to_string(c.objW) + "x" +
                 std::to_string(c.objH));
    const Bytes rgb = magick(name, c.fileW, c.fileH, c.draw);
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(c.fileW) * c.fileH * 3);
    pass([&] {
      EXPECT_EQ(GetFileBMP(name.c_str(), c.objW, c.objH), 1);
      EXPECT_EQ(GetFileICON(name.c_str(), c.objW, c.objH), 1);
    });
    const int w = std::min(c.fileW, c.objW), h = std::min(c.fileH, c.objH);
    const Bytes bmp = expect_bmp(rgb, c.fileW, c.fileH, w, h), ico = expect_ico(rgb, c.fileW, c.fileH, w, h);
    EXPECT_EQ(block(name + ".bmp", bmp.size()), bmp);
    EXPECT_EQ(block(name + ".ico", ico.size()), ico);
    // Each block padded to whole records, nothing else in the image.
    const auto padded = [](std::size_t n) { return (n + 15) / 16 * 16; };
    EXPECT_EQ(size(), padded(bmp.size()) + padded(ico.size()));
    EXPECT_EQ(defines.size(), 2u);
    EXPECT_TRUE(errors().empty());
    const bool differs = c.fileW != c.objW || c.fileH != c.objH;
    EXPECT_EQ(KOMPIL_Warning, differs ? 2 : 0);
    const std::string warning = kWarnPrefix + kObject + " - niezgodny rozmiar obrazu BMP " + name + ".bmp\n";
    EXPECT_EQ(warnings(), differs ? std::vector<std::string>(2, warning) : std::vector<std::string>{});
    EXPECT_EQ(console_lines(name + ".bmp"), 2);
    RAPORT_Reset();
  }
}

TEST_F(PictureTest, IconBitsFromImageMagick) {
  // Black at x = 0 and x = 7 of an 8 x 1 picture.
  magick("a", 8, 1, "xc:white -fill black -draw 'point 0,0' -draw 'point 7,0'");
  // Any channel below 255 is an icon pixel: 254,255,255 / 255,254,255 /
  // 255,255,254, then white, then black.
  magick("b", 8, 1,
         "xc:white -fill 'rgb(254,255,255)' -draw 'point 0,0' -fill 'rgb(255,254,255)' -draw 'point 1,0' "
         "-fill 'rgb(255,255,254)' -draw 'point 2,0' -fill black -draw 'point 4,0'");
  pass([] {
    GetFileICON("a", 8, 1);
    GetFileICON("b", 8, 1);
  });
  EXPECT_EQ(block("a.ico", 1), Bytes{0x81});
  EXPECT_EQ(block("b.ico", 1), Bytes{0xE8});
}

// Rows worked out by hand: file rows come bottom row first, padding is never
// copied, a top-down (negative height) file is placed as if bottom-up.
TEST_F(PictureTest, HandMadeRows) {
  const auto px = [](int x, int k) -> std::uint32_t { return k ? 0x040506u + x : 0x010203u + x; };
  write_file("up.bmp", bmp_bytes(1, 2, 2, px));
  write_file("down.bmp", bmp_bytes(1, -2, 2, px));
  // Far wider than one read: each row's tail is skipped.
  write_file("wide.bmp", bmp_bytes(30000, 2, 2, pattern));
  pass([] {
    GetFileBMP("up", 1, 2);
    GetFileBMP("down", 1, 2);
    GetFileBMP("wide", 2, 2);
  });
  EXPECT_EQ(block("up.bmp", 6), (Bytes{0x04, 0x05, 0x06, 0x01, 0x02, 0x03}));
  EXPECT_EQ(block("down.bmp", 6), (Bytes{0x04, 0x05, 0x06, 0x01, 0x02, 0x03}));
  Bytes wide;  // top row (k = 1) first, pixels 0 and 1 of each
  for (std::uint32_t p : {pattern(0, 1), pattern(1, 1), pattern(0, 0), pattern(1, 0)})
    wide.insert(wide.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                             static_cast<unsigned char>(p)});
  EXPECT_EQ(block("wide.bmp", 12), wide);
  EXPECT_EQ(warnings(),
            (std::vector<std::string>{kWarnPrefix + kObject + " - niezgodny rozmiar obrazu BMP down.bmp\n",
                                      kWarnPrefix + kObject + " - niezgodny rozmiar obrazu BMP wide.bmp\n"}));
  EXPECT_TRUE(errors().empty());
}

// Every faulty file or size gives exactly its error, the console line, and no
// block, from either converter.
TEST_F(PictureTest, FaultyFilesGiveOneErrorAndNoBlock) {
  const std::string full = bmp_bytes(4, 3, 3, pattern);
  struct Case {
    const char* what;
    std::optional<std::string> file;
    int objW, objH;
    std::string error;
    bool warned;
  } cases[] = {
      {"missing file", std::nullopt, 4, 3, "nie udalo sie otworzyc pliku x.bmp\n", false},
      {"height", std::nullopt, 4, 321, std::string(kObject) + " - niepoprawna wysokosc H=1...320\n", false},
      {"width", std::nullopt, 481, 3, std::string(kObject) + " - niepoprawna szerokosc W=1...480\n", false},
      {"height before width", std::nullopt, 481, 321,
       std::string(kObject) + " - niepoprawna wysokosc H=1...320\n", false},
      {"8-bit", bmp_bytes(4, 3, 3, pattern, 8), 4, 3,
       "x.bmp - niepoprawna definicja kolorow w pliku BMP, wymagane BMP 24-bit - 8 ?\n", false},
      {"32-bit, 124 header", bmp_bytes(4, 3, 3, pattern, 32, 124), 4, 3,
       "x.bmp - niepoprawna definicja kolorow w pliku BMP, wymagane BMP 24-bit - 32 ?\n", false},
      {"108 header", bmp_bytes(4, 3, 3, pattern, 24, 108), 4, 3,
       "x.bmp - niepoprawny format pliku BMP, wymagane naglowek 40-bit - 108 ?\n", false},
      {"124 header", bmp_bytes(4, 3, 3, pattern, 24, 124), 4, 3,
       "x.bmp - niepoprawny format pliku BMP, wymagane naglowek 40-bit - 124 ?\n", false},
      {"shorter than its header", full.substr(0, 53), 4, 3, "x.bmp - niepoprawny format pliku BMP, plik zbyt krotki\n",
       false},
      {"empty", "", 4, 3, "x.bmp - niepoprawny format pliku BMP, plik zbyt krotki\n", false},
      {"short 8-bit", bmp_bytes(4, 3, 0, pattern, 8), 4, 3,
       "x.bmp - niepoprawna definicja kolorow w pliku BMP, wymagane BMP 24-bit - 8 ?\n", false},
      {"short 108 header", bmp_bytes(4, 3, 1, pattern, 24, 108), 4, 3,
       "x.bmp - niepoprawny format pliku BMP, wymagane naglowek 40-bit - 108 ?\n", false},
      {"last padding byte missing", full.substr(0, full.size() - 1), 4, 3,
       "x.bmp - niepoprawny format pliku BMP, plik zbyt krotki\n", false},
      {"a row missing, smaller object", bmp_bytes(4, 3, 1, pattern), 4, 2,
       "x.bmp - niepoprawny format pliku BMP, plik zbyt krotki\n", true},
      {"top-down, fewer rows than the object", bmp_bytes(4, -5, 1, pattern), 4, 2,
       "x.bmp - niepoprawny format pliku BMP, plik zbyt krotki\n", true},
      {"row tail beyond the file", bmp_bytes(30000, 1, 1, pattern).substr(0, 54 + 70000), 2, 1,
       "x.bmp - niepoprawny format pliku BMP, plik zbyt krotki\n", true},
      {"negative object sizes, huge file sizes", bmp_bytes(-1, -1, 0, pattern), -1, -1,
       std::string(kObject) + " - niepoprawna wysokosc H=1...320\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("x.bmp");
    if (c.file) write_file("x.bmp", *c.file);
    for (auto convert : {GetFileBMP, GetFileICON}) {
      RAPORT_Reset();
      const int lines = console_lines("x.bmp");
      pass([&] { EXPECT_EQ(convert("x", c.objW, c.objH), 1); });
      EXPECT_EQ(errors(), std::vector<std::string>{kPrefix + c.error});
      EXPECT_EQ(RAPORT_LicznikWarning, c.warned ? 1 : 0);
      EXPECT_EQ(size(), 0u);
      EXPECT_TRUE(defines.empty());
      EXPECT_EQ(console_lines("x.bmp") - lines, 1);
    }
  }
}

// A file named twice is stored once; its icon is a block of its own.
TEST_F(PictureTest, SameFileStoredOnce) {
  write_file("p.bmp", bmp_bytes(4, 3, 3, pattern));
  pass([] {
    GetFileBMP("p", 4, 3);
    GetFileBMP("p", 2, 2);
    GetFileICON("p", 4, 3);
  });
  ASSERT_EQ(defines.size(), 3u);
  EXPECT_EQ(defines[0], (std::pair<std::string, std::uint32_t>{"p.bmp", 0}));
  EXPECT_EQ(defines[1], defines[0]);
  EXPECT_EQ(defines[2], (std::pair<std::string, std::uint32_t>{"p.ico", 48}));
  EXPECT_EQ(size(), 48u + 16u);  // 36 pixel bytes padded, then 3 mask bytes padded
  EXPECT_EQ(console_lines("p.bmp"), 3);
  EXPECT_EQ(KOMPIL_Warning, 1);
}

// A picture whose block is in the image already is not converted again, but
// its file is checked as before: each fault gives its error and no address
// line, a sound file only the repeated address line.
TEST_F(PictureTest, SharedPictureCheckedAgain) {
  const std::string full = bmp_bytes(4, 3, 3, pattern);
  struct Case {
    const char* what;
    std::string file;
    int objW, objH;
    const char* error;  // nullptr: none
  } cases[] = {
      {"sound", full, 4, 3, nullptr},
      {"sound, smaller object", full, 2, 2, nullptr},
      {"last padding byte missing", full.substr(0, full.size() - 1), 4, 3,
       "x.bmp - niepoprawny format pliku BMP, plik zbyt krotki\n"},
      {"a row missing", bmp_bytes(4, 3, 2, pattern), 4, 3, "x.bmp - niepoprawny format pliku BMP, plik zbyt krotki\n"},
      {"8-bit", bmp_bytes(4, 3, 3, pattern, 8), 4, 3,
       "x.bmp - niepoprawna definicja kolorow w pliku BMP, wymagane BMP 24-bit - 8 ?\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("x.bmp", c.file);
    using Convert = int (*)(const char*, int, int);
    for (auto [convert, ext] : {std::pair<Convert, const char*>{GetFileBMP, ".bmp"}, {GetFileICON, ".ico"}}) {
      RAPORT_Reset();
      const Bytes first(16, 0x77);
      pass([&] {
        PREKOMPIL_Konwert(first.data(), first.size(), (std::string("x") + ext).c_str());
        OPT_ObiektAdres = 0x1234;
        EXPECT_EQ(convert("x", c.objW, c.objH), 1);
        EXPECT_EQ(OPT_ObiektAdres, c.error ? 0x1234u : 0u);  // left alone unless the writer looked
      });
      EXPECT_EQ(errors(), c.error ? std::vector<std::string>{kPrefix + c.error} : std::vector<std::string>{});
      EXPECT_EQ(size(), 16u);
      EXPECT_EQ(block(std::string("x") + ext, 16), first);
      EXPECT_EQ(defines.size(), c.error ? 1u : 2u);
    }
  }
}

// A picture converted in this pass is checked again from what its conversion
// read; an object that needs more rows than were read then looks at the file.
// Here the file's header promises 4 rows and only 2 follow.
TEST_F(PictureTest, ConvertedPictureVouchesOnlyForTheRowsItRead) {
  write_file("y.bmp", bmp_bytes(4, 4, 2, pattern));
  using Convert = int (*)(const char*, int, int);
  for (auto [convert, ext] : {std::pair<Convert, const char*>{GetFileBMP, "y.bmp"}, {GetFileICON, "y.ico"}}) {
    SCOPED_TRACE(ext);
    RAPORT_Reset();
    const int lines = console_lines("y.bmp");
    pass([convert = convert] {
      convert("y", 4, 2);  // the two rows there are
      convert("y", 4, 2);
      convert("y", 4, 1);
      convert("y", 4, 4);  // the whole height
      convert("y", 3, 3);
    });
    const std::string mismatch = kObject + std::string(" - niezgodny rozmiar obrazu BMP y.bmp\n");
    EXPECT_EQ(warnings(), std::vector<std::string>(4, kWarnPrefix + mismatch));
    EXPECT_EQ(errors(), std::vector<std::string>(2, kPrefix + "y.bmp - niepoprawny format pliku BMP, plik zbyt krotki\n"));
    EXPECT_EQ(defines.size(), 3u);
    for (const auto& d : defines) EXPECT_EQ(d, (std::pair<std::string, std::uint32_t>{ext, 0}));
    EXPECT_EQ(console_lines("y.bmp") - lines, 5);
  }
}

// The layout pass prints the console line and counts the warning but records
// nothing.
TEST_F(PictureTest, LayoutPassRecordsNothing) {
  write_file("p.bmp", bmp_bytes(4, 3, 3, pattern));
  write_file("q.bmp", bmp_bytes(4, 3, 3, pattern, 8));
  pass(
      [] {
        GetFileBMP("p", 5, 3);
        GetFileICON("q", 4, 3);
        GetFileBMP("none", 4, 3);
      },
      0);
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(warnings().empty());
  EXPECT_EQ(KOMPIL_Warning, 1);
  EXPECT_EQ(console_lines("p.bmp") + console_lines("q.bmp") + console_lines("none.bmp"), 3);
  EXPECT_EQ(defines.size(), 1u);
}

}  // namespace

// Every field of the header is a little-endian number at its place, all
// four bytes of it; a negative height reads as the large number it is.
TEST(BmpHeader, FieldsAtTheirPlaces) {
  unsigned char h[BMP_NAGLOWEK] = {'B', 'M'};
  const auto put = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) h[at + static_cast<std::size_t>(k)] = static_cast<unsigned char>(v >> (8 * k));
  };
  put(10, 0x0A0B0C0D);
  put(14, 40);
  put(18, 0x81020304);
  put(22, 0xFFFFFFFE);  // -2: top row first
  h[28] = 24;
  h[29] = 1;
  put(30, 0x7F000001);
  const BmpNaglowek n = BMP_Naglowek(h);
  EXPECT_EQ(n.dane, 0x0A0B0C0Du);
  EXPECT_EQ(n.naglowek, 40u);
  EXPECT_EQ(n.szerokosc, 0x81020304u);
  EXPECT_EQ(n.wysokosc, 0xFFFFFFFEu);
  EXPECT_EQ(n.glebia, 24u + 256u);
  EXPECT_EQ(n.kompresja, 0x7F000001u);
  EXPECT_EQ(BMP_Wiersz(1), 4u);
  EXPECT_EQ(BMP_Wiersz(4), 12u);
  EXPECT_EQ(BMP_Wiersz(5), 16u);
}
