#include "image/flashimage.h"
#include "image/hexwriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/infile.h"
#include "base/report.h"
#include "image/outfile.h"

char MYKOMP_HexBuf[64];
unsigned char MYKOMP_BinBuf[64];

namespace {

constexpr int kLineMax = 63;

OutFile PlikBin;
unsigned char sector[FLASH_SECTOR];

// A file that holds no end record within the lines of an image that fills
// the whole flash is no image of the writer: it is cut short, or no file at
// all (a device that never ends). Reading stops there.
constexpr std::uint32_t kMaxLines = FLASH_SIZE / 16 + FLASH_SIZE / 65536 + 1;

// Reads "projekt.hex" in large blocks and hands out its lines, each of at
// most 63 characters with its line feed kept, as a line-based reader would.
class HexLines {
 public:
  void start(std::FILE* f) {
    file_ = f;
    pos_ = len_ = nul_ = 0;
    error_ = 0;
  }
  // The number of characters put into out (1 to 63), 0 at the end of the
  // file, -1 when reading failed. `text` gets the length of the line as a
  // text: the characters before its first zero byte.
  int next(char* out, int& text) {
    if (len_ - pos_ >= static_cast<std::size_t>(kLineMax)) {  // the whole line lies in the buffer
      const char* s = buf_ + pos_;
      const void* lf = std::memchr(s, '\n', kLineMax);
      const int n = lf ? static_cast<int>(static_cast<const char*>(lf) - s) + 1 : kLineMax;
      std::memcpy(out, s, kLineMax);  // a fixed size copies without a call
      out[n] = '\0';
      // Zero bytes are looked for once a block, not once a line.
      if (nul_ < pos_) find_nul();
      text = nul_ - pos_ < static_cast<std::size_t>(n) ? static_cast<int>(nul_ - pos_) : n;
      pos_ += static_cast<std::size_t>(n);
      return n;
    }
    int n = 0;
    while (n < kLineMax) {
      if (pos_ == len_) {
        errno = 0;
        len_ = std::fread(buf_, 1, sizeof buf_, file_);
        pos_ = 0;
        find_nul();
        if (len_ == 0) {
          if (std::ferror(file_)) {
            error_ = errno ? errno : EIO;
            return -1;
          }
          break;
        }
      }
      const char c = buf_[pos_++];
      out[n++] = c;
      if (c == '\n') break;
    }
    out[n] = '\0';
    text = static_cast<int>(std::strlen(out));
    return n;
  }
  int error() const { return error_; }

 private:
  void find_nul() {
    const void* z = std::memchr(buf_ + pos_, '\0', len_ - pos_);
    nul_ = z ? static_cast<std::size_t>(static_cast<const char*>(z) - buf_) : len_;
  }

  std::FILE* file_ = nullptr;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::size_t nul_ = 0;  // the first zero byte from pos_ on, or len_; once pos_ is past it, looked for again
  int error_ = 0;
  char buf_[1 << 16];
};

// The value of every character as a hex digit, as MYKOMP_StrHexToBin takes
// it: above 0x40 a letter (its code minus 0x37), else a decimal digit (its
// code minus 0x30). A byte is made of two of them modulo 256, so the values
// of characters that are no digits come out as MYKOMP_StrHexToBin gives
// them. `high` holds the same values as first digits, times 16.
struct HexDigits {
  unsigned char low[256];
  unsigned char high[256];
  constexpr HexDigits() : low(), high() {
    for (int c = 0; c < 256; ++c) {
      low[c] = static_cast<unsigned char>(c > 0x40 ? c - 0x37 : c - 0x30);
      high[c] = static_cast<unsigned char>(low[c] * 16);
    }
  }
};
constexpr HexDigits kDigit;

inline unsigned char hex_byte(const char* p) {
  return static_cast<unsigned char>(kDigit.high[static_cast<unsigned char>(p[0])] +
                                    kDigit.low[static_cast<unsigned char>(p[1])]);
}

// The bytes of the pairs of characters after the first one of a line of
// `len` characters, into MYKOMP_BinBuf, and zeros after them.
void decode_line(const char* h, int len) {
  constexpr int kRecordPairs = 21;  // count, address, type, 16 data bytes, checksum
  const int pairs = len > 1 ? (len - 1) / 2 : 0;
  std::memset(MYKOMP_BinBuf, 0, sizeof MYKOMP_BinBuf);
  if (pairs == kRecordPairs) {  // every data record of the writer, unrolled
    [h]<std::size_t... K>(std::index_sequence<K...>) {
      ((MYKOMP_BinBuf[K] = hex_byte(h + 1 + 2 * K)), ...);
    }(std::make_index_sequence<kRecordPairs>{});
  } else {
    for (int k = 0; k < pairs; ++k) MYKOMP_BinBuf[k] = hex_byte(h + 1 + 2 * k);
  }
}

void program_pages(std::uint32_t& address, int pages) {
  for (int i = 0; i < pages; ++i) {
    W25Q64_PageProgram(address, sector + i * FLASH_PAGE, FLASH_PAGE);
    address += FLASH_PAGE;
  }
}

}  // namespace

