/*
 * Sorts the lines of a screen file by their place in the block syntax. The free functions judge
 * one line by itself; BlokiSkaner::linia adds what they can't know, whether a block is open, so it
 * must get the lines in file order.
 */
#include "source/bloki.h"

bool BLOKI_Komentarz(std::string_view line) { return line.size() >= 2 && line[0] == '/' && line[1] == '/'; }

bool BLOKI_FormaNaglowka(std::string_view line) {
  // Lines too short for a test pass it: "<" and "<a" have the form, "<a>" does not.
  if (line.empty() || line[0] != '<') return false;
  if (line.size() > 1 && (line[1] == '/' || line[1] == '>')) return false;
  return line.size() < 3 || line[2] != '>';
}

bool BLOKI_Naglowek(std::string_view line, std::string* name) {
  if (BLOKI_Komentarz(line) || !BLOKI_FormaNaglowka(line)) return false;
  const std::size_t gt = line.find('>');
  if (gt == std::string_view::npos) return false;
  if (name) name->assign(line.substr(1, gt - 1));
  return true;
}

bool BLOKI_Koniec(std::string_view line) { return line.find(BLOKI_KONIEC) != std::string_view::npos; }

unsigned BlokiSkaner::linia(std::string_view line) {
  if (BLOKI_Komentarz(line)) return BLOKI_KOMENTARZ;
  unsigned r = 0;
  if (!line.empty() && line[0] == '/') r |= BLOKI_UKOSNIK;
  if (!wewnatrz_) {
    if (BLOKI_FormaNaglowka(line)) {
      if (BLOKI_Naglowek(line, &nazwa_)) {
        wewnatrz_ = true;
        return r | BLOKI_NAGLOWEK;
      }
      r |= BLOKI_ZLY_NAGLOWEK;
    }
    if (BLOKI_Koniec(line)) r |= BLOKI_KONIEC_POZA;
    return r ? r : BLOKI_POZA;
  }
  // Both tests run on such a line: inside a block, "<ab></>" gives 16 | 64 = 80.
  if (BLOKI_Koniec(line)) {
    r |= BLOKI_KONIEC_BLOKU;
    wewnatrz_ = false;
  } else {
    r |= BLOKI_W_BLOKU;
  }
  if (BLOKI_FormaNaglowka(line)) r |= BLOKI_NAGLOWEK_W_BLOKU;
  return r;
}
