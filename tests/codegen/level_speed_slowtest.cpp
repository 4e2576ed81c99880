// -O2 is never slower than -O1 on the real machine: the benchmark programs
// of ../shared/bench (Ahl's also as Turbo-BASIC XL) and a loop of division
// questions past 16 bits, compiled at both levels and run in atari800,
// print the jiffies they took. RTCLOK counts whole frames, so a run may
// read one jiffy more than another of the same length: that one is
// allowed, no more.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helpers/basic_run.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"

namespace kvl::test {
namespace {

namespace fs = std::filesystem;

const fs::path kShared = KVL_SHARED_DIR;
const fs::path kRunXex = kShared / "tools" / "atari800" / "run_xex.sh";

const char* const kDivisionLoop =
    "5 T0=PEEK(20)+256*PEEK(19)+65536*PEEK(18)\n"
    "10 I=1000003:C=0\n20 FOR D=3 TO 999 STEP 2:IF I/D=INT(I/D) THEN C=C+1\n30 NEXT D\n"
    "40 PRINT C\n"
    "80 T1=PEEK(20)+256*PEEK(19)+65536*PEEK(18)\n90 PRINT \"JIFFIES \";T1-T0\n";

// The jiffies the program printed in atari800, or -1.
long jiffiesInTheEmulator(const fs::path& dir, const std::string& source, const std::string& name,
                          const char* level) {
  writeFile(dir / name, source);
  const RunResult built =
      runKorvale({(dir / name).string(), "-o", (dir / "prog.xex").string(), level}, dir);
  if (built.status != 0) {
    ADD_FAILURE() << built.err;
    return -1;
  }
  const RunResult run = runProgram({kRunXex.string(), (dir / "prog.xex").string(), "30000",
                                    "-until", "JIFFIES", "-seed", "7"},
                                   dir);
  const size_t at = run.out.find("JIFFIES ");
  if (run.status != 0 || at == std::string::npos) {
    ADD_FAILURE() << run.out << run.err;
    return -1;
  }
  return std::stol(run.out.substr(at + 8));
}

TEST(LevelSpeedInTheEmulator, O2IsNoSlowerThanO1) {
  if (!shellScriptsRun()) GTEST_SKIP() << kNoShellScripts;
  if (!fs::exists(kRunXex)) GTEST_SKIP() << kRunXex << " is absent";
  if (!fs::exists(kShared / "bench" / "ahl.abas")) GTEST_SKIP() << "../shared/bench is absent";
  struct Program {
    std::string label, source, name;
  };
  std::vector<Program> programs = {{"the division loop", kDivisionLoop, "prog.abas"}};
  for (const auto& [file, name] : std::vector<std::pair<std::string, std::string>>{
           {"sieve.abas", "prog.abas"}, {"ahl.abas", "prog.abas"}, {"ahl.abas", "prog.tbas"},
           {"loops.abas", "prog.abas"}}) {
    std::ifstream in(kShared / "bench" / file, std::ios::binary);
    programs.push_back({file + " as " + name,
                        {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
                        name});
  }
  for (const Program& p : programs) {
    SCOPED_TRACE(p.label);
    TempDir dir("kvl-speed");
    const long o1 = jiffiesInTheEmulator(dir.path(), p.source, p.name, "-O1");
    const long o2 = jiffiesInTheEmulator(dir.path(), p.source, p.name, "-O2");
    ASSERT_GT(o1, 0);
    ASSERT_GT(o2, 0);
    EXPECT_LE(o2, o1 + 1) << "-O1 " << o1 << ", -O2 " << o2;
  }
}

}  // namespace
}  // namespace kvl::test
