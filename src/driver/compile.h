#pragma once
// One compilation, from an Options to the written outputs.

#include <optional>
#include <vector>

#include "basic/input_files.h"
#include "support/compile_result.h"
#include "support/diagnostics.h"
#include "support/options.h"

namespace kvl {

class Assembler;
struct Charmap;

// Runs one compilation on its own copy of the options. Diagnostics go to the
// sink when one is given (an empty function prints nothing), else to standard
// error as they are reported. Never throws CompilationAborted.
CompileResult compile(const Options& options, std::optional<DiagnosticSink> sink = std::nullopt);

// Everything after the program is loaded and its options applied: the
// charmap, INCLUDE, --save and --list, the assembly or the BASIC compilation,
// the layout, the checks, the text outputs and the executable. False when it
// stopped before the program was compiled (a --charmap problem, errors in the
// INCLUDE expansion, an output that names an INCLUDE file).
bool compileProgram(const Options& options, const SourceFile& program, InputFiles& inputs,
                    CompileResult& result, Diagnostics& diagnostics);

// The BASIC branch: the parse, then the runtime, the code generator and the
// optimisation passes.
CompileOutput compileBasic(const Options& options, const SourceFile& program,
                           const std::vector<LineRef>& lines, const Charmap* charmap,
                           InputFiles& inputs, Assembler& assembler, Diagnostics& diagnostics);

// Refuses, with error 202 for each, every output that would overwrite the
// input (for a file on a disk image: the image), a file the compilation reads
// (--charmap, --embed, --file, --atr, --dos, --rom, --sim-input) or another
// output. True when an error was reported and the compilation must stop.
bool checkOutputsAgainstInput(const Options& options, Diagnostics& diagnostics);

// The same for the files that INCLUDE brought in (every registered file but
// the program). True when an error was reported.
bool checkOutputsAgainstIncludes(const Options& options, const InputFiles& inputs,
                                 const SourceFile& program, Diagnostics& diagnostics);

}  // namespace kvl
