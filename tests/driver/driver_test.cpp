// The whole compiler, run on fixture projects in a temporary copy: console
// text, exit status and the output files. Expected outputs are worked out by
// hand from the project files.
#include "driver/driver.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "driver/picturesproject.h"
#include "image/smallfs.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using vxctest::copy_fixture;
using vxctest::read_bytes;
using vxctest::read_file;
using vxctest::run_vxc;

const std::string S = "**********************************\n";  // 34
const std::string D = "----------------------------------\n";  // 34
const std::string kBanner = S + "Rovorurevi VX  v7.00 28022025\n" + S;
const std::string kEmission = "\n\nVodoDeVIV file  v7.00 28022025\nFile: projekt.hex,   adresy.h\n";
const std::string kOpenProjekt = D + "Open PROJEKT projekt.txt\n\n";
const std::string kAdresyHeader =
    "Konwerter Array C to HEX file  -  wersja 1.11 22081023 \n\nFile: projekt.hex\n\n-------------------\n";

// Console after the emission pass of a failed compile with these errors.
std::string failure_tail(int errors, const std::string& list) {
  return "\n" + S + "\nRovorurevi VX  v7.00 28022025\n \n:(  Niepowodzenie kompilacji!\n\nWARNING=0\nERROR=" +
         std::to_string(errors) + "\n" + D + list + D + "\n" + S + S + "\nWcisnij ENTER aby zakonczyc.";
}

// One Intel HEX data record, checksum computed here.
std::string hex_record(unsigned address, const unsigned char* data) {
  char text[64];
  unsigned sum = 0x10 + (address >> 8) + (address & 0xFF);
  int n = std::snprintf(text, sizeof text, ":10%04X00", address);
  for (int i = 0; i < 16; ++i) {
    n += std::snprintf(text + n, sizeof text - n, "%02X", data[i]);
    sum += data[i];
  }
  std::snprintf(text + n, sizeof text - n, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return text;
}

void put16(Bytes& b, int at, unsigned v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}

// The project record of tests/fixtures/empty as the emission pass writes it.
Bytes empty_project_record() {
  Bytes r(112, 0);
  put16(r, 0, 5);  // ID=5
  const std::string nazwa = "Panel testowy", wersja = "v1.2";
  std::copy(nazwa.begin(), nazwa.end(), r.begin() + 2);
  std::copy(wersja.begin(), wersja.end(), r.begin() + 19);
  put16(r, 36, 700);
  put16(r, 38, 64);
  put16(r, 40, 48);
  put16(r, 42, 56);
  put16(r, 44, 8);
  put16(r, 46, 4095);
  put16(r, 48, 1023);
  r[52] = 255;               // KOLOR_TLO=255,0,0: blue, green, red
  r[53] = 255, r[54] = 128;  // KOLOR_SYS=0,128,255
  put16(r, 60, 0x1070);      // TabEkranow, found in the layout pass
  put16(r, 68, 0x1070);      // TabSter
  put16(r, 74, 4);           // COM_V=19200
  put16(r, 76, 1);           // COM_DATA=8e1
  put16(r, 78, 1111);
  put16(r, 80, 2222);
  put16(r, 82, 9999);
  return r;
}

class DriverTest : public vxctest::TempDirTest {
 protected:
  void expect_failed_outputs() {
    EXPECT_FALSE(fs::exists("projekt.hex"));
    EXPECT_FALSE(fs::exists("projekt.pre"));
    EXPECT_FALSE(fs::exists("kavon.bin"));
    EXPECT_EQ(read_file("adresy.h"), kAdresyHeader);
  }
};

TEST_F(DriverTest, EmptyProject) {
  copy_fixture("empty", dir_);
  vxctest::write_file("projekt.bin", "stary obraz");
  const vxctest::RunResult r = run_vxc(dir_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + kEmission + kOpenProjekt + D + "\n" + S +
                       "\n"
                       "Rovorurevi VX  v7.00 28022025\n"
                       " \n"
                       ":)  Kompliacja zakonczona powodzeniem\n"
                       "\n"
                       "WARNING=0\n"
                       "ERROR=0\n" +
                       D + "\n" + S +
                       "Raport\n"
                       "\n"
                       "  Pamiec =08192000 bajtow\n"
                       "  Projekt=00004208 bajtow  0.051%\n"
                       "  Wolnych=08187792 bajtow  99.949%\n" +
                       S + "Konwersja HexToBin...OK  \n" + "\n" + S + "\nWcisnij ENTER." + S +
                       "\nWcisnij ENTER aby zakonczyc.");

  EXPECT_EQ(read_file("adresy.h"), kAdresyHeader +
                                       "#define EXT_SektorParametrow 0x00000000\n"
                                       "#define EXT_projekt 0x00001000\n"
                                       "#define EXT_TabSter 0x00001070\n"
                                       "#define EXT_TabEkranow 0x00001070\n");

  const Bytes record = empty_project_record();
  auto image = [](const Bytes& projekt) {
    const unsigned char zeros[16] = {};
    std::string hex;
    for (unsigned a = 0; a < 0x1000; a += 16) hex += hex_record(a, zeros) + "\n";
    for (unsigned k = 0; k < 7; ++k) hex += hex_record(0x1000 + 16 * k, projekt.data() + 16 * k) + "\n";
    return hex + ":00000001FF";
  };
  const std::string got_hex = read_file("projekt.hex");
  EXPECT_EQ(got_hex.substr(0, 44), ":1000000000000000000000000000000000000000F0\n");
  EXPECT_TRUE(got_hex == image(record)) << got_hex.substr(256 * 44);
  // The layout pass emits the record before the table addresses are known.
  Bytes layout_record = record;
  put16(layout_record, 60, 0);
  put16(layout_record, 68, 0);
  const std::string got_pre = read_file("projekt.pre");
  EXPECT_TRUE(got_pre == image(layout_record)) << got_pre.substr(256 * 44);

  Bytes bin = record;
  bin.resize(256, 0xFF);
  EXPECT_EQ(read_bytes("kavon.bin"), bin);
  EXPECT_FALSE(fs::exists("projekt.bin"));
  EXPECT_EQ(read_file("projekt_bin.old"), "stary obraz");
}

TEST_F(DriverTest, RejectedProjectFile) {
  struct {
    const char* fixture;  // "" for a folder without "projekt.txt"
    std::string after_open;
    std::string error;
  } const cases[] = {
      {"project_11_lines", "", "ERROR(Projekt, linia=12): projekt.txt - brak parametrow w pliku projekt.txt\n"},
      {"project_com_v_57600", "",
       "ERROR(Projekt, linia=12): projekt.txt - nieprawidlowa predkosc COM COM_V=1200, 2400, 4800, 9600, 19200, "
       "38400 \n"},
      {"", D, "ERROR(Projekt, linia=1): nie udalo sie otworzyc pliku projekt.txt\n"},
      {"unreadable", D, "ERROR(Projekt, linia=1): nie udalo sie otworzyc pliku projekt.txt\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    if (std::string(c.fixture) == "unreadable") {
      fs::create_directory("projekt.txt");  // no file to read
    } else if (*c.fixture) {
      copy_fixture(c.fixture, dir_);
    }
    const vxctest::RunResult r = run_vxc(dir_);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kBanner + kEmission + kOpenProjekt + c.after_open + failure_tail(1, c.error));
    expect_failed_outputs();
  }
}

