#include "image/outfile.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "base/platform.h"
#include "base/report.h"

namespace fs = std::filesystem;

namespace {

// Names tried for a temporary file before giving up; each one that is taken
// (by a file, a link, anything) is skipped.
constexpr unsigned kTempTries = 64;

// Copies text into a path buffer; false when it does not fit.
bool copy_path(char* out, std::size_t size, const char* text) {
  const int n = std::snprintf(out, size, "%s", text);
  return n >= 0 && static_cast<std::size_t>(n) < size;
}

std::uint64_t mix(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The run's key: its process number and the time it started, so that two
// runs started together try different names.
std::uint64_t run_key() {
  static const std::uint64_t key = [] {
    const auto t = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t).count();
    return mix(SYS_Proces() << 32 ^ static_cast<std::uint64_t>(ns / 1000000000) * 1000000007u ^
               static_cast<std::uint64_t>(ns % 1000000000));
  }();
  return key;
}

// The temporary files being written, for OUT_UsunTymczasowe: a signal
// handler may read them at any moment, so an entry is set only once its
// name is complete and cleared before the name changes.
constexpr int kLive = 8;
const OutFile* volatile live[kLive] = {};

void live_add(const OutFile* f) {
  for (auto& slot : live)
    if (!slot) {
      slot = f;
      return;
    }
}

void live_drop(const OutFile* f) {
  for (auto& slot : live)
    if (slot == f) slot = nullptr;
}

}  // namespace

void OUT_UsunTymczasowe() {
  for (const OutFile* f : live)
    if (f) f->remove_temp();
}

void OutFile::remove_temp() const {
  if (!temp_[0]) return;
  if (dir_) SYS_UsunW(*dir_, temp_);
  else SYS_Usun(temp_);
}

bool OUT_NazwaTymczasowa(char* out, std::size_t size, const char* target, unsigned n) {
  const auto digits = static_cast<unsigned>(mix(run_key() + n) & 0xFFFFFFFFu);
  const int len = std::snprintf(out, size, "%s.%08x.tmp", target, digits);
  return len >= 0 && static_cast<std::size_t>(len) < size;
}

void OutFile::start(const SysFolder* dir) {
  discard();
  error_ = 0;
  used_ = 0;
  direct_ = false;
  dir_ = dir;
  temp_[0] = '\0';
}

bool OutFile::create(const char* path) {
  start(nullptr);
  if (!copy_path(path_, sizeof path_, path)) {
    fail(ENAMETOOLONG);
    return false;
  }

  // A symbolic link stays a link: the file it points at is replaced.
  std::error_code ec;
  fs::path target = SYS_Sciezka(path);
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  if (!copy_path(target_, sizeof target_, SYS_Tekst(target).c_str())) {
    fail(ENAMETOOLONG);
    return false;
  }
  const fs::file_status st = fs::status(target, ec);
  if (fs::is_directory(st)) {
    fail(EISDIR);
    return false;
  }

  int fd = -2;
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    fd = open_in_place();
    direct_ = fd >= 0;
  }
  return open_stream(fd);
}

bool OutFile::create_in(const OutFolder& folder, const char* name, OutName kind) {
  start(&folder.sys());
  const std::string& in = folder.path();
  const bool here = in.empty() || in == ".";
  const int n = std::snprintf(path_, sizeof path_, "%s%s%s", here ? "" : in.c_str(),
                              here || in.back() == '/' ? "" : "/", name);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof path_ || !copy_path(target_, sizeof target_, name)) {
    fail(ENAMETOOLONG);
    return false;
  }
#ifdef _WIN32
  const char* separators = "/\\:";
#else
  const char* separators = "/";
#endif
  if (!*name || std::strpbrk(name, separators) || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
    fail(EINVAL);
    return false;
  }
  // The name itself is looked at, never what a link there leads to; only a
  // file the user named is written in place when it is a pipe or a
  // character device (also through a link: /dev/stdout).
  const SysRodzaj at = SYS_RodzajW(*dir_, name, false);
  if (at == SysRodzaj::Folder) {
    fail(EISDIR);
    return false;
  }
  const auto in_place = [](SysRodzaj r) { return r == SysRodzaj::Potok || r == SysRodzaj::Urzadzenie; };
  int fd = -2;
  if (kind == OutName::Given &&
      (in_place(at) || (at == SysRodzaj::Link && in_place(SYS_RodzajW(*dir_, name, true))))) {
    fd = SYS_OtworzUrzadzenieW(*dir_, name);
    direct_ = fd >= 0;
  }
  return open_stream(fd);
}

