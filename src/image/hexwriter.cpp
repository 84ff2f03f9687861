#include "image/hexwriter.h"

#include <cstdlib>
#include <cstring>

#include "base/report.h"
#include "image/outfile.h"
#include "image/registry.h"

std::uint32_t PREKOMPIL_GlobalLicz;
std::uint16_t PREKOMPIL_AdresExt;
std::uint32_t PREKOMPIL_Adres;
std::int32_t PREKOMPIL_ind;
int PREKOMPIL_BladZapisu;

namespace {

constexpr int kNameMax = OPT_NAME_FIELD - 1;
constexpr int kRecordText = 44;  // ":10AAAA00", 32 data digits, checksum, "\n"

OutFile hexFile;
OutFile adresyFile;
std::uint8_t recordBytes[20];  // count, address high, address low, type, 16 data

struct HexPairs {
  char pair[256][2];
  constexpr HexPairs() : pair() {
    for (int i = 0; i < 256; ++i) {
      pair[i][0] = HexTab[i >> 4];
      pair[i][1] = HexTab[i & 15];
    }
  }
};
constexpr HexPairs kHex;

inline char* put_byte(char* p, std::uint8_t b) {
  p[0] = kHex.pair[b][0];
  p[1] = kHex.pair[b][1];
  return p + 2;
}

// The record after a completed 64 KiB page: type 02 with the four hex digits
// of the page number written least significant digit first.
void write_page_record() {
  const unsigned e = PREKOMPIL_AdresExt;
  const std::uint8_t b1 = static_cast<std::uint8_t>((e & 0xF) << 4 | (e >> 4 & 0xF));
  const std::uint8_t b2 = static_cast<std::uint8_t>((e >> 8 & 0xF) << 4 | (e >> 12 & 0xF));
  const std::uint8_t sum = static_cast<std::uint8_t>(-(0x02 + 0x02 + b1 + b2));
  char* p = hexFile.reserve(16);
  std::memcpy(p, ":02000002", 9);
  p = put_byte(p + 9, b1);
  p = put_byte(p, b2);
  p = put_byte(p, sum);
  *p = '\n';
}

// `count` 16-byte data records from PREKOMPIL_Adres on. Each text is made
// straight from the digit pairs and its checksum from the bytes as they are
// written, which is CRC_Get(20) of the record bytes; these are kept for the
// last record, so CRC_Get still answers for it.
void write_data_records(const std::uint8_t* data, unsigned long count) {
  constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;
  if (!hexFile.is_open()) {
    // Nothing is written: the records only move the address on.
    const std::uint64_t end = PREKOMPIL_Adres + std::uint64_t{16} * count;
    PREKOMPIL_GlobalLicz += static_cast<std::uint32_t>(16 * count);
    PREKOMPIL_AdresExt = static_cast<std::uint16_t>(PREKOMPIL_AdresExt + (end >> 16));
    PREKOMPIL_Adres = static_cast<std::uint32_t>(end & 0xFFFF);
    return;
  }
  for (unsigned long r = 0; r < count; ++r, data += 16) {
    const std::uint8_t hi = static_cast<std::uint8_t>(PREKOMPIL_Adres >> 8);
    const std::uint8_t lo = static_cast<std::uint8_t>(PREKOMPIL_Adres);
    char* p = hexFile.reserve(kRecordText);
    std::memcpy(p, ":10", 3);
    std::memcpy(p + 3, kHex.pair[hi], 2);
    std::memcpy(p + 5, kHex.pair[lo], 2);
    std::memcpy(p + 7, "00", 2);
    char* q = p + 9;
    for (int i = 0; i < 16; ++i, q += 2) std::memcpy(q, kHex.pair[data[i]], 2);
    // The data bytes summed eight at a time: pairs of them in four 16-bit
    // lanes, which the multiplication adds up in the top lane.
    std::uint64_t w0, w1;
    std::memcpy(&w0, data, 8);
    std::memcpy(&w1, data + 8, 8);
    const std::uint64_t lanes = (w0 & kLanes) + (w0 >> 8 & kLanes) + (w1 & kLanes) + (w1 >> 8 & kLanes);
    const unsigned sum = 0x10u + hi + lo + static_cast<unsigned>((lanes * 0x0001000100010001ull) >> 48);
    std::memcpy(q, kHex.pair[static_cast<std::uint8_t>(-sum)], 2);
    q[2] = '\n';
    if (r + 1 == count) {
      recordBytes[0] = 0x10;
      recordBytes[1] = hi;
      recordBytes[2] = lo;
      recordBytes[3] = 0x00;
      std::memcpy(recordBytes + 4, data, 16);
    }
    PREKOMPIL_GlobalLicz += 16;
    PREKOMPIL_Adres += 16;
    if (PREKOMPIL_Adres > 0xFFFF) {
      ++PREKOMPIL_AdresExt;
      write_page_record();
      PREKOMPIL_Adres = 0;
    }
  }
}

// Upper-case hex digits of v, at least `width` of them, as "%0*X" writes
// them; the number of characters.
int put_hex(char* p, std::uint32_t v, int width) {
  int n = 1;
  while (n < 8 && v >> (4 * n)) ++n;
  if (n < width) n = width;
  for (int i = n - 1; i >= 0; --i, v >>= 4) p[i] = HexTab[v & 15];
  return n;
}

// The line "#define EXT_<name> 0x<hi><lo>\n" of "adresy.h", hi and lo as
// "%0*X" with their widths; for names that fit a registry entry, without
// going through printf for every block.
void define_line(const char* name, std::uint32_t hi, int hi_width, std::uint32_t lo, int lo_width) {
  char line[12 + kNameMax + 3 + 16 + 1];
  const std::size_t n = std::strlen(name);
  std::memcpy(line, "#define EXT_", 12);
  std::memcpy(line + 12, name, n);
  char* p = line + 12 + n;
  std::memcpy(p, " 0x", 3);
  p += 3;
  if (hi_width) p += put_hex(p, hi, hi_width);
  p += put_hex(p, lo, lo_width);
  *p++ = '\n';
  adresyFile.write(line, static_cast<std::size_t>(p - line));
}

// The run ends as a failed compile does: no image file is left behind.
[[noreturn]] void cannot_create(const char* what) {
  CON_Printf("ERROR - nie udalo sie otworzyc pliku %s\n", what);
  CON_Flush();
  hexFile.discard();
  adresyFile.discard();
  OUT_Usun(PRE_FILE);
  OUT_Usun(HEX_FILE);
  std::exit(1);
}

// Puts a finished file in place; a file whose writing failed is reported,
// counted and leaves nothing that looks complete under its name.
void commit(OutFile& f) {
  if (f.commit()) return;
  // A progress line of the pass may still be open.
  CON_Puts("\n");
  OUT_BladZapisu(f);
  CON_Puts("\n");
  OUT_Usun(f.path());
  ++PREKOMPIL_BladZapisu;
}

}  // namespace

