// vxc: compiles the panel project of the current directory.
#include <cstdio>

#include "driver/driver.h"

int main() {
  static char out[1 << 16];
  std::setvbuf(stdout, out, _IOFBF, sizeof out);
  KOMPIL_ResetAll();
  return KOMPIL_Main();
}
