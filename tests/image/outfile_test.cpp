// Output files: the bytes appear under the name only when the file is
// complete; every failure is kept and reported, and leaves nothing behind.
#include "image/outfile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "image/smallfs.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using vxctest::read_file;
using vxctest::write_file;
using OutFileTest = vxctest::TempDirTest;

// One instance for the whole suite: the buffer is large.
OutFile& out() {
  static OutFile f;
  return f;
}

// The names in the test's folder (and below it) that end in ".tmp".
std::vector<std::string> temporaries() {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator("."))
    if (e.path().extension() == ".tmp") found.push_back(e.path().string());
  return found;
}

TEST_F(OutFileTest, TheNameHoldsTheOldFileUntilTheNewOneIsComplete) {
  write_file("wynik.txt", "stary");
  ASSERT_TRUE(out().create("wynik.txt"));
  // The bytes go to a file of this run's own beside the target.
  const std::string temp = out().temp_path();
  EXPECT_EQ(temp.size(), std::string("wynik.txt.12345678.tmp").size()) << temp;
  EXPECT_EQ(temp.rfind("wynik.txt.", 0), 0u) << temp;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temp)));
  out().printf("nowy %d\n", 7);
  const std::string big(3 << 20, 'b');  // more than the buffer holds
  out().write(big.data(), big.size());
  out().write("!", 1);
  EXPECT_EQ(read_file("wynik.txt"), "stary");
  EXPECT_TRUE(out().commit());
  EXPECT_EQ(out().error(), 0);
  EXPECT_EQ(read_file("wynik.txt"), "nowy 7\n" + big + "!");
  EXPECT_EQ(temporaries(), std::vector<std::string>{});

  // Dropped before commit: the old file stays and no temporary is left.
  ASSERT_TRUE(out().create("wynik.txt"));
  out().printf("niedokonczony");
  out().discard();
  EXPECT_EQ(read_file("wynik.txt"), "nowy 7\n" + big + "!");
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
  EXPECT_FALSE(out().commit());  // nothing open
}

TEST_F(OutFileTest, ALinkStaysALinkToTheNewFile) {
  fs::create_directory("gdzie");
  write_file("gdzie/obraz.hex", "stary");
  fs::create_symlink("gdzie/obraz.hex", "link.hex");
  ASSERT_TRUE(out().create("link.hex"));
  out().printf("nowy");
  ASSERT_TRUE(out().commit());
  EXPECT_TRUE(fs::is_symlink("link.hex"));
  EXPECT_EQ(read_file("gdzie/obraz.hex"), "nowy");
  EXPECT_EQ(temporaries(), std::vector<std::string>{});

  // A link to nothing is not written through: the output takes its place.
  fs::create_symlink("gdzie/brak.hex", "pusty.hex");
  ASSERT_TRUE(out().create("pusty.hex"));
  out().printf("nowy");
  ASSERT_TRUE(out().commit());
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("pusty.hex")));
  EXPECT_FALSE(fs::exists("gdzie/brak.hex"));
}

TEST_F(OutFileTest, AFolderOfThatNameCannotBeCreated) {
  fs::create_directory("adresy.h");
  EXPECT_FALSE(out().create("adresy.h"));
  EXPECT_EQ(out().error(), EISDIR);
  EXPECT_TRUE(fs::is_directory("adresy.h"));
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
  fs::create_directory("brak");
  fs::remove("brak");
  EXPECT_FALSE(out().create("brak/plik.txt"));  // no such folder
  EXPECT_EQ(out().error(), ENOENT);
}

