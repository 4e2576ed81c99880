#pragma once
// Runs the command-line parser on a list of words for the option tests.

#include <string>
#include <vector>

#include "driver/command_line.h"
#include "support/options.h"

namespace kvl::test {

struct Parsed {
  bool ok = false;
  std::string error;
  Options options;
};

inline Parsed parse(const std::vector<std::string>& words) {
  Parsed p;
  p.ok = parseCommandLine(words, p.options, p.error);
  return p;
}

}  // namespace kvl::test
