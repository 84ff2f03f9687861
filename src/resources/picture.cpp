#include "resources/picture.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/infile.h"
#include "base/report.h"
#include "image/hexwriter.h"
#include "image/registry.h"

void (*OBRAZ_Obserwator)(const char* file) = nullptr;

namespace {

constexpr std::size_t kHeader = BMP_NAGLOWEK;
constexpr std::size_t kChunk = 1 << 16;  // file bytes fetched per read
constexpr std::size_t kNameBuf = 1040;   // a list line's name plus extension

// Sizes in effect never exceed the screen, so these hold any block.
unsigned char fileChunk[kChunk];
unsigned char bmpBuf[BMP_MAX_W * BMP_MAX_H * OBRAZ_BAJTY_PIKSELA];
unsigned char icoBuf[OBRAZ_WierszIkony(BMP_MAX_W) * BMP_MAX_H];

static_assert(BMP_MAX_W * 3 <= static_cast<int>(kChunk), "a row's pixels must fit one chunk");

// Reads the next n file bytes into the chunk; false when the file ends first.
bool fetch(std::FILE* f, std::size_t n) { return std::fread(fileChunk, 1, n, f) == n; }

// Hands the first h rows of the file, bottom row first, to row(k, pixels),
// the row's pixel bytes lying at the start of `pixels`. Rows are fetched many
// at a time; a row longer than the chunk is fetched in pieces, its tail only
// skipped. False when the file ends before the h-th row's padding.
template <class RowFn>
bool read_rows(std::FILE* f, std::uint32_t h, std::uint64_t rowlen, RowFn row) {
  if (rowlen > kChunk) {
    for (std::uint32_t k = 0; k < h; ++k) {
      if (!fetch(f, kChunk)) return false;
      row(k, fileChunk);
      for (std::uint64_t rest = rowlen - kChunk; rest > 0;) {
        const std::size_t n = rest < kChunk ? static_cast<std::size_t>(rest) : kChunk;
        if (!fetch(f, n)) return false;
        rest -= n;
      }
    }
    return true;
  }
  const std::uint32_t per = rowlen ? static_cast<std::uint32_t>(kChunk / rowlen) : h;
  for (std::uint32_t k = 0; k < h;) {
    const std::uint32_t n = h - k < per ? h - k : per;
    if (!fetch(f, static_cast<std::size_t>(n * rowlen))) return false;
    for (std::uint32_t i = 0; i < n; ++i, ++k) row(k, fileChunk + i * rowlen);
  }
  return true;
}

// What a conversion learned of its file, kept by the block's registry entry
// for the registry generation in which the block was emitted. A picture
// that many objects show is then checked from here, without opening its
// file again for every object: the header passed every check, and `rows`
// rows of the file's width were read.
struct Converted {
  std::uint32_t generation;  // 0: nothing known
  std::uint32_t fileW, fileH;
  std::uint32_t rows;
};
Converted converted[OPT_MAX_OBIEKTOW];

// The conversion of the block in this generation, if it was made here.
const Converted* converted_block(const char* blockName) {
  const int entry = OPT_Numer(blockName);
  if (entry < 0) return nullptr;
  const Converted& c = converted[entry];
  return c.generation == OPT_Pokolenie() ? &c : nullptr;
}

void remember(const char* blockName, std::uint32_t fileW, std::uint32_t fileH, std::uint32_t rows) {
  const int entry = OPT_Numer(blockName);
  if (entry >= 0) converted[entry] = {OPT_Pokolenie(), fileW, fileH, rows};
}

// True when the block is emitted in this pass already; the registry's last
// lookup result is left as it was.
bool registered(const char* blockName) {
  const std::uint32_t last = OPT_ObiektAdres;
  const bool found = OPT_FindObiekt(blockName) != 0;
  OPT_ObiektAdres = last;
  return found;
}

// True when the file, read up to the header's end, holds h more rows.
bool rows_present(std::FILE* f, std::uint32_t h, std::uint64_t rowlen) {
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(f);
  return end >= static_cast<long>(kHeader) && static_cast<std::uint64_t>(end) - kHeader >= h * rowlen;
}

// Everything both converters share: the console line, the limits, the header
// checks (from what the block's conversion found, when it was made in this
// pass and read every row now in effect), the size warning, and the walk over
// the rows in effect. `bits` is the block's bits per pixel (24 or 1); every
// block row starts on a byte. convert_row(pixels, w, out) turns w file pixels
// into one block row, every byte of it: the block needs no clearing first.
// The block is emitted under "<name>.<ext>" only when every row was read.
template <class ConvertRow>
void convert(const char* name, int width, int height, const char* ext, unsigned bits, unsigned char* block,
             ConvertRow convert_row) {
  char fileName[kNameBuf];
  std::snprintf(fileName, sizeof fileName, "%s.bmp", name);
  CON_Printf("BMP  ....plik:  %s\n", fileName);
  if (OBRAZ_Obserwator) OBRAZ_Obserwator(fileName);

  if (height > BMP_MAX_H) {
    RAPORT_Error("%s - niepoprawna wysokosc H=1...%d\n", KOMPIL_ObiektName, BMP_MAX_H);
    return;
  }
  if (width > BMP_MAX_W) {
    RAPORT_Error("%s - niepoprawna szerokosc W=1...%d\n", KOMPIL_ObiektName, BMP_MAX_W);
    return;
  }
  // Sizes are unsigned: a negative (top-down) height is taller than any object.
  const std::uint32_t objW = static_cast<std::uint32_t>(width);
  const std::uint32_t objH = static_cast<std::uint32_t>(height);
  char blockName[kNameBuf];
  std::snprintf(blockName, sizeof blockName, "%s.%s", name, ext);
  // A block converted in this pass whose rows in effect were all read then
  // needs nothing more of its file; the checks below come out as they did.
  const Converted* known = converted_block(blockName);
  if (known && (objH < known->fileH ? objH : known->fileH) > known->rows) known = nullptr;

  std::FILE* f = nullptr;
  std::uint32_t fileW, fileH;
  if (known) {
    fileW = known->fileW;
    fileH = known->fileH;
  } else {
    // A folder, FIFO or device is no picture: it cannot be opened as one.
    f = IN_Otworz(fileName);
    if (!f) {
      RAPORT_Error("nie udalo sie otworzyc pliku %s\n", fileName);
      return;
    }
    unsigned char head[kHeader];
    if (std::fread(head, 1, kHeader, f) != kHeader) {
      RAPORT_Error("%s - niepoprawny format pliku BMP, plik zbyt krotki\n", fileName);
      std::fclose(f);
      return;
    }
    const BmpNaglowek n = BMP_Naglowek(head);
    const std::uint32_t headerSize = n.naglowek;
    fileW = n.szerokosc;
    fileH = n.wysokosc;
    const int depth = static_cast<int>(n.glebia);
    if (depth != 24) {
      RAPORT_Error("%s - niepoprawna definicja kolorow w pliku BMP, wymagane BMP 24-bit - %d ?\n", fileName, depth);
      std::fclose(f);
      return;
    }
    if (headerSize != 40) {
      RAPORT_Error("%s - niepoprawny format pliku BMP, wymagane naglowek 40-bit - %d ?\n", fileName,
                   static_cast<int>(headerSize));
      std::fclose(f);
      return;
    }
  }
  if (objW != fileW || objH != fileH) {
    ++KOMPIL_Warning;
    RAPORT_Warning("%s - niezgodny rozmiar obrazu BMP %s\n", KOMPIL_ObiektName, fileName);
  }
  const std::uint32_t w = objW < fileW ? objW : fileW;
  const std::uint32_t h = objH < fileH ? objH : fileH;
  // Only a negative object size can get past the signed tests above and leave
  // sizes beyond the screen; the block buffers end there.
  if (h > static_cast<std::uint32_t>(BMP_MAX_H) || w > static_cast<std::uint32_t>(BMP_MAX_W)) {
    if (h > static_cast<std::uint32_t>(BMP_MAX_H))
      RAPORT_Error("%s - niepoprawna wysokosc H=1...%d\n", KOMPIL_ObiektName, BMP_MAX_H);
    else
      RAPORT_Error("%s - niepoprawna szerokosc W=1...%d\n", KOMPIL_ObiektName, BMP_MAX_W);
    if (f) std::fclose(f);
    return;
  }

  const std::uint64_t rowlen = BMP_Wiersz(fileW);
  const std::size_t line = (static_cast<std::size_t>(w) * bits + 7) / 8;
  const std::size_t size = line * h;
  bool whole;
  bool fresh = false;  // converted now
  if (known) {
    whole = true;
  } else if (registered(blockName)) {
    // A picture that many objects show: its block is in the image already
    // and gets only its address line again, so the rows are not converted;
    // whether the file holds them decides as before.
    whole = rows_present(f, h, rowlen);
  } else if (!PREKOMPIL_Zapis()) {
    // A pass that writes nothing needs the block's size, not its bytes.
    whole = rows_present(f, h, rowlen);
    fresh = true;
  } else {
    whole = read_rows(f, h, rowlen, [&](std::uint32_t k, const unsigned char* pixels) {
      convert_row(pixels, w, block + (h - 1 - k) * line);
    });
    fresh = true;
  }
  if (f) std::fclose(f);
  if (!whole) {
    RAPORT_Error("%s - niepoprawny format pliku BMP, plik zbyt krotki\n", fileName);
    return;
  }
  PREKOMPIL_Konwert(block, size, blockName);
  if (fresh) remember(blockName, fileW, fileH, h);
}

}  // namespace

