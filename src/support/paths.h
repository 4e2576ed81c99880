#pragma once
// Paths and their text. Korvale takes every path from UTF-8 text and shows
// every path as UTF-8; std::filesystem's own narrow conversion
// (path(std::string), path::string()) is the ANSI code page on Windows, so
// paths and text meet only through these functions.

#include <filesystem>
#include <string>
#include <string_view>

namespace kvl {

// The path named by UTF-8 text.
std::filesystem::path pathFromText(std::string_view text);

// The path as UTF-8 text, as it stands in messages and command lines.
std::string pathText(const std::filesystem::path& path);

// Whether the character separates the elements of a path here: '/', and on
// Windows '\' too.
constexpr bool isPathSeparator(char c) {
  return c == '/' || c == static_cast<char>(std::filesystem::path::preferred_separator);
}

// Where the last element of a path written as text begins: just after its
// last separator, or 0.
std::size_t lastElementStart(std::string_view text);

// The device of Windows that a path written as text names through one of its
// parts, cut at '/', '\' and ':' on every system: CON, PRN, AUX, NUL, COM1
// to COM9, LPT1 to LPT9, CONIN$ or CONOUT$ (COM and LPT also with the
// superscript digits of Latin-1, which Windows takes for 1 to 3), alone or
// with an extension, with blanks before it, in any case. Windows opens the
// device for such a name in any folder. The name in upper case; empty when
// the path names none.
std::string windowsDeviceIn(std::string_view path);

}  // namespace kvl
