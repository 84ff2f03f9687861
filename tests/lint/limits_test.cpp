// The checker's limits, each on both sides of its edge: the compiler's own
// constants, which the checker takes from the compiler, one table over the
// limits. At the limit the check finds nothing; one past it, it finds it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/linereader.h"
#include "image/blocknames.h"
#include "lists/listy.h"
#include "objects/ekran.h"
#include "objects/obrazy.h"
#include "objects/scheme.h"
#include "resources/picture.h"
#include "source/projekt.h"
#include "source/sterownik.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;

struct Limit {
  const char* label;
  const char* check;  // the check that finds the value past the limit
  int at;             // the largest value the compiler takes
  // Lays the project with the value n over lint_base in `dir`.
  std::function<void(const fs::path& dir, int n)> make;
};
void PrintTo(const Limit& l, std::ostream* os) { *os << l.label; }

void append(const fs::path& file, const std::string& text) {
  vxctest::write_file(file, vxctest::read_file(file) + text);
}

std::string replace(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// The picture block of lint_base (pasek.bmp, 200 x 2) at X, Y.
void bar_at(const fs::path& dir, int x, int y) {
  const fs::path f = dir / "ekran0.txt";
  vxctest::write_file(f, replace(replace(vxctest::read_file(f), "X=0\nY=300", "X=" + std::to_string(x) + "\nY=300"),
                                 "Y=300", "Y=" + std::to_string(y)));
}

// A list object of `type` named "l" on a new block, with the list file's
// lines `n` times `line`.
void list_object(const fs::path& dir, const std::string& block, const std::string& line, int n) {
  append(dir / "ekran0.txt", block);
  std::string list;
  for (int i = 0; i < n; ++i) list += replace(line, "#", std::to_string(i));
  vxctest::write_file(dir / "l.txt", list);
}

const std::string kListBmp =
    "<Lista>\nTYP=LISTA_BMP\nX=0\nY=100\nW=200\nH=2\nROWNAJ=do lewej\nBLINK=0\nAKCJA=brak\nLISTA=l\nSTER=0\nADR=5\n</>\n";
const std::string kListTxt =
    "<Lista>\nTYP=LISTA_TXT\nNAZWA=T\nX=0\nY=100\nROWNAJ=do lewej\nFONT=16\nKOLOR=1,1,1\nAKCJA=brak\nLISTA=l\n"
    "LISTA_EDIT=l\nSTER=0\nADR=5\n</>\n";
const std::string kListAlert =
    "<Lista>\nTYP=LISTA_ALERT\nX=0\nY=100\nROWNAJ=do lewej\nFONT=16\nKOLOR=1,1,1\nBLINK=0\nLISTA=l\n</>\n";

const std::string kListDyn =
    "<Lista>\nTYP=DYNLISTA_BMP\nX=0\nY=100\nW=200\nH=2\nROWNAJ=do lewej\nLISTA=l\nSTER=0\n</>\n";

const Limit kLimits[] = {
    {"right_edge", "edge", EKRAN_W - 200, [](const fs::path& d, int n) { bar_at(d, n, 300); }},
    {"bottom_edge", "edge", EKRAN_H - 2, [](const fs::path& d, int n) { bar_at(d, 0, n); }},
    {"object_name", "name", BLOK_NAZWA_MAX,
     [](const fs::path& d, int n) {
       // The new block's header is line 23: "E0L23->" and the name.
       const std::string name(static_cast<std::size_t>(n) - BLOK_Obiekt(0, 23, "").size(), 'N');
       append(d / "ekran0.txt", "<" + name + ">\nTYP=TXT\nTXT=a\nX=10\nY=50\nROWNAJ=do lewej\nFONT=16\nKOLOR=1,1,1\nSTER=0\n</>\n");
     }},
    {"blocks_of_a_screen", "too-many", MAX_OBJ,
     [](const fs::path& d, int n) {
       std::string blocks;
       // Side by side on two rows: no two texts share a pixel.
       for (int i = 2; i < n; ++i)
         blocks += "<T" + std::to_string(i) + ">\nTYP=TXT\nTXT=a\nX=" + std::to_string(9 * i) + "\nY=" +
                   std::to_string(50 + 16 * (i % 2)) + "\nROWNAJ=do lewej\nFONT=16\nKOLOR=1,1,1\nSTER=0\n</>\n";
       append(d / "ekran0.txt", blocks);
     }},
    {"line_length", "long-line", LINE_DLUGOSC,
     [](const fs::path& d, int n) {
       const fs::path f = d / "ekran0.txt";
       vxctest::write_file(f, "//" + std::string(static_cast<std::size_t>(n) - 2, 'x') + "\n" + vxctest::read_file(f));
     }},
    {"bitmap_list_entries", "list-size", LISTA_OBRAZY_MAX,
     [](const fs::path& d, int n) { list_object(d, kListBmp, "#;pasek\n", n); }},
    {"text_list_entries", "list-size", LISTA_MAX - 1,
     [](const fs::path& d, int n) { list_object(d, kListTxt, "#;t\n", n); }},
    {"alert_list_entries", "list-size", LISTA_MAX - 1,
     [](const fs::path& d, int n) { list_object(d, kListAlert, "0;10;1;t\n", n); }},
    {"dynamic_list_entries", "list-size", LISTA_DYN_MAX - 1,
     [](const fs::path& d, int n) { list_object(d, kListDyn, "0;10=1;0;pasek\n", n); }},
    // A picture's block "<name>.bmp" is a block name the registry keeps
    // whole, which is shorter than what the picture line keeps.
    {"picture_name_length", "name", BLOK_NAZWA_MAX - 4,
     [](const fs::path& d, int n) {
       const std::string name(static_cast<std::size_t>(n), 'p');
       fs::rename(d / "pasek.bmp", d / (name + ".bmp"));
       const fs::path f = d / "ekran0.txt";
       vxctest::write_file(f, replace(vxctest::read_file(f), "BMP=pasek", "BMP=" + name));
     }},
    // ON= of an on/off icon is a signed 16-bit number.
    {"onoff_on_value", "range", 32767,
     [](const fs::path& d, int n) {
       append(d / "ekran0.txt", "<Pompa>\nTYP=ONOFF_IKONA\nX=0\nY=40\nW=200\nH=2\nROWNAJ=do lewej\n"
                                "KOLOR_OFF=128,128,128\nKOLOR_ON1=0,255,0\nKOLOR_ON2=255,0,0\nIKONA=pasek\nON=" +
                                    std::to_string(n) + "\nSTER=0\nADR=TEMP\nIF_ADR=-1\n</>\n");
     }},
    {"text_entry_length", "length", LISTA_TXT_DLUGOSC,
     [](const fs::path& d, int n) { list_object(d, kListTxt, "0;" + std::string(static_cast<std::size_t>(n), 't') + "\n", 1); }},
    {"alert_text_length", "length", LISTA_ALERT_DLUGOSC,
     [](const fs::path& d, int n) {
       list_object(d, kListAlert, "0;10;1;" + std::string(static_cast<std::size_t>(n), 't') + "\n", 1);
     }},
};

class LintLimitTest : public vxctest::TempDirTest, public ::testing::WithParamInterface<Limit> {};
class LintLimitValueTest : public vxctest::TempDirTest {};

// The checks the checker finds in the project made with the value n.
std::multiset<std::string> checks_with(const fs::path& dir, const Limit& l, int n) {
  vxctest::copy_fixture("lint_base", dir);
  l.make(dir, n);
  const vxctest::RunResult r = vxctest::run_program(dir, VXC_LINT_BINARY, "--format=json");
  std::multiset<std::string> found;
  const nlohmann::json doc = nlohmann::json::parse(r.out);
  for (const auto& f : doc["findings"]) found.insert(f["check"].get<std::string>());
  return found;
}

TEST_P(LintLimitTest, FindsNothingAtTheLimitAndTheValuePastIt) {
  const Limit& l = GetParam();
  const auto at = checks_with(dir_ / "at", l, l.at);
  // At the limit the project is clean: the value was read and taken.
  EXPECT_EQ(at, std::multiset<std::string>{}) << l.at;
  const auto past = checks_with(dir_ / "past", l, l.at + 1);
  EXPECT_GE(past.count(l.check), 1u) << l.at + 1;
}

INSTANTIATE_TEST_SUITE_P(Limits, LintLimitTest, ::testing::ValuesIn(kLimits),
                         [](const auto& info) { return std::string(info.param.label); });

// A text list's two lists are shown side by side: lists of different
// lengths are told once, at the second list line.
TEST_F(LintLimitValueTest, TextListsOfDifferentLengths) {
  vxctest::copy_fixture("lint_base", dir_);
  append(dir_ / "ekran0.txt", replace(replace(kListTxt, "LISTA=l\n", "LISTA=a\n"), "LISTA_EDIT=l", "LISTA_EDIT=b"));
  vxctest::write_file(dir_ / "a.txt", "0;a\n1;b\n2;c\n");
  vxctest::write_file(dir_ / "b.txt", "0;a\n1;b\n");
  const vxctest::RunResult r = vxctest::run_program(dir_, VXC_LINT_BINARY, "--format=json");
  const nlohmann::json doc = nlohmann::json::parse(r.out);
  std::vector<std::string> found;
  for (const auto& f : doc["findings"])
    found.push_back(f["file"].get<std::string>() + ":" + std::to_string(f["line"].get<int>()) + ": " +
                    f["message"].get<std::string>());
  EXPECT_EQ(found, std::vector<std::string>{"ekran0.txt:33: LISTA_EDIT: 'b.txt' has 2 entries, 'a.txt' 3"}) << r.out;
}

// Values of the project and controller files on both sides of their edges,
// with what the checker says the compiler does: a count of projekt.txt is
// read as a signed 16-bit number (32768 to 65535 come out negative, and the
// compiler stores 0 without a warning); a number of an IP address above 255
// is stored as 0.
TEST_F(LintLimitValueTest, ProjectValuesOnBothSidesOfTheirEdges) {
  struct Case {
    std::string file, from, to;
    int line;
    std::string message;  // of the one finding on that line; empty for none
    std::string note;     // its note, if any
  };
  const int max = PROJEKT_MAX_EKRANOW;
  const auto screens = [&](const std::string& v) { return "EKRANY: " + v + " is out of range 0.." + std::to_string(max); };
  const std::string uses = "the compiler uses " + std::to_string(max);
  const std::string ip = "TOUT=500\nIP=";
  const Case cases[] = {
      {"projekt.txt", "EKRANY=1", "EKRANY=0", 9, "", ""},
      {"projekt.txt", "EKRANY=1", "EKRANY=-1", 9, screens("-1"), "the compiler stores 0"},
      {"projekt.txt", "EKRANY=1", "EKRANY=" + std::to_string(max + 1), 9, screens(std::to_string(max + 1)), uses},
      {"projekt.txt", "EKRANY=1", "EKRANY=32767", 9, screens("32767"), uses},
      {"projekt.txt", "EKRANY=1", "EKRANY=32768", 9, screens("32768"), "the compiler reads it as -32768 and stores 0"},
      {"projekt.txt", "EKRANY=1", "EKRANY=65535", 9, screens("65535"), "the compiler reads it as -1 and stores 0"},
      {"projekt.txt", "EKRANY=1", "EKRANY=65536", 9, "EKRANY: 65536 is out of range -32768..65535",
       "the compiler keeps the low 16 bits of the number and stores 0"},
      {"ster0.txt", "TOUT=500", "TOUT=" + std::to_string(STER_MAX_TOUT), 9, "", ""},
      {"ster0.txt", "TOUT=500", "TOUT=" + std::to_string(STER_MAX_TOUT + 1), 9,
       "TOUT: " + std::to_string(STER_MAX_TOUT + 1) + " is out of range 0.." + std::to_string(STER_MAX_TOUT),
       "the compiler stores " + std::to_string(STER_MAX_TOUT) + ", without a message"},
      // A file that ends early: the finding stands at its last line, or at
      // the file when it has none.
      {"ster0.txt", "\nSL_DSIZE=100\nSL_FADR=1000\nSL_FSIZE=64\nADR_STATUS=0\nMAG=com\nTOUT=500", "", 3,
       "ster0.txt ends after 3 of its 9 lines; 'SL_DSIZE=' is missing", ""},
      {"ster0.txt", "SL_ADR=1\nSL_DFORMAT=u2\nSL_DADR=0\nSL_DSIZE=100\nSL_FADR=1000\nSL_FSIZE=64\nADR_STATUS=0\nMAG=com\nTOUT=500\n",
       "", 0, "ster0.txt ends after 0 of its 9 lines; 'SL_ADR=' is missing", ""},
      {"ster0.txt", "TOUT=500", ip + "255.0.0.255", 10, "", ""},
      {"ster0.txt", "TOUT=500", ip + "10.0.0.256", 10, "IP: fourth number 256 is out of range 0..255",
       "the compiler stores 0"},
      {"ster0.txt", "TOUT=500", ip + "256.0.0.1", 10, "IP: first number 256 is out of range 0..255",
       "the compiler stores 0"},
      {"ster0.txt", "TOUT=500", ip + "1.2.3", 10, "IP: '1.2.3' is not an address a.b.c.d", ""},
      {"ster0.txt", "TOUT=500", ip + "1.2.3.4", 10, "", ""},
      {"ster0.txt", "TOUT=500", ip + "1.2.3.4.5", 10, "IP: the text after the fourth number is ignored", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const fs::path dir = dir_ / std::to_string(n++);
    vxctest::copy_fixture("lint_base", dir);
    const fs::path f = dir / c.file;
    vxctest::write_file(f, replace(vxctest::read_file(f), c.from, c.to));
    const vxctest::RunResult r = vxctest::run_program(dir, VXC_LINT_BINARY, "--format=json");
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    std::vector<nlohmann::json> here;
    for (const auto& finding : doc["findings"])
      if (finding["file"] == c.file && finding["line"] == c.line) here.push_back(finding);
    if (c.message.empty()) {
      EXPECT_TRUE(here.empty()) << r.out;
      continue;
    }
    ASSERT_EQ(here.size(), 1u) << r.out;
    EXPECT_EQ(here[0]["message"], c.message);
    EXPECT_EQ(here[0]["notes"], c.note.empty() ? nlohmann::json::array() : nlohmann::json::array({c.note}));
  }
}

// The controller's status register is read as any number of the file, from
// -32768 to 65535, and then must be a register: on both sides of each edge,
// the checks of its line in order.
TEST_F(LintLimitValueTest, StatusRegisterOnBothSidesOfItsRange) {
  const struct {
    const char* value;
    std::vector<std::string> checks;
  } cases[] = {
      {"-32768", {"address"}},
      {"-32769", {"range", "address"}},  // stored as 32767, no register either
      {"65535", {"address"}},            // read as -1
      {"65536", {"range"}},              // stored as 0, a register
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const fs::path dir = dir_ / ("status" + std::to_string(n++));
    vxctest::copy_fixture("lint_base", dir);
    const fs::path f = dir / "ster0.txt";
    vxctest::write_file(f, replace(vxctest::read_file(f), "ADR_STATUS=0", std::string("ADR_STATUS=") + c.value));
    const vxctest::RunResult r = vxctest::run_program(dir, VXC_LINT_BINARY, "--format=json");
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    std::vector<std::string> checks;
    for (const auto& finding : doc["findings"])
      if (finding["file"] == "ster0.txt" && finding["line"] == 7) checks.push_back(finding["check"]);
    EXPECT_EQ(checks, c.checks) << r.out << r.err;
  }
}

// An image larger than the panel's flash is one error of the whole project:
// 19 full-screen bitmaps of different files (460,800 bytes each) take more
// than 8 MB, 17 of them less.
TEST_F(LintLimitValueTest, AnImageLargerThanTheFlash) {
  const int row = 480 * 3;
  std::string bmp(BMP_NAGLOWEK + static_cast<std::size_t>(row) * 320, '\0');
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) bmp[at + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<std::uint32_t>(bmp.size()));
  put32(10, BMP_NAGLOWEK);
  put32(14, 40);
  put32(18, 480);
  put32(22, 320);
  bmp[26] = 1;
  bmp[28] = 24;
  for (const int pictures : {17, 19}) {
    SCOPED_TRACE(pictures);
    const fs::path dir = dir_ / std::to_string(pictures);
    vxctest::copy_fixture("lint_base", dir);
    for (int k = 0; k < pictures; ++k) {
      const std::string name = "duzy" + std::to_string(k);
      vxctest::write_file(dir / (name + ".bmp"), bmp);
      append(dir / "ekran0.txt", "<Obraz" + std::to_string(k) + ">\nTYP=BMP\nX=0\nY=0\nW=480\nH=320\nROWNAJ=do lewej\nBMP=" +
                                     name + "\nSTER=0\n</>\n");
    }
    const vxctest::RunResult r = vxctest::run_program(dir, VXC_LINT_BINARY, "--format=json");
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    std::vector<std::string> memory;
    for (const auto& f : doc["findings"])
      if (f["check"] == "memory") memory.push_back(f["file"].get<std::string>() + ":" + std::to_string(f["line"].get<int>()));
    EXPECT_EQ(memory, pictures == 19 ? std::vector<std::string>{"projekt.txt:0"} : std::vector<std::string>{}) << r.out;
  }
}

}  // namespace
