// The one line reader of every project text file.
//
// A line holds at most LINE_DLUGOSC characters; a longer line makes the read fail
// and ends the reading of that file. The line feed is dropped, and so is the
// carriage return of a CR LF line end. The last line is read also without a
// line feed. A NUL byte ends the text of its line (the rest of the line is
// skipped but still counts against the limit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

inline constexpr int LINE_DLUGOSC = 1023;
inline constexpr int LINE_BUF = LINE_DLUGOSC + 1;

class LineReader {
 public:
  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader() { close(); }

  // Closes any file opened before. With `keep`, a small file is kept in
  // memory while keeping is on (LINE_Zachowuj), and later opens of the same
  // name read it from there: for files that a pass reads again and again.
  bool open(const char* path, bool keep = false);
  void close();
  bool is_open() const { return file_ != nullptr || kept_; }

  // Reads the next line into buf (LINE_BUF bytes). False at the end of the
  // file or after a line that is too long; every later read fails too.
  bool read(char* buf);

  // Position in the file of the next line to be read.
  std::uint64_t tell() const { return base_ + pos_; }
  // Goes back or on to a position that tell() gave, so that lines read
  // before can be read again; the failure of an earlier read is forgotten.
  // A seek is for a few lines: the file is read on from there in small
  // pieces at first.
  bool seek(std::uint64_t offset);

 private:
  bool fill();

  std::FILE* file_ = nullptr;
  bool kept_ = false;  // the chunk holds a kept file, whole
  bool failed_ = false;
  std::uint64_t base_ = 0;  // file position of chunk_[0]
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::size_t want_ = sizeof chunk_;  // bytes the next fill asks for
  char chunk_[1 << 16];
};

// Turns keeping files in memory on or off; either way the texts kept so far
// are forgotten. A pass turns it on at its start: within one pass a file
// reads the same every time.
void LINE_Zachowuj(bool on);
// Keeping off, nothing kept.
void LINE_Reset();

// Told the name of every text file a reader opens or tries to open; nullptr
// by default. The project checker learns from it which files a project uses.
extern void (*LINE_Obserwator)(const char* path);

// The shared stream of the screen file reader, the object dispatcher and the
// object compilers: each continues where the previous one stopped.
extern LineReader odczyt;