int GetFileBMP(const char* name, int width, int height) {
  convert(name, width, height, "bmp", 24, bmpBuf,
          [](const unsigned char* px, std::uint32_t w, unsigned char* out) { std::memcpy(out, px, w * 3); });
  return 1;
}

int GetFileICON(const char* name, int width, int height) {
  convert(name, width, height, "ico", 1, icoBuf, [](const unsigned char* px, std::uint32_t w, unsigned char* out) {
    // Eight pixels make a byte, the leftmost in the top bit; a row's last
    // byte is filled up with background.
    std::uint32_t x = 0;
    for (; x + 8 <= w; x += 8, px += 24) {
      unsigned bits = 0;
      for (int i = 0; i < 8; ++i) bits = bits << 1 | ((px[3 * i] & px[3 * i + 1] & px[3 * i + 2]) != 0xFF);
      *out++ = static_cast<unsigned char>(bits);
    }
    if (x < w) {
      unsigned bits = 0;
      for (std::uint32_t i = 0; x + i < w; ++i, px += 3) bits |= ((px[0] & px[1] & px[2]) != 0xFF) << (7 - i);
      *out = static_cast<unsigned char>(bits);
    }
  });
  return 1;
}

BmpNaglowek BMP_Naglowek(const unsigned char (&naglowek)[BMP_NAGLOWEK]) {
  const auto le32 = [&](std::size_t at) {
    const unsigned char* p = naglowek + at;
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  };
  return BmpNaglowek{le32(10), le32(14), le32(18), le32(22), static_cast<unsigned>(naglowek[28] | naglowek[29] << 8), le32(30)};
}
