#pragma once
// Executables such as a BASIC-to-XEX tool makes: a SAVEd program loaded into
// memory, a loader that sets the interpreter's pointers in zero page from it,
// and a jump into the BASIC cartridge at $A000.

#include <cstdint>
#include <vector>

namespace kvl::test {

// The loader's address.
inline constexpr uint16_t kLoaderAddress = 0x0600;

// An XEX that puts the SAVEd program's tables at `lomem` and more, copies
// its pointers to $80-$8D and jumps to $A000. `beforeJump` are 6502 bytes the
// loader runs first (they must end where they began: no jump out).
std::vector<uint8_t> basicLoaderXex(const std::vector<uint8_t>& saved, uint16_t lomem = 0x0700,
                                    const std::vector<uint8_t>& beforeJump = {});

}  // namespace kvl::test
