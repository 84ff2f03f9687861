// vxc: compiles the panel project of the current folder, or of DIR.
#include <cstdio>

#include "driver/cli.h"

int main(int argc, char** argv) {
  static char out[1 << 16];
  std::setvbuf(stdout, out, _IOFBF, sizeof out);
  return CLI_Main(argc, argv);
}
