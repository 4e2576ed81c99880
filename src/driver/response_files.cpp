/*
 * Turns a command line holding @PATH words into a flat word list. The expander walks the words in
 * order, reads each named file whole and hands its bytes to the splitter, a single-pass scanner
 * that keeps no state between calls. The first failure stops the expansion, leaving the words
 * gathered so far in the output.
 */
#include "driver/response_files.h"

#include <filesystem>
#include <optional>

#include "support/files.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl {
ResponseFileWords splitResponseFile(std::string_view content) {
  if (content.size() >= 3 && content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  ResponseFileWords result;
  std::vector<std::string>& words = result.words;
  std::string word;
  bool quoted = false;
  // Kept apart from `word` being empty, so that "" still yields a word; quotes may also open
  // mid-word: a"b c"d gives ab cd.
  bool hasWord = false;
  bool atLineStart = true;
  std::size_t line = 1;
  std::size_t quoteLine = 0;  // where the open quote stands
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (atLineStart && !quoted && c == '#') {
      while (i < content.size() && content[i] != '\n') ++i;
      ++line;
      continue;  // the line feed went with the comment; still at line start
    }
    if (c == '\n') ++line;
    if (c == '"') {
      quoted = !quoted;
      quoteLine = line;
      hasWord = true;
      atLineStart = false;
    } else if (quoted || !isAsciiSpace(c)) {
      word += c;
      hasWord = true;
      atLineStart = c == '\n';
    } else {
      const bool pending = hasWord;
      if (hasWord) words.push_back(word);
      word.clear();
      hasWord = false;
      // Leading blanks keep the line start, so an indented # opens a comment, while in "a #b" the
      // # belongs to a word.
      atLineStart = c == '\n' || (atLineStart && !pending);
    }
  }
  if (hasWord) words.push_back(word);
  if (quoted) result.unclosedQuoteLine = quoteLine;
  return result;
}

bool expandResponseFiles(const std::vector<std::string>& words, std::vector<std::string>& out,
                         std::vector<std::filesystem::path>& filesRead, std::string& error) {
  // Cleared before `words` is read, so the two must not be the same vector.
  out.clear();
  filesRead.clear();
  for (const std::string& word : words) {
    if (word.size() < 2 || word[0] != '@') {
      out.push_back(word);
      continue;
    }
    const std::string path = word.substr(1);
    // Recorded before the read, so after a failed read the last entry is the file that failed.
    filesRead.push_back(pathFromText(path));
    std::string readError;
    const std::optional<std::vector<uint8_t>> bytes = readFileBytes(filesRead.back(), readError);
    if (!bytes) {
      error = "cannot read response file '" + path + "'";
      return false;
    }
    const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    ResponseFileWords split = splitResponseFile(content);
    if (split.unclosedQuoteLine != 0) {
      error = "response file '" + path + "', line " + std::to_string(split.unclosedQuoteLine) +
              ": the double quote has no closing quote";
      return false;
    }
    for (std::string& inner : split.words) out.push_back(std::move(inner));
  }
  return true;
}

}  // namespace kvl
