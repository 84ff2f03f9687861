// Images that are legal but unusual decode, with the blocks where the
// compiler put them: a list table of no entries sharing its address with
// the record after it, a password picture carried over from the layout pass
// that lies further on than its record, pictures of a list file that is
// stored in another list kind's form, and pictures of no pixels. Addresses are worked out by hand
// from the block sizes, each padded to 16 bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "dumptest.h"

namespace {

using vxctest::Json;
namespace fs = std::filesystem;

class DumpUnusual : public vxctest::TempDirTest {
 protected:
  // projekt.txt of `screens` screens and `controllers` controllers, each
  // with registers 0 to 9 and flags 100 to 107.
  void project(int screens, int controllers) {
    vxctest::write_file(dir_ / "projekt.txt",
                        "ID=1\nNAZWA=Test\nWERSJA=1\nPASS1=1\nPASS2=2\nPASS3=3\nKOLOR_TLO=0,0,0\n"
                        "KOLOR_SYS=255,255,255\nEKRANY=" + std::to_string(screens) + "\nSTER=" +
                            std::to_string(controllers) + "\nCOM_DATA=8n1\nCOM_V=9600\n");
    for (int c = 0; c < controllers; ++c)
      vxctest::write_file(dir_ / ("ster" + std::to_string(c) + ".txt"),
                          "SL_ADR=1\nSL_DFORMAT=u2\nSL_DADR=0\nSL_DSIZE=10\nSL_FADR=100\nSL_FSIZE=8\nADR_STATUS=0\n"
                          "MAG=com\nTOUT=500\n");
  }
  void picture(const std::string& name, int w, int h) {
    vxctest::write_bmp(dir_ / (name + ".bmp"), w, h, [](int, int) { return 0x102030u; });
  }
  // The compiled image's JSON document and the compiler's "Projekt=" size.
  Json compile_and_dump(long size) {
    const vxctest::RunResult r = vxctest::run_vxc(dir_);
    EXPECT_NE(r.out.find("ERROR=0"), std::string::npos) << r.out;
    char used[32];
    std::snprintf(used, sizeof used, "Projekt=%08ld", size);
    EXPECT_NE(r.out.find(used), std::string::npos) << "the compiler's image is not " << size << " bytes";
    return vxctest::dump_json(dir_);
  }
};

const Json* block(const Json& d, const std::string& kind, unsigned address) {
  for (const Json& b : d["blocks"])
    if (b["kind"] == kind && b["address"] == address) return &b;
  return nullptr;
}

// Screen 0: the object table (1 x 8 bytes) at 0x10A0 after the project
// record, the controller table (28) and the screen table (16); the empty
// table pusta.txt and the 32-byte record both at 0x10B0; the poll list of
// the status register (6) at 0x10D0, ending the image at 0x10E0.
TEST_F(DumpUnusual, EmptyListTableSharesItsAddressWithTheRecord) {
  project(1, 1);
  vxctest::write_file(dir_ / "pusta.txt", "");
  vxctest::write_file(dir_ / "ekran0.txt",
                      "<Lampa>\nTYP=DYNLISTA_BMP\nX=0\nY=0\nW=1\nH=1\nROWNAJ=do lewej\nLISTA=pusta\nSTER=0\n</>\n");
  const Json d = compile_and_dump(0x10E0);
  ASSERT_EQ(d["lists"].size(), 1u);
  EXPECT_EQ(d["lists"][0]["name"], "pusta.txt");
  EXPECT_EQ(d["lists"][0]["address"], 0x10B0);
  EXPECT_EQ(d["lists"][0]["entries"].size(), 0u) << "no entries read out of the record that follows";
  const Json* table = block(d, "list_table", 0x10B0);
  const Json* record = block(d, "record", 0x10B0);
  ASSERT_TRUE(table && record);
  EXPECT_EQ((*table)["padded"], 0);
  EXPECT_EQ((*record)["name"], "E0L1->Lampa");
  EXPECT_EQ((*record)["padded"], 32);
  for (const Json& b : d["blocks"]) EXPECT_NE(b["kind"], "unknown") << b.dump();
}

// No controllers: the screen table at 0x1070, the object table (2 x 8) at
// 0x1080; a.bmp (2 x 2 x 3 = 12 bytes) at 0x1090, the first password's
// record (28) at 0x10A0; b.bmp (3 x 1 x 3 = 9) at 0x10C0, the second's
// record at 0x10D0; an empty poll list ends the image at 0x10F0. The first
// password has no BMP_OFF= line: in the emission pass it keeps the layout
// pass's last one, b.bmp, which lies after its record.
TEST_F(DumpUnusual, CarriedOverPictureLiesAfterItsRecord) {
  project(1, 0);
  picture("a", 2, 2);
  picture("b", 3, 1);
  vxctest::write_file(dir_ / "ekran0.txt",
                      "<P1>\nTYP=PASS\nX=0\nY=0\nW=2\nH=2\nROWNAJ=do lewej\nBMP_ON=a\n</>\n"
                      "<P2>\nTYP=PASS\nX=0\nY=0\nW=3\nH=1\nROWNAJ=do lewej\nBMP_ON=a\nBMP_OFF=b\n</>\n");
  const Json d = compile_and_dump(0x10F0);
  const Json& first = d["screens"][0]["objects"][0];
  EXPECT_EQ(first["address"], 0x10A0);
  bool found = false;
  for (const Json& f : first["fields"])
    if (f["key"] == "BMP_OFF") {
      found = true;
      EXPECT_EQ(f["value"]["address"], 0x10C0);
      EXPECT_EQ(f["value"]["block"], "b.bmp");
    }
  EXPECT_TRUE(found);
  // Sized as its second user, which stored it, shows it; not as the first.
  const Json* b = block(d, "bitmap", 0x10C0);
  ASSERT_TRUE(b);
  EXPECT_EQ((*b)["size"], 9);
  EXPECT_EQ((*b)["width"], 3);
  EXPECT_EQ((*b)["height"], 1);
  EXPECT_FALSE(b->contains("note"));
  EXPECT_EQ((*b)["users"], Json({"E0L1->P1", "E0L10->P2"}));
  const vxctest::DumpResult listing = vxctest::run_dump(dir_, {});
  EXPECT_NE(listing.out.find("BMP_OFF           0x000010C0 b.bmp  (kept from an earlier object)\n"), std::string::npos)
      << listing.out;
}

// st.txt is stored by the text list as 2 x 24 bytes at 0x10B0, its record
// (52) at 0x10E0; the bitmap list reads the file again and converts p.bmp
// and q.bmp (1 x 1, 3 bytes) to 0x1120 and 0x1130, which no entry of the
// text table points at; its record (36) at 0x1140, the poll list (6) at
// 0x1170, the image ends at 0x1180.
TEST_F(DumpUnusual, PicturesOfAListStoredInAnotherKindAreNamedNotRefused) {
  project(1, 1);
  picture("p", 1, 1);
  picture("q", 1, 1);
  vxctest::write_file(dir_ / "st.txt", "0;p\n1;q\n");
  vxctest::write_file(dir_ / "ekran0.txt",
                      "<Tx>\nTYP=LISTA_TXT\nNAZWA=t\nX=0\nY=0\nROWNAJ=do lewej\nFONT=8\nKOLOR=1,2,3\nAKCJA=brak\n"
                      "LISTA=st\nLISTA_EDIT=st\nSTER=0\nADR=0\n</>\n"
                      "<Bx>\nTYP=LISTA_BMP\nX=0\nY=0\nW=1\nH=1\nROWNAJ=do lewej\nBLINK=0\nAKCJA=brak\nLISTA=st\n"
                      "STER=0\nADR=0\n</>\n");
  const Json d = compile_and_dump(0x1180);
  ASSERT_EQ(d["lists"].size(), 1u);
  EXPECT_EQ(d["lists"][0]["kind"], "text");
  EXPECT_EQ(d["lists"][0]["users"][2]["kind"], "bitmap");
  for (const auto& [address, name] : {std::pair{0x1120u, "p.bmp"}, std::pair{0x1130u, "q.bmp"}}) {
    const Json* b = block(d, "unknown", address);
    ASSERT_TRUE(b) << name;
    EXPECT_EQ((*b)["name"], name);
    EXPECT_EQ((*b)["padded"], 16);
    EXPECT_TRUE(b->contains("note")) << name;
  }
  EXPECT_EQ(block(d, "record", 0x1140) ? (*block(d, "record", 0x1140))["name"] : Json(), "E0L15->Bx");
}

// A BMP file of width 0 gives blocks of no bytes: z.bmp shares 0x10B0 with
// the bitmap's record (28); p.ico (1 x 1, 1 byte) lies at 0x10D0, z.ico at
// 0x10E0 with the icon list's table (2 x 12) after it; the list's record
// (36) at 0x1100, the poll list (6) at 0x1130, the image ends at 0x1140.
TEST_F(DumpUnusual, PicturesWithoutPixelsShareTheAddressOfTheirUsersNextBlock) {
  project(1, 1);
  picture("p", 1, 1);
  picture("z", 0, 3);
  vxctest::write_file(dir_ / "ik.txt", "0;1,2,3;p\n1;4,5,6;z\n");
  vxctest::write_file(dir_ / "ekran0.txt",
                      "<Bm>\nTYP=BMP\nX=0\nY=0\nW=2\nH=2\nROWNAJ=do lewej\nBMP=z\nSTER=0\n</>\n"
                      "<Ik>\nTYP=LISTA_IKON\nX=0\nY=0\nW=1\nH=1\nROWNAJ=do lewej\nBLINK=1\nAKCJA=edit\nLISTA=ik\n"
                      "STER=0\nADR=0\n</>\n");
  const Json d = compile_and_dump(0x1140);
  struct Want {
    const char* kind;
    unsigned address, padded;
    const char* name;
  };
  for (const Want& w : {Want{"bitmap", 0x10B0, 0, "z.bmp"}, Want{"record", 0x10B0, 32, "E0L1->Bm"},
                        Want{"icon", 0x10D0, 16, "p.ico"}, Want{"icon", 0x10E0, 0, "z.ico"},
                        Want{"list_table", 0x10E0, 32, "ik.txt"}, Want{"record", 0x1100, 48, "E0L11->Ik"}}) {
    const Json* b = block(d, w.kind, w.address);
    ASSERT_TRUE(b) << w.name;
    EXPECT_EQ((*b)["padded"], w.padded) << w.name;
    EXPECT_EQ((*b)["name"], w.name);
  }
  ASSERT_EQ(d["lists"].size(), 1u);
  EXPECT_EQ(d["lists"][0]["entries"].size(), 2u);
}

}  // namespace
