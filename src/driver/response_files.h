#pragma once
// @FILE response files: more command-line words read from a file.

#include <string>
#include <string_view>
#include <vector>

namespace kvl {

// The words of a response file's content: blanks and line ends separate
// words, double quotes group them ("" is an empty word), a "#" at the start
// of a line makes that line a comment. A leading UTF-8 byte-order mark is
// dropped. There is no escape character.
std::vector<std::string> splitResponseFile(std::string_view content);

// Replaces every word "@PATH" (two bytes or more) by the words of that file,
// once: words read from a file are not expanded again. Fails with
// "cannot read response file 'PATH'" when a file cannot be read.
bool expandResponseFiles(const std::vector<std::string>& words, std::vector<std::string>& out,
                         std::string& error);

}  // namespace kvl
