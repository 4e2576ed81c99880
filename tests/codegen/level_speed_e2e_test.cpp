// -O2 is never slower than -O1: programs compiled at both levels and run in
// the simulator take no more instructions at -O2 and leave the same screen.
// Loops whose variable -O2 could keep in binary for nothing, division
// questions past 16 bits, and the benchmark programs of ../shared/bench
// (their JIFFIES line left out of the comparison: it is the time).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/basic_run.h"

namespace kvl::test {
namespace {

struct LevelRun {
  BasicRun run;
  uint64_t instructions = 0;
};

// The program at one level, with the count of instructions -v reports.
LevelRun runAt(const std::string& source, const std::string& name, const char* level) {
  LevelRun r;
  r.run = runBasic(source, name, {level, "-v"});
  std::istringstream err(r.run.err);
  std::string line;
  const std::string marker = "simulator: ";
  while (std::getline(err, line))
    if (line.rfind(marker, 0) == 0 && line.find(" instructions") != std::string::npos)
      r.instructions = std::stoull(line.substr(marker.size()));
  return r;
}

// The screen without the lines that give the time.
std::string withoutTimes(const std::string& screen) {
  std::istringstream in(screen);
  std::string line, out;
  while (std::getline(in, line))
    if (line.find("JIFFIES") == std::string::npos) out += line + "\n";
  return out;
}

void expectO2NoSlower(const std::string& source, const std::string& name) {
  const LevelRun o1 = runAt(source, name, "-O1");
  const LevelRun o2 = runAt(source, name, "-O2");
  ASSERT_EQ(o1.run.status, 0) << o1.run.err;
  ASSERT_EQ(o2.run.status, 0) << o2.run.err;
  ASSERT_GT(o1.instructions, 0u) << o1.run.err;
  EXPECT_LE(o2.instructions, o1.instructions);
  EXPECT_EQ(withoutTimes(o2.run.screen), withoutTimes(o1.run.screen));
  EXPECT_NE(o1.run.screen, "");
}

struct SpeedCase {
  const char* name;
  const char* source;
  const char* file = "prog.abas";
};

TEST(LevelSpeed, O2TakesNoMoreInstructionsThanO1) {
  if (sharedRom().empty()) GTEST_SKIP() << kNoRomMessage;
  const std::vector<SpeedCase> cases = {
      // Whether 1000003 has an odd divisor below 1000: the dividend is past
      // 65535, the quotients below 65,536.
      {"a division question with a dividend past 16 bits",
       "10 I=1000003:C=0\n20 FOR D=3 TO 999 STEP 2:IF I/D=INT(I/D) THEN C=C+1\n30 NEXT D\n"
       "40 PRINT C;\" \";INT(I/7);\" \";I-INT(I/7)*7\n"},
      {"a loop variable read only as A$(I,I)",
       "10 DIM S$(26):S$=\"THE QUICK BROWN FOX JUMPED\":C=0\n"
       "20 FOR K=1 TO 20:FOR I=1 TO 26:IF S$(I,I)=\"O\" THEN C=C+1\n30 NEXT I:NEXT K:PRINT C\n"},
      {"a loop variable read only as the value of POKE",
       "10 FOR I=1 TO 500:POKE 1536,I-INT(I/256)*256:POKE 1537,I:NEXT I:PRINT PEEK(1537)\n"},
      {"a loop variable read only as two plain subscripts",
       "10 DIM B(20,20):FOR K=1 TO 30:FOR I=0 TO 20:B(I,I)=B(I,I)+I:NEXT I:NEXT K\n"
       "20 PRINT B(20,20)\n"},
      {"a loop variable as a subscript and in floating point",
       "10 DIM A(50):FOR K=1 TO 5:FOR I=1 TO 50:A(I)=A(I)+SIN(I)*COS(I)+I/3:NEXT I:NEXT K\n"
       "20 PRINT INT(A(50))\n"},
      {"a loop variable only counting",
       "10 FOR K=1 TO 30:FOR I=1 TO 30:X=X+I:NEXT I:NEXT K:PRINT X\n"},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    expectO2NoSlower(c.source, c.file);
  }
}

TEST(LevelSpeed, BenchmarkProgramsAreNoSlowerAtO2) {
  if (sharedRom().empty()) GTEST_SKIP() << kNoRomMessage;
  const std::filesystem::path bench = std::filesystem::path(KVL_SHARED_DIR) / "bench";
  if (!std::filesystem::exists(bench / "ahl.abas")) GTEST_SKIP() << bench << " is absent";
  // Ahl's benchmark also as Turbo-BASIC XL, whose SQR and powers differ.
  const std::vector<std::pair<const char*, const char*>> programs = {
      {"sieve.abas", "prog.abas"}, {"ahl.abas", "prog.abas"}, {"ahl.abas", "prog.tbas"},
      {"loops.abas", "prog.abas"}};
  for (const auto& [file, name] : programs) {
    SCOPED_TRACE(std::string(file) + " as " + name);
    std::ifstream in(bench / file, std::ios::binary);
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    expectO2NoSlower(source, name);
  }
}

}  // namespace
}  // namespace kvl::test
