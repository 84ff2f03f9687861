// One fuzz target of vxc-lint's readers: the input becomes one or more files
// of a small fixed project (fixed_project.h), which the checker then checks
// as `vxc-lint` does (the compiler's run in the process, every check, the
// merge), and both reports are written out, to nowhere.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fixed_project.h"
#include "lint/lint.h"
#include "output.h"

namespace {

std::FILE* nowhere = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fixed_project::Przygotuj("vxclint");
  nowhere = std::fopen("/dev/null", "w");
  if (!nowhere) std::exit(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fixed_project::Rozloz(data, size);
  const Findings found = LINT_Run();
  LINT_PrintText(nowhere, found, "p/");
  LINT_PrintJson(nowhere, found, "p/", "p");
  std::fflush(nowhere);
  return 0;
}
