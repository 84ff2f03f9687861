// List files: the five readers, their limits, their format errors, the
// checks of conditional entries and the table shared between readings. Each
// reader runs in a pass of the writer as a list object's line would, and the
// image is read back.
#include "lists/listy.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "binding/com.h"
#include "image/hexwriter.h"
#include "lists/bmpfile.h"
#include "source/projekt.h"
#include "source/sterownik.h"
#include "imagefile.h"
#include "testutil.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Strings = std::vector<std::string>;
using vxctest::write_file;

enum class Kind { BMP, TXT, TXTEdit, ICON, ALERT, DYN };

// The reader of a kind, called as its list object calls it (pictures 2 x 2).
int call(Kind k, char* line, LCDKIT_INFO_LIST* h) {
  switch (k) {
    case Kind::BMP: return GetListBMP(line, "LISTA=", h, 2, 2);
    case Kind::TXT: return GetListTXT(line, "LISTA=", h, LISTA_MAX);
    case Kind::TXTEdit: return GetListTXT(line, "LISTA=", h, LISTA_TXT_EDIT_MAX);
    case Kind::ICON: return GetListICON(line, "LISTA=", h, 2, 2);
    case Kind::ALERT: return GetListALERT(line, "LISTA=", h, LISTA_MAX);
    case Kind::DYN: return GetDynListBMP(line, "LISTA=", h, LISTA_DYN_MAX, 2, 2);
  }
  return -1;
}

std::size_t entry_size(Kind k) {
  switch (k) {
    case Kind::BMP: return 8;
    case Kind::TXT:
    case Kind::TXTEdit: return 24;
    case Kind::ICON:
    case Kind::DYN: return 12;
    case Kind::ALERT: return 38;
  }
  return 0;
}

std::string error(const std::string& text) { return "ERROR(ekran=0, linia=9): " + text; }
std::string warning(const std::string& text) { return "WARNING(ekran=0, linia=9): " + text; }

void put16(Bytes& b, unsigned v) { b.insert(b.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)}); }
void put32(Bytes& b, unsigned v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void put_text(Bytes& b, const std::string& s, std::size_t field) {
  Bytes t(field, 0);
  std::copy(s.begin(), s.end(), t.begin());
  b.insert(b.end(), t.begin(), t.end());
}

// Controller 0: registers 100 to 149, flags 1000 to 1009; controller 1:
// registers 0 to 49, flags 200 to 215. The list object is E0L1->Lista, its
// list line is line 9 of screen 0.
class ListyTest : public vxctest::TempDirTest, public vxctest::Image {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    MyProjekt.sterowniki = 2;
    MySterownikTab[0].sl_dadr = 100;
    MySterownikTab[0].sl_dsize = 50;
    MySterownikTab[0].sl_fadr = 1000;
    MySterownikTab[0].sl_fsize = 10;
    MySterownikTab[1].sl_dadr = 0;
    MySterownikTab[1].sl_dsize = 50;
    MySterownikTab[1].sl_fadr = 200;
    MySterownikTab[1].sl_fsize = 16;
    STER_UstawPanel();
    write_file("rejestry.txt", "POMPA;120\nZAWOR;1005\n");
  }

  // Reads the list "lista" (or the line given) with the reader of `k` in a
  // pass of the writer, emission by default, and loads the image.
  int read(Kind k, const std::string& line = "LISTA=lista", char pass = 1) {
    PREKOMPIL_KonwertOpen("t.hex", pass);
    begin();
    const int r = call_once(k, line);
    PREKOMPIL_KonwertClose();
    load("t.hex", ADRESY_FILE);
    return r;
  }
  void begin() {
    KOMPIL_SetObiektName("E0L1->Lista");
    KOMPIL_NrEkranu = 0;
    KOMPIL_NrLiniPlikuEkranu = KOMPIL_ErrorLine = 9;
    header = {};
  }
  int call_once(Kind k, const std::string& line) {
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    return call(k, buf.data(), &header);
  }
  void list(const std::string& text) { write_file("lista.txt", text); }

  LCDKIT_INFO_LIST header{};
};

