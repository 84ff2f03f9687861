// The registry finds names through an index; these tests hold it to a plain
// scan of the table, the way the writer and the table dumps see it.
#include "image/registry.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "image/blocknames.h"
#include "image/hexwriter.h"
#include "testutil.h"

namespace {

// The table as a scan sees it: the first entry whose field equals the name.
struct Model {
  std::vector<std::pair<std::string, std::uint32_t>> entries;  // name as stored (32 chars at most)

  static std::string field(const std::string& name) { return name.substr(0, OPT_NAME_FIELD); }
  int find(const std::string& name, std::uint32_t& adres) const {
    for (const auto& e : entries)
      if (e.first == field(name)) {
        adres = e.second;
        return 1;
      }
    adres = 0;
    return 0;
  }
  int add(const std::string& name, std::uint32_t at, std::uint32_t& adres) {
    if (find(name, adres)) return 0;
    if (entries.size() >= static_cast<std::size_t>(OPT_MAX_OBIEKTOW)) return 0;
    entries.emplace_back(field(name), at);
    return 1;
  }
};

using RegistryIndexTest = vxctest::TempDirTest;

// Random adds and lookups over a small alphabet, so that names share
// prefixes, differ in letter case, and run past the 32-character field
// (two such names are one name). Runs up to a full table and past it.
TEST_F(RegistryIndexTest, AgreesWithAScanOfTheTable) {
  std::mt19937 rng(20260101);
  const std::string alphabet = "aAbB_->.1";
  auto random_name = [&] {
    std::uniform_int_distribution<int> len(1, rng() % 8 == 0 ? 40 : 6);
    std::string s(static_cast<std::size_t>(len(rng)), ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    return s;
  };
  const std::string long_prefix(OPT_NAME_FIELD, 'L');
  Model model;
  for (int step = 0; step < 12000; ++step) {
    std::string name = random_name();
    if (step % 97 == 0) name = long_prefix + name;  // equal in the first 32 characters
    PREKOMPIL_GlobalLicz = static_cast<std::uint32_t>(step) * 16;
    std::uint32_t expected = 0;
    if (rng() % 2) {
      const int want = model.add(name, PREKOMPIL_GlobalLicz, expected);
      ASSERT_EQ(OPT_AddObiekt(name.c_str()), want) << step << " add " << name;
    } else {
      const int want = model.find(name, expected);
      ASSERT_EQ(OPT_FindObiekt(name.c_str()), want) << step << " find " << name;
    }
    ASSERT_EQ(OPT_ObiektAdres, expected) << step << " " << name;
    ASSERT_EQ(OPT_LicznikObitow, static_cast<int>(model.entries.size()));
  }
  EXPECT_EQ(OPT_LicznikObitow, OPT_MAX_OBIEKTOW);  // the table did fill up
  for (int i = 0; i < OPT_LicznikObitow; ++i) {
    std::string stored(OPT_TablicaAdresowObiektow[i].nazwa, OPT_NAME_FIELD);
    stored.resize(stored.find('\0') == std::string::npos ? stored.size() : stored.find('\0'));
    ASSERT_EQ(stored, model.entries[static_cast<std::size_t>(i)].first) << i;
  }
}

// The table is the record of names: entries that come and go without the
// registry's own calls are found as a scan would find them.
TEST_F(RegistryIndexTest, FollowsTheTableWhenItIsChangedDirectly) {
  PREKOMPIL_GlobalLicz = 0x10;
  ASSERT_EQ(OPT_AddObiekt("A"), 1);
  PREKOMPIL_GlobalLicz = 0x20;
  ASSERT_EQ(OPT_AddObiekt("B"), 1);
  OPT_LicznikObitow = 1;  // "B" cut off
  EXPECT_EQ(OPT_FindObiekt("B"), 0);
  EXPECT_EQ(OPT_FindObiekt("A"), 1);
  EXPECT_EQ(OPT_ObiektAdres, 0x10u);

  // An entry written into the table by hand, twice: the first one counts.
  for (int i : {1, 2}) {
    std::memset(OPT_TablicaAdresowObiektow[i].nazwa, 0, OPT_NAME_FIELD);
    std::strcpy(OPT_TablicaAdresowObiektow[i].nazwa, "C");
    OPT_TablicaAdresowObiektow[i].adres = 0x100u * static_cast<std::uint32_t>(i);
  }
  OPT_LicznikObitow = 3;
  EXPECT_EQ(OPT_FindObiekt("C"), 1);
  EXPECT_EQ(OPT_ObiektAdres, 0x100u);
  EXPECT_EQ(OPT_AddObiekt("C"), 0);
  EXPECT_EQ(OPT_ObiektAdres, 0x100u);
}

}  // namespace

TEST(BlokNazwy, NumberedFilesOfTheProject) {
  EXPECT_EQ(BLOK_PlikEkranu(12), "ekran12.txt");
  EXPECT_EQ(BLOK_PlikSterownika(0), "ster0.txt");
  for (const char* yes : {"ekran0.txt", "ekran12.txt", "ekran007.txt"}) EXPECT_TRUE(BLOK_PlikNumerowany(yes, BLOK_EKRAN)) << yes;
  for (const char* no : {"ekran.txt", "ekranA.txt", "ekran1.bmp", "Ekran1.txt", "ekran1.txt.txt", "ster1.txt"})
    EXPECT_FALSE(BLOK_PlikNumerowany(no, BLOK_EKRAN)) << no;
  EXPECT_TRUE(BLOK_PlikNumerowany("ster7.txt", BLOK_STER));
}
