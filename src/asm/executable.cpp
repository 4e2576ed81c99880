/*
 * Turns the assembled image into the final segment list and XEX file. writeExecutable builds the
 * segments, takes the memory report and size figures from them, and only then lets the scrambler
 * work on the list, so the figures describe the program itself. The file bytes are built from
 * whatever list results. Problems along the way are counted in the shared Diagnostics, and that
 * count decides whether the report is made and the file written.
 */
#include "asm/executable.h"

#include <optional>
#include <sstream>
#include <string>

#include "asm/layout.h"
#include "asm/memory_report.h"
#include "asm/scrambler.h"
#include "asm/segments.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl {

namespace {

// Where the loader starts the program and what it calls on the way.
XexStart startOf(const Assembler& assembler) {
  XexStart start;
  if (const std::optional<uint16_t> run = assembler.runAddress()) {
    start.hasRun = true;
    start.runAddress = *run;
  }
  if (const std::optional<uint16_t> init = assembler.initAddress()) {
    start.hasInit = true;
    start.initAddress = *init;
  }
  return start;
}

// What became of the program's texts (-v).
void reportTexts(const Options& options, const CompileOutput& output) {
  if (!options.verbose) return;
  // Shown only when an option moves texts out of the program, since otherwise all of them stay
  // there.
  if (options.textUnderRom || options.textInBanks > 0)
    writeStderr("texts left in the program: " + std::to_string(output.textBytesInProgram) +
                " bytes\n");
  if (options.packText)
    writeStderr("texts packed: " + std::to_string(output.packedTexts) + ", " +
                std::to_string(output.packedTextBytes) + " -> " +
                std::to_string(output.packedBytes) + " bytes with the dictionary\n");
}

// Writes the file, unless it would be empty: a file without a single
// segment is no executable any loader takes.
void writeFile(const Options& options, const std::vector<uint8_t>& xex,
               Diagnostics& diagnostics) {
  const std::string path = pathText(options.output);
  // Caught before the write, so a file already at that path is left untouched.
  if (xex.empty()) {
    diagnostics.unrelatedError(202, SourcePos{},
                               path + ": the program has no bytes to write, so nothing is written");
    return;
  }
  std::string error;
  if (!writeFileBytes(options.output, xex, error))
    diagnostics.unrelatedError(202, SourcePos{}, path + ": " + error);
}

}  // namespace

WrittenExecutable writeExecutable(const Options& options, const Assembler& assembler,
                                  const MemoryImage& image, const CompileOutput& output,
                                  const std::vector<AddressRange>& reserved, bool hasBankData,
                                  Diagnostics& diagnostics) {
  const XexStart start = startOf(assembler);
  WrittenExecutable written;
  written.segments = buildSegments(options, assembler, image, output, hasBankData, diagnostics);
  reportTexts(options, output);

  // Skipped once building the segments has counted an error; memoryReport then stays empty.
  if ((options.memory || options.memoryMap) && diagnostics.errors == 0) {
    std::ostringstream report;
    printMemoryReport(options, assembler, image, output, reserved, report);
    written.memoryReport = report.str();
  }

  // The program's size, before anything scrambles it.
  written.segmentCount = written.segments.size();
  // Sums data bytes only, so it comes out smaller than the file, which also carries headers.
  for (const Segment& segment : written.segments) written.programBytes += segment.bytes.size();

  // The scrambled list carries its own RUNAD and INITAD segments.
  XexStart fileStart = start;
  // The scrambler gets the reserved ranges merged with the program's own memory, so it knows which
  // addresses are taken. It also needs the real start addresses, hence the separate `fileStart`
  // for the file.
  written.scrambled = scrambleOutput(options, written.segments, start,
                                     occupiedMemory(reserved, assembler), diagnostics);
  // Without this, buildXex would be handed the run and init addresses a second time, next to the
  // segments that already carry them.
  if (written.scrambled) fileStart.hasRun = fileStart.hasInit = false;

  // Built even after an error, so the caller still gets the bytes; only the write below depends on
  // the error count.
  written.xex = buildXex(written.segments, fileStart);
  if (diagnostics.errors == 0) writeFile(options, written.xex, diagnostics);
  return written;
}

std::string writtenLine(const Options& options, const WrittenExecutable& written) {
  // The first figure is the finished file, scrambling included, while the segment count and
  // program bytes date from before it, so they need not add up.
  return "wrote " + pathText(options.output) + " (" + std::to_string(written.xex.size()) +
         " bytes, " + std::to_string(written.segmentCount) + " segment(s), " +
         std::to_string(written.programBytes) + " bytes of program)\n";
}

}  // namespace kvl
