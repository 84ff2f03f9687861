#include "base/linereader.h"

#include <cstring>
#include <filesystem>
#include <system_error>

LineReader odczyt;

bool LineReader::open(const char* path) {
  close();
  // A folder opens like a file but cannot be read: it is no input file.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  file_ = std::fopen(path, "rb");
  failed_ = false;
  pos_ = len_ = 0;
  return file_ != nullptr;
}

void LineReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  failed_ = false;
  pos_ = len_ = 0;
}

bool LineReader::fill() {
  pos_ = 0;
  len_ = std::fread(chunk_, 1, sizeof chunk_, file_);
  return len_ > 0;
}

bool LineReader::read(char* buf) {
  if (!file_ || failed_) return false;
  // One character more than a line may hold, for the CR of a CR LF end.
  std::size_t n = 0;
  bool any = false;
  for (;;) {
    if (pos_ == len_ && !fill()) {
      if (!any) {
        failed_ = true;
        return false;
      }
      break;  // last line without a line feed
    }
    any = true;
    const char* start = chunk_ + pos_;
    const void* lf = std::memchr(start, '\n', len_ - pos_);
    std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : len_ - pos_;
    if (n + take > LINE_MAX + 1) {
      failed_ = true;
      return false;
    }
    std::memcpy(buf + n, start, take);
    n += take;
    pos_ += take;
    if (lf) {
      ++pos_;
      if (n > 0 && buf[n - 1] == '\r') --n;
      break;
    }
  }
  if (n > LINE_MAX) {
    failed_ = true;
    return false;
  }
  buf[n] = '\0';
  return true;
}
