#include "image/outfile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return mix(static_cast<std::uint64_t>(::getpid()) << 32 ^ static_cast<std::uint64_t>(t.tv_sec) * 1000000007u ^
               static_cast<std::uint64_t>(t.tv_nsec));
  }();
  return key;
}

// The temporary files being written, for OUT_UsunTymczasowe: a signal
// handler may read them at any moment, so an entry is set only once its
// name is complete and cleared before the name changes.
constexpr int kLive = 8;
const char* volatile live[kLive] = {};

void live_add(const char* temp) {
  for (auto& slot : live)
    if (!slot) {
      slot = temp;
      return;
    }
}

void live_drop(const char* temp) {
  for (auto& slot : live)
    if (slot == temp) slot = nullptr;
}

}  // namespace

void OUT_UsunTymczasowe() {
  for (const char* temp : live)
    if (temp) ::unlink(temp);
}

bool OUT_NazwaTymczasowa(char* out, std::size_t size, const char* target, unsigned n) {
  const auto digits = static_cast<unsigned>(mix(run_key() + n) & 0xFFFFFFFFu);
  const int len = std::snprintf(out, size, "%s.%08x.tmp", target, digits);
  return len >= 0 && static_cast<std::size_t>(len) < size;
}

bool OutFile::create(const char* path) {
  discard();
  error_ = 0;
  used_ = 0;
  direct_ = false;
  temp_[0] = '\0';
  if (!copy_path(path_, sizeof path_, path)) {
    fail(ENAMETOOLONG);
    return false;
  }

  // A symbolic link stays a link: the file it points at is replaced.
  std::error_code ec;
  fs::path target = path;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  if (!copy_path(target_, sizeof target_, target.c_str())) {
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
  if (fd == -2) fd = open_temp();
  if (fd < 0) {
    fail(errno ? errno : EIO);
    direct_ = false;
    return false;
  }
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    fail(errno ? errno : EIO);
    ::close(fd);
    if (!direct_) ::unlink(temp_);
    live_drop(temp_);
    temp_[0] = '\0';
    direct_ = false;
    return false;
  }
  // The buffer here is large; every write goes straight to the system, so
  // its failure is seen at once.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return true;
}

int OutFile::open_in_place() {
  // Without O_NONBLOCK a pipe that nobody reads would hold the run in
  // open() for ever; with it, that pipe fails at once with ENXIO.
  errno = 0;
  const int fd = ::open(target_, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) {
    // Replaced by a plain file since it was looked at: that one is written
    // through a temporary file like any other (and never truncated here).
    ::close(fd);
    return -2;
  }
  // Open now: a reader that is slower than the writes makes them wait, as
  // for any pipe, instead of failing them.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

int OutFile::open_temp() {
  // O_EXCL with O_NOFOLLOW: a name that exists, a link above all, is never
  // opened, so nothing that another run or a link put there is written
  // through or later removed by this run.
  for (unsigned n = 0; n < kTempTries; ++n) {
    if (!OUT_NazwaTymczasowa(temp_, sizeof temp_, target_, n)) {
      temp_[0] = '\0';
      errno = ENAMETOOLONG;
      return -1;
    }
    errno = 0;
    const int fd = ::open(temp_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      live_add(temp_);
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
  if (!error_ && !direct_) {
    // Complete now: a run stopped from here on leaves it rather than nothing
    // at all once the older file has gone.
    live_drop(temp_);
    // The older file goes first (see the header).
    OUT_Usun(target_);
    errno = 0;
    if (std::rename(temp_, target_) != 0) fail(errno);
  }
  // Only this run's own temporary file is ever removed.
  if (error_ && !direct_) ::unlink(temp_);
  live_drop(temp_);
  temp_[0] = '\0';
  return error_ == 0;
}

void OutFile::discard() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  used_ = 0;
  if (!direct_) ::unlink(temp_);
  live_drop(temp_);
  temp_[0] = '\0';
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
  const fs::file_status st = fs::symlink_status(path, ec);
  if (fs::is_regular_file(st) || fs::is_symlink(st)) ::unlink(path);
}
