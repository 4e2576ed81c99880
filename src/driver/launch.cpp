#include "driver/launch.h"

#include "sim/emulator.h"
#include "support/text.h"

namespace kvl {

// Disk listing and storing on an image are not built yet; each fails loudly
// rather than doing nothing.

int runListDisk(const Options&) {
  writeStderr("Korvale: error KVL001: --dir is not built yet\n");
  return 1;
}

std::filesystem::path runStoreOnAtr(const Options&, const std::vector<uint8_t>&,
                                    Diagnostics& diagnostics) {
  diagnostics.error(99, SourcePos{}, "storing a program on a disk image (--atr) is not built yet");
  return {};
}

bool runEmulator(const Options& options, const std::filesystem::path& program,
                 const std::filesystem::path& image, std::string& error) {
  return startEmulator(options, program, image, error);
}

}  // namespace kvl
