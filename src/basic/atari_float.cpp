#include "basic/atari_float.h"

#include <algorithm>
#include <cstdio>

#include "support/text.h"

namespace kvl {

namespace {

// Exponents of powers of 100 that byte 0 can hold for a value made here.
constexpr std::int64_t kMaxExponent = 49;   // 9.99999999E+97
constexpr std::int64_t kMinExponent = -48;  // 1E-98
// The written exponent stops growing here while it is read.
constexpr std::uint32_t kExponentCap = 9999;

}  // namespace

std::optional<ParsedFloat> parseAtariFloat(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;

  // Significant digits: leading zeros are skipped (each lowers the decimal
  // exponent), at most 10 after them are kept, the rest are cut. Ten fit
  // the mantissa only when the decimal exponent is even (see below).
  char digits[10];
  int digitCount = 0;
  bool seenNonzero = false;
  std::uint64_t leadingZeros = 0;
  std::uint64_t integerDigits = 0;
  bool anyDigit = false;
  auto take = [&](char c) {
    anyDigit = true;
    if (!seenNonzero) {
      if (c == '0') {
        ++leadingZeros;
        return;
      }
      seenNonzero = true;
    }
    if (digitCount < 10) digits[digitCount++] = c;
  };

  while (i < n && isDigit(text[i])) {
    take(text[i]);
    ++integerDigits;
    ++i;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isDigit(text[i])) {
      take(text[i]);
      ++i;
    }
  }
  if (!anyDigit) return std::nullopt;

  // Exponent part: 'E', an optional sign and at least one digit, else the
  // 'E' is not part of the number. The value is capped, so no input can
  // make it overflow.
  std::int64_t written = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    std::size_t j = i + 1;
    bool negative = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) {
      negative = text[j] == '-';
      ++j;
    }
    if (j < n && isDigit(text[j])) {
      std::uint32_t v = 0;
      while (j < n && isDigit(text[j])) {
        v = std::min<std::uint32_t>(v * 10 + static_cast<std::uint32_t>(text[j] - '0'),
                                    kExponentCap);
        ++j;
      }
      written = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
      i = j;
    }
  }

  ParsedFloat result;
  result.length = i;
  if (!seenNonzero) return result;  // zero, all six bytes 0

  while (digitCount > 0 && digits[digitCount - 1] == '0') --digitCount;

  // The value is 0.D1D2...Dn x 10^x. Digit counts are bounded by the text's
  // size, so these differences stay far inside 64 bits.
  std::int64_t x =
      static_cast<std::int64_t>(integerDigits) - static_cast<std::int64_t>(leadingZeros) + written;

  // Make the exponent even by putting a zero in front: 100^e with e = x / 2.
  // The zero takes a digit's place, so the tenth digit is then cut, as the
  // OS's conversion shifts it out.
  char mantissa[10];
  int m = 0;
  if (x % 2 != 0) {
    mantissa[m++] = '0';
    ++x;
    digitCount = std::min(digitCount, 9);
    while (digitCount > 0 && digits[digitCount - 1] == '0') --digitCount;
  }
  for (int k = 0; k < digitCount; ++k) mantissa[m++] = digits[k];
  while (m < 10) mantissa[m++] = '0';

  const std::int64_t e = x / 2;
  if (e > kMaxExponent) {
    result.status = 1;
    return result;
  }
  if (e < kMinExponent) {
    result.status = 2;
    return result;
  }
  result.value[0] = static_cast<std::uint8_t>(e + 63);
  for (int k = 0; k < 5; ++k)
    result.value[1 + k] =
        static_cast<std::uint8_t>(((mantissa[2 * k] - '0') << 4) | (mantissa[2 * k + 1] - '0'));
  return result;
}

