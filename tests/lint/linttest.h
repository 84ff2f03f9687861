// Helpers of the lint's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lint/findings.h"

namespace linttest {

// The checker's standard error with the check ID taken off the end of each
// finding line ("file:line: error: message [ID]"); a finding line without a
// known ID fails the test. Tests of messages compare this; tests of the IDs
// compare the whole text.
inline std::string without_ids(const std::string& err) {
  std::string out;
  std::size_t at = 0;
  while (at < err.size()) {
    std::size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(at, end - at);
    const bool finding = line.find(": error: ") != std::string::npos || line.find(": warning: ") != std::string::npos;
    if (finding && line.rfind("vxc-lint: ", 0) != 0) {
      const std::size_t open = line.rfind(" [");
      if (open == std::string::npos || line.back() != ']' || !LINT_FindCheck(line.substr(open + 2, line.size() - open - 3)))
        ADD_FAILURE() << "a finding without a known check ID: " << line;
      else
        line.erase(open);
    }
    out += line;
    if (end < err.size()) out += '\n';
    at = end + 1;
  }
  return out;
}

}  // namespace linttest
