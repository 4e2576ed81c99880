#pragma once
// The code of a parsed BASIC program: the runtime text in front of it, the
// code generator's start-up code, byte code and tables, and at -O1 and -O2
// the peephole pass and the leaving out of runtime routines nothing reaches.

#include "asm/assembler.h"
#include "basic/input_files.h"
#include "basic/parse_tree.h"
#include "support/compile_result.h"
#include "support/diagnostics.h"
#include "support/options.h"

namespace kvl {

// Appends to the assembler an ORG at --origin, the runtime text (registered
// as "runtime.asm") and the program's code; what the layout needs of it
// comes back.
CompileOutput generateProgram(const Options& options, const Program& program, InputFiles& inputs,
                              Assembler& assembler, Diagnostics& diagnostics);

}  // namespace kvl
