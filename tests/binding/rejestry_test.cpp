// Register list lookups go through a filter of the list's blocks; these
// tests hold every answer, message and console line to a plain search of the
// list's lines for the first one that contains the name.
#include <random>
#include <string>
#include <vector>

#include "binding/adresmdb.h"
#include "testutil.h"

namespace {

using vxctest::write_file;
using Msgs = std::vector<std::string>;

const std::string E = "ERROR(ekran=0, linia=0): ";
const std::string W = "WARNING(ekran=0, linia=0): ";

struct Outcome {
  int result = 0;
  int address = -1;  // -1: not stored
  Msgs errors, warnings;
  std::string console;
};

// What a lookup in the emission pass gives, found the plain way.
Outcome reference(const std::vector<std::string>& lines, const std::string& name) {
  Outcome o;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find(name) == std::string::npos) continue;
    const std::string at = " (L=" + std::to_string(i) + ") - ";
    const std::size_t sep = line.find(';');
    if (sep == std::string::npos) {
      o.errors.push_back(E + name + at + "niepoprawny format listy adresow - brak separatora ';'\n");
      return o;
    }
    std::size_t end = sep + 1;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    const std::string digits = line.substr(sep + 1, end - sep - 1);
    if (digits.empty() && end < line.size()) {
      o.errors.push_back(E + name + at + "niepoprawny argument listy adresow  - wymagana liczba calkowita\n");
      return o;
    }
    if (end < line.size() && line[end] != ';')
      o.warnings.push_back(W + name + at + "mozliwy niepoprawny argument listy adresow " + digits +
                           " - wymagana liczba calkowita\n");
    o.result = 1;
    o.address = digits.empty() ? 0 : std::stoi(digits);
    o.console = " Getdres=" + std::to_string(o.address) + "\n";
    return o;
  }
  return o;
}

struct Lista {
  std::vector<std::string> lines;
  std::vector<std::string> names;  // to look up
};

// Lines of a few letters, digits and separators, so that names turn up
// inside other names, in address fields and in the text after them; some
// lines lack the separator or the digits, or have a word after the digits.
Lista random_list(unsigned seed, int count) {
  std::mt19937 rng(seed);
  auto pick = [&](const char* alphabet, int lo, int hi) {
    std::string s(static_cast<std::size_t>(lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1))), ' ');
    const std::size_t n = std::char_traits<char>::length(alphabet);
    for (char& c : s) c = alphabet[rng() % n];
    return s;
  };
  Lista l;
  for (int i = 0; i < count; ++i) {
    const std::string name = pick("ABC_12", 1, 9);
    const std::string address = std::to_string(i % 60000);
    switch (rng() % 20) {
      case 0: l.lines.push_back(name + " " + address); break;  // no separator
      case 1: l.lines.push_back(name + ";x" + address); break;
      case 2: l.lines.push_back(name + ";" + address + " C"); break;
      case 3: l.lines.push_back(name + ";"); break;
      case 4: case 5: case 6: l.lines.push_back(name + ";" + address + ";" + pick("ABC_12 ;", 0, 30)); break;
      default: l.lines.push_back(name + ";" + address); break;
    }
  }
  for (int k = 0; k < 400; ++k) {
    const std::string& line = l.lines[rng() % l.lines.size()];
    switch (k % 5) {
      case 0: l.names.push_back(line.substr(0, line.find_first_of("; "))); break;  // a whole name field
      case 1: {                                                                  // any piece of a line
        const std::size_t from = rng() % line.size();
        l.names.push_back(line.substr(from, 1 + rng() % 8));
        break;
      }
      case 2: l.names.push_back(pick("ABC_12;", 1, 7)); break;
      case 3: l.names.push_back(pick("ABC_12", 1, 2)); break;  // shorter than a filter piece
      default: l.names.push_back(pick("ABC", 4, 6) + "Z"); break;  // nowhere
    }
  }
  return l;
}

std::string text_of(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\n";
  return s;
}

struct Rozmiar {
  const char* label;
  int lines;
};
void PrintTo(const Rozmiar& r, std::ostream* os) { *os << r.label; }

class RejestryTest : public vxctest::TempDirTest, public ::testing::WithParamInterface<Rozmiar> {
 protected:
  // Looks every name up twice: outcomes are the same the second time.
  void check_all(const Lista& l) {
    for (int round = 0; round < 2; ++round)
      for (const std::string& name : l.names) {
        const Outcome want = reference(l.lines, name);
        const std::string before = console();
        RAPORT_Reset();
        set_pass(1);
        std::uint16_t address = 0xBEEF;
        ASSERT_EQ(GetAdresFromListAdresMDB(name.c_str(), &address), want.result) << name;
        ASSERT_EQ(address, want.address < 0 ? 0xBEEF : want.address) << name;
        ASSERT_EQ(errors(), want.errors) << name;
        ASSERT_EQ(warnings(), want.warnings) << name;
        ASSERT_EQ(KOMPIL_Warning, static_cast<int>(want.warnings.size())) << name;
        ASSERT_EQ(console().substr(before.size()), want.console) << name;
      }
  }
};

// One block, a few blocks, and more than 64 blocks (several filter words).
TEST_P(RejestryTest, AgreesWithAPlainSearch) {
  const Lista l = random_list(static_cast<unsigned>(GetParam().lines), GetParam().lines);
  write_file(REJESTRY_FILE, text_of(l.lines));
  check_all(l);
  // A new pass over the same list keeps what it knows; the answers stay.
  ADRMDB_NowyPrzebieg();
  check_all(l);
}

INSTANTIATE_TEST_SUITE_P(Lista, RejestryTest,
                         ::testing::Values(Rozmiar{"Lines200", 200}, Rozmiar{"Lines4000", 4000},
                                           Rozmiar{"Lines40000", 40000}),
                         [](const auto& i) { return std::string(i.param.label); });

