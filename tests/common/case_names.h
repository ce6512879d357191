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

// For INSTANTIATE_TEST_SUITE_P: each case is named by the label labelOf(case) gives. Labels
// that differ only in punctuation would give one name twice; the later case then carries its
// place in the table too ("_row<n>"). gtest builds the generator anew for every case, so the
// names given are remembered per generator type.
template <typename Case, typename LabelOf>
auto NamedAs(LabelOf labelOf) {
  return [labelOf](const ::testing::TestParamInfo<Case>& info) {
    static std::map<std::string, size_t> given;  // name -> the case that has it
    std::string name = CaseName(labelOf(info.param), info.index);
    const auto [it, fresh] = given.emplace(name, info.index);
    if (!fresh && it->second != info.index) name += "_row" + std::to_string(info.index);
    return name;
  };
}

// Each case named by its label member.
template <typename Case, typename Text>
auto NamedBy(Text Case::*label) {
  return NamedAs<Case>([label](const Case& c) { return std::string_view(c.*label); });
}

}  // namespace tw::testing
