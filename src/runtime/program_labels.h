#pragma once
// The labels of a program that the steps after its generation read
// (ProgramLabels), found under the names the runtime and the code
// generator give them: the heap, the image's end, the player/missile
// block, the bank loader and its message, the runtime's end. Assembler
// source that names the same labels is laid out and checked as a compiled
// program is.

#include "asm/assembler.h"
#include "support/compile_result.h"

namespace kvl {

// Each label of ProgramLabels that the assembler holds under its name; -1
// for the others. No label is made.
ProgramLabels programLabelsByName(const Assembler& assembler);

}  // namespace kvl
