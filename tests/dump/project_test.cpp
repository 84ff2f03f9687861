// vxc-dump --project: an image written back as a project folder must
// compile to the same bytes. Every project below is compiled by vxc, written
// back from its image (with "adresy.h", from "kavon.bin" alone and from the
// HEX image alone), compiled again, and both images compared byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>

#include "dumptest.h"
#include "gen/projectgen.h"
#include "objects/tekst.h"

namespace {

namespace fs = std::filesystem;
using vxctest::read_bytes;
using vxctest::read_file;
using vxctest::run_dump;

// Writes a file, making its folder first.
void put(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  vxctest::write_file(file, text);
}

// Where the written-back project comes from.
enum class From {
  Folder,  // kavon.bin and adresy.h: the blocks keep their names
  Flash,   // kavon.bin alone: names are made up
  Hex,     // --hex projekt.hex alone
};
const char* FromName(From f) { return f == From::Folder ? "folder" : f == From::Flash ? "flash" : "hex"; }

// Writes the project of the compiled folder `src` into `out` as `from` asks
// and returns the run of vxc-dump.
vxctest::DumpResult write_back(const fs::path& src, const fs::path& out, From from) {
  if (from == From::Folder) return run_dump(src, {"--project", out.string()});
  const fs::path alone = out.parent_path() / (out.filename().string() + ".image");
  fs::create_directories(alone);
  if (from == From::Flash) {
    fs::copy_file(src / "kavon.bin", alone / "kavon.bin");
    vxctest::DumpResult r = run_dump(alone, {"--project", out.string()});
    // Alone, the image is read without its project, which is said first;
    // what follows is about the project written.
    const std::string stale =
        "vxc-dump: WARNING: ./kavon.bin is read without its project (projekt.txt, projekt.hex, adresy.h missing): "
        "nothing tells whether it is the last compile, and objects, pictures and lists are shown without their "
        "names\n";
    EXPECT_EQ(r.err.substr(0, stale.size()), stale);
    if (r.err.rfind(stale, 0) == 0) r.err.erase(0, stale.size());
    return r;
  }
  fs::copy_file(src / "projekt.hex", alone / "projekt.hex");
  return run_dump(alone, {"--hex", "projekt.hex", "--project", out.string()});
}

// Compiles `src`, writes it back into `out` and compiles that: both images
// must be the same bytes.
void round_trip(const fs::path& src, const fs::path& out, From from) {
  SCOPED_TRACE(std::string("from ") + FromName(from));
  ASSERT_TRUE(vxctest::compile(src));
  const vxctest::DumpResult r = write_back(src, out, from);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "a value was not written back";
  ASSERT_TRUE(vxctest::compile(out)) << read_file(out / "ekran0.txt");
  EXPECT_TRUE(read_bytes(src / "kavon.bin") == read_bytes(out / "kavon.bin")) << "kavon.bin differs";
  EXPECT_EQ(read_file(src / "projekt.hex"), read_file(out / "projekt.hex"));
}

using vxctest::make_list_pictures;
using vxctest::make_pictures;

struct Source {
  const char* label;
  const char* fixture;  // under tests/fixtures; nullptr for examples/demo
  void (*make)(const fs::path& dir);
};
void PrintTo(const Source& s, std::ostream* os) { *os << s.label; }

const Source kSources[] = {
    {"controls", "controls", nullptr},         {"screens2", "screens2", nullptr},
    {"controllers3", "controllers3", nullptr}, {"empty", "empty", nullptr},
    {"lint_base", "lint_base", nullptr},       {"pictures", "pictures", make_pictures},
    {"lists_e2e", "lists_e2e", make_list_pictures}, {"demo", nullptr, nullptr},
};

class ProjectRoundTrip : public vxctest::TempDirTest, public ::testing::WithParamInterface<Source> {};

TEST_P(ProjectRoundTrip, CompilesToTheSameImage) {
  const Source& s = GetParam();
  for (From from : {From::Folder, From::Flash, From::Hex}) {
    const fs::path src = dir_ / (std::string("src-") + FromName(from));
    if (s.fixture) vxctest::copy_fixture(s.fixture, src);
    else fs::copy(fs::path(VXC_EXAMPLES) / "demo", src, fs::copy_options::recursive);
    if (s.make) s.make(src);
    round_trip(src, dir_ / (std::string("out-") + FromName(from)), from);
  }
}

INSTANTIATE_TEST_SUITE_P(Projects, ProjectRoundTrip, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.label); });

