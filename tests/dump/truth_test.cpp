// vxc-dump says what an image holds and no more: a condition cleared after
// the target line of a screen change comes back as it was written, a
// recovered project passes the checker, and an adresy.h of a failed compile
// is set aside instead of refusing the image it does not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dumptest.h"

namespace {

namespace fs = std::filesystem;
using vxctest::Json;
using vxctest::read_bytes;
using vxctest::read_file;
using vxctest::run_dump;
using vxctest::write_file;

// A project of two screens with one controller (registers 0..99, flags
// 200..249, status register 10) and the screen file `ekran0`.
void project(const fs::path& dir, const std::string& ekran0) {
  fs::create_directories(dir);
  write_file(dir / "projekt.txt",
             "ID=1\nNAZWA=Test\nWERSJA=1\nPASS1=1\nPASS2=2\nPASS3=3\nKOLOR_TLO=0,0,0\nKOLOR_SYS=255,255,255\n"
             "EKRANY=2\nSTER=1\nCOM_DATA=8n1\nCOM_V=9600\n");
  write_file(dir / "ster0.txt",
             "SL_ADR=1\nSL_DFORMAT=u2\nSL_DADR=0\nSL_DSIZE=100\nSL_FADR=200\nSL_FSIZE=50\nADR_STATUS=10\nMAG=com\n"
             "TOUT=500\n");
  write_file(dir / "ekran0.txt", ekran0);
  write_file(dir / "ekran1.txt", "<Tt>\nTYP=TXT\nTXT=a\nX=0\nY=0\nROWNAJ=do lewej\nFONT=16\nKOLOR=1,2,3\nSTER=0\n</>\n");
}

// The block of a screen change, action area or key, `tail` its lines after
// STER= (the target line and what follows).
std::string change(const std::string& name, const std::string& type, int ster, const std::string& tail) {
  const bool key = type.rfind("KLAWISZ", 0) == 0;
  return "<" + name + ">\nTYP=" + type + "\n" + (key ? "NAZWA=k\n" : "") + "X=0\nY=0\nW=10\nH=10\nROWNAJ=do lewej\n" +
         (key ? "KOLOR=1,1,1\nKOLOR_ON=2,2,2\n" : "") + "EKRAN=1\nSTER=" + std::to_string(ster) + "\n" + tail +
         "</>\n";
}

// Compiles `src`, writes its project back into `out` from kavon.bin and
// adresy.h, and compiles that: the same bytes, and nothing named as lost.
void same_image(const fs::path& src, const fs::path& out) {
  ASSERT_TRUE(vxctest::compile(src));
  const vxctest::DumpResult r = run_dump(src, {"--project", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << read_file(out / "ekran0.txt");
  ASSERT_TRUE(vxctest::compile(out)) << read_file(out / "ekran0.txt");
  EXPECT_TRUE(read_bytes(src / "kavon.bin") == read_bytes(out / "kavon.bin")) << read_file(out / "ekran0.txt");
}

class DumpTruth : public vxctest::TempDirTest {};

// A condition on the target line of a screen change followed by an empty
// line keeps its value, comparison and controller without an address; the
// written project gives them back the same way. Also when no other object
// of the type ever sets them with an address, so that only this line does.
TEST_F(DumpTruth, AConditionClearedAfterTheTargetLineComesBack) {
  const struct {
    const char* label;
    std::string screen;
  } cases[] = {
      {"action areas of the panel's own area",
       change("A1", "AKCJA_EKRAN", 8, "") + change("A2", "AKCJA_EKRAN", 8, "ENABLE=8,5=1\n\n")},
      {"keys of controller 0 after a condition with an address",
       change("K1", "KLAWISZ_EKRAN", 0, "ENABLE=0,20>3\n") +
           change("K2", "KLAWISZ_NC_EKRAN", 0, "ENABLE=0,20<7\n\n")},
      {"the first of its type, after nothing that sets them",
       change("A1", "AKCJA_NC_EKRAN", 0, "ENABLE=0,210!4\n\n") + change("A2", "AKCJA_EKRAN", 0, "")},
      {"after a register action, whose target line is taken",
       "<S1>\nTYP=AKCJA_SET\nX=0\nY=0\nW=10\nH=10\nROWNAJ=do lewej\nSET=5\nSTER=0\nADR=20\n</>\n" +
           change("A2", "AKCJA_EKRAN", 0, "ENABLE=0,20>3\n\n")},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path src = dir_ / ("src" + std::to_string(n)), out = dir_ / ("out" + std::to_string(n++));
    project(src, c.screen);
    same_image(src, out);
  }
}

// A condition address is a signed 16-bit number to the compiler: 32768 and
// above lie below every area, and 65535 is "no condition", which keeps only
// the controller number. The checker says the same: an error where the
// compiler refuses, none where it accepts.
TEST_F(DumpTruth, TheCheckerTakesConditionAddressesAsTheCompilerDoes) {
  const struct {
    const char* address;
    bool compiles;
  } cases[] = {{"32767", true}, {"32768", false}, {"65534", false}, {"65535", true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const fs::path dir = dir_ / ("p" + std::to_string(n++));
    project(dir, "<Tt>\nTYP=TXT\nTXT=a\nX=0\nY=0\nROWNAJ=do lewej\nFONT=16\nKOLOR=1,2,3\nSTER=0\nENABLE=0," +
                     std::string(c.address) + "=1\n</>\n");
    // An area that reaches past 32767, so that only the sign refuses.
    write_file(dir / "ster0.txt",
               "SL_ADR=1\nSL_DFORMAT=u2\nSL_DADR=32700\nSL_DSIZE=100\nSL_FADR=200\nSL_FSIZE=50\nADR_STATUS=32700\n"
               "MAG=com\nTOUT=500\n");
    const vxctest::RunResult vxc = vxctest::run_vxc(dir);
    EXPECT_EQ(vxc.status == 0, c.compiles) << vxc.out;
    const vxctest::RunResult lint = vxctest::run_program(dir, VXC_LINT_BINARY, "", "</dev/null", true);
    EXPECT_EQ(lint.out.find("error") == std::string::npos, c.compiles) << lint.out;
  }
}

// Projects written back from their images are ones the checker passes
// without an error, and vxc --strict compiles them to the same bytes.
TEST_F(DumpTruth, RecoveredProjectsPassTheChecker) {
  const struct {
    const char* label;
    fs::path source;
    void (*make)(const fs::path&);
  } sources[] = {
      {"demo", fs::path(VXC_EXAMPLES) / "demo", nullptr},
      {"controls", fs::path(VXC_FIXTURES) / "controls", nullptr},
      {"screens2", fs::path(VXC_FIXTURES) / "screens2", nullptr},
      {"lists_e2e", fs::path(VXC_FIXTURES) / "lists_e2e", vxctest::make_list_pictures},
  };
  for (const auto& s : sources) {
    SCOPED_TRACE(s.label);
    const fs::path src = dir_ / (std::string("src-") + s.label), out = dir_ / (std::string("out-") + s.label);
    fs::copy(s.source, src, fs::copy_options::recursive);
    if (s.make) s.make(src);
    ASSERT_TRUE(vxctest::compile(src));
    ASSERT_EQ(run_dump(src, {"--project", out.string()}).status, 0);
    const vxctest::RunResult lint = vxctest::run_program(out, VXC_LINT_BINARY, "", "</dev/null", true);
    EXPECT_EQ(lint.out.find(": error:"), std::string::npos) << lint.out;
    const vxctest::RunResult strict = vxctest::run_program(out, VXC_BINARY, "--batch --strict", "</dev/null", true);
    ASSERT_EQ(strict.status, 0) << strict.out;
    EXPECT_TRUE(read_bytes(src / "kavon.bin") == read_bytes(out / "kavon.bin"));
  }
}

// After a good compile and a failed one the folder holds the good image and
// the failed compile's adresy.h: the names are set aside with a warning that
// says which blocks they do not fit, and the image is shown, marked stale.
TEST_F(DumpTruth, AnAdresyHOfAFailedCompileIsSetAside) {
  project(dir_, change("Aa", "AKCJA_EKRAN", 0, "") + change("Bb", "AKCJA_EKRAN", 0, ""));
  ASSERT_TRUE(vxctest::compile(dir_));
  const std::string image = read_file(dir_ / "kavon.bin");
  // The first object rejected: the second record moves where the first was.
  std::string screen = read_file(dir_ / "ekran0.txt");
  screen.replace(screen.find("EKRAN=1"), 7, "EKRAN=2");
  write_file(dir_ / "ekran0.txt", screen);
  ASSERT_NE(vxctest::run_vxc(dir_).status, 0);
  ASSERT_EQ(read_file(dir_ / "kavon.bin"), image) << "the failed compile leaves the image";

  const vxctest::DumpResult r = run_dump(dir_, {});
  EXPECT_EQ(r.status, 0) << r.err;
  // The names of the failed compile lie one object table entry early.
  const std::string first = r.out.substr(0, r.out.find('\n'));
  EXPECT_EQ(first.rfind("WARNING: ./adresy.h does not belong to this image: it names no object record at 0x", 0), 0u)
      << first;
  EXPECT_TRUE(first.ends_with(": it is set aside, and the blocks are shown without names")) << first;
  EXPECT_NE(r.out.find("may not match the project files (adresy.h belongs to another compile): compile again"),
            std::string::npos)
      << r.out;
  const Json d = vxctest::dump_json(dir_);
  EXPECT_EQ(d["stale"], true);
  EXPECT_EQ(d["stale_reason"], "adresy.h belongs to another compile");
  EXPECT_TRUE(d["source"]["names"].is_null());
  EXPECT_EQ(d["screens"][0]["objects"].size(), 2u);
}

// kavon.bin alone: the warning says what is missing and what that costs,
// and asks for no compile that the user cannot run.
TEST_F(DumpTruth, AnImageAloneSaysWhatItsFolderLacks) {
  project(dir_ / "p", change("Aa", "AKCJA_EKRAN", 0, ""));
  ASSERT_TRUE(vxctest::compile(dir_ / "p"));
  fs::create_directories(dir_ / "alone");
  fs::copy_file(dir_ / "p" / "kavon.bin", dir_ / "alone" / "kavon.bin");
  const vxctest::DumpResult r = run_dump(dir_ / "alone", {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "WARNING: ./kavon.bin is read without its project (projekt.txt, projekt.hex, adresy.h missing): nothing "
            "tells whether it is the last compile, and objects, pictures and lists are shown without their names");
}

}  // namespace

namespace {

// A value no line sequence stores (here written into the image by hand) is
// named with its real cause, not a guess.
TEST_F(DumpTruth, AConditionValueNoLineGivesIsNamedWithItsCause) {
  const std::string text = "<Tt>\nTYP=TXT\nTXT=a\nX=0\nY=0\nROWNAJ=do lewej\nFONT=16\nKOLOR=1,2,3\nSTER=0\n</>\n";
  project(dir_, text);
  ASSERT_TRUE(vxctest::compile(dir_));
  // The first text record (right after the object table of screen 0, whose
  // address adresy.h gives) gets the condition value 5 without an address.
  const std::string names = read_file(dir_ / "adresy.h");
  const std::size_t at = names.find("EXT_E0L1->Tt 0x");
  ASSERT_NE(at, std::string::npos) << names;
  const std::size_t record = std::stoul(names.substr(at + 15, 8), nullptr, 16);
  std::string image = read_file(dir_ / "kavon.bin");
  image[record - 0x1000 + 50] = 5;  // enable_wartosc, after enable_adr 0xFFFF at 48
  write_file(dir_ / "kavon.bin", image);
  const vxctest::DumpResult r = run_dump(dir_, {"--project", (dir_ / "out").string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(read_file(dir_ / "out" / "ekran0.txt")
                .find("// object 0 (Tt, TXT): no line gives its ENABLE= field as stored: it holds no address but "
                      "the value 5 and the comparison '=', where the object before leaves 0 and '='"),
            std::string::npos)
      << r.err;
}

}  // namespace
