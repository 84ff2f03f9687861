#include "base/linereader.h"

#include <cstring>
#include <filesystem>
#include <system_error>

LineReader odczyt;
void (*LINE_Obserwator)(const char* path) = nullptr;

bool LineReader::open(const char* path) {
  close();
  // A folder opens like a file but cannot be read: it is no input file.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  if (LINE_Obserwator) LINE_Obserwator(path);
  file_ = std::fopen(path, "rb");
  // The chunk is the buffer: reads and seeks go straight to the file.
  if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
  failed_ = false;
  base_ = 0;
  pos_ = len_ = 0;
  want_ = sizeof chunk_;
  return file_ != nullptr;
}

void LineReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  failed_ = false;
  base_ = 0;
  pos_ = len_ = 0;
}

bool LineReader::seek(std::uint64_t offset) {
  if (!file_) return false;
  failed_ = false;
  if (offset >= base_ && offset <= base_ + len_) {
    pos_ = static_cast<std::size_t>(offset - base_);
    return true;
  }
  base_ = offset;
  pos_ = len_ = 0;
  want_ = 8192;
  return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
}

bool LineReader::fill() {
  base_ += len_;
  pos_ = 0;
  len_ = std::fread(chunk_, 1, want_, file_);
  want_ = want_ * 2 < sizeof chunk_ ? want_ * 2 : sizeof chunk_;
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
