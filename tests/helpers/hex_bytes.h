#pragma once
// Bytes as hexadecimal text for test messages and comparisons: "40 03 14 00
// 00 00" for a floating-point number.

#include <cstdint>
#include <span>
#include <string>

#include "basic/atari_float.h"
#include "support/text.h"

namespace kvl::test {

// Two digits a byte, a blank between them.
inline std::string hexBytes(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (const std::uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += hexDigits(b, 2);
  }
  return out;
}

inline std::string hexBytes(const AtariFloat& value) { return hexBytes(value.bytes); }

}  // namespace kvl::test
