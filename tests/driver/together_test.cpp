// Compiles of one folder started together, and what earlier runs left:
// the folder lock, two compilers at once on a large project, and links at
// the temporary names of older versions.
#include "driver/folderlock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "driver/picturesproject.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TogetherTest = vxctest::TempDirTest;

const char* const kOutputs[] = {"projekt.pre", "projekt.hex", "adresy.h", "kavon.bin"};

// Waits up to `limit` for `ready`; true when it came.
template <class Ready>
bool wait_for(Ready ready, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST_F(TogetherTest, TheFolderLockIsHeldByOneAtATime) {
  FolderLock first;
  ASSERT_TRUE(first.take("."));
  FolderLock second;
  EXPECT_FALSE(second.try_take("."));
  EXPECT_EQ(errno, EWOULDBLOCK);

  static std::atomic<int> told{0};
  told = 0;
  std::atomic<bool> released{false};
  bool taken_after_release = false;
  std::thread waiter([&] { taken_after_release = second.take(".", [] { ++told; }) && released; });
  ASSERT_TRUE(wait_for([] { return told > 0; }, 10s));
  std::this_thread::sleep_for(50ms);
  released = true;
  first.release();
  waiter.join();
  EXPECT_TRUE(taken_after_release);
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(second.held());
  second.release();
  EXPECT_TRUE(first.try_take("."));

  EXPECT_FALSE(FolderLock().take("brak"));  // no such folder
  EXPECT_EQ(errno, ENOENT);
  // Nothing is left in the folder.
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A compile started while another holds the folder says so on its standard
// error, makes no output until the other one is done, then compiles.
TEST_F(TogetherTest, ASecondCompileWaits) {
  const fs::path project = dir_ / "p";
  fs::create_directory(project);
  vxctest::copy_fixture("empty", project);
  FolderLock held;
  ASSERT_TRUE(held.take(project.c_str()));

  const std::string cmd = "cd " + vxctest::quote_arg(project.string()) + " && (timeout 60 " +
                          vxctest::quote_arg(VXC_BINARY) + " --batch </dev/null >../out 2>../err; echo $? >../status) &";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string kWaiting = "vxc: another compile of this folder is running; waiting\n";
  EXPECT_TRUE(wait_for([&] { return vxctest::read_file(dir_ / "err") == kWaiting; }, 30s));
  std::this_thread::sleep_for(100ms);
  for (const char* output : kOutputs) EXPECT_FALSE(fs::exists(project / output)) << output;
  held.release();
  ASSERT_TRUE(wait_for([&] { return !vxctest::read_file(dir_ / "status").empty(); }, 60s));
  EXPECT_EQ(vxctest::read_file(dir_ / "status"), "0\n");
  EXPECT_EQ(vxctest::read_file(dir_ / "err"), kWaiting);
  EXPECT_NE(vxctest::read_file(dir_ / "out").find(":)  Kompliacja zakonczona powodzeniem"), std::string::npos);
  for (const char* output : kOutputs) EXPECT_TRUE(fs::is_regular_file(project / output)) << output;
}

// Two compiles of a large project started at once, again and again: both
// succeed, and every output is whole and the same as one compile's.
TEST_F(TogetherTest, TwoCompilesStartedTogether) {
  const fs::path project = dir_ / "p";
  fs::create_directory(project);
  fs::current_path(project);
  vxctest::write_pictures_project(vxctest::PictureSizes(8, {480, 320}));  // an image of 3.7 MB
  fs::current_path(dir_);

  const vxctest::RunResult single = vxctest::run_program(project, VXC_BINARY, "--batch");
  ASSERT_EQ(single.status, 0) << single.out;
  std::map<std::string, std::string> expected;
  for (const char* output : kOutputs) expected[output] = vxctest::read_file(project / output);
  ASSERT_GT(expected["kavon.bin"].size(), 3600000u);

  const std::string vxc = vxctest::quote_arg(VXC_BINARY);
  const std::string cmd = "cd " + vxctest::quote_arg(project.string()) + " && { " +
                          "(timeout 60 " + vxc + " --batch </dev/null >../out1 2>../err1; echo $? >../status1) & " +
                          "(timeout 60 " + vxc + " --batch </dev/null >../out2 2>../err2; echo $? >../status2) & " +
                          "wait; }";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const char* n : {"1", "2"}) {
      EXPECT_EQ(vxctest::read_file(dir_ / (std::string("status") + n)), "0\n") << n;
      EXPECT_EQ(vxctest::read_file(dir_ / (std::string("out") + n)), single.out) << n;
      const std::string err = vxctest::read_file(dir_ / (std::string("err") + n));
      EXPECT_TRUE(err.empty() || err == "vxc: another compile of this folder is running; waiting\n") << err;
    }
    for (const char* output : kOutputs) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(project / output))) << output;
      EXPECT_TRUE(vxctest::read_file(project / output) == expected[output]) << output;
    }
    for (const auto& e : fs::directory_iterator(project)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

// A compile stopped from outside at any moment leaves none of its temporary
// files behind (the moments are spread over a compile of a large project).
TEST_F(TogetherTest, AStoppedCompileLeavesNoTemporaryFile) {
  const fs::path project = dir_ / "p";
  fs::create_directory(project);
  fs::current_path(project);
  vxctest::write_pictures_project(vxctest::PictureSizes(12, {480, 320}));
  fs::current_path(dir_);
  int stopped = 0;
  for (const char* delay : {"0.02", "0.05", "0.1", "0.15", "0.2", "0.3"}) {
    SCOPED_TRACE(delay);
    const std::string cmd = "cd " + vxctest::quote_arg(project.string()) + " && timeout -s TERM " + delay + " " +
                            vxctest::quote_arg(VXC_BINARY) + " --batch </dev/null >/dev/null 2>&1";
    const int st = std::system(cmd.c_str());
    if (WIFEXITED(st) && WEXITSTATUS(st) == 124) ++stopped;
    for (const auto& e : fs::directory_iterator(project)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
  EXPECT_GT(stopped, 0);  // at least one compile was stopped before its end
}

// Links that an older version's killed run might have left at the fixed
// temporary names are neither written through nor put in place.
TEST_F(TogetherTest, LeftoverTemporaryLinksAreNotFollowed) {
  const fs::path project = dir_ / "p";
  fs::create_directory(project);
  vxctest::copy_fixture("empty", project);
  fs::create_directory(dir_ / "poza");
  for (const char* output : kOutputs) {
    vxctest::write_file(dir_ / "poza" / output, "nietkniete");
    fs::create_symlink(dir_ / "poza" / output, project / (std::string(output) + ".tmp"));
  }
  const vxctest::RunResult r = vxctest::run_vxc(project);
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* output : kOutputs) {
    SCOPED_TRACE(output);
    EXPECT_EQ(vxctest::read_file(dir_ / "poza" / output), "nietkniete");
    EXPECT_EQ(fs::read_symlink(project / (std::string(output) + ".tmp")), dir_ / "poza" / output);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(project / output)));
  }
  EXPECT_EQ(fs::file_size(project / "kavon.bin"), 256u);  // the project record, one page
}

}  // namespace
