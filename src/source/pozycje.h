// The one reading loop of every positional file: object blocks of a screen
// file and list files. A line's meaning is given by its position, so the
// loop only counts lines, watches for the end of the block and hands each
// line with its index to the caller.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/linereader.h"

struct Pozycje {
  LineReader& plik;
  std::int32_t* licznik;  // running line number of the file, or nullptr
  const char* koniec;     // end-of-block marker found anywhere in a line, or nullptr
};

// What the caller's line function tells the loop.
enum class Poz : std::uint8_t {
  Dalej,  // take the next line
  Stop,   // stop reading, the lines so far stand
  Odrzuc  // stop reading, the file or object is rejected
};

struct PozWynik {
  int linie;        // lines handed to the caller
  Poz koniec;       // Dalej: the block or file ended; Stop or Odrzuc as returned
};

// Reads lines until the file ends, a line is too long, the end marker turns
// up (that line is counted but not handed on) or `linia(line, index)` says
// otherwise. `linia` may change the line in place.
template <class F>
PozWynik POZ_Czytaj(const Pozycje& p, F&& linia) {
  char line[LINE_BUF];
  int index = 0;
  while (p.plik.read(line)) {
    if (p.licznik) ++*p.licznik;
    if (p.koniec && std::strstr(line, p.koniec)) break;
    const Poz r = linia(line, index++);
    if (r != Poz::Dalej) return {index, r};
  }
  return {index, Poz::Dalej};
}
