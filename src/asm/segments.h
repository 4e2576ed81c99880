#pragma once
// The segment list of an executable, in the order DOS must load it, and the
// --data-only file: the data for the extended-memory banks and the RAM under
// the OS ROM with the runtime routines that put them in place.

#include <cstdint>
#include <vector>

#include "asm/assembler.h"
#include "asm/xex.h"
#include "support/compile_result.h"
#include "support/diagnostics.h"
#include "support/options.h"

namespace kvl {

// What loads before the program (--embed files, --patch), the program's
// segments from the image, then the bank and under-ROM data with their
// loader calls (unless --code-only).
// Appends the 65-byte routine that switches BASIC off (run through INITAD
// before the program loads over it) and its INIT segment.
void addBasicOffInit(uint16_t origin, std::vector<Segment>& segments);

std::vector<Segment> buildSegments(const Options& options, const Assembler& assembler,
                                   const MemoryImage& image, const CompileOutput& output,
                                   bool hasBankData, Diagnostics& diagnostics);

// Appends the image's contents in the range from <= address < to, one
// segment per run of used addresses.
void clipSegments(const MemoryImage& image, uint32_t from, uint32_t to,
                  std::vector<Segment>& segments);

// Writes the --data-only file to Options::output: the runtime's loader
// routines, the text it prints on a machine with too few banks, and the bank
// and under-ROM data. The file has no run or init address of its own.
// `reserved`: the ranges the layout kept free, which the scrambler's decoder
// keeps out of as well.
void writeDataOnly(const Options& options, const Assembler& assembler, const MemoryImage& image,
                   const CompileOutput& output, const std::vector<AddressRange>& reserved,
                   Diagnostics& diagnostics);

}  // namespace kvl
