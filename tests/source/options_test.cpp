// Enumerated options: word parsers, the IP address and the number display
// formats with the limits they put on a field's minimum and maximum.
#include "source/options.h"

#include <cstdint>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

using Strings = std::vector<std::string>;

const std::string kErr = "ERROR(ekran=3, linia=12): E3L10->Liczba (L=4) - ";
const std::string kWarn = "WARNING(ekran=3, linia=12): E3L10->Liczba (L=4) - ";

class OptionsTest : public vxctest::TempDirTest {
 protected:
  // Starting in pass 1 lets a test that does not call start() itself see message texts, since pass
  // 0 is expected to leave the report empty.
  void SetUp() override {
    TempDirTest::SetUp();
    start(1);
  }
  // Puts the parsers' global state back to a known point. The tests compare exact message lists
  // and absolute KOMPIL_Warning counts, so a case that runs after another without this call would
  // also see the earlier case's messages.
  static void start(int pass) {
    RAPORT_Reset();
    set_pass(pass);
    KOMPIL_SetObiektName("E3L10->Liczba");
    KOMPIL_ErrorLine = 4;
    KOMPIL_NrEkranu = 3;
    KOMPIL_NrLiniPlikuEkranu = 12;
    KOMPIL_NrSterownika = 2;
    KOMPIL_NrLiniPliku = 1;
  }
  // Backing store for line(): the parsers take a writable char*, which a string literal cannot
  // give. The pointer stays good until the next line() call, so use one line at a time.
  std::string buf_;
  char* line(const std::string& text) {
    buf_ = text;
    return buf_.data();
  }
};

enum class Parser { Danych, Magistrala, Akcja, Wyrownanie, Modbus };

// Runs one word parser on `text` with the target preset to 0xAB.
int run(Parser p, char* text) {
  // 0xAB (171) is none of the codes the word tests expect, so getting it back means the parser did
  // not write its target. The Modbus parser needs the separate 16-bit target because it takes a
  // wider pointer.
  std::uint8_t code8 = 0xAB;
  std::uint16_t code16 = 0xAB;
  switch (p) {
    case Parser::Danych:
      GetFormatDanych(text, "SL_DFORMAT=", &code8);
      return code8;
    case Parser::Magistrala:
      GetMagistrala(text, "MAG=", &code8);
      return code8;
    case Parser::Akcja:
      GetAkcja(text, "AKCJA=", &code8);
      return code8;
    case Parser::Wyrownanie:
      GetFormatWyrownania(text, "ROWNAJ=", &code8);
      return code8;
    case Parser::Modbus:
      GetFormatDanychModbus(text, "COM_DATA=", &code16);
      return code16;
  }
  return -1;
}

struct WordCase {
  Parser parser;
  const char* line;
  int code;
  std::string report;  // the emission pass's message, "" for none
};

// SL_DFORMAT belongs to a controller file, so its message names the controller and not the screen
// object. The line is printed one higher than KOMPIL_NrLiniPliku: start() sets 1, the text says 2.
const std::string kDanychWarn =
    "WARNING(sterownik=2, linia=2): niepoprawna definicja formatu danych SL_DFORMAT=u2, zm\n";
const std::string kMagWarn = kWarn + "niepoprawna definicja magistrali MAG=com, lan\n";
const std::string kAkcjaWarn = kWarn + "niepoprawna definicja akcji AKCJA=brak, edit, cedit\n";
const std::string kRownajWarn =
    kWarn + "niepoprawna definicja formatu  wyrowanania FORMAT=centralnie, do lewej, do prawej\n";
const std::string kModbusErr = kErr + "niepoprawna definicja formatu danych MODBUS FORMAT=8n1, 8e1, 8o1\n";

