#include "support/paths.h"

#include <type_traits>

namespace kvl {
namespace fs = std::filesystem;

fs::path pathFromText(std::string_view text) {
  try {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
  } catch (const fs::filesystem_error&) {
    // Not UTF-8 (a name in a REM @COMPILE line of an ATASCII listing), on a
    // system whose paths are UTF-16: no file has that name, so any path the
    // bytes make will do; the narrow conversion never fails.
    return fs::path(text.begin(), text.end());
  }
}

std::string pathText(const fs::path& path) {
  try {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  } catch (const fs::filesystem_error&) {
    // A UTF-16 name with a lone surrogate: shown with '?' for what is not
    // ASCII.
    std::string text;
    for (const auto unit : path.native()) {
      const auto code = static_cast<std::make_unsigned_t<std::decay_t<decltype(unit)>>>(unit);
      text += code > 0 && code < 0x80 ? static_cast<char>(code) : '?';
    }
    return text;
  }
}

std::size_t lastElementStart(std::string_view text) {
  for (std::size_t i = text.size(); i > 0; --i)
    if (isPathSeparator(text[i - 1])) return i;
  return 0;
}

}  // namespace kvl
