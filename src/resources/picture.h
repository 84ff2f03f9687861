// Picture converters: a 24-bit BMP file of the project folder becomes either a
// bitmap block (3 bytes a pixel, blue green red, top row first) named
// "<name>.bmp", or an icon mask (1 bit a pixel, 0 for pure white) named
// "<name>.ico". Both read "<name>.bmp" and share its checks and row walk.
#pragma once

#include <cstdint>

inline constexpr int BMP_MAX_W = 480;  // the panel screen
inline constexpr int BMP_MAX_H = 320;
// The converters read the pixels right after the file header (14 bytes) and
// the information header (40), the bottom row first.
inline constexpr unsigned BMP_NAGLOWEK = 54;

// The fields of those 54 bytes that the converters and the checker read,
// each a little-endian number at its place; the sizes as stored (a negative
// height, a picture stored top row first, is a large unsigned number).
struct BmpNaglowek {
  std::uint32_t dane;       // where the pixels start (byte 10)
  std::uint32_t naglowek;   // size of the information header (14)
  std::uint32_t szerokosc;  // (18)
  std::uint32_t wysokosc;   // (22)
  unsigned glebia;          // bits a pixel (28, 16 bits)
  std::uint32_t kompresja;  // (30)
};
BmpNaglowek BMP_Naglowek(const unsigned char (&naglowek)[BMP_NAGLOWEK]);

// The bytes of one row of a 24-bit BMP file w pixels wide: 3 a pixel,
// padded to a multiple of 4.
inline constexpr std::uint64_t BMP_Wiersz(std::uint64_t w) { return (w * 3 + 3) / 4 * 4; }

// The blocks the converters write for a picture of w x h pixels: a bitmap
// holds OBRAZ_BAJTY_PIKSELA bytes a pixel (blue, green, red), an icon mask
// OBRAZ_WierszIkony(w) bytes a row (1 bit a pixel, the leftmost pixel in the
// top bit, the row padded to a byte); both the top row first.
inline constexpr unsigned OBRAZ_BAJTY_PIKSELA = 3;
inline constexpr std::uint64_t OBRAZ_WierszIkony(std::uint64_t w) { return (w + 7) / 8; }

// The bytes of those blocks. In 64 bits: read back from an image, w and h are
// record fields of up to 65535 each, whose product of 3 bytes a pixel does
// not fit 32 bits; a reader checks the result against the image before use.
inline constexpr std::uint64_t OBRAZ_BajtyBitmapy(std::uint64_t w, std::uint64_t h) {
  return w * h * OBRAZ_BAJTY_PIKSELA;
}
inline constexpr std::uint64_t OBRAZ_BajtyIkony(std::uint64_t w, std::uint64_t h) { return OBRAZ_WierszIkony(w) * h; }

// Convert and emit the picture for an object of width x height pixels. Every
// problem is reported through the diagnostics; the result is always 1.
int GetFileBMP(const char* name, int width, int height);
int GetFileICON(const char* name, int width, int height);

// Told the file name ("x.bmp") of every picture a converter is given, in
// both passes, before any check; nullptr by default. The project checker
// learns from it which pictures a project uses.
extern void (*OBRAZ_Obserwator)(const char* file);