// The three lines of a bitmap list: each picture before the table, the
// table pointing at them.
TEST_F(ListyTest, BitmapListPicturesBeforeTable) {
  vxctest::write_bmp("off", 2, 2, 0x102030);
  vxctest::write_bmp("on", 2, 2, 0x405060);
  vxctest::write_bmp("alarm", 2, 2, 0x708090);
  list("0;off\n1;on\n2;alarm\n");
  EXPECT_EQ(read(Kind::BMP), 1);
  // off.bmp at 0, on.bmp at 0x10, alarm.bmp at 0x20 (12 bytes each), the
  // table of 3 x 8 bytes at 0x30.
  EXPECT_EQ(at("off.bmp"), 0x00u);
  EXPECT_EQ(at("on.bmp"), 0x10u);
  EXPECT_EQ(at("alarm.bmp"), 0x20u);
  EXPECT_EQ(at("lista.txt"), 0x30u);
  EXPECT_EQ(size(), 0x50u);
  EXPECT_EQ(bytes(0x10, 12), vxctest::solid_block(2, 2, 0x405060));
  EXPECT_EQ(bytes(0x30, 24), (Bytes{0, 0, 0, 0, 0x00, 0, 0, 0,  //
                                    1, 0, 0, 0, 0x10, 0, 0, 0,  //
                                    2, 0, 0, 0, 0x20, 0, 0, 0}));
  EXPECT_EQ(header.liczba, 3);
  EXPECT_EQ(header.max_dlugosc, 0);
  EXPECT_EQ(header.adres, 0x30u);
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(warnings().empty());
}

// Every field of every kind of entry: numbers keep their low 16 bits, an
// icon's colour is blue, green, red, texts are zero-filled.
TEST_F(ListyTest, EntryLayouts) {
  vxctest::write_bmp("p", 2, 2, 0xFFFFFF);
  struct Case {
    Kind kind;
    std::string file;
    Bytes table;  // with the picture block at 0
  } cases[] = {
      {Kind::BMP, " -3x;p\n70000;p\n", {0xFD, 0xFF, 0, 0, 0, 0, 0, 0, 0x70, 0x11, 0, 0, 0, 0, 0, 0}},
      {Kind::ICON, "7;10,20,30;p\n", {7, 0, 0, 0, 0, 0, 0, 0, 30, 20, 10, 0}},
      {Kind::TXT, "5;Praca;ok\n", {}},
      {Kind::ALERT, "1;7;0;Awaria\n", {}},
      {Kind::DYN, "0;ZAWOR>0;1;p\n", {0, 0, 0xED, 0x03, 0, 0, 3, 1, 0, 0, 0, 0}},
  };
  put16(cases[2].table, 5);
  put_text(cases[2].table, "Praca;ok", 22);
  cases[3].table = {1, 0, 7, 0, 0, 0};
  put_text(cases[3].table, "Awaria", 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RAPORT_Reset();
    list(c.file);
    EXPECT_EQ(read(c.kind), 1);
    const std::uint32_t table = at("lista.txt");
    EXPECT_EQ(table, c.kind == Kind::TXT || c.kind == Kind::ALERT ? 0u : 0x10u);
    EXPECT_EQ(bytes(table, c.table.size()), c.table);
    EXPECT_EQ(header.adres, table);
    EXPECT_TRUE(errors().empty());
  }
}

// The limits of every kind on both sides: entries past the limit are counted
// but not stored (plain lists read every line, a conditional list stops at
// the first line past its limit), the picture of a line past the limit is
// not converted (there is no "q.bmp").
struct LimitCase {
  const char* label;
  Kind kind;
  int lines;
  int liczba;
  std::string warning;  // "" none
};

class LimitTest : public ListyTest, public ::testing::WithParamInterface<LimitCase> {};

std::string entry_line(Kind k, int i) {
  const std::string n = std::to_string(i), pic = i < 15 ? "p" : "q";
  switch (k) {
    case Kind::BMP: return n + ";" + pic;
    case Kind::TXT:
    case Kind::TXTEdit: return n + ";t" + n;
    case Kind::ICON: return n + ";0,0,0;" + pic;
    case Kind::ALERT: return i < 64 ? "1;" + std::to_string(i % 50) + ";0;a" : "x";  // lines past 64 are not read
    case Kind::DYN: return "1;" + std::to_string(i % 50) + "=0;0;" + pic;
  }
  return "";
}