// A file system without room: every write fails, however few the bytes,
// and nothing is left in it.
TEST_F(OutFileTest, AFailedWriteIsKeptAndReported) {
  const vxctest::SmallFs small(dir_ / "maly");
  if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  ASSERT_TRUE(small.fill());
  for (std::size_t size : {std::size_t{1}, std::size_t{5} << 20}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(out().create("maly/projekt.hex"));
    const std::string bytes(size, 'x');
    out().write(bytes.data(), bytes.size());
    out().printf("dalej");
    EXPECT_FALSE(out().commit());
    EXPECT_EQ(out().error(), ENOSPC);
    OUT_BladZapisu(out());
    EXPECT_FALSE(fs::exists("maly/projekt.hex"));
  }
  EXPECT_EQ(console(),
            "ERROR - blad zapisu pliku maly/projekt.hex: No space left on device"
            "ERROR - blad zapisu pliku maly/projekt.hex: No space left on device");
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// Whatever lies at a name this run might take for its temporary file, a
// link above all, is skipped: never written through, never removed. So is
// the fixed name an older run used.
TEST_F(OutFileTest, NamesTakenForTemporaryFilesAreSkipped) {
  fs::create_directory("poza");
  write_file("poza/ofiara", "nietkniete");
  char name[4096];
  ASSERT_TRUE(OUT_NazwaTymczasowa(name, sizeof name, "wynik.txt", 0));
  const std::string link_to_file = name;
  ASSERT_TRUE(OUT_NazwaTymczasowa(name, sizeof name, "wynik.txt", 1));
  const std::string dangling = name;
  ASSERT_TRUE(OUT_NazwaTymczasowa(name, sizeof name, "wynik.txt", 2));
  const std::string other_file = name;
  fs::create_symlink("poza/ofiara", link_to_file);
  fs::create_symlink("poza/nowy", dangling);
  write_file(other_file, "cudzy");
  fs::create_symlink("poza/ofiara", "wynik.txt.tmp");

  ASSERT_TRUE(out().create("wynik.txt"));
  out().printf("nowy");
  ASSERT_TRUE(out().commit());
  EXPECT_EQ(read_file("wynik.txt"), "nowy");
  EXPECT_EQ(read_file("poza/ofiara"), "nietkniete");
  EXPECT_FALSE(fs::exists("poza/nowy"));
  EXPECT_EQ(fs::read_symlink(link_to_file), "poza/ofiara");
  EXPECT_EQ(fs::read_symlink(dangling), "poza/nowy");
  EXPECT_EQ(fs::read_symlink("wynik.txt.tmp"), "poza/ofiara");
  EXPECT_EQ(read_file(other_file), "cudzy");

  // A run that fails removes only its own temporary file.
  ASSERT_TRUE(out().create("wynik.txt"));
  out().discard();
  EXPECT_EQ(fs::read_symlink(link_to_file), "poza/ofiara");
  EXPECT_EQ(read_file(other_file), "cudzy");
  EXPECT_EQ(temporaries().size(), 4u);
}

// Two writers of one name at once each have their own temporary file; the
// one that finishes last is the file.
TEST_F(OutFileTest, TwoWritersOfOneNameDoNotMeet) {
  static OutFile second;
  ASSERT_TRUE(out().create("adresy.h"));
  ASSERT_TRUE(second.create("adresy.h"));
  EXPECT_NE(std::string(out().temp_path()), std::string(second.temp_path()));
  out().printf("pierwszy");
  second.printf("drugi");
  EXPECT_TRUE(out().commit());
  EXPECT_EQ(read_file("adresy.h"), "pierwszy");
  EXPECT_TRUE(second.commit());
  EXPECT_EQ(read_file("adresy.h"), "drugi");
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// A pipe is written in place: at once when someone reads it, and refused
// at once (not waited on for ever) when nobody does.
TEST_F(OutFileTest, APipeIsWrittenInPlaceOnlyWithAReader) {
  ASSERT_EQ(::mkfifo("kavon.bin", 0600), 0);
  fs::create_symlink("kavon.bin", "link.bin");
  for (const char* name : {"kavon.bin", "link.bin"}) {
    SCOPED_TRACE(name);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(out().create(name));
    EXPECT_EQ(out().error(), ENXIO);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }

  std::string got;
  std::thread reader([&got] { got = read_file("kavon.bin"); });
  // The reader may not have opened the pipe yet: tried again until it has.
  bool opened = false;
  for (int i = 0; i < 500 && !(opened = out().create("link.bin")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!opened) {
    // Lets the reader end before failing.
    std::FILE* f = std::fopen("kavon.bin", "wb");
    if (f) std::fclose(f);
  }
  ASSERT_TRUE(opened);
  EXPECT_STREQ(out().temp_path(), "");
  const std::string big(1 << 20, 'p');  // more than a pipe holds
  out().write(big.data(), big.size());
  EXPECT_TRUE(out().commit());
  reader.join();
  EXPECT_EQ(got, big);
  struct stat st {};
  ASSERT_EQ(::lstat("kavon.bin", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(fs::is_symlink("link.bin"));
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

TEST_F(OutFileTest, RemovingAnOutputSparesAFolderAndAPipe) {
  write_file("projekt.hex", "x");
  fs::create_directory("projekt.pre");
  fs::create_directory("poza");
  write_file("poza/plik", "zostaje");
  fs::create_symlink("poza/plik", "adresy.h");
  ASSERT_EQ(::mkfifo("kavon.bin", 0600), 0);
  OUT_Usun("projekt.hex");
  OUT_Usun("projekt.pre");
  OUT_Usun("adresy.h");
  OUT_Usun("kavon.bin");
  OUT_Usun("brak.txt");
  EXPECT_FALSE(fs::exists("projekt.hex"));
  EXPECT_TRUE(fs::is_directory("projekt.pre"));
  EXPECT_TRUE(fs::is_fifo("kavon.bin"));
  EXPECT_FALSE(fs::exists(fs::symlink_status("adresy.h")));
  EXPECT_EQ(read_file("poza/plik"), "zostaje");  // the link goes, not what it points at
}

// The tools' outputs: made by name in a folder opened once. Whatever a
// chosen name holds is replaced by the new file, and nothing a link there
// points at is touched; a file the user named may be a pipe or a character
// device written in place, also through a link (/dev/stdout).
TEST_F(OutFileTest, AToolsOutputReplacesALinkAndNeverFollowsIt) {
  fs::create_directory("out");
  fs::create_directory("poza");
  write_file("poza/cudzy.txt", "cudzy");
  OutFolder folder;
  ASSERT_TRUE(folder.open("out"));
  fs::create_symlink("../poza/cudzy.txt", "out/projekt.txt");  // planted after the folder was looked at
  fs::create_symlink("../poza/brak.txt", "out/ster0.txt");     // leads nowhere
  fs::create_symlink("../poza", "out/ekran0.txt");             // leads to a folder
  ASSERT_EQ(::mkfifo("out/ekran1.txt", 0600), 0);              // nobody reads it
  for (const OutName kind : {OutName::Chosen, OutName::Given})
    for (const char* name : {"projekt.txt", "ster0.txt", "ekran0.txt", "ekran1.txt"}) {
      SCOPED_TRACE(name);
      if (kind == OutName::Given && std::string(name) == "ekran1.txt") continue;  // a pipe: below
      ASSERT_TRUE(out().create_in(folder, name, kind)) << std::strerror(out().error());
      out().printf("nowy");
      ASSERT_TRUE(out().commit());
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::path("out") / name)));
      EXPECT_EQ(read_file((fs::path("out") / name).string()), "nowy");
    }
  EXPECT_EQ(read_file("poza/cudzy.txt"), "cudzy");
  EXPECT_FALSE(fs::exists("poza/brak.txt"));
  EXPECT_EQ(temporaries(), std::vector<std::string>{});

  // A folder at the name is refused, and so is a name that is no name.
  fs::create_directory("out/preview");
  EXPECT_FALSE(out().create_in(folder, "preview", OutName::Chosen));
  EXPECT_EQ(out().error(), EISDIR);
  for (const char* bad : {"", ".", "..", "../poza/cudzy.txt"}) {
    EXPECT_FALSE(out().create_in(folder, bad, OutName::Given)) << bad;
    EXPECT_EQ(out().error(), EINVAL) << bad;
  }
  EXPECT_EQ(read_file("poza/cudzy.txt"), "cudzy");
}

TEST_F(OutFileTest, AGivenPipeOrDeviceIsWrittenInPlaceAChosenOneReplaced) {
  fs::create_directory("out");
  ASSERT_EQ(::mkfifo("out/wynik.hex", 0600), 0);
  fs::create_symlink("/dev/null", "out/null.hex");
  OutFolder folder;
  ASSERT_TRUE(folder.open("out"));
  // Given: a pipe nobody reads fails at once; a link to a character device
  // is written through and stays.
  EXPECT_FALSE(out().create_in(folder, "wynik.hex", OutName::Given));
  EXPECT_EQ(out().error(), ENXIO);
  ASSERT_TRUE(out().create_in(folder, "null.hex", OutName::Given));
  EXPECT_STREQ(out().temp_path(), "");
  out().printf("nic");
  EXPECT_TRUE(out().commit());
  EXPECT_TRUE(fs::is_symlink("out/null.hex"));
  // Chosen: both are replaced by plain files.
  for (const char* name : {"wynik.hex", "null.hex"}) {
    ASSERT_TRUE(out().create_in(folder, name, OutName::Chosen)) << name;
    out().printf("plik");
    ASSERT_TRUE(out().commit());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::path("out") / name))) << name;
  }
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// The files land in the folder that was opened, even when its name is
// taken over by a link to another folder meanwhile.
TEST_F(OutFileTest, AToolsOutputLandsInTheFolderOpened) {
  fs::create_directory("out");
  fs::create_directory("poza");
  OutFolder folder;
  ASSERT_TRUE(folder.open("out"));
  fs::rename("out", "stary");
  fs::create_symlink("poza", "out");
  ASSERT_TRUE(out().create_in(folder, "index.html", OutName::Chosen));
  out().printf("strona");
  ASSERT_TRUE(out().commit());
  EXPECT_EQ(read_file("stary/index.html"), "strona");
  EXPECT_FALSE(fs::exists("poza/index.html"));
  EXPECT_EQ(SYS_PustyW(folder.sys()), 0);
  OutFolder empty;
  ASSERT_TRUE(empty.open("poza"));
  EXPECT_EQ(SYS_PustyW(empty.sys()), 1);
  OutFolder none;
  EXPECT_FALSE(none.open("stary/index.html"));
  EXPECT_EQ(errno, ENOTDIR);
}

// A run stopped by a signal while an output is being written leaves no
// temporary file, in a folder of outputs as beside the compiler's own.
TEST_F(OutFileTest, AStoppedRunLeavesNoTemporaryFile) {
  fs::create_directory("out");
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SYS_PrzyZatrzymaniu(OUT_UsunTymczasowe);
      OutFolder folder;
      static OutFile a, b;
      if (!folder.open("out") || !a.create_in(folder, "ekran0.png", OutName::Chosen) || !b.create("adresy.h"))
        ::_exit(3);
      a.printf("pol");
      b.printf("pol");
      ::raise(sig);
      ::_exit(4);  // not reached: the signal ends the run
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
  }
}

}  // namespace
