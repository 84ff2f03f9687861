// The listing, the poll and memory reports, images the dump has no names
// for or a record of an unknown code, and the list kinds.
#include <gtest/gtest.h>

#include <cstdio>

#include "dump/fields.h"
#include "dumptest.h"
#include "imagefile.h"
#include "lists/listy.h"
#include "objects/typy.h"

namespace {

using vxctest::Json;
namespace fs = std::filesystem;

class DumpReports : public vxctest::TempDirTest {};

Json ranges(std::initializer_list<std::pair<int, int>> list) {
  Json a = Json::array();
  for (const auto& [first, last] : list) a.push_back({first, last});
  return a;
}

// The poll lists of the controls fixture, worked out by hand in its end to
// end test: what each screen reads of each controller.
TEST_F(DumpReports, PollReportOfTheControlsFixture) {
  vxctest::copy_fixture("controls", dir_);
  ASSERT_TRUE(vxctest::compile(dir_));
  const Json polls = vxctest::dump_json(dir_)["polls"];
  ASSERT_EQ(polls.size(), 2u);
  struct Reads {
    int controller;
    Json registers;
    unsigned register_count;
    Json flags;
    unsigned flag_count;
  };
  const std::vector<std::vector<Reads>> expected = {
      {{0, ranges({{10, 10}, {40, 41}}), 3, ranges({{205, 205}}), 1},
       {1, ranges({{1000, 1019}}), 20, ranges({{2005, 2005}}), 1}},
      {{0, ranges({{10, 10}, {40, 41}}), 3, ranges({{205, 205}}), 1},
       {1, ranges({{1000, 1000}, {1010, 1011}}), 3, ranges({{2005, 2005}}), 1}},
  };
  const unsigned used[] = {5, 6};
  for (std::size_t s = 0; s < 2; ++s) {
    EXPECT_EQ(polls[s]["used"], used[s]);
    EXPECT_EQ(polls[s]["limit"], 56);
    ASSERT_EQ(polls[s]["reads"].size(), expected[s].size());
    for (std::size_t c = 0; c < expected[s].size(); ++c) {
      const Json& r = polls[s]["reads"][c];
      EXPECT_EQ(r["controller"], expected[s][c].controller);
      EXPECT_EQ(r["registers"], expected[s][c].registers) << "screen " << s;
      EXPECT_EQ(r["register_count"], expected[s][c].register_count);
      EXPECT_EQ(r["flags"], expected[s][c].flags);
      EXPECT_EQ(r["flag_count"], expected[s][c].flag_count);
    }
  }
  const vxctest::DumpResult text = vxctest::run_dump(dir_, {"--polls"});
  EXPECT_NE(text.out.find("Screen 1: 6 of 56 commands (COM_E01 at "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("  controller 1: registers 1000, 1010-1011 (3 read); flags 2005 (1 read)\n"),
            std::string::npos);
}

// The memory report agrees with the compiler's own total, and the listing
// shows the fields as the project files write them.
TEST_F(DumpReports, MemoryReportAndListing) {
  vxctest::copy_fixture("controls", dir_);
  const vxctest::RunResult vxc = vxctest::run_vxc(dir_);
  ASSERT_EQ(vxc.status, 0);
  const auto at = vxc.out.find("Projekt=");
  ASSERT_NE(at, std::string::npos);
  const unsigned total = static_cast<unsigned>(std::stoul(vxc.out.substr(at + 8, 8)));

  const vxctest::DumpResult memory = vxctest::run_dump(dir_, {"--memory"});
  ASSERT_EQ(memory.status, 0) << memory.err;
  char used[64];
  std::snprintf(used, sizeof used, "  Used     %8u bytes  ", total);
  EXPECT_NE(memory.out.find(used), std::string::npos) << memory.out;
  // The icon of screen 0: 2 bytes of data in 16 of image.
  EXPECT_NE(memory.out.find("    pictures" + std::string(18, ' ') + "        2         16\n"), std::string::npos)
      << memory.out;

  const vxctest::DumpResult listing = vxctest::run_dump(dir_, {});
  ASSERT_EQ(listing.status, 0) << listing.err;
  for (const char* line : {"  Object 0  RAMKA (4)  E0L2->Ramka  at 0x", "    NAZWA             \"Kociol\"\n",
                           "    KOLOR             0,0,255\n", "    ENABLE            0,205=1\n",
                           "    ROWNAJ            do prawej\n", "    FORMAT            fx3.1\n",
                           "    IF_ADR            41\n", "  COM_V             9600\n",
                           "  Poll list \"COM_E00\" at 0x"})
    EXPECT_NE(listing.out.find(line), std::string::npos) << line;
}

// Without adresy.h the image decodes all the same, without block names; the
// C header, made from adresy.h, cannot be written.
TEST_F(DumpReports, WithoutAdresyH) {
  vxctest::copy_fixture("screens2", dir_);
  ASSERT_TRUE(vxctest::compile(dir_));
  fs::remove("adresy.h");
  const Json d = vxctest::dump_json(dir_);
  EXPECT_TRUE(d["source"]["names"].is_null());
  EXPECT_TRUE(d["screens"][0]["objects"][0]["name"].is_null());
  EXPECT_EQ(d["screens"][0]["objects"][1]["fields"][7]["text"], "0,40=1");
  const vxctest::DumpResult r = vxctest::run_dump(dir_, {"--c-header", "a.h"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("adresy.h: cannot be read"), std::string::npos) << r.err;
}

// Every type of the type table has its compiler, so a record shown raw has a
// code no type has (a corrupt object table and record head): shown raw,
// sized by the block after it.
TEST_F(DumpReports, RecordOfACodeWithoutTypeIsShownRaw) {
  vxctest::copy_fixture("screens2", dir_);
  ASSERT_TRUE(vxctest::compile(dir_));
  vxctest::Image img;
  img.load("projekt.hex");
  std::string bin = vxctest::read_file("kavon.bin");
  auto set = [&](std::uint32_t address, unsigned char v) { bin[address - 0x1000] = static_cast<char>(v); };
  // 57 lies between the list codes and the on/off icon, 200 past every code.
  set(img.at("ekran0.txt"), 57);
  set(img.at("E0L2->Tytul"), 57);
  set(img.at("ekran0.txt") + 8, 200);
  set(img.at("E0L12->Stan"), 200);
  vxctest::write_file("kavon.bin", bin);
  const Json objects = vxctest::dump_json(dir_)["screens"][0]["objects"];
  const unsigned codes[] = {57, 200};
  for (std::size_t i = 0; i < 2; ++i) {
    const Json& o = objects[i];
    EXPECT_EQ(o["code"], codes[i]);
    EXPECT_TRUE(o["type"].is_null());
    EXPECT_FALSE(o["decoded"].get<bool>());
    EXPECT_EQ(o["size"], 64) << "a text record of 54 bytes takes 64";
    ASSERT_EQ(o["fields"].size(), 1u);
    EXPECT_EQ(o["fields"][0]["kind"], "raw");
    EXPECT_EQ(o["fields"][0]["size"], 64);
  }
  const vxctest::DumpResult listing = vxctest::run_dump(dir_, {});
  EXPECT_NE(listing.out.find("  Object 1  ? (200)  E0L12->Stan  at 0x"), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find(", 64 bytes, a code no type has: raw\n"), std::string::npos);
}

// List entries are named by their layout; a picture of an entry becomes a
// reference with the list object's size, and bytes no field fills are shown
// when they are not 0.
TEST(DumpListKinds, EntryFieldsByTheirKind) {
  struct Entry {
    std::int16_t wartosc;
    std::uint16_t pusty;
    std::uint32_t adres;
    char txt[4];
  };
  const dump::ListEntryField fields[] = {
      {"wartosc", offsetof(Entry, wartosc), 2, dump::Kind::Number, dump::BlockKind::Unknown, true},
      {"adres", offsetof(Entry, adres), 4, dump::Kind::Picture, dump::BlockKind::Bitmap, false},
      {"txt", offsetof(Entry, txt), 4, dump::Kind::Text, dump::BlockKind::Unknown, false},
  };
  const dump::ListLayout layout = {"bitmap list", "bitmap", sizeof(Entry), 15, fields, std::size(fields), nullptr};
  const Entry e = {-3, 0x0100, 0x2000, {'o', 'n', 0, 0}};
  std::vector<dump::Reference> refs;
  const auto f = dump::ListEntryFields(layout, reinterpret_cast<const std::uint8_t*>(&e), 40, 30, refs);
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0].text, "-3");
  EXPECT_EQ(f[1].ref, 0x2000u);
  EXPECT_EQ(f[2].text, "\"on\"");
  EXPECT_EQ(f[3].key, "+2");
  EXPECT_EQ(f[3].text, "00 01");
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0].kind, dump::BlockKind::Bitmap);
  EXPECT_EQ(refs[0].width, 40);
  EXPECT_EQ(refs[0].height, 30);
}