TEST_F(OptionsTest, WordsAndTheirCodes) {
  // Words must match exactly to the end of the line: "MAG=lan " with a trailing blank is refused,
  // while a blank before the key in " MAG=lan" is accepted. A refused word still stores code 0,
  // unlike a missing key, which leaves the target alone.
  const WordCase cases[] = {
      {Parser::Danych, "SL_DFORMAT=u2", 0, ""},
      {Parser::Danych, "SL_DFORMAT=zm", 1, ""},
      {Parser::Danych, "SL_DFORMAT=ZM", 0, kDanychWarn},
      {Parser::Magistrala, "MAG=com", 0, ""},
      {Parser::Magistrala, "MAG=lan", 1, ""},
      {Parser::Magistrala, "MAG=lan ", 0, kMagWarn},
      {Parser::Magistrala, " MAG=lan", 1, ""},
      {Parser::Akcja, "AKCJA=brak", 0, ""},
      {Parser::Akcja, "AKCJA=edit", 100, ""},
      {Parser::Akcja, "AKCJA=cedit", 99, ""},
      {Parser::Akcja, "AKCJA=", 0, kAkcjaWarn},
      {Parser::Wyrownanie, "ROWNAJ=do lewej", 0, ""},
      {Parser::Wyrownanie, "ROWNAJ=do prawej", 1, ""},
      {Parser::Wyrownanie, "ROWNAJ=centralnie", 2, ""},
      {Parser::Wyrownanie, "ROWNAJ=do  prawej", 0, kRownajWarn},
      {Parser::Wyrownanie, "ROWNAJ=Do prawej", 0, kRownajWarn},
      {Parser::Modbus, "COM_DATA=8n1", 0, ""},
      {Parser::Modbus, "COM_DATA=8e1", 1, ""},
      {Parser::Modbus, "COM_DATA=8o1", 2, ""},
      {Parser::Modbus, "COM_DATA=8N1", 0, kModbusErr},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Both passes must give the same code and the same KOMPIL_Warning; the text appears in pass 1
    // alone. "MAG=lan " gives code 0 and count 1 twice, but one message.
    for (int pass : {0, 1}) {
      start(pass);
      EXPECT_EQ(run(c.parser, line(c.line)), c.code);
      const bool error = c.parser == Parser::Modbus;  // the only unmatched word that is an error
      const Strings none;
      const Strings report = pass && !c.report.empty() ? Strings{c.report} : none;
      EXPECT_EQ(errors(), error ? report : none);
      EXPECT_EQ(warnings(), error ? none : report);
      // An error does not raise the warning count, so COM_DATA=8N1 leaves it at 0 even though its
      // message is reported.
      EXPECT_EQ(KOMPIL_Warning, !c.report.empty() && !error ? 1 : 0);
    }
  }
}

TEST_F(OptionsTest, MissingKeyKeepsTheCode) {
  // Danych is left out because its message has another form; it is checked below after a fresh
  // start().
  const Parser parsers[] = {Parser::Magistrala, Parser::Akcja, Parser::Wyrownanie, Parser::Modbus};
  // There is no start() between the calls, so the four errors pile up in one report, and the
  // expected list must follow the order of this array.
  for (Parser p : parsers) EXPECT_EQ(run(p, line("NIC=1")), 0xAB);
  EXPECT_EQ(errors(), (Strings{kErr + "brak definicji MAG=\n", kErr + "brak definicji AKCJA=\n",
                               kErr + "brak definicji ROWNAJ=\n", kErr + "brak definicji COM_DATA=\n"}));
  // The controller's data format reports in the controller form, without the object name.
  start(1);
  EXPECT_EQ(run(Parser::Danych, line("SL_FORMAT=u2")), 0xAB);
  EXPECT_EQ(errors(), Strings{"ERROR(sterownik=2, linia=2): brak definicji SL_DFORMAT=\n"});
  EXPECT_EQ(KOMPIL_Warning, 0);
}

struct IpCase {
  const char* line;
  std::uint8_t ip[4];
  bool error;    // fewer than four numbers: old address kept
  bool warning;  // a number out of 0...255
};

TEST_F(OptionsTest, IpAddress) {
  // A fifth number is ignored, and empty parts count as 0 without a message. 300 and -1 become 0
  // with a warning, while 65537 is expected as 1, its low 16 bits. Two bad numbers are not tried
  // together, so one warning per address is all this table shows.
  const IpCase cases[] = {
      {"IP=192.168.1.10", {192, 168, 1, 10}, false, false}, {"IP=192.168.1", {9, 9, 9, 9}, true, false},
      {"IP=192.168.1.300", {192, 168, 1, 0}, false, true},  {"IP=1.2.3.4.5", {1, 2, 3, 4}, false, false},
      {"IP= 10.-1.65537.7x", {10, 0, 1, 7}, false, true},   {"IP=...", {0, 0, 0, 0}, false, false},
  };
  for (const IpCase& c : cases) {
    SCOPED_TRACE(c.line);
    for (int pass : {0, 1}) {
      start(pass);
      // The 9s tell a kept address from one written as zeros: "IP=192.168.1" must leave all four,
      // including the three places for which it had numbers.
      std::uint8_t ip[4] = {9, 9, 9, 9};
      GetAdresIP(line(c.line), "IP=", ip);
      EXPECT_EQ(std::vector<int>(ip, ip + 4), std::vector<int>(c.ip, c.ip + 4));
      EXPECT_EQ(errors(), pass && c.error ? Strings{kErr + "nieprawidlowa definicja adresu IP\n"} : Strings{});
      EXPECT_EQ(warnings(), pass && c.warning ? Strings{kWarn + "niepoprawna definicja adresu IP\n"} : Strings{});
      EXPECT_EQ(KOMPIL_Warning, c.warning ? 1 : 0);
    }
  }
}