TEST_P(LimitTest, CountsAndStores) {
  const LimitCase& c = GetParam();
  vxctest::write_bmp("p", 2, 2, 0);
  std::string text;
  for (int i = 0; i < c.lines; ++i) text += entry_line(c.kind, i) + "\n";
  list(text);
  EXPECT_EQ(read(c.kind), 1);
  EXPECT_EQ(header.liczba, c.liczba);
  EXPECT_EQ(header.adres, at("lista.txt"));
  const std::size_t table = static_cast<std::size_t>(c.liczba) * entry_size(c.kind);
  EXPECT_EQ(size() - at("lista.txt"), (table + 15) / 16 * 16);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(warnings(), c.warning.empty() ? Strings{} : Strings{warning(c.warning)});
}

const std::string kOver = "E0L1->Lista (L=";

INSTANTIATE_TEST_SUITE_P(
    Kinds, LimitTest,
    ::testing::Values(
        LimitCase{"Bmp15", Kind::BMP, 15, 15, ""},
        LimitCase{"Bmp16", Kind::BMP, 16, 15, kOver + "16) - przekroczona liczba obiektow na liscie MAX=15\n"},
        LimitCase{"Icon15", Kind::ICON, 15, 15, ""},
        LimitCase{"Icon16", Kind::ICON, 16, 15, kOver + "16) - przekroczona liczba obiektow na liscie MAX=15\n"},
        LimitCase{"Txt63", Kind::TXT, 63, 63, ""},
        LimitCase{"Txt64", Kind::TXT, 64, 63, kOver + "64) - przekroczona liczba obiektow na liscie MAX==63\n"},
        LimitCase{"TxtEdit7", Kind::TXTEdit, 7, 7, ""},
        LimitCase{"TxtEdit8", Kind::TXTEdit, 8, 7, kOver + "8) - przekroczona liczba obiektow na liscie MAX==7\n"},
        LimitCase{"TxtEdit20", Kind::TXTEdit, 20, 7, kOver + "20) - przekroczona liczba obiektow na liscie MAX==7\n"},
        LimitCase{"Alert63", Kind::ALERT, 63, 63, ""},
        LimitCase{"Alert64", Kind::ALERT, 64, 63, kOver + "64) - przekroczona liczba obiektow na liscie MAX==63\n"},
        LimitCase{"Alert70", Kind::ALERT, 70, 63, kOver + "64) - przekroczona liczba obiektow na liscie MAX==63\n"},
        LimitCase{"Dyn15", Kind::DYN, 15, 15, ""},
        LimitCase{"Dyn16", Kind::DYN, 16, 15, kOver + "16) - przekroczona liczba obiektow na liscie MAX==15\n"},
        LimitCase{"Dyn20", Kind::DYN, 20, 15, kOver + "16) - przekroczona liczba obiektow na liscie MAX==15\n"}),
    [](const auto& i) { return std::string(i.param.label); });

// A missing separator or sign ends the reading: no table, the header as
// passed, the error naming the list file and the entry index.
struct FormatCase {
  const char* label;
  Kind kind;
  std::string file;
  std::string error;
};

class FormatTest : public ListyTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, EndsTheReading) {
  const FormatCase& c = GetParam();
  vxctest::write_bmp("p", 2, 2, 0);
  list(c.file);
  EXPECT_EQ(read(c.kind), 1);
  EXPECT_EQ(errors(), Strings{error(c.error)});
  EXPECT_FALSE(has("lista.txt"));
  EXPECT_EQ(header.liczba, 0);
  EXPECT_EQ(header.adres, 0u);
}

std::string lines_with(int n, int bad, const std::string& good) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i == bad ? "x" : good) + "\n";
  return s;
}

const std::string kSep = "lista.txt (L=";
const std::string kSepText = ") - niepoprawny foramt definicji listy - brak separatora ';'\n";

