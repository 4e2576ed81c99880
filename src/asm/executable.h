#pragma once
// The last step of a compilation that makes a program: the segments, the XEX
// written to -o, the copy on the --atr disk image and the --sim run.

#include <vector>

#include "asm/assembler.h"
#include "support/compile_result.h"
#include "support/diagnostics.h"
#include "support/options.h"

namespace kvl {

// Builds the segment list and the XEX from the assembled image, writes it to
// Options::output, stores it on Options::atr and, with --sim, runs the final
// segment list in the simulator. Only called while no error has been counted;
// each later step looks at the error count again.
void writeExecutable(const Options& options, const Assembler& assembler, const MemoryImage& image,
                     const CompileOutput& output, const std::vector<AddressRange>& reserved,
                     bool hasBankData, CompileResult& result, Diagnostics& diagnostics);

}  // namespace kvl
