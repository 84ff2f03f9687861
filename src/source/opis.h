// The lines of the project file and of a controller file, as tables: each
// line's key, the field it fills, the rule of its value (with its range,
// words and the compiler's message) and what reading it does besides. The
// readers of both files run over these tables, and the project checker
// checks the files line by line from the same rows.
#pragma once

#include <cstdint>

#include "source/options.h"

// What a line's value is and how the reader stores it.
enum class RegulaOpisu : std::uint8_t {
  Liczba,    // any 16-bit number, stored as the field's width takes it
  Tekst,     // a text of at most `do_` characters
  Haslo,     // od..do_; another number is stored as 0 with a warning
  Kolor,     // red,green,blue
  Licznik,   // at most do_, more becomes do_ with a warning; below 0 is 0
  Slowo,     // one of `slowa`; another word leaves the field as it was
  Predkosc,  // one of PROJEKT_PREDKOSCI, stored as its code; another rejects the file
  Adres,     // a 16-bit register or flag address (`od`..`do_` for the checker)
  Rozmiar,   // an area size, at most do_ (unsigned), more becomes do_ with a warning
  Status,    // a register of the areas read on the lines before; another rejects the file
  Czas,      // at most do_; more becomes do_ without a message
  IP,        // four numbers a.b.c.d
};

// What reading a line does after it stored its value.
enum class PoLinii : std::uint8_t {
  Nic,
  CiecieObszarow,  // register and flag areas that overlap or touch: the lower one is cut
};

struct LiniaOpisu {
  const char* klucz;
  RegulaOpisu regula;
  std::uint16_t pole;     // offset of the field in the record
  std::uint8_t rozmiar;   // its width in bytes
  int od = 0, do_ = 0;    // the range of the rule
  const OpcjaSlowo* slowa = nullptr;  // the words of a Slowo line and their parser
  int liczba_slow = 0;
  int (*slowo8)(char* line, const char* key, std::uint8_t* code) = nullptr;
  int (*slowo16)(char* line, const char* key, std::uint16_t* code) = nullptr;
  const char* komunikat = nullptr;    // the compiler's message of the rule
  PoLinii po = PoLinii::Nic;
};

// Which file is read: its messages have the form of their kind.
enum class Opis { Projekt, Sterownik };

// Stores `value` into the field of row `l` in `rekord`, as wide as the field.
void OPIS_Zapisz(std::uint8_t* rekord, const LiniaOpisu& l, unsigned value);

// Reads one line `line` (index `k`) of a file of `kind` into `rekord` by
// row `l`; `number` is the reader's number variable, which every number line
// shares (a line without its key leaves the number before). 0 when the line
// rejects the file.
int OPIS_Linia(const LiniaOpisu& l, char* line, std::uint8_t* rekord, std::int16_t& number, Opis kind);
