// vxc-dump --project on images no compile writes and on runs that cannot
// finish: picture sizes past what an object shows (up to sizes whose bytes
// overflow 32 bits), a temporary folder that cannot be used, a run stopped
// by a signal while it compiles the project it wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dumptest.h"
#include "gen/projectgen.h"
#include "objects/obrazy.h"

namespace {

namespace fs = std::filesystem;
using vxctest::read_bytes;
using vxctest::read_file;
using vxctest::run_dump;

const char* const kProjekt =
    "ID=1\nNAZWA=P\nWERSJA=1\nPASS1=0\nPASS2=0\nPASS3=0\nKOLOR_TLO=0,0,0\nKOLOR_SYS=255,255,255\nEKRANY=1\n"
    "STER=1\nCOM_DATA=8n1\nCOM_V=9600\n";
const char* const kSter =
    "SL_ADR=1\nSL_DFORMAT=u2\nSL_DADR=0\nSL_DSIZE=100\nSL_FADR=1000\nSL_FSIZE=64\nADR_STATUS=50\nMAG=com\nTOUT=500\n";

// A project of one bitmap object of w x h showing `file` (made by the
// caller), compiled in `dir`.
void picture_project(const fs::path& dir, int w, int h) {
  fs::create_directories(dir);
  vxctest::write_file(dir / "projekt.txt", kProjekt);
  vxctest::write_file(dir / "ster0.txt", kSter);
  vxctest::write_file(dir / "ekran0.txt", "<Obraz>\nTYP=BMP\nX=0\nY=0\nW=" + std::to_string(w) + "\nH=" +
                                              std::to_string(h) + "\nROWNAJ=do lewej\nBMP=obraz\nSTER=0\n</>\n");
  ASSERT_TRUE(vxctest::compile(dir));
}

// Writes the W= and H= fields of the bitmap object's record in kavon.bin.
void set_size(const fs::path& dir, std::uint16_t w, std::uint16_t h) {
  const std::string adresy = read_file(dir / "adresy.h");
  const std::size_t line = adresy.find("->Obraz 0x");
  ASSERT_NE(line, std::string::npos) << adresy;
  const std::size_t record = std::stoul(adresy.substr(line + 8, 10), nullptr, 16) - 0x1000;
  std::string image = read_file(dir / "kavon.bin");
  for (const auto& [at, v] : {std::pair{offsetof(MyBMPRec, w), w}, std::pair{offsetof(MyBMPRec, h), h}}) {
    image.at(record + at) = static_cast<char>(v & 0xFF);
    image.at(record + at + 1) = static_cast<char>(v >> 8);
  }
  vxctest::write_file(dir / "kavon.bin", image);
}

class DumpHostile : public vxctest::TempDirTest {};

// A bitmap object that shows its 16 x 32 picture (1536 black bytes) at a
// size no object can have. 34754 x 41194 x 3 bytes is 1532 past 2^32: in 32
// bits the size passed for the picture's own, and the pixels were copied
// from 4 GB past the image; at 65535 x 65535 every smaller size was tried.
// The block is what the image holds, and no file is made for it; at the
// largest size an object has, a picture smaller than its object comes back
// as the file that gives its bytes.
TEST_F(DumpHostile, APictureShownLargerThanAnyObjectGetsNoFile) {
  const fs::path src = dir_ / "src";
  fs::create_directories(src);
  vxctest::write_bmp(src / "obraz.bmp", 16, 32, [](int, int) { return 0u; });
  picture_project(src, 16, 32);
  struct Case {
    std::uint16_t w, h;
  } cases[] = {{481, 32}, {16, 321}, {34754, 41194}, {65535, 65535}};
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.w) + " x " + std::to_string(c.h);
    SCOPED_TRACE(size);
    const fs::path dir = dir_ / ("w" + std::to_string(c.w) + "h" + std::to_string(c.h));
    fs::copy(src, dir);
    set_size(dir, c.w, c.h);

    const vxctest::Json doc = vxctest::dump_json(dir);
    int bitmaps = 0;
    for (const auto& b : doc["blocks"])
      if (b["kind"] == "bitmap") {
        ++bitmaps;
        EXPECT_EQ(b["size"], 1536);
        EXPECT_EQ(b["padded"], 1536);
        EXPECT_EQ(b.value("note", ""), "smaller than " + size + ": stored from a smaller BMP file, or first at another object's size");
      }
    EXPECT_EQ(bitmaps, 1);

    const fs::path out = dir_ / ("out" + std::to_string(c.w) + "x" + std::to_string(c.h));
    const vxctest::DumpResult r = run_dump(dir, {"--project", out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "vxc-dump: " + (out / "ekran0.txt").string() +
                         ": no picture file obraz.bmp converts to the stored bitmap: shown at " + size +
                         ", larger than 480 x 320\n");
    EXPECT_FALSE(fs::exists(out / "obraz.bmp"));
  }

