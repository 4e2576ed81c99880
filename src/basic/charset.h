#pragma once
// ATASCII, the Atari's own character set, and UTF-8: the conversions both
// ways, the user's character map (--charmap) and the screen codes.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace kvl {

// The --charmap table: a character outside ASCII and the ATASCII byte it
// stands for (never $9B), and the --screen-codes switch.
struct Charmap {
  std::map<std::uint32_t, std::uint8_t> codes;
  bool screenCodes = false;
};

// Appends the code point in UTF-8 (one to four bytes).
void appendUtf8(std::string& out, std::uint32_t codePoint);

// ATASCII bytes to UTF-8 text. Never fails.
std::string atasciiToUtf8(std::string_view atascii);

// UTF-8 text to ATASCII bytes; characters without a byte become '?' and are
// counted into *unmapped when it is not null. Never fails.
std::string utf8ToAtascii(std::string_view text, int* unmapped = nullptr,
                          const Charmap* charmap = nullptr);

// Reads a --charmap file's text into codes; false with "line N: message" in
// error at the first bad line (the codes read before it stay).
bool readCharmap(std::string_view text, std::map<std::uint32_t, std::uint8_t>& codes,
                 std::string& error);

// "line N: message".
std::string charmapError(int line, std::string_view message);

// ATASCII to the Atari's internal screen codes, byte for byte.
std::string toScreenCodes(std::string_view atascii);

}  // namespace kvl
