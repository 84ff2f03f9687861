/*
 * Turns a path into an open stream or a bounded string, and each failure into an InBlad reason.
 * IN_Otworz tries the overlay texts first; otherwise it opens a descriptor, checks its kind, makes
 * it blocking and only then wraps it in a stream. IN_Wczytaj reads through that stream, so it sees
 * the overlay too.
 */
#include "base/infile.h"

#include <cerrno>
#include <cstring>

#include "base/platform.h"

namespace {

InBlad reason(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return InBlad::NieMa;
    case EACCES:
    case EPERM:
      return InBlad::Dostep;
    case EISDIR:  // a folder that the system would not open at all
      return InBlad::NieZwykly;
    default:
      return InBlad::Inny;
  }
}

// Not owned: the map must outlive its use here. Paths match as exact strings, so another spelling
// of the same file reads the disk.
const std::map<std::string, std::string>* nakladka = nullptr;

}  // namespace

void IN_Nakladka(const std::map<std::string, std::string>* teksty) { nakladka = teksty; }

std::FILE* IN_Otworz(const char* path, InBlad* why) {
  InBlad dummy;
  if (!why) why = &dummy;
  *why = InBlad::Brak;
  if (nakladka) {
    const auto it = nakladka->find(path);
    if (it != nakladka->end()) {
      std::FILE* f = SYS_StrumienTekstu(it->second);
      if (!f) *why = InBlad::Inny;
      return f;
    }
  }
  const int fd = SYS_OtworzWejscie(path);
  if (fd < 0) {
    *why = reason(errno);
    return nullptr;
  }
  const int zwykly = SYS_Zwykly(fd);
  if (zwykly != 1) {
    // Closing may change errno, and LineReader tells a folder by its EISDIR.
    const int err = errno;
    SYS_Zamknij(fd);
    *why = zwykly == 0 ? InBlad::NieZwykly : InBlad::Inny;
    errno = err;
    return nullptr;
  }
  if (SYS_Blokujacy(fd) != 0) {
    const int err = errno;
    SYS_Zamknij(fd);
    *why = InBlad::Inny;
    errno = err;
    return nullptr;
  }
  // On success the stream owns the descriptor and fclose closes it; on failure it is still ours to
  // close.
  std::FILE* f = SYS_Strumien(fd, "rb");
  if (!f) {
    const int err = errno;
    SYS_Zamknij(fd);
    *why = InBlad::Inny;
    errno = err;
  }
  return f;
}

bool IN_Wczytaj(const char* path, std::size_t max, std::string& out, bool* cut, InBlad* why) {
  out.clear();
  if (cut) *cut = false;
  std::FILE* f = IN_Otworz(path, why);
  if (!f) return false;
  char buf[1 << 16];
  bool ok = true;
  for (;;) {
    // One byte more than there is room for tells a longer file from one of
    // exactly `max` bytes.
    const std::size_t room = max - out.size();
    // With max 10 and 10 bytes held, room is 0 and one byte is asked for: none means an exact fit,
    // one sets *cut.
    const std::size_t want = room < sizeof buf ? room + 1 : sizeof buf;
    const std::size_t n = std::fread(buf, 1, want, f);
    if (n == 0) break;
    if (n > room) {
      out.append(buf, room);
      if (cut) *cut = true;
      break;
    }
    out.append(buf, n);
  }
  // The bytes read before the error stay in `out`.
  if (std::ferror(f)) {
    ok = false;
    if (why) *why = InBlad::Inny;
  }
  std::fclose(f);
  return ok;
}

const char* IN_Opis(InBlad why, int err) {
  switch (why) {
    case InBlad::Brak:
      return "ok";
    case InBlad::NieMa:
      return "no such file";
    case InBlad::Dostep:
      return "not readable";
    case InBlad::NieZwykly:
      return "not a regular file";
    case InBlad::Inny:
      break;
  }
  return std::strerror(err);
}