INSTANTIATE_TEST_SUITE_P(
    Kinds, FormatTest,
    ::testing::Values(
        FormatCase{"BmpSecondLine", Kind::BMP, "0;p\n1p\n", kSep + "1" + kSepText},
        FormatCase{"BmpPastLimit", Kind::BMP, lines_with(20, 17, "0;p"), kSep + "17" + kSepText},
        FormatCase{"IconPastLimit", Kind::ICON, lines_with(16, 15, "0;0,0,0;p"), kSep + "15" + kSepText},
        FormatCase{"TxtPastLimit", Kind::TXTEdit, lines_with(9, 8, "0;a"), kSep + "8" + kSepText},
        FormatCase{"TxtEmptyLine", Kind::TXT, "0;a\n\n1;b\n", kSep + "1" + kSepText},
        FormatCase{"TxtBlankLastLine", Kind::TXT, "0;a\n\n", kSep + "1" + kSepText},
        FormatCase{"IconOneSeparator", Kind::ICON, "0;0,0,0\n", kSep + "0" + kSepText},
        FormatCase{"AlertOneSeparator", Kind::ALERT, "0;120\n", kSep + "0" + kSepText},
        FormatCase{"AlertTwoSeparators", Kind::ALERT, "0;120;1;a\n0;120;1\n", kSep + "1" + kSepText},
        FormatCase{"DynNoSeparator", Kind::DYN, "0120=1\n", kSep + "0" + kSepText},
        FormatCase{"DynNoSign", Kind::DYN, "0;120;1;0;p\n", kSep + "0) - niepoprawny foramt definicji listy - brak znaku warunku '=<>!'\n"},
        FormatCase{"DynNoValueSeparator", Kind::DYN, "0;120=1;0;p\n0;120=1\n", kSep + "1" + kSepText},
        FormatCase{"DynNoPictureSeparator", Kind::DYN, "0;120=1;0\n", kSep + "0" + kSepText}),
    [](const auto& i) { return std::string(i.param.label); });

// A file ending with one line end has no blank last entry.
TEST_F(ListyTest, OneLineEndAtTheEnd) {
  list("0;a\n1;b\n");
  EXPECT_EQ(read(Kind::TXT), 1);
  EXPECT_EQ(header.liczba, 2);
  EXPECT_TRUE(errors().empty());
}

// The checks of alert and dynamic bitmap entries, in their order: the
// controller (8 is no controller of a list), the address, a flag's value, the
// blink. Numbers are shown unsigned. A refused entry leaves no table.
struct EntryCase {
  const char* label;
  Kind kind;
  std::string line;
  int result;
  Strings errors;
  Strings warnings;
  Bytes entry;  // the stored entry when accepted (the picture block at 0)
};

class EntryTest : public ListyTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTest, Checks) {
  const EntryCase& c = GetParam();
  vxctest::write_bmp("p", 2, 2, 0);
  list(c.line + "\n");
  EXPECT_EQ(read(c.kind), c.result);
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(warnings(), c.warnings);
  EXPECT_EQ(has("lista.txt"), c.result == 1);
  if (c.result == 1) {
    EXPECT_EQ(bytes(at("lista.txt"), c.entry.size()), c.entry);
    EXPECT_EQ(header.liczba, 1);
  } else {
    EXPECT_EQ(header.liczba, 0);
  }
}

Bytes alert(unsigned ster, unsigned adr, unsigned value, const std::string& text) {
  Bytes b;
  put16(b, ster);
  put16(b, adr);
  put16(b, value);
  put_text(b, text, 32);
  return b;
}
Bytes dyn(unsigned adr, unsigned value, unsigned cmp, unsigned blink, unsigned picture = 0) {
  Bytes b;
  put16(b, 0);
  put16(b, adr);
  put16(b, value);
  b.push_back(static_cast<unsigned char>(cmp));
  b.push_back(static_cast<unsigned char>(blink));
  put32(b, picture);
  return b;
}

const std::string kObj = "E0L1->Lista";

