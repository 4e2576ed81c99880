// Loops, subroutines, blocks, procedures, the fused operations and
// assignment, compiled at -O0, -O1 and -O2 and run in the simulator: each
// program leaves the screen the interpreter leaves, at every level.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "codegen/screen_case.h"

namespace kvl::test {
namespace {

using Case = ScreenCase;

const std::vector<Case>& forCases() {
  static const std::vector<Case> all = {
      {"FOR counts up and down and ends one step past the limit",
       "10 FOR I=1 TO 10:NEXT I:PRINT I\n20 FOR I=10 TO 1 STEP -1:NEXT I:PRINT I\n"
       "30 FOR I=1 TO 9 STEP 2:PRINT I;\" \";:NEXT I:PRINT I\n"
       "40 FOR I=3 TO 0 STEP -1:PRINT I;\" \";:NEXT I:PRINT I\n",
       "11\n0\n1 3 5 7 9 11\n3 2 1 0 -1\n"},
      {"NEXT in place across a whole byte, both ways",
       "10 FOR I=99 TO 100:PRINT I;\" \";:NEXT I:PRINT I\n"
       "20 FOR I=101 TO 98 STEP -1:PRINT I;\" \";:NEXT I:PRINT I\n"
       "30 FOR I=9999 TO 10000:NEXT I:PRINT I;\" \";:FOR I=10001 TO 9999 STEP -1:NEXT I:PRINT I\n"
       "40 FOR I=999999 TO 1000000:NEXT I:PRINT I;\" \";:FOR I=1000001 TO 999999 STEP -1:NEXT "
       "I:PRINT I\n"
       "50 FOR I=99999998 TO 100000000:NEXT I:PRINT I;\" \";:FOR I=100000001 TO 99999999 STEP "
       "-1:NEXT I:PRINT I\n",
       "99 100 101\n101 100 99 98 97\n10001 9998\n1000001 999998\n100000001 99999998\n"},
      {"the body runs once when the limit excludes it",
       "10 FOR I=1 TO 0:PRINT \"ONCE \";:NEXT I:PRINT I\n"
       "20 FOR I=1 TO -1:PRINT \"ONCE \";:NEXT I:PRINT I\n",
       "ONCE 2\nONCE 2\n"},
      {"limits, steps and starts the in-place way does not take",
       "10 FOR I=5 TO -2 STEP -3:PRINT I;\" \";:NEXT I:PRINT I\n"
       "20 FOR I=1 TO 3.5:PRINT I;\" \";:NEXT I:PRINT I\n"
       "30 FOR I=10 TO 2.5 STEP -3:PRINT I;\" \";:NEXT I:PRINT I\n"
       "40 FOR I=1 TO 300 STEP 99:PRINT I;\" \";:NEXT I:PRINT I\n"
       "50 FOR I=1 TO 300 STEP 100:PRINT I;\" \";:NEXT I:PRINT I\n"
       "60 FOR I=0.5 TO 3:PRINT I;\" \";:NEXT I:PRINT I\n"
       "70 FOR I=-5 TO 5 STEP 2.5:PRINT I;\" \";:NEXT I:PRINT I\n"
       "80 FOR I=0 TO 2 STEP 0.5:PRINT I;\" \";:NEXT I:PRINT I\n",
       "5 2 -1 -4\n1 2 3 4\n10 7 4 1\n1 100 199 298 397\n1 101 201 301\n0.5 1.5 2.5 3.5\n"
       "-5 -2.5 0 2.5 5 7.5\n0 0.5 1 1.5 2 2.5\n"},
      {"limit and step are taken once, when the loop opens",
       "10 N=3:S=1:FOR I=1 TO N STEP S:N=10:S=5:PRINT I;\" \";:NEXT I:PRINT I\n",
       "1 2 3 4\n"},
      {"the 13th open loop is error 2",
       "10 FOR A=1 TO 2:FOR B=1 TO 2:FOR C=1 TO 2:FOR D=1 TO 2:FOR E=1 TO 2:FOR F=1 TO 2\n"
       "20 FOR G=1 TO 2:FOR H=1 TO 2:FOR I=1 TO 2:FOR J=1 TO 2:FOR K=1 TO 2:FOR L=1 TO 2\n"
       "30 PRINT \"TWELVE\":FOR M=1 TO 2\n"
       "40 NEXT M:NEXT L:NEXT K:NEXT J:NEXT I:NEXT H:NEXT G:NEXT F:NEXT E:NEXT D:NEXT C:NEXT "
       "B:NEXT A\n",
       "TWELVE\n\nERROR-   2 AT LINE 30\n"},
      {"a loop left by GOTO and opened again replaces itself",
       "10 C=0\n20 FOR I=1 TO 10:FOR J=1 TO 2:IF I=3 THEN 40\n30 NEXT J:NEXT I\n"
       "40 C=C+1:IF C<300 THEN 20\n50 PRINT C;\" \";I;\" \";J\n",
       "300 3 1\n"},
      {"NEXT of an outer variable drops the inner loop",
       "10 FOR K=1 TO 3:FOR J=1 TO 5:NEXT K:PRINT K;\" \";J\n20 NEXT J\n",
       "4 1\n\nERROR-   13 AT LINE 20\n", "prog.abas", {"--quirks"}},
      {"a jump into a loop whose NEXT stands before it",
       "10 GOTO 30\n20 NEXT I:END\n30 FOR I=1 TO 3:PRINT I;:GOTO 20\n", "123\n", "prog.abas",
       {"--quirks"}},
      {"NEXT after POP took its loop is error 13",
       "10 FOR I=1 TO 3:PRINT I:POP:NEXT I\n", "1\n\nERROR-   13 AT LINE 10\n"},
      {"a FOR in a subroutine does not end the caller's loop",
       "10 FOR I=1 TO 3:GOSUB 100:PRINT I;:NEXT I:PRINT \"/\";I\n20 END\n"
       "100 FOR I=7 TO 8:NEXT I:RETURN\n",
       "9/10\n"},
      {"NEXT in a subroutine does not reach the caller's loop",
       "10 FOR I=1 TO 3:IF I=2 THEN 30\n20 NEXT I\n30 GOSUB 100:PRINT \"BACK\"\n40 END\n"
       "100 NEXT I:RETURN\n",
       "\nERROR-   13 AT LINE 100\n", "prog.abas", {"--quirks"}},
      {"RETURN drops the loops the subroutine opened",
       "10 FOR I=1 TO 2:GOSUB 100:POP:NEXT I\n20 END\n100 FOR K=1 TO 5:IF K=2 THEN RETURN\n"
       "110 NEXT K\n",
       "\nERROR-   13 AT LINE 10\n"},
      {"POP takes the FOR opened after the GOSUB, then the GOSUB",
       "10 POP:GOSUB 100:PRINT \"NOT HERE\":END\n100 FOR K=1 TO 3:POP:POP:PRINT \"K=\";K:RETURN\n"
       "110 NEXT K\n",
       "K=1\n\nERROR-   16 AT LINE 100\n"},
      {"*F skips a body the limit excludes",
       "10 *F:FOR X=2 TO 1:PRINT \"BODY\":NEXT X:PRINT X\n"
       "20 FOR Y=1 TO 2 STEP -1:PRINT \"BODY\":NEXT Y:PRINT Y\n"
       "30 FOR Z=1 TO 1:PRINT \"ONE\";:NEXT Z:PRINT Z\n"
       "40 *F -:FOR X=2 TO 1:PRINT \"RUNS\":NEXT X:PRINT X\n",
       "2\n1\nONE2\nRUNS\n3\n", "prog.tbas"},
      {"EXIT leaves the innermost loop or block",
       "10 FOR I=1 TO 100:IF I*I>50 THEN EXIT\n20 NEXT I:? I;\n"
       "30 FOR I=1 TO 3:FOR J=1 TO 3:IF J=2 THEN EXIT\n40 NEXT J:? \" \";I;J;:NEXT I\n"
       "50 K=0:REPEAT :FOR J=1 TO 5:IF J=3 THEN EXIT\n60 NEXT J:K=K+1:UNTIL K=2:? \" \";J;K\n"
       "70 FOR J=1 TO 2:REPEAT :K=K+1:IF K>5 THEN EXIT\n80 UNTIL 0:NEXT J:? \" \";J;K\n",
       "8 12 22 32 32\n 37\n", "prog.tbas"},
      {"elements through a loop variable kept in binary",
       "10 DIM A(10):FOR I=0 TO 10:A(I)=I*I:NEXT I\n"
       "20 FOR I=10 TO 0 STEP -2:PRINT A(I);\" \";:NEXT I:PRINT\n"
       "30 FOR I=1 TO 3:FOR J=1 TO 2:A(I)=A(I)+J:NEXT J:NEXT I:PRINT A(1);\" \";A(3)\n",
       "100 64 36 16 4 0\n4 12\n"},
      {"a loop variable that leaves 0 to 65535 is an address no more",
       "10 TRAP 100:FOR N=65530 TO 65545 STEP 7:POKE N,0:NEXT N\n20 PRINT \"NO ERROR\"\n"
       "30 TRAP 200:FOR M=30 TO 0 STEP -12:NEXT M:POKE M,0\n40 END\n"
       "100 PRINT \"ERROR \";N:GOTO 30\n200 PRINT \"ERROR \";M\n",
       "ERROR 65537\nERROR -6\n"},
      {"EXIT of a loop that is not open is error 26",
       "10 GOTO 30\n20 FOR I=1 TO 2\n30 EXIT\n40 NEXT I\n", "\nERROR-   26 ?EXIT  AT LINE 30\n",
       "prog.tbas"},
  };
  return all;
}

const std::vector<Case>& controlCases() {
  // In the 32-deep row D is raised on entry to P and never lowered. The first run therefore ends
  // at 32, and in the second the 33rd EXEC fails before P's body can count it, which leaves D at
  // 32 again beside error 2. In the DEEP row D is lowered only after printing, so 4 3 2 1 comes
  // out while the calls unwind. A PROC reached without EXEC runs its body and then stops at
  // ENDPROC with error 16, as no call is on the stack.
  static const std::vector<Case> all = {
      {"ON with every kind of selector",
       "10 ON 0 GOTO 100:ON -1 GOTO 100:ON 3 GOTO 100,100:ON 300 GOTO 100:ON 2.5 GOTO "
       "100,100:? \"FELL\";\n20 ON 1.6 GOSUB 100,110:ON 255 GOSUB 100:? \" BACK\"\n30 END\n"
       "100 ? \" 100\";:RETURN\n110 ? \" 110\";:RETURN\n",
       "FELL 110 BACK\n", "prog.tbas"},
      {"ON EXEC and recursion",
       "10 FOR X=1 TO 3:ON X EXEC PA,PB,PC:NEXT X:EXEC DEEP:?\n20 END\n"
       "30 PROC PA:? \"A\";:ENDPROC\n40 PROC PB:? \"B\";:ENDPROC\n50 PROC PC:? \"C\";:ENDPROC\n"
       "60 PROC DEEP:D=D+1:IF D<4 THEN EXEC DEEP\n70 ? \" \";D;:D=D-1:ENDPROC\n",
       "ABC 4 3 2 1\n", "prog.tbas"},
      // A loop stands on the GOSUB stack beside the EXECs: the stack keeps the
      // depth of 32 EXECs, and the 33rd is error 2 as the 33rd GOSUB is.
      {"a PROC with a WHILE inside calls itself 32 deep",
       "10 N=32:EXEC P:? \"DEPTH \";D:N=33:D=0:TRAP 40:EXEC P:? \"NEVER\":END\n"
       "20 PROC P:D=D+1:W=1:WHILE W:W=0:IF D<N THEN EXEC P\n30 WEND:ENDPROC\n"
       "40 ? \"ERROR \";ERR;\" AT DEPTH \";D\n",
       "DEPTH 32\nERROR 2 AT DEPTH 32\n", "prog.tbas"},
      {"the whole-number NEXT of a FOR inside a REPEAT in a subroutine",
       "10 GOSUB 100:? \"BACK\":END\n100 REPEAT:FOR I=1 TO 3:? I;:NEXT I:UNTIL 1:RETURN\n",
       "123BACK\n", "prog.tbas", {"--int"}},
      {"a PROC declared twice: the first one counts",
       "10 EXEC P:END\n20 PROC P:? \"FIRST\":ENDPROC\n30 PROC P:? \"SECOND\":ENDPROC\n",
       "FIRST\n", "prog.tbas"},
      {"running into a PROC runs its body",
       "10 ? \"A\"\n20 PROC P:? \"IN P\":ENDPROC\n", "A\nIN P\n\nERROR-   16 ?GOSUB  AT LINE 20\n",
       "prog.tbas"},
      {"the block IF, ELSE and ENDIF nested",
       "10 FOR I=1 TO 4\n20 IF I<3\n30 IF I=1\n40 ? \"ONE\";\n50 ELSE\n60 ? \"TWO\";\n70 ENDIF\n"
       "80 ELSE\n90 ? \"BIG\";I;\n100 ENDIF\n110 ? \"/\";\n120 NEXT I:?\n"
       "130 X=5:IF X>9:? \"C\";:ENDIF:IF X:? \"X\";:ENDIF:?\n",
       "ONE/TWO/BIG3/BIG4/\nX\n", "prog.tbas"},
      {"REPEAT, WHILE and DO loops",
       "10 I=0:REPEAT :I=I+1:UNTIL I>=5:? I;\n20 REPEAT :? \" ONCE\";:UNTIL 1\n"
       "30 I=10:WHILE I>0:I=I-3:WEND:? \" \";I;\n40 WHILE 0:? \"NEVER\":WEND\n"
       "50 I=0:DO :I=I+1:IF I=4 THEN EXIT\n60 LOOP :? \" \";I\n",
       "5 ONCE -2 4\n", "prog.tbas"},
      {"IF on a value, on comparisons and on AND and OR",
       "10 X=0:IF X THEN ? \"X0 \";\n20 X=-0.5:IF X THEN ? \"X-.5 \";\n"
       "30 X=1E-90:IF X THEN ? \"X1E-90 \";\n40 A=1:B=2:IF A=1 AND B=2 THEN ? \"AND \";\n"
       "50 IF A=2 OR B=2 THEN ? \"OR \";\n60 IF A=2 OR B=3 THEN ? \"NOR \";\n70 IF A THEN\n"
       "80 ? \"END\"\n",
       "X-.5 X1E-90 AND OR END\n"},
  };
  return all;
}

const std::vector<Case>& assignmentCases() {
  // In the row on failed operations V starts at 5 and must still be 5 after a division by zero and
  // three overflows, for instance 9E97*2, which is past the largest number the BASIC can hold. A
  // result written to V before the error is raised would show up on the second number of a line.
  // The comparison row includes equal values, where A<=A holds but C<-3 with C=-3 does not.
  static const std::vector<Case> all = {
      {"V = P op Q with variables and constants",
       "10 P=7:Q=2:V=P+Q:? V;\" \";:V=P-Q:? V;\" \";:V=P*Q:? V;\" \";:V=P/Q:? V\n"
       "20 V=P+3:? V;\" \";:V=P-3:? V;\" \";:V=P*3:? V;\" \";:V=P/3:? V;\" \";:V=P/8:? "
       "V;\" \";:V=P/0.5:? V\n"
       "30 V=P*2:? V;\" \";:V=2*P:? V;\" \";:P=P*Q:? P;\" \";:Q=P-Q:? Q;\" \";:V=1+V:? "
       "V;\" \";:V=2*2:? V\n"
       "40 V=P:W=V+100:V=7.5:? V;\" \";W;\" \";V+P\n",
       "9 5 14 3.5\n10 4 21 2.33333333 0.875 14\n14 14 14 12 15 4\n7.5 114 21.5\n", "prog.tbas"},
      {"a failed operation leaves its variable as it was",
       "10 TRAP 20:V=5:Q=0:V=P/Q\n20 ? ERR;\" \";V:TRAP 30:P=9E97:V=P*2\n"
       "30 ? ERR;\" \";V:TRAP 40:V=P+P\n40 ? ERR;\" \";V:TRAP 50:V=P*P\n50 ? ERR;\" \";V\n",
       "11 5\n11 5\n11 5\n11 5\n", "prog.tbas"},
      {"IF P compared with Q",
       "10 A=1:B=2:C=-3:Z=0\n20 IF A<B THEN ? \"A<B \";\n30 IF A>B THEN ? \"A>B \";\n"
       "40 IF A<=A THEN ? \"A<=A \";\n50 IF A>=B THEN ? \"A>=B \";\n"
       "60 IF A<>B THEN ? \"A<>B \";\n70 IF A=B THEN ? \"A=B \";\n80 IF C<Z THEN ? \"C<Z \";\n"
       "90 IF C>-4 THEN ? \"C>-4 \";\n100 IF Z=0 THEN ? \"Z=0 \";\n"
       "110 IF C<-3 THEN ? \"C<-3 \";\n120 IF A<>1 THEN ? \"A<>1\";\n130 ?\n",
       "A<B A<=A A<>B C<Z C>-4 Z=0\n"},
      {"V = V + c and V - c in place and the floating-point way",
       "10 X=9999999:X=X+1:PRINT X;\" \";:X=3:X=X-5:PRINT X;\" \";:X=0:X=X+1:PRINT X;\" \";:"
       "X=0.5:X=X+1:PRINT X\n"
       "20 X=100:X=X-1:PRINT X;\" \";:X=-3:X=X+5:PRINT X;\" \";:X=99:X=X-99:PRINT X;\" \";:"
       "X=199:X=X+99:PRINT X\n"
       "30 X=10000:X=X-1:PRINT X;\" \";:X=1000000:X=X-99:PRINT X;\" \";:X=99999999:X=X+99:"
       "PRINT X\n40 X=7:X=X+0:X=X+100:X=X+1.5:PRINT X\n",
       "10000000 -2 1 1.5\n99 2 0 298\n9999 999901 100000098\n108.5\n"},
      {"POKE of a negative constant is error 3", "10 POKE 1536,-1\n",
       "\nERROR-   3 AT LINE 10\n"},
  };
  return all;
}

// NEXT whose search meets a GOSUB before a loop of its variable: error 13,
// and, as in the interpreters' one stack of loops and GOSUBs, the loops the
// search passed and the GOSUB it met are gone. Each screen is Turbo-BASIC XL
// 1.5's. Altirra BASIC shows the same where it copes: where a loop or a
// second GOSUB lies below the one met, it hangs or reports a stray error
// 133 (and gives error 13 for the second NEXT of "a loop of NEXT's variable
// below the GOSUB, found by the next NEXT"), so Turbo-BASIC XL decides for
// both dialects there.
struct NextErrorShape {
  // The base of the test name; nextErrorCases() appends the variant's suffix, so the cases made
  // from one shape can be told apart in a report.
  const char* name;
  // The same text is compiled in both dialects, so it may use only what both accept. That is why
  // the error number is read with PEEK(195) and not with Turbo-BASIC XL's ERR. A new TRAP is set
  // before each further statement that is expected to fail, because an error that is caught
  // switches the trap off.
  const char* source;
  // One screen can serve both dialects only because every expected error is trapped and printed as
  // a bare number. An error left to stop the program would read differently in each: Turbo-BASIC
  // XL adds a word such as ?GOSUB after the number.
  const char* screen;
};

const std::vector<NextErrorShape>& nextErrorShapes() {
  static const std::vector<NextErrorShape> all = {
      {"no loop open, then RETURN",
       "10 GOSUB 100\n20 PRINT \"R2 BACK\"\n30 PRINT \"DONE\":END\n100 TRAP 120:NEXT I\n"
       "110 PRINT \"NEVER\"\n120 PRINT \"R1 E\";PEEK(195):TRAP 140:RETURN\n"
       "140 PRINT \"R2 E\";PEEK(195):PRINT \"DONE\":END\n",
       "R1 E13\nR2 E16\nDONE\n"},
      {"no loop and no GOSUB open",
       "10 TRAP 20:NEXT I\n15 PRINT \"NEVER\"\n20 PRINT \"A E\";PEEK(195):TRAP 30:NEXT I\n"
       "30 PRINT \"B E\";PEEK(195):POP:PRINT \"POP OK\":TRAP 40:RETURN\n"
       "40 PRINT \"C E\";PEEK(195):PRINT \"DONE\"\n",
       "A E13\nB E13\nPOP OK\nC E16\nDONE\n"},
      {"the loops of the subroutine the search passes are gone",
       "10 GOSUB 100\n20 PRINT \"R BACK\":PRINT \"DONE\":END\n"
       "100 FOR J=1 TO 2:FOR K=1 TO 2:TRAP 120:NEXT I\n110 PRINT \"NEVER\"\n"
       "120 PRINT \"A E\";PEEK(195):TRAP 130:NEXT K\n125 PRINT \"K AGAIN\":END\n"
       "130 PRINT \"B E\";PEEK(195):TRAP 140:NEXT J\n135 PRINT \"J AGAIN\":END\n"
       "140 PRINT \"C E\";PEEK(195):TRAP 150:RETURN\n150 PRINT \"D E\";PEEK(195):PRINT \"DONE\"\n",
       "A E13\nB E13\nC E13\nD E16\nDONE\n"},
      {"a loop of NEXT's variable below the GOSUB, then RETURN",
       "10 FOR I=1 TO 3:PRINT \"I\";I:GOSUB 100\n20 PRINT \"R BACK\":PRINT \"DONE\":END\n"
       "100 TRAP 120:NEXT I\n110 PRINT \"NEVER\"\n120 PRINT \"A E\";PEEK(195):TRAP 140:RETURN\n"
       "140 PRINT \"B E\";PEEK(195):PRINT \"DONE\":END\n",
       "I1\nA E13\nB E16\nDONE\n"},
      {"a loop of NEXT's variable below the GOSUB, found by the next NEXT",
       "10 FOR I=1 TO 3:PRINT \"I\";I:IF I>1 THEN PRINT \"DONE\":END\n15 GOSUB 100\n"
       "20 PRINT \"R BACK\":PRINT \"DONE\":END\n100 TRAP 120:NEXT I\n110 PRINT \"NEVER\"\n"
       "120 PRINT \"A E\";PEEK(195):TRAP 140:NEXT I\n130 PRINT \"NEVER2\":END\n"
       "140 PRINT \"B E\";PEEK(195):PRINT \"DONE\":END\n",
       "I1\nA E13\nI2\nDONE\n"},
      {"a loop of NEXT's variable below the GOSUB, then POP and RETURN",
       "10 FOR I=1 TO 3:PRINT \"I\";I:GOSUB 100\n20 PRINT \"R BACK\":PRINT \"DONE\":END\n"
       "100 TRAP 120:NEXT I\n120 PRINT \"A E\";PEEK(195):POP:PRINT \"POP\":TRAP 140:RETURN\n"
       "140 PRINT \"B E\";PEEK(195):PRINT \"DONE\":END\n",
       "I1\nA E13\nPOP\nB E16\nDONE\n"},
      {"RETURN after it goes past the loop to the GOSUB below",
       "10 GOSUB 50:PRINT \"R0 BACK\":PRINT \"DONE\":END\n"
       "50 FOR I=1 TO 3:PRINT \"I\";I:GOSUB 100\n60 PRINT \"R BACK\":PRINT \"DONE\":END\n"
       "100 TRAP 120:NEXT I\n120 PRINT \"A E\";PEEK(195):TRAP 140:RETURN\n"
       "140 PRINT \"B E\";PEEK(195):PRINT \"DONE\":END\n",
       "I1\nA E13\nR0 BACK\nDONE\n"},
      {"two GOSUBs deep",
       "10 GOSUB 100\n20 PRINT \"R0 BACK\":TRAP 30:RETURN\n"
       "30 PRINT \"Z E\";PEEK(195):PRINT \"DONE\":END\n100 GOSUB 200\n110 PRINT \"R1 "
       "BACK\":RETURN\n"
       "200 TRAP 220:NEXT I\n210 PRINT \"NEVER\"\n220 PRINT \"A E\";PEEK(195):RETURN\n",
       "A E13\nR0 BACK\nZ E16\nDONE\n"},
      {"two GOSUBs deep, then POP",
       "10 GOSUB 100\n20 PRINT \"R0 BACK\":TRAP 30:RETURN\n"
       "30 PRINT \"Z E\";PEEK(195):PRINT \"DONE\":END\n100 GOSUB 200\n110 PRINT \"R1 "
       "BACK\":RETURN\n"
       "200 TRAP 220:NEXT I\n210 PRINT \"NEVER\"\n"
       "220 PRINT \"A E\";PEEK(195):POP:PRINT \"POPPED\":TRAP 230:RETURN\n"
       "230 PRINT \"B E\";PEEK(195):PRINT \"DONE\":END\n",
       "A E13\nPOPPED\nB E16\nDONE\n"},
      {"three GOSUBs deep with a loop at each level",
       "10 FOR A=1 TO 2:GOSUB 100\n20 PRINT \"R0 BACK A\";A:TRAP 30:NEXT A\n"
       "25 PRINT \"NEXT A END\":GOTO 35\n30 PRINT \"Z E\";PEEK(195)\n35 TRAP 40:RETURN\n"
       "40 PRINT \"Y E\";PEEK(195):PRINT \"DONE\":END\n100 FOR B=1 TO 2:GOSUB 200\n"
       "110 PRINT \"R1 BACK B\";B:RETURN\n200 FOR C=1 TO 2:GOSUB 300\n"
       "210 PRINT \"R2 BACK C\";C:RETURN\n300 FOR D=1 TO 2:TRAP 320:NEXT I\n"
       "310 PRINT \"NEVER\"\n320 PRINT \"A E\";PEEK(195):RETURN\n",
       "A E13\nR1 BACK B1\nR0 BACK A1\nA E13\nR1 BACK B1\nR0 BACK A2\nNEXT A END\nY E16\nDONE\n"},
      {"a loop of NEXT's variable between two GOSUBs",
       "10 GOSUB 100\n20 PRINT \"R0 BACK\":PRINT \"DONE\":END\n"
       "100 FOR I=1 TO 2:PRINT \"I\";I:IF I=2 THEN RETURN\n110 GOSUB 200\n120 PRINT \"R1 "
       "BACK\":END\n"
       "200 TRAP 220:NEXT I\n210 PRINT \"NEVER\"\n220 PRINT \"A E\";PEEK(195):NEXT I\n",
       "I1\nA E13\nI2\nR0 BACK\nDONE\n"},
      {"the wrong variable with no GOSUB drops every loop",
       "10 FOR K=1 TO 2:FOR J=1 TO 2:TRAP 20:NEXT I\n15 PRINT \"NEVER\"\n"
       "20 PRINT \"A E\";PEEK(195):TRAP 30:NEXT J\n25 PRINT \"J AGAIN\":END\n"
       "30 PRINT \"B E\";PEEK(195):TRAP 40:NEXT K\n35 PRINT \"K AGAIN\":END\n"
       "40 PRINT \"C E\";PEEK(195):PRINT \"DONE\"\n",
       "A E13\nB E13\nC E13\nDONE\n"},
      {"ON GOSUB",
       "10 X=1:ON X GOSUB 100\n20 PRINT \"R2 BACK\"\n30 PRINT \"DONE\":END\n100 TRAP 120:NEXT I\n"
       "110 PRINT \"NEVER\"\n120 PRINT \"R1 E\";PEEK(195):TRAP 140:RETURN\n"
       "140 PRINT \"R2 E\";PEEK(195):PRINT \"DONE\":END\n",
       "R1 E13\nR2 E16\nDONE\n"},
  };
  return all;
}

// Each shape in both dialects and with --int (--quirks: most of these NEXTs
// have no FOR before them in the program).
const std::vector<Case>& nextErrorCases() {
  // The lambda is called on the spot, so the whole list is built once, on the first call, and
  // later calls return the same vector. The 13 shapes in 3 variants give 39 cases.
  static const std::vector<Case> all = [] {
    struct Variant {
      const char* suffix;
      // The extension selects the dialect: .abas is Atari BASIC and .tbas is Turbo-BASIC XL.
      const char* file;
      std::vector<std::string> options;
    };
    // Only the Atari BASIC file is also run with --int. A further variant here adds one case for
    // every shape, each expecting the shape's unchanged screen.
    const std::vector<Variant> variants = {{"", "prog.abas", {"--quirks"}},
                                           {", Turbo-BASIC XL", "prog.tbas", {"--quirks"}},
                                           {", --int", "prog.abas", {"--quirks", "--int"}}};
    // Must be a deque, or another container that leaves its elements in place: growing a vector
    // would move the strings, and a short name held inside the string object would leave its
    // earlier c_str() pointer dangling. It is static because the cases are still used after the
    // lambda has returned.
    static std::deque<std::string> names;  // (the cases point into it)
    std::vector<Case> cases;
    // Variants of one shape end up next to each other, so the index is 3 times the shape's plus
    // the variant's. The Turbo-BASIC XL case of the fifth shape, for example, is 3*4+1 = 13,
    // counted from 0.
    for (const NextErrorShape& shape : nextErrorShapes()) {
      for (const Variant& v : variants) {
        names.push_back(std::string(shape.name) + v.suffix);
        // The pointer is taken from the string already stored in the deque. Taking it from the
        // temporary built in the line above would leave it dangling at the end of that statement.
        // The source and screen point to string literals and need no such care.
        cases.push_back({names.back().c_str(), shape.source, shape.screen, v.file, v.options});
      }
    }
    return cases;
  }();
  return all;
}

// Holds no state of its own, and the four tables share it. A new table needs only another
// instantiation below.
class LoopsTest : public ::testing::TestWithParam<Case> {};

// All levels of one program are checked within a single test, so a failure at one level fails the
// case as a whole.
TEST_P(LoopsTest, ShowsWhatTheInterpreterShowsAtEveryLevel) {
  expectScreenAtEveryLevel(GetParam());
}

// The first argument becomes the prefix of the test names and must differ between instantiations
// of this fixture. It also allows one table to be run alone, with a filter such as
// For/LoopsTest.*.
INSTANTIATE_TEST_SUITE_P(For, LoopsTest, ::testing::ValuesIn(forCases()), screenCaseName);
INSTANTIATE_TEST_SUITE_P(Control, LoopsTest, ::testing::ValuesIn(controlCases()), screenCaseName);
INSTANTIATE_TEST_SUITE_P(Assignment, LoopsTest, ::testing::ValuesIn(assignmentCases()),
                         screenCaseName);
// ValuesIn copies the cases, but the copied name pointers still lead into the static deque in
// nextErrorCases(), which has to live until the tests have run.
INSTANTIATE_TEST_SUITE_P(NextError, LoopsTest, ::testing::ValuesIn(nextErrorCases()),
                         screenCaseName);

}  // namespace
}  // namespace kvl::test
