#pragma once
// Names for the cases of a parameterised table, taken from each case's label, so that a
// failure names the case instead of its place in the table.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <string_view>

namespace tw::testing {

// Letters and digits stay; every other run of characters becomes one "_". An empty label is
// "empty"; one with neither letters nor digits falls back to the case's place in the table.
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
  if (!name.empty()) return name;
  return label.empty() ? "empty" : "case_" + std::to_string(index);
}

// For INSTANTIATE_TEST_SUITE_P: each case is named by the label member given. Labels that
// differ only in punctuation would give one name twice; the later case then carries its place
// in the table too. gtest builds the generator anew for every case, so what was given is
// remembered per table type.
template <typename Case, typename Text>
auto NamedBy(Text Case::*label) {
  return [label](const ::testing::TestParamInfo<Case>& info) {
    static std::map<std::string, size_t> given;  // name -> the case that has it
    std::string name = CaseName(std::string_view(info.param.*label), info.index);
    const auto [it, fresh] = given.emplace(name, info.index);
    if (!fresh && it->second != info.index) name += "_" + std::to_string(info.index);
    return name;
  };
}

}  // namespace tw::testing