INSTANTIATE_TEST_SUITE_P(
    Entries, EntryTest,
    ::testing::Values(
        EntryCase{"AlertRegister", Kind::ALERT, "0;120;3;a", 1, {}, {}, alert(0, 120, 3, "a")},
        EntryCase{"AlertLastController", Kind::ALERT, "1;0;0;a", 1, {}, {}, alert(1, 0, 0, "a")},
        EntryCase{"AlertController8", Kind::ALERT, "8;120;1;a", 0,
                  {error(kObj + " - niepoprawne numer sterownika 8 ?   0 < STER < 2\n")}, {}, {}},
        EntryCase{"AlertControllerCount", Kind::ALERT, "2;120;1;a", 0,
                  {error(kObj + " - niepoprawne numer sterownika 2 ?   0 < STER < 2\n")}, {}, {}},
        EntryCase{"AlertControllerMinus1", Kind::ALERT, "-1;120;1;a", 0,
                  {error(kObj + " - niepoprawne numer sterownika 65535 ?   0 < STER < 2\n")}, {}, {}},
        EntryCase{"AlertBelowRegisters", Kind::ALERT, "0;99;1;a", 0,
                  {error(kObj + " - niepoprawny adres rejestru 99 ?   100 < ADR < 150\n")}, {}, {}},
        EntryCase{"AlertJustPastRegisters", Kind::ALERT, "0;150;1;a", 0,
                  {error(kObj + " - niepoprawny adres flagi 150 ?   1000 < ADR < 1010\n")}, {}, {}},
        EntryCase{"AlertLastFlag", Kind::ALERT, "0;1009;1;a", 1, {}, {}, alert(0, 1009, 1, "a")},
        EntryCase{"AlertFlagValue3", Kind::ALERT, "0;1005;3;a", 1, {},
                  {warning(kObj + " (Val=3) - niepoprawny format flagi. Flaga=0 lub 1\n")}, alert(0, 1005, 1, "a")},
        EntryCase{"AlertFlagValueMinus1", Kind::ALERT, "0;1005;-1;a", 1, {},
                  {warning(kObj + " (Val=65535) - niepoprawny format flagi. Flaga=0 lub 1\n")},
                  alert(0, 1005, 1, "a")},
        EntryCase{"AlertRegisterName", Kind::ALERT, "0;ZAWOR;1;a;b", 1, {}, {}, alert(0, 1005, 1, "a;b")},
        EntryCase{"AlertEmptyAddress", Kind::ALERT, "1;;0;a", 1, {}, {}, alert(1, 0, 0, "a")},
        EntryCase{"AlertUnknownName", Kind::ALERT, "0;NIEMA;1;a", 0,
                  {error(kObj + " (L=9) - niepoprawny argument NIEMA - wymagana liczba calkowita\n")}, {}, {}},
        // The name is looked up before the later fields are read.
        EntryCase{"AlertUnknownNameNoValue", Kind::ALERT, "0;NIEMA;1", 0,
                  {error(kObj + " (L=9) - niepoprawny argument NIEMA - wymagana liczba calkowita\n")}, {}, {}},
        EntryCase{"DynEqual", Kind::DYN, "0;120=5;1;p", 1, {}, {}, dyn(120, 5, 0, 1)},
        EntryCase{"DynNotEqual", Kind::DYN, "0;120!5;0;p", 1, {}, {}, dyn(120, 5, 1, 0)},
        EntryCase{"DynLess", Kind::DYN, "0;120<5;0;p", 1, {}, {}, dyn(120, 5, 2, 0)},
        EntryCase{"DynGreater", Kind::DYN, "0;POMPA>5;0;p", 1, {}, {}, dyn(120, 5, 3, 0)},
        EntryCase{"DynController8", Kind::DYN, "8;120=1;0;p", 0,
                  {error(kObj + " - niepoprawne numer sterownika 8 ?   0 < STER < 2\n")}, {}, {}},
        EntryCase{"DynFlagValue3", Kind::DYN, "0;1000=3;0;p", 1, {},
                  {warning(kObj + " (Val=3) - niepoprawny format flagi. Flaga=0 lub 1\n")}, dyn(1000, 1, 0, 0)},
        EntryCase{"DynRegisterValue3", Kind::DYN, "0;149=3;0;p", 1, {}, {}, dyn(149, 3, 0, 0)},
        EntryCase{"DynBlink2", Kind::DYN, "0;120=1;2;p", 1, {},
                  {warning(kObj + " (Blink=2) - niepoprawny format Blink. Blink=0 lub 1\n")}, dyn(120, 1, 0, 0)},
        EntryCase{"DynBlinkMinus1", Kind::DYN, "0;1000=7;-1;p", 1, {},
                  {warning(kObj + " (Val=7) - niepoprawny format flagi. Flaga=0 lub 1\n"),
                   warning(kObj + " (Blink=65535) - niepoprawny format Blink. Blink=0 lub 1\n")},
                  dyn(1000, 1, 0, 0)},
        // "=" is looked for first, over the whole rest of the line.
        EntryCase{"DynLessOrEqual", Kind::DYN, "0;100<=5;1;p", 0,
                  {error(kObj + " (L=9) - niepoprawny argument 100< - wymagana liczba calkowita\n")}, {}, {}},
        EntryCase{"DynSignInPicture", Kind::DYN, "0;120!5;1;a=b", 0,
                  {error(kObj + " (L=9) - niepoprawny argument 120!5;1;a - wymagana liczba calkowita\n")}, {}, {}},
        EntryCase{"DynNoPicture", Kind::DYN, "0;120=5;1;", 1, {error(kObj + " (L=0) - brak nazwy pliku\n")}, {},
                  dyn(120, 5, 0, 1)}),
    [](const auto& i) { return std::string(i.param.label); });

