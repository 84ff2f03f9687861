// HEX image writer and block name registry: records, padding, page records,
// "adresy.h", repeated names and the limits of the registry.
#include "image/hexwriter.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "image/registry.h"
#include "image/smallfs.h"
#include "testutil.h"

namespace {

using Strings = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

// The exact text before the define lines in "adresy.h" when the image is named projekt.pre. The
// File line carries the image name, so the test that writes projekt.hex spells out its own header.
const std::string kHeader =
    "Konwerter Array C to HEX file  -  wersja 1.11 22081023 \n\nFile: projekt.pre\n\n-------------------\n";

// Keeps whatever follows the last newline as a final element, so text that ends in a newline
// yields a trailing "" and empty text yields one "". The result therefore has at least one
// element, and back() may be called on it.
Strings split_lines(const std::string& text) {
  Strings lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
}

// Both files are read by relative name from the current folder, so call image() and adresy() after
// PREKOMPIL_KonwertClose.
class HexWriterTest : public vxctest::TempDirTest {
 protected:
  // The lines of the closed image and of "adresy.h" after its header.
  Strings image() const { return split_lines(vxctest::read_file("projekt.pre")); }
  // Checks the header, cuts it off and drops the empty element left by the last newline, so a test
  // compares define lines only. The header check does not stop the test: a file shorter than
  // kHeader makes the second substr throw.
  Strings adresy() const {
    const std::string text = vxctest::read_file("adresy.h");
    EXPECT_EQ(text.substr(0, kHeader.size()), kHeader);
    Strings lines = split_lines(text.substr(kHeader.size()));
    EXPECT_EQ(lines.back(), "");  // every line ends with a newline
    lines.pop_back();
    return lines;
  }
};
using RegistryTest = HexWriterTest;

TEST_F(HexWriterTest, ImageBeginsWithTheParameterSectorAndTheProjectRecord) {
  PREKOMPIL_KonwertOpen("projekt.pre", 0);
  const Bytes sector(4096, 0), projekt(112, 0x5A);
  PREKOMPIL_Konwert(sector.data(), sector.size(), "SektorParametrow");
  PREKOMPIL_Konwert(projekt.data(), projekt.size(), "projekt");
  PREKOMPIL_KonwertClose();

  const std::string text = vxctest::read_file("projekt.pre");
  const Strings lines = image();
  // 4096 / 16 = 256 records for the sector, 112 / 16 = 7 for the project, then the end record.
  ASSERT_EQ(lines.size(), 256u + 7u + 1u);
  // The checksum is the two's complement of the sum of the record's bytes. Here only the length
  // 0x10 is not zero, giving 0xF0; for lines[255] the sum is 0x10 + 0x0F + 0xF0 = 0x10F, whose low
  // byte 0x0F gives 0xF1.
  EXPECT_EQ(lines[0], ":1000000000000000000000000000000000000000F0");
  EXPECT_EQ(lines[1], ":1000100000000000000000000000000000000000E0");
  EXPECT_EQ(lines[255], ":100FF00000000000000000000000000000000000F1");
  EXPECT_EQ(lines[256].substr(0, 9), ":10100000");
  EXPECT_EQ(lines[262].substr(0, 9), ":10106000");
  EXPECT_EQ(text.substr(text.size() - 12), "\n:00000001FF");  // no newline after the end record
  EXPECT_EQ(adresy(), (Strings{"#define EXT_SektorParametrow 0x00000000", "#define EXT_projekt 0x00001000"}));
  EXPECT_EQ(PREKOMPIL_GlobalLicz, 4208u);
}

TEST_F(HexWriterTest, BlocksArePaddedToWholeRecords) {
  PREKOMPIL_KonwertOpen("projekt.pre", 0);
  // 28 bytes fill one record and 12 bytes of the next. The remaining 4 are written as zeros, so
  // the next block starts at 0x20 and not at 0x1C.
  Bytes a(28);
  for (int i = 0; i < 28; ++i) a[i] = static_cast<unsigned char>(i + 1);
  // A single byte with nothing of its own behind it: the 15 zeros after FF in the expected record
  // have to come from the writer, not from the source.
  const unsigned char b = 0xFF;
  PREKOMPIL_Konwert(a.data(), a.size(), "A");
  PREKOMPIL_Konwert(&b, 1, "E2L14->Temp");
  EXPECT_EQ(PREKOMPIL_GetAdres("E2L14->Temp"), 0x20u);
  PREKOMPIL_Konwert(nullptr, 0, "Pusty");  // registered, no bytes
  PREKOMPIL_Konwert(a.data(), 16, "C");    // same address as the empty block
  EXPECT_EQ(PREKOMPIL_GlobalLicz, 0x40u);
  // The record bytes of the last record stay for CRC_Get: 10 0030 00 01..10.
  EXPECT_EQ(CRC_Get(20), 0x38);
  // CRC_Get is given a byte count. The first 4 bytes are 10 00 30 00, sum 0x40, so 0xC0; all 20
  // add 1 + 2 + ... + 16 = 0x88, sum 0xC8, so 0x38, the checksum that ends the record.
  EXPECT_EQ(CRC_Get(4), 0xC0);
  PREKOMPIL_KonwertClose();

  EXPECT_EQ(image(), (Strings{
                         ":100000000102030405060708090A0B0C0D0E0F1068",
                         ":100010001112131415161718191A1B1C00000000D2",
                         ":10002000FF000000000000000000000000000000D1",
                         ":100030000102030405060708090A0B0C0D0E0F1038",
                         ":00000001FF",
                     }));
  EXPECT_EQ(adresy(), (Strings{"#define EXT_A 0x00000000", "#define EXT_E2L14->Temp 0x00000020",
                               "#define EXT_Pusty 0x00000030", "#define EXT_C 0x00000030"}));
}

TEST_F(HexWriterTest, ARepeatedNameOnlyRepeatsItsAddress) {
  PREKOMPIL_KonwertOpen("projekt.pre", 0);
  const Bytes data(40, 0x11);
  PREKOMPIL_Konwert(data.data(), 16, "Obraz");
  PREKOMPIL_Konwert(data.data(), 40, "Lista");
  PREKOMPIL_Konwert(data.data(), 40, "Lista");
  PREKOMPIL_Konwert(data.data(), 16, "Obraz");
  // Obraz takes 16 bytes and Lista 40 padded to 48. The two repeated calls add nothing to the
  // counter.
  EXPECT_EQ(PREKOMPIL_GlobalLicz, 64u);
  EXPECT_EQ(PREKOMPIL_GetAdres("Lista"), 16u);
  EXPECT_EQ(PREKOMPIL_GetAdres("Nowy"), 64u);  // where the next block will start
  PREKOMPIL_KonwertClose();
  EXPECT_EQ(image().size(), 4u + 1u);
  // One define line for each call, not for each name, in call order. A repeated name gets the
  // address of its first block.
  EXPECT_EQ(adresy(), (Strings{"#define EXT_Obraz 0x00000000", "#define EXT_Lista 0x00000010",
                               "#define EXT_Lista 0x00000010", "#define EXT_Obraz 0x00000000"}));
}

TEST_F(HexWriterTest, OpeningAPassResetsAndPrintsTheEmissionBanner) {
  PREKOMPIL_KonwertOpen("projekt.pre", 0);
  const Bytes data(32, 1);
  PREKOMPIL_Konwert(data.data(), data.size(), "A");
  PREKOMPIL_KonwertClose();
  EXPECT_EQ(console(), "");
  EXPECT_EQ(KOMPIL_DispError + KOMPIL_DispWarning + KOMPIL_DisplayInfoObiekt, 0);

  KOMPIL_Error = 3;
  KOMPIL_Warning = 4;
  // Values other than zero, so that the zero sum checked after the next open shows that the open
  // cleared them.
  KOMPIL_NrLiniPliku = KOMPIL_NrLiniPlikuObiektu = KOMPIL_ErrorLine = KOMPIL_IdEkranu = KOMPIL_IdObiektu = 5;
  PREKOMPIL_KonwertOpen("projekt.hex", 1);
  EXPECT_EQ(console(), "\n\nVodoDeVIV file  v7.00 28022025\nFile: projekt.hex,   adresy.h\n");
  EXPECT_EQ(KOMPIL_DispError + KOMPIL_DispWarning + KOMPIL_DisplayInfoObiekt, 3);
  EXPECT_EQ(KOMPIL_Error + KOMPIL_Warning + KOMPIL_NrLiniPliku + KOMPIL_NrLiniPlikuObiektu + KOMPIL_ErrorLine +
                KOMPIL_IdEkranu + KOMPIL_IdObiektu,
            0);
  EXPECT_EQ(PREKOMPIL_GlobalLicz, 0u);
  EXPECT_EQ(PREKOMPIL_GetAdres("A"), 0u);  // the registry is empty again
  // The blocks come in a new order: A was at 0 in the first pass and must now land at 0x10, which
  // an entry left over from that pass would prevent.
  PREKOMPIL_Konwert(data.data(), 16, "B");
  PREKOMPIL_Konwert(data.data(), 16, "A");
  PREKOMPIL_KonwertClose();
  EXPECT_EQ(vxctest::read_file("adresy.h"),
            "Konwerter Array C to HEX file  -  wersja 1.11 22081023 \n\nFile: projekt.hex\n\n-------------------\n"
            "#define EXT_B 0x00000000\n#define EXT_A 0x00000010\n");
  EXPECT_EQ(split_lines(vxctest::read_file("projekt.hex"))[0].substr(0, 9), ":10000000");
}

// A file that takes no byte (here a link into a full file system) is
// reported when the pass closes, counted for the driver, and leaves no file
// under its name; the other file of the pass is complete.
TEST_F(HexWriterTest, AFileThatCannotBeWrittenIsReportedAndRemoved) {
  namespace fs = std::filesystem;
  const vxctest::SmallFs small(dir_ / "maly");
  if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  ASSERT_TRUE(small.fill());
  // Each round sends one of the two files into the full file system through a link and leaves the
  // other an ordinary file, so each failure is seen beside a success.
  for (const char* full : {"projekt.pre", "adresy.h"}) {
    SCOPED_TRACE(full);
    vxctest::write_file(std::string("maly/") + full, "");  // a link to nothing would be replaced
    fs::create_symlink(std::string("maly/") + full, full);
    PREKOMPIL_KonwertOpen("projekt.pre", 0);
    const Bytes data(16, 0x44);
    PREKOMPIL_Konwert(data.data(), data.size(), "A");
    PREKOMPIL_KonwertClose();
    EXPECT_EQ(console(), std::string("\nERROR - blad zapisu pliku ") + full + ": No space left on device\n");
    // symlink_status looks at the link itself. A plain exists() would also be false for a link
    // whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(full)));
    const bool image_ok = std::string(full) != "projekt.pre";
    EXPECT_EQ(fs::exists("projekt.pre"), image_ok);
    EXPECT_EQ(fs::exists("adresy.h"), !image_ok);
    for (const auto& e : fs::recursive_directory_iterator(dir_)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    if (image_ok) EXPECT_EQ(image().size(), 2u);
    else EXPECT_EQ(adresy(), Strings{"#define EXT_A 0x00000000"});
    // Frees both names, because create_symlink in the next round fails on a name that exists.
    fs::remove("projekt.pre");
    fs::remove("adresy.h");
    // A fresh console file lets the next round compare its own message alone. CON_Sink has to
    // follow at once, since the old stream it was set to is closed here.
    std::fclose(std::exchange(console_, std::tmpfile()));
    CON_Sink = console_;
  }
  // One failure in each of the two rounds. The successful pass below neither adds to the count nor
  // clears it; KOMPIL_ResetAll does.
  EXPECT_EQ(PREKOMPIL_BladZapisu, 2);  // counted over the whole run
  PREKOMPIL_KonwertOpen("projekt.pre", 0);
  PREKOMPIL_KonwertClose();
  EXPECT_EQ(PREKOMPIL_BladZapisu, 2);
  KOMPIL_ResetAll();
  EXPECT_EQ(PREKOMPIL_BladZapisu, 0);
}

// True when `line` is a record whose bytes, checksum included, add up to 0.
bool checksum_ok(const std::string& line) {
  unsigned sum = 0;
  // Starts after the colon and takes two hex digits at a time. For ":020000021000EC" the sum is 02
  // + 02 + 10 + EC = 0x100, whose low byte is 0.
  for (std::size_t i = 1; i + 1 < line.size(); i += 2) sum += std::stoul(line.substr(i, 2), nullptr, 16);
  // A colon plus whole digit pairs has an odd length, so an even one means that a digit is missing
  // or extra.
  return line.size() % 2 == 1 && (sum & 0xFF) == 0;
}

TEST_F(HexWriterTest, PageRecordsAfterEvery64KiB) {
  PREKOMPIL_KonwertOpen("projekt.pre", 0);
  Bytes page(65536);
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<unsigned char>(i * 7 + 3);
  for (int p = 0; p < 125; ++p) PREKOMPIL_Konwert(page.data(), page.size(), ("Strona" + std::to_string(p)).c_str());
  PREKOMPIL_Konwert(page.data(), 5, "Koniec");
  PREKOMPIL_KonwertClose();
  EXPECT_EQ(PREKOMPIL_GlobalLicz, 125u * 65536u + 16u);
  EXPECT_EQ(PREKOMPIL_AdresExt, 125);

  const Strings lines = image();
  // Each full page gives 4096 data records and one page record, 4097 lines; then come the single
  // padded record of Koniec and the end record.
  ASSERT_EQ(lines.size(), 125u * 4097u + 1u + 1u);
  // Page record k follows the record at offset 0xFFF0 of page k - 1.
  auto page_record = [&](int k) { return lines[static_cast<std::size_t>(k) * 4097 - 1]; };
  EXPECT_EQ(page_record(1), ":020000021000EC");
  EXPECT_EQ(page_record(2), ":020000022000DC");
  EXPECT_EQ(page_record(15), ":02000002F0000C");
  // The page number is split by hex digit: the low digit goes to the top four bits of the value,
  // the high digit to the low half of its first byte. Page 15 gives F000, 16 (0x10) gives 0100, 18
  // (0x12) gives 2100 and 125 (0x7D) gives D700.
  EXPECT_EQ(page_record(16), ":020000020100FB");
  EXPECT_EQ(page_record(18), ":020000022100DB");
  EXPECT_EQ(page_record(125), ":02000002D70025");
  unsigned expect_addr = 0;
  int pages = 0;
  // Stops before the end record, which also keeps lines[i + 1] within range.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& l = lines[i];
    ASSERT_TRUE(checksum_ok(l)) << "line " << i << ": " << l;
    if (l.compare(0, 9, ":02000002") == 0) {
      ++pages;
      // pages is already incremented, so the first page record is expected at index 4096. This
      // must be asserted before lines[i - 1] is read, as it rules out i = 0.
      ASSERT_EQ(i + 1, static_cast<std::size_t>(pages) * 4097) << l;
      ASSERT_EQ(lines[i - 1].substr(0, 9), ":10FFF000");
      ASSERT_EQ(lines[i + 1].substr(0, 9), ":10000000");
      continue;
    }
    char want[16];
    std::snprintf(want, sizeof want, ":10%04X00", expect_addr);
    ASSERT_EQ(l.substr(0, 9), want) << "line " << i;
    ASSERT_EQ(l.size(), 43u);
    // Record addresses are 16 bits wide and wrap: 0xFFF0 + 16 becomes 0. Page records skip this
    // step through the continue and do not move the address.
    expect_addr = (expect_addr + 16) & 0xFFFF;
  }
  EXPECT_EQ(pages, 125);
  EXPECT_EQ(lines.back(), ":00000001FF");

  const Strings adr = adresy();
  ASSERT_EQ(adr.size(), 126u);
  EXPECT_EQ(adr[1], "#define EXT_Strona1 0x00010000");
  // The addresses in "adresy.h" are plain byte offsets, 16 * 65536 = 0x00100000, unlike the
  // rearranged value in the page record.
  EXPECT_EQ(adr[16], "#define EXT_Strona16 0x00100000");
  EXPECT_EQ(adr[124], "#define EXT_Strona124 0x007C0000");
  EXPECT_EQ(adr[125], "#define EXT_Koniec 0x007D0000");
}

TEST_F(HexWriterTest, OverlongBlockNameIsAnErrorAndEmitsNothing) {
  const std::string name31(31, 'n');
  // 9 characters of prefix and 23 letters make 32, one more than the longest name accepted.
  const std::string name32 = "E12L345->" + std::string(23, 'd');
  for (int pass : {0, 1}) {
    SCOPED_TRACE(pass);
    RAPORT_Reset();
    PREKOMPIL_KonwertOpen(pass ? "projekt.hex" : "projekt.pre", static_cast<char>(pass));
    const Bytes data(16, 0x22);
    PREKOMPIL_Konwert(data.data(), 16, name32.c_str());
    PREKOMPIL_Konwert(data.data(), 16, name31.c_str());
    EXPECT_EQ(PREKOMPIL_GlobalLicz, 16u);
    // The rejected block took no space, so the block after it still starts at 0.
    EXPECT_EQ(PREKOMPIL_GetAdres(name31.c_str()), 0u);
    PREKOMPIL_KonwertClose();
    const std::string adr = vxctest::read_file("adresy.h");
    // The rejected name still gets its define line, with address 0. The leading newline is matched
    // by the end of the header.
    EXPECT_NE(adr.find("\n#define EXT_" + name32 + " 0x00000000\n#define EXT_" + name31 + " 0x00000000\n"),
              std::string::npos);
    EXPECT_EQ(errors(),
              pass ? Strings{"ERROR(ekran=0, linia=0): " + name32 + " - zbyt dluga nazwa bloku MAX=31\n"} : Strings{});
  }
}

TEST_F(HexWriterTest, FullRegistryIsAnErrorAndEmitsNothing) {
  PREKOMPIL_KonwertOpen("projekt.hex", 1);
  const Bytes data(16, 0x33);
  for (int i = 0; i < OPT_MAX_OBIEKTOW; ++i) PREKOMPIL_Konwert(data.data(), 16, ("B" + std::to_string(i)).c_str());
  EXPECT_EQ(PREKOMPIL_GlobalLicz, 3072u * 16u);
  PREKOMPIL_Konwert(data.data(), 16, "B3071");    // known names still resolve
  PREKOMPIL_Konwert(data.data(), 16, "Nadmiar");  // the 3073rd name
  EXPECT_EQ(PREKOMPIL_GlobalLicz, 3072u * 16u);
  PREKOMPIL_KonwertClose();
  const std::string adr = vxctest::read_file("adresy.h");
  // 3072 blocks of 16 bytes put the last at 3071 * 16 = 0xBFF0. Its repeat prints the same
  // address, while the name that found no room prints 0.
  EXPECT_NE(adr.find("\n#define EXT_B3071 0x0000BFF0\n#define EXT_B3071 0x0000BFF0\n#define EXT_Nadmiar 0x00000000\n"),
            std::string::npos);
  EXPECT_EQ(errors(), Strings{"ERROR(ekran=0, linia=0): Nadmiar - przekroczona liczba blokow MAX=3072\n"});
}

TEST_F(RegistryTest, AddFindAndLimit) {
  // No block is written here, so the counter is set by hand: a new entry takes its current value
  // as the address.
  PREKOMPIL_GlobalLicz = 0x120;
  EXPECT_EQ(OPT_AddObiekt("Ikona"), 1);
  PREKOMPIL_GlobalLicz = 0x200;
  EXPECT_EQ(OPT_AddObiekt("ikona"), 1);  // letter case counts
  EXPECT_EQ(OPT_AddObiekt("Ikona"), 0);
  EXPECT_EQ(OPT_ObiektAdres, 0x120u);
  EXPECT_EQ(OPT_FindObiekt("ikona"), 1);
  EXPECT_EQ(OPT_ObiektAdres, 0x200u);
  EXPECT_EQ(OPT_FindObiekt("Ikon"), 0);  // whole names only
  EXPECT_EQ(OPT_FindObiekt("Ikonaa"), 0);
  EXPECT_EQ(OPT_ObiektAdres, 0u);
  const std::string name31(31, 'x');
  EXPECT_EQ(OPT_AddObiekt(name31.c_str()), 1);
  EXPECT_EQ(OPT_FindObiekt(std::string(30, 'x').c_str()), 0);
  EXPECT_EQ(OPT_FindObiekt(name31.c_str()), 1);

  // Three names are registered by now, so the loop adds N3 to N3071 and fills the table exactly.
  for (int i = OPT_LicznikObitow; i < OPT_MAX_OBIEKTOW; ++i) {
    PREKOMPIL_GlobalLicz = static_cast<std::uint32_t>(i * 16);
    ASSERT_EQ(OPT_AddObiekt(("N" + std::to_string(i)).c_str()), 1) << i;
  }
  EXPECT_EQ(OPT_LicznikObitow, 3072);
  EXPECT_EQ(OPT_AddObiekt("Nowa"), 0);
  EXPECT_EQ(OPT_ObiektAdres, 0u);
  // Add returns 0 both for a known name and for a full table. OPT_ObiektAdres tells them apart:
  // the stored address here, 0 for "Nowa" above.
  EXPECT_EQ(OPT_AddObiekt("N3071"), 0);
  EXPECT_EQ(OPT_ObiektAdres, 3071u * 16u);
  EXPECT_EQ(OPT_LicznikObitow, 3072);
}

// Entry numbers stand for the same name within one generation; emptying or
// cutting the table starts a new one.
TEST_F(RegistryTest, EntryNumbersAndGenerations) {
  OPT_AddObiekt("A");
  OPT_AddObiekt("B");
  // A marker value that no entry holds; it must survive the three OPT_Numer calls, found or not.
  OPT_ObiektAdres = 0x55;
  EXPECT_EQ(OPT_Numer("B"), 1);
  EXPECT_EQ(OPT_Numer("A"), 0);
  EXPECT_EQ(OPT_Numer("C"), -1);
  EXPECT_EQ(OPT_ObiektAdres, 0x55u);  // not a lookup result

  const std::uint32_t first = OPT_Pokolenie();
  OPT_AddObiekt("C");
  EXPECT_EQ(OPT_Pokolenie(), first);
  // Only the count is changed, so the next OPT_Pokolenie has to notice by itself that entries are
  // gone. "B", entry 1, is then outside the table and no longer found.
  OPT_LicznikObitow = 1;  // cut behind the registry's back
  const std::uint32_t cut = OPT_Pokolenie();
  EXPECT_NE(cut, first);
  EXPECT_EQ(OPT_Numer("B"), -1);
  OPT_Reset();
  EXPECT_NE(OPT_Pokolenie(), cut);
  EXPECT_NE(OPT_Pokolenie(), 0u);
}

TEST_F(RegistryTest, EmptiedWhenAPassOpens) {
  PREKOMPIL_KonwertOpen("projekt.pre", 0);
  const Bytes data(16, 1);
  PREKOMPIL_Konwert(data.data(), 16, "X");
  PREKOMPIL_Konwert(data.data(), 16, "Y");
  const std::uint32_t generation = OPT_Pokolenie();
  PREKOMPIL_KonwertClose();
  PREKOMPIL_KonwertOpen("projekt.pre", 0);
  EXPECT_NE(OPT_Pokolenie(), generation);
  EXPECT_EQ(OPT_LicznikObitow, 0);
  EXPECT_EQ(OPT_FindObiekt("X"), 0);
  EXPECT_EQ(OPT_AddObiekt("Y"), 1);
  // Y was at 16 in the first pass. Registered again before any block is written, it takes the
  // reset counter, 0.
  EXPECT_EQ(OPT_ObiektAdres, 0u);
  PREKOMPIL_KonwertClose();
}

}  // namespace