// Generated projects leave optional lines out (so records carry the values
// of the object before, also from the layout pass into the emission pass),
// share list files and pictures, store empty lists, show pictures at other
// sizes than their files and replace conditions written in target lines.
TEST_F(ProjectRoundTrip, GeneratedProjectsCompileToTheSameImage) {
  for (std::uint64_t seed : {1,  2,  3,  4,  6,  7,  8,  9,  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                             23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 37, 38, 39, 40, 41, 42, 44, 45,
                             46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65,
                             67, 68, 69, 70, 71, 72, 73, 75, 76, 77, 78, 79, 80, 82, 83, 84, 85, 86, 87, 88,
                             89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const fs::path src = dir_ / ("seed" + std::to_string(seed));
    gen::Generate(seed, gen::Options{}, src.string());
    round_trip(src, dir_ / ("out" + std::to_string(seed)), From::Folder);
    round_trip(src, dir_ / ("flash" + std::to_string(seed)), From::Flash);
  }
}

// The benchmark's project: every kind of object many times over, long
// register lists, shared list files and pictures on many screens.
TEST_F(ProjectRoundTrip, BenchmarkProjectCompilesToTheSameImage) {
  gen::Options options;
  options.shape = gen::Shape::Benchmark;
  const fs::path src = dir_ / "bench";
  gen::Generate(gen::kBenchmarkSeed, options, src.string());
  round_trip(src, dir_ / "bench-out", From::Folder);
  round_trip(src, dir_ / "bench-flash", From::Flash);
}

// Generated projects holding values that no line gives back as stored:
// each such value is named on standard error and in a comment line at the
// top of its screen file; a written-back project without one compiles to
// the same image.
TEST_F(ProjectRoundTrip, GeneratedProjectsNameWhatTheyCannotGiveBack) {
  // 218 and 249 hold pictures that kavon.bin alone cannot tell apart (a
  // picture of no bytes): the compile of the written folder finds it.
  for (std::uint64_t seed : {5, 10, 35, 36, 43, 66, 74, 81, 218, 249}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const fs::path src = dir_ / ("seed" + std::to_string(seed));
    gen::Generate(seed, gen::Options{}, src.string());
    ASSERT_TRUE(vxctest::compile(src));
    bool noted = false;
    for (From from : {From::Folder, From::Flash}) {
      SCOPED_TRACE(FromName(from));
      const fs::path out = dir_ / (std::string(FromName(from)) + std::to_string(seed));
      const vxctest::DumpResult r = write_back(src, out, from);
      ASSERT_EQ(r.status, 0) << r.err;
      if (r.err.empty()) {
        ASSERT_TRUE(vxctest::compile(out));
        EXPECT_TRUE(read_bytes(src / "kavon.bin") == read_bytes(out / "kavon.bin")) << "kavon.bin differs";
        continue;
      }
      noted = true;
      // "vxc-dump: <file>: <why>", each line.
      std::istringstream lines(r.err);
      for (std::string line; std::getline(lines, line);) {
        const std::string prefix = "vxc-dump: " + out.string() + "/";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        const std::string rest = line.substr(prefix.size());
        const std::size_t colon = rest.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        const std::string text = read_file(out / rest.substr(0, colon));
        const std::string comment = "// " + rest.substr(colon + 2) + "\n";
        const std::size_t at = text.find(comment);
        EXPECT_NE(at, std::string::npos) << line;
        // The comments lead the file.
        EXPECT_EQ(text.substr(0, at).find('<'), std::string::npos) << line;
      }
    }
    EXPECT_TRUE(noted) << "the seed round-trips: it belongs to the list above";
  }
}

class ProjectOutput : public vxctest::TempDirTest {
 protected:
  // Compiles the project whose files are given and writes it back into
  // dir_/out from `from`.
  vxctest::DumpResult dump(const std::vector<std::pair<std::string, std::string>>& files, From from = From::Folder) {
    const fs::path src = dir_ / "src";
    for (const auto& [name, text] : files) put(src / name, text);
    EXPECT_TRUE(vxctest::compile(src));
    return write_back(src, dir_ / "out", from);
  }
};

const char* const kProjekt =
    "ID=1\nNAZWA=P\nWERSJA=1\nPASS1=0\nPASS2=0\nPASS3=0\nKOLOR_TLO=0,0,0\nKOLOR_SYS=255,255,255\nEKRANY=1\n"
    "STER=1\nCOM_DATA=8n1\nCOM_V=9600\n";
const char* const kSter =
    "SL_ADR=1\nSL_DFORMAT=u2\nSL_DADR=0\nSL_DSIZE=100\nSL_FADR=1000\nSL_FSIZE=64\nADR_STATUS=50\nMAG=com\nTOUT=500\n";

TEST_F(ProjectOutput, RefusesAFolderThatIsNotEmptyOrNoFolder) {
  const fs::path src = dir_ / "src";
  vxctest::copy_fixture("controls", src);
  ASSERT_TRUE(vxctest::compile(src));

  put(dir_ / "mine" / "projekt.txt", "moj projekt\n");
  vxctest::DumpResult r = run_dump(src, {"--project", (dir_ / "mine").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("mine: the folder is not empty"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(dir_ / "mine" / "projekt.txt"), "moj projekt\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "mine"), fs::directory_iterator()), 1);

  put(dir_ / "plik", "x");
  r = run_dump(src, {"--project", (dir_ / "plik").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("plik: exists and is no folder"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(dir_ / "plik"), "x");

  r = run_dump(src, {"--project"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--project needs a folder"), std::string::npos) << r.err;

  // An empty folder takes the project.
  fs::create_directories(dir_ / "pusty");
  r = run_dump(src, {"--project", (dir_ / "pusty").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "pusty" / "projekt.txt"));
}

// The pictures come back as 24-bit BMP files of the size they were
// converted at, their pixels those of the files they were made from: the
// bitmap's bytes as stored, and for a picture shown as a bitmap and an icon
// both from one file.
TEST_F(ProjectOutput, PicturesAre24BitFilesWithTheSourcePixels) {
  const fs::path src = dir_ / "src";
  vxctest::copy_fixture("pictures", src);
  make_pictures(src);
  ASSERT_TRUE(vxctest::compile(src));
  const vxctest::DumpResult r = run_dump(src, {"--project", (dir_ / "out").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"duzy.bmp", "ikona.bmp"}) {
    SCOPED_TRACE(name);
    const std::vector<unsigned char> got = read_bytes(dir_ / "out" / name);
    const std::vector<unsigned char> want = read_bytes(src / name);
    ASSERT_GE(got.size(), 54u);
    auto le = [](const std::vector<unsigned char>& b, std::size_t at, int n) {
      std::uint32_t v = 0;
      for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
      return v;
    };
    EXPECT_EQ(got[0], 'B');
    EXPECT_EQ(got[1], 'M');
    EXPECT_EQ(le(got, 2, 4), got.size());
    EXPECT_EQ(le(got, 10, 4), 54u);  // pixels after the two headers
    EXPECT_EQ(le(got, 14, 4), 40u);  // the 40-byte information header
    EXPECT_EQ(le(got, 18, 4), le(want, 18, 4));
    EXPECT_EQ(le(got, 22, 4), le(want, 22, 4));
    EXPECT_EQ(le(got, 28, 2), 24u);
    EXPECT_EQ(le(got, 30, 4), 0u);  // no compression
    EXPECT_TRUE(std::equal(got.begin() + 54, got.end(), want.begin() + 54, want.end()));
  }
}

// An icon alone comes back black where its mask is set and white elsewhere;
// a picture shown larger than its file comes back at the file's size.
TEST_F(ProjectOutput, IconsAndSmallerFilesComeBackAtTheirConvertedSize) {
  const fs::path src = dir_ / "src";
  put(src / "projekt.txt", kProjekt);
  put(src / "ster0.txt", kSter);
  put(src / "ekran0.txt",
             "<Ikona>\nTYP=IKONA\nX=0\nY=0\nW=10\nH=3\nROWNAJ=do lewej\nKOLOR=255,0,0\nIKONA=kolo\nSTER=0\n</>\n"
             "<Maly>\nTYP=BMP\nX=0\nY=50\nW=40\nH=30\nROWNAJ=do lewej\nBMP=maly\nSTER=0\n</>\n");
  // Light grey and pure white: only white is background for an icon.
  vxctest::write_bmp(src / "kolo.bmp", 10, 3, [](int x, int y) { return (x + y) % 3 ? 0xFFFFFFu : 0xFEFEFEu; });
  vxctest::write_bmp(src / "maly.bmp", 5, 4, [](int x, int y) { return static_cast<std::uint32_t>(0x10203 * (x + 4 * y)); });
  ASSERT_TRUE(vxctest::compile(src));
  const fs::path out = dir_ / "out";
  const vxctest::DumpResult r = run_dump(src, {"--project", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;

  const std::vector<unsigned char> kolo = read_bytes(out / "kolo.bmp");
  ASSERT_EQ(kolo.size(), 54u + 32u * 3u);  // rows of 30 bytes padded to 32
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) {
      const unsigned char want = (x + y) % 3 ? 0xFF : 0x00;
      const std::size_t at = 54 + (2 - y) * 32 + x * 3;
      EXPECT_EQ(kolo[at], want) << x << "," << y;
      EXPECT_EQ(kolo[at + 1], want) << x << "," << y;
      EXPECT_EQ(kolo[at + 2], want) << x << "," << y;
    }
  const std::vector<unsigned char> maly = read_bytes(out / "maly.bmp");
  ASSERT_EQ(maly.size(), 54u + 16u * 4u);  // 5 x 4, rows of 15 bytes padded to 16
  EXPECT_TRUE(std::equal(maly.begin() + 54, maly.end(), read_bytes(src / "maly.bmp").begin() + 54));
  ASSERT_TRUE(vxctest::compile(out));
  EXPECT_TRUE(read_bytes(src / "kavon.bin") == read_bytes(out / "kavon.bin"));
}

// Block names come from adresy.h; without it they are made up, and the
// files are named after them.
TEST_F(ProjectOutput, NamesComeFromAdresyHElseTheyAreMadeUp) {
  const fs::path src = dir_ / "src";
  vxctest::copy_fixture("lists_e2e", src);
  make_list_pictures(src);
  ASSERT_TRUE(vxctest::compile(src));

  ASSERT_EQ(run_dump(src, {"--project", (dir_ / "named").string()}).status, 0);
  for (const char* f : {"alarmy.txt", "ikony.txt", "lampy.txt", "stany.txt", "teksty.txt", "on.bmp", "ik.bmp"})
    EXPECT_TRUE(fs::exists(dir_ / "named" / f)) << f;
  const std::string named = read_file(dir_ / "named" / "ekran0.txt");
  const std::string source = read_file(src / "ekran0.txt");
  for (std::size_t at = source.find("\n<"); at != std::string::npos; at = source.find("\n<", at + 1)) {
    const std::string header = source.substr(at + 1, source.find('\n', at + 1) - at);
    if (header != "</>\n") {
      EXPECT_NE(named.find(header), std::string::npos) << header;
    }
  }

  fs::create_directories(dir_ / "image");
  fs::copy_file(src / "kavon.bin", dir_ / "image" / "kavon.bin");
  ASSERT_EQ(run_dump(dir_ / "image", {"--project", (dir_ / "made").string()}).status, 0);
  std::set<std::string> made;
  for (const auto& e : fs::directory_iterator(dir_ / "made")) made.insert(e.path().filename().string());
  const std::set<std::string> want = {"projekt.txt", "ster0.txt", "ekran0.txt", "ekran1.txt", "obraz1.bmp",
                                      "obraz2.bmp", "ikona1.bmp", "lista1.txt", "lista2.txt", "lista3.txt",
                                      "lista4.txt", "lista5.txt"};
  EXPECT_EQ(made, want);
  EXPECT_EQ(read_file(dir_ / "made" / "ekran0.txt").rfind("<LISTA_", 0), 0u) << read_file(dir_ / "made" / "ekran0.txt");
}

// A list file read first as texts keeps its text table for the picture and
// conditional list objects that read it later: they point at the texts,
// yet load the pictures and poll the registers their lines name. Written
// back, the texts must name pictures that give the same blocks (the one
// shown before and the one stored ahead of the bitmap list, at its size)
// and registers at the addresses that were polled.
TEST_F(ProjectOutput, AListFileReadAsTextsFirstNamesItsPicturesAndRegisters) {
  for (From from : {From::Folder, From::Flash}) {
    SCOPED_TRACE(FromName(from));
    fs::remove_all(dir_ / "src");
    fs::remove_all(dir_ / "out");
    const fs::path src = dir_ / "src";
    fs::create_directories(src);
    vxctest::write_bmp(src / "kolo.bmp", 4, 4, [](int x, int y) { return x == y ? 0x102030u : 0xFFFFFFu; });
    vxctest::write_bmp(src / "kwadrat.bmp", 5, 3, [](int x, int y) { return static_cast<std::uint32_t>(0x10101 * (x + y)); });
    const vxctest::DumpResult r = dump(
        {
            {"projekt.txt", kProjekt},
            {"ster0.txt", kSter},
            {"rejestry.txt", "TEMP;20\n"},
            {"pary.txt", "0;kolo\n1;kwadrat\n"},
            {"stany.txt", "0;TEMP=1;0;kolo\n0;7>3;1;kwadrat\n"},
            {"ekran0.txt",
             "<Maly>\nTYP=BMP\nX=0\nY=0\nW=3\nH=2\nROWNAJ=do lewej\nBMP=kwadrat\nSTER=0\n</>\n"
             "<Napisy>\nTYP=LISTA_TXT\nNAZWA=N\nX=0\nY=40\nROWNAJ=do lewej\nFONT=12\nKOLOR=1,1,1\nAKCJA=brak\n"
             "LISTA=pary\nLISTA_EDIT=stany\nSTER=0\nADR=5\n</>\n"
             "<Obrazy>\nTYP=LISTA_BMP\nX=0\nY=80\nW=4\nH=4\nROWNAJ=do lewej\nBLINK=0\nAKCJA=brak\nLISTA=pary\n"
             "STER=0\nADR=6\n</>\n"
             "<Dyn>\nTYP=DYNLISTA_BMP\nX=0\nY=120\nW=2\nH=2\nROWNAJ=do lewej\nLISTA=stany\nSTER=0\n</>\n"},
        },
        from);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const fs::path out = dir_ / "out";
    EXPECT_EQ(read_file(out / "rejestry.txt"), "TEMP;20\n");
    // kolo was stored by the bitmap list at its 4 x 4; kwadrat by the
    // bitmap object at 3 x 2.
    EXPECT_EQ(read_bytes(out / "kolo.bmp").size(), 54u + 4u * 12u);
    ASSERT_TRUE(vxctest::compile(out)) << read_file(out / "ekran0.txt");
    EXPECT_TRUE(read_bytes(src / "kavon.bin") == read_bytes(out / "kavon.bin"));
  }
}

// A list file read by objects of two kinds is stored as the first one read
// it; the file written back must still give the later readers what they
// counted: the alert list the length of a text the text list cut, the text
// list the entries past the fifteen a dynamic list stores. A text list
// whose two lists point at tables, one of them an empty list sharing its
// address with the table after it, comes back with the empty list where
// another object named it, also without "adresy.h".
TEST_F(ProjectOutput, ListFilesReadByTwoKindsGiveEveryReaderItsCount) {
  std::string dyn;
  for (int i = 0; i < 16; ++i) dyn += "0;" + std::to_string(10 + i) + "=1;0;kolo\n";
  const std::string text = "ROWNAJ=do lewej\nFONT=12\nKOLOR=1,1,1\nAKCJA=brak\n";
  for (From from : {From::Folder, From::Flash}) {
    SCOPED_TRACE(FromName(from));
    fs::remove_all(dir_ / "src");
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "src");
    vxctest::write_bmp(dir_ / "src" / "kolo.bmp", 2, 2, [](int x, int) { return x ? 0x102030u : 0xFFFFFFu; });
    const vxctest::DumpResult r = dump(
        {
            {"projekt.txt", kProjekt},
            {"ster0.txt", kSter},
            {"alarmy.txt", "0;5;1;Temperatura kotla za wysoka\n0;6;1;Cisnienie\n"},
            {"stany.txt", dyn},
            {"pusta.txt", ""},
            {"trzy.txt", "1;a\n2;b\n3;c\n"},
            {"dwa.txt", "1;x\n2;y\n"},
            {"ekran0.txt",
             "<Teksty>\nTYP=LISTA_TXT\nNAZWA=T\nX=0\nY=0\n" + text +
                 "LISTA=alarmy\nLISTA_EDIT=alarmy\nSTER=0\nADR=5\n</>\n"
                 "<Alarmy>\nTYP=LISTA_ALERT\nX=0\nY=40\nROWNAJ=do lewej\nFONT=12\nKOLOR=255,0,0\nBLINK=1\n"
                 "LISTA=alarmy\n</>\n"
                 "<Dyn>\nTYP=DYNLISTA_BMP\nX=0\nY=80\nW=2\nH=2\nROWNAJ=do lewej\nLISTA=stany\nSTER=0\n</>\n"
                 "<Szesnascie>\nTYP=LISTA_TXT\nNAZWA=S\nX=0\nY=120\n" + text +
                 "LISTA=stany\nLISTA_EDIT=stany\nSTER=0\nADR=6\n</>\n"
                 "<Pierwsza>\nTYP=LISTA_TXT\nNAZWA=P\nX=0\nY=160\n" + text +
                 "LISTA=pusta\nLISTA_EDIT=trzy\nSTER=0\nADR=7\n</>\n"
                 "<Druga>\nTYP=LISTA_TXT\nNAZWA=D\nX=0\nY=200\n" + text +
                 "LISTA=pusta\nLISTA_EDIT=dwa\nSTER=0\nADR=8\n</>\n"},
        },
        from);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(vxctest::compile(dir_ / "out")) << read_file(dir_ / "out" / "ekran0.txt");
    EXPECT_TRUE(read_bytes(dir_ / "src" / "kavon.bin") == read_bytes(dir_ / "out" / "kavon.bin"));
  }
}

// A value that an object carries over from the one before is written out
// as its line. A condition written in a screen change's target line comes
// back there: an ADR= line would poll a register the object never named.
TEST_F(ProjectOutput, CarriedValuesAreWrittenOutUnlessTheirLinePolls) {
  const vxctest::DumpResult r = dump({
      {"projekt.txt", kProjekt},
      {"ster0.txt", kSter},
      {"ekran0.txt",
       "<Sep1>\nTYP=SEPARATOR\nY=10\nKOLOR=1,2,3\nKOLOR=4,5,6\nSTER=8\n</>\n"
       "<Sep2>\nTYP=SEPARATOR\nY=20\nKOLOR=1,2,3\nKOLOR=4,5,6\n</>\n"
       "<Skok>\nTYP=AKCJA_EKRAN\nX=0\nY=100\nW=20\nH=20\nROWNAJ=do lewej\nEKRAN=0\nSTER=0\nENABLE=0,1005=1\n</>\n"},
  });
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path src = dir_ / "src";
  const std::string out = read_file(dir_ / "out" / "ekran0.txt");
  EXPECT_NE(out.find("<Sep2>\nTYP=SEPARATOR\nY=20\nKOLOR=1,2,3\nKOLOR=4,5,6\nSTER=8\n</>\n"), std::string::npos) << out;
  EXPECT_NE(out.find("EKRAN=0\nSTER=0\nENABLE=0,1005=1\n</>\n"), std::string::npos) << out;
  ASSERT_TRUE(vxctest::compile(dir_ / "out"));
  EXPECT_TRUE(read_bytes(src / "kavon.bin") == read_bytes(dir_ / "out" / "kavon.bin"));
}

// The last two pairs of a PROGRAM bar that leaves them out carry the bar
// before's: written out they would be polled on the second screen too.
TEST_F(ProjectOutput, PairsCarriedOverByAProgramBarStayOut) {
  const std::string bar =
      "X=0\nY=0\nROWNAJ=do lewej\nKOLOR_HI=1,1,1\nKOLOR_LO=2,2,2\nKOLOR_TXT=3,3,3\nSTER=0\n"
      "ADR_G11=1\nADR_M11=2\nADR_G12=3\nADR_M12=4\nADR_G21=5\nADR_M21=6\nADR_G22=7\nADR_M22=8\n";
  std::string projekt = kProjekt;
  projekt.replace(projekt.find("EKRANY=1"), 8, "EKRANY=2");
  const vxctest::DumpResult r = dump({
      {"projekt.txt", projekt},
      {"ster0.txt", kSter},
      {"ekran0.txt", "<Bar6>\nTYP=PROGRAM3\n" + bar + "ADR_G31=90\nADR_M31=91\nADR_G32=92\nADR_M32=93\n</>\n"},
      {"ekran1.txt", "<Bar4>\nTYP=PROGRAM\n" + bar + "</>\n"},
  });
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir_ / "out" / "ekran1.txt"), "<Bar4>\nTYP=PROGRAM\n" + bar + "</>\n");
  ASSERT_TRUE(vxctest::compile(dir_ / "out"));
  EXPECT_TRUE(read_bytes(dir_ / "src" / "kavon.bin") == read_bytes(dir_ / "out" / "kavon.bin"));
}

// A stored value no line can give (here an alignment code no word has) is
// named in a comment line at the top of its screen file and on standard
// error; the rest of the project is written.
TEST_F(ProjectOutput, AValueNoLineGivesIsNamedInAComment) {
  const fs::path src = dir_ / "src";
  put(src / "projekt.txt", kProjekt);
  put(src / "ster0.txt", kSter);
  put(src / "ekran0.txt",
             "<Napis>\nTYP=TXT\nTXT=Abc\nX=1\nY=2\nROWNAJ=centralnie\nFONT=12\nKOLOR=1,2,3\nSTER=0\n</>\n");
  ASSERT_TRUE(vxctest::compile(src));
  // The record follows the object table (8 bytes, padded to 16) of screen 0.
  const std::string adresy = read_file(src / "adresy.h");
  const std::size_t line = adresy.find("EXT_E0L1->Napis 0x");
  ASSERT_NE(line, std::string::npos) << adresy;
  const std::uint32_t record = static_cast<std::uint32_t>(std::stoul(adresy.substr(line + 18, 10), nullptr, 16));
  std::vector<unsigned char> image = read_bytes(src / "kavon.bin");
  image.at(record - 0x1000 + offsetof(MyTekstRec, rownaj)) = 7;
  put(src / "kavon.bin", std::string(image.begin(), image.end()));

  const vxctest::DumpResult r = run_dump(src, {"--project", (dir_ / "out").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string why = "object 0 (Napis, TXT): no line gives its ROWNAJ= field as stored";
  EXPECT_EQ(r.err, "vxc-dump: " + (dir_ / "out" / "ekran0.txt").string() + ": " + why + "\n");
  EXPECT_EQ(read_file(dir_ / "out" / "ekran0.txt").rfind("// " + why + "\n<Napis>\nTYP=TXT\nTXT=Abc\nX=1\nY=2\n", 0), 0u)
      << read_file(dir_ / "out" / "ekran0.txt");
  EXPECT_TRUE(fs::exists(dir_ / "out" / "projekt.txt"));
}

}  // namespace