// In the layout pass an unknown register name is no error: the entry goes on
// with the address 0 (a register of controller 1), so the table is laid out.
TEST_F(ListyTest, UnknownNameInLayoutPass) {
  list("1;NIEMA;0;a\n");
  EXPECT_EQ(read(Kind::ALERT, "LISTA=lista", 0), 1);
  EXPECT_EQ(header.liczba, 1);
  EXPECT_EQ(bytes(at("lista.txt"), 6), (Bytes{1, 0, 0, 0, 0, 0}));
}

// Texts: a text list keeps 21 characters of a longer text, warning past 20;
// an alert list keeps 30, warning past 29 with MAX=30. The alert header
// carries the longest stored text.
TEST_F(ListyTest, TextLengths) {
  struct Case {
    Kind kind;
    int length;
    int stored;
    bool warns;
  } cases[] = {
      {Kind::TXT, 20, 20, false},   {Kind::TXT, 21, 21, true},   {Kind::TXT, 25, 21, true},
      {Kind::ALERT, 29, 29, false}, {Kind::ALERT, 30, 30, true}, {Kind::ALERT, 31, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length));
    RAPORT_Reset();
    std::string text;
    for (int i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    const bool is_alert = c.kind == Kind::ALERT;
    list((is_alert ? "0;120;0;b\n0;120;0;" : "0;b\n1;") + text + "\n");
    EXPECT_EQ(read(c.kind), 1);
    const std::size_t at_text = is_alert ? 38 + 6 : 24 + 2;
    Bytes expected;
    put_text(expected, text.substr(0, c.stored), is_alert ? 32 : 22);
    EXPECT_EQ(bytes(at("lista.txt") + at_text, expected.size()), expected);
    EXPECT_EQ(header.max_dlugosc, is_alert ? c.stored : 0);
    const std::string w = kObj + " (L=1) - zbyt dluga nazwa MAX=" + (is_alert ? "30" : "20") + "\n";
    EXPECT_EQ(warnings(), c.warns ? Strings{warning(w)} : Strings{});
  }
}

// Accepted entries mark their registers and flags for polling.
TEST_F(ListyTest, EntriesMarkedForPolling) {
  vxctest::write_bmp("p", 2, 2, 0);
  list("0;120;1;a\n0;1005;1;b\n1;7;0;c\n");
  EXPECT_EQ(read(Kind::ALERT), 1);
  EXPECT_EQ(COM_TabRegStat[120 - 100], 1);
  EXPECT_EQ(COM_TabFlagStat[1005 - 1000], 1);
  EXPECT_EQ(COM_TabRegStat[COM_MAX_REJESTROW + 7], 1);
  write_file("dyn.txt", "1;210>3;0;p\n");
  EXPECT_EQ(read(Kind::DYN, "LISTA=dyn"), 1);
  EXPECT_EQ(COM_TabFlagStat[COM_MAX_FLAG + 10], 1);
}