// Conditional entries through the list module's own structs: the dynamic
// entry's comparison by its code, the alert entry (no comparison) with "=",
// values unsigned.
TEST(DumpListKinds, ConditionOfAlertAndDynamicEntries) {
  const dump::ListKind* dyn = dump::FindListKind("DYNLISTA_BMP", "LISTA=");
  const dump::ListKind* alert = dump::FindListKind("BOX_ALERT", "LISTA=");
  ASSERT_TRUE(dyn && alert);
  std::vector<dump::Reference> refs;
  WpisDynListyBMP d{};
  d.ster = 1;
  d.adr = 205;
  d.wartosc = 65535;
  d.warunek = 3;
  d.blink = 1;
  auto f = dump::ListEntryFields(*dyn->layout, reinterpret_cast<const std::uint8_t*>(&d), 16, 16, refs);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].text, "1,205>65535");
  EXPECT_EQ(f[1].text, "1");
  EXPECT_EQ(f[2].text, "none") << "a dynamic entry without picture";
  EXPECT_TRUE(refs.empty());
  d.warunek = 9;
  f = dump::ListEntryFields(*dyn->layout, reinterpret_cast<const std::uint8_t*>(&d), 16, 16, refs);
  EXPECT_EQ(f[0].text, "1,205?965535");
  EXPECT_EQ(f[0].value["op"], "?9");

  WpisListyALERT a{};
  a.adr = 40;
  a.wartosc = 7;
  std::snprintf(a.txt, sizeof a.txt, "Awaria");
  f = dump::ListEntryFields(*alert->layout, reinterpret_cast<const std::uint8_t*>(&a), 0, 0, refs);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].text, "0,40=7");
  EXPECT_EQ(f[1].text, "\"Awaria\"");
}

