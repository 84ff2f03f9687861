// The checker's findings about list entries that the compiler cannot take
// apart: each names the field whose ";" is missing, or what is wrong with the
// dynamic bitmap list's sign, as the compiler's reader splits the line.
#include <gtest/gtest.h>

#include <string>

#include "casename.h"
#include "lint/project.h"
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

}  // namespace
