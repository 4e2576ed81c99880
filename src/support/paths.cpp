#include "support/paths.h"

#include <array>
#include <type_traits>

#include "support/text.h"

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

namespace {

// The names Windows keeps for devices, and those that take a digit.
constexpr std::array<std::string_view, 6> kDeviceNames = {"CON", "PRN",    "AUX",
                                                          "NUL", "CONIN$", "CONOUT$"};
constexpr std::array<std::string_view, 2> kNumberedDevices = {"COM", "LPT"};
// ¹, ² and ³ in UTF-8.
constexpr std::array<std::string_view, 3> kSuperscriptDigits = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};

bool isDeviceName(std::string_view name) {
  for (const std::string_view device : kDeviceNames)
    if (name == device) return true;
  for (const std::string_view device : kNumberedDevices) {
    if (name.substr(0, device.size()) != device) continue;
    const std::string_view number = name.substr(device.size());
    if (number.size() == 1 && number[0] >= '1' && number[0] <= '9') return true;
    for (const std::string_view digit : kSuperscriptDigits)
      if (number == digit) return true;
  }
  return false;
}

}  // namespace

std::string windowsDeviceIn(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\:", start);
    if (end == std::string_view::npos) end = path.size();
    // The name is the part up to its first dot, without the blanks after it.
    std::string_view name = path.substr(start, end - start);
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    std::string upper = toUpper(name);
    if (isDeviceName(upper)) return upper;
    start = end + 1;
  }
  return {};
}

std::size_t lastElementStart(std::string_view text) {
  for (std::size_t i = text.size(); i > 0; --i)
    if (isPathSeparator(text[i - 1])) return i;
  return 0;
}

}  // namespace kvl