std::uint8_t CRC_Get(char n) {
  unsigned sum = 0;
  for (int i = 0; i < n; ++i) sum += recordBytes[i];
  return static_cast<std::uint8_t>(-sum);
}

void PREKOMPIL_KonwertOpen(const char* hexName, char pass) {
  if (hexName) {
    if (pass) {
      CON_Printf("\n\n%s%s\n", "VodoDeVIV file  ", "v7.00 28022025");
      CON_Printf("File: %s,   adresy.h\n", hexName);
    }
    if (!hexFile.create(hexName)) cannot_create(hexName);
    if (!adresyFile.create(ADRESY_FILE)) cannot_create(ADRESY_FILE);
    adresyFile.printf("Konwerter Array C to HEX file  -  wersja 1.11 22081023 \n\n");
    adresyFile.printf("File: %s\n", hexName);
    adresyFile.printf("\n-------------------\n");
  }

  KOMPIL_NrLiniPliku = KOMPIL_NrLiniPlikuObiektu = KOMPIL_ErrorLine = 0;
  KOMPIL_IdEkranu = KOMPIL_IdObiektu = 0;
  KOMPIL_Error = KOMPIL_Warning = 0;
  const std::uint8_t on = pass ? 1 : 0;
  KOMPIL_DispWarning = KOMPIL_DispError = KOMPIL_DisplayInfoObiekt = on;

  PREKOMPIL_GlobalLicz = PREKOMPIL_Adres = 0;
  PREKOMPIL_AdresExt = 0;
  PREKOMPIL_ind = 0;
  OPT_Reset();
}

void PREKOMPIL_Konwert(const void* data, unsigned long size, const char* name) {
  if (std::strlen(name) > kNameMax) {
    RAPORT_Error("%s - zbyt dluga nazwa bloku MAX=31\n", name);
    adresyFile.printf("#define EXT_%s 0x%08X\n", name, 0u);
    return;
  }
  if (!OPT_AddObiekt(name)) {
    if (OPT_LicznikObitow >= OPT_MAX_OBIEKTOW && !OPT_FindObiekt(name))
      RAPORT_Error("%s - przekroczona liczba blokow MAX=3072\n", name);
    define_line(name, 0, 0, OPT_ObiektAdres, 8);  // "0x%08X"
    return;
  }
  define_line(name, PREKOMPIL_AdresExt, 4, PREKOMPIL_Adres, 4);  // "0x%04X%04X"
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const unsigned long done = size / 16 * 16;
  write_data_records(bytes, size / 16);
  if (done < size) {
    std::uint8_t last[16] = {};
    std::memcpy(last, bytes + done, size - done);
    write_data_records(last, 1);
  }
  PREKOMPIL_ind = 0;
}

bool PREKOMPIL_Zapis() { return hexFile.is_open(); }

std::uint32_t PREKOMPIL_GetAdres(const char* name) {
  if (OPT_FindObiekt(name)) return OPT_ObiektAdres;
  return PREKOMPIL_GlobalLicz;
}

void PREKOMPIL_KonwertClose() {
  hexFile.write(":00000001FF", 11);
  commit(hexFile);
  commit(adresyFile);
}

void PREKOMPIL_Reset() {
  hexFile.discard();
  adresyFile.discard();
  PREKOMPIL_BladZapisu = 0;
  PREKOMPIL_GlobalLicz = PREKOMPIL_Adres = 0;
  PREKOMPIL_AdresExt = 0;
  PREKOMPIL_ind = 0;
  std::memset(recordBytes, 0, sizeof recordBytes);
}
