// POKE and DPOKE in each of their forms (a constant byte, a variable, an
// expression; the address a constant, a variable or an expression),
// compiled at every level and run: the bytes land where the interpreter
// puts them, read from the memory the program leaves.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "helpers/basic_memory.h"
#include "helpers/basic_run.h"
#include "helpers/test_names.h"

namespace kvl::test {
namespace {

struct PokeCase {
  const char* name;
  const char* source;
  std::vector<std::pair<int, int>> bytes;  // address, value
  const char* file = "prog.abas";
};

// A failing case shows its name.
void PrintTo(const PokeCase& c, std::ostream* os) { *os << c.name; }

const std::vector<PokeCase>& cases() {
  static const std::vector<PokeCase> all = {
      {"POKE of a constant byte",
       "10 A=1700\n20 POKE 1536,7:POKE 1537,0:POKE 1538,255:POKE A,9\n",
       {{1536, 7}, {1537, 0}, {1538, 255}, {1700, 9}}},
      {"POKE of a variable", "10 A=1700:V=200:W=0\n20 POKE 1539,V:POKE A,V:POKE A,W\n",
       {{1539, 200}, {1700, 0}}},
      {"DPOKE of constants and variables",
       "10 A=1710:W=4660\n20 DPOKE 1540,W:DPOKE A,513:DPOKE 1544,65535\n",
       {{1540, 0x34}, {1541, 0x12}, {1710, 1}, {1711, 2}, {1544, 255}, {1545, 255}},
       "prog.tbas"},
      {"POKE and DPOKE of expressions",
       "10 A=1720:V=20\n20 POKE A+2,V*3+1:DPOKE A+4,V*V+A:POKE A,PEEK(A+2)+1\n",
       {{1722, 61}, {1724, (400 + 1720) & 255}, {1725, (400 + 1720) >> 8}, {1720, 62}},
       "prog.tbas"},
  };
  return all;
}

class PokeForms : public ::testing::TestWithParam<PokeCase> {};

TEST_P(PokeForms, PutTheBytesWhereTheInterpreterPutsThem) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const PokeCase& c = GetParam();
  for (const char* level : {"-O0", "-O1", "-O2"}) {
    SCOPED_TRACE(level);
    const BasicMemoryRun run = runBasicForMemory(c.source, c.file, {level});
    ASSERT_TRUE(run.finished) << run.err;
    for (const auto& [address, value] : c.bytes)
      EXPECT_EQ(run.memory[address], value) << address;
  }
}

INSTANTIATE_TEST_SUITE_P(Statements, PokeForms, ::testing::ValuesIn(cases()),
                         NameOfCase());

}  // namespace
}  // namespace kvl::test
