// Atari floating-point numbers: the 6-byte decimal format of the Atari OS
// floating-point package. Conversions between decimal text and the 6-byte
// form work digit by digit and never pass through binary floating point.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvl {

// Byte 0: bit 7 the sign, bits 0-6 an excess-64 exponent of powers of 100.
// Bytes 1-5: ten BCD digits, high nibble first; byte 1 is the integer part of
// the mantissa. A byte 0 of 0 is zero; the zero made here is all six bytes 0.
struct AtariFloat {
  std::array<std::uint8_t, 6> bytes{};

  std::uint8_t& operator[](std::size_t i) { return bytes[i]; }
  std::uint8_t operator[](std::size_t i) const { return bytes[i]; }
  const std::uint8_t* data() const { return bytes.data(); }
  bool operator==(const AtariFloat&) const = default;
};

// A number read from text.
struct ParsedFloat {
  AtariFloat value;        // all zero when status is not 0
  int status = 0;          // 0 in range, 1 overflow (too large), 2 underflow (too small, nonzero)
  std::size_t length = 0;  // characters that belong to the number
};

// Two values whose product is exactly 1.
struct ReciprocalPair {
  AtariFloat divisor;
  AtariFloat reciprocal;
};

// Reads an unsigned decimal number (digits, an optional '.', more digits, an
// optional exponent) at the start of `text`. Keeps at most 9 significant
// digits, cut and not rounded. No result when the text does not begin with
// a number.
std::optional<ParsedFloat> parseAtariFloat(std::string_view text);

// The number as the interpreter prints it: fixed notation from 0.01 up to
// below 1E10, exponent notation otherwise.
std::string formatAtariFloat(const std::uint8_t* bytes);
std::string formatAtariFloat(const AtariFloat& value);

// The 24 pairs of divisors and their exact reciprocals, built once.
const std::vector<ReciprocalPair>& reciprocalTable();

// A whole number as a float; a 10-digit magnitude loses its last digit.
AtariFloat atariFloatFromInt(std::int32_t value);

// The value when it is a whole number from 0 to 65535.
std::optional<std::uint16_t> atariFloatToWord(const std::uint8_t* bytes);
std::optional<std::uint16_t> atariFloatToWord(const AtariFloat& value);

// The value rounded to the nearest whole number, a half upwards, as the
// interpreters round a whole-number argument (ENTER a line number): when
// that is 0 to 65535; none for a negative value. With `wrapsAtTop`, as
// Atari BASIC rounds a value it works out (its FPI's sum wraps at 16
// bits), 65535.5 up to 65536 gives 0; else it is past 65535, as in
// Turbo-BASIC XL.
std::optional<std::uint16_t> atariFloatToRoundedWord(const AtariFloat& value,
                                                     bool wrapsAtTop = false);

}  // namespace kvl