unsigned char MYKOMP_StrHexToBin(const char* p) {
  auto digit = [](char c) { return static_cast<unsigned char>(c) > 0x40 ? c - 0x37 : c - 0x30; };
  return static_cast<unsigned char>(digit(p[0]) * 16 + digit(p[1]));
}

int W25Q64_PageProgram(unsigned, const unsigned char* data, unsigned short length) {
  PlikBin.write(data, length);
  return 1;
}

namespace {

// The converter's console texts begin on a new line and end without one.
void blad_odczytu(const char* reason) { CON_Printf("\nERROR - blad odczytu pliku %s: %s", HEX_FILE, reason); }

// A conversion that did not finish leaves no "kavon.bin", not even an older
// one that no longer belongs to "projekt.hex".
int przerwij() {
  PlikBin.discard();
  OUT_Usun(FLASH_FILE);
  return 0;
}

}  // namespace

int HexToMyBIN() {
  CON_Puts("Konwersja HexToBin...");
  if (!PlikBin.create(FLASH_FILE)) {
    CON_Printf("\nERROR - Nie moge otworzyć pliku %s", FLASH_FILE);
    return 0;
  }
  // Only the regular file the writer left is read; anything else in its
  // place (a folder, a pipe, a device) cannot be opened as the image.
  std::FILE* hex = IN_Otworz(HEX_FILE);
  if (!hex) {
    CON_Printf("\nERROR - Nie moge otworzyć pliku %s", HEX_FILE);
    return przerwij();
  }
  static HexLines lines;  // its buffer is large; kept off the stack
  lines.start(hex);

  int fill = 0;
  std::uint32_t address = FLASH_START;
  std::uint32_t pages = 0;
  std::uint32_t count = 0;
  bool end = false;
  int len;
  while (!end && count < kMaxLines && lines.next(MYKOMP_HexBuf, len) > 0) {
    ++count;
    // Every complete pair of characters after the ":" is one byte; the line
    // feed stands alone and is not decoded. A line too short for a record
    // leaves zeros: nothing of the line before is taken for it. A line holds
    // a line feed only as its last character, and a zero byte ends it as a
    // text.
    if (len > 0 && MYKOMP_HexBuf[len - 1] == '\n') --len;
    decode_line(MYKOMP_HexBuf, len);
    const unsigned char type = MYKOMP_BinBuf[3];
    if (type == 0x01) {
      end = true;
    } else if (type == 0x02) {
      ++pages;
    } else if (type == 0x00 && MYKOMP_BinBuf[0] != 0) {
      const std::uint32_t at = pages * 65536u + (MYKOMP_BinBuf[1] << 8 | MYKOMP_BinBuf[2]);
      if (at <= 0x0FFF) continue;
      std::memcpy(sector + fill, MYKOMP_BinBuf + 4, 16);
      fill += 16;
      if (fill == FLASH_SECTOR) {
        program_pages(address, FLASH_SECTOR / FLASH_PAGE);
        fill = 0;
      }
    }
  }
  const int read_error = lines.error();
  std::fclose(hex);
  if (read_error) {
    blad_odczytu(std::strerror(read_error));
    return przerwij();
  }
  if (!end) {
    blad_odczytu("brak rekordu konca");
    return przerwij();
  }
  if (fill) {
    // The rest of the last page holds no image data: erased flash.
    std::memset(sector + fill, 0xFF, sizeof sector - fill);
    program_pages(address, (fill + FLASH_PAGE - 1) / FLASH_PAGE);
  }
  if (!PlikBin.commit()) {
    CON_Puts("\n");
    OUT_BladZapisu(PlikBin);
    OUT_Usun(FLASH_FILE);
    return 0;
  }
  CON_Puts("OK  \n");
  return 1;
}

void FLASH_Reset() {
  PlikBin.discard();
  std::memset(MYKOMP_HexBuf, 0, sizeof MYKOMP_HexBuf);
  std::memset(MYKOMP_BinBuf, 0, sizeof MYKOMP_BinBuf);
}
