#include "base/platform.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <system_error>

#include "base/report.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

// UTF-8 to UTF-16; a text that is not valid UTF-8 is taken in the system's
// code page (a project file written there).
std::wstring wide(const char* s, std::size_t n) {
  if (n == 0) return {};
  const int len = static_cast<int>(n);
  int w = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s, len, nullptr, 0);
  UINT cp = CP_UTF8;
  DWORD flags = MB_ERR_INVALID_CHARS;
  if (w <= 0) {
    cp = CP_ACP;
    flags = 0;
    w = ::MultiByteToWideChar(cp, flags, s, len, nullptr, 0);
  }
  std::wstring out(static_cast<std::size_t>(w > 0 ? w : 0), L'\0');
  if (w > 0) ::MultiByteToWideChar(cp, flags, s, len, out.data(), w);
  return out;
}

std::wstring wide(const char* s) { return wide(s, std::strlen(s)); }

std::string utf8(const wchar_t* s, std::size_t n) {
  if (n == 0) return {};
  const int len = static_cast<int>(n);
  const int b = ::WideCharToMultiByte(CP_UTF8, 0, s, len, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(b > 0 ? b : 0), '\0');
  if (b > 0) ::WideCharToMultiByte(CP_UTF8, 0, s, len, out.data(), b, nullptr, nullptr);
  return out;
}

// errno of the last failed call of the Windows API.
int errno_of(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    default:
      return EIO;
  }
}

void (*on_stop)() = nullptr;

BOOL WINAPI console_event(DWORD) {
  if (on_stop) on_stop();
  return FALSE;  // the system's own handling ends the process
}

