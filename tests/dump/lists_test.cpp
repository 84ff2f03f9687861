// List objects and their tables read back: the tables with their entries
// and users, the memory they take on the screen that stored them, the
// alert and dynamic entries in the poll report, and tables whose headers
// count otherwise than they hold.
#include <gtest/gtest.h>

#include <cstddef>

#include "dumptest.h"
#include "imagefile.h"
#include "objects/ekran.h"

namespace {

using vxctest::Json;
namespace fs = std::filesystem;

// The fixture of the lists' end-to-end test, with the pictures it makes.
// Its addresses, sizes and poll commands are worked out by hand there.
class DumpLists : public vxctest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    vxctest::copy_fixture("lists_e2e", dir_);
    vxctest::write_bmp(dir_ / "off.bmp", 2, 2, [](int, int) { return 0x808080u; });
    vxctest::write_bmp(dir_ / "on.bmp", 2, 2, [](int, int) { return 0x00FF00u; });
    vxctest::write_bmp(dir_ / "ik.bmp", 8, 2, [](int x, int) { return x < 4 ? 0x000000u : 0xFFFFFFu; });
    ASSERT_TRUE(vxctest::compile(dir_));
  }
};

Json bytes(unsigned data, unsigned image) { return {{"data", data}, {"image", image}}; }

TEST_F(DumpLists, TablesUsersAndMemoryOfEveryKind) {
  const Json d = vxctest::dump_json(dir_);
  struct Table {
    const char* name;
    unsigned address;
    const char* kind;
    unsigned entries;
    Json users;
  };
  const Table tables[] = {
      {"stany.txt", 0x1100, "bitmap", 2, {"E0L2->Stan"}},
      {"ikony.txt", 0x1150, "icon", 15, {"E0L15->Ikony"}},
      {"teksty.txt", 0x1240, "text", 3, {"E0L28->Tryb", "E0L28->Tryb"}},
      {"lampy.txt", 0x12D0, "dynamic", 2, {"E0L43->Lampa"}},
      {"alarmy.txt", 0x1310, "alert", 2, {"E0L53->Alarmy", "E1L2->Box"}},
  };
  ASSERT_EQ(d["lists"].size(), std::size(tables));
  for (std::size_t i = 0; i < std::size(tables); ++i) {
    const Json& t = d["lists"][i];
    const Table& want = tables[i];
    EXPECT_EQ(t["name"], want.name);
    EXPECT_EQ(t["address"], want.address) << want.name;
    EXPECT_EQ(t["kind"], want.kind) << want.name;
    EXPECT_EQ(t["screen"], 0) << want.name << " is stored for screen 0";
    EXPECT_EQ(t["entries"].size(), want.entries) << want.name;
    EXPECT_EQ(t["counted"], want.entries) << want.name;
    Json users = Json::array();
    for (const Json& u : t["users"]) users.push_back(u["object"]);
    EXPECT_EQ(users, want.users) << want.name;
    EXPECT_EQ(t["shared"], std::string(want.name) == "alarmy.txt") << want.name;
  }
  EXPECT_EQ(d["lists"][2]["users"][1]["key"], "LISTA_EDIT");

  // The alert box of screen 1 uses the table of screen 0: screen 0 holds
  // every table (16 + 192 + 80 + 32 + 80 bytes in the image for 2 x 8,
  // 15 x 12, 3 x 24, 2 x 12 and 2 x 38) and every picture (12 + 12 + 2).
  const Json& m = d["memory"];
  EXPECT_EQ(m["screens"][0]["lists"], bytes(368, 400));
  EXPECT_EQ(m["screens"][0]["pictures"], bytes(26, 48));
  EXPECT_EQ(m["screens"][1]["lists"], bytes(0, 0));
  EXPECT_EQ(m["screens"][1]["pictures"], bytes(0, 0));
  EXPECT_EQ(m["shared"], Json({"off.bmp", "on.bmp", "alarmy.txt"}));

  const vxctest::DumpResult listing = vxctest::run_dump(dir_, {});
  ASSERT_EQ(listing.status, 0) << listing.err;
  for (const char* line : {
           "    AKCJA             edit\n",
           "    LISTA             2 entries at 0x00001100 stany.txt\n",
           "    LISTA_EDIT        3 entries at 0x00001240 teksty.txt\n",
           "    LISTA             2 entries, longest 12, at 0x00001310 alarmy.txt\n",
           "\nLists: 5\n  stany.txt at 0x00001100: bitmap list, 2 x 8 bytes, stored for screen 0\n"
           "    used by E0L2->Stan (LISTA)\n"
           "    [0]  wartosc 0  adres 0x000010E0 off.bmp\n",
           "    [14]  wartosc 14  kolor 0,0,255  adres 0x00001140 ik.ico\n",
           "    used by E0L28->Tryb (LISTA, LISTA_EDIT)\n    [0]  wartosc 0  txt \"Stop\"\n",
           "    [1]  warunek 0,210!0  blink 0  adres 0x000010E0 off.bmp\n",
           "  alarmy.txt at 0x00001310: alert list, 2 x 38 bytes, stored for screen 0  [shared by 2]\n"
           "    used by E0L53->Alarmy (LISTA), E1L2->Box (LISTA)\n"
           "    [0]  warunek 0,58=1  txt \"Przegrzanie\"\n",
       })
    EXPECT_NE(listing.out.find(line), std::string::npos) << line << "\nin\n" << listing.out;
}

