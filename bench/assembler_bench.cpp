// Parses and assembles a generated source of about 340 KB in about 12,700
// lines holding about 10,000 items: routines with labels, comments, equates,
// every common addressing mode, branches and data lists.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "asm/asm_source.h"
#include "asm/assembler.h"
#include "support/source_file.h"

namespace {

// Builds the source in memory with a fixed layout, so the same text is measured on each run. Names
// carry the routine number, which keeps all labels distinct.
kvl::SourceFile generatedSource() {
  kvl::SourceFile file;
  file.number = 1;
  file.name = "generated.asm";
  auto& lines = file.lines;
  lines.push_back("; Generated benchmark source: routines that walk tables through zero page");
  lines.push_back("; pointers, with equates, comments and data lists between them.");
  for (int i = 0; i < 32; ++i)
    lines.push_back("ZP_" + std::to_string(i) + "      = " + kvl::formatHex(0x80 + 2 * i, 2) +
                    "          ; zero-page work cell " + std::to_string(i));
  lines.push_back("SCREEN    = $4000");
  lines.push_back("          ORG $2000");
  // A routine assembles to at most 42 bytes with zero-page stores: 23 of code and up to 19 of
  // text. From $2000, 605 of them end near $8342; a little more than double would pass 64 KB and
  // stop the parse with error 227.
  const int blocks = 605;
  for (int b = 0; b < blocks; ++b) {
    const std::string n = std::to_string(b);
    const std::string cell = "CELL_" + n;
    lines.push_back("");
    lines.push_back(";");
    lines.push_back("; Routine " + n + ": copies its text to the screen");
    lines.push_back("; out: Y = the length");
    lines.push_back("; uses A, Y and a pointer");
    // An equate of an equate: routine 31 takes ZP_1, so CELL_31 leads to $82.
    lines.push_back(cell + "    = ZP_" + std::to_string(b % 30));
    // TABLE_ is defined below the code, so both halves of its address are forward references.
    lines.push_back("ROUT_" + n + "    LDA #<TABLE_" + n);
    lines.push_back("          STA " + cell);
    lines.push_back("          LDA #>TABLE_" + n);
    lines.push_back("          STA " + cell + "+1");
    lines.push_back("          LDY #0                ; from the first byte");
    lines.push_back("LOOP_" + n + "    LDA (" + cell + "),Y");
    lines.push_back("          BEQ DONE_" + n + "            ; a zero ends the text");
    lines.push_back("          STA SCREEN+" + std::to_string(b % 200) +
                    ",Y        ; onto the screen");
    lines.push_back("          INY");
    lines.push_back("          BNE LOOP_" + n);
    // Routine 0 has no routine before it and ends in RTS; the others jump back to their
    // predecessor.
    lines.push_back("DONE_" + n + "    " + (b > 0 ? "JMP ROUT_" + std::to_string(b - 1) : "RTS"));
    lines.push_back("");
    lines.push_back("; the text of routine " + n + ", ended by a zero byte");
    lines.push_back("TABLE_" + n + "   .BYTE \"ROUTINE NUMBER " + n + "\",0");
    lines.push_back("");
  }
  lines.push_back("          RUN ROUT_0");
  return file;
}

void BM_AssembleSource(benchmark::State& state) {
  const kvl::SourceFile file = generatedSource();
  size_t bytes = 0;
  // The extra byte counts the line end, which the stored lines lack.
  for (const std::string& l : file.lines) bytes += l.size() + 1;
  size_t items = 0;
  for (auto _ : state) {
    // Diagnostics and assembler are new for each pass, so no labels or error counts carry over
    // from the pass before.
    kvl::Diagnostics diagnostics;
    diagnostics.sink =
        std::getenv("KVL_BENCH_VERBOSE") ? kvl::DiagnosticSink(kvl::printToStderr) : nullptr;
    kvl::Assembler assembler(diagnostics);
    kvl::assembleSource(file, assembler, diagnostics);
    auto image = std::make_unique<kvl::MemoryImage>();
    const bool ok = assembler.assemble(*image);
    // Parse errors show in the error count and assembly failures in the result, so both are
    // tested.
    if (!ok || diagnostics.errors != 0)
      state.SkipWithError("the generated source did not assemble");
    items = assembler.items().size();
    benchmark::DoNotOptimize(image->bytes.data());
  }
  state.counters["lines"] = static_cast<double>(file.lines.size());
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["items"] = static_cast<double>(items);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_AssembleSource)->Unit(benchmark::kMillisecond);

}  // namespace
