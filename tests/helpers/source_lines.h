#pragma once
// Source files made from a text held in the test.

#include <sstream>
#include <string>

#include "support/source_file.h"

namespace kvl::test {

// File number 1 named `name`, holding the lines of `text` (split at '\n').
inline SourceFile sourceFileOf(const std::string& name, const std::string& text) {
  SourceFile file;
  file.number = 1;
  file.name = name;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) file.lines.push_back(line);
  return file;
}

}  // namespace kvl::test
