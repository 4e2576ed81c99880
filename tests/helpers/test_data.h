#pragma once
// Data for the tests and the benchmarks alike: deterministic pseudo-random
// bytes, 64 KB of the kinds of data an Atari program packs, and a BASIC
// program of a thousand lines.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kvl::test {

std::vector<uint8_t> randomBytes(size_t count, uint32_t seed);

// 65535 bytes: the OS ROM of `shared`/roms (6502 code and the character
// set), the text screens of `shared`/oracle in screen codes, and the oracle
// and benchmark programs compiled, each piece as far as it is there; what is
// missing is made up of more compiled programs and, last, pseudo-random
// bytes, so that the size is always the same.
std::vector<uint8_t> typicalAtariData(const std::filesystem::path& shared);

// An Atari BASIC listing of 1,000 lines of ordinary statements (arithmetic,
// IF, FOR, PRINT, strings, ON ... GOSUB, DATA and READ), every jump to a line
// that exists. Compiled at -O2 it fits in memory with some 4 KB to spare:
// the benchmark of a whole compilation.
std::string thousandLineProgram();

}  // namespace kvl::test
