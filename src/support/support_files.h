#pragma once
// The search for the files Korvale uses but does not carry: the Atari OS ROM
// images, the DOS template disks and the atari800 emulator. They may lie in
// the current directory, beside the program, or up to four directories above
// either.

#include <filesystem>
#include <optional>
#include <vector>

namespace kvl {

// The first candidate that exists (a file, a directory or a link), looked up
// relative to the current directory and its four nearest parents, then to
// the directory of the running program and its four nearest parents. At each
// directory the candidates are tried in their order, so the nearest
// directory wins over the order of the candidates.
// `searched`, when given, gets the directories looked in, in their order,
// each once.
std::optional<std::filesystem::path> findSupportFile(const std::vector<std::filesystem::path>& candidates,
                                                     std::vector<std::filesystem::path>* searched = nullptr);

// The OS ROM image for the simulator: atari800/ATARIXL.ROM, ATARIXL.ROM or
// atari800/atariosa.rom, and only when none of them is found the AltirraOS
// image altirraos-xl.rom or external/roms/altirra/altirraos-xl.rom.
std::optional<std::filesystem::path> findOsRom();

}  // namespace kvl
