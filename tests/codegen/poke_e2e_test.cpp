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

namespace kvl::test {
namespace {

struct PokeCase {
  const char* name;
  const char* source;
  std::vector<std::pair<int, int>> bytes;  // address, value
  const char* file = "prog.abas";
  std::vector<std::string> needs = {};  // runtime routines written elsewhere
};

const std::vector<PokeCase>& cases() {
  static const std::vector<PokeCase> all = {
      {"POKE of a constant byte",
       "10 A=1700\n20 POKE 1536,7:POKE 1537,0:POKE 1538,255:POKE A,9\n",
       {{1536, 7}, {1537, 0}, {1538, 255}, {1700, 9}}},
      {"POKE of a variable", "10 A=1700:V=200:W=0\n20 POKE 1539,V:POKE A,V:POKE A,W\n",
       {{1539, 200}, {1700, 0}}, "prog.abas", {"rt_poke"}},
      {"DPOKE of constants and variables",
       "10 A=1710:W=4660\n20 DPOKE 1540,W:DPOKE A,513:DPOKE 1544,65535\n",
       {{1540, 0x34}, {1541, 0x12}, {1710, 1}, {1711, 2}, {1544, 255}, {1545, 255}},
       "prog.tbas", {"rt_dpoke"}},
      {"POKE and DPOKE of expressions",
       "10 A=1720:V=20\n20 POKE A+2,V*3+1:DPOKE A+4,V*V+A:POKE A,PEEK(A+2)+1\n",
       {{1722, 61}, {1724, (400 + 1720) & 255}, {1725, (400 + 1720) >> 8}, {1720, 62}},
       "prog.tbas",
       {"rt_poke", "rt_peek", "rt_dpoke", "rt_iv_var", "rt_iv_add", "rt_iv_mul", "rt_iv_addw",
        "rt_iv_mulw", "rt_iv_store", "rt_iv_poke", "rt_ia_peek", "rt_ia_word"}},
  };
  return all;
}

class PokeForms : public ::testing::TestWithParam<PokeCase> {};

TEST_P(PokeForms, PutTheBytesWhereTheInterpreterPutsThem) {
  if (sharedRom().empty()) GTEST_SKIP() << kNoRomMessage;
  const PokeCase& c = GetParam();
  for (const std::string& routine : c.needs)
    if (runtimeLacks(routine)) GTEST_SKIP() << routine << " is not written yet";
  for (const char* level : {"-O0", "-O1", "-O2"}) {
    SCOPED_TRACE(level);
    const BasicMemoryRun run = runBasicForMemory(c.source, c.file, {level});
    ASSERT_TRUE(run.finished) << run.err;
    for (const auto& [address, value] : c.bytes)
      EXPECT_EQ(run.memory[address], value) << address;
  }
}

INSTANTIATE_TEST_SUITE_P(Statements, PokeForms, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace kvl::test
