// The block syntax of screen files: what each line is to the scanner that
// the compiler, the checker and the language server share.
#include "source/bloki.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* name;
  std::vector<std::string> lines;
  std::vector<unsigned> expected;  // what each line is
  bool open_at_end;
};

TEST(BlokiSkaner, EveryLineIsWhatTheScreenReaderTakesItFor) {
  const Case cases[] = {
      {"a block", {"<Tytul>", "TYP=Tekst", "</>"}, {BLOKI_NAGLOWEK, BLOKI_W_BLOKU, BLOKI_KONIEC_BLOKU}, false},
      {"comments anywhere", {"// <a>", "<ab>", "//</>", "</>"},
       {BLOKI_KOMENTARZ, BLOKI_NAGLOWEK, BLOKI_KOMENTARZ, BLOKI_KONIEC_BLOKU}, false},
      // A name of one character, or none, is no header; "<a>" is a line outside.
      {"name length", {"<a>", "<>", "</a>", "<ab>", "x</>y"},
       {BLOKI_POZA, BLOKI_POZA, BLOKI_POZA, BLOKI_NAGLOWEK, BLOKI_KONIEC_BLOKU}, false},
      {"header without '>'", {"<abc", "<abc>"}, {BLOKI_ZLY_NAGLOWEK, BLOKI_NAGLOWEK}, true},
      {"end outside", {"</>", "text </>"}, {BLOKI_KONIEC_POZA, BLOKI_KONIEC_POZA}, false},
      // The text after a header's ">" is not read.
      {"end on the header line", {"<ab></>", "</>"}, {BLOKI_NAGLOWEK, BLOKI_KONIEC_BLOKU}, false},
      {"header inside", {"<ab>", "<cd>", "<ef</>"},
       {BLOKI_NAGLOWEK, BLOKI_W_BLOKU | BLOKI_NAGLOWEK_W_BLOKU, BLOKI_KONIEC_BLOKU | BLOKI_NAGLOWEK_W_BLOKU}, false},
      {"single slash", {"/x", "<ab>", "/y", "/</>"},
       {BLOKI_UKOSNIK, BLOKI_NAGLOWEK, BLOKI_UKOSNIK | BLOKI_W_BLOKU, BLOKI_UKOSNIK | BLOKI_KONIEC_BLOKU}, false},
      {"unclosed", {"<ab>", "TYP=Tekst", ""}, {BLOKI_NAGLOWEK, BLOKI_W_BLOKU, BLOKI_W_BLOKU}, true},
      {"blank outside", {"", "  "}, {BLOKI_POZA, BLOKI_POZA}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlokiSkaner s;
    std::vector<unsigned> got;
    for (const std::string& l : c.lines) got.push_back(s.linia(l));
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(s.wewnatrz(), c.open_at_end);
  }
}

TEST(BlokiSkaner, HeaderNamesEndAtTheFirstAngleBracket) {
  std::string name;
  EXPECT_TRUE(BLOKI_Naglowek("<Tytul> tekst", &name));
  EXPECT_EQ(name, "Tytul");
  EXPECT_TRUE(BLOKI_Naglowek("<a b>c>", &name));
  EXPECT_EQ(name, "a b");
  EXPECT_FALSE(BLOKI_Naglowek("//<Tytul>"));
  EXPECT_FALSE(BLOKI_Naglowek("<Tytul"));
  BlokiSkaner s;
  s.linia("<Pierwszy>");
  s.linia("</>");
  EXPECT_EQ(s.nazwa(), "Pierwszy");  // the last block's, once closed
}

}  // namespace
