#pragma once
// @FILE response files: more command-line words read from a file.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kvl {

// The words of a response file's content, and the line of a double quote
// left open (from 1; 0 when every quote is closed).
struct ResponseFileWords {
  std::vector<std::string> words;
  std::size_t unclosedQuoteLine = 0;
};

// The words of a response file's content: blanks and line ends separate
// words, double quotes group them ("" is an empty word), a "#" at the start
// of a line makes that line a comment. A leading UTF-8 byte-order mark is
// dropped. There is no escape character.
ResponseFileWords splitResponseFile(std::string_view content);

// Replaces every word "@PATH" (two bytes or more) by the words of that file,
// once: words read from a file are not expanded again. `filesRead` gets the
// path of each file read, in order. Fails with
// "cannot read response file 'PATH'" when a file cannot be read, and with
// "response file 'PATH', line N: the double quote has no closing quote"
// when a quote is left open (its words would run to the end of the file).
bool expandResponseFiles(const std::vector<std::string>& words, std::vector<std::string>& out,
                         std::vector<std::filesystem::path>& filesRead, std::string& error);

}  // namespace kvl