// A pass opened without a file name writes nothing and places every block
// where the writing pass does, across 64 KiB pages and with short last
// records.
TEST_F(HexWriterTest, APassThatWritesNothingPlacesBlocksAsTheWritingPassDoes) {
  struct Place {
    std::uint32_t adres, licz, pozycja;
    std::uint16_t ext;
  };
  // The sizes cover a whole number of records, short last records, a repeated name, an empty block
  // and blocks that cross a page boundary.
  const std::vector<std::pair<const char*, unsigned long>> blocks = {
      {"a", 4096}, {"b", 70001}, {"c", 3}, {"a", 4096}, {"d", 0}, {"e", 131072}, {"f", 17}};
  auto pass = [&](const char* file) {
    std::vector<Place> places;
    PREKOMPIL_KonwertOpen(file, 1);
    EXPECT_EQ(PREKOMPIL_Zapis(), file != nullptr);
    // As large as the biggest block, since every block is taken from its start.
    const Bytes data(131072, 0xA5);
    for (const auto& [name, size] : blocks) {
      PREKOMPIL_Konwert(data.data(), size, name);
      // Taken after every block, so a difference between the passes shows at the block where it
      // begins and not only in the final totals.
      places.push_back({PREKOMPIL_GetAdres(name), PREKOMPIL_GlobalLicz, PREKOMPIL_Adres, PREKOMPIL_AdresExt});
    }
    if (file) PREKOMPIL_KonwertClose();
    return places;
  };
  const std::vector<Place> written = pass("projekt.hex");
  const std::vector<Place> counted = pass(nullptr);
  ASSERT_EQ(written.size(), counted.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(blocks[i].first);
    EXPECT_EQ(counted[i].adres, written[i].adres);
    EXPECT_EQ(counted[i].licz, written[i].licz);
    EXPECT_EQ(counted[i].pozycja, written[i].pozycja);
    EXPECT_EQ(counted[i].ext, written[i].ext);
  }
  // The sum is 205232 bytes, and 205232 / 65536 rounds down to 3, the number of the fourth page
  // counted from 0.
  EXPECT_EQ(written.back().ext, 3);  // 4096 + 70016 + 16 + 131072 + 32 bytes span four pages
}