void stopped(int sig) {
  if (on_stop) on_stop();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

std::string SYS_Przedrostek(const std::string& folder) {
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder;
  return folder + "\\";
}

fs::path SYS_Sciezka(const std::string& name) { return fs::path(wide(name.data(), name.size())); }

std::string SYS_Tekst(const fs::path& path) {
  // With "/" between the names, as on Linux, so that the programs print the
  // same bytes on both systems; Windows takes "/" in every path.
  const std::wstring w = path.generic_wstring();
  return utf8(w.data(), w.size());
}

std::string SYS_KluczNazwy(const std::string& name) {
  std::wstring w = wide(name.data(), name.size());
  if (!w.empty())
    ::CharLowerBuffW(w.data(), static_cast<DWORD>(w.size()));
  return utf8(w.data(), w.size());
}

std::vector<std::string> SYS_Argumenty(int argc, char** argv) {
  std::vector<std::string> out;
  int n = 0;
  wchar_t** w = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (!w) {
    for (int i = 0; i < argc; ++i) out.emplace_back(argv[i]);
    return out;
  }
  for (int i = 0; i < n; ++i) out.push_back(utf8(w[i], std::wcslen(w[i])));
  ::LocalFree(w);
  return out;
}

void SYS_Strumienie(bool wejscie) {
  if (wejscie) ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
}

void SYS_PrzyZatrzymaniu(void (*sprzatanie)()) {
  on_stop = sprzatanie;
  ::SetConsoleCtrlHandler(console_event, TRUE);
  for (int sig : {SIGINT, SIGTERM}) {
    void (*was)(int) = std::signal(sig, stopped);
    if (was == SIG_IGN) std::signal(sig, SIG_IGN);
  }
}

int SYS_OtworzWejscie(const char* path) {
  const std::wstring w = wide(path);
  const int fd = ::_wopen(w.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0 && errno == EACCES) {
    // A folder is not opened at all here; it is told apart from a file
    // that may not be read.
    const DWORD a = ::GetFileAttributesW(w.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) errno = EISDIR;
  }
  return fd;
}

int SYS_Zwykly(int fd) {
  struct _stat64 st {};
  if (::_fstat64(fd, &st) != 0) return -1;
  if ((st.st_mode & _S_IFMT) == _S_IFREG) return 1;
  errno = (st.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : EINVAL;
  return 0;
}

int SYS_Blokujacy(int) { return 0; }

int SYS_UtworzNowy(const char* path) {
  return ::_wopen(wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

int SYS_OtworzUrzadzenie(const char* path) {
  const int fd = ::_wopen(wide(path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  if (SYS_Zwykly(fd) != 0) {
    ::_close(fd);
    return -2;
  }
  return fd;
}

std::FILE* SYS_Strumien(int fd, const char* mode) { return ::_fdopen(fd, mode); }

void SYS_Zamknij(int fd) { ::_close(fd); }

std::FILE* SYS_StrumienTekstu(const std::string& text) {
  // A temporary file that the system removes when it is closed.
  wchar_t dir[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (!::GetTempPathW(MAX_PATH + 1, dir) || !::GetTempFileNameW(dir, L"vxc", 0, name)) {
    errno = EIO;
    return nullptr;
  }
  std::FILE* f = ::_wfopen(name, L"w+bTD");
  if (!f) return nullptr;
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0) {
    std::fclose(f);
    return nullptr;
  }
  std::rewind(f);
  return f;
}

std::FILE* SYS_Nigdzie() { return std::fopen("NUL", "wb"); }

std::FILE* SYS_Fopen(const char* path, const char* mode) { return ::_wfopen(wide(path).c_str(), wide(mode).c_str()); }

int SYS_Usun(const char* path) { return ::_wunlink(wide(path).c_str()); }

int SYS_Zamien(const char* from, const char* to) {
  const std::wstring target = wide(to);
  // A read-only file is never replaced, as Windows itself refuses it (said
  // here once for every file system and for Wine, which would replace it).
  const DWORD a = ::GetFileAttributesW(target.c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY)) {
    errno = EACCES;
    return -1;
  }
  if (::MoveFileExW(wide(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  errno = errno_of(::GetLastError());
  return -1;
}

namespace {

std::string in_folder(const SysFolder& f, const char* name) { return f.sciezka + "/" + name; }

}  // namespace

bool SYS_OtworzFolder(SysFolder& f, const char* path) {
  SYS_ZamknijFolder(f);
  const DWORD a = ::GetFileAttributesW(wide(path).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) {
    errno = errno_of(::GetLastError());
    return false;
  }
  if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = ENOTDIR;
    return false;
  }
  f.sciezka = path;
  f.uchwyt = 0;
  return true;
}

void SYS_ZamknijFolder(SysFolder& f) {
  f.uchwyt = -1;
  f.sciezka.clear();
}

int SYS_PustyW(const SysFolder& f) {
  std::error_code ec;
  const bool empty = fs::is_empty(SYS_Sciezka(f.sciezka), ec);
  if (ec) {
    errno = ec.value();
    return -1;
  }
  return empty ? 1 : 0;
}

SysRodzaj SYS_RodzajW(const SysFolder& f, const char* name, bool przez_link) {
  const DWORD a = ::GetFileAttributesW(wide(in_folder(f, name).c_str()).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return SysRodzaj::Brak;
  if (!przez_link && (a & FILE_ATTRIBUTE_REPARSE_POINT)) return SysRodzaj::Link;
  if (a & FILE_ATTRIBUTE_DIRECTORY) return SysRodzaj::Folder;
  return SysRodzaj::Plik;
}

int SYS_UtworzNowyW(const SysFolder& f, const char* name) { return SYS_UtworzNowy(in_folder(f, name).c_str()); }

int SYS_OtworzUrzadzenieW(const SysFolder& f, const char* name) {
  return SYS_OtworzUrzadzenie(in_folder(f, name).c_str());
}

int SYS_ZamienW(const SysFolder& f, const char* from, const char* to) {
  return SYS_Zamien(in_folder(f, from).c_str(), in_folder(f, to).c_str());
}

int SYS_UsunW(const SysFolder& f, const char* name) { return SYS_Usun(in_folder(f, name).c_str()); }

std::uint64_t SYS_Proces() { return static_cast<std::uint64_t>(::GetCurrentProcessId()); }

bool SYS_Zablokuj(SysBlokada& b, const char* folder, bool czekaj, void (*czeka)()) {
  SYS_Odblokuj(b);
  // A folder cannot carry a lock of its own here: the lock is a mutex of
  // the session named after the folder's full path as the file system
  // compares names. The system releases it when the process ends.
  std::error_code ec;
  const fs::path full = fs::weakly_canonical(fs::absolute(SYS_Sciezka(folder), ec), ec);
  if (ec || !fs::is_directory(full, ec)) {
    errno = ec ? ENOENT : ENOTDIR;
    return false;
  }
  const std::string key = SYS_KluczNazwy(SYS_Tekst(full));
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
  wchar_t name[64];
  std::swprintf(name, 64, L"Local\\vxc-folder-%016llx", static_cast<unsigned long long>(h));
  HANDLE m = ::CreateMutexW(nullptr, FALSE, name);
  if (!m) {
    errno = errno_of(::GetLastError());
    return false;
  }
  DWORD r = ::WaitForSingleObject(m, 0);
  if (r == WAIT_TIMEOUT && czekaj) {
    if (czeka) czeka();
    r = ::WaitForSingleObject(m, INFINITE);
  }
  if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) {
    ::CloseHandle(m);
    errno = r == WAIT_TIMEOUT ? EWOULDBLOCK : EIO;
    return false;
  }
  b.uchwyt = reinterpret_cast<std::intptr_t>(m);
  return true;
}

void SYS_Odblokuj(SysBlokada& b) {
  if (b.uchwyt == -1) return;
  HANDLE m = reinterpret_cast<HANDLE>(b.uchwyt);
  ::ReleaseMutex(m);
  ::CloseHandle(m);
  b.uchwyt = -1;
}

int SYS_Osobno(const fs::path& folder, int (*fn)()) {
  // No fork here: the compile runs in this process, in the folder, with
  // its console going nowhere, and both are given back.
  std::error_code ec;
  const fs::path was = fs::current_path(ec);
  if (ec) return 125;
  fs::current_path(folder, ec);
  if (ec) return 125;
  std::FILE* sink = SYS_Nigdzie();
  std::FILE* console = CON_Sink;
  if (sink) CON_Sink = sink;
  const int status = fn();
  CON_Sink = console;
  if (sink) std::fclose(sink);
  fs::current_path(was, ec);
  return status;
}

#else  // Linux and other POSIX systems

namespace {

void (*on_stop)() = nullptr;

// A run stopped from outside cleans up, then ends as the signal would have
// ended it.
void stopped(int sig) {
  if (on_stop) on_stop();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

fs::path SYS_Sciezka(const std::string& name) { return fs::path(name); }

std::string SYS_Przedrostek(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}

std::string SYS_Tekst(const fs::path& path) { return path.native(); }

std::string SYS_KluczNazwy(const std::string& name) { return name; }

std::vector<std::string> SYS_Argumenty(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void SYS_Strumienie(bool) {}

void SYS_PrzyZatrzymaniu(void (*sprzatanie)()) {
  on_stop = sprzatanie;
  std::signal(SIGPIPE, SIG_IGN);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the run was started to ignore (a background job's Ctrl-C)
    // stays ignored.
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
    struct sigaction on {};
    on.sa_handler = stopped;
    sigemptyset(&on.sa_mask);
    ::sigaction(sig, &on, nullptr);
  }
}

int SYS_OtworzWejscie(const char* path) {
  // O_NONBLOCK: a FIFO opens at once even with no writer, and is then
  // refused like every other file that is not a regular one.
  return ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

int SYS_Zwykly(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  if (S_ISREG(st.st_mode)) return 1;
  errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  return 0;
}

int SYS_Blokujacy(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return -1;
  return 0;
}

int SYS_UtworzNowy(const char* path) {
  // O_EXCL with O_NOFOLLOW: a name that exists, a link above all, is never
  // opened.
  return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
}

namespace {

// An output opened for writing in place (without O_NONBLOCK a pipe that
// nobody reads would hold the run in open() for ever; with it, that pipe
// fails at once with ENXIO), kept when `takes` its kind of file: anything
// else found there since it was looked at is written through a temporary
// file like any other (and never truncated here), -2.
int in_place(int fd, bool (*takes)(mode_t)) {
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !takes(st.st_mode)) {
    ::close(fd);
    return -2;
  }
  // Open now: a reader that is slower than the writes makes them wait, as
  // for any pipe, instead of failing them.
  if (SYS_Blokujacy(fd) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace

int SYS_OtworzUrzadzenie(const char* path) {
  errno = 0;
  return in_place(::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC),
                  [](mode_t m) { return !S_ISREG(m); });
}

std::FILE* SYS_Strumien(int fd, const char* mode) { return ::fdopen(fd, mode); }

void SYS_Zamknij(int fd) { ::close(fd); }

std::FILE* SYS_StrumienTekstu(const std::string& text) {
  return ::fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
}

std::FILE* SYS_Nigdzie() { return std::fopen("/dev/null", "w"); }

std::FILE* SYS_Fopen(const char* path, const char* mode) { return std::fopen(path, mode); }

int SYS_Usun(const char* path) { return ::unlink(path); }

int SYS_Zamien(const char* from, const char* to) { return std::rename(from, to); }

bool SYS_OtworzFolder(SysFolder& f, const char* path) {
  SYS_ZamknijFolder(f);
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  f.uchwyt = fd;
  f.sciezka = path;
  return true;
}

void SYS_ZamknijFolder(SysFolder& f) {
  if (f.uchwyt >= 0) ::close(static_cast<int>(f.uchwyt));
  f.uchwyt = -1;
  f.sciezka.clear();
}

int SYS_PustyW(const SysFolder& f) {
  // Read through a descriptor of its own: the folder's stays where it is.
  const int fd = ::openat(static_cast<int>(f.uchwyt), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  int empty = 1;
  errno = 0;
  while (const dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      empty = 0;
      break;
    }
  if (empty && errno) empty = -1;
  const int err = errno;
  ::closedir(d);
  errno = err;
  return empty;
}

SysRodzaj SYS_RodzajW(const SysFolder& f, const char* name, bool przez_link) {
  struct stat st {};
  if (::fstatat(static_cast<int>(f.uchwyt), name, &st, przez_link ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
    return SysRodzaj::Brak;
  if (S_ISREG(st.st_mode)) return SysRodzaj::Plik;
  if (S_ISDIR(st.st_mode)) return SysRodzaj::Folder;
  if (S_ISLNK(st.st_mode)) return SysRodzaj::Link;
  if (S_ISFIFO(st.st_mode)) return SysRodzaj::Potok;
  if (S_ISCHR(st.st_mode)) return SysRodzaj::Urzadzenie;
  return SysRodzaj::Inny;
}

int SYS_UtworzNowyW(const SysFolder& f, const char* name) {
  return ::openat(static_cast<int>(f.uchwyt), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                  0666);
}

int SYS_OtworzUrzadzenieW(const SysFolder& f, const char* name) {
  // Only a pipe or a character device is written in place here.
  errno = 0;
  return in_place(::openat(static_cast<int>(f.uchwyt), name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC),
                  [](mode_t m) { return S_ISFIFO(m) || S_ISCHR(m); });
}

int SYS_ZamienW(const SysFolder& f, const char* from, const char* to) {
  const int dir = static_cast<int>(f.uchwyt);
  return ::renameat(dir, from, dir, to);
}

int SYS_UsunW(const SysFolder& f, const char* name) { return ::unlinkat(static_cast<int>(f.uchwyt), name, 0); }

std::uint64_t SYS_Proces() { return static_cast<std::uint64_t>(::getpid()); }

bool SYS_Zablokuj(SysBlokada& b, const char* folder, bool czekaj, void (*czeka)()) {
  SYS_Odblokuj(b);
  // The folder itself carries the lock: opened for reading only, it needs
  // no right to write and leaves nothing behind. The descriptor is not
  // handed to other programs, so the lock ends with this run.
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0 && errno == EWOULDBLOCK && czekaj) {
    if (czeka) czeka();
    do r = ::flock(fd, LOCK_EX);
    while (r != 0 && errno == EINTR);
  }
  if (r != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return false;
  }
  b.uchwyt = fd;
  return true;
}

void SYS_Odblokuj(SysBlokada& b) {
  if (b.uchwyt < 0) return;
  // Closing the only descriptor of the lock ends it.
  ::close(static_cast<int>(b.uchwyt));
  b.uchwyt = -1;
}

int SYS_Osobno(const fs::path& folder, int (*fn)()) {
  // A process of its own: the compiler's modules keep their state in
  // globals, and its console goes nowhere.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return 125;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0 ||
        ::chdir(folder.c_str()) != 0)
      ::_exit(125);
    ::_exit(fn());
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}

#endif
