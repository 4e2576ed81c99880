// What the tests take from ../shared.

#include "helpers/shared_files.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace kvl::test {
namespace fs = std::filesystem;

fs::path sharedDir() {
  // A variable that is set but empty counts as unset, and the folder built in through the macro is
  // used.
  if (const char* named = std::getenv("KVL_SHARED_DIR"); named && *named) return fs::path(named);
  return fs::path(KVL_SHARED_DIR);
}

fs::path sharedRom() {
  const fs::path rom = sharedDir() / kSharedRomPath;
  std::error_code ec;
  // With the error code exists() does not throw; a failed look counts as absent.
  return fs::exists(rom, ec) ? rom : fs::path();
}

fs::path sharedOracle() { return sharedDir() / "oracle"; }

fs::path sharedEmulatorScript() { return sharedDir() / "tools" / "atari800" / "run_xex.sh"; }

bool sharedRequired() {
  const char* ci = std::getenv("CI");
  // Only the exact text counts: "1" or "TRUE" does not.
  return ci && std::string_view(ci) == "true";
}

}  // namespace kvl::test