// Each alert and dynamic entry is read by the command of its own screen
// that covers its register or flag; an alert box reads the entries of the
// table stored for another screen.
TEST_F(DumpLists, PollReportNamesTheCommandOfEveryEntry) {
  struct Entry {
    const char* object;
    const char* list;
    unsigned entry;
    unsigned address;
    const char* area;
    int command;
  };
  const std::vector<std::vector<Entry>> expected = {
      {{"E0L43->Lampa", "lampy.txt", 0, 50, "register", 1},
       {"E0L43->Lampa", "lampy.txt", 1, 210, "flag", 2},
       {"E0L53->Alarmy", "alarmy.txt", 0, 58, "register", 1},
       {"E0L53->Alarmy", "alarmy.txt", 1, 220, "flag", 3}},
      {{"E1L2->Box", "alarmy.txt", 0, 58, "register", 1}, {"E1L2->Box", "alarmy.txt", 1, 220, "flag", 2}},
  };
  const Json polls = vxctest::dump_json(dir_)["polls"];
  ASSERT_EQ(polls.size(), expected.size());
  for (std::size_t s = 0; s < expected.size(); ++s) {
    const Json& got = polls[s]["list_entries"];
    ASSERT_EQ(got.size(), expected[s].size()) << "screen " << s;
    for (std::size_t i = 0; i < expected[s].size(); ++i) {
      const Entry& e = expected[s][i];
      EXPECT_EQ(got[i]["object"], e.object);
      EXPECT_EQ(got[i]["list"], e.list);
      EXPECT_EQ(got[i]["entry"], e.entry);
      EXPECT_EQ(got[i]["controller"], 0);
      EXPECT_EQ(got[i]["address"], e.address);
      EXPECT_EQ(got[i]["area"], e.area);
      EXPECT_EQ(got[i]["command"], e.command) << e.object << " [" << e.entry << "]";
    }
  }
  const vxctest::DumpResult text = vxctest::run_dump(dir_, {"--polls"});
  EXPECT_NE(text.out.find("  alert and dynamic list entries: 2\n"
                          "    E1L2->Box  alarmy.txt [0]  0,58=1  register 58, read by [1]\n"
                          "    E1L2->Box  alarmy.txt [1]  0,220=1  flag 220, read by [2]\n"),
            std::string::npos)
      << text.out;
}

// With the last command of screen 0 dropped from its count, the flag of
// the second alert is read by no command of the screen.
TEST_F(DumpLists, EntryThatNoCommandReads) {
  vxctest::Image img;
  img.load("projekt.hex");
  std::string bin = vxctest::read_file("kavon.bin");
  bin[img.at("TabEkranow") + offsetof(MyEkranRec, liczba_rozkazow) - 0x1000] = 3;
  vxctest::write_file("kavon.bin", bin);
  const Json entries = vxctest::dump_json(dir_)["polls"][0]["list_entries"];
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1]["command"], 2);
  EXPECT_TRUE(entries[3]["command"].is_null());
  const vxctest::DumpResult text = vxctest::run_dump(dir_, {"--polls"});
  EXPECT_NE(text.out.find("    E0L53->Alarmy  alarmy.txt [1]  0,220=1  flag 220, READ BY NO COMMAND\n"),
            std::string::npos)
      << text.out;
}

// Tables that hold more or fewer entries than a header pointing at them
// counts, as the compiler stores them:
// - T1's two text lists take the smaller count (3), while a.txt is stored
//   with its 4 entries: the table runs to the next block, its 4th entry
//   past the count;
// - T2, whose action is edit, stores c.txt with 7 of its 10 lines; T3
//   without edit counts all 10 but reads the table T2 stored;
// - T4 names the bitmap list s.txt of the object before it and reads its
//   16 bytes as a text list of 2 x 24 bytes.
// None of it is corrupt: every block is decoded and named.
class DumpListCounts : public vxctest::TempDirTest {};

