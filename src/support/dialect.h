#pragma once
// The two BASIC languages a program may be written in.

#include <cstdint>

namespace kvl {

enum class Dialect : std::int32_t {
  AtariBasic = 0,
  TurboBasic = 1,  // Turbo-BASIC XL
};

// The dialect as messages and -v name it.
constexpr const char* dialectName(Dialect dialect) {
  return dialect == Dialect::AtariBasic ? "Atari BASIC" : "Turbo-BASIC XL";
}

}  // namespace kvl
