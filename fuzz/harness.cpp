// One fuzz target: the input becomes one or more files of a small fixed
// project (fixed_project.h), which is then compiled as the operator's run
// compiles it (both passes, the report, the flash image) in a private folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/report.h"
#include "driver/driver.h"
#include "fixed_project.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fixed_project::Przygotuj("vxc");
  // The run's ENTER prompts read the end of the input at once; the console
  // goes nowhere.
  if (!std::freopen("/dev/null", "r", stdin)) std::exit(1);
  CON_Sink = std::fopen("/dev/null", "w");
  if (!CON_Sink) std::exit(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fixed_project::Rozloz(data, size);
  KOMPIL_ResetAll();
  KOMPIL_Main();
  std::fflush(CON_Sink);
  return 0;
}
