// Stable, readable names for the cases of parameterized tests, which ctest
// and --gtest_filter show: the case's number, then its text with every
// character outside [A-Za-z0-9] written as "_", cut to 40 characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vxctest {

inline std::string case_name(std::size_t index, std::string_view text) {
  std::string name = std::to_string(index) + "_";
  for (const char c : text.substr(0, 40)) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    name += plain ? c : '_';
  }
  return name;
}

}  // namespace vxctest