// A folder in the place of an output, or a FIFO that nobody reads (which
// must not hold the run for ever), cannot be created: the run ends at once.
TEST_F(DriverTest, OutputFileThatCannotBeCreated) {
  struct {
    const char* blocked;
    std::string out;
  } const cases[] = {
      {"projekt.pre", kBanner + "ERROR - nie udalo sie otworzyc pliku projekt.pre\n"},
      {"adresy.h", kBanner + "ERROR - nie udalo sie otworzyc pliku adresy.h\n"},
      {"projekt.hex", kBanner + kEmission + "ERROR - nie udalo sie otworzyc pliku projekt.hex\n"},
  };
  for (const bool fifo : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.blocked) + (fifo ? " FIFO" : " folder"));
      for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
      copy_fixture("empty", dir_);
      if (fifo)
        ASSERT_EQ(::mkfifo(c.blocked, 0600), 0);
      else
        fs::create_directory(c.blocked);
      const vxctest::RunResult r = run_vxc(dir_);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, c.out);
      EXPECT_FALSE(fs::exists("kavon.bin"));
      // Ended like a failed compile: the folder or FIFO stays, no image file
      // is left.
      EXPECT_EQ(fs::is_directory(c.blocked), !fifo);
      EXPECT_EQ(fs::is_fifo(c.blocked), fifo);
      for (const char* image : {"projekt.pre", "projekt.hex"}) {
        EXPECT_TRUE(image == std::string(c.blocked) || !fs::exists(image)) << image;
      }
    }
  }
}

