#pragma once
// The OS ROM's floating-point multiplication, division and conversions as
// they are defined, worked out in decimal digits on the host: the oracle
// that the runtime's FMUL, FMULK, FDIV, IFP and FPI (and any ROM) are
// checked against. Nothing here follows the 6502 routines' method.
//
// A product is the first five bytes of the whole 20-digit product of the
// two ten-digit mantissas (the next five when its first byte is 0); a
// quotient the same of floor(A x 10^10 / B) in twelve digits. There is no
// rounding. A digit above 9, as POKE can make one, counts with its value
// (a nibble of 12 is twelve); the 20 digits must then still suffice.

#include <cstdint>
#include <optional>

#include "helpers/runtime_routines.h"

namespace kvl::test::fpmodel {

struct Outcome {
  FpBytes fr0{};      // the six bytes of FR0 afterwards
  bool carry = false;
};

// FR0 x FR1 (FMUL; FMULK for a normal FR1). None for an operand whose
// first mantissa byte is 0 (the ROM's own routine takes those) and for a
// product of more than 20 digits.
std::optional<Outcome> multiply(const FpBytes& fr0, const FpBytes& fr1);

// FR0 / FR1 (FDIV), for mantissas of decimal digits. None for an operand
// whose first mantissa byte is 0, and for digits above 9.
std::optional<Outcome> divide(const FpBytes& fr0, const FpBytes& fr1);

// IFP of a whole number.
Outcome fromWord(std::uint16_t value);

// How FPI's rounding ends at the top of the range.
enum class Rounding {
  Wraps,     // the ROM's, and Atari BASIC's: 65535.5 gives 0
  PastWord,  // Turbo-BASIC XL's: 65535.5 gives 65536, past 65535
};

// FPI: FR0 rounded to a whole number, in the first two bytes of FR0 (low
// byte first); FR0's other bytes stay as they were. Carry set, FR0
// unchanged, for a negative number or one of 65536 and above, and with
// Rounding::PastWord for one that rounds up to 65536.
Outcome toWord(const FpBytes& fr0, Rounding rounding);

// The digits 0 to 15 of a mantissa byte.
inline int highDigit(std::uint8_t b) { return b >> 4; }
inline int lowDigit(std::uint8_t b) { return b & 0x0F; }
bool hasDigitAboveNine(const FpBytes& value);

}  // namespace kvl::test::fpmodel
