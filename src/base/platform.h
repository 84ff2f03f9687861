// What differs between the systems the programs run on, Linux and Windows:
// file names and how they are compared, opening, replacing and removing
// files, the folder lock, the command line, the standard streams and a run
// stopped from outside. Every other module is the same on both systems and
// writes the same bytes on both.
//
// File names are UTF-8 text everywhere in the programs. On Windows they
// reach the system through its wide-character calls, so a folder such as
// "C:\Projekty\Kocioł 2" works whatever the console's code page is; a name
// that is not valid UTF-8 (a project file written in the code page) is read
// in the system's code page instead.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// The path of a UTF-8 file name, and the UTF-8 text of a path, its names
// parted by "/" on both systems (what the programs print).
std::filesystem::path SYS_Sciezka(const std::string& name);
std::string SYS_Tekst(const std::filesystem::path& path);

// The text put before a file's name to name it in `folder` as the user
// gave the folder: the folder as given, then one separator of the system's
// ("/" on Linux, "\\" on Windows) unless it ends in one already; empty for
// no folder. Messages name files with it.
std::string SYS_Przedrostek(const std::string& folder);

// A name as the file system compares names: the name itself on Linux, the
// name in lower case on Windows, where "Logo.BMP" opens "logo.bmp".
std::string SYS_KluczNazwy(const std::string& name);
// True where names differ only in case and are still different files.
inline constexpr bool SYS_WIELKOSC_LITER =
#ifdef _WIN32
    false;
#else
    true;
#endif

// The command line as UTF-8 texts, the program's name first. On Windows it
// is read from the wide command line, not from argv in the code page.
std::vector<std::string> SYS_Argumenty(int argc, char** argv);

// Sets up the standard streams: output and error are written byte for byte
// (a "\n" stays one byte on Windows too); input is left as it is, so an
// ENTER read from the console is one line end, unless `wejscie` asks for
// its bytes too (a protocol over standard input).
void SYS_Strumienie(bool wejscie = false);

// Calls `sprzatanie` when the run is stopped from outside (Ctrl-C, kill, a
// closed terminal or console window), then ends as the system would have;
// a signal the run was started to ignore stays ignored. A pipe whose reader
// has gone is a failed write, not the end of the run.
void SYS_PrzyZatrzymaniu(void (*sprzatanie)());

// Opens an input for reading without waiting (a FIFO without a writer opens
// at once); the descriptor is blocking once the caller has checked the file
// with SYS_Zwykly. -1 with errno on failure.
int SYS_OtworzWejscie(const char* path);
// 1 when the open descriptor is a regular file, 0 when not (errno EISDIR
// for a folder, EINVAL for anything else), -1 with errno when unknown.
int SYS_Zwykly(int fd);
// Makes a descriptor opened without waiting blocking again; -1 with errno.
int SYS_Blokujacy(int fd);
// Creates a new file for writing, exclusively and never through a link;
// -1 with errno (EEXIST when the name is taken by anything).
int SYS_UtworzNowy(const char* path);
// Opens an existing output that is no plain file (a device, a pipe) for
// writing in place, without waiting for a reader; -1 with errno, -2 when it
// turned out to be a plain file after all.
int SYS_OtworzUrzadzenie(const char* path);
// A stream over an open descriptor, in binary mode; nullptr with errno.
std::FILE* SYS_Strumien(int fd, const char* mode);
void SYS_Zamknij(int fd);
// A stream reading `text` (which stays unchanged while it is open).
std::FILE* SYS_StrumienTekstu(const std::string& text);
// A stream that takes everything written and keeps nothing.
std::FILE* SYS_Nigdzie();
// Opens a file with std::fopen's modes, by its UTF-8 name.
std::FILE* SYS_Fopen(const char* path, const char* mode);

// Removes a file (a link itself, not what it points at); -1 with errno.
int SYS_Usun(const char* path);
// Renames `from` to `to`, replacing a file of that name; -1 with errno. On
// Windows, where a plain rename fails over an existing file, the file is
// replaced in one step; a read-only file there is not replaced (EACCES).
int SYS_Zamien(const char* from, const char* to);

// A folder opened once, in which outputs are then made by name (the tools'
// output folders): on Linux every call below works on the folder that was
// opened, whatever is renamed or linked in its place afterwards; on Windows
// it works by the folder's path.
struct SysFolder {
  std::intptr_t uchwyt = -1;
  std::string sciezka;  // as given, for messages and for Windows
};
// Opens a folder (a link to a folder is followed, by the system's rules for
// links); false with errno (ENOTDIR when it is no folder).
bool SYS_OtworzFolder(SysFolder& f, const char* path);
void SYS_ZamknijFolder(SysFolder& f);
// 1 when the opened folder holds nothing, 0 when it holds something, -1
// with errno when it cannot be read.
int SYS_PustyW(const SysFolder& f);
// What lies at a name in the folder: the name itself, or where a link
// leads when `przez_link` is set (a link that leads nowhere is then Brak).
enum class SysRodzaj { Brak, Plik, Folder, Link, Potok, Urzadzenie, Inny };
SysRodzaj SYS_RodzajW(const SysFolder& f, const char* name, bool przez_link);
// SYS_UtworzNowy, SYS_OtworzUrzadzenie, SYS_Zamien and SYS_Usun for a name
// in the folder. SYS_OtworzUrzadzenieW follows a link by the system's rules
// (so /dev/stdout opens the run's standard output); SYS_ZamienW puts the
// file in place of whatever the name holds, a link itself included, and
// never follows it; SYS_UsunW is safe in a signal handler on Linux.
int SYS_UtworzNowyW(const SysFolder& f, const char* name);
int SYS_OtworzUrzadzenieW(const SysFolder& f, const char* name);
int SYS_ZamienW(const SysFolder& f, const char* from, const char* to);
int SYS_UsunW(const SysFolder& f, const char* name);

// A number of this process, for names that two runs must not share.
std::uint64_t SYS_Proces();

// The lock of a folder, held until SYS_Odblokuj or the end of the process.
// SYS_Zablokuj waits while another process holds it when `czekaj` is set
// (`czeka`, when given, is called once before the wait begins); false when it
// is held elsewhere and `czekaj` is not set (errno EWOULDBLOCK), or when the
// folder cannot be locked at all (errno tells why).
struct SysBlokada {
  std::intptr_t uchwyt = -1;
};
bool SYS_Zablokuj(SysBlokada& b, const char* folder, bool czekaj, void (*czeka)());
void SYS_Odblokuj(SysBlokada& b);

// Runs `fn` in `folder` with its console going nowhere, apart from this
// run's state: in a process of its own on Linux, in this process on Windows
// (the current folder and console are given back afterwards). The exit
// status of `fn`, or 125 when it could not be run there.
int SYS_Osobno(const std::filesystem::path& folder, int (*fn)());
