#pragma once
// The last step of the assembler's side of a compilation that makes a
// program: the segments and the XEX written to -o. The pipeline then stores
// the file on the --atr disk image and runs the segments with --sim.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/scrambler.h"
#include "asm/xex.h"
#include "support/compile_result.h"
#include "support/diagnostics.h"
#include "support/options.h"

namespace kvl {

// What the executable writer hands on: the segments as written (scrambled
// ones included), what the scrambler reports, the file's bytes, and the
// program's size before anything scrambled it.
struct WrittenExecutable {
  std::vector<Segment> segments;
  std::optional<ScrambleResult> scrambled;
  std::vector<uint8_t> xex;
  size_t segmentCount = 0;
  size_t programBytes = 0;
  std::string memoryReport;  // --memory and --memory-map, empty without them
};

// Builds the segment list and the XEX from the assembled image and writes it
// to Options::output. Only called while no error has been counted; the file
// was written when none has been counted afterwards. A program with nothing
// to load (no segment, no run or init address) is error 202, and nothing is
// written.
WrittenExecutable writeExecutable(const Options& options, const Assembler& assembler,
                                  const MemoryImage& image, const CompileOutput& output,
                                  const std::vector<AddressRange>& reserved, bool hasBankData,
                                  Diagnostics& diagnostics);

// The -v line about the written file: "wrote PATH (X bytes, S segment(s),
// P bytes of program)" and a line end.
std::string writtenLine(const Options& options, const WrittenExecutable& written);

}  // namespace kvl
