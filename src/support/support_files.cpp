/*
 * Finds a file by climbing the directory tree, first from the current directory and then, if that
 * gave nothing, from the directory of the running program. One helper makes both climbs and
 * returns at the first hit; the file itself is not opened.
 */
#include "support/support_files.h"

#include <algorithm>
#include <system_error>

#include "support/platform.h"

namespace kvl {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path> searchFrom(fs::path directory, const std::vector<fs::path>& candidates,
                                   std::vector<fs::path>* searched) {
  for (int level = 0; level < 5; ++level) {
    if (searched && std::find(searched->begin(), searched->end(), directory) == searched->end())
      searched->push_back(directory);
    for (const fs::path& candidate : candidates) {
      // Candidates are written with '/'; a path shown to the user has the
      // system's own separator throughout.
      fs::path path = directory / candidate;
      path.make_preferred();
      std::error_code ec;
      // The entry itself is tested, not what it points to, so a link whose target is gone still
      // counts as found.
      if (fs::exists(fs::symlink_status(path, ec))) return path;
    }
    const fs::path parent = directory.parent_path();
    if (parent.empty() || parent == directory) break;
    directory = parent;
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> findSupportFile(const std::vector<fs::path>& candidates,
                                        std::vector<fs::path>* searched) {
  std::error_code ec;
  const fs::path current = fs::current_path(ec);
  if (!ec && !current.empty())
    if (auto found = searchFrom(current, candidates, searched)) return found;
  if (const std::optional<fs::path> program = platform::runningProgramDirectory())
    if (auto found = searchFrom(*program, candidates, searched)) return found;
  return std::nullopt;
}

std::optional<fs::path> findOsRom() {
  // Two searches, not one list: in a single search an AltirraOS image in a near directory would
  // win over an Atari ROM further up.
  if (auto rom = findSupportFile({"atari800/ATARIXL.ROM", "ATARIXL.ROM", "atari800/atariosa.rom"})) return rom;
  return findSupportFile({"altirraos-xl.rom", "external/roms/altirra/altirraos-xl.rom"});
}

}  // namespace kvl
