// The type table as a whole: every row's parameter fields fit their records
// and their handlers, so no row can write into a neighbouring field.
#include "objects/typy.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(TypyTest, EveryParameterRowFitsItsFieldAndHandler) {
  for (const TypObiektu& t : TYPY_OBIEKTOW) {
    ASSERT_NE(t.def, nullptr) << t.nazwa;
    const ObiektDef& d = *t.def;
    SCOPED_TRACE(t.nazwa);
    EXPECT_LE(d.wymagane, d.liczba);
    if (d.warunek >= 0) {
      EXPECT_LE(d.warunek + static_cast<int>(sizeof(Warunek)), d.rozmiar);
    }
    for (int i = 0; i < d.liczba; ++i) {
      const Param& p = d.params[i];
      SCOPED_TRACE(p.key ? p.key : "(value line)");
      EXPECT_GE(p.offset, 4) << "the record head is the scheme's";
      EXPECT_LE(p.offset + p.size, d.rozmiar);
      if (p.obsluga->tekst) {
        EXPECT_LE(p.arg + 1, p.size) << "text and its zero";
        EXPECT_GT(p.arg, 0);
      } else {
        EXPECT_GE(p.size, p.obsluga->min_szer);
        EXPECT_LE(p.size, p.obsluga->max_szer);
      }
    }
  }
}

TEST(TypyTest, NamesAndCodesAreUnique) {
  std::set<std::string> names;
  std::set<int> codes;
  for (const TypObiektu& t : TYPY_OBIEKTOW) {
    EXPECT_TRUE(names.insert(t.nazwa).second) << t.nazwa;
    EXPECT_TRUE(codes.insert(t.kod).second) << t.nazwa;
    EXPECT_EQ(OBIEKT_Typ(t.nazwa), &t);
    EXPECT_EQ(OBIEKT_TypKodu(t.kod), &t);
  }
}