// A list file named twice in a pass is stored once, in the form of its first
// reading; the second reader points at it and emits nothing.
TEST_F(ListyTest, SharedFileStoredOnce) {
  vxctest::write_bmp("p", 2, 2, 0);
  list("0;p\n1;p\n");
  PREKOMPIL_KonwertOpen("t.hex", 1);
  begin();
  EXPECT_EQ(call_once(Kind::BMP, "LISTA=lista"), 1);
  const LCDKIT_INFO_LIST first = header;
  const std::uint32_t end = PREKOMPIL_GlobalLicz;
  begin();
  EXPECT_EQ(call_once(Kind::BMP, "LISTA=lista"), 1);
  EXPECT_EQ(header.adres, first.adres);
  EXPECT_EQ(header.liczba, 2);
  begin();
  EXPECT_EQ(call_once(Kind::TXT, "LISTA=lista"), 1);
  EXPECT_EQ(header.adres, first.adres);
  EXPECT_EQ(header.liczba, 2);
  EXPECT_EQ(PREKOMPIL_GlobalLicz, end);
  PREKOMPIL_KonwertClose();
  load("t.hex", ADRESY_FILE);
  EXPECT_EQ(bytes(first.adres, 16), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(errors().empty());
}

// An empty list file gives an empty table whose name is registered; a
// missing file or key leaves the header as passed, for every reader.
TEST_F(ListyTest, EmptyMissingFileAndKey) {
  for (Kind k : {Kind::BMP, Kind::TXT, Kind::ICON, Kind::ALERT, Kind::DYN}) {
    SCOPED_TRACE(static_cast<int>(k));
    RAPORT_Reset();
    list("");
    EXPECT_EQ(read(k), 1);
    EXPECT_TRUE(has("lista.txt"));
    EXPECT_EQ(header.liczba, 0);
    EXPECT_EQ(header.adres, at("lista.txt"));
    EXPECT_EQ(size(), 0u);

    EXPECT_EQ(read(k, "LISTA=brak"), 1);
    EXPECT_EQ(header.liczba, 0);
    EXPECT_EQ(header.adres, 0u);
    EXPECT_EQ(read(k, "LIST=lista"), 1);
    EXPECT_EQ(header.adres, 0u);
    EXPECT_EQ(errors(), (Strings{error("nie udalo sie otworzyc pliku brak.txt\n"),
                                 error(kObj + " (L=9) - brak definicji LISTA=\n")}));
    EXPECT_FALSE(has("lista.txt"));
  }
}

// Names are not cut: a list name of 27 characters fits the registry, one of
// 28 is refused by the writer. Whole-line names and colours stay within
// their buffers; a colour is read from its first 56 characters.
TEST_F(ListyTest, LongNamesAndColours) {
  const std::string name27(27, 'n'), name28(28, 'm');
  write_file(name27 + ".txt", "0;a\n");
  write_file(name28 + ".txt", "0;a\n");
  EXPECT_EQ(read(Kind::TXT, "LISTA=" + name27), 1);
  EXPECT_EQ(header.adres, at(name27 + ".txt"));
  EXPECT_EQ(read(Kind::TXT, "LISTA=" + name28), 1);
  EXPECT_EQ(errors(), Strings{error(name28 + ".txt - zbyt dluga nazwa bloku MAX=31\n")});

  RAPORT_Reset();
  const std::string long_name(1000, 'x'), name40(40, 'k');
  vxctest::write_bmp("p", 2, 2, 0);
  vxctest::write_bmp(name40, 2, 2, 0);
  list("1;1,2," + std::string(51, ' ') + "34;p\n2;0,0,0;" + long_name + "\n3;0,0,0;" + name40 + "\n4;" +
       std::string(1018, '9') + ";p\n");
  EXPECT_EQ(read(Kind::ICON), 1);
  EXPECT_EQ(header.liczba, 4);
  EXPECT_EQ(bytes(at("lista.txt") + 8, 3), (Bytes{3, 2, 1}));  // 56 characters: "1,2," and 51 blanks, "3"
  ASSERT_EQ(errors().size(), 3u);
  EXPECT_EQ(errors()[0].substr(0, 60), error("nie udalo sie otworzyc pliku " + long_name).substr(0, 60));
  EXPECT_EQ(errors()[1], error(name40 + ".ico - zbyt dluga nazwa bloku MAX=31\n"));
  EXPECT_EQ(errors()[2], error(kObj + " (L=9) - nieprawidlowa definicja koloru\n"));
}

}  // namespace
