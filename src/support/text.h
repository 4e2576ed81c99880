#pragma once
// The small character and text helpers every part of the compiler shares, on
// ASCII alone (no locale): character classes, case, hexadecimal, the one
// reader of a text's lines, and the one writer to standard error.

#include <cstddef>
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

// What ends the lines of a text.
enum class LineEnds {
  Lf,       // LF; a CR before it stays in the line
  Atascii,  // $9B, the Atari's line end
  CrLf,     // CR LF; a CR or an LF on its own stays in the line
  Any,      // LF, CR or CR LF, each one line end
  AnyOrAtascii,  // those and $9B: a text written on the Atari or elsewhere
};

// Cuts a text into its lines, one at a time and without copying: a line is
// what lies between two line ends, the ends not included. A final line end
// makes no empty last line, and a last line without an end is a line.
//   LineReader lines(text, LineEnds::Lf);
//   for (std::string_view line; lines.next(line);) ...
class LineReader {
 public:
  LineReader(std::string_view text, LineEnds ends) : text_(text), ends_(ends) {}
  // The next line into `line`; false, with `line` left alone, after the last.
  bool next(std::string_view& line);

 private:
  std::string_view text_;
  LineEnds ends_;
  std::size_t pos_ = 0;
};

}  // namespace kvl
