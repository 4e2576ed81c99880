#pragma once
// The --sim step: runs the executable a compilation has just written in the
// simulated Atari and hands on what the program printed. The run operations
// themselves, AtariSim::run and AtariSim::runXex, are in run.cpp too.

#include <cstdint>
#include <optional>
#include <vector>

#include "asm/xex.h"
#include "support/compile_result.h"
#include "support/diagnostics.h"
#include "support/options.h"

namespace kvl::sim {

// Runs the segments (as written, scrambled ones included) in a new AtariSim
// set up from the options: the OS ROM (--rom, else the support-file search),
// --sim-input, the console, trigger and stick schedules, --sim-ntsc,
// --sim-mem, the directory of -o for D: and H:, the exit trap at
// `endAddress` (the value of the program's kvl_end, when it has one) and
// --sim-profile. The program starts at its RUNAD, else at `runAddress`,
// after every INIT routine. Puts the printed text (with
// --sim-screen the text screen) into result.stdoutText; reports a missing or
// unusable ROM as warning 212, an unreadable --sim-input as error 201 and a
// program that did not finish as error 213, all without a source position.
void runInSimulator(const Options& options, const std::vector<Segment>& segments,
                    std::optional<uint16_t> runAddress, std::optional<uint16_t> endAddress,
                    CompileResult& result, Diagnostics& diagnostics);

}  // namespace kvl::sim

namespace kvl {
using sim::runInSimulator;
}  // namespace kvl
