// Compiled programs in a real emulator (atari800 under ../shared/tools): the
// executable the simulator runs must run the same on the machine it stands
// for, loaded by the OS loader with BASIC switched off.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codegen/entered_shape_cases.h"
#include "codegen/inkey_key_cases.h"
#include "codegen/run_shape_cases.h"
#include "codegen/screen_memory_cases.h"
#include "helpers/basic_run.h"
#include "helpers/machine_memory.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"

namespace kvl::test {
namespace {

const std::filesystem::path kRunXex = sharedEmulatorScript();

struct Case {
  const char* name;
  const char* source;
  const char* until;                      // text on the screen once the program is done
  std::vector<std::string> options = {};  // korvale's
};

TEST(Emulator, CompiledProgramsShowTheSimulatorsScreen) {
  if (!shellScriptsRun()) GTEST_SKIP() << kNoShellScripts;
  if (!std::filesystem::exists(kRunXex)) KVL_SKIP_WITHOUT_SHARED(kRunXex << " is absent");
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const std::vector<Case> cases = {
      {"texts and numbers", "10 PRINT \"A\";1,2.5\n20 PRINT \"END\"\n", "END"},
      {"GOSUB and STOP", "10 GOSUB 30\n20 STOP\n30 PRINT \"SUB\":RETURN\n", "STOPPED"},
      {"an error", "10 PRINT \"X\"\n20 RETURN\n", "ERROR"},
      {"a comma after the channel",
       "10 PRINT \"AB\";:PRINT #0,\"C\"\n20 PRINT #0,\"D\";\"E\"\n25 PRINT #0;\"F\"\n"
       "30 PRINT \"DONE\"\n",
       "DONE"},
      {"a comma after #6 in GRAPHICS 1, read back",
       "10 GRAPHICS 1:PRINT #6,\"AB\":PRINT #6;\"CD\":PRINT #6;\"E\";:PRINT #6,\"F\";,\"G\"\n"
       "20 S=PEEK(88)+256*PEEK(89):DIM R$(80)\n"
       "30 FOR I=1 TO 80:C=PEEK(S+I-1):R$(I)=CHR$(C+32*(C<64)):NEXT I\n"
       "40 GRAPHICS 0:FOR I=0 TO 3:PRINT R$(I*20+1,I*20+20):NEXT I:PRINT \"DONE\"\n",
       "DONE"},
      {"RETURN without GOSUB, trapped, leaves no loop open",
       "10 FOR J=1 TO 2:GOTO 20:NEXT J\n20 TRAP 30:RETURN\n"
       "30 FOR K=1 TO 3:FOR J=1 TO 2:NEXT J:PRINT K;:NEXT K\n40 PRINT \"DONE\"\n",
       "DONE"},
      // NEXT's search meets the GOSUB: error 13, and that GOSUB is gone.
      {"NEXT that meets a GOSUB, trapped, takes the GOSUB off",
       "10 GOSUB 100\n20 PRINT \"R2 BACK\"\n30 PRINT \"DONE\":END\n100 TRAP 120:NEXT I\n"
       "110 PRINT \"NEVER\"\n120 PRINT \"R1 E\";PEEK(195):TRAP 140:RETURN\n"
       "140 PRINT \"R2 E\";PEEK(195):PRINT \"DONE\":END\n",
       "DONE",
       {"--quirks"}},
      {"NEXT that meets the third of three GOSUBs with loops between them",
       "10 FOR A=1 TO 2:GOSUB 100\n20 PRINT \"R0 BACK A\";A:TRAP 30:NEXT A\n"
       "25 PRINT \"NEXT A END\":GOTO 35\n30 PRINT \"Z E\";PEEK(195)\n35 TRAP 40:RETURN\n"
       "40 PRINT \"Y E\";PEEK(195):PRINT \"DONE\":END\n100 FOR B=1 TO 2:GOSUB 200\n"
       "110 PRINT \"R1 BACK B\";B:RETURN\n200 FOR C=1 TO 2:GOSUB 300\n"
       "210 PRINT \"R2 BACK C\";C:RETURN\n300 FOR D=1 TO 2:TRAP 320:NEXT I\n"
       "310 PRINT \"NEVER\"\n320 PRINT \"A E\";PEEK(195):RETURN\n",
       "DONE",
       {"--quirks"}},
      // STR$ copies the machine's line buffer as FASC leaves it.
      {"STR$ and CHR$ results",
       "10 PRINT STR$(1)=CHR$(50);STR$(1)=STR$(2);STR$(10)<STR$(1);STR$(0.5)<STR$(12);\" \";"
       "STR$(-1.23456789E-98)\n20 PRINT \"END\"\n",
       "END"},
      // The first string waits on the runtime's string stack.
      {"a comparison inside the second string of another",
       "10 DIM S$(1),T$(2),U$(2):S$=\"Z\":T$=\"AC\":U$=\"AB\"\n"
       "20 PRINT S$<T$(1+(U$=\"AB\"));\" \";S$>T$(1+(U$=\"AB\"))\n30 PRINT \"END\"\n",
       "END"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("kvl-emu");
    const BasicRun simulated = runBasic(c.source, "prog.abas", c.options, dir.path());
    ASSERT_EQ(simulated.status, 0) << simulated.err;
    const RunResult real = runProgram(
        {kRunXex.string(), (dir / "prog.xex").string(), "600", "-until", c.until}, dir.path());
    ASSERT_EQ(real.status, 0) << real.err;
    EXPECT_EQ(trimScreen(real.out), simulated.screen);
  }
}

// Programs that switch banks or the OS ROM, with their vertical blank and
// display going on meanwhile, on the machine each needs.
struct MachineCase {
  const char* name;
  const char* source;
  std::vector<std::string> options;   // korvale's, with --sim-mem
  std::vector<std::string> machine;   // the emulator's
};

TEST(Emulator, ExtendedMemoryAndTheRamUnderTheRom) {
  if (!shellScriptsRun()) GTEST_SKIP() << kNoShellScripts;
  if (!std::filesystem::exists(kRunXex)) KVL_SKIP_WITHOUT_SHARED(kRunXex << " is absent");
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const std::vector<MachineCase> cases = {
      {"banks",
       "10 PRINT XBANKS:XPOKE 4,$7FFF,7:XPUT 1,$4000,\"IN A BANK\"\n"
       "20 PRINT XPEEK(4,$7FFF);\" \";XGET$(1,$4000,9):XPOKE 0,$E400,3:PRINT XPEEK(0,$E400)\n"
       "30 PRINT \"END\"\n",
       {"--xmem", "--sim-mem", "130xe"},
       {"-xe"}},
      {"texts under the ROM, packed",
       "10 FOR I=1 TO 3:PRINT \"A TEXT UNDER THE ROM \";I:NEXT I\n"
       "20 PRINT \"THE LAST TEXT UNDER THE ROM\":PRINT \"END\"\n",
       {"--text-under-rom", "--pack-text"},
       {}},
      {"texts in banks",
       "10 PRINT \"A TEXT IN A BANK OF ITS OWN\":PRINT \"END\"\n",
       {"--text-in-banks", "--sim-mem", "576"},
       {"-576xe"}},
      {"players",
       "10 DIM S$(4):S$=\"ABCD\":PMGRAPHICS 1:PMCREATE 0,S$,1,100,250:B=PMADR(0)\n"
       "20 PRINT PEEK(B+250);\" \";PEEK(B+1):PMMOVE 0,90,20:PRINT PEEK(B+250);\" \";PEEK(B+23)\n"
       "30 PRINT \"END\"\n",
       {"--modern"},
       {}},
  };
  for (const MachineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("kvl-emu");
    const BasicRun simulated = runBasic(c.source, "prog.tbas", c.options, dir.path());
    ASSERT_EQ(simulated.status, 0) << simulated.err;
    std::vector<std::string> words = {kRunXex.string(), (dir / "prog.xex").string(), "600",
                                      "-until", "END"};
    words.insert(words.end(), c.machine.begin(), c.machine.end());
    const RunResult real = runProgram(words, dir.path());
    ASSERT_EQ(real.status, 0) << real.err;
    EXPECT_EQ(trimScreen(real.out), simulated.screen);
    EXPECT_NE(simulated.screen.find("END"), std::string::npos);
  }
}

// A GRAPHICS whose screen would land on the program: the OS refuses it with
// error 147 as the simulator does.
TEST(Emulator, AScreenOverTheProgramIsError147) {
  if (!shellScriptsRun()) GTEST_SKIP() << kNoShellScripts;
  if (!std::filesystem::exists(kRunXex)) GTEST_SKIP() << kRunXex << " is absent";
  if (sharedRom().empty()) GTEST_SKIP() << kNoRomMessage;
  std::vector<ScreenCase> cases = screenMemoryCases();
  cases.push_back({"texts where GRAPHICS 8 goes", textsWhereGraphics8Goes(),
                   kTextsWhereGraphics8GoesScreen});
  cases.push_back({"texts below the BASIC screen where GRAPHICS 8 goes",
                   textsWhereGraphics8Goes(), kTextsWhereGraphics8GoesScreen, "prog.abas",
                   {"--basic-screen"}});
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("kvl-emu");
    const BasicRun simulated = runBasic(c.source, c.file, c.options, dir.path());
    ASSERT_EQ(simulated.status, 0) << simulated.err;
    EXPECT_EQ(withoutMargin(simulated.screen), c.screen);
    const RunResult real = runProgram(
        {kRunXex.string(), (dir / "prog.xex").string(), "600", "-until", "END"}, dir.path());
    ASSERT_EQ(real.status, 0) << real.err;
    EXPECT_EQ(trimScreen(real.out), simulated.screen);
  }
}

// The last line of a screen: what a run waits for before it is read.
std::string lastLine(const std::string& screen) {
  const std::string lines = screen.substr(0, screen.find_last_not_of('\n') + 1);
  return lines.substr(lines.find_last_of('\n') + 1);
}

// Runs dir/prog.xex on the machine until `screen`'s last line shows (with
// a host folder of its own for H: when `hostFolder`) and checks that it
// leaves `screen`.
void expectScreenOnMachine(const std::filesystem::path& dir, const std::string& screen,
                           bool hostFolder) {
  std::vector<std::string> words = {kRunXex.string(), (dir / "prog.xex").string(), "600",
                                    "-until", lastLine(screen)};
  if (hostFolder) {
    const std::filesystem::path h1 = dir / "h1";
    std::filesystem::create_directory(h1);
    words.insert(words.end(), {"-H1", h1.string(), "-hreadwrite"});
  }
  const RunResult real = runProgram(words, dir);
  ASSERT_EQ(real.status, 0) << real.err;
  EXPECT_EQ(withoutMargin(trimScreen(real.out)), screen);
}

// Each case at -O0 and -O2 in the simulator and on the machine (with a host
// folder of its own for H: when `hostFolder`): the interpreters' screens on
// both.
void expectInterpretersScreensOnMachine(const std::vector<ScreenCase>& cases,
                                        bool hostFolder = false) {
  for (const ScreenCase& c : cases) {
    for (const char* level : {"-O0", "-O2"}) {
      SCOPED_TRACE(std::string(c.name) + " " + level);
      TempDir dir("kvl-emu");
      std::vector<std::string> options = c.options;
      options.push_back(level);
      const BasicRun simulated = runBasic(c.source, c.file, options, dir.path());
      ASSERT_EQ(simulated.status, 0) << simulated.err;
      EXPECT_EQ(withoutMargin(simulated.screen), c.screen);
      expectScreenOnMachine(dir.path(), c.screen, hostFolder);
    }
  }
}

// DIM of a string of no characters, lines that hold only their number, PUT
// after a fill, TRAP to a missing line and lines the interpreter refuses as
// they are entered, at -O0 and -O2 in both dialects: the interpreters'
// screens on the machine.
TEST(Emulator, EnteredShapesShowTheInterpretersScreens) {
  if (!shellScriptsRun()) GTEST_SKIP() << kNoShellScripts;
  if (!std::filesystem::exists(kRunXex)) KVL_SKIP_WITHOUT_SHARED(kRunXex << " is absent");
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  expectInterpretersScreensOnMachine(enteredShapeCases());
}

// PRINT #n; alone on the screen and into a file on H:, PUT and PRINT
// through the machine's own handlers of K:, E:, S: and H:, and BLOAD and
// BRUN of files on H:.
TEST(Emulator, HandlersAnswerAsForTheInterpreters) {
  if (!shellScriptsRun()) GTEST_SKIP() << kNoShellScripts;
  if (!std::filesystem::exists(kRunXex)) KVL_SKIP_WITHOUT_SHARED(kRunXex << " is absent");
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  expectInterpretersScreensOnMachine(runShapeCasesOnMachine(), true);
}

// DIR of the machine's H:, which gives the host folder's directory a line
// at a time as DOS gives a disk's: each line once, the free sectors last,
// as Turbo-BASIC XL shows them. (The simulator keeps no directory.)
TEST(Emulator, DirWritesEachLineOnce) {
  if (!shellScriptsRun()) GTEST_SKIP() << kNoShellScripts;
  if (!std::filesystem::exists(kRunXex)) KVL_SKIP_WITHOUT_SHARED(kRunXex << " is absent");
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const std::string source =
      "10 OPEN #1,8,0,\"H:ZZ.DAT\":? #1;\"X\":CLOSE #1\n"
      "20 OPEN #1,8,0,\"H:AB\":FOR I=1 TO 300:PUT #1,I:NEXT I:CLOSE #1\n"
      "30 DIR \"H:*.*\"\n40 ? \"DONE\"\n";
  for (const char* level : {"-O0", "-O2"}) {
    SCOPED_TRACE(level);
    TempDir dir("kvl-emu");
    const BasicRun simulated = runBasic(source, "prog.tbas", {level}, dir.path());
    ASSERT_EQ(simulated.status, 0) << simulated.err;
    expectScreenOnMachine(dir.path(),
                          "  AB          002\n  ZZ      DAT 001\n999 FREE SECTORS\nDONE\n", true);
  }
}

// INKEY$ of the key codes a program finds in CH, as Turbo-BASIC XL gives
// them, and of the keys it waits after, answered by keys typed on the
// machine's keyboard one at a time.
TEST(Emulator, InkeyKeyCodesGiveWhatTheInterpreterGives) {
  KVL_SKIP_WITHOUT_MACHINE();
  const std::vector<std::string> typed = {"-type-at", "200", "1", "-type-at", "300", "2",
                                          "-type-at", "400", "3"};
  for (const char* level : {"-O0", "-O2"}) {
    SCOPED_TRACE(level);
    const MachineMemoryRun run =
        runOnMachineForMemory(inkeyProgram(inkeyCases()), "prog.tbas", {level});
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(inkeyMismatches(inkeyCases(), run.memory), "");
    const MachineMemoryRun waited =
        runOnMachineForMemory(inkeyProgram(inkeyWaitCases()), "prog.tbas", {level}, 1200, typed);
    ASSERT_TRUE(waited.finished) << waited.err;
    EXPECT_EQ(inkeyMismatches(inkeyWaitCases(), waited.memory), "");
  }
}

}  // namespace
}  // namespace kvl::test
