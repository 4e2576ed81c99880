// The code of a parsed BASIC program, from the runtime text to the tables.

#include "driver/generate_program.h"

#include <string>
#include <utility>

#include "asm/asm_source.h"
#include "codegen/code_generator.h"
#include "runtime/int_runtime.h"
#include "runtime/runtime_text.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl {

namespace {

void assembleText(std::string_view text, const char* name, InputFiles& inputs,
                  Assembler& assembler, Diagnostics& diagnostics) {
  // The file is registered for its name in messages; its lines are read
  // straight from the text, which outlives their assembly, rather than
  // copied one string a line.
  SourceText noLines;
  noLines.byteCount = text.size();
  const SourceFile* file = inputs.addFile(pathFromText(name), name, std::move(noLines), SourcePos{});
  assembleSourceText(text, static_cast<int>(file->number), assembler, diagnostics);
}

}  // namespace

CompileOutput generateProgram(const Options& options, const Program& program, InputFiles& inputs,
                              Assembler& assembler, Diagnostics& diagnostics) {
  assembler.org(options.origin, SourcePos{});
  assembleText(runtimeText(), "runtime.asm", inputs, assembler, diagnostics);
  if (options.intMode)
    assembleText(buildIntRuntime(), "runtime_int.asm", inputs, assembler, diagnostics);
  const size_t runtimeItems = assembler.itemCount();

  CodeGenerator generator(assembler, diagnostics, options);
  generator.generate(program);

  CompileOutput output;
  output.labels = generator.programLabels();
  output.movesMemTop = generator.movesMemTop();
  output.bankData = generator.bankData();
  output.textBytesInProgram = generator.textBytesLeftInProgram();
  output.packedTexts = generator.packedTextCount();
  output.packedTextBytes = generator.packedTextBytesBefore();
  output.packedBytes = generator.packedTextBytesAfter();

  if (diagnostics.errors == 0 && options.optimizeLevel >= 1) {
    const int changes = assembler.peephole();
    const uint32_t leftOut = assembler.leaveOutUnreachable(runtimeItems);
    if (options.verbose)
      writeStderr("peephole: " + std::to_string(changes) + " change(s); runtime: " +
                  std::to_string(leftOut) + " byte(s) left out\n");
  }
  return output;
}

}  // namespace kvl
