/*
 * Checks how a name becomes an address through the list file, and how an address is tested against
 * a controller's register and flag areas. GetAdresFromListAdresMDB looks a name up in
 * REJESTRY_FILE; GetAdresMDB takes the number or name after a keyword and uses the same list for
 * names. The list is kept for a pass, so the tests write the file before the first lookup.
 * set_pass changes results as well as messages: with errors off, a bad number becomes address 0.
 */
#include "binding/adresmdb.h"

#include <string>
#include <vector>

#include "source/sterownik.h"
#include "casename.h"
#include "testutil.h"

namespace {

using vxctest::write_file;
using Msgs = std::vector<std::string>;

// These prefixes must stand above the case tables, which copy them while being built: objects of
// one file are initialized in the order of their definitions.
const std::string E = "ERROR(ekran=0, linia=0): ";
const std::string W = "WARNING(ekran=0, linia=0): ";

// One list and one lookup in it. The name may stand anywhere in a line: TEMP matches "OTHER;5;TEMP
// sensor" and gets 5. A matching line without a separator ends the search with an error, even if a
// later line would do. An address keeps its low 16 bits, so 70000 is stored as 70000 - 65536 =
// 4464.
struct ListaCase {
  std::string lista;
  const char* name;
  int result;
  int address;  // -1: not stored
  Msgs errors;
  Msgs warnings;
};

const ListaCase kLista[] = {
    {"PUMP;12\nPUMP2;40\n", "PUMP", 1, 12, {}, {}},
    {"PUMP;12\nPUMP2;40\n", "PUMP2", 1, 40, {}, {}},
    {"PUMP2;40\nPUMP;12\n", "PUMP", 1, 40, {}, {}},  // the first line holding the name wins
    {"OTHER;5;TEMP sensor\nTEMP;7\n", "TEMP", 1, 5, {}, {}},
    {"TEMP;305;temperature\n", "TEMP", 1, 305, {}, {}},
    {"TEMP;305 C\n", "TEMP", 1, 305, {},
     {W + "TEMP (L=0) - mozliwy niepoprawny argument listy adresow 305 - wymagana liczba calkowita\n"}},
    {"X;1\nTEMP;x12\n", "TEMP", 0, -1,
     {E + "TEMP (L=1) - niepoprawny argument listy adresow  - wymagana liczba calkowita\n"}, {}},
    {"TEMP;;12\n", "TEMP", 0, -1,
     {E + "TEMP (L=0) - niepoprawny argument listy adresow  - wymagana liczba calkowita\n"}, {}},
    {"TEMP;\n", "TEMP", 1, 0, {}, {}},
    {"X;1\nY;2\nTEMP 305\nTEMP;7\n", "TEMP", 0, -1,
     {E + "TEMP (L=2) - niepoprawny format listy adresow - brak separatora ';'\n"}, {}},
    {"PUMP;12\n", "TEMP", 0, -1, {}, {}},
    {"BIG;70000\r\n", "BIG", 1, 4464, {}, {}},
    {"A;1\n" + std::string(1100, 'x') + "\nTEMP;3\n", "TEMP", 0, -1, {}, {}},  // a too long line ends the list
};

class AdresListaTest : public vxctest::TempDirTest, public ::testing::WithParamInterface<ListaCase> {};

TEST_P(AdresListaTest, LooksTheNameUp) {
  const ListaCase& c = GetParam();
  write_file(REJESTRY_FILE, c.lista);
  set_pass(1);
  // A value that no case expects, so an address left unwritten can be told from a stored 0.
  std::uint16_t address = 0xBEEF;
  EXPECT_EQ(GetAdresFromListAdresMDB(c.name, &address), c.result);
  EXPECT_EQ(address, c.address < 0 ? 0xBEEF : c.address);
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(warnings(), c.warnings);
  EXPECT_EQ(KOMPIL_Warning, static_cast<int>(c.warnings.size()));
  // A lookup that succeeds prints its address; one that fails prints nothing.
  EXPECT_EQ(console(), c.result ? " Getdres=" + std::to_string(c.address) + "\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Adres, AdresListaTest, ::testing::ValuesIn(kLista), [](const auto& i) {
  return vxctest::case_name(i.index, std::string(i.param.name) + " in " + i.param.lista);
});

using AdresTest = vxctest::TempDirTest;

// The list is read once per pass, but every lookup behaves as a fresh read.
TEST_F(AdresTest, EveryLookupRepeatsItsOutcome) {
  write_file(REJESTRY_FILE, "PUMP2;40\nPUMP;12\nTEMP;305 C\n");
  std::uint16_t a = 0;
  set_pass(0);
  EXPECT_EQ(GetAdresFromListAdresMDB("TEMP", &a), 1);  // counted, not recorded
  set_pass(1);
  EXPECT_EQ(GetAdresFromListAdresMDB("TEMP", &a), 1);
  EXPECT_EQ(GetAdresFromListAdresMDB("PUMP", &a), 1);
  EXPECT_EQ(a, 40);
  EXPECT_EQ(GetAdresFromListAdresMDB("PUMP2", &a), 1);
  EXPECT_EQ(a, 40);
  EXPECT_EQ(GetAdresFromListAdresMDB("TEMP", &a), 1);
  // TEMP is looked up three times and counted each time, but the first lookup ran with recording
  // off, so two texts remain.
  EXPECT_EQ(KOMPIL_Warning, 3);
  EXPECT_EQ(warnings(), Msgs(2, W + "TEMP (L=2) - mozliwy niepoprawny argument listy adresow 305 - wymagana liczba calkowita\n"));
  EXPECT_EQ(console(), " Getdres=305\n Getdres=305\n Getdres=40\n Getdres=40\n Getdres=305\n");
}

// Like every message of the list, its warning is recorded under the error
// flag; the count does not depend on the flags.
TEST_F(AdresTest, ListWarningFollowsTheErrorFlag) {
  write_file(REJESTRY_FILE, "TEMP;305 C\n");
  std::uint16_t a = 0;
  KOMPIL_DispWarning = 1;
  EXPECT_EQ(GetAdresFromListAdresMDB("TEMP", &a), 1);
  EXPECT_TRUE(warnings().empty());
  KOMPIL_DispWarning = 0;
  KOMPIL_DispError = 1;
  EXPECT_EQ(GetAdresFromListAdresMDB("TEMP", &a), 1);
  EXPECT_EQ(warnings().size(), 1u);
  EXPECT_EQ(KOMPIL_Warning, 2);
}

TEST_F(AdresTest, LayoutPassGoesOnWithZero) {
  write_file(REJESTRY_FILE, "TEMP;x12\nNOSEP\n");
  set_pass(0);
  std::uint16_t a = 7;
  // Here the bad number x12 gives success and address 0; in a pass that shows errors the same line
  // fails and stores nothing.
  EXPECT_EQ(GetAdresFromListAdresMDB("TEMP", &a), 1);
  EXPECT_EQ(a, 0);
  a = 7;
  // Without a separator the lookup fails in either kind of pass, and the 7 stays.
  EXPECT_EQ(GetAdresFromListAdresMDB("NOSEP", &a), 0);
  EXPECT_EQ(a, 7);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(console(), " Getdres=0\n");
}

TEST_F(AdresTest, MissingListIsReportedAtEveryLookup) {
  set_pass(1);
  std::uint16_t a = 0;
  EXPECT_EQ(GetAdresFromListAdresMDB("PUMP", &a), 0);
  EXPECT_EQ(GetAdresFromListAdresMDB("PUMP", &a), 0);
  EXPECT_EQ(errors(), Msgs(2, E + "nie udalo sie otworzyc pliku rejestry.txt\n"));
  // A new pass looks for the file again.
  write_file(REJESTRY_FILE, "PUMP;12\n");
  ADRMDB_NowyPrzebieg();
  EXPECT_EQ(GetAdresFromListAdresMDB("PUMP", &a), 1);
  EXPECT_EQ(a, 12);
  write_file(REJESTRY_FILE, "PUMP;13\n");
  // Needed for the rewritten file to be seen, because a pass keeps the list it has read.
  ADRMDB_NowyPrzebieg();
  EXPECT_EQ(GetAdresFromListAdresMDB("PUMP", &a), 1);
  EXPECT_EQ(a, 13);
}

// One input line and the controller it is checked against. An address passes if it lies in either
// area, whose end is excluded: 149 passes, 150 does not. In this table the address just past the
// registers is reported as a wrong flag (150, 4095) and the other refused ones as wrong registers
// (151, 1016). A line without the keyword records an error, yet returns 1 and leaves the target
// alone.
struct AdrCase {
  const char* line;
  std::uint16_t controller;
  int result;
  int target;  // 1234: untouched
  Msgs errors;
};

// Controller 0: registers 100 to 149, flags 1000 to 1015. Controller 1:
// registers 0 to 99 and flags 100 to 109, touching. Controller 8: the panel.
const AdrCase kAdr[] = {
    {"ADR=120", 0, 1, 120, {}},
    {"  ADR=100", 0, 1, 100, {}},
    {"ADR=149", 0, 1, 149, {}},
    {"ADR=150", 0, 0, 1234, {E + "E2L14->Temp - niepoprawny adres flagi 150 ?   1000 < ADR < 1016\n"}},
    {"ADR=151", 0, 0, 1234, {E + "E2L14->Temp - niepoprawny adres rejestru 151 ?   100 < ADR < 150\n"}},
    {"ADR=99", 0, 0, 1234, {E + "E2L14->Temp - niepoprawny adres rejestru 99 ?   100 < ADR < 150\n"}},
    {"ADR=", 0, 0, 1234, {E + "E2L14->Temp - niepoprawny adres rejestru 0 ?   100 < ADR < 150\n"}},
    {"ADR=1000", 0, 1, 1000, {}},
    {"ADR=1015", 0, 1, 1015, {}},
    {"ADR=1016", 0, 0, 1234, {E + "E2L14->Temp - niepoprawny adres rejestru 1016 ?   100 < ADR < 150\n"}},
    {"ADR=65636", 0, 1, 100, {}},  // low 16 bits
    {"ADR=100", 1, 1, 100, {}},    // the flag area begins where the registers end
    {"ADR=110", 1, 0, 1234, {E + "E2L14->Temp - niepoprawny adres rejestru 110 ?   0 < ADR < 100\n"}},
    {"ADR=PUMP", 0, 1, 120, {}},
    {"ADR=FLAG", 0, 1, 1003, {}},
    {"ADR=-5", 0, 0, 1234, {E + "E2L14->Temp (L=5) - niepoprawny argument -5 - wymagana liczba calkowita\n"}},
    {"ADR=12 ", 0, 0, 1234, {E + "E2L14->Temp (L=5) - niepoprawny argument 12  - wymagana liczba calkowita\n"}},
    {"X=120", 0, 1, 1234, {E + "E2L14->Temp (L=5) - brak definicji ADR=\n"}},
    {"ADR=0", 8, 1, 0, {}},
    {"ADR=4094", 8, 1, 4094, {}},
    {"ADR=4095", 8, 0, 1234, {E + "E2L14->Temp - niepoprawny adres flagi 4095 ?   7000 < ADR < 8023\n"}},
    {"ADR=7000", 8, 1, 7000, {}},
    {"ADR=8022", 8, 1, 8022, {}},
    {"ADR=8023", 8, 0, 1234, {E + "E2L14->Temp - niepoprawny adres rejestru 8023 ?   0 < ADR < 4095\n"}},
};

class AdresMDBTest : public vxctest::TempDirTest, public ::testing::WithParamInterface<AdrCase> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    MySterownikTab[0].sl_dadr = 100;
    MySterownikTab[0].sl_dsize = 50;
    MySterownikTab[0].sl_fadr = 1000;
    MySterownikTab[0].sl_fsize = 16;
    // Entry 1 relies on sl_dadr being 0 already, which makes its registers 0 to 99.
    MySterownikTab[1].sl_dsize = 100;
    MySterownikTab[1].sl_fadr = 100;
    MySterownikTab[1].sl_fsize = 10;
    STER_UstawPanel();
    write_file(REJESTRY_FILE, "PUMP;120\nFLAG;1003\n");
    // The object name and line number set here appear in the expected texts as "E2L14->Temp
    // (L=5)".
    KOMPIL_SetObiektName("E2L14->Temp");
    KOMPIL_ErrorLine = 5;
  }
};

