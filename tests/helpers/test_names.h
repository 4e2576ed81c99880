#pragma once
// Names of parameterised test cases: a case's own text made into a name
// GoogleTest takes, so that a failing case says which it is.

#include <string>
#include <string_view>

namespace kvl::test {

// The text with every byte that is not an ASCII letter or digit made '_'.
inline std::string caseName(std::string_view text) {
  std::string name(text);
  for (char& c : name) {
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit) c = '_';
  }
  return name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P over cases with a `name`.
struct NameOfCase {
  template <class Info>
  std::string operator()(const Info& info) const {
    return caseName(info.param.name);
  }
};

}  // namespace kvl::test
