// The channel statements, files and DOS words compiled at every level and
// run in the simulator, which keeps D: and H: files in memory: what a
// program writes comes back byte for byte, the errors are the ones the
// interpreters raise, and a statement whose channel or target is an element
// keeps every value it works with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/inkey_key_cases.h"
#include "codegen/screen_case.h"
#include "helpers/basic_memory.h"
#include "helpers/basic_run.h"

namespace kvl::test {
namespace {

class ChannelTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ChannelTest, ShowsWhatTheInterpreterShows) { expectScreenAtEveryLevel(GetParam()); }

// Line 900 prints the error number the last TRAP caught.
const std::string kErr = "900 ? PEEK(195);\" \";:RETURN\n";

const std::vector<ScreenCase>& cases() {
  static const std::vector<ScreenCase> all = {
      {"every byte value written and read back through H:",
       "10 OPEN #1,8,0,\"H:A.DAT\":FOR I=0 TO 255:PUT #1,I:NEXT I:CLOSE #1\n"
       "20 OPEN #1,4,0,\"H:A.DAT\":S=0:N=0\n"
       "30 TRAP 40:GET #1,B:S=S+B*(N+1):N=N+1:GOTO 30\n"
       "40 ? N;\" \";S;\" \";PEEK(195):CLOSE #1\n",
       "256 5592320 136\n"},
      {"records, appending and INPUT #",
       "10 DIM L$(40):OPEN #2,8,0,\"H:B.DAT\":? #2;\"ONE\":? #2;\"TWO\";:? #2;3:CLOSE #2\n"
       "20 OPEN #2,9,0,\"H:B.DAT\":? #2;\"FOUR\":CLOSE #2:OPEN #2,4,0,\"H:B.DAT\"\n"
       "30 FOR I=1 TO 3:INPUT #2,L$:? L$;\"/\";:NEXT I:CLOSE #2:?\n",
       "ONE/TWO3/FOUR/\n"},
      {"channel numbers wrap at 16",
       "10 OPEN #1,8,0,\"H:C.DAT\":? #17;\"O\":CLOSE #1\n"
       "20 OPEN #1,4,0,\"H:C.DAT\":GET #17,B:? B;:CLOSE #1:? #16;\" ED\"\n",
       "79 ED\n"},
      {"OPEN errors: channel numbers, a missing file, a channel taken",
       "10 TRAP 20:OPEN #8,4,0,\"H:X\"\n20 GOSUB 900:TRAP 30:OPEN #24,4,0,\"H:X\"\n"
       "30 GOSUB 900:TRAP 40:OPEN #0,4,0,\"H:X\"\n"
       "40 GOSUB 900:TRAP 50:OPEN #7,4,0,\"H:NO.DAT\"\n"
       "50 GOSUB 900:TRAP 60:OPEN #7,4,0,\"H:NO.DAT\"\n"
       "60 GOSUB 900:TRAP 70:OPEN #3,4,0,\"H:NO.DAT\"\n"
       "70 GOSUB 900:TRAP 80:OPEN #3,4,0,\"H:NO.DAT\"\n"
       "80 GOSUB 900:CLOSE #3:CLOSE #5:? \"OK\":END\n" +
           kErr,
       "20 20 20 170 170 170 129 OK\n"},
      // In Turbo-BASIC XL #0 reaches CIO: the editor is open already. The
      // OPEN leaves its mode in ICAX1 (842), and CIO then refuses to print
      // until it allows writing again.
      {"OPEN #0 in Turbo-BASIC XL",
       "10 TRAP 20:OPEN #0,4,0,\"H:X\"\n20 E=PEEK(195):POKE 842,12:? E\n", "129\n",
       "prog.tbas"},
      // The error message still reaches the screen.
      {"PRINT after OPEN #0 in Turbo-BASIC XL",
       "10 TRAP 20:OPEN #0,4,0,\"H:X\"\n20 ? PEEK(195)\n",
       "\nERROR-   135 RD ONLY  AT LINE 20\n", "prog.tbas"},
      // The element C(1) is worked out in rt_from and rt_to, where OPEN's
      // mode waits.
      {"OPEN and XIO on a channel held in an element",
       "10 DIM C(2),L$(20):C(1)=2:OPEN #C(1),8,0,\"H:O.DAT\":? #2;\"HELLO\":CLOSE #2\n"
       "20 XIO 3,#C(1),4,0,\"H:O.DAT\":INPUT #2,L$:? L$:CLOSE #C(1)\n",
       "HELLO\n"},
      // A substring is cut in rt_from and rt_to, where OPEN's mode goes.
      {"a name cut from a string, kept while the numbers are worked out",
       "10 DIM C(2),L$(20),N$(20):C(1)=3:N$=\"H:J.DATXX\":M=8\n"
       "20 OPEN #C(1),M+0,0,N$(1,7):? #3;\"CUT\":CLOSE #3\n"
       "30 OPEN #3,C(1)+1,0,N$(1,7):INPUT #3,L$:? L$\n",
       "CUT\n"},
      {"NOTE and STATUS into elements",
       "10 DIM A(3),S(3):OPEN #1,8,0,\"H:N.DAT\":? #1;\"HELLO\"\n"
       "20 NOTE #1,A(1),A(2):NOTE #1,X,Y:STATUS #1,S(2)\n"
       "30 ? A(1)=X;\" \";A(2)=Y;\" \";Y>0;\" \";S(2):CLOSE #1\n",
       "1 1 1 1\n"},
      {"%PUT and %GET keep the number's six bytes",
       "10 OPEN #1,8,0,\"H:P.DAT\":%PUT #1,3.14159:CLOSE #1\n"
       "20 OPEN #1,4,0,\"H:P.DAT\":FOR I=1 TO 6:GET #1,B:? B;\" \";:NEXT I:? :CLOSE #1\n"
       "30 OPEN #1,4,0,\"H:P.DAT\":%GET #1,X:? X:CLOSE #1\n"
       "40 OPEN #1,8,0,\"H:Q.DAT\":FOR I=1 TO 5:PUT #1,64:NEXT I:CLOSE #1\n"
       "50 OPEN #1,4,0,\"H:Q.DAT\":TRAP 60:%GET #1,X\n60 ? PEEK(195)\n",
       "64 3 20 21 144 0\n3.14159\n136\n", "prog.tbas"},
      {"BPUT and BGET of a block",
       "10 DIM B$(20),C$(20):B$=\"HELLO WORLD\":OPEN #1,8,0,\"H:R.DAT\":BPUT #1,ADR(B$),11\n"
       "20 CLOSE #1:C$=\"..........\":OPEN #1,4,0,\"H:R.DAT\":BGET #1,ADR(C$)+1,5:? C$\n",
       ".HELLO....\n", "prog.tbas"},
      // 300 bytes are BPUT, then a mark: the file holds 301 bytes, and a
      // BGET of 300 leaves the mark to the GET after it.
      {"BPUT and BGET of more than 256 bytes",
       "10 DIM A$(300),B$(300):FOR I=1 TO 300:A$(I)=CHR$(48+I MOD 43):NEXT I\n"
       "20 OPEN #1,8,0,\"H:B.DAT\":BPUT #1,ADR(A$),300:PUT #1,33:CLOSE #1\n"
       "30 OPEN #1,4,0,\"H:B.DAT\":N=0:TRAP 50\n40 GET #1,X:N=N+1:GOTO 40\n"
       "50 CLOSE #1:OPEN #1,4,0,\"H:B.DAT\":BGET #1,ADR(B$),300:GET #1,X:CLOSE #1\n"
       "60 D=0:FOR I=0 TO 299:D=D+(PEEK(ADR(A$)+I)<>PEEK(ADR(B$)+I)):NEXT I\n"
       "70 ? N;\" \";X;\" \";D\n",
       "301 33 0\n", "prog.tbas"},
      // A program at $0600 stores 42 at $0680; RUNAD, then INITAD, name it.
      {"BLOAD and BRUN",
       "10 POKE 1664,0:OPEN #1,8,0,\"H:B.OBJ\":FOR I=1 TO 18:READ B:PUT #1,B:NEXT I:CLOSE #1\n"
       "20 DATA 255,255,0,6,5,6,169,42,141,128,6,96,224,2,225,2,0,6\n"
       "30 BLOAD \"H:B.OBJ\":? PEEK(1664);\" \";PEEK(1536);:BRUN \"H:B.OBJ\":? \" \";PEEK(1664)\n"
       "40 CLOSE #1:POKE 1664,0:OPEN #1,8,0,\"H:I.OBJ\":RESTORE 20\n"
       "50 FOR I=1 TO 18:READ B:IF I<13 THEN PUT #1,B\n"
       "60 NEXT I:FOR I=1 TO 6:READ B:PUT #1,B:NEXT I:CLOSE #1\n"
       "70 DATA 226,2,227,2,0,6\n80 BLOAD \"H:I.OBJ\":? PEEK(1664)\n",
       "0 169 42\n42\n", "prog.tbas"},
      {"BLOAD of a file cut inside a segment",
       "10 OPEN #1,8,0,\"H:C.OBJ\":FOR I=1 TO 7:READ B:PUT #1,B:NEXT I:CLOSE #1\n"
       "20 DATA 255,255,0,7,5,7,1\n30 TRAP 40:BLOAD \"H:C.OBJ\":? \"LOADED \";PEEK(1792):END\n"
       "40 ? PEEK(195);\" \";PEEK(1792)\n",
       "LOADED 1\n", "prog.tbas"},
      // Files the interpreter stops working on (it hangs or runs into
      // nothing): S.OBJ has a stray byte after its segment, E.OBJ the first
      // address of a segment and no more, F.OBJ the $FFFF alone. A file
      // that ends where a segment begins, or inside that segment's first
      // address, is loaded whole and closed; one cut after that address
      // keeps what it had, with channel 1 open, as a segment cut inside.
      {"BLOAD of files that end between a segment's addresses",
       "10 DIM N$(8):FOR F=1 TO 3:READ N$,L:OPEN #1,8,0,N$:FOR I=1 TO L:READ B:PUT #1,B:NEXT I"
       ":CLOSE #1:NEXT F\n"
       "20 DATA H:S.OBJ,8,255,255,0,7,0,7,17,0\n30 DATA H:E.OBJ,9,255,255,0,7,0,7,17,1,7\n"
       "40 DATA H:F.OBJ,2,255,255\n"
       "50 RESTORE 20:FOR F=1 TO 3:READ N$,L:FOR I=1 TO L:READ B:NEXT I:POKE 1792,0:TRAP 90"
       ":BLOAD N$:? PEEK(1792);\" \";:TRAP 80:OPEN #1,4,0,N$:? \"OPEN\"\n"
       "60 CLOSE #1:NEXT F:END\n80 ? \"E\";PEEK(195):GOTO 60\n"
       "90 ? \"BLOAD E\";PEEK(195):GOTO 60\n",
       "17 OPEN\n17 E129\n0 OPEN\n", "prog.tbas"},
      // The simulator's H: keeps no directory: a file named *.* stands in
      // for the lines a directory OPEN gives, each ending in its EOL. DIR
      // writes each of them once.
      {"DIR writes each line once",
       "10 OPEN #1,8,0,\"H:*.*\":? #1;\"  AB          002\":? #1;\"999 FREE SECTORS\":CLOSE #1\n"
       "20 DIR \"H:*.*\"\n30 ? \"DONE\"\n",
       "  AB          002\n999 FREE SECTORS\nDONE\n", "prog.tbas"},
      {"CLOSE of a channel never opened, CLS of one",
       "10 CLOSE #4:TRAP 20:CLS #2:? \"NO\"\n20 ? PEEK(195)\n", "133\n", "prog.tbas"},
      {"LPRINT goes to the printer and leaves the screen as the channel",
       "10 LPRINT \"PAPER\";1:PRINT \"SCREEN\"\n", "SCREEN\n"},
      {"the DOS words leave channel 7 closed; DIR of no device",
       "10 DELETE \"H:X.DAT\":TRAP 20:PRINT #7;\"X\"\n20 ? PEEK(195):TRAP 30:DIR \"Q:*.*\"\n"
       "30 ? PEEK(195)\n",
       "133\n130\n", "prog.tbas"},
      // DIR works on channel 7 too and closes it at the directory's end,
      // and after a device that is not there: PRINT #7 is error 133 then.
      {"DIR leaves channel 7 closed",
       "10 OPEN #1,8,0,\"H:*.*\":? #1;\"  AB          002\":CLOSE #1:DIR \"H:*.*\"\n"
       "20 TRAP 30:PRINT #7;\"X\":? \"OPEN\"\n30 ? \"E\";PEEK(195):TRAP 40:DIR \"Q:*.*\"\n"
       "40 ? \"E\";PEEK(195):TRAP 50:PRINT #7;\"X\":? \"OPEN\"\n50 ? \"E\";PEEK(195)\n",
       "  AB          002\nE133\nE130\nE133\n", "prog.tbas"},
      {"TIME$ refuses what is not a time",
       "10 TRAP 20:TIME$=\"2359\"\n20 GOSUB 900:TRAP 30:TIME$=\"240000\"\n"
       "30 GOSUB 900:TRAP 40:TIME$=\"005960\"\n40 GOSUB 900:TRAP 50:TIME$=\"0A0000\"\n"
       "50 GOSUB 900:? LEN(TIME$):END\n" +
           kErr,
       "18 18 18 18 6\n", "prog.tbas"},
      // Fifty frames a second, and a second counts only after its fiftieth
      // frame: 01:02:03 is 186150 frames, read back as 010202. Each clock
      // is set and read inside one frame, just after its start.
      {"TIME$ counts fifty frames a second",
       "10 DIM A$(6),B$(6),C$(6),D$(6):W=PEEK(20)\n20 IF PEEK(20)=W THEN 20\n"
       "30 TIME$=\"010203\":? TIME$:W=PEEK(20)\n40 IF PEEK(20)=W THEN 40\n"
       "50 POKE 18,0:POKE 19,0:POKE 20,0:A$=TIME$:POKE 20,50:B$=TIME$:POKE 20,51:C$=TIME$\n"
       "60 POKE 18,1:POKE 19,0:POKE 20,0:D$=TIME$\n70 ? A$;\" \";B$;\" \";C$;\" \";D$\n",
       "010202\n000000 000000 000001 002150\n", "prog.tbas"},
      {"PAUSE 0 and INKEY$ without a key do not wait", "10 PAUSE 0:? LEN(INKEY$)\n", "0\n",
       "prog.tbas"},
  };
  return all;
}

INSTANTIATE_TEST_SUITE_P(Files, ChannelTest, ::testing::ValuesIn(cases()), screenCaseName);

// The bytes a program leaves in a D: file, which passes them unchanged.
TEST(ChannelFiles, HoldTheBytesWritten) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const BasicMemoryRun run = runBasicForMemory(
      "10 OPEN #1,8,0,\"D:F.DAT\":%PUT #1,3.14159:PUT #1,155:PUT #1,10:? #1;\"A\";\n"
      "20 BPUT #1,1536,2\n",
      "prog.tbas", {"-O2"});
  ASSERT_TRUE(run.finished) << run.err;
  const std::string expected = std::string("\x40\x03\x14\x15\x90\x00\x9b\x0a" "A", 9) +
                               static_cast<char>(run.memory[1536]) +
                               static_cast<char>(run.memory[1537]);
  ASSERT_EQ(run.files.count("F.DAT"), 1u);
  EXPECT_EQ(run.files.at("F.DAT"), expected);
}

// INKEY$ of the key codes a program finds in CH, and of the keys it waits
// after (HELP, CONTROL-1, a code of no key), answered by the input's.
TEST(Inkey, KeyCodesGiveWhatTheInterpreterGives) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  for (const char* level : {"-O0", "-O2"}) {
    SCOPED_TRACE(level);
    const BasicMemoryRun run = runBasicForMemory(inkeyProgram(inkeyCases()), "prog.tbas", {level});
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(inkeyMismatches(inkeyCases(), run.memory), "");
    const BasicMemoryRun waited =
        runBasicForMemory(inkeyProgram(inkeyWaitCases()), "prog.tbas", {level}, "123");
    ASSERT_TRUE(waited.finished) << waited.err;
    EXPECT_EQ(inkeyMismatches(inkeyWaitCases(), waited.memory), "");
  }
}

}  // namespace
}  // namespace kvl::test
