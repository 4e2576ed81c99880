#include "driver/launch.h"

#include <cstdio>

namespace kvl {

// Disk listing, storing on an image and the emulator are not built yet;
// each fails loudly rather than doing nothing.

int runListDisk(const Options&) {
  std::fputs("Korvale: error KVL001: --dir is not built yet\n", stderr);
  return 1;
}

std::filesystem::path runStoreOnAtr(const Options&, const std::vector<uint8_t>&,
                                    Diagnostics& diagnostics) {
  diagnostics.error(99, SourcePos{}, "storing a program on a disk image (--atr) is not built yet");
  return {};
}

bool runEmulator(const Options&, const std::filesystem::path&, const std::filesystem::path&,
                 std::string& error) {
  error = "starting the emulator (--run) is not built yet";
  return false;
}

}  // namespace kvl
