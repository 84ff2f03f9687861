// The register and flag values a preview is drawn with (--values FILE):
// one line "controller;address;value" each, decimal. A register or flag no
// line gives has the value METRYKI.value_unknown. Values are kept as the
// 16 bits a register holds: -1 and 65535 are the same contents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <utility>

#include "dump/model.h"

namespace preview {

struct Values {
  std::map<std::pair<int, int>, std::uint16_t> given;  // (controller, address) -> contents
  // Whether each controller's link answers, as the communication status
  // indicator (STATUS_COM) shows it; a controller without an entry (every
  // one, in a values file) is shown answering. vxc-sim fills it.
  std::map<int, bool> link_ok;

  std::uint16_t at(int controller, int address) const;
};

// The values file `file`. A line that is not "controller;address;value"
// (blanks around the numbers allowed; an empty line or one starting with
// "#" is skipped), a number out of its range (controller 0 to 8, address 0
// to 65535, value -32768 to 65535) or a register given twice is
// dump::BadInput "FILE:LINE: what is wrong"; so is a file that cannot be
// read. A value from 0 to 65535 is the register's 16 bits as they are; a
// negative one is the number it holds, turned into its bits by the data
// format of its controller in `d` (two's complement without `d`), so -5 is
// 0x8005 on a sign-and-magnitude controller, and -32768 has no bits there.
Values ReadValues(const std::filesystem::path& file, const dump::Dump* d = nullptr);

}  // namespace preview