TEST_P(AdresMDBTest, ResolvesAndChecksTheAddress) {
  const AdrCase& c = GetParam();
  set_pass(1);
  std::string line = c.line;
  std::int16_t target = 1234;
  EXPECT_EQ(GetAdresMDB(line.data(), "ADR=", &target, c.controller), c.result);
  EXPECT_EQ(target, c.target);
  EXPECT_EQ(errors(), c.errors);
}

INSTANTIATE_TEST_SUITE_P(Adres, AdresMDBTest, ::testing::ValuesIn(kAdr), [](const auto& i) {
  return vxctest::case_name(i.index, std::string(i.param.line) + " ster" + std::to_string(i.param.controller));
});

// With error display off an unknown name is checked as the address 0.
TEST_F(AdresMDBTest, LayoutPassChecksAnUnknownNameAsZero) {
  set_pass(0);
  char line[] = "ADR=NOPE";
  std::int16_t target = 1234;
  // Address 0 lies below controller 0's first register, 100, and is refused; the panel's registers
  // begin at 0, so there it passes.
  EXPECT_EQ(GetAdresMDB(line, "ADR=", &target, 0), 0);
  EXPECT_EQ(GetAdresMDB(line, "ADR=", &target, 8), 1);
  EXPECT_EQ(target, 0);
  EXPECT_TRUE(errors().empty());
}

}  // namespace
