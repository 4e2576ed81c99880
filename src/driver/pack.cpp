/*
 * Runs the --pack and --unpack modes: reads the input file whole, converts it in memory and writes
 * the result to the output file. Every failure is reported through Diagnostics and ends the run
 * early, so nothing is written unless the conversion succeeded.
 */
#include "driver/pack.h"

#include <optional>
#include <string>
#include <vector>

#include "asm/packed_data.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl {

// When options.pack is not set the function unpacks, so it expects a caller that has seen one of
// the two. Error 201 stands for reading, 202 for writing and 200 for the rest.
void packOrUnpack(const Options& options, Diagnostics& diagnostics) {
  const SourcePos nowhere{};
  if (options.pack && options.unpack) {
    diagnostics.unrelatedError(200, nowhere, "--pack and --unpack: one of the two");
    return;
  }
  const std::string what = options.pack ? "--pack" : "--unpack";
  // The driver's default output name does not count: the file to write must
  // be named.
  if (!options.given.count("-o") && !options.given.count("--output")) {
    diagnostics.unrelatedError(200, nowhere, what + " needs -o with the file to write");
    return;
  }
  const std::string input = pathText(options.input);
  std::string error;
  const std::optional<std::vector<uint8_t>> bytes = readFileBytes(options.input, error);
  if (!bytes) {
    diagnostics.unrelatedError(201, nowhere, error);
    return;
  }
  const std::optional<std::vector<uint8_t>> result =
      options.pack ? packData(*bytes, error) : unpackData(*bytes, error);
  if (!result) {
    diagnostics.unrelatedError(200, nowhere, input + ": " + error);
    return;
  }
  const std::string output = pathText(options.output);
  if (!writeFileBytes(options.output, *result, error)) {
    diagnostics.unrelatedError(202, nowhere, output + ": " + error);
    return;
  }
  if (!options.verbose) return;
  std::string line = (options.pack ? "packed " : "unpacked ") + input + ": " +
                     std::to_string(bytes->size()) + " -> " + std::to_string(result->size()) +
                     " bytes";
  // Only packed data starts with the byte that tells the two forms apart, so it is not looked at
  // after unpacking.
  if (options.pack)
    line += (*result)[0] == kPackedZx02 ? " (ZX02)" : " (stored: ZX02 is no shorter)";
  writeStderr(line + "\n");
}

}  // namespace kvl
