// An output file written in large blocks, which appears under its name only
// when it is complete.
//
// Callers append text and bytes to a 128 KiB buffer that goes to the
// operating system only when it is full. The bytes are written to a
// temporary file of this run's own beside the target,
// "<name>.<8 hex digits>.tmp" (beside the file that a symbolic link points
// at, so the link stays), and commit() renames that into place after the
// last byte has been written: a failed or interrupted run never leaves a
// half-written file under the real name. The temporary file is created
// exclusively and never through a link, so a name that another run or a link
// holds is never written into or removed; a leftover ".tmp" of a killed run
// is never used. The older file of that name is removed just before the
// rename: a rename over it would make the file system write the new file out
// to the disk at once (and the next compile, which replaces it, wait for
// that), where a build output may stay in the cache. One compile of a folder
// at a time (see driver/folderlock.h) keeps that short gap out of another
// run's sight.
//
// An output that is no plain file (a device, a pipe) is written in place,
// when it can be opened without waiting: a pipe that nobody reads fails at
// once with ENXIO. Every write and the close are checked: the first failure
// is kept, later writes are dropped, and commit() then removes the temporary
// file and returns false.
//
// The tools (vxc-dump, vxc-preview) write by name into a folder opened once
// (OutFolder, create_in): no link in an output folder is ever followed. The
// temporary file is made in that folder and renamed over the name, so a link,
// pipe or device found at the name is replaced itself and what a link points
// at is never touched; only a file the user named on the command line may be
// a pipe or a character device written in place (`--ihex /dev/stdout`). A
// folder at the name is refused.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "base/common.h"
#include "base/platform.h"

// A folder of outputs, opened once: the files made in it by name land in
// this folder whatever is renamed or linked in its place later.
class OutFolder {
 public:
  OutFolder() = default;
  OutFolder(const OutFolder&) = delete;
  OutFolder& operator=(const OutFolder&) = delete;
  ~OutFolder() { SYS_ZamknijFolder(folder_); }

  // False with errno when `path` is no folder that can be opened.
  bool open(const std::string& path) { return SYS_OtworzFolder(folder_, path.c_str()); }
  const SysFolder& sys() const { return folder_; }
  const std::string& path() const { return folder_.sciezka; }

 private:
  SysFolder folder_;
};

// What a tool's output name is.
enum class OutName {
  // A name the tool chose in its output folder: whatever is there (a file, a
  // link, a pipe, a device) is replaced by the new file.
  Chosen,
  // A file named on the command line: as Chosen, but a pipe or a character
  // device, or a link that leads to one, is written in place.
  Given,
};

class OutFile {
 public:
  OutFile() = default;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  ~OutFile() { discard(); }

  // Starts the file anew (a file not committed before is dropped). False
  // when it cannot be created, error() then tells why; a folder of that name
  // is such a case, and so is a pipe without a reader.
  bool create(const char* path);
  // Starts the file `name` (no "/" in it) in `folder`, which stays open
  // until the file is committed or dropped; see the top of this header.
  bool create_in(const OutFolder& folder, const char* name, OutName kind);
  // Writes out the buffer, closes and puts the file in place under its name.
  // False when any write, the close or the rename failed (or the file was
  // never created); nothing is then left under the temporary name.
  bool commit();
  // Closes and drops a file that was not committed.
  void discard();
  bool is_open() const { return file_ != nullptr; }

  // The name given to create() and the system's error number of the first
  // failure (0 while everything has succeeded).
  const char* path() const { return path_; }
  int error() const { return error_; }
  // The temporary file being written, empty when the output is written in
  // place or nothing is open.
  const char* temp_path() const { return file_ && !direct_ ? temp_ : ""; }

  void write(const void* data, std::size_t size);
  void printf(const char* fmt, ...) VXC_PRINTF(2, 3);
  // Room for `size` bytes at the end of the buffer; the caller fills them
  // all and the bytes count as written.
  char* reserve(std::size_t size) {
    if (used_ + size > kSize) flush();
    char* p = buf_ + used_;
    used_ += size;
    return p;
  }

 private:
  void flush();
  void fail(int err);
  // Opens a device or pipe for writing in place; -1 with errno on failure,
  // -2 when the target turned out to be a plain file after all.
  int open_in_place();
  // Creates this run's temporary file beside the target; -1 with errno.
  int open_temp();
  // Drops what was open and starts anew, in `dir` (create_in) or by path.
  void start(const SysFolder* dir);
  // Takes `fd` as the output, or this run's temporary file when `fd` is -2
  // (the target is written through one); false, and nothing left, on
  // failure (-1: errno tells why).
  bool open_stream(int fd);
  // Removes the temporary file; safe in a signal handler.
  void remove_temp() const;
  friend void OUT_UsunTymczasowe();

  // Large enough that the system calls cost little next to formatting,
  // small enough to stay in the processor's cache between two writes.
  static constexpr std::size_t kSize = 1 << 17;
  static constexpr std::size_t kPath = 4096;
  std::FILE* file_ = nullptr;
  bool direct_ = false;  // written in place, not through the temporary name
  const SysFolder* dir_ = nullptr;  // create_in: target_ and temp_ are names in it
  int error_ = 0;
  std::size_t used_ = 0;
  char path_[kPath] = {};    // as given
  char target_[kPath] = {};  // the file that gets the bytes
  char temp_[kPath] = {};    // this run's temporary file beside target_
  char buf_[kSize];
};

// The console text of a failed output, "ERROR - blad zapisu pliku <name>:
// <the system's reason>", without a line end: the callers place it.
void OUT_BladZapisu(const OutFile& f);

// The n-th name (n from 0) that this run tries for a temporary file of
// `target`: "<target>.<8 hex digits>.tmp", the digits drawn from a key of the
// run, so that two runs try different names. False when it does not fit.
bool OUT_NazwaTymczasowa(char* out, std::size_t size, const char* target, unsigned n);

// Removes the temporary files of every output not yet committed. Safe in a
// signal handler: a run ended by a signal leaves none of its own behind.
void OUT_UsunTymczasowe();

// Removes an output of an earlier pass or run: a plain file or a link (the
// link itself). A folder, pipe or device of that name is the user's, never
// an output, and stays.
void OUT_Usun(const char* path);