// An image or address file that takes no byte (a link into a full file
// system) fails the compile: its message, the failure report, status 1, no
// image file left behind, and the older tool's image untouched.
TEST_F(DriverTest, AnOutputThatCannotBeWrittenFailsTheCompile) {
  const vxctest::SmallFs small(dir_ / "maly");
  if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  ASSERT_TRUE(small.fill());
  const std::string kFull = ": No space left on device\n";
  const std::string kLayout = "\nERROR - blad zapisu pliku projekt.pre" + kFull;
  struct {
    const char* full;
    std::string out;
  } const cases[] = {
      {"projekt.pre", kBanner + kLayout + kEmission + kOpenProjekt + D + failure_tail(0, "")},
      {"projekt.hex",
       kBanner + kEmission + kOpenProjekt + D + "\nERROR - blad zapisu pliku projekt.hex" + kFull + failure_tail(0, "")},
      // The layout pass removes the link; the emission pass writes a new file.
      {"adresy.h",
       kBanner + "\nERROR - blad zapisu pliku adresy.h" + kFull + kEmission + kOpenProjekt + D + failure_tail(0, "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.full);
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path() != small.path()) fs::remove_all(entry.path());
    copy_fixture("empty", dir_);
    vxctest::write_file("projekt.bin", "stary obraz");
    vxctest::write_file(std::string("maly/") + c.full, "");  // a link to nothing would be replaced
    fs::create_symlink(std::string("maly/") + c.full, c.full);
    const vxctest::RunResult r = run_vxc(dir_);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.out.find("powodzeniem"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::symlink_status("projekt.hex")));
    EXPECT_FALSE(fs::exists(fs::symlink_status("projekt.pre")));
    EXPECT_FALSE(fs::exists("kavon.bin"));
    // As after any failed compile, "adresy.h" of the emission pass stays.
    EXPECT_EQ(read_file("adresy.h").substr(0, kAdresyHeader.size()), kAdresyHeader);
    EXPECT_EQ(read_file("projekt.bin"), "stary obraz");
    EXPECT_FALSE(fs::exists("projekt_bin.old"));
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

// The console of a successful compile of tests/fixtures/empty up to the
// converter's line, and after it.
const std::string kSuccessHead = kBanner + kEmission + kOpenProjekt + D + "\n" + S +
                                 "\nRovorurevi VX  v7.00 28022025\n \n:)  Kompliacja zakonczona powodzeniem\n\n"
                                 "WARNING=0\nERROR=0\n" + D + "\n" + S +
                                 "Raport\n\n  Pamiec =08192000 bajtow\n  Projekt=00004208 bajtow  0.051%\n"
                                 "  Wolnych=08187792 bajtow  99.949%\n" + S;
const std::string kSuccessTail = "\n" + S + "\nWcisnij ENTER." + S + "\nWcisnij ENTER aby zakonczyc.";

// A flash image that cannot be created or written: the compile itself stands
// (its HEX files stay), the converter says why, and the status is 1.
TEST_F(DriverTest, AFlashImageThatCannotBeWrittenEndsWithStatus1) {
  const vxctest::SmallFs small(dir_ / "maly");
  const bool full = small.mounted() && small.fill();
  struct {
    const char* what;
    bool folder;  // a folder named kavon.bin, else a link into a full file system
    std::string message;
  } const cases[] = {
      {"folder", true, "\nERROR - Nie moge otworzyć pliku kavon.bin"},
      {"full", false, "\nERROR - blad zapisu pliku kavon.bin: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.folder && !full) continue;  // mounting a tmpfs is not allowed here
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path() != small.path()) fs::remove_all(entry.path());
    copy_fixture("empty", dir_);
    if (c.folder) {
      fs::create_directory("kavon.bin");
    } else {
      vxctest::write_file("maly/kavon.bin", "");  // a link to nothing would be replaced
      fs::create_symlink("maly/kavon.bin", "kavon.bin");
    }
    const vxctest::RunResult r = run_vxc(dir_);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kSuccessHead + "Konwersja HexToBin..." + c.message + kSuccessTail);
    EXPECT_TRUE(fs::exists("projekt.hex"));
    EXPECT_TRUE(fs::exists("projekt.pre"));
    EXPECT_EQ(fs::is_directory("kavon.bin"), c.folder);
    EXPECT_EQ(fs::exists(fs::symlink_status("kavon.bin")), c.folder);
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

// "projekt.bin" is only ever renamed: when "projekt_bin.old" cannot take it,
// it stays with a warning, and the compile goes on.
TEST_F(DriverTest, AnOldImageThatCannotBeRenamedStays) {
  copy_fixture("empty", dir_);
  vxctest::write_file("projekt.bin", "stary obraz");
  fs::create_directory("projekt_bin.old");
  vxctest::write_file("projekt_bin.old/plik", "x");
  const vxctest::RunResult r = run_vxc(dir_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kSuccessHead +
                       "WARNING - nie udalo sie zmienic nazwy pliku projekt.bin na projekt_bin.old: Is a directory\n"
                       "Konwersja HexToBin...OK  \n" + kSuccessTail);
  EXPECT_EQ(read_file("projekt.bin"), "stary obraz");
  EXPECT_EQ(read_file("projekt_bin.old/plik"), "x");
  EXPECT_EQ(read_bytes("kavon.bin").size(), 256u);
}

// A flash image written into a pipe whose reader goes away after a byte: a
// failed write like any other (not the end of the run by a signal), and the
// pipe stays.
TEST_F(DriverTest, APipeWhoseReaderLeavesIsAFailedWrite) {
  vxctest::write_pictures_project({{480, 320}});  // kavon.bin far larger than a pipe holds
  ASSERT_EQ(::mkfifo("kavon.bin", 0600), 0);
  vxctest::RunResult r;
  // The reader must be there when the image is opened; started well before.
  for (int attempt = 0; attempt < 3; ++attempt) {
    r = vxctest::run_program(dir_, "sh", "-c " + vxctest::quote_arg("head -c 1 kavon.bin >/dev/null & sleep 0.3; " +
                                                                   vxctest::quote_arg(VXC_BINARY) + " --batch"));
    if (r.out.find("Nie moge otworzy") == std::string::npos) break;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Konwersja HexToBin...\nERROR - blad zapisu pliku kavon.bin: Broken pipe"), std::string::npos)
      << r.out.substr(r.out.size() > 1000 ? r.out.size() - 1000 : 0);
  EXPECT_TRUE(fs::is_fifo("kavon.bin"));
  EXPECT_TRUE(fs::exists("projekt.hex"));
}

// A file system that fills up while the compiler writes (a small tmpfs; run
// only where mounting is allowed).
TEST_F(DriverTest, AFullFileSystem) {
  const vxctest::SmallFs small(dir_ / "maly", "16k");
  if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  const fs::path mnt = small.path();

  copy_fixture("empty", mnt);
  const std::string projekt = read_file(mnt / "projekt.txt");
  const vxctest::RunResult r = run_vxc(mnt);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(": No space left on device\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(":(  Niepowodzenie kompilacji!"), std::string::npos);
  EXPECT_EQ(r.out.find("powodzeniem"), std::string::npos);
  EXPECT_FALSE(fs::exists(mnt / "projekt.hex"));
  EXPECT_FALSE(fs::exists(mnt / "projekt.pre"));
  EXPECT_FALSE(fs::exists(mnt / "kavon.bin"));
  for (const auto& entry : fs::directory_iterator(mnt)) EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  EXPECT_EQ(read_file(mnt / "projekt.txt"), projekt);
}

TEST_F(DriverTest, OnlyTheFirst32ErrorsAreReported) {
  // Two project lines without their keys, then eight controller files whose
  // lines lack their keys: far more than 32 errors without any screen.
  copy_fixture("errors_over_32", dir_);
  const vxctest::RunResult r = run_vxc(dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(":(  Niepowodzenie kompilacji!\n\nWARNING="), std::string::npos);
  EXPECT_NE(r.out.find("\nERROR=32\n" + D), std::string::npos);

  const std::size_t list = r.out.find("\nERROR=32\n" + D) + 10 + D.size();
  const std::size_t end = r.out.find(D, list);
  ASSERT_NE(end, std::string::npos);
  std::vector<std::string> lines;
  for (std::size_t p = list; p < end;) {
    const std::size_t lf = r.out.find('\n', p);
    lines.push_back(r.out.substr(p, lf + 1 - p));
    p = lf + 1;
  }
  ASSERT_EQ(lines.size(), 32u);
  for (const std::string& l : lines) EXPECT_EQ(l.rfind("ERROR(", 0), 0u) << l;
  // In the order found: the project file first, then controller 0 line by line.
  const std::vector<std::string> first = {
      "ERROR(ekran=0, linia=0): projekt.txt (L=0) - brak definicji ID=\n",
      "ERROR(ekran=0, linia=0): projekt.txt (L=1) - brak definicji NAZWA=\n",
      "ERROR(ekran=0, linia=0): ster0.txt (L=0) - brak definicji SL_ADR=\n",
      "ERROR(sterownik=0, linia=2): brak definicji SL_DFORMAT=\n",
      "ERROR(ekran=0, linia=0): ster0.txt (L=2) - brak definicji SL_DADR=\n",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), first);
  EXPECT_FALSE(fs::exists("projekt.hex"));
}

TEST_F(DriverTest, APassWithoutAProjectFileEmitsNothing) {
  KOMPIL_Pass(0);
  EXPECT_EQ(KOMPIL_Error, 1);
  EXPECT_EQ(read_file("projekt.pre"), ":00000001FF");
  EXPECT_EQ(read_file("adresy.h"),
            "Konwerter Array C to HEX file  -  wersja 1.11 22081023 \n\nFile: projekt.pre\n\n-------------------\n");
  EXPECT_EQ(console(), "");
}

}  // namespace
