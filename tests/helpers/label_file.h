#pragma once
// Reading back a --lab file: two heading lines, "mads 2.1.0 (Korvale)" and
// "Label table:", then one line a label: "00" (the bank), a tab, its value
// in four capital hexadecimal digits, a tab and its name (no blanks, no
// control characters). Every line ends in LF.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kvl::test {

// The labels of the file by name. None, with `error` naming the line, when
// the text is not such a file: a heading missing, a line of another form, a
// name written twice, the last line without its LF.
std::optional<std::map<std::string, std::uint16_t>> readLabFile(std::string_view text,
                                                                std::string& error);

// The value of the label `name` in the text of a --lab file; none when no
// line names it or the text is not such a file.
std::optional<std::uint32_t> labelInLabFile(std::string_view text, std::string_view name);

}  // namespace kvl::test