TEST_F(DumpListCounts, TablesHoldingOtherThanTheirHeadersCount) {
  vxctest::copy_fixture("lists_e2e", dir_);
  vxctest::write_file("projekt.txt", "ID=1\nNAZWA=Listy\nWERSJA=1\nPASS1=1\nPASS2=2\nPASS3=3\nKOLOR_TLO=0,0,0\n"
                                     "KOLOR_SYS=255,255,255\nEKRANY=1\nSTER=1\nCOM_DATA=8n1\nCOM_V=9600\n");
  vxctest::write_file("a.txt", "0;Wylaczony\n1;Lato\n2;Zima\n3;Auto\n");
  vxctest::write_file("b.txt", "0;Off\n1;Summer\n2;Winter\n");
  std::string c;
  for (int i = 0; i < 10; ++i) c += std::to_string(i) + ";Bieg " + std::to_string(i) + "\n";
  vxctest::write_file("c.txt", c);
  vxctest::write_file("s.txt", "0;p\n1;p\n");
  vxctest::write_bmp(dir_ / "p.bmp", 2, 2, [](int, int) { return 0x010203u; });
  auto text_list = [](const char* name, int y, const char* action, const char* list, const char* edit) {
    return std::string("<") + name + ">\nTYP=LISTA_TXT\nNAZWA=" + name + "\nX=0\nY=" + std::to_string(y) +
           "\nROWNAJ=do lewej\nFONT=16\nKOLOR=255,255,255\nAKCJA=" + action + "\nLISTA=" + list +
           "\nLISTA_EDIT=" + edit + "\nSTER=0\nADR=12\n</>\n";
  };
  vxctest::write_file("ekran0.txt", text_list("T1", 0, "brak", "a", "b") + text_list("T2", 40, "edit", "c", "c") +
                                        text_list("T3", 80, "brak", "c", "c") +
                                        "<Obraz>\nTYP=LISTA_BMP\nX=0\nY=120\nW=2\nH=2\nROWNAJ=do lewej\nBLINK=0\n"
                                        "AKCJA=brak\nLISTA=s\nSTER=0\nADR=12\n</>\n" +
                                        text_list("T4", 160, "brak", "s", "s"));
  ASSERT_TRUE(vxctest::compile(dir_));
  const Json d = vxctest::dump_json(dir_);

  struct Table {
    const char* name;
    const char* kind;
    unsigned entries;  // stored
    unsigned counted;  // the most a header of its kind counts
    unsigned padded;
  };
  const Table tables[] = {
      {"a.txt", "text", 4, 3, 96},
      {"b.txt", "text", 3, 3, 80},
      {"c.txt", "text", 7, 10, 176},
      {"s.txt", "bitmap", 2, 2, 16},
  };
  ASSERT_EQ(d["lists"].size(), std::size(tables));
  for (std::size_t i = 0; i < std::size(tables); ++i) {
    const Json& t = d["lists"][i];
    EXPECT_EQ(t["name"], tables[i].name);
    EXPECT_EQ(t["kind"], tables[i].kind) << tables[i].name;
    EXPECT_EQ(t["entries"].size(), tables[i].entries) << tables[i].name;
    EXPECT_EQ(t["counted"], tables[i].counted) << tables[i].name;
    for (const Json& b : d["blocks"])
      if (b["name"] == tables[i].name) {
        EXPECT_EQ(b["padded"], tables[i].padded) << tables[i].name;
      }
  }
  EXPECT_EQ(d["lists"][0]["entries"][3][1]["text"], "\"Auto\"");
  EXPECT_EQ(d["memory"]["screens"][0]["unknown"]["image"], 0);

  const vxctest::DumpResult listing = vxctest::run_dump(dir_, {});
  for (const char* line : {
           "    LISTA             3 entries at 0x",
           "    used by E0L1->T1 (LISTA: 3 entries)\n",
           "    [3]  wartosc 3  txt \"Auto\"  (past the 3 entries the headers count)\n",
           "    used by E0L15->T2 (LISTA, LISTA_EDIT), E0L29->T3 (LISTA: 10 entries, past the table's end; "
           "LISTA_EDIT: 10 entries, past the table's end)\n",
           "    used by E0L43->Obraz (LISTA), E0L56->T4 (LISTA as a text list of 2 x 24 bytes, past the table's "
           "end; LISTA_EDIT as a text list of 2 x 24 bytes, past the table's end)\n",
       })
    EXPECT_NE(listing.out.find(line), std::string::npos) << line << "\nin\n" << listing.out;
}

}  // namespace
