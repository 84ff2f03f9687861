// vxc: compiles the panel project of the current folder, or of DIR.
#include <csignal>
#include <cstdio>

#include "driver/cli.h"

int main(int argc, char** argv) {
  // An output pipe whose reader has gone is a failed write, reported like
  // any other, not the end of the run with its outputs half made.
  std::signal(SIGPIPE, SIG_IGN);
  static char out[1 << 16];
  std::setvbuf(stdout, out, _IOFBF, sizeof out);
  return CLI_Main(argc, argv);
}
