#include "driver/response_files.h"

#include <filesystem>
#include <optional>

#include "support/files.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl {
std::vector<std::string> splitResponseFile(std::string_view content) {
  if (content.size() >= 3 && content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool hasWord = false;
  bool atLineStart = true;
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (atLineStart && !quoted && c == '#') {
      while (i < content.size() && content[i] != '\n') ++i;
      continue;  // the line feed went with the comment; still at line start
    }
    if (c == '"') {
      quoted = !quoted;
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
      atLineStart = c == '\n' || (atLineStart && !pending);
    }
  }
  if (hasWord) words.push_back(word);
  return words;
}

bool expandResponseFiles(const std::vector<std::string>& words, std::vector<std::string>& out,
                         std::string& error) {
  out.clear();
  for (const std::string& word : words) {
    if (word.size() < 2 || word[0] != '@') {
      out.push_back(word);
      continue;
    }
    const std::string path = word.substr(1);
    std::string readError;
    const std::optional<std::vector<uint8_t>> bytes =
        readFileBytes(pathFromText(path), readError);
    if (!bytes) {
      error = "cannot read response file '" + path + "'";
      return false;
    }
    const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    for (std::string& inner : splitResponseFile(content)) out.push_back(std::move(inner));
  }
  return true;
}

}  // namespace kvl