// Every list line of the type table has its list kind, whose field spans the
// line's record field and its table address, inside the record.
TEST(DumpListKinds, EveryListLineOfTheTypeTableHasItsKind) {
  int lines = 0;
  for (const TypObiektu& t : TYPY_OBIEKTOW)
    for (int i = 0; i < t.def->liczba; ++i) {
      const Param& p = t.def->params[i];
      if (!p.key || std::string(p.key).rfind("LISTA", 0) != 0) continue;
      ++lines;
      const dump::ListKind* k = dump::FindListKind(t.nazwa, p.key);
      ASSERT_NE(k, nullptr) << t.nazwa << " " << p.key;
      EXPECT_LE(k->at, p.offset) << t.nazwa << " " << p.key;
      EXPECT_LE(p.offset + p.size, k->at + k->size) << t.nazwa << " " << p.key;
      EXPECT_LE(k->at + k->size, t.def->rozmiar) << t.nazwa;
      // The address lies in the line's field; the count may be shared with
      // the other list line of the record.
      EXPECT_TRUE(k->address_at >= k->at && k->address_at + 4 <= k->at + k->size) << t.nazwa << " " << p.key;
      EXPECT_LE(k->count_at + 2, t.def->rozmiar) << t.nazwa;
      EXPECT_LE(k->longest_at + 2, t.def->rozmiar) << t.nazwa;
    }
  EXPECT_EQ(lines, 7) << "six list types, the text list with two lines";
}

}  // namespace
