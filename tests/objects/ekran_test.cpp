// Screen files: block syntax, object counting, object tables and the order
// of the screen's blocks.
#include "objects/ekran.h"

#include <string>

#include "image/hexwriter.h"
#include "source/projekt.h"
#include "testutil.h"

namespace {

// Runs one screen file at a time through ReadEkranFile and checks what it leaves behind: the
// screen and object tables, the reported messages, the console text and the address defines. Tests
// build their input from text_block, hand it to compile and then look at the shared tables and at
// adresy.h. Expected object names and messages carry line numbers of the generated text, so a line
// added to a block shifts them.
class EkranTest : public vxctest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    MyProjekt.ekrany = 1;
    // No project controllers are needed, since the blocks name STER=8, which is accepted even with
    // this count at 0.
    MyProjekt.sterowniki = 0;
  }
  // Compiles ekran0.txt holding `text` in the emission pass.
  int compile(const std::string& text) {
    vxctest::write_file("ekran0.txt", text);
    PREKOMPIL_KonwertOpen("t.hex", 1);
    const int result = ReadEkranFile("ekran0.txt");
    // The output is closed before any test reads adresy.h, and also when the screen returned a
    // failure.
    PREKOMPIL_KonwertClose();
    return result;
  }
  std::string adresy() { return vxctest::read_file("adresy.h"); }
};

std::string text_block(const std::string& name, const std::string& txt = "Ab") {
  return "<" + name + ">\nTYP=TXT\nTXT=" + txt + "\nX=1\nY=2\nROWNAJ=do lewej\nFONT=16\nKOLOR=1,2,3\nSTER=8\n</>\n";
}

TEST_F(EkranTest, NamesObjectsAfterTheirHeaderLinesCountingComments) {
  ASSERT_EQ(compile(text_block("Aa") + "// between\n" + text_block("Bb")), 1);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(MyEkranTab[0].liczba_obiektow, 2);
  const std::string a = adresy();
  EXPECT_NE(a.find("#define EXT_ekran0.txt 0x00000000\n"), std::string::npos);
  EXPECT_NE(a.find("#define EXT_E0L1->Aa 0x00000010\n"), std::string::npos);
  EXPECT_NE(a.find("#define EXT_E0L12->Bb 0x00000050\n"), std::string::npos);
  // Two table entries of 8 bytes fill 0x00 to 0x0F, then each text object takes 0x40 bytes: 0x10,
  // 0x50, and the poll list at 0x90.
  EXPECT_NE(a.find("#define EXT_COM_E00 0x00000090\n"), std::string::npos);
  EXPECT_EQ(MyObiektRekordTab[0][0].typ, 1);
  EXPECT_EQ(MyObiektRekordTab[0][0].adres, 0x10u);
  EXPECT_EQ(MyObiektRekordTab[0][1].adres, 0x50u);
  EXPECT_EQ(MyEkranTab[0].adres_obiektow, 0u);
  EXPECT_EQ(MyEkranTab[0].adres_rozkazow, 0x90u);
  const std::string out = console();
  // The total after the slash is already 2 when the first object is done, so the blocks are
  // counted before the first one is compiled.
  EXPECT_NE(out.find("\nEKRAN ekran0.txt\n\n-------------------\nOBIEKT E0L1->Aa...OK\n...1/2\n"), std::string::npos);
  EXPECT_NE(out.find("OBIEKT E0L12->Bb...OK\n...2/2\n\nAddRozdaz...0\n\nekran...OK"), std::string::npos);
}

struct SyntaxCase {
  const char* label;
  std::string text;
  int objects;
  std::vector<std::string> errors;
};

class EkranSyntaxTest : public EkranTest, public ::testing::WithParamInterface<SyntaxCase> {};

