#include "base/linereader.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>

#include "base/infile.h"

LineReader odczyt;
void (*LINE_Obserwator)(const char* path) = nullptr;

namespace {

// Kept files: whole files of at most one chunk, together at most kKeptMax
// bytes; a file that does not fit is read from the disk each time.
constexpr std::size_t kKeptMax = 1 << 20;

struct Zachowane {
  bool on = false;
  std::size_t bytes = 0;
  std::unordered_map<std::string, std::string> texts;
};
Zachowane zachowane;

}  // namespace

void LINE_Zachowuj(bool on) {
  zachowane.texts.clear();
  zachowane.bytes = 0;
  zachowane.on = on;
}

void LINE_Reset() { LINE_Zachowuj(false); }

bool LineReader::open(const char* path, bool keep) {
  close();
  want_ = sizeof chunk_;
  keep = keep && zachowane.on;
  if (keep) {
    const auto it = zachowane.texts.find(path);
    if (it != zachowane.texts.end()) {
      if (LINE_Obserwator) LINE_Obserwator(path);
      kept_ = true;
      len_ = it->second.size();
      std::memcpy(chunk_, it->second.data(), len_);
      return true;
    }
  }
  // Only a regular file is read, and opening never waits (a FIFO without a
  // writer); a folder, FIFO or device cannot be opened as a project file.
  InBlad why = InBlad::Brak;
  file_ = IN_Otworz(path, &why);
  // A folder is no file the project names; anything else was tried.
  if (LINE_Obserwator && !(why == InBlad::NieZwykly && errno == EISDIR)) LINE_Obserwator(path);
  if (!file_) return false;
  // The chunk is the buffer: reads and seeks go straight to the file. A
  // stream over a text in memory (an editor's unsaved document) has no file
  // behind it and keeps its own buffer: unbuffered, the C library would
  // refill it one byte per call, thousands of times slower.
  if (fileno(file_) >= 0) std::setvbuf(file_, nullptr, _IONBF, 0);
  if (keep) {
    // A file that ends within its first chunk is kept whole; the read goes
    // on from the chunk as for any file.
    fill();
    if (len_ < sizeof chunk_ && !std::ferror(file_) && zachowane.bytes + len_ <= kKeptMax) {
      zachowane.texts.emplace(path, std::string(chunk_, len_));
      zachowane.bytes += len_;
    }
  }
  return true;
}

void LineReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  kept_ = false;
  failed_ = false;
  base_ = 0;
  pos_ = len_ = 0;
}

bool LineReader::seek(std::uint64_t offset) {
  if (!is_open()) return false;
  failed_ = false;
  if (offset >= base_ && offset <= base_ + len_) {
    pos_ = static_cast<std::size_t>(offset - base_);
    return true;
  }
  if (kept_) return false;  // past the end of a kept file
  base_ = offset;
  pos_ = len_ = 0;
  want_ = 8192;
  return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
}

bool LineReader::fill() {
  if (!file_) return false;  // a kept file lies whole in the chunk
  base_ += len_;
  pos_ = 0;
  len_ = std::fread(chunk_, 1, want_, file_);
  want_ = want_ * 2 < sizeof chunk_ ? want_ * 2 : sizeof chunk_;
  return len_ > 0;
}

bool LineReader::read(char* buf) {
  if (!is_open() || failed_) return false;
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
    if (n + take > LINE_DLUGOSC + 1) {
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
  if (n > LINE_DLUGOSC) {
    failed_ = true;
    return false;
  }
  buf[n] = '\0';
  return true;
}
