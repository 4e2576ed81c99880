#include "asm/executable.h"

#include <optional>
#include <string>

#include "asm/segments.h"
#include "asm/xex.h"
#include "driver/launch.h"
#include "sim/run.h"
#include "support/files.h"
#include "support/text.h"

namespace kvl {

void writeExecutable(const Options& options, const Assembler& assembler, const MemoryImage& image,
                     const CompileOutput& output, const std::vector<AddressRange>&,
                     bool hasBankData, CompileResult& result, Diagnostics& diagnostics) {
  // 1. Where the loader starts the program and what it calls on the way.
  XexStart start;
  if (const std::optional<uint16_t> run = assembler.runAddress()) {
    start.hasRun = true;
    start.runAddress = *run;
  }
  if (const std::optional<uint16_t> init = assembler.initAddress()) {
    start.hasInit = true;
    start.initAddress = *init;
  }

  // 2. The segments in load order.
  std::vector<Segment> segments =
      buildSegments(options, assembler, image, output, hasBankData, diagnostics);

  // 3. What became of the program's texts.
  if (options.verbose) {
    if (options.textUnderRom || options.textInBanks > 0)
      writeStderr("texts left in the program: " + std::to_string(output.textBytesInProgram) +
                  " bytes\n");
    if (options.packText)
      writeStderr("texts packed: " + std::to_string(output.packedTexts) + ", " +
                  std::to_string(output.packedTextBytes) + " -> " +
                  std::to_string(output.packedBytes) + " bytes with the dictionary\n");
  }

  // 4. The memory report.
  if ((options.memory || options.memoryMap) && diagnostics.errors == 0)
    diagnostics.error(99, SourcePos{}, "the memory report (--memory, --memory-map) is not built yet");

  // 5. The program's size, before anything scrambles it.
  const size_t segmentCount = segments.size();
  size_t programBytes = 0;
  for (const Segment& segment : segments) programBytes += segment.bytes.size();

  // 6. Scrambling.
  if (options.scramble)
    diagnostics.error(99, SourcePos{}, "scrambling the executable (--scramble) is not built yet");

  // 7. The file.
  const std::vector<uint8_t> xex = buildXex(segments, start);

  // 8. Written to -o, then stored on the disk image.
  if (diagnostics.errors == 0) {
    std::string error;
    if (!writeFileBytes(options.output, xex, error)) {
      diagnostics.error(202, SourcePos{}, options.output.string() + ": " + error);
    } else if (!options.atr.empty()) {
      result.runTarget = runStoreOnAtr(options, xex, diagnostics);
    }
  }

  // 9. What was written.
  if (options.verbose && diagnostics.errors == 0)
    writeStderr("wrote " + options.output.string() + " (" + std::to_string(xex.size()) +
                " bytes, " + std::to_string(segmentCount) + " segment(s), " +
                std::to_string(programBytes) + " bytes of program)\n");

  // 10. The simulator runs the segments themselves, not the file.
  if (options.sim && diagnostics.errors == 0)
    runInSimulator(options, assembler, segments, result, diagnostics);
}

}  // namespace kvl
