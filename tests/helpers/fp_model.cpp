// The ROM's floating-point arithmetic as it is defined, in decimal digits.

#include "helpers/fp_model.h"

#include <vector>

namespace kvl::test::fpmodel {

namespace {

// The ten digits of a mantissa, the most significant first.
std::vector<int> mantissaDigits(const FpBytes& value) {
  std::vector<int> digits;
  for (int i = 1; i <= 5; ++i) {
    digits.push_back(highDigit(value[i]));
    digits.push_back(lowDigit(value[i]));
  }
  return digits;
}

// Digits 0 to 9, two to a byte, the first two in the first byte.
std::vector<std::uint8_t> packDigits(const std::vector<int>& digits) {
  std::vector<std::uint8_t> bytes;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(digits[i] << 4 | digits[i + 1]));
  return bytes;
}

// The end both share: the exponent byte stored; when it is 0 the first
// five bytes stand; else a first byte of 0 is moved out (the exponent one
// less), then the range: $71 and above too large, below $0F nought.
Outcome finish(std::uint8_t exponent, const std::vector<std::uint8_t>& bytes) {
  Outcome out;
  out.fr0[0] = exponent;
  size_t first = 0;
  if (exponent != 0 && bytes[0] == 0) {
    first = 1;
    out.fr0[0] = static_cast<std::uint8_t>(exponent - 1);
  }
  for (int i = 0; i < 5; ++i) out.fr0[1 + i] = bytes[first + i];
  if (exponent == 0) return out;
  const int size = out.fr0[0] & 0x7F;
  if (size >= 0x71) {
    out.carry = true;
  } else if (size < 0x0F) {
    out.fr0 = FpBytes{};
  }
  return out;
}

}  // namespace

bool hasDigitAboveNine(const FpBytes& value) {
  for (int i = 1; i <= 5; ++i)
    if (highDigit(value[i]) > 9 || lowDigit(value[i]) > 9) return true;
  return false;
}

std::optional<Outcome> multiply(const FpBytes& fr0, const FpBytes& fr1) {
  if (fr0[0] == 0) return Outcome{fr0, false};
  if (fr1[0] == 0) return Outcome{FpBytes{}, false};
  if (fr0[1] == 0 || fr1[1] == 0) return std::nullopt;
  std::uint8_t exponent = static_cast<std::uint8_t>((fr0[0] & 0x7F) - 64 + (fr1[0] & 0x7F) + 1);
  if (exponent & 0x80) return Outcome{fr0, true};
  exponent |= (fr0[0] ^ fr1[0]) & 0x80;

  // The long multiplication: digit k of 20 has the value 10^(19-k).
  const std::vector<int> a = mantissaDigits(fr0);
  const std::vector<int> b = mantissaDigits(fr1);
  std::vector<int> product(20, 0);
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) product[i + j + 1] += a[i] * b[j];
  for (int k = 19; k > 0; --k) {
    product[k - 1] += product[k] / 10;
    product[k] %= 10;
  }
  if (product[0] > 9) return std::nullopt;  // more than 20 digits
  return finish(exponent, packDigits(product));
}

std::optional<Outcome> divide(const FpBytes& fr0, const FpBytes& fr1) {
  if (fr1[0] == 0) return Outcome{fr0, true};
  if (fr0[0] == 0) return Outcome{fr0, false};
  if (fr0[1] == 0 || fr1[1] == 0) return std::nullopt;
  if (hasDigitAboveNine(fr0) || hasDigitAboveNine(fr1)) return std::nullopt;
  const int difference = (fr0[0] & 0x7F) - (fr1[0] & 0x7F) + 64;
  std::uint8_t exponent = static_cast<std::uint8_t>(difference);
  if (exponent & 0x80) return Outcome{fr0, true};
  exponent |= (fr0[0] ^ fr1[0]) & 0x80;

  // The long division of the dividend's digits followed by ten zeros;
  // floor(A x 10^10 / B) is below 10^12, its last twelve digits.
  std::uint64_t divisor = 0;
  for (int d : mantissaDigits(fr1)) divisor = divisor * 10 + static_cast<std::uint64_t>(d);
  std::vector<int> dividend = mantissaDigits(fr0);
  dividend.resize(20, 0);
  std::vector<int> quotient;
  std::uint64_t remainder = 0;
  for (int d : dividend) {
    remainder = remainder * 10 + static_cast<std::uint64_t>(d);
    quotient.push_back(static_cast<int>(remainder / divisor));
    remainder %= divisor;
  }
  const std::vector<int> twelve(quotient.end() - 12, quotient.end());
  return finish(exponent, packDigits(twelve));
}

Outcome fromWord(std::uint16_t value) {
  Outcome out;
  if (value == 0) return out;
  std::vector<int> digits(6, 0);
  for (int i = 5, v = value; i >= 0; --i, v /= 10) digits[i] = v % 10;
  std::vector<std::uint8_t> bytes = packDigits(digits);
  std::uint8_t exponent = 0x42;
  while (bytes[0] == 0) {
    bytes.erase(bytes.begin());
    bytes.push_back(0);
    --exponent;
  }
  out.fr0 = {exponent, bytes[0], bytes[1], bytes[2], 0, 0};
  return out;
}

Outcome toWord(const FpBytes& fr0, Rounding rounding) {
  if ((fr0[0] & 0x80) || fr0[0] >= 0x43) return Outcome{fr0, true};
  std::uint32_t whole = 0;
  int roundByte = 1;
  if (fr0[0] >= 0x40) {
    const int wholeBytes = fr0[0] - 0x3F;
    for (int i = 1; i <= wholeBytes; ++i)
      whole = whole * 100 + static_cast<std::uint32_t>(highDigit(fr0[i]) * 10 + lowDigit(fr0[i]));
    if (whole > 0xFFFF) return Outcome{fr0, true};
    roundByte = 1 + wholeBytes;
  }
  if (fr0[roundByte] >= 0x50) {
    if (whole == 0xFFFF && rounding == Rounding::PastWord) return Outcome{fr0, true};
    whole = (whole + 1) & 0xFFFF;
  }
  Outcome out{fr0, false};
  out.fr0[0] = static_cast<std::uint8_t>(whole);
  out.fr0[1] = static_cast<std::uint8_t>(whole >> 8);
  return out;
}

}  // namespace kvl::test::fpmodel
