// An output file written in large blocks: callers append text and bytes to a
// 1 MiB buffer that goes to the operating system only when it is full.
#pragma once

#include <cstddef>
#include <cstdio>

#include "base/common.h"

class OutFile {
 public:
  OutFile() = default;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  ~OutFile() { close(); }

  bool create(const char* path);  // truncates; false when it cannot be created
  void close();
  bool is_open() const { return file_ != nullptr; }

  void write(const void* data, std::size_t size);
  void printf(const char* fmt, ...) VXC_PRINTF(2, 3);
  // Room for `size` bytes at the end of the buffer; the caller fills them
  // all and the bytes count as written.
  char* reserve(std::size_t size);

 private:
  void flush();

  static constexpr std::size_t kSize = 1 << 20;
  std::FILE* file_ = nullptr;
  std::size_t used_ = 0;
  char buf_[kSize];
};
