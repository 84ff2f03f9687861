// Project file reader: the twelve lines of "projekt.txt" into the 112-byte
// project record, limits, the serial speed table and the reader's messages.
#include "source/projekt.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

using Strings = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

const Strings kGood = {
    "ID=5",         "NAZWA=Panel testowy", "WERSJA=v1.2",         "PASS1=1111", "PASS2=2222",
    "PASS3=9999",   "KOLOR_TLO=255,0,0",   "KOLOR_SYS=0,128,255", "EKRANY=0",   "STER=0",
    "COM_DATA=8e1", "COM_V=19200",
};

std::string join(const Strings& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

class ProjektTest : public vxctest::TempDirTest {
 protected:
  // Writes `lines` as "projekt.txt" and reads it with the given pass's flags.
  int read(const Strings& lines, int pass = 1) {
    vxctest::write_file("projekt.txt", join(lines));
    set_pass(pass);
    return ReadProjektFile("projekt.txt");
  }
  static Strings with(int index, const std::string& text) {
    Strings lines = kGood;
    lines[static_cast<std::size_t>(index)] = text;
    return lines;
  }
  static Bytes record() {
    const auto* p = reinterpret_cast<const unsigned char*>(&MyProjekt);
    return Bytes(p, p + sizeof MyProjekt);
  }
  static unsigned u16(int offset) { return record()[offset] | record()[offset + 1] << 8; }
};

void put16(Bytes& b, int at, unsigned v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}

TEST_F(ProjektTest, TwelveLinesFillTheRecord) {
  MyProjekt.adres_tab_ekranow = 0x11223344;  // the driver's fields are never touched
  MyProjekt.adres_tab_ster = 0x55667788;
  Strings lines = kGood;
  lines.push_back("cokolwiek, nawet ID=7");  // a 13th line is ignored
  EXPECT_EQ(read(lines), 1);

  Bytes want(112, 0);
  put16(want, 0, 5);
  std::memcpy(&want[2], "Panel testowy", 13);
  std::memcpy(&want[19], "v1.2", 4);
  put16(want, 36, 700);
  put16(want, 38, 64);
  put16(want, 40, 48);
  put16(want, 42, 56);
  put16(want, 44, 8);
  put16(want, 46, 4095);
  put16(want, 48, 1023);
  want[50] = 0, want[51] = 0, want[52] = 255;    // background: blue, green, red
  want[53] = 255, want[54] = 128, want[55] = 0;  // system colour
  put16(want, 60, 0x3344), put16(want, 62, 0x1122);
  put16(want, 68, 0x7788), put16(want, 70, 0x5566);
  put16(want, 74, 4);  // 19200
  put16(want, 76, 1);  // 8e1
  put16(want, 78, 1111);
  put16(want, 80, 2222);
  put16(want, 82, 9999);
  EXPECT_EQ(record(), want);
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(warnings().empty());
  EXPECT_EQ(console(), "----------------------------------\nOpen PROJEKT projekt.txt\n\n");
}

TEST_F(ProjektTest, LayoutPassPrintsAndRecordsNothing) {
  EXPECT_EQ(read(with(4, "PASS2=10000"), 0), 1);
  EXPECT_EQ(u16(80), 0u);
  EXPECT_EQ(KOMPIL_Warning, 1);
  EXPECT_EQ(console(), "");
  EXPECT_TRUE(warnings().empty());
}

struct LimitCase {
  int line;
  const char* text;
  int offset;  // of the 16-bit field in the record
  unsigned value;
  std::string warning;  // "" for none
};

TEST_F(ProjektTest, LimitsAndCodes) {
  const std::string pass = " - niepoprawna wartosc parametru - PASS=0...9999\n";
  const LimitCase cases[] = {
      {3, "PASS1=9999", 78, 9999, ""},
      {3, "PASS1=10000", 78, 0, "WARNING(Projekt, linia=4): projekt.txt" + pass},
      {4, "PASS2=-1", 80, 0, "WARNING(Projekt, linia=5): projekt.txt" + pass},
      {5, "PASS3=0", 82, 0, ""},
      {5, "PASS3=65535", 82, 0, "WARNING(Projekt, linia=6): projekt.txt" + pass},
      {8, "EKRANY=64", 56, 64, ""},
      {8, "EKRANY=65", 56, 64, "WARNING(Projekt, linia=9): projekt.txt - przekroczona liczba ekranow - EKRANY<64\n"},
      {8, "EKRANY=300", 56, 64, "WARNING(Projekt, linia=9): projekt.txt - przekroczona liczba ekranow - EKRANY<64\n"},
      {8, "EKRANY=-1", 56, 0, ""},
      {9, "STER=8", 64, 8, ""},
      {9, "STER=9", 64, 8, "WARNING(Projekt, linia=10): projekt.txt - przekroczona liczba sterownikow - STER<8\n"},
      {9, "STER=-3", 64, 0, ""},
      {9, "MAXSTER=3", 64, 3, ""},
      {9, "STER=70000", 64, 8, "WARNING(Projekt, linia=10): projekt.txt - przekroczona liczba sterownikow - STER<8\n"},
      {10, "COM_DATA=8n1", 76, 0, ""},
      {10, "COM_DATA=8o1", 76, 2, ""},
      {11, "COM_V=1200", 74, 0, ""},
      {11, "COM_V=2400", 74, 1, ""},
      {11, "COM_V=4800", 74, 2, ""},
      {11, "COM_V=9600", 74, 3, ""},
      {11, "COM_V=38400", 74, 5, ""},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.text);
    KOMPIL_ResetAll();
    EXPECT_EQ(read(with(c.line, c.text)), 1);
    EXPECT_EQ(u16(c.offset), c.value);
    EXPECT_EQ(warnings(), c.warning.empty() ? Strings{} : Strings{c.warning});
    EXPECT_EQ(KOMPIL_Warning, c.warning.empty() ? 0 : 1);
    EXPECT_TRUE(errors().empty());
  }
}

