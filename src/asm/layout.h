#pragma once
// Laying a compiled BASIC program out in Atari memory: the ranges it must keep
// out of (--reserve, the BASIC screen, --embed files at an address), moving
// the movable data tables past those ranges by inserting origins at the split
// points the code generator left, choosing where the heap goes so that it
// gets the larger free area, and fixing the heap's end.

#include <vector>

#include "asm/assembler.h"
#include "support/compile_result.h"
#include "support/diagnostics.h"
#include "support/options.h"

namespace kvl {

// The ranges the program keeps out of, in this order: --reserve as given,
// $9C00-$9FFF with --basic-screen, then every --embed file with an address
// below $C000 outside the banks (files that are missing or empty are skipped;
// loading them reports that).
std::vector<AddressRange> reservedRanges(const Options& options);

// The ranges joined where they overlap or touch, in address order: one
// range for each stretch of memory they keep free together, so that a place
// chosen behind one lies behind the whole stretch and never inside a range
// that begins within the one it stepped over.
std::vector<AddressRange> mergedRanges(std::vector<AddressRange> ranges);

// The memory the program's items take after an assembly, whether the
// executable loads it or not (the runtime's .DS tables, the player-missile
// block, what alignment leaves), as merged ranges.
std::vector<AddressRange> programMemory(const Assembler& assembler);

// The memory nothing else may be put into once the program is laid out (the
// scrambler's decoder): the reserved ranges and the program's own memory,
// merged.
std::vector<AddressRange> occupiedMemory(const std::vector<AddressRange>& reserved,
                                         const Assembler& assembler);

// The whole layout: moves blocks past the reserved ranges, places the heap and
// turns its end (ProgramLabels::heapTop) into a constant. Does nothing for
// assembler source, after an error, or without reserved ranges. Failures are
// reported through the Diagnostics only.
void layoutProgram(const Options& options, const std::vector<AddressRange>& reserved,
                   const ProgramLabels& labels, Assembler& assembler, Diagnostics& diagnostics);

// Moves one block per pass behind the first reserved range it meets, until
// none meets one. False after an error (error 227, or an error of assembly).
bool layoutAroundReserve(Assembler& assembler, const std::vector<AddressRange>& reserved,
                         uint16_t origin, Diagnostics& diagnostics);

// Moves the heap, or the tables just before it, so that the heap gets the
// larger free area around the first reserved range above it (the ranges
// merged first). `scratch` holds a successful assembly of the list on entry
// and is reassembled into after a change.
void placeHeap(const Options& options, const std::vector<AddressRange>& reserved,
               const ProgramLabels& labels, Assembler& assembler, MemoryImage& scratch);

}  // namespace kvl
