// The checker's findings about list entries that the compiler cannot take
// apart: each names the field whose ";" is missing, or what is wrong with the
// dynamic bitmap list's sign, as the compiler's reader splits the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "casename.h"
#include "lint/project.h"
#include "lists/listy.h"
#include "source/projekt.h"
#include "testutil.h"

namespace {

struct EntryCase {
  ListKind kind;
  const char* line;
  const char* message;  // the first finding about the line
  const char* note;     // its first note, "" for any
};

const EntryCase kCases[] = {
    {ListKind::BMP, "off", "no ';' after the value", "an entry of a bitmap list is value;picture"},
    {ListKind::TXT, "", "blank line: every line of a list file is an entry", "an entry of a text list is value;text"},
    {ListKind::ICON, "0", "no ';' after the value", ""},
    {ListKind::ICON, "0;255,0,0", "no ';' after the colour", "an entry of an icon list is value;colour;picture"},
    {ListKind::ALERT, "0", "no ';' after the controller", ""},
    {ListKind::ALERT, "0;100", "no ';' after the address", ""},
    {ListKind::ALERT, "0;100;1", "no ';' after the value",
     "an entry of an alert list is controller;address;value;text"},
    {ListKind::DYN, "0=1", "no ';' after the controller", ""},
    {ListKind::DYN, "0;100;1;lamp", "no comparison sign (=, !, <, >) after the address",
     "an entry of a dynamic bitmap list is controller;address=value;blink;picture (= or !, <, >)"},
    {ListKind::DYN, "0;100=1", "no ';' after the value", ""},
    {ListKind::DYN, "0;100=1;0", "no ';' after the blink", ""},
    // The first kind of sign found anywhere after the controller ends the
    // address, a sign in a later field too.
    {ListKind::DYN, "0;100;5>1;0;lamp", "no comparison sign between the address and the value",
     "the compiler takes the '>' of '5>1;0;lamp' and looks up the address '100;5' in rejestry.txt"},
    {ListKind::DYN, "0;1<2=3;0;lamp", "more than one comparison sign in '1<2=3'",
     "the compiler takes the '=' and looks up the address '1<2' in rejestry.txt; use one of =, !, <, >"},
};

class LintListEntryTest : public vxctest::TempDirTest, public ::testing::WithParamInterface<EntryCase> {};
class LintListReadingTest : public vxctest::TempDirTest {};

TEST_P(LintListEntryTest, NamesWhatTheReaderMisses) {
  const EntryCase& c = GetParam();
  MyProjekt.sterowniki = 1;
  vxctest::write_file("lista.txt", std::string(c.line) + "\n");
  LintRun run;
  EXPECT_EQ(LINT_CheckList(run, "ekran0.txt", 9, "LISTA:", "lista", c.kind, 15, 0, 0), std::nullopt);
  const Finding* first = nullptr;
  for (const Finding& f : run.all())
    if (f.file == "lista.txt" && f.line == 1 && !first) first = &f;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->message, c.message);
  if (*c.note) {
    ASSERT_FALSE(first->notes.empty());
    EXPECT_EQ(first->notes[0], c.note);
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, LintListEntryTest, ::testing::ValuesIn(kCases), [](const auto& i) {
  return vxctest::case_name(i.index, i.param.line);
});

// A list file read again by a reader of another size: the pictures are
// checked against each size, the entries once.
TEST_F(LintListReadingTest, EveryPictureSizeIsCheckedOnce) {
  vxctest::write_file("lista.txt", "0;pasek\n1;pasek\n");
  std::filesystem::copy_file(std::filesystem::path(VXC_FIXTURES) / "lint_base" / "pasek.bmp", "pasek.bmp");  // 200 x 2
  LintRun run;
  EXPECT_EQ(LINT_CheckList(run, "ekran0.txt", 9, "LISTA:", "lista", ListKind::BMP, 15, 200, 2), 2);
  EXPECT_EQ(run.all().size(), 0u);
  EXPECT_EQ(LINT_CheckList(run, "ekran0.txt", 20, "LISTA:", "lista", ListKind::BMP, 15, 100, 2), 2);
  EXPECT_EQ(LINT_CheckList(run, "ekran0.txt", 30, "LISTA:", "lista", ListKind::BMP, 15, 100, 2), 2);
  std::vector<int> lines;
  for (const Finding& f : run.all()) {
    EXPECT_EQ(f.check, "picture-size");
    lines.push_back(f.line);
  }
  EXPECT_EQ(lines, (std::vector<int>{1, 2}));  // the 100 x 2 reading, once
}

// A value of a plain list's entry is a signed 16-bit number, on both sides
// of its edges, for each kind of plain list.
TEST_F(LintListReadingTest, EntryValuesOnBothSidesOfTheirEdges) {
  std::filesystem::copy_file(std::filesystem::path(VXC_FIXTURES) / "lint_base" / "pasek.bmp", "pasek.bmp");  // 200 x 2
  const struct {
    ListKind kind;
    const char* rest;  // the entry after its value
  } kinds[] = {{ListKind::BMP, ";pasek"}, {ListKind::TXT, ";tekst"}, {ListKind::ICON, ";1,2,3;pasek"}};
  const struct {
    const char* value;
    bool found;
  } cases[] = {{"-32768", false}, {"-32769", true}, {"32767", false}, {"32768", true}};
  for (const auto& k : kinds)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.value) + k.rest);
      vxctest::write_file("t.txt", std::string(c.value) + k.rest + "\n");
      LintRun run;
      EXPECT_EQ(LINT_CheckList(run, "ekran0.txt", 9, "LISTA:", "t", k.kind, 15, 200, 2), 1);
      std::vector<std::string> checks;
      for (const Finding& f : run.all()) checks.push_back(f.check);
      EXPECT_EQ(checks, c.found ? std::vector<std::string>{"range"} : std::vector<std::string>{});
    }
}

