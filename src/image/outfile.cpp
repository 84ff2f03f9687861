#include "image/outfile.h"

#include <cstdarg>
#include <cstring>

bool OutFile::create(const char* path) {
  close();
  file_ = std::fopen(path, "wb");
  used_ = 0;
  return file_ != nullptr;
}

void OutFile::close() {
  if (!file_) return;
  flush();
  std::fclose(file_);
  file_ = nullptr;
}

void OutFile::flush() {
  if (used_ && file_) std::fwrite(buf_, 1, used_, file_);
  used_ = 0;
}

char* OutFile::reserve(std::size_t size) {
  if (used_ + size > kSize) flush();
  char* p = buf_ + used_;
  used_ += size;
  return p;
}

void OutFile::write(const void* data, std::size_t size) {
  if (!file_) return;
  if (size >= kSize) {
    flush();
    std::fwrite(data, 1, size, file_);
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
