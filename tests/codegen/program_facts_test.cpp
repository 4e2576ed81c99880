// The facts of the whole program, gathered before any code is made: each is
// found where the generator needs it, in a line, in the body of IF ... THEN
// and inside an expression, and not where the code does not depend on it.

#include <gtest/gtest.h>

#include <string>

#include "basic/parse_test_support.h"
#include "codegen/program_facts.h"

namespace kvl::test {
namespace {

constexpr int kModern = 2;
constexpr int kXmem = 1;

// The names of the facts that hold, in the order of the struct.
std::string factsOf(const ProgramFacts& f) {
  std::string names;
  auto note = [&](bool holds, const char* name) {
    if (!holds) return;
    if (!names.empty()) names += " ";
    names += name;
  };
  note(f.hasStarF, "hasStarF");
  note(f.everyLine, "everyLine");
  note(f.loopsOnGosubStack, "loopsOnGosubStack");
  note(f.computedJumps, "computedJumps");
  note(f.trapToNoLine, "trapToNoLine");
  note(f.movesMemTop, "movesMemTop");
  note(f.usesXbankOrXantic, "usesXbankOrXantic");
  note(f.usesBanks, "usesBanks");
  note(f.callsXmInit, "callsXmInit");
  note(f.pmBlockLarge, "pmBlockLarge");
  note(f.pmDoubleLine, "pmDoubleLine");
  return names;
}

TEST(ProgramFacts, FoundInLinesBodiesAndExpressions) {
  struct Case {
    const char* source;
    bool turboDialect;
    int extensions;
    bool intMode;
    const char* facts;
  } cases[] = {
      {"10 X=1", false, 0, false, ""},
      // Jumps and TRAP.
      {"10 IF X THEN GOTO X*10", false, 0, false, "computedJumps"},
      {"10 ON X GOSUB 10,X", false, 0, false, "computedJumps"},
      {"10 ON X GOSUB 10,10", false, 0, false, ""},
      {"10 IF X THEN TRAP 500", false, 0, false, "trapToNoLine"},
      {"10 TRAP 10:TRAP 40000", false, 0, false, ""},
      {"10 TRAP X", false, 0, false, "computedJumps trapToNoLine"},
      // Every line's number.
      {"10 IF X THEN TRACE", true, 0, false, "everyLine"},
      {"10 PRINT PEEK(138)", false, 0, false, "everyLine"},
      // The top of memory: DPOKE 106 only where --int compiles it as POKE.
      {"10 IF X THEN POKE 106,128", false, 0, false, "movesMemTop"},
      {"10 DPOKE 106,40000", true, 0, false, ""},
      {"10 DPOKE 106,40000", true, 0, true, "movesMemTop"},
      // Turbo-BASIC XL's *F, and its loops on the GOSUB stack: wherever a
      // REPEAT, WHILE or DO stands, with or without a GOSUB.
      {"10 IF X THEN *F-", true, 0, false, "hasStarF"},
      {"10 REPEAT:IF X THEN GOSUB 10\n20 UNTIL 1", true, 0, false, "loopsOnGosubStack"},
      {"10 ON X EXEC P\n20 PROC P:WHILE 0:WEND:ENDPROC", true, 0, false, "loopsOnGosubStack"},
      {"10 IF X THEN DO:LOOP", true, 0, false, "loopsOnGosubStack"},
      {"10 WHILE X:WEND", true, 0, false, "loopsOnGosubStack"},
      {"10 IF X THEN GOSUB 10:POP:FOR I=1 TO 2:EXIT:NEXT I", true, 0, false, ""},
      {"10 GOSUB 10", false, 0, false, ""},
      // Extended memory: a bank that is not the constant 0.
      {"10 IF X THEN Y=1+XPEEK(1,2)", true, kXmem, false, "usesBanks callsXmInit"},
      {"10 Y=XPEEK(0,2):XPOKE 0,1,2", true, kXmem, false, "callsXmInit"},
      {"10 PRINT XGET$(B,1,2)", true, kXmem, false, "usesBanks callsXmInit"},
      {"10 XBANK 0", true, kXmem, false, "usesXbankOrXantic usesBanks callsXmInit"},
      // The player/missile block.
      {"10 PMGRAPHICS 0", true, kModern, false, ""},
      {"10 PMGRAPHICS 2", true, kModern, false, "pmDoubleLine"},
      {"10 IF X THEN PMGRAPHICS 1", true, kModern, false, "pmBlockLarge"},
      {"10 PMGRAPHICS Q", true, kModern, false, "pmBlockLarge pmDoubleLine"},
  };
  for (const Case& c : cases) {
    ParseSettings settings = c.turboDialect ? turbo() : atari();
    settings.extensions = c.extensions;
    ParseRun run(c.source, settings);
    ASSERT_EQ(run.messages(), "") << c.source;
    Options options;
    options.dialect.value = settings.dialect;
    options.intMode = c.intMode;
    EXPECT_EQ(factsOf(gatherProgramFacts(run.program, options)), c.facts) << c.source;
  }
}

TEST(ProgramFacts, OptionsThatReachTheBanks) {
  ParseRun run("10 X=1", turbo());
  Options options;
  options.dialect.value = Dialect::TurboBasic;
  options.textInBanks = 2;
  EXPECT_EQ(factsOf(gatherProgramFacts(run.program, options)), "callsXmInit");
  options.textInBanks = 0;
  options.codeOnly = true;
  options.embed.push_back(EmbedSpec{});
  options.embed.back().bank = 3;
  EXPECT_EQ(factsOf(gatherProgramFacts(run.program, options)), "usesBanks callsXmInit");
}

}  // namespace
}  // namespace kvl::test