using RejestryPassTest = vxctest::TempDirTest;

// A list that changed between two passes is read anew, also when its size
// stayed the same; one that grew is read to its new end.
TEST_F(RejestryPassTest, ChangedListIsReadAgainByTheNextPass) {
  set_pass(1);
  std::uint16_t a = 0;
  write_file(REJESTRY_FILE, "PUMP;12\n");
  EXPECT_EQ(GetAdresFromListAdresMDB("PUMP", &a), 1);
  EXPECT_EQ(a, 12);
  write_file(REJESTRY_FILE, "PUMP;34\n");
  EXPECT_EQ(GetAdresFromListAdresMDB("PUMP", &a), 1);
  EXPECT_EQ(a, 12);  // within a pass the list is read once
  ADRMDB_NowyPrzebieg();
  EXPECT_EQ(GetAdresFromListAdresMDB("PUMP", &a), 1);
  EXPECT_EQ(a, 34);

  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) lines.push_back("REG" + std::to_string(i) + ";" + std::to_string(i));
  write_file(REJESTRY_FILE, text_of(lines) + "LATE;77\n");
  ADRMDB_NowyPrzebieg();
  EXPECT_EQ(GetAdresFromListAdresMDB("LATE", &a), 1);
  EXPECT_EQ(a, 77);
  EXPECT_EQ(GetAdresFromListAdresMDB("REG2999", &a), 1);
  EXPECT_EQ(a, 2999);
  EXPECT_EQ(GetAdresFromListAdresMDB("G29", &a), 1);  // inside REG29
  EXPECT_EQ(a, 29);
}

// A list of over 8 MB, whose blocks grow so that the filter keeps its size:
// names at its start, in its middle, on its last line and inside a longer
// name are found at their first line, a name it lacks is not.
TEST_F(RejestryPassTest, VeryLongList) {
  std::string text;
  text.reserve(9'500'000);
  text += "FIRST_NAME;11\n";
  constexpr int kFill = 640'000;
  for (int i = 0; i < kFill; ++i) {
    text += "FILL" + std::to_string(i) + ";" + std::to_string(i % 4000) + "\n";
    if (i == kFill / 2) text += "MIDDLE_NAME;22\nMIDDLE_NAME;23\n";
  }
  text += "LAST_NAME_LONG;33";  // no line feed after the last line
  ASSERT_GT(text.size(), 8u << 20);
  write_file(REJESTRY_FILE, text);
  set_pass(1);
  const struct {
    const char* name;
    int result, address;
  } cases[] = {{"FIRST_NAME", 1, 11},  {"MIDDLE_NAME", 1, 22}, {"LAST_NAME", 1, 33}, {"FILL639999", 1, 3999},
               {"FILL320000;", 1, 0}, {"NOWHERE", 0, -1},     {"L6", 1, 6}};
  for (const auto& c : cases) {
    std::uint16_t a = 0xBEEF;
    EXPECT_EQ(GetAdresFromListAdresMDB(c.name, &a), c.result) << c.name;
    EXPECT_EQ(a, c.address < 0 ? 0xBEEF : c.address) << c.name;
  }
  EXPECT_TRUE(errors().empty());
}

// Lines are what the line reader makes of them, wherever they lie in a long
// list: no CR of a CR LF end, nothing after a zero byte, and nothing at or
// after a line that is too long.
TEST_F(RejestryPassTest, LinesAreReadAsEverywhereElse) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "FILL" + std::to_string(i) + ";" + std::to_string(i) + "\r\n";
  text += "CR;5\r\n";
  text += std::string("ZERO;6") + '\0' + "HIDDEN\n";
  text += "SEEN;7\n";
  text += std::string(1100, 'x') + "\n";
  text += "AFTER;8\n";
  write_file(REJESTRY_FILE, text);
  set_pass(1);
  std::uint16_t a = 0;
  EXPECT_EQ(GetAdresFromListAdresMDB("CR", &a), 1);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(GetAdresFromListAdresMDB("5\r", &a), 0);
  EXPECT_EQ(GetAdresFromListAdresMDB("HIDDEN", &a), 0);
  EXPECT_EQ(GetAdresFromListAdresMDB("SEEN", &a), 1);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(GetAdresFromListAdresMDB("AFTER", &a), 0);
  EXPECT_EQ(GetAdresFromListAdresMDB("xxx", &a), 0);
  EXPECT_TRUE(errors().empty());
}

}  // namespace

// A line of the register list after its name, as the look-up and the
// checker read it.
TEST(AdresWpisu, TheDigitsAfterTheFirstSemicolon) {
  struct Case {
    const char* line;
    AdresWpisu::Rodzaj rodzaj;
    std::size_t cyfry, koniec;
  };
  const Case cases[] = {
      {"TEMP;12", AdresWpisu::Adres, 5, 7},
      {"TEMP;12;komentarz", AdresWpisu::Adres, 5, 7},
      {"TEMP;", AdresWpisu::Adres, 5, 5},  // nothing after the ";": address 0
      {"TEMP;x", AdresWpisu::BezCyfr, 5, 5},
      {"TEMP;12x", AdresWpisu::AdresUwaga, 5, 7},
      {"TEMP 12", AdresWpisu::BezSep, 0, 0},
      {"A;B;3", AdresWpisu::BezCyfr, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const AdresWpisu a = ADRMDB_Wpis(c.line);
    EXPECT_EQ(a.rodzaj, c.rodzaj);
    EXPECT_EQ(a.cyfry, c.cyfry);
    EXPECT_EQ(a.koniec, c.koniec);
  }
}
