// Shared helpers of the object compiler tests: the controllers an object can
// name, and one object block compiled from its lines.
#pragma once

#include <string>
#include <vector>

#include "base/linereader.h"
#include "base/report.h"
#include "source/projekt.h"
#include "source/sterownik.h"
#include "testutil.h"

namespace vxctest {

// `count` controllers with the same areas (registers from `dadr`, flags from
// `fadr`), and the panel's own area as controller 8.
inline void sterowniki(int count, int dadr = 100, int dsize = 50, int fadr = 1000, int fsize = 10) {
  MyProjekt.sterowniki = static_cast<std::uint16_t>(count);
  for (int c = 0; c < count; ++c) {
    MySterownikTab[c].sl_dadr = static_cast<std::uint16_t>(dadr);
    MySterownikTab[c].sl_dsize = static_cast<std::uint16_t>(dsize);
    MySterownikTab[c].sl_fadr = static_cast<std::uint16_t>(fadr);
    MySterownikTab[c].sl_fsize = static_cast<std::uint16_t>(fsize);
  }
  STER_UstawPanel();
}

// Writes the block's lines (those after TYP=) and "</>", and runs
// `compiler()` with the shared stream on the first of them.
template <class F>
int compile_block(const std::vector<std::string>& lines, F&& compiler) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  write_file("blok.txt", text + "</>\n");
  odczyt.open("blok.txt");
  KOMPIL_NrLiniPlikuEkranu = 0;
  const int result = compiler();
  odczyt.close();
  return result;
}

}  // namespace vxctest