TEST_F(ProjektTest, UnknownSpeedStopsTheEmissionPassOnly) {
  Strings lines = with(11, "COM_V=57600");
  EXPECT_EQ(read(lines, 0), 1);
  EXPECT_EQ(u16(74), 3u);
  EXPECT_EQ(u16(36), 700u);
  EXPECT_TRUE(errors().empty());

  KOMPIL_ResetAll();
  EXPECT_EQ(read(lines, 1), 0);
  EXPECT_EQ(u16(74), 3u);
  EXPECT_EQ(u16(36), 0u);  // the fixed values come only with a complete read
  EXPECT_EQ(errors(), Strings{"ERROR(Projekt, linia=12): projekt.txt - nieprawidlowa predkosc COM COM_V=1200, "
                              "2400, 4800, 9600, 19200, 38400 \n"});
}

TEST_F(ProjektTest, ElevenLinesAreTooFew) {
  Strings lines(kGood.begin(), kGood.end() - 1);
  EXPECT_EQ(read(lines), 0);
  EXPECT_EQ(u16(36), 0u);
  EXPECT_EQ(errors(), Strings{"ERROR(Projekt, linia=12): projekt.txt - brak parametrow w pliku projekt.txt\n"});
  EXPECT_EQ(console(), "----------------------------------\nOpen PROJEKT projekt.txt\n\n");

  // An overlong line ends the reading like the end of the file.
  KOMPIL_ResetAll();
  lines = with(4, "PASS2=" + std::string(1018, '1'));
  EXPECT_EQ(read(lines), 0);
  EXPECT_EQ(errors(), Strings{"ERROR(Projekt, linia=5): projekt.txt - brak parametrow w pliku projekt.txt\n"});

  KOMPIL_ResetAll();
  EXPECT_EQ(read({}), 0);
  EXPECT_EQ(errors(), Strings{"ERROR(Projekt, linia=1): projekt.txt - brak parametrow w pliku projekt.txt\n"});
}

TEST_F(ProjektTest, MissingFile) {
  set_pass(1);
  EXPECT_EQ(ReadProjektFile("projekt.txt"), 0);
  EXPECT_EQ(errors(), Strings{"ERROR(Projekt, linia=1): nie udalo sie otworzyc pliku projekt.txt\n"});
  EXPECT_EQ(console(),
            "----------------------------------\nOpen PROJEKT projekt.txt\n\n----------------------------------\n");
}

