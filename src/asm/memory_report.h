#pragma once
// --memory and --memory-map: how much memory the compiled program takes and
// how much is left, as a short summary with a bar, and as a list of every
// piece by address with the RAM under the ROM and the extended-memory banks.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "support/compile_result.h"
#include "support/options.h"

namespace kvl {

// Writes the report's line for [start, end): "Korvale:   ", the name in eight
// places, the first and the last address ("$2000-$2FFF"), the size in six
// places and " bytes", without a line end.
void printMemoryLine(std::ostream& out, const std::string& name, uint32_t start, uint32_t end);

// The report of --memory-map (the list) and --memory (the summary), the list
// first when both are asked for.
void printMemoryReport(const Options& options, const Assembler& assembler, const MemoryImage& image,
                       const CompileOutput& output, const std::vector<AddressRange>& reserved,
                       std::ostream& out);

}  // namespace kvl
