#pragma once
// The checks that run once a compiled program has been assembled: whether it
// fits below the top of memory, whether the routines that switch the
// extended-memory window lie below that window, and the warning for a program
// that moves the top of memory itself (POKE 106).

#include <cstdint>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "support/compile_result.h"
#include "support/diagnostics.h"
#include "support/options.h"

namespace kvl {

// One label of the assembler that has a value.
struct LabelTableEntry {
  int32_t value = 0;
  std::string name;
};

// Every label that has a value, in creation order, with its value as the
// label file gives it (the low 16 bits).
std::vector<LabelTableEntry> readLabelTable(const Assembler& assembler);

// The text of error 227 for a compiled program that reaches `reach` (the
// address after its last byte) above `ramtop`, with the hint about --origin
// when the origin is above $0700.
std::string memoryTopText(int64_t reach, uint16_t ramtop, uint16_t origin);

// The text of error 227 for assembler source that reaches `reach` past $FFFF.
std::string addressSpaceText(int64_t reach);

// The text of error 227 for assembler source whose code reaches `reach`
// past $FFFF while it is read, where reading stops.
std::string addressSpaceFullText(int64_t reach);

// Error 227 when the heap (ProgramLabels::heap) starts above Options::ramtop,
// or, without --basic-screen, above $BC20 where the OS puts the GRAPHICS 0
// screen.
void checkMemoryTop(const Options& options, const Assembler& assembler,
                    const ProgramLabels& labels, Diagnostics& diagnostics);

// Error 227 when the extended-memory routines reach $4000 or above: the
// labels of their names, and the end of their sections
// (ProgramLabels::xmRoutinesEnd).
void checkXmRoutines(const Assembler& assembler, const ProgramLabels& labels,
                     Diagnostics& diagnostics);

// Warning 230 for a program that POKEs 106, naming where the program ends.
void warnPoke106(const Assembler& assembler, const ProgramLabels& labels,
                 Diagnostics& diagnostics);

}  // namespace kvl
