// The block syntax of a screen file, as the screen reader takes it: comment
// lines start with "//"; a block opens with a header line "<name>" and ends
// with the first line that holds "</>" anywhere; the lines between are the
// block's parameter lines. Every reader of screen files (the compiler, the
// checker, the language server) scans them here.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* BLOKI_KONIEC = "</>";

// "//" at the start.
bool BLOKI_Komentarz(std::string_view line);
// "<" and a name of at least two characters: the second character is neither
// "/" nor ">", the third not ">". Whether a ">" follows is tested apart.
bool BLOKI_FormaNaglowka(std::string_view line);
// A header: no comment, the header form and a ">"; `name`, when given, gets
// the text between "<" and the first ">".
bool BLOKI_Naglowek(std::string_view line, std::string* name = nullptr);
// The line holds "</>".
bool BLOKI_Koniec(std::string_view line);

// What one line is to the block syntax; a line may be several of these.
enum BlokiLinia : unsigned {
  BLOKI_KOMENTARZ = 1u << 0,        // a comment: nothing more is looked at
  BLOKI_UKOSNIK = 1u << 1,          // starts with a single "/": a syntax error
  BLOKI_NAGLOWEK = 1u << 2,         // opens a block
  BLOKI_ZLY_NAGLOWEK = 1u << 3,     // the header form outside a block, no ">"
  BLOKI_KONIEC_BLOKU = 1u << 4,     // ends the open block
  BLOKI_KONIEC_POZA = 1u << 5,      // "</>" outside a block (not on a header line)
  BLOKI_NAGLOWEK_W_BLOKU = 1u << 6, // the header form inside a block
  BLOKI_W_BLOKU = 1u << 7,          // a parameter line of the open block
  BLOKI_POZA = 1u << 8,             // any other line outside a block
};

// Scans a screen file line by line. The text after the ">" of a header line
// is not read: a "</>" there neither ends the block nor counts as outside.
class BlokiSkaner {
 public:
  // What `line`, the next line of the file, is.
  unsigned linia(std::string_view line);
  bool wewnatrz() const { return wewnatrz_; }
  // The name of the open block, or of the last one.
  const std::string& nazwa() const { return nazwa_; }

 private:
  bool wewnatrz_ = false;
  std::string nazwa_;
};
