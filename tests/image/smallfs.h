// A small private tmpfs mounted inside a test's own temporary folder: an
// output written into it once it is full fails for want of room, and nothing
// outside the test's folder is ever at stake. Only root may mount; where
// mounting is not allowed mounted() is false and the test skips.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

namespace vxctest {

class SmallFs {
 public:
  // Mounts a tmpfs of `size` (e.g. "64k") at `dir`, a new folder.
  explicit SmallFs(const std::filesystem::path& dir, const char* size = "64k") : dir_(dir) {
    std::error_code ec;
    std::filesystem::create_directory(dir_, ec);
    const std::string options = std::string("size=") + size + ",mode=0755";
    mounted_ = !ec && ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NOEXEC, options.c_str()) == 0;
  }
  ~SmallFs() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallFs(const SmallFs&) = delete;
  SmallFs& operator=(const SmallFs&) = delete;

  bool mounted() const { return mounted_; }
  const std::filesystem::path& path() const { return dir_; }

  // Takes all its room: the next byte written into it fails with ENOSPC.
  // False when it did not fill up.
  bool fill() const {
    std::FILE* f = std::fopen((dir_ / "wypelnienie").c_str(), "wb");
    if (!f) return false;
    std::setvbuf(f, nullptr, _IONBF, 0);
    const std::string block(4096, 'w');
    int err = 0;
    for (int i = 0; i < 1 << 16 && !err; ++i) {
      errno = 0;
      if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) err = errno;
    }
    std::fclose(f);
    return err == ENOSPC;
  }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

}  // namespace vxctest