  // The other side of the edge, compiled: a 4 x 4 file shown at 480 x 320.
  const fs::path edge = dir_ / "edge";
  fs::create_directories(edge);
  vxctest::write_bmp(edge / "obraz.bmp", 4, 4, [](int x, int y) { return 0x102030u * static_cast<std::uint32_t>(1 + x + 4 * y); });
  picture_project(edge, 480, 320);
  const fs::path out = dir_ / "edge-out";
  const vxctest::DumpResult r = run_dump(edge, {"--project", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<unsigned char> file = read_bytes(out / "obraz.bmp"), made = read_bytes(edge / "obraz.bmp");
  ASSERT_EQ(file.size(), 54u + 4u * 12u);
  EXPECT_TRUE(std::equal(file.begin() + 54, file.end(), made.begin() + 54, made.end()));
  ASSERT_TRUE(vxctest::compile(out));
  EXPECT_TRUE(read_bytes(edge / "kavon.bin") == read_bytes(out / "kavon.bin"));
}

// Without a temporary folder to compile the written project in, the run
// fails at once and writes nothing.
TEST_F(DumpHostile, ATemporaryFolderThatCannotBeUsedWritesNothing) {
  const fs::path src = dir_ / "src";
  vxctest::copy_fixture("controls", src);
  ASSERT_TRUE(vxctest::compile(src));
  vxctest::write_file(dir_ / "plik", "x");
  struct Case {
    const char* tmpdir;
    const char* reason;
  } cases[] = {{"brak", "No such file or directory"}, {"plik", "Not a directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpdir);
    const fs::path out = dir_ / (std::string("out-") + c.tmpdir);
    const vxctest::RunResult r = vxctest::run_program(
        src, "/usr/bin/env",
        vxctest::quote_arg("TMPDIR=" + (dir_ / c.tmpdir).string()) + " " + vxctest::quote_arg(VXC_DUMP_BINARY) +
            " --project " + vxctest::quote_arg(out.string()));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("vxc-dump: no folder to compile the project in: the temporary folder cannot be used (") +
                         c.reason + ")\n");
    EXPECT_FALSE(fs::exists(out));
  }
  EXPECT_EQ(read_file(dir_ / "plik"), "x");
}

// Waits until `done()` holds, looking again after the events of `mask` in
// the folders `watched()` gives at that moment, each event given to `seen`
// first; false after `limit`.
bool wait_for(const std::function<bool()>& done, const std::function<std::vector<fs::path>()>& watched,
              std::uint32_t mask, const std::function<void(const inotify_event&)>& seen,
              std::chrono::milliseconds limit) {
  const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0) return false;
  const auto end = std::chrono::steady_clock::now() + limit;
  bool held = false;
  for (;;) {
    for (const fs::path& f : watched()) ::inotify_add_watch(fd, f.c_str(), mask);
    if ((held = done())) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left.count()));
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(fd, events, sizeof events)) > 0;)
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        seen(*e);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
  }
  ::close(fd);
  return held;
}

std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) out.push_back(it->path());
  return out;
}

// Stopped by a signal while it compiles the project it wrote, vxc-dump
// leaves nothing in $TMPDIR: the copy of the project it compiles is a
// benchmark's worth of files, and the compile, in a process of its own,
// is still writing into it.
TEST_F(DumpHostile, AStoppedRunLeavesNoCopyOfTheProject) {
  gen::Options options;
  options.shape = gen::Shape::Benchmark;
  const fs::path src = dir_ / "src";
  gen::Generate(gen::kBenchmarkSeed, options, src.string());
  ASSERT_TRUE(vxctest::compile(src));
  const fs::path tmp = dir_ / "tmp";
  fs::create_directory(tmp);
  const std::string out = (dir_ / "out").string();
  const std::string tmpdir = tmp.string();

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0 || ::chdir(src.c_str()) != 0 ||
        ::setenv("TMPDIR", tmpdir.c_str(), 1) != 0)
      ::_exit(125);
    ::execl(VXC_DUMP_BINARY, "vxc-dump", "--project", out.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Readable once the run has ended (glibc's own pidfd_open is not declared
  // for C++ everywhere).
  const int exits = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  // $TMPDIR and the folders in it.
  const auto watched = [&] {
    std::vector<fs::path> folders = entries(tmp);
    folders.push_back(tmp);
    return folders;
  };
  int status = 0;
  bool ended = false;
  auto has_ended = [&] { return ended || (ended = ::waitpid(child, &status, WNOHANG) == child); };
  // The compile has begun once it has read a file of the copy: nothing
  // else reads them until it has ended.
  bool reading = false;
  const bool compiling = wait_for(
      [&] { return reading || has_ended(); }, watched, IN_CREATE | IN_CLOSE_NOWRITE,
      [&](const inotify_event& e) { reading |= (e.mask & IN_CLOSE_NOWRITE) && !(e.mask & IN_ISDIR); },
      std::chrono::seconds(60));
  EXPECT_TRUE(compiling && !ended) << "vxc-dump ended before its compile began: " << status;
  ::kill(child, SIGTERM);
  if (!ended) {
    // Bounded: a run that does not end on the signal is killed.
    pollfd p{exits, POLLIN, 0};
    if (exits < 0 || ::poll(&p, 1, 20000) != 1) ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  }
  if (exits >= 0) ::close(exits);

  const bool empty = wait_for([&] { return entries(tmp).empty(); }, watched, IN_CREATE | IN_DELETE | IN_MOVED_FROM,
                              [](const inotify_event&) {}, std::chrono::seconds(10));
  std::string left;
  for (const fs::path& f : entries(tmp)) left += " " + f.filename().string() + " (" + std::to_string(entries(f).size()) + " files)";
  EXPECT_TRUE(empty) << "left in $TMPDIR:" << left;
}

}  // namespace
