// A program against the top of its memory: without --basic-screen the OS
// opens the GRAPHICS 0 screen and its display list at $BC20-$BFFF, so a
// program whose tables reach there would have its last texts overwritten
// when the screen opens. It is refused; a smaller one runs.

#include <gtest/gtest.h>

#include <string>

#include "helpers/basic_run.h"

namespace kvl::test {
namespace {

// `lines` PRINT lines of some fifty bytes of text each; at -O0 the texts
// stand in the tables after the code, one after the other.
std::string manyTexts(int lines) {
  std::string program;
  for (int i = 0; i < lines; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "%d PRINT \"THIS IS TEXT NUMBER %04d OF THE PROGRAM, LONG\"\n",
                  10 * i + 10, i);
    program += line;
  }
  return program;
}

TEST(MemoryTop, TablesThatReachTheScreenAreRefused) {
  // Some 318 texts end the tables about $BF00, inside the screen and below
  // RAMTOP (with room for the runtime to grow); the old check against
  // RAMTOP alone let them through.
  const BasicRun big = runBasic(manyTexts(318), "prog.abas", {"-O0"});
  EXPECT_EQ(big.status, 1) << big.err;
  EXPECT_NE(big.err.find("error KVL227: the program reaches $B"), std::string::npos) << big.err;
  EXPECT_NE(big.err.find(" and the screen begins at $BC20: "), std::string::npos) << big.err;
  EXPECT_NE(big.err.find("under the GRAPHICS 0 screen"), std::string::npos) << big.err;
}

TEST(MemoryTop, TablesBelowTheScreenRun) {
  if (sharedRom().empty()) GTEST_SKIP() << kNoRomMessage;
  const BasicRun small = runBasic(manyTexts(280), "prog.abas", {"-O0"});
  EXPECT_EQ(small.status, 0) << small.err;
  // The last texts, each on two lines of the screen, as they were written.
  EXPECT_NE(small.screen.find("  THIS IS TEXT NUMBER 0278 OF THE PROGRA\n  M, LONG\n"
                              "  THIS IS TEXT NUMBER 0279 OF THE PROGRA\n  M, LONG\n"),
            std::string::npos)
      << small.screen;
}

}  // namespace
}  // namespace kvl::test
