#pragma once
// Running a BASIC program end to end and looking at the machine afterwards:
// the program is compiled by korvale (with a label file), its executable run
// in the simulator in this process, and the memory it leaves is kept, so
// that a test can read the bytes of a variable or of a POKEd address
// without the program printing them.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvl::test {

struct BasicMemoryRun {
  int status = -1;                        // korvale's exit status
  std::string err;                        // korvale's standard error
  bool finished = false;                  // the program reached its end
  std::string screen;                     // as runBasic returns it
  std::vector<std::uint8_t> memory;       // the 64 KB the program left
  std::map<std::string, std::uint16_t> labels;  // the label file
  std::map<std::string, std::string> files;      // the simulated D: and H: files by name

  // The six bytes of the numeric variable NAME; none when it has no label.
  std::optional<std::array<std::uint8_t, 6>> variable(const std::string& name) const;
};

// Compiles `source` as `name` with the extra options and runs it with the
// OS ROM of ../shared (the caller skips without it, see sharedRom()); the
// keyboard gives the characters of `keys`, as --sim-input's.
BasicMemoryRun runBasicForMemory(const std::string& source, const std::string& name = "prog.tbas",
                                 const std::vector<std::string>& options = {},
                                 const std::string& keys = {});

}  // namespace kvl::test
