#pragma once
// Data for the tests and the benchmarks alike: deterministic pseudo-random
// bytes, and 64 KB of the kinds of data an Atari program packs.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kvl::test {

std::vector<uint8_t> randomBytes(size_t count, uint32_t seed);

// 65535 bytes: the OS ROM of `shared`/roms (6502 code and the character
// set), the text screens of `shared`/oracle in screen codes, and the oracle
// and benchmark programs compiled, each piece as far as it is there; what is
// missing is made up of more compiled programs and, last, pseudo-random
// bytes, so that the size is always the same.
std::vector<uint8_t> typicalAtariData(const std::filesystem::path& shared);

}  // namespace kvl::test
