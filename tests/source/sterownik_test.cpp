/*
 * Checks the reader of the controller files "ster0.txt" and up, from text lines to the 28-byte
 * records of the panel's table. The table-driven cases write one file, read it with the emission
 * pass's flags and compare the global MySterownik, its copy in MySterownikTab and the recorded
 * messages. The next tests read one or two files directly and show what passes from one read to
 * the next. Two tests then run the whole compiler on a fixture with three controllers and look at
 * its output files and exit status. The last test needs no files and converts register words to
 * numbers and back.
 */
#include "source/sterownik.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "casename.h"
#include "testutil.h"

namespace {

using vxctest::write_file;

// A complete "com" controller; each case replaces, drops or adds lines.
const std::vector<std::string> kBase = {"SL_ADR=1",   "SL_DFORMAT=zm", "SL_DADR=100",    "SL_DSIZE=10", "SL_FADR=1000",
                                        "SL_FSIZE=16", "ADR_STATUS=100", "MAG=com", "TOUT=500"};

// The keys of `zmiany` count from 0 while the messages count lines from 1, so an entry at 3 shows
// up as "linia=4". Keys must stay below `linie`, as the index is not checked; a tenth line such as
// IP= is appended by the caller instead.
std::string plik(const std::map<int, std::string>& zmiany, int linie = 9) {
  std::vector<std::string> l = kBase;
  l.resize(static_cast<std::size_t>(linie));
  for (const auto& [i, t] : zmiany) l[static_cast<std::size_t>(i)] = t;
  std::string text;
  for (const std::string& s : l) text += s + "\n";
  return text;
}

// The numbers of the record, by default those of kBase.
struct Pola {
  // A case names just the fields that differ from kBase, in the order declared here, as designated
  // initializers demand. Changing a value in kBase means changing its default here too.
  int sl_adr = 1, dadr = 100, dsize = 10, fadr = 1000, fsize = 16, status = 100, tout = 500;
  bool operator==(const Pola&) const = default;
};

// Leaves out the data format, the medium and the IP address; ComAfterLanKeepsTheIpAddress compares
// those separately.
Pola pola(const MySterownikRec& s) {
  return {s.sl_adr, s.sl_dadr, s.sl_dsize, s.sl_fadr, s.sl_fsize, s.adr_status, s.tout};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Pola;
// without it a failed comparison would print raw bytes.
void PrintTo(const Pola& p, std::ostream* os) {
  *os << "{adr " << p.sl_adr << ", dane " << p.dadr << "+" << p.dsize << ", flagi " << p.fadr << "+" << p.fsize
      << ", status " << p.status << ", tout " << p.tout << "}";
}

// `text` is the whole file. Both message lists are compared in full and in order, so an empty list
// means that nothing may be reported.
struct SterCase {
  const char* what;
  std::string text;
  int result;
  Pola record;  // MySterownik after the read, also when it was refused
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

// The prefixes stop before the line number, which each case supplies. Messages from the shared
// parameter parsers have the "ekran=" form instead and are written out in the cases.
const std::string W = "WARNING(sterownik=0, linia=";
const std::string E = "ERROR(sterownik=0, linia=";

// Built at start-up from kBase, W and E, so it has to stand below them. The base file has data
// registers 100 to 109 and flags from 1000. A case that enlarges the data must move the flags: 100
// + 4095 reaches past 1000, hence SL_FADR=5000. If the flags start inside the data, the data is
// cut: 0+200 with flags at 100 leaves 100. If they start at or below it, the flags are cut: 50+60
// before 100 leaves 50. A refused status ends the read, so tout stays 0.
const SterCase kCases[] = {
    {"com without IP= is complete", plik({}), 1, Pola{}, {}, {}},
    {"lan needs its IP= line", plik({{7, "MAG=lan"}}), 0, Pola{}, {E + "10): ster0.txt - brak parametrow w pliku ster0.txt\n"}, {}},
    {"lines after the tenth are ignored", plik({{7, "MAG=lan"}}) + "IP=10.0.0.1\nSL_ADR=7\nsmieci\n", 1, Pola{}, {}, {}},
    {"an empty file names the file", "", 0, Pola{0, 0, 0, 0, 0, 0, 0},
     {E + "1): ster0.txt - brak parametrow w pliku ster0.txt\n"}, {}},
    {"SL_ADR keeps its low byte", plik({{0, "SL_ADR=300"}}), 1, Pola{.sl_adr = 44}, {}, {}},
    {"SL_ADR=-1", plik({{0, "SL_ADR=-1"}}), 1, Pola{.sl_adr = 255}, {}, {}},
    {"data size above 4095", plik({{3, "SL_DSIZE=5000"}, {4, "SL_FADR=5000"}}), 1,
     Pola{.dsize = 4095, .fadr = 5000}, {}, {W + "4): ster0.txt - przekroczony rozmiar danych - SL_DSIZE<4095\n"}},
    {"negative data size", plik({{3, "SL_DSIZE=-1"}, {4, "SL_FADR=5000"}}), 1, Pola{.dsize = 4095, .fadr = 5000},
     {}, {W + "4): ster0.txt - przekroczony rozmiar danych - SL_DSIZE<4095\n"}},
    {"flag count above 1023", plik({{5, "SL_FSIZE=2000"}}), 1, Pola{.fsize = 1023}, {},
     {W + "6): ster0.txt - przekroczony rozmiar danych - SL_FSIZE<1023\n"}},
    {"touching areas keep their size", plik({{2, "SL_DADR=0"}, {3, "SL_DSIZE=100"}, {4, "SL_FADR=100"}, {6, "ADR_STATUS=99"}}),
     1, Pola{.dadr = 0, .dsize = 100, .fadr = 100, .status = 99}, {},
     {W + "6): ster0.txt - nachodzace se obszary danych \n"}},
    {"overlap cuts the data area, status then outside",
     plik({{2, "SL_DADR=0"}, {3, "SL_DSIZE=200"}, {4, "SL_FADR=100"}, {6, "ADR_STATUS=150"}}), 0,
     Pola{.dadr = 0, .dsize = 100, .fadr = 100, .status = 0, .tout = 0},
     {E + "7): ster0.txt - niepoprawny adres rejestru 150 ?   0 < ADR < 100\n"},
     {W + "6): ster0.txt - nachodzace se obszary danych \n"}},
    {"a flag area below the data area is cut", plik({{4, "SL_FADR=50"}, {5, "SL_FSIZE=60"}}), 1,
     Pola{.fadr = 50, .fsize = 50}, {}, {W + "6): ster0.txt - nachodzace se obszary danych \n"}},
    {"flags touching the data area from below", plik({{4, "SL_FADR=90"}, {5, "SL_FSIZE=10"}}), 1,
     Pola{.fadr = 90, .fsize = 10}, {}, {W + "6): ster0.txt - nachodzace se obszary danych \n"}},
    {"equal starts leave no flags", plik({{4, "SL_FADR=100"}}), 1, Pola{.fadr = 100, .fsize = 0}, {},
     {W + "6): ster0.txt - nachodzace se obszary danych \n"}},
    {"status at the last register", plik({{6, "ADR_STATUS=109"}}), 1, Pola{.status = 109}, {}, {}},
    {"status below the data area", plik({{6, "ADR_STATUS=99"}}), 0, Pola{.status = 0, .tout = 0},
     {E + "7): ster0.txt - niepoprawny adres rejestru 99 ?   100 < ADR < 110\n"}, {}},
    {"status one past the data area", plik({{6, "ADR_STATUS=110"}}), 0, Pola{.status = 0, .tout = 0},
     {E + "7): ster0.txt - niepoprawny adres rejestru 110 ?   100 < ADR < 110\n"}, {}},
    {"status is signed", plik({{2, "SL_DADR=40000"}, {4, "SL_FADR=1"}, {5, "SL_FSIZE=1"}, {6, "ADR_STATUS=40000"}}), 0,
     Pola{.dadr = 40000, .fadr = 1, .fsize = 1, .status = 0, .tout = 0},
     {E + "7): ster0.txt - niepoprawny adres rejestru -25536 ?   40000 < ADR < 40010\n"}, {}},
    {"time-out above 10000", plik({{8, "TOUT=20000"}}), 1, Pola{.tout = 10000}, {}, {}},
    {"negative time-out", plik({{8, "TOUT=-5"}}), 1, Pola{.tout = -5}, {}, {}},
    // A number line without its key or its integer leaves the number of the
    // line before; the status check then uses the size so stored.
    {"SL_DSIZE without its key", plik({{3, "SL_SIZE=10"}, {6, "ADR_STATUS=199"}}), 1,
     Pola{.dsize = 100, .status = 199}, {"ERROR(ekran=0, linia=0): ster0.txt (L=3) - brak definicji SL_DSIZE=\n"},
     {}},
    {"SL_DSIZE not an integer", plik({{3, "SL_DSIZE=1.5"}, {6, "ADR_STATUS=200"}}), 0,
     Pola{.dsize = 100, .status = 0, .tout = 0},
     {"ERROR(ekran=0, linia=0): ster0.txt (L=3) - niepoprawny argument 1.5 - wymagana liczba calkowita\n",
      E + "7): ster0.txt - niepoprawny adres rejestru 200 ?   100 < ADR < 200\n"},
     {}},
};

class SterTest : public vxctest::TempDirTest, public ::testing::WithParamInterface<SterCase> {};

// Runs once for each entry of kCases; entry 0 of the table is the target because
// KOMPIL_IdSterownika is 0 here.
TEST_P(SterTest, ReadsTheControllerFile) {
  const SterCase& c = GetParam();
  write_file("ster0.txt", c.text);
  set_pass(1);
  const int result = ReadSterownikFile("ster0.txt");
  EXPECT_EQ(result, c.result);
  // Fields the case does not reach stay zero: the record starts cleared.
  EXPECT_EQ(pola(MySterownik), c.record);
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(warnings(), c.warnings);
  // A successful read copies the record into the table byte for byte; a refused one leaves the
  // entry all zero, although MySterownik already holds the fields read before the error.
  MySterownikRec zero{};
  const MySterownikRec& entry = MySterownikTab[0];
  EXPECT_EQ(std::memcmp(&entry, c.result ? &MySterownik : &zero, sizeof entry), 0) << "table entry";
  EXPECT_EQ(KOMPIL_Warning, 0) << "the reader's clamps are not counted";
}

// Test names must be unique and free of blanks and punctuation, so the case's text goes through
// case_name together with its index.
INSTANTIATE_TEST_SUITE_P(Ster, SterTest, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return vxctest::case_name(i.index, i.param.what); });

using SterRecordTest = vxctest::TempDirTest;

// Fields that a file leaves out keep those of the controller read before.
TEST_F(SterRecordTest, ComAfterLanKeepsTheIpAddress) {
  // MAG=lan calls for a tenth line, which is added behind the nine that plik returns.
  write_file("ster0.txt", plik({{7, "MAG=lan"}}) + "IP=192.168.1.10\n");
  write_file("ster1.txt", plik({{0, "SL_ADR=2"}}));
  set_pass(1);
  KOMPIL_IdSterownika = 0;
  ASSERT_EQ(ReadSterownikFile("ster0.txt"), 1);
  // KOMPIL_IdSterownika picks the table entry, KOMPIL_NrSterownika the number shown in messages.
  KOMPIL_NrSterownika = KOMPIL_IdSterownika = 1;
  ASSERT_EQ(ReadSterownikFile("ster1.txt"), 1);
  const MySterownikRec& s = MySterownikTab[1];
  EXPECT_EQ(s.sl_adr, 2);
  EXPECT_EQ(s.mag, 0);
  EXPECT_EQ(s.sl_dformat, 1);
  // The second file has no IP= line, so these four bytes can only come from MySterownik, which is
  // not cleared between two reads.
  EXPECT_EQ(std::vector<int>(s.ip, s.ip + 4), (std::vector<int>{192, 168, 1, 10}));
  EXPECT_TRUE(errors().empty());
}

// The number that a line without its key leaves is that of the file's own
// previous line, 0 on the first line.
TEST_F(SterRecordTest, EachFileStartsItsNumberAtZero) {
  write_file("ster0.txt", plik({}));
  // ster0 ends with TOUT=500. If that number were carried over, the low byte 244 would be stored
  // here instead of 0.
  write_file("ster1.txt", plik({{0, "ADRES=2"}}));
  ASSERT_EQ(ReadSterownikFile("ster0.txt"), 1);
  KOMPIL_IdSterownika = 1;
  ASSERT_EQ(ReadSterownikFile("ster1.txt"), 1);
  EXPECT_EQ(MySterownikTab[1].sl_adr, 0);
}

TEST_F(SterRecordTest, MissingFileIsReportedAtLineOne) {
  KOMPIL_NrSterownika = 3;
  set_pass(1);
  EXPECT_EQ(ReadSterownikFile("ster3.txt"), 0);
  EXPECT_EQ(errors(), std::vector<std::string>{"ERROR(sterownik=3, linia=1): nie udalo sie otworzyc pliku ster3.txt\n"});
  EXPECT_EQ(console(), std::string(LINE_DASHES) + "\nOpen STEROWNIK ster3.txt\n\n" + LINE_DASHES + "\n");
}

// Three controllers and no screens: the table the panel reads, byte for byte.
class ControllersProject : public vxctest::TempDirTest {};

// Fills the record up to its 28 bytes with zeros, so the callers list bytes just up to the last
// one of interest.
std::vector<unsigned char> rekord(std::vector<unsigned char> head) {
  head.resize(28, 0);
  return head;
}

TEST_F(ControllersProject, TabSterHoldsTheThreeRecords) {
  vxctest::copy_fixture("controllers3", dir_);
  const vxctest::RunResult r = vxctest::run_vxc(dir_);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string adresy = vxctest::read_file(dir_ / "adresy.h");
  // The image starts at 0x1000 and the 112-byte project record takes 0x70, which puts the table at
  // 0x1070. Three records of 28 bytes are 84, padded to 96 (0x60), so the next table follows at
  // 0x10D0.
  EXPECT_NE(adresy.find("#define EXT_TabSter 0x00001070\n"), std::string::npos) << adresy;
  EXPECT_NE(adresy.find("#define EXT_TabEkranow 0x000010D0\n"), std::string::npos) << adresy;  // 84 bytes padded to 96

  // Two-byte fields stand low byte first. In ster1, FF 0F is the size 4095, 10 27 the time-out
  // 10000, and C6 10 the status address 4294, the last register of an area that starts at 200.
  std::vector<unsigned char> expected;
  // ster0: com, 9 lines; its IP is that of MySterownik at the start of the
  // layout pass, whose table is the one emitted.
  auto r0 = rekord({0x01, 0x00, 0x00, 0x00, 0x64, 0x00, 0xE8, 0x03, 0x40, 0x00, 0x0A, 0x00, 0xF4, 0x01, 0x00});
  // ster1: lan; SL_ADR 300 -> 44, sizes clamped to 4095 and 1023, the flags
  // below the data cut to 100, TOUT to 10000.
  auto r1 = rekord({0x2C, 0x01, 0xC8, 0x00, 0xFF, 0x0F, 0x64, 0x00, 0x64, 0x00, 0xC6, 0x10, 0x10, 0x27, 0x01, 0xC0,
                    0xA8, 0x01, 0x0A});
  // ster2: com after lan keeps 192.168.1.10; SL_ADR -1 -> 255, TOUT -5.
  auto r2 = rekord({0xFF, 0x00, 0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x10, 0x00, 0x63, 0x00, 0xFB, 0xFF, 0x00, 0xC0,
                    0xA8, 0x01, 0x0A});
  for (const auto* rec : {&r0, &r1, &r2}) expected.insert(expected.end(), rec->begin(), rec->end());

  const std::vector<unsigned char> bin = vxctest::read_bytes(dir_ / "kavon.bin");
  const std::size_t at = 0x1070 - 0x1000;
  // Has to be an ASSERT: with a shorter image the iterators below would run past its end.
  ASSERT_GE(bin.size(), at + 96);
  EXPECT_EQ(std::vector<unsigned char>(bin.begin() + at, bin.begin() + at + 84), expected);
  EXPECT_EQ(std::vector<unsigned char>(bin.begin() + at + 84, bin.begin() + at + 96), std::vector<unsigned char>(12, 0));

  // ster1 gives three warnings and ster2 one. The changes to SL_ADR and TOUT are silent, and the
  // total of 4 also shows that the two passes do not report a warning twice.
  for (const char* w : {"WARNING(sterownik=1, linia=4): ster1.txt - przekroczony rozmiar danych - SL_DSIZE<4095\n",
                        "WARNING(sterownik=1, linia=6): ster1.txt - przekroczony rozmiar danych - SL_FSIZE<1023\n",
                        "WARNING(sterownik=1, linia=6): ster1.txt - nachodzace se obszary danych \n",
                        "WARNING(sterownik=2, linia=6): ster2.txt - nachodzace se obszary danych \n"})
    EXPECT_NE(r.out.find(w), std::string::npos) << w;
  EXPECT_NE(r.out.find("WARNING=4\nERROR=0\n"), std::string::npos) << r.out;
}

// A file that cannot be opened does not stop the run, so later controllers still get their
// messages, but the error sets exit status 1 and no projekt.hex is left.
TEST_F(ControllersProject, MissingFileFailsButTheNextIsRead) {
  vxctest::copy_fixture("controllers3", dir_);
  std::filesystem::remove(dir_ / "ster1.txt");
  const vxctest::RunResult r = vxctest::run_vxc(dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ERROR=1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ERROR(sterownik=1, linia=1): nie udalo sie otworzyc pliku ster1.txt\n"), std::string::npos)
      << r.out;
  // ster2.txt was still read: its own warning is there.
  EXPECT_NE(r.out.find("Open STEROWNIK ster2.txt"), std::string::npos);
  EXPECT_NE(r.out.find("WARNING(sterownik=2, linia=6): ster2.txt - nachodzace se obszary danych \n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "projekt.hex"));
}

// A register's bits and the number they hold, in both data formats, on both
// sides of each edge; the sign-and-magnitude negative zero holds 0 and is
// never written.
TEST(SterownikWartosc, BitsAndNumbersByDataFormat) {
  struct Case {
    std::uint8_t format;
    std::uint16_t word;
    int number;
  };
  // Two's complement takes 65536 from words with the top bit set: 0xFFFB is 65531 - 65536 = -5. In
  // the other format the top bit is just the sign and the low 15 bits the size, so 0x8005 is -5.
  const Case cases[] = {
      {STER_FORMAT_U2, 0x0000, 0},      {STER_FORMAT_U2, 0x7FFF, 32767}, {STER_FORMAT_U2, 0x8000, -32768},
      {STER_FORMAT_U2, 0x8001, -32767}, {STER_FORMAT_U2, 0xFFFF, -1},    {STER_FORMAT_U2, 0xFFFB, -5},
      {STER_FORMAT_ZM, 0x0000, 0},      {STER_FORMAT_ZM, 0x7FFF, 32767}, {STER_FORMAT_ZM, 0x8001, -1},
      {STER_FORMAT_ZM, 0x8005, -5},     {STER_FORMAT_ZM, 0xFFFF, -32767},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.format) + ": " + std::to_string(k.word));
    EXPECT_EQ(STER_Liczba(k.format, k.word), k.number);
    // A start value that no case expects shows that the word was really written, also where the
    // result is 0.
    std::uint16_t w = 0x1234;
    ASSERT_TRUE(STER_Slowo(k.format, k.number, w));
    EXPECT_EQ(w, k.word);
  }
  EXPECT_EQ(STER_Liczba(STER_FORMAT_ZM, 0x8000), 0);  // negative zero
  std::uint16_t w = 0x1234;
  EXPECT_TRUE(STER_Slowo(STER_FORMAT_ZM, 0, w));
  EXPECT_EQ(w, 0x0000);
  // Past the ends: no bits, and the word stays as it was.
  struct Out {
    std::uint8_t format;
    long number;
  };
  // Formats 2 and 255 are refused whatever the number, whereas reading with an unknown format
  // still gives a result.
  for (const Out& k : {Out{STER_FORMAT_U2, -32769}, Out{STER_FORMAT_U2, 32768}, Out{STER_FORMAT_ZM, -32768},
                       Out{STER_FORMAT_ZM, 32768}, Out{2, 0}, Out{255, 5}}) {
    w = 0x1234;
    EXPECT_FALSE(STER_Slowo(k.format, k.number, w)) << int{k.format} << ": " << k.number;
    EXPECT_EQ(w, 0x1234);
  }
  // Sign and magnitude has one negative number fewer, since 0x8000 is taken by the negative zero.
  EXPECT_EQ(STER_Najmniejsza(STER_FORMAT_U2), -32768);
  EXPECT_EQ(STER_Najmniejsza(STER_FORMAT_ZM), -32767);
  // A code the compiler never stores reads as its default, two's complement.
  EXPECT_EQ(STER_Liczba(7, 0xFFFF), -1);
  // Every word reads back to itself but the negative zero.
  for (const std::uint8_t f : {STER_FORMAT_U2, STER_FORMAT_ZM})
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
      // 0x8000 reads as 0, which is written back as 0x0000, so this one word cannot make the round
      // trip.
      if (f == STER_FORMAT_ZM && word == 0x8000) continue;
      std::uint16_t back = 0;
      ASSERT_TRUE(STER_Slowo(f, STER_Liczba(f, static_cast<std::uint16_t>(word)), back)) << word;
      ASSERT_EQ(back, word);
    }
}

}  // namespace