// The result of compile is not checked here; a case is judged by its object count and by its
// complete, ordered error list.
TEST_P(EkranSyntaxTest, ReportsAndCounts) {
  const SyntaxCase& c = GetParam();
  compile(c.text);
  EXPECT_EQ(MyEkranTab[0].liczba_obiektow, c.objects);
  EXPECT_EQ(errors(), c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EkranSyntaxTest,
    ::testing::Values(
        SyntaxCase{"HeaderCarryingEnd",
                   "<Aa></>\nTYP=TXT\nTXT=x\nX=1\nY=2\nROWNAJ=do lewej\nFONT=16\nKOLOR=1,2,3\nSTER=8\n</>\n", 1, {}},
        SyntaxCase{"StrayEnd",
                   text_block("Aa") + "</>\n",
                   1,
                   {"ERROR(ekran=0, linia=11): wykryto niepoprawna sekwencje konca parametru (ekran0.txt, linia=11)\n"}},
        SyntaxCase{"HeaderInsideBlock",
                   "<Aa>\nTYP=TXT\n<Bb>\n</>\n",
                   1,
                   {"ERROR(ekran=0, linia=3): wykryto niepoprawna sekwencje poczatku parametru (ekran0.txt, linia=3)\n",
                    "ERROR(ekran=0, linia=3): E0L1->Aa (L=3) - brak definicji TXT=\n",
                    "ERROR(ekran=0, linia=4): E0L1->Aa - brak parametrow w pliku E0L1->Aa\n"}},
        SyntaxCase{"SingleSlash",
                   "/ note\n" + text_block("Aa"),
                   1,
                   {"ERROR(ekran=0, linia=1): niepoprawna skladnia (ekran0.txt, linia=1)\n"}},
        SyntaxCase{"HeaderWithoutClose",
                   "<Aa\n" + text_block("Bb"),
                   1,
                   {"ERROR(ekran=0, linia=1): niepoprawna definicja naglowka parametru Aa (ekran0.txt, linia=1)\n"}},
        SyntaxCase{"OneCharacterNameIsNoHeader", "<A>\nTYP=TXT\n" + text_block("Bb"), 1, {}},
        SyntaxCase{"BlockWithoutEnd",
                   text_block("Aa") + "<Bb>\nTYP=TXT\n",
                   1,
                   {"ERROR(ekran=0, linia=12): brak konca sekcji parametru Bb (ekran0.txt)\n"}},
        SyntaxCase{"EmptyFile", "", 0, {"ERROR(ekran=0, linia=0): brak definicji parametrow na ekranie ekran0.txt \n"}}),
    [](const ::testing::TestParamInfo<SyntaxCase>& info) { return std::string(info.param.label); });

TEST_F(EkranTest, EmptyScreenEmitsAnEmptyTableAtThePollListAddress) {
  // An empty screen is reported as an error yet returns 1. Its table has no entries and takes no
  // space, so table and poll list share address 0.
  ASSERT_EQ(compile(""), 1);
  const std::string a = adresy();
  EXPECT_NE(a.find("#define EXT_ekran0.txt 0x00000000\n#define EXT_COM_E00 0x00000000\n"), std::string::npos);
  EXPECT_EQ(MyEkranTab[0].liczba_obiektow, 0);
}

TEST_F(EkranTest, FiftyBlocksCompileTheFirst48) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += text_block("T" + std::to_string(i));
  ASSERT_EQ(compile(text), 1);
  EXPECT_EQ(MyEkranTab[0].liczba_obiektow, 48);
  // One warning per block beyond 48, each when its end is read.
  EXPECT_EQ(warnings(), (std::vector<std::string>{
                            "WARNING(ekran=0, linia=490): ekran0.txt - przekroczona liczba obiektow MAX_OBJ=48\n",
                            "WARNING(ekran=0, linia=500): ekran0.txt - przekroczona liczba obiektow MAX_OBJ=48\n"}));
  const std::string out = console();
  EXPECT_NE(out.find("...48/48\n"), std::string::npos);
  EXPECT_EQ(out.find("->T48"), std::string::npos);
  EXPECT_NE(adresy().find("EXT_COM_E00"), std::string::npos);
}

TEST_F(EkranTest, UnknownTypeStopsTheScreen) {
  MyEkranTab[0].liczba_obiektow = 7;  // left from before: must stay
  ASSERT_EQ(compile(text_block("Aa") + "<Nazwa>\nTYP=txt\n</>\n" + text_block("Cc")), 1);
  EXPECT_EQ(errors(), std::vector<std::string>{"ERROR(ekran=0, linia=12): E0L11->Nazwa - nieprawidlowy typ obiektu\n"});
  EXPECT_EQ(MyObiektRekordTab[0][1].typ, 0);
  // An abandoned screen does not store its object count, and neither the poll list nor the objects
  // after the bad one are emitted.
  EXPECT_EQ(MyEkranTab[0].liczba_obiektow, 7);
  const std::string a = adresy();
  EXPECT_EQ(a.find("COM_E00"), std::string::npos);
  EXPECT_EQ(a.find("->Cc"), std::string::npos);
}

TEST_F(EkranTest, MissingFileIsAnError) {
  PREKOMPIL_KonwertOpen("t.hex", 1);
  EXPECT_EQ(ReadEkranFile("ekran0.txt"), 0);
  PREKOMPIL_KonwertClose();
  EXPECT_EQ(errors(), std::vector<std::string>{"ERROR(ekran=0, linia=0): nie udalo sie otworzyc pliku ekran0.txt\n"});
}

TEST_F(EkranTest, LongObjectNameIsRefusedByTheWriter) {
  // The prefix "E0L1->" adds 6 characters, which makes 36 against the limit of 31. The define is
  // still written, with address 0.
  const std::string name(30, 'N');
  compile(text_block(name));
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0], "ERROR(ekran=0, linia=10): E0L1->" + name + " - zbyt dluga nazwa bloku MAX=31\n");
  EXPECT_NE(adresy().find("#define EXT_E0L1->" + name + " 0x00000000\n"), std::string::npos);
}

}  // namespace