// Every display format word with its code and the limits of the value it
// can show.
struct FormatWord {
  // The limits follow from the digit count N: the largest is N nines, the smallest has one nine
  // fewer because the minus sign takes a place. fx3 gives 999 and -99. A ".1" adds a digit and the
  // limits ignore the point, so fx2.1 has the same ones.
  const char* word;
  int code;
  // For ten digits the expected limit is 9999999999 reduced to 32 bits: 9999999999 - 2 *
  // 4294967296 = 1410065407.
  long long largest;
  long long smallest;
};
// Codes are the width plus an offset: 0 for fxN, 32 for fx0N, 16 for fxN.1 and 48 for fx0N.1, so
// fx03.1 is 48 + 3 = 51.
const FormatWord kFormats[] = {
    {"fx1", 1, 9, 0},
    {"fx2", 2, 99, -9},
    {"fx3", 3, 999, -99},
    {"fx4", 4, 9999, -999},
    {"fx5", 5, 99999, -9999},
    {"fx6", 6, 999999, -99999},
    {"fx7", 7, 9999999, -999999},
    {"fx8", 8, 99999999, -9999999},
    {"fx9", 9, 999999999, -99999999},
    {"fx01", 33, 9, 0},
    {"fx02", 34, 99, -9},
    {"fx03", 35, 999, -99},
    {"fx04", 36, 9999, -999},
    {"fx05", 37, 99999, -9999},
    {"fx06", 38, 999999, -99999},
    {"fx07", 39, 9999999, -999999},
    {"fx08", 40, 99999999, -9999999},
    {"fx09", 41, 999999999, -99999999},
    {"fx1.1", 17, 99, -9},
    {"fx2.1", 18, 999, -99},
    {"fx3.1", 19, 9999, -999},
    {"fx4.1", 20, 99999, -9999},
    {"fx5.1", 21, 999999, -99999},
    {"fx6.1", 22, 9999999, -999999},
    {"fx7.1", 23, 99999999, -9999999},
    {"fx8.1", 24, 999999999, -99999999},
    {"fx9.1", 25, 1410065407, -999999999},
    {"fx01.1", 49, 99, -9},
    {"fx02.1", 50, 999, -99},
    {"fx03.1", 51, 9999, -999},
    {"fx04.1", 52, 99999, -9999},
    {"fx05.1", 53, 999999, -99999},
    {"fx06.1", 54, 9999999, -999999},
    {"fx07.1", 55, 99999999, -9999999},
    {"fx08.1", 56, 999999999, -99999999},
    {"fx09.1", 57, 1410065407, -999999999},
};
// Four families of nine widths; a row lost or added by mistake stops the build.
static_assert(sizeof kFormats / sizeof kFormats[0] == 36);

TEST_F(OptionsTest, EveryFormatWordGivesItsCodeAndLimits) {
  for (const FormatWord& f : kFormats) {
    SCOPED_TRACE(f.word);
    const std::string text = std::string("FORMAT=") + f.word;
    // The widest field: only the limits within 16 bits act.
    start(0);
    std::uint8_t code = 0;
    std::int16_t min = INT16_MIN, max = INT16_MAX;
    GetFormatVar16(line(text), "FORMAT=", &code, &min, &max);
    EXPECT_EQ(code, f.code);
    EXPECT_EQ(min, f.smallest > INT16_MIN ? f.smallest : INT16_MIN);
    EXPECT_EQ(max, f.largest < INT16_MAX ? f.largest : INT16_MAX);
    // One warning for each limit that had to move. fx4 moves both ends (2), fx5 just the minimum,
    // to -9999 (1), and fx6 neither (0), as its limits lie outside 16 bits.
    EXPECT_EQ(KOMPIL_Warning, (f.smallest > INT16_MIN) + (f.largest < INT16_MAX));
    // A field exactly at the limits is left alone.
    if (f.largest < INT16_MAX && f.smallest > INT16_MIN) {
      // Needed to drop the warnings counted in the first half, so that the 0 below speaks for this
      // call alone.
      start(1);
      min = static_cast<std::int16_t>(f.smallest);
      max = static_cast<std::int16_t>(f.largest);
      GetFormatVar16(line(text), "FORMAT=", &code, &min, &max);
      EXPECT_EQ(min, f.smallest);
      EXPECT_EQ(max, f.largest);
      EXPECT_EQ(KOMPIL_Warning, 0);
      EXPECT_TRUE(warnings().empty());
    }
  }
}

