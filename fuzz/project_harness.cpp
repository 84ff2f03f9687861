// Fuzz target of vxc-dump --project: the input is a kavon.bin. An image the
// decoder takes (without adresy.h, so every name is made up) is written
// back as a project into a folder of the target's own, and the written
// project is compiled in a copy as the tool compiles it (in a process of its
// own, under $TMPDIR, which points into that folder too). An input may be
// refused (dump::BadInput); any other exception, a crash or a sanitizer
// finding is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "dump/decode.h"
#include "dump/project.h"

namespace {

namespace fs = std::filesystem;

fs::path folder;  // the target's own: the written projects, and $TMPDIR

void remove_folder() {
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace

// Each input written back forks the compile. With the allocator's usual
// quarantine the process grows to hundreds of MB: every fork copies its
// page tables, and freeing the quarantine then writes to pages the fork
// shared, which stalls an input past the second now and then. A small
// quarantine keeps both cheap.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // In memory where there is a tmpfs for it: every input writes a project.
  std::error_code ec;
  const fs::path tmp = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                           ? fs::path("/dev/shm")
                           : fs::temp_directory_path(ec);
  std::string tmpl = (tmp / "vxcdumpprojectfuzz.XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("dump_project fuzz: mkdtemp");
    std::exit(1);
  }
  folder = tmpl;
  fs::create_directory(folder / "tmp");
  if (setenv("TMPDIR", (folder / "tmp").c_str(), 1) != 0) std::exit(1);
  std::atexit(remove_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const fs::path out = folder / "out";
  fs::remove_all(out);
  try {
    const dump::Image img = dump::FlashImage(input, "kavon.bin");
    const dump::Dump d = dump::Decode(img, nullptr);
    dump::WriteProject(img, d, out);
  } catch (const dump::BadInput&) {
  }
  // The compile's copy is gone whatever the input was.
  if (!fs::is_empty(folder / "tmp")) std::abort();
  return 0;
}