bool OutFile::open_stream(int fd) {
  if (fd == -2) fd = open_temp();
  if (fd < 0) {
    fail(errno ? errno : EIO);
    direct_ = false;
    return false;
  }
  file_ = SYS_Strumien(fd, "wb");
  if (!file_) {
    fail(errno ? errno : EIO);
    SYS_Zamknij(fd);
    live_drop(this);
    if (!direct_) remove_temp();
    temp_[0] = '\0';
    direct_ = false;
    return false;
  }
  // The buffer here is large; every write goes straight to the system, so
  // its failure is seen at once.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return true;
}

int OutFile::open_in_place() { return SYS_OtworzUrzadzenie(target_); }

int OutFile::open_temp() {
  // A name that exists, a link above all, is never opened, so nothing that
  // another run or a link put there is written through or later removed by
  // this run.
  for (unsigned n = 0; n < kTempTries; ++n) {
    if (!OUT_NazwaTymczasowa(temp_, sizeof temp_, target_, n)) {
      temp_[0] = '\0';
      errno = ENAMETOOLONG;
      return -1;
    }
    errno = 0;
    const int fd = dir_ ? SYS_UtworzNowyW(*dir_, temp_) : SYS_UtworzNowy(temp_);
    if (fd >= 0) {
      live_add(this);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  const int err = errno;
  temp_[0] = '\0';
  errno = err;
  return -1;
}

void OutFile::fail(int err) {
  if (!error_) error_ = err ? err : EIO;
}

bool OutFile::commit() {
  if (!file_) {
    fail(EBADF);
    return false;
  }
  flush();
  errno = 0;
  if (std::fflush(file_) != 0) fail(errno);
  errno = 0;
  if (std::fclose(file_) != 0) fail(errno);
  file_ = nullptr;
  if (!error_ && !direct_ && dir_) {
    // One step, over whatever the name holds: the tools' outputs are never
    // missing for a moment, and a link there is replaced, not followed.
    live_drop(this);
    errno = 0;
    if (SYS_ZamienW(*dir_, temp_, target_) != 0) fail(errno);
  } else if (!error_ && !direct_) {
    // Complete now: a run stopped from here on leaves it rather than nothing
    // at all once the older file has gone.
    live_drop(this);
    // The older file goes first (see the header).
    OUT_Usun(target_);
    errno = 0;
    if (SYS_Zamien(temp_, target_) != 0) fail(errno);
  }
  live_drop(this);
  // Only this run's own temporary file is ever removed.
  if (error_ && !direct_) remove_temp();
  temp_[0] = '\0';
  dir_ = nullptr;
  return error_ == 0;
}

void OutFile::discard() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  used_ = 0;
  live_drop(this);
  if (!direct_) remove_temp();
  temp_[0] = '\0';
  dir_ = nullptr;
}

void OutFile::flush() {
  if (used_ && file_ && !error_) {
    errno = 0;
    if (std::fwrite(buf_, 1, used_, file_) != used_) fail(errno);
  }
  used_ = 0;
}

void OutFile::write(const void* data, std::size_t size) {
  if (!file_) return;
  if (size >= kSize) {
    flush();
    errno = 0;
    if (!error_ && std::fwrite(data, 1, size, file_) != size) fail(errno);
    return;
  }
  std::memcpy(reserve(size), data, size);
}

void OutFile::printf(const char* fmt, ...) {
  if (!file_) return;
  char text[1200];
  std::va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) >= sizeof text) n = sizeof text - 1;
  write(text, static_cast<std::size_t>(n));
}

void OUT_BladZapisu(const OutFile& f) {
  CON_Printf("ERROR - blad zapisu pliku %s: %s", f.path(), std::strerror(f.error()));
}

void OUT_Usun(const char* path) {
  // A link goes (not what it points at), and so does a plain file.
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(SYS_Sciezka(path), ec);
  if (fs::is_regular_file(st) || fs::is_symlink(st)) SYS_Usun(path);
}
