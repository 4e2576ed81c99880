#pragma once
// Reading back a --lab file: one line a label, "00", a tab, its value in
// four hexadecimal digits, a tab and its name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvl::test {

// The value of the label `name` in the text of a --lab file; none when no
// line names it.
inline std::optional<std::uint32_t> labelInLabFile(std::string_view text, std::string_view name) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.size() != 8 + name.size() || !line.starts_with("00\t") || line[7] != '\t' ||
        line.substr(8) != name)
      continue;
    return static_cast<std::uint32_t>(std::stoul(std::string(line.substr(3, 4)), nullptr, 16));
  }
  return std::nullopt;
}

}  // namespace kvl::test
