// Reading back a --lab file, with the rules of the form the assembler writes.

#include "helpers/label_file.h"

#include <array>
#include <utility>

#include "support/text.h"

namespace kvl::test {

namespace {

// Parses the text of a label file strictly and looks up single labels in it. readLabFile takes the
// lines in order, holds the first ones against kHeading and passes the rest to labelLine, which
// yields a value and a name. The first fault ends the reading with a message and no map, so a
// caller never gets part of the labels. labelInLabFile builds on it and drops the message.
constexpr std::array<std::string_view, 2> kHeading = {"mads 2.1.0 (Korvale)", "Label table:"};
constexpr std::string_view kBank = "00\t";
constexpr std::size_t kDigits = 4;

bool isCapitalHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F'); }

// The value and name of one label line; none when it has another form.
std::optional<std::pair<std::uint16_t, std::string_view>> labelLine(std::string_view line) {
  // The name starts at 3 + 4 + 1 = 8, with the second tab at 7; a line of 8 characters or fewer
  // has no name and is refused.
  const std::size_t nameAt = kBank.size() + kDigits + 1;
  if (line.size() <= nameAt || !line.starts_with(kBank) || line[nameAt - 1] != '\t')
    return std::nullopt;
  std::uint16_t value = 0;
  for (const char c : line.substr(kBank.size(), kDigits)) {
    if (!isCapitalHexDigit(c)) return std::nullopt;
    // Four digits cannot overflow 16 bits: FFFF gives 65535.
    value = static_cast<std::uint16_t>(value * 16 + hexDigitValue(c));
  }
  // A name has no blank or control character (a tab, a CR of a CR LF).
  const std::string_view name = line.substr(nameAt);
  for (const char c : name)
    if (static_cast<unsigned char>(c) <= ' ' || c == '\x7F') return std::nullopt;
  return std::pair{value, name};
}

}  // namespace

std::optional<std::map<std::string, std::uint16_t>> readLabFile(std::string_view text,
                                                                std::string& error) {
  std::map<std::string, std::uint16_t> labels;
  LineReader lines(text, LineEnds::Lf);
  int number = 0;
  for (std::string_view line; lines.next(line);) {
    const std::string where = "line " + std::to_string(++number) + " '" + std::string(line) + "'";
    if (number <= static_cast<int>(kHeading.size())) {
      if (line != kHeading[number - 1]) {
        error = where + " is not the heading '" + std::string(kHeading[number - 1]) + "'";
        return std::nullopt;
      }
      continue;
    }
    const auto label = labelLine(line);
    if (!label) {
      error = where + " is not 00<tab>XXXX<tab>NAME";
      return std::nullopt;
    }
    // emplace leaves an existing entry alone and reports false, which is how a repeated name
    // shows.
    if (!labels.emplace(label->second, label->first).second) {
      error = where + " names a label again";
      return std::nullopt;
    }
  }
  // Reached with a short text, such as an empty one, where the loop met no wrong line.
  if (number < static_cast<int>(kHeading.size())) {
    error = "the heading is missing";
    return std::nullopt;
  }
  if (!text.ends_with('\n')) {
    error = "the last line has no line end";
    return std::nullopt;
  }
  return labels;
}

std::optional<std::uint32_t> labelInLabFile(std::string_view text, std::string_view name) {
  std::string error;
  const auto labels = readLabFile(text, error);
  // A fault anywhere in the text gives none, even when a good line names the label.
  if (!labels) return std::nullopt;
  const auto found = labels->find(std::string(name));
  if (found == labels->end()) return std::nullopt;
  return found->second;
}

}  // namespace kvl::test