TEST_F(OptionsTest, FormatFitsMinimumAndMaximum) {
  std::uint8_t code = 0;
  std::int16_t min = -500, max = 5000;
  GetFormatVar16(line("FORMAT=fx3"), "FORMAT=", &code, &min, &max);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(min, -99);
  EXPECT_EQ(max, 999);
  EXPECT_EQ(KOMPIL_Warning, 2);
  // The list also fixes the order: the MIN message comes before the MAX one.
  EXPECT_EQ(warnings(), (Strings{kWarn + "niepoprawna wartosc MIN wzgledem formatu wyswietlania, MIN>=-99\n",
                                 kWarn + "niepoprawna wartosc MAX wzgledem formatu wyswietlania, MAX<=999\n"}));

  // The next two calls share one report. The fx5 call must add nothing to it, which the single
  // message expected at the end confirms.
  start(1);
  min = 0;
  max = 32767;
  GetFormatVar16(line("FORMAT=fx5"), "FORMAT=", &code, &min, &max);
  EXPECT_EQ(max, 32767);  // 99999 is out of reach
  min = -1;
  max = 5;
  GetFormatVar16(line("FORMAT=fx1"), "FORMAT=", &code, &min, &max);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(warnings(), Strings{kWarn + "niepoprawna wartosc MIN wzgledem formatu wyswietlania, MIN>=0\n"});
}

TEST_F(OptionsTest, UnknownFormatGivesCode51WithTheLimitsOfFx1) {
  // A width of two digits, a trailing blank, capitals and width 0 are all unknown words.
  for (const char* text : {"FORMAT=fx10", "FORMAT=fx3 ", "FORMAT=FX3", "FORMAT=fx0"}) {
    SCOPED_TRACE(text);
    for (int pass : {0, 1}) {
      start(pass);
      std::uint8_t code = 0;
      // Both values lie outside 0...9, so each is pulled in and warned about: with the message for
      // the word itself that makes 3.
      std::int16_t min = -5, max = 50;
      GetFormatVar16(line(text), "FORMAT=", &code, &min, &max);
      // kFormats gives 51 to fx03.1 too, so the code alone does not mark an unknown word; the
      // limits differ, 0...9 here against -999...9999 there.
      EXPECT_EQ(code, 51);
      EXPECT_EQ(min, 0);
      EXPECT_EQ(max, 9);
      EXPECT_EQ(KOMPIL_Warning, 3);
      const Strings expected = {
          kWarn + "niepoprawna definicja formatu FORMAT=fx1...9, fx01...09, fx1.1...9.1, fx01.1...09.1\n",
          kWarn + "niepoprawna wartosc MIN wzgledem formatu wyswietlania, MIN>=0\n",
          kWarn + "niepoprawna wartosc MAX wzgledem formatu wyswietlania, MAX<=9\n"};
      EXPECT_EQ(warnings(), pass ? expected : Strings{});
    }
  }
}

TEST_F(OptionsTest, FormatWithoutItsKeyChangesNothing) {
  std::uint8_t code = 7;
  // Far outside the limits of fx1, so any fitting done in spite of the missing key would show.
  std::int16_t min = -30000, max = 30000;
  GetFormatVar16(line("FORMA=fx1"), "FORMAT=", &code, &min, &max);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(min, -30000);
  EXPECT_EQ(max, 30000);
  EXPECT_EQ(errors(), Strings{kErr + "brak definicji FORMAT=\n"});
  EXPECT_EQ(KOMPIL_Warning, 0);
}

}  // namespace
