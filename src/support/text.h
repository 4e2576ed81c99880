#pragma once
// The small character and text helpers every part of the compiler shares, on
// ASCII alone (no locale), and the one writer to standard error.

#include <cstdint>
#include <string>
#include <string_view>

namespace kvl {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The blanks, each set for the texts that use it:
// space or tab, between the words of a REM @COMPILE line or a listing line;
constexpr bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
// space, tab or ATASCII's tab $7F, between the words of a BASIC line;
constexpr bool isBasicBlank(char c) { return c == ' ' || c == '\t' || c == '\x7F'; }
// space, tab, CR or LF, inside a line of a --charmap file;
constexpr bool isBlankOrLineEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// space, tab, LF, VT, FF or CR (what isspace takes in the C locale), in
// response files, option values and assembler source.
constexpr bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The value of a hexadecimal digit of either case; -1 for another character.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr char toUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char toLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Copies of the text with the ASCII letters made capital (or small).
std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);

// Whether the texts are equal with ASCII letters compared without regard to
// case.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// The value in capital hexadecimal, zero-padded to at least `digits` digits
// (0 to 16): the one hexadecimal writer of messages, listings and reports.
// formatHex puts "$" in front ("$002A"), hexDigits does not ("002A").
std::string formatHex(uint32_t value, int digits);
std::string hexDigits(uint32_t value, int digits);

// A 6502 address as messages show it: its low 16 bits, "$" and four digits.
inline std::string formatAddress(uint32_t address) { return formatHex(address & 0xFFFF, 4); }

// Writes the text to standard error byte for byte, adding nothing.
void writeStderr(std::string_view text);

}  // namespace kvl
