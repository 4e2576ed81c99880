#pragma once
// A fixture for tests that load files: a fresh directory to write them in,
// the program's input files and a Diagnostics that keeps the lines it prints.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "basic/input_files.h"
#include "helpers/test_files.h"
#include "support/diagnostics.h"

namespace kvl::test {

class InputFilesTest : public ::testing::Test {
 protected:
  InputFilesTest() {
    diagnostics.sink = [this](const std::string& line) { printed.push_back(line); };
  }

  // Writes a file in the directory (making the folders on its way); its path.
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    return dir_.write(name, bytes);
  }

  const TempDir dir_{"kvl-inputs"};
  InputFiles inputs;
  Diagnostics diagnostics{&inputs.files};
  std::vector<std::string> printed;
};

}  // namespace kvl::test
