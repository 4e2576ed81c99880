#pragma once
// Running a compiled BASIC program on the real machine: atari800 under
// ../shared (run_xex.sh, the OS loader with BASIC off) until the program
// sits in the runtime's end loop, with the 64 KB of memory it leaves, so
// that a test can compare screen memory, the display list and the OS's
// places with what the interpreters leave where the simulator cannot show
// them (the OS's own screen handler draws here).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers/run_program.h"
#include "helpers/shared_files.h"

namespace kvl::test {

struct MachineMemoryRun {
  int status = -1;                   // korvale's exit status
  std::string err;                   // korvale's and the emulator's standard error
  bool finished = false;             // the program reached the runtime's end loop in time
  std::string screen;                // the GRAPHICS 0 text the emulator printed, trimmed
  std::vector<std::uint8_t> memory;  // the 64 KB the machine left; empty when it did not run
};

// Compiles `source` as `name` (its extension chooses the dialect) with the
// extra options and runs it in atari800 for at most `frames` frames; the
// emulator's own options (-xe, -pal ...) go in `machine`.
MachineMemoryRun runOnMachineForMemory(const std::string& source, const std::string& name,
                                       const std::vector<std::string>& options = {},
                                       unsigned frames = 1200,
                                       const std::vector<std::string>& machine = {});

// The GRAPHICS 0 screen at SAVMSC in a 64 KB memory dump as text, trailing
// blanks and empty rows cut, as runBasic returns the simulator's. The OS's
// cursor (the character at OLDADR shown inverse) is taken off first: the
// simulator draws none.
std::string screenOfMemory(std::vector<std::uint8_t> memory);

// Why no program can run on the machine here; empty when one can.
std::string whyNoMachine();

}  // namespace kvl::test

// Ends the test when there is no machine to run on: skipped where shell
// scripts do not run (Windows), and where ../shared lacks the emulator as
// KVL_SKIP_WITHOUT_SHARED does (failed in CI).
#define KVL_SKIP_WITHOUT_MACHINE()                                                     \
  do {                                                                                 \
    if (!::kvl::test::shellScriptsRun()) GTEST_SKIP() << ::kvl::test::kNoShellScripts; \
    const std::string why = ::kvl::test::whyNoMachine();                               \
    if (!why.empty()) KVL_SKIP_WITHOUT_SHARED(why);                                    \
  } while (false)
