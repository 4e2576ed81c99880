// The code of a parsed BASIC program, from the runtime text to the tables.

#include "driver/generate_program.h"

#include <algorithm>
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

size_t lineEndCount(std::string_view text) {
  return static_cast<size_t>(std::ranges::count(text, '\n'));
}

// Room for about all the items of the compilation before the first is
// appended, so that the list is seldom moved while it grows: about one a
// line of the runtime texts and what the code generator expects to add.
void reserveItems(std::string_view runtime, std::string_view intRuntime, const Program& program,
                  Assembler& assembler) {
  assembler.reserveItems(assembler.itemCount() + 2 + lineEndCount(runtime) +
                         lineEndCount(intRuntime) + expectedCodeItems(program));
}

}  // namespace

CompileOutput generateProgram(const Options& options, const Program& program, InputFiles& inputs,
                              Assembler& assembler, Diagnostics& diagnostics) {
  const std::string intRuntime = options.intMode ? buildIntRuntime() : std::string();
  reserveItems(runtimeText(), intRuntime, program, assembler);
  assembler.org(options.origin, SourcePos{});
  assembleText(runtimeText(), "runtime.asm", inputs, assembler, diagnostics);
  if (options.intMode) assembleText(intRuntime, "runtime_int.asm", inputs, assembler, diagnostics);
  size_t runtimeItems = assembler.itemCount();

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
    const int changes = assembler.peephole(&runtimeItems);
    const uint32_t leftOut = assembler.leaveOutUnreachable(runtimeItems);
    if (options.verbose)
      writeStderr("peephole: " + std::to_string(changes) + " change(s); runtime: " +
                  std::to_string(leftOut) + " byte(s) left out\n");
  }
  return output;
}

}  // namespace kvl
