#include "image/outfile.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/report.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTempExt = ".tmp";

// Copies text into a path buffer; false when it does not fit.
bool copy_path(char* out, std::size_t size, const char* text) {
  const int n = std::snprintf(out, size, "%s", text);
  return n >= 0 && static_cast<std::size_t>(n) < size;
}

}  // namespace

bool OutFile::create(const char* path) {
  discard();
  error_ = 0;
  used_ = 0;
  direct_ = false;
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
  const fs::file_status st = fs::status(target, ec);
  if (fs::is_directory(st)) {
    fail(EISDIR);
    return false;
  }
  direct_ = fs::exists(st) && !fs::is_regular_file(st);
  if (!copy_path(target_, sizeof target_, target.c_str()) ||
      std::snprintf(temp_, sizeof temp_, "%s%s", target_, kTempExt) >= static_cast<int>(sizeof temp_)) {
    fail(ENAMETOOLONG);
    return false;
  }

  errno = 0;
  file_ = std::fopen(direct_ ? target_ : temp_, "wb");
  if (!file_) {
    fail(errno ? errno : EIO);
    return false;
  }
  // The buffer here is large; every write goes straight to the system, so
  // its failure is seen at once.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return true;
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
    // The older file goes first (see the header).
    OUT_Usun(target_);
    errno = 0;
    if (std::rename(temp_, target_) != 0) fail(errno);
  }
  if (error_ && !direct_) std::remove(temp_);
  return error_ == 0;
}

void OutFile::discard() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  used_ = 0;
  if (!direct_) std::remove(temp_);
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
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(path, ec))) std::remove(path);
}
