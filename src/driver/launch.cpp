/*
 * Passes the driver's requests to list a disk image, store an executable on one or start the
 * emulator straight on to the output and sim code, with arguments and results unchanged.
 */
#include "driver/launch.h"

#include "output/list_disk.h"
#include "output/store_on_atr.h"
#include "sim/emulator.h"

namespace kvl {

int runListDisk(const Options& options) { return output::listDisk(options.dir); }

std::filesystem::path runStoreOnAtr(const Options& options, const std::vector<uint8_t>& bytes,
                                    Diagnostics& diagnostics) {
  return output::storeOnAtr(options, bytes, diagnostics);
}

bool runEmulator(const Options& options, const std::filesystem::path& program,
                 const std::filesystem::path& image, std::string& error) {
  return startEmulator(options, program, image, error);
}

}  // namespace kvl
