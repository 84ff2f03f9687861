// vxc: compiles the panel project of the current folder, or of DIR.
#include <cstdio>
#include <string>
#include <vector>

#include "base/platform.h"
#include "driver/cli.h"
#include "image/outfile.h"

int main(int argc, char** argv) {
  // A run stopped from outside (Ctrl-C, kill, a closed terminal) leaves none
  // of its temporary files behind.
  SYS_PrzyZatrzymaniu(OUT_UsunTymczasowe);
  SYS_Strumienie();
  static char out[1 << 16];
  std::setvbuf(stdout, out, _IOFBF, sizeof out);
  const std::vector<std::string> args = SYS_Argumenty(argc, argv);
  std::vector<const char*> ptrs;
  for (const std::string& a : args) ptrs.push_back(a.c_str());
  return CLI_Main(static_cast<int>(ptrs.size()), ptrs.data());
}
