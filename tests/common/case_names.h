#pragma once
// Names for the cases of a parameterised table, taken from each case's label, so that a
// failure names the case instead of its place in the table.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace tw::testing {

// Letters and digits stay; every other run of characters becomes one "_". A label with
// neither falls back to the case's place in the table.
inline std::string CaseName(std::string_view label, size_t index) {
  std::string name;
  bool gap = false;
  for (const char c : label) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 0x80) {
      if (gap && !name.empty()) name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return name.empty() ? "Case" + std::to_string(index) : name;
}

// For INSTANTIATE_TEST_SUITE_P: each case is named by the label member given.
template <typename Case, typename Text>
auto NamedBy(Text Case::*label) {
  return [label](const ::testing::TestParamInfo<Case>& info) {
    return CaseName(std::string_view(info.param.*label), info.index);
  };
}

}  // namespace tw::testing
