#pragma once
// The entry point: words and response files, the options, and the one thing
// a run does (usage, version, --dir, starting an .xex, or a compilation).

#include <filesystem>
#include <string>

namespace kvl {

// Runs one invocation of Korvale and returns its exit status: 0 done, 1 a
// compilation with errors or a failed --dir or emulator start, 2 a
// command-line error.
int runMain(int argc, char** argv);

// The input's extension, lower case with its dot: that of the path's last
// element cut at its first ":" (".atr" for a file on a disk image such as
// games.atr:SNAKE.BAS); empty when there is none.
std::string inputExtension(const std::filesystem::path& input);

// The executable written when no -o is given: the input with the extension
// .xex; for a file on a disk image only the file's own name, so it lands in
// the current directory.
std::filesystem::path defaultOutputPath(const std::filesystem::path& input);

}  // namespace kvl
