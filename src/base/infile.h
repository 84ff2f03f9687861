// Opening an input file of any tool: only a regular file is read, and the
// opening never blocks. A FIFO without a writer would hold the program in
// open() for ever, and a device such as /dev/zero never ends; a folder has
// no text. All of them are refused as if the file could not be opened.
#pragma once

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>

// Why an input could not be opened.
enum class InBlad {
  Brak,         // ok
  NieMa,        // no such file (or a link pointing nowhere)
  Dostep,       // not readable
  NieZwykly,    // a folder, FIFO, device or socket
  Inny,         // any other error of the system (errno is kept)
};

// Opens `path` for reading in binary mode; nullptr on failure with the reason
// in *why (when given) and errno set. The stream is blocking once open.
std::FILE* IN_Otworz(const char* path, InBlad* why = nullptr);

// Reads at most `max` bytes of `path` into `out`. False when the file cannot
// be opened or read (reason in *why); *cut (when given) tells whether the
// file held more than `max` bytes, of which only the first `max` are kept.
bool IN_Wczytaj(const char* path, std::size_t max, std::string& out, bool* cut = nullptr, InBlad* why = nullptr);

// Texts that stand for files while set: an editor's unsaved documents, by
// the path they are opened by. IN_Otworz opens such a path as a stream over
// its text, which must stay unchanged while it is open; nullptr (the start
// state) turns it off.
void IN_Nakladka(const std::map<std::string, std::string>* teksty);

// A short English text for a reason: "no such file", "not readable",
// "not a regular file", or the system's text of errno.
const char* IN_Opis(InBlad why, int err);
