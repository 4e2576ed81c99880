// String programs compiled and run in the simulator: assignment with the
// interpreter's truncation, substrings and their error 5 cases, comparison
// on 16-bit lengths, INSTR and UINSTR, HEX$ and DEC, the buffers the string
// functions leave their results in, and the number words and MOVE of
// Turbo-BASIC XL.

#include <gtest/gtest.h>

#include "codegen/program_cases.h"

namespace kvl::test {
namespace {

// Comparisons of strings worked out inside the second operand of another,
// up to three deep, in PRINT, in a number and in IF.
const char* const kComparisonsInside =
    "10 DIM S$(1),T$(2),U$(2):S$=\"Z\":T$=\"AC\":U$=\"AB\"\n"
    "20 PRINT S$<T$(1+(U$=\"AB\"));\" \";S$>T$(1+(U$=\"AB\"))\n"
    "30 DIM A$(3),B$(3),C$(3),D$(3):A$=\"B\":B$=\"ABC\":C$=\"XYZ\":D$=\"X\"\n"
    "40 PRINT A$<B$(1+(C$<C$(1+(D$=C$(1,1)))));\" \";A$>B$(1+(C$<C$(1+(D$=C$(1,1)))))\n"
    "50 X=(A$=B$(2+(C$>D$(1,1+(B$>C$)))))*10+(C$(1+(A$<>B$))>=B$):PRINT X\n"
    "60 IF S$<T$(1+(U$=\"AB\")) THEN PRINT \"WRONG\"\n"
    "70 IF S$>T$(1+(U$=\"AB\")) THEN PRINT \"RIGHT\"\n"
    "80 PRINT 5+(S$<=T$(1+(U$<T$(1+(A$=\"B\")))));\" \";T$(1+(U$=\"AB\"))<S$\n";
const char* const kComparisonsInsideScreen = "0 1\n1 0\n1\nRIGHT\n5 1\n";

// INSTR inside the second string of a comparison, comparisons inside the
// haystack of INSTR and UINSTR (with and without a start), and both.
// Turbo-BASIC XL's own INSTR cannot stand inside another INSTR, nor in the
// only subscript of a substring (errors 3 and 5 there), so these cases keep
// clear of that.
const char* const kInstrInside =
    "10 DIM A$(5),B$(5),C$(5):A$=\"BC\":B$=\"ABCDE\":C$=\"CD\"\n"
    "20 ? A$=B$(INSTR(B$,\"B\"),3);\" \";INSTR(B$(1+(A$=\"BC\")),C$);\" \";"
    "INSTR(B$,C$(1+(A$<\"C\")))\n"
    "30 ? A$<B$(INSTR(B$,C$(1+(A$>\"B\"))),5);\" \";A$>B$(INSTR(B$,\"D\"),5);\" \";"
    "A$<CHR$(64+INSTR(B$,\"D\"))\n"
    "40 ? UINSTR(B$(1+(A$=\"BC\")),\"cd\");\" \";INSTR(B$(1+(A$=\"BC\")),C$,1);\" \";"
    "INSTR(B$(1+(A$<B$(1+(C$=\"CD\")))),\"D\")\n"
    "50 ? UINSTR(B$(1+(A$<>\"BC\")),C$(1+(C$>\"C\")));\" \";"
    "A$(1,1)<B$(1+INSTR(C$,\"C\",0),5)\n";
const char* const kInstrInsideScreen = "1 2 4\n1 0 1\n2 2 3\n4 1\n";

// A$ is HELLO with an inverse L third, B$ ELLO behind an inverse H.
const char* const kUinstrInverse =
    "10 DIM A$(10),B$(10):A$=\"HELLO\":A$(3,3)=CHR$(204):B$=CHR$(200):B$(2)=\"ELLO\"\n"
    "20 ? UINSTR(A$,\"l\");\" \";UINSTR(A$,\"L\");\" \";INSTR(A$,\"L\");\" \";"
    "UINSTR(A$,CHR$(236));\" \";UINSTR(\"HELLO\",CHR$(204))\n"
    "30 ? UINSTR(B$,\"hel\");\" \";UINSTR(\"HELLO\",B$);\" \";UINSTR(B$,CHR$(197));\" \";"
    "INSTR(B$,\"H\");\" \";UINSTR(\"AB@\",CHR$(224))\n"
    "40 ? UINSTR(\"X1\",CHR$(145));\" \";UINSTR(\"X \",CHR$(128));\" \";UINSTR(\"XY\",CHR$(249));"
    "\" \";UINSTR(CHR$(219),\";\");\" \";UINSTR(\"Q\",CHR$(241))\n";

// MOVE, -MOVE and string assignment copy whole pages first, then the rest.
// P$ holds 2100 bytes that repeat every 251, so a page put in the wrong
// place shows. Each length is moved from 300 bytes in: MOVE and -MOVE past
// the end of the source, MOVE one byte up (which fills the destination
// with the source's first byte, the copy going up a byte at a time) and
// three down, -MOVE one byte and 300 bytes up over the source. A 1 for
// each: every byte of the destination, and every byte around it, is right.
const char* const kMoveLengths =
    "10 DIM P$(2100),M$(2100):B=ADR(M$):P$(2100)=\"X\":A=ADR(P$):FOR I=0 TO 2099:"
    "POKE A+I,I MOD 251:NEXT I\n"
    "20 FOR K=1 TO 7:READ L:PRINT L;\":\";:FOR J=1 TO 6:READ T,D:M$=P$:LO=300+D\n"
    "30 IF T=1 THEN MOVE B+300,B+LO,L\n"
    "40 IF T=2 THEN -MOVE B+300,B+LO,L\n"
    "50 R=(M$(1,LO)=P$(1,LO)) AND (M$(LO+L+1)=P$(LO+L+1)) AND LEN(M$)=2100\n"
    "60 IF L>0 AND T=1 AND D>0 AND D<L THEN R=R AND (M$(LO+1,LO+L)=M$(301,300+L)):GOTO 80\n"
    "70 IF L>0 THEN R=R AND (M$(LO+1,LO+L)=P$(301,300+L))\n"
    "80 PRINT R;:NEXT J:PRINT :RESTORE 210+K*10:NEXT K\n"
    "90 END\n"
    "210 DATA 0,1,777,1,1,1,-3,2,777,2,1,2,300\n"
    "220 DATA 1,1,777,1,1,1,-3,2,777,2,1,2,300\n"
    "230 DATA 255,1,777,1,1,1,-3,2,777,2,1,2,300\n"
    "240 DATA 256,1,777,1,1,1,-3,2,777,2,1,2,300\n"
    "250 DATA 257,1,777,1,1,1,-3,2,777,2,1,2,300\n"
    "260 DATA 513,1,777,1,1,1,-3,2,777,2,1,2,300\n"
    "270 DATA 770,1,777,1,1,1,-3,2,777,2,1,2,300\n";
const char* const kMoveLengthsScreen =
    "0:111111\n1:111111\n255:111111\n256:111111\n257:111111\n513:111111\n770:111111\n";

// A string of each length assigned whole and into the middle of another,
// compared with where it came from (1 when it matches and the bytes around
// the slice are as they were), and A$(2)=A$ over it, which fills the
// string with its first character: the length, its length after that and 1
// when it holds only that character.
const char* const kAssignLengths =
    "10 DIM P$(1100),A$(1100),B$(1100):P$(1100)=\"X\":S=ADR(P$):FOR I=0 TO 1099:"
    "POKE S+I,I-INT(I/251)*251:NEXT I\n"
    "20 FOR K=1 TO 7:READ L:A$=\"\":IF L>0 THEN A$=P$(1,L)\n"
    "30 R=(LEN(A$)=L):IF L>0 THEN R=R AND (A$=P$(1,L)) AND (A$(L)=P$(L,L))\n"
    "40 B$=P$:IF L>0 THEN B$(5,4+L)=A$\n"
    "50 R=R AND (B$(1,4)=P$(1,4)) AND (B$(5+L)=P$(5+L)):IF L>0 THEN R=R AND (B$(5,4+L)=P$(1,L))\n"
    "60 A$=\"Q\":IF L>0 THEN A$(2)=P$(1,L):A$(2)=A$\n"
    "65 C=1:FOR I=1 TO LEN(A$):C=C AND (A$(I,I)=\"Q\"):NEXT I\n"
    "70 PRINT L;\" \";R;\" \";LEN(A$);\" \";C:NEXT K\n"
    "80 END\n"
    "90 DATA 0,1,255,256,257,513,770\n";
const char* const kAssignLengthsScreen =
    "0 1 1 1\n1 1 3 1\n255 1 257 1\n256 1 258 1\n257 1 259 1\n513 1 515 1\n770 1 772 1\n";

// Lengths 256 apart (300 and 44, 256 and 0) share their low byte: only
// the high byte tells them apart, in PRINT and in IF.
const char* const kLengthsAPageApart =
    "10 DIM A$(400),B$(300),E$(5)\n"
    "20 A$=\"0123456789\":A$(11)=A$:A$(21)=A$:A$(41)=A$:A$(81)=A$:A$(161)=A$:A$=A$(1,300):"
    "B$=A$(1,44):PRINT LEN(A$);\" \";LEN(B$)\n"
    "30 PRINT A$=B$;A$>B$;A$<B$;A$<>B$;A$>=B$;A$<=B$;\" \";B$=A$;B$<A$;B$>A$\n"
    "40 IF A$=B$ THEN PRINT \"WRONG\"\n"
    "50 IF A$>B$ THEN PRINT \"LONGER\"\n"
    "60 E$=\"\":PRINT A$(1,256)=E$;A$(1,256)>E$;E$<A$(1,256);A$(1,256)<>E$\n";
const char* const kLengthsAPageApartScreen = "300 44\n010110 010\nLONGER\n0111\n";

const std::vector<ProgramCase>& cases() {
  static const std::vector<ProgramCase> all = {
      {"substrings and their errors",
       "10 DIM A$(5),B$(10),E$(1):N=6:M=11\n"
       "20 TRAP 90:A$=\"ABCDEFGH\":PRINT A$;LEN(A$)\n"
       "30 A$(N)=\"X\":PRINT \"NO\"\n"
       "90 PRINT \"E\";PEEK(195):TRAP 91:PRINT A$(0)\n"
       "91 PRINT \"E\";PEEK(195):TRAP 92:PRINT A$(LEN(A$)+1)\n"
       "92 PRINT \"E\";PEEK(195):TRAP 93:PRINT A$(2,1)\n"
       "93 PRINT \"E\";PEEK(195):TRAP 94:PRINT E$(1)\n"
       "94 PRINT \"E\";PEEK(195):TRAP 95:PRINT A$(3,N)\n"
       "95 PRINT \"E\";PEEK(195):TRAP 96:C$=\"X\"\n"
       "96 PRINT \"E\";PEEK(195):TRAP 97:PRINT C$\n"
       "97 PRINT \"E\";PEEK(195):TRAP 98:A$(0)=\"X\"\n"
       "98 PRINT \"E\";PEEK(195):TRAP 99:B$(M,M)=\"X\"\n"
       "99 PRINT \"E\";PEEK(195):PRINT A$(5);A$(5,5);A$(1,5);A$(N-1)\n",
       "ABCDE5\nE5\nE5\nE5\nE5\nE5\nE5\nE9\nE9\nE5\nE5\nEEABCDEE\n"},
      {"assignment to slices and joining",
       "10 DIM A$(10)\n"
       "20 A$=\"HELLO\":A$(2,2)=\"X\":PRINT A$;\" \";:A$=\"HELLO\":A$(4,5)=\"XYZW\":PRINT A$;\" \";\n"
       "30 A$=\"HELLO\":A$(4,8)=\"XYZW\":PRINT A$;\" \";LEN(A$)\n"
       "40 A$=\"HELLO\":A$=\"X\":PRINT A$;LEN(A$);\" \";:A$=\"AB\":A$(LEN(A$)+1)=\"CD\":PRINT "
       "A$;\" \";:A$(3)=\"Z\":PRINT A$\n"
       "50 A$=\"ABCDEFGHIJ\":A$(2)=A$:PRINT A$;\" \";:A$=\"ABCDEFGHIJ\":A$=A$(3,5):PRINT A$\n",
       "HXLLO HELXY HELXYZW 7\nX1 ABCD ABZ\nAAAAAAAAAA CDE\n"},
      {"one character assigned through a variable",
       "10 DIM A$(5):J=2.4:A$=\"HELLO\":A$(J,J)=\"Q\":? A$;:J=0:TRAP 20:A$(J,J)=\"X\"\n"
       "20 ? \" E\";ERR;\" \";A$\n",
       "HQLLO E5 HQLLO\n", "prog.tbas"},
      {"one character read and written through a variable of any value",
       "10 DIM A$(10001):A$=\"HELLO\":I=2.6:? A$(I,I);:I=1.4:A$(I,I)=\"J\":? A$\n"
       "20 J=10001:A$(J,J)=\"Z\":J=10000.6:? A$(J,J);LEN(A$)\n"
       "30 TRAP 40:I=-1:? A$(I,I)\n"
       "40 ? \"E\";PEEK(195):TRAP 50:I=-1:A$(I,I)=\"X\"\n"
       "50 ? \"E\";PEEK(195):TRAP 60:I=70000:? A$(I,I)\n"
       "60 ? \"E\";PEEK(195):TRAP 70:I=70000:A$(I,I)=\"X\"\n"
       "70 ? \"E\";PEEK(195):I=5:A$(I,I)=\"Q\":? A$(1,5);A$(I,I)\n",
       "LJELLO\nZ10001\nE3\nE3\nE3\nE3\nJELLQQ\n"},
      {"comparisons count 16-bit lengths",
       "10 DIM A$(400),B$(400),C$(400),E$(5),F$(5)\n"
       "20 A$=\"0123456789\":A$(11)=A$:A$(21)=A$:A$(41)=A$:A$(81)=A$:A$(161)=A$:PRINT LEN(A$)\n"
       "30 B$=A$(1,44):C$=A$:PRINT A$=B$;A$>B$;A$<B$;\" \";A$=C$;\" \";\n"
       "40 C$(300,300)=\"X\":PRINT A$<C$;A$=C$;\" \";:C$(300)=\"0\":PRINT A$>C$;C$<A$;LEN(C$)\n"
       "50 PRINT E$=F$;E$<F$;\" \";\"AB\"<\"ABC\";\"AB\"<\"AC\";\"B\">\"AB\";\"A\"<\"a\";\" \";"
       "E$<\"A\";\"A\"<=E$\n"
       "60 E$=\"AB\":F$=\"AB\":PRINT E$=F$;E$<>F$;E$>=F$;E$<=F$\n",
       "320\n010 1 10 11300\n10 1111 10\n1011\n"},
      {"comparisons of lengths 256 apart", kLengthsAPageApart, kLengthsAPageApartScreen},
      {"comparisons of lengths 256 apart, Turbo-BASIC XL", kLengthsAPageApart,
       kLengthsAPageApartScreen, "prog.tbas"},
      {"IF on a string against a text",
       "10 DIM A$(5):A$=\"\":IF A$=\"\" THEN PRINT \"EMPTY\";\n"
       "20 A$=\"ABC\":IF A$=\"AB\" THEN PRINT \"NO\";\n"
       "30 IF A$<>\"AB\" THEN PRINT \" DIFFERENT\";\n"
       "40 IF A$=\"ABC\" THEN PRINT \" SAME\";\n"
       "50 IF A$=\"ABD\" THEN PRINT \"NO\";\n"
       "60 I=2:IF A$(I,I)=\"B\" THEN PRINT \" B\"\n",
       "EMPTY DIFFERENT SAME B\n"},
      {"INSTR and UINSTR",
       "10 DIM A$(20),E$(5)\n"
       "20 A$=\"ABCABC\":? INSTR(A$,\"B\",2);\" \";INSTR(A$,\"C\",0);INSTR(A$,\"C\");\" \";"
       "INSTR(A$,\"C\",6);\" \";UINSTR(\"HELLO\",\"ell\")\n"
       "30 ? INSTR(\"ABC\",\"\",0);\" \";INSTR(\"A,B\",\"\");\" \";INSTR(A$,\"\");\" \";"
       "UINSTR(\"A1 \",CHR$(17));\" \";INSTR(\"ABC\",\"ABCD\")\n"
       "40 TRAP 50:N=-1:? INSTR(A$,\"A\",N)\n"
       "50 ? \"E\";ERR\n",
       "5 33 0 2\n4 2 0 2 0\nE3\n", "prog.tbas"},
      // H$ repeats every 23 characters but for a ! at 731: N$, 300 of them
      // from 451 on, is found only there, by a comparison that reaches the
      // needle's second page; its first 280 are found at 14 already.
      {"INSTR and UINSTR of a needle longer than a page",
       "10 DIM H$(1100),N$(400):H$(1100)=\"X\":S=ADR(H$):FOR I=0 TO 1099:POKE S+I,65+I MOD 23:"
       "NEXT I\n"
       "20 H$(731,731)=\"!\":N$=H$(451,750):? INSTR(H$,N$);\" \";UINSTR(H$,N$);\" \";"
       "INSTR(H$,N$,451);\" \";INSTR(H$,N$(1,280))\n"
       "30 N$=H$(1,256):? INSTR(H$,N$,1);\" \";INSTR(H$,H$(300,556));\" \";INSTR(H$(2),H$);"
       "\" \";INSTR(H$,H$)\n",
       "451 451 0 14\n24 1 0 1\n", "prog.tbas"},
      // UINSTR leaves bits 5 and 7 out of each comparison: an inverse
      // character matches its plain one in either case and either string.
      {"UINSTR with inverse characters", kUinstrInverse, "3 3 4 3 3\n1 1 2 0 3\n2 2 2 0 1\n",
       "prog.tbas"},
      {"UINSTR with inverse characters, --int", kUinstrInverse,
       "3 3 4 3 3\n1 1 2 0 3\n2 2 2 0 1\n", "prog.tbas", {"--int"}},
      // A string waits for its partner while the partner is worked out; a
      // comparison or INSTR inside the partner makes strings of its own wait
      // meanwhile. Screens as both interpreters show them.
      {"comparisons inside the second string of a comparison", kComparisonsInside,
       kComparisonsInsideScreen},
      {"comparisons inside the second string of a comparison, Turbo-BASIC XL",
       kComparisonsInside, kComparisonsInsideScreen, "prog.tbas"},
      {"comparisons inside the second string of a comparison, --int", kComparisonsInside,
       kComparisonsInsideScreen, "prog.abas", {"--int"}},
      {"INSTR and comparisons inside each other's strings", kInstrInside, kInstrInsideScreen,
       "prog.tbas"},
      {"INSTR and comparisons inside each other's strings, --int", kInstrInside,
       kInstrInsideScreen, "prog.tbas", {"--int"}},
      {"HEX$, DEC and the bit words",
       "10 ? HEX$(255);\" \";HEX$(256);\" \";HEX$(0);\" \";HEX$(4095.6);\" \";DEC(\"1f\");\" \";"
       "DEC(\"12G4\");\" \";DEC(\"\");\" \";DEC(\"ABCDE\")\n"
       "20 ? 12 & 10;\" \";12 ! 3;\" \";12 EXOR 10;\" \";65535 & 256\n"
       "30 TRAP 40:? HEX$(-1)\n"
       "40 ? \"E\";ERR:TRAP 50:? 1 & 65536\n"
       "50 ? \"E\";ERR\n",
       "FF 0100 00 1000 31 18 0 48350\n8 15 6 256\nE3\nE3\n", "prog.tbas"},
      {"DIV, MOD, TRUNC, FRAC and RAND",
       "10 DIM A(5)\n"
       "20 ? -17 DIV 5;\" \";-17 MOD 5;\" \";TRUNC(-3.7);\" \";FRAC(-3.25);\" \";17 DIV -5;\" \";"
       "7.5 MOD 2;\" \";TRUNC(-0.5)\n"
       "30 TRAP 40:? 1 DIV 0\n"
       "40 ? \"E\";ERR:TRAP 50:? 1 MOD 0\n"
       "50 ? \"E\";ERR:R=RAND(10):? R>=0;R<10;R=INT(R);\" \";RAND(1)\n",
       "-3 -2 -3 -0.25 -3 1.5 0\nE11\nE11\n111 0\n", "prog.tbas"},
      // The element's address is worked out after the value, which waits in
      // the runtime's parking place meanwhile: MOD and the bit words in a
      // subscript must leave it alone.
      {"an element whose subscript needs MOD",
       "10 DIM A(5):X=4:I=7:A(I MOD 3)=X+1:A(I DIV 2)=X*2:A(I&3)=X-1:? A(0);A(1);A(2);A(3);A(4)\n",
       "05030\n", "prog.tbas"},
      {"DPOKE, DPEEK, MOVE and -MOVE",
       "10 DPOKE 1536,$4241:DPOKE 1538,$4443:DPOKE 1540,0:MOVE 1536,1537,3:? DPEEK(1536);\" \";"
       "DPEEK(1538)\n"
       "20 DPOKE 1536,$4241:DPOKE 1538,$4443:-MOVE 1536,1537,3:? HEX$(DPEEK(1536));\" \";"
       "HEX$(DPEEK(1538));\" \";HEX$(DPEEK(1540))\n"
       "30 DPOKE 1536,$4241:DPOKE 1538,$4443:MOVE 1537,1536,3:? HEX$(DPEEK(1536));\" \";"
       "HEX$(DPEEK(1538))\n"
       "40 TRAP 50:DPOKE 1536,65536\n"
       "50 ? \"E\";ERR\n",
       "16705 16705\n4141 4342 00\n4342 4444\nE3\n", "prog.tbas"},
      {"MOVE and -MOVE of 0, 1, 255, 256, 257 and more bytes", kMoveLengths, kMoveLengthsScreen,
       "prog.tbas"},
      {"strings of 0, 1, 255, 256, 257 and more characters assigned", kAssignLengths,
       kAssignLengthsScreen},
      {"strings of 0, 1, 255, 256, 257 and more characters assigned, Turbo-BASIC XL",
       kAssignLengths, kAssignLengthsScreen, "prog.tbas"},
      // Each function keeps its result where the interpreter does: STR$ in
      // the line buffer as FASC leaves it there (a one-digit number behind a
      // nought, a number below one in front of it, the mark on the last
      // character cleared), CHR$ in a byte of its own. Two STR$ so read one
      // buffer, a STR$ and a CHR$ do not.
      {"STR$ and CHR$ keep their own results",
       "10 PRINT STR$(1)=CHR$(50);\" \";CHR$(50)=STR$(1);\" \";STR$(1)=STR$(2)\n"
       "20 PRINT STR$(10)<STR$(1);STR$(1)<STR$(10);STR$(0.5)<STR$(12);STR$(5)=STR$(12);"
       "CHR$(65)=CHR$(66);\" \";STR$(-0.25);\" \";STR$(1E+20);\" \";STR$(-1.23456789E-98)\n"
       "30 DIM A$(5),B$(5):A$=STR$(1):B$=CHR$(50):PRINT A$;B$;A$=B$\n"
       "40 X=LEN(STR$(-1.23456789E-98)):PRINT PEEK(1422)\n",
       "0 0 1\n11101 -0.25 1E+20 -1.23456789E-98\n120\n56\n"},
      // Turbo-BASIC XL writes HEX$ and TIME$ into the line buffer too, and
      // INKEY$ into CHR$'s byte.
      {"HEX$, TIME$ and INKEY$ share as the interpreter's do",
       "10 PRINT HEX$(255)<=CHR$(155);\" \";INSTR(CHR$(65),STR$(1));\" \";INSTR(STR$(12),STR$(5))\n"
       "20 PRINT HEX$(255)=STR$(12);TIME$=STR$(123456);TIME$=HEX$(4660);HEX$(1)=HEX$(2);"
       "STR$(1)=STR$(2);CHR$(65)=CHR$(66);\" \";INSTR(HEX$(18),STR$(5))\n"
       "30 IF PEEK(764)=255 THEN 30\n"
       "40 PRINT INKEY$=CHR$(66);CHR$(66)=INKEY$;INKEY$=STR$(1)\n",
       "1 0 2\n110111 2\n100\n", "prog.tbas", {}, "A"},
      // RTCLOK is three bytes, highest first ($12, $13, $14): DPOKE 19 sets
      // the middle and the low byte, DPOKE 17 BRKKEY and the highest.
      {"TIME reads all three bytes of the clock",
       "10 DPOKE 17,$01FF:DPOKE 19,770:T=TIME:? T-66051<5;\" \";T>=66051\n"
       "20 DPOKE 17,$00FF:DPOKE 19,770:T=TIME:? T-515<5;\" \";T>=515\n",
       "1 1\n1 1\n", "prog.tbas"},
  };
  return all;
}

class StringsTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(StringsTest, ShowsWhatTheInterpreterShows) { expectScreens(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Programs, StringsTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return caseName(info.param.name); });

}  // namespace
}  // namespace kvl::test