TEST_F(ProjektTest, ParserMessagesUseTheScreenFormWithTheLineIndex) {
  KOMPIL_NrEkranu = 2;  // whatever the screen context last held
  KOMPIL_NrLiniPlikuEkranu = 33;
  Strings lines = kGood;
  lines[0] = "ID=abc";
  lines[1] = "NAZWA=" + std::string(20, 'n');
  lines[6] = "KOLOR_TLO=1,2";
  EXPECT_EQ(read(lines), 1);  // reading goes on; the report fails the compile
  EXPECT_EQ(errors(), (Strings{
                          "ERROR(ekran=2, linia=33): projekt.txt (L=0) - niepoprawny argument abc - wymagana liczba "
                          "calkowita\n",
                          "ERROR(ekran=2, linia=33): projekt.txt (L=6) - nieprawidlowa definicja koloru\n",
                      }));
  EXPECT_EQ(warnings(), Strings{"WARNING(ekran=2, linia=33): projekt.txt (L=1) - zbyt dluga nazwa MAX=16\n"});
  EXPECT_EQ(std::string(MyProjekt.nazwa), std::string(16, 'n'));
  EXPECT_EQ(std::string(MyProjekt.wersja), "v1.2");
  EXPECT_EQ(MyProjekt.id, 0);
  EXPECT_EQ(record()[50], 0);  // the old colour, zero at start
}

TEST_F(ProjektTest, ANumberLineWithoutItsNumberTakesThePreviousOne) {
  // The numbers go through one variable that starts at 0 for each file.
  Strings lines = kGood;
  lines[0] = "NR=5";  // no key: the start value 0
  lines[5] = "PASS3=7";
  lines[8] = "EKRANY=3x";   // malformed: keeps 7 in the emission pass
  lines[9] = "STEROWNIKI";  // no key: keeps 7
  EXPECT_EQ(read(lines), 1);
  EXPECT_EQ(MyProjekt.id, 0);
  EXPECT_EQ(MyProjekt.ekrany, 7);
  EXPECT_EQ(MyProjekt.sterowniki, 7);
  EXPECT_EQ(errors().size(), 3u);

  KOMPIL_ResetAll();
  lines[11] = "COM_V";  // the value of STER= (7) is no speed
  EXPECT_EQ(read(lines), 0);
  EXPECT_EQ(MyProjekt.com_v, 3);
  EXPECT_EQ(errors().back(),
            "ERROR(Projekt, linia=12): projekt.txt - nieprawidlowa predkosc COM COM_V=1200, 2400, "
            "4800, 9600, 19200, 38400 \n");

  // A count carried over from a password line is still held to its limit.
  KOMPIL_ResetAll();
  lines = kGood;
  lines[8] = "EKRANY";
  EXPECT_EQ(read(lines, 0), 1);
  EXPECT_EQ(MyProjekt.ekrany, 64);
  EXPECT_EQ(MyProjekt.pass3, 9999);

  // A number that was cut goes on as cut: a password replaced by 0 gives 0
  // screens to a line without its number, not 10000 held to 64, and a
  // count held to its limit, or a negative one stored as 0, goes on as that.
  struct Case {
    int at;
    const char* line;
    int ekrany, sterowniki;
  };
  for (const Case& k : {Case{5, "PASS3=10000", 0, 0}, Case{5, "PASS3=-1", 0, 0}, Case{5, "PASS3=9999", 64, 8},
                        Case{8, "EKRANY=100", 64, 8}, Case{8, "EKRANY=-5", 0, 0}}) {
    SCOPED_TRACE(k.line);
    KOMPIL_ResetAll();
    lines = kGood;
    lines[static_cast<std::size_t>(k.at)] = k.line;
    if (k.at < 8) lines[8] = "EKRANY";
    lines[9] = "STER";
    EXPECT_EQ(read(lines, 0), 1);
    EXPECT_EQ(MyProjekt.ekrany, k.ekrany);
    EXPECT_EQ(MyProjekt.sterowniki, k.sterowniki);
  }
}

TEST_F(ProjektTest, EachFileStartsItsNumbersAtZero) {
  EXPECT_EQ(read(kGood), 1);
  EXPECT_EQ(MyProjekt.id, 5);
  EXPECT_EQ(read(with(0, "ID")), 1);
  EXPECT_EQ(MyProjekt.id, 0);
}

}  // namespace
