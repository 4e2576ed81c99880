#include "driver/program_listing.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/source_options.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl {

namespace {

// The first occurrence of `word` (lower case) in `text`, ASCII letters
// compared without regard to case.
std::size_t findNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return std::string_view::npos;
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < word.size() && toLower(text[at + i]) == word[i]) ++i;
    if (i == word.size()) return at;
  }
  return std::string_view::npos;
}

// A REM @COMPILE line without its first --no-line-numbers: the numbered
// listing compiles without that option.
void dropNoLineNumbersOption(std::string& text) {
  bool isRem = false;
  if (!matchRemDirective(text, "@COMPILE", isRem)) return;
  const std::size_t at = findNoCase(text, "--no-line-numbers");
  if (at == std::string::npos) return;
  std::size_t end = at + std::string_view("--no-line-numbers").size();
  while (end < text.size() && isSpaceOrTab(text[end])) ++end;
  text.erase(at, end - at);
}

}  // namespace

void writeSaved(const Options& options, const SourceFile& program, Diagnostics& diagnostics) {
  if (options.save.empty()) return;
  if (program.savedProgram.empty()) {
    diagnostics.unrelatedError(
        201, SourcePos{},
        "--save needs a SAVEd program, or an XEX with one in it; this one is a "
        "listing");
    return;
  }
  std::string error;
  if (!writeFileBytes(options.save, program.savedProgram, error))
    diagnostics.unrelatedError(201, SourcePos{}, pathText(options.save) + ": cannot write it");
}

void writeList(const Options& options, const std::vector<LineRef>& lines, const Charmap* charmap,
               Diagnostics& diagnostics) {
  if (options.list.empty()) return;

  // The whole listing is built first and written in one piece, so a failed
  // write (a full disk) is reported and leaves no half-written file.
  std::string out;
  std::uint32_t number = 0;
  for (const LineRef& ref : lines) {
    ++number;
    if (!ref.file) continue;
    const SourceFile& file = *ref.file;
    std::string text =
        ref.line >= 1 && ref.line <= file.lines.size() ? file.lines[ref.line - 1] : std::string();
    if (options.noLineNumbers) {
      bool blank = true;
      for (const char c : text)
        if (!isSpaceOrTab(c)) blank = false;
      if (blank) continue;
      dropNoLineNumbersOption(text);
      text = std::to_string(number) + " " + text;
    }
    const bool atascii = file.encoding == SourceEncoding::Atascii;
    if (options.listAtascii) {
      out += atascii ? text : utf8ToAtascii(text, nullptr, charmap);
      out += '\x9B';
    } else {
      out += atascii ? atasciiToUtf8(text) : text;
      out += '\n';
    }
  }

  std::string error;
  if (!writeFileBytes(options.list, std::vector<std::uint8_t>(out.begin(), out.end()), error))
    diagnostics.unrelatedError(201, SourcePos{},
                               pathText(options.list) + ": cannot write the listing");
}

}  // namespace kvl