std::string formatAtariFloat(const std::uint8_t* b) {
  if (b[0] == 0) return "0";

  // Ten digits, the value being 0.DIGITS x 10^l.
  std::string d;
  d.reserve(10);
  for (int k = 1; k <= 5; ++k) {
    d.push_back(static_cast<char>('0' + (b[k] >> 4)));
    d.push_back(static_cast<char>('0' + (b[k] & 0x0F)));
  }
  int l = (b[0] & 0x7F) * 2 - 126;
  const bool negative = (b[0] & 0x80) != 0;

  while (d.size() > 2 && d.compare(d.size() - 2, 2, "00") == 0) d.resize(d.size() - 2);
  if (d.size() > 1 && d[0] == '0') {
    d.erase(0, 1);
    --l;
  }
  if (std::all_of(d.begin(), d.end(), [](char c) { return c == '0'; })) return "0";

  std::string out;
  if (negative) out.push_back('-');

  if (l >= -1 && l <= 10) {
    while (d.size() > 1 && d.back() == '0') d.pop_back();
    const int count = static_cast<int>(d.size());
    if (l <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-l), '0');
      out += d;
    } else if (l >= count) {
      out += d;
      out.append(static_cast<std::size_t>(l - count), '0');
    } else {
      out.append(d, 0, static_cast<std::size_t>(l));
      out.push_back('.');
      out.append(d, static_cast<std::size_t>(l), std::string::npos);
    }
    return out;
  }

  while (d.size() > 2 && d.back() == '0') d.pop_back();
  out.push_back(d[0]);
  if (d.size() > 1) {
    out.push_back('.');
    out.append(d, 1, std::string::npos);
  }
  const int shown = l - 1;
  char exponent[8];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", shown >= 0 ? '+' : '-',
                shown >= 0 ? shown : -shown);
  out += exponent;
  return out;
}

std::string formatAtariFloat(const AtariFloat& value) { return formatAtariFloat(value.data()); }

const std::vector<ReciprocalPair>& reciprocalTable() {
  static const std::vector<ReciprocalPair> table = [] {
    static constexpr std::string_view pairs[][2] = {
        {"2", "0.5"},          {"4", "0.25"},        {"5", "0.2"},      {"8", "0.125"},
        {"10", "0.1"},         {"16", "0.0625"},     {"20", "0.05"},    {"25", "0.04"},
        {"32", "0.03125"},     {"40", "0.025"},      {"50", "0.02"},    {"64", "0.015625"},
        {"125", "0.008"},      {"128", "0.0078125"}, {"200", "0.005"},  {"250", "0.004"},
        {"256", "0.00390625"}, {"500", "0.002"},     {"1000", "0.001"}, {"0.5", "2"},
        {"0.25", "4"},         {"0.2", "5"},         {"0.125", "8"},    {"0.1", "10"},
    };
    std::vector<ReciprocalPair> t;
    t.reserve(std::size(pairs));
    for (const auto& p : pairs)
      t.push_back({parseAtariFloat(p[0])->value, parseAtariFloat(p[1])->value});
    return t;
  }();
  return table;
}

AtariFloat atariFloatFromInt(std::int32_t value) {
  // The magnitude taken unsigned, so the most negative int has one too.
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char text[16];
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(magnitude));
  std::optional<ParsedFloat> parsed = parseAtariFloat(text);
  if (!parsed) return AtariFloat{};
  AtariFloat result = parsed->value;
  if (value < 0 && result[0] != 0) result[0] |= 0x80;
  return result;
}

std::optional<std::uint16_t> atariFloatToWord(const std::uint8_t* b) {
  if (b[0] == 0) return 0;
  if (b[0] < 0x40 || b[0] > 0x42) return std::nullopt;  // also every negative value
  const int integerBytes = b[0] - 0x40 + 1;
  std::uint32_t v = 0;
  for (int k = 1; k <= integerBytes; ++k) v = v * 100 + (b[k] >> 4) * 10u + (b[k] & 0x0Fu);
  for (int k = integerBytes + 1; k <= 5; ++k)
    if (b[k] != 0) return std::nullopt;
  if (v > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(v);
}

std::optional<std::uint16_t> atariFloatToWord(const AtariFloat& value) {
  return atariFloatToWord(value.data());
}

std::optional<std::uint16_t> atariFloatToRoundedWord(const AtariFloat& value, bool wrapsAtTop) {
  const std::uint8_t* b = value.data();
  if (b[0] == 0) return 0;
  if (b[0] & 0x80) return std::nullopt;
  // The exponent counts the pairs of digits before the point, less one:
  // -1 for 0.01 up to below 1, 2 for 10000 up to below 1000000.
  const int exponent = b[0] - 0x40;
  if (exponent > 2) return std::nullopt;
  if (exponent < -1) return 0;  // below 0.01
  std::uint32_t whole = 0;
  for (int k = 1; k <= exponent + 1; ++k) whole = whole * 100 + (b[k] >> 4) * 10u + (b[k] & 0x0Fu);
  if (whole > 0xFFFF) return std::nullopt;
  // The first pair of digits after the point decides.
  if (b[exponent + 2] >= 0x50 && ++whole > 0xFFFF) {
    if (!wrapsAtTop) return std::nullopt;
    whole = 0;
  }
  return static_cast<std::uint16_t>(whole);
}

}  // namespace kvl