// Only a text list edited by the operator holds at most 7 entries, and
// only its message says so.
TEST_F(LintListReadingTest, OnlyTheEditedTextListIsCalledEdited) {
  std::string lines;
  for (int i = 0; i < 70; ++i) lines += std::to_string(i) + ";t\n";
  vxctest::write_file("t.txt", lines);
  const struct {
    int most;
    ListKind kind;
    const char* message;
  } cases[] = {
      {LISTA_TXT_EDIT_MAX - 1, ListKind::TXT, "70 entries; a text list edited by the operator (AKCJA=edit) holds at most 7"},
      {LISTA_MAX - 1, ListKind::TXT, "70 entries; a text list holds at most 63"},
      {LISTA_TXT_EDIT_MAX - 1, ListKind::BMP, "70 entries; a bitmap list holds at most 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    LintRun run;
    LINT_CheckList(run, "ekran0.txt", 9, "LISTA:", "t", c.kind, c.most, 0, 0);
    std::string message;
    for (const Finding& f : run.all())
      if (f.check == "list-size") message = f.message;
    EXPECT_EQ(message, c.message);
  }
}

}  // namespace

// The compiler stops reading a list at its first bad line: only that line
// says so, whichever the kind of fault of the lines after it.
TEST_F(LintListReadingTest, OnlyTheFirstBadLineStopsTheReading) {
  MyProjekt.sterowniki = 1;
  vxctest::write_file("lista.txt", "0;100;1;lamp\n0;101;1;lamp\n0;102=1\n");
  LintRun run;
  EXPECT_EQ(LINT_CheckList(run, "ekran0.txt", 9, "LISTA:", "lista", ListKind::DYN, 15, 0, 0), std::nullopt);
  std::vector<int> stops;
  for (const Finding& f : run.all())
    for (const std::string& n : f.notes)
      if (n.find("stops reading") != std::string::npos) stops.push_back(f.line);
  EXPECT_EQ(stops, std::vector<int>{1});
}

// A conditional entry's controller and address are numbers of 16 bits,
// checked on both sides of their edges for both kinds that have them.
TEST_F(LintListReadingTest, ControllerAndAddressOnBothSidesOfTheirEdges) {
  MyProjekt.sterowniki = 1;
  const struct {
    ListKind kind;
    const char* form;  // %c: the controller, %a: the address
  } kinds[] = {{ListKind::ALERT, "%c;%a;1;tekst"}, {ListKind::DYN, "%c;%a=1;0;lamp"}};
  const struct {
    const char* controller;
    const char* address;
    std::vector<std::string> checks;
  } cases[] = {
      {"65535", "100", {"controller"}},
      {"65536", "100", {"range"}},
      {"0", "65535", {"address"}},  // a number, outside the controller's areas
      {"0", "65536", {"range"}},
  };
  for (const auto& k : kinds)
    for (const auto& c : cases) {
      std::string line = k.form;
      line.replace(line.find("%c"), 2, c.controller);
      line.replace(line.find("%a"), 2, c.address);
      SCOPED_TRACE(line);
      vxctest::write_file("t.txt", line + "\n");
      LintRun run;
      LINT_CheckList(run, "ekran0.txt", 9, "LISTA:", "t", k.kind, 15, 0, 0);
      std::vector<std::string> checks;
      for (const Finding& f : run.all())
        if (f.file == "t.txt" && f.check != "picture") checks.push_back(f.check);  // no lamp.bmp here
      EXPECT_EQ(checks, c.checks);
    }
}
