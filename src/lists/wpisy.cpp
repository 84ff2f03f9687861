/*
 * Keeps one table of fields and their ends, from which both the printed pattern and the splitter
 * work. The splitter cuts fields off the front of the line in table order. Its results are views,
 * so the caller's line must outlive them.
 */
#include "lists/wpisy.h"

#include <cstddef>
#include <iterator>

namespace {

constexpr auto S = KoniecPola::Srednik;
constexpr auto Z = KoniecPola::Znak;
constexpr auto L = KoniecPola::Linia;

// ORDER RodzajListy
constexpr FormatWpisu kFormaty[] = {
    {2, {{"value", S}, {"picture", L}}},
    {2, {{"value", S}, {"text", L}}},
    {3, {{"value", S}, {"colour", S}, {"picture", L}}},
    {4, {{"controller", S}, {"address", S}, {"value", S}, {"text", L}}},
    {5, {{"controller", S}, {"address", Z}, {"value", S}, {"blink", S}, {"picture", L}}},
};
// Catches a missing or extra row, but not two rows swapped.
static_assert(std::size(kFormaty) == static_cast<std::size_t>(RodzajListy::DYN) + 1);

}  // namespace

const FormatWpisu& WPIS_Format(RodzajListy rodzaj) { return kFormaty[static_cast<std::size_t>(rodzaj)]; }

std::string WPIS_Wzor(RodzajListy rodzaj) {
  const FormatWpisu& f = WPIS_Format(rodzaj);
  std::string wzor;
  for (int i = 0; i < f.liczba; ++i) {
    wzor += f.pola[i].nazwa;
    if (f.pola[i].koniec == KoniecPola::Srednik) wzor += ';';
    if (f.pola[i].koniec == KoniecPola::Znak) wzor += WPIS_ZNAKI[0];
  }
  return wzor;
}

PodzialWpisu WPIS_Podziel(RodzajListy rodzaj, std::string_view line) {
  const FormatWpisu& f = WPIS_Format(rodzaj);
  PodzialWpisu p;
  std::string_view rest = line;
  for (int i = 0; i < f.liczba; ++i) {
    std::size_t end = std::string_view::npos;
    switch (f.pola[i].koniec) {
      case KoniecPola::Srednik: end = rest.find(';'); break;
      case KoniecPola::Znak:
        // The first kind of sign found, wherever it stands; not the first sign.
        for (std::uint8_t z = 0; WPIS_ZNAKI[z] && end == std::string_view::npos; ++z) {
          // For "10>5;0;a" three signs fail and the search stops at z = 3, giving address "10" and
          // condition 3.
          end = rest.find(WPIS_ZNAKI[z]);
          p.warunek = z;
        }
        // A failed search leaves the last code tried, 3, so it is put back to 0.
        if (end == std::string_view::npos) p.warunek = 0;
        break;
      case KoniecPola::Linia: end = rest.size(); break;
    }
    if (end == std::string_view::npos) {
      p.brak = i;
      return p;
    }
    p.pola[i] = rest.substr(0, end);
    // The last field has no separator after it; skipping one more would pass the end.
    rest.remove_prefix(end == rest.size() ? end : end + 1);
  }
  return p;
}
