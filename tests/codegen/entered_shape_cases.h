#pragma once
// Programs whose screens were watched in both interpreters (Altirra BASIC
// 1.59 and Turbo-BASIC XL 1.5, ENTERed and RUN in atari800): a DIM of a
// string of no characters, which stops with error 9 at the DIM; a line
// that holds only its number, which takes the line of that number out as
// ENTER does; PUT and PLOT on a screen channel an XIO left unable to write;
// a TRAP to a line that does not exist; CHR$ and DIM of numbers out of range
// (error 3), a DIM of a string or array that is dimensioned already
// (error 9 when it runs), with --quirks lines the interpreter refuses as
// they are entered (error 17 when they run), and lines of dashes
// (Turbo-BASIC XL's remark, compiled as one in Atari BASIC too); and in
// Turbo-BASIC XL only, END. read as ENDIF, and an ENDIF or ELSE that closes
// no IF. Each other case runs in both dialects; some also with --int.
// Shared by the simulator's tests and the runs in atari800; every program
// ends with the last line of its screen (DONE, or the error that stops it).

#include <vector>

#include "codegen/dialect_shape.h"

namespace kvl::test {

inline const std::vector<DialectShape>& enteredShapes() {
  static const std::vector<DialectShape> all = {
      {"DIM of a string of no characters",
       std::string("10 TRAP 30:DIM Q$(0):PRINT \"NO ERROR\"\n20 PRINT \"DONE\":END\n30 ") +
           kTrappedError,
       "ERROR 9 AT 10\nDONE\n", {}, true},
      {"DIM of a string of a size worked out to 0",
       std::string("10 Z=0:TRAP 30:DIM Q$(Z):PRINT \"NO ERROR\"\n20 PRINT \"DONE\":END\n30 ") +
           kTrappedError,
       "ERROR 9 AT 10\nDONE\n", {}, true},
      {"COM of a string of no characters",
       std::string("10 TRAP 30:COM Q$(0):PRINT \"NO ERROR\"\n20 PRINT \"DONE\":END\n30 ") +
           kTrappedError,
       "ERROR 9 AT 10\nDONE\n", {}, true},
      // The DIM before it keeps its room, the heap is as it was and the
      // string after it is not dimensioned; an array of one element is.
      {"what a DIM of no characters leaves",
       "10 F=FRE(0):TRAP 20:DIM A$(3),Q$(0),B$(5)\n20 PRINT \"E\";PEEK(195);\" \";F-FRE(0)\n"
       "30 TRAP 40:B$=\"X\":PRINT \"B OK\"\n40 PRINT \"E\";PEEK(195)\n50 A$=\"XYZ\":PRINT A$\n"
       "60 DIM A(0):A(0)=5:PRINT A(0)\n70 PRINT \"DONE\"\n",
       "E9 3\nE9\nXYZ\n5\nDONE\n", {}, true},
      // The last line of the listing holds only the number 30.
      {"a jump to a line that a line of only its number took out",
       std::string("10 TRAP 100:GOTO 30\n20 PRINT \"TWENTY\"\n30 PRINT \"THIRTY\"\n"
                   "40 PRINT \"FORTY\":PRINT \"DONE\":END\n100 ") +
           kTrappedError + "30\n",
       "ERROR 12 AT 10\nDONE\n", {"--quirks"}},
      {"a line of only its number, then the line again",
       "10 GOSUB 30:PRINT \"BACK\":PRINT \"DONE\":END\n30 PRINT \"THIRTY\"\n30\n"
       "40 PRINT \"FORTY\"\n30 PRINT \"AGAIN\":RETURN\n",
       "AGAIN\nBACK\nDONE\n"},
      {"a line of only REM stays",
       "10 GOTO 30\n30 PRINT \"THIRTY\"\n40 PRINT \"FORTY\":PRINT \"DONE\":END\n30 REM\n",
       "FORTY\nDONE\n"},
      // READ goes past the DATA of the line taken out; 25 was never there.
      {"DATA taken out, and a line of a number no line had",
       std::string("10 READ A,B:PRINT A;\" \";B:TRAP 50:GOSUB 30\n20 PRINT \"DONE\":END\n"
                   "30 DATA 1\n40 DATA 2,3\n50 ") +
           kTrappedError + "30\n25\n",
       "2 3\nERROR 12 AT 10\nDONE\n", {"--quirks"}},
      // XIO 18 leaves ICAX1 of channel 6 at 0: PUT and PLOT still draw
      // (the 3 of PUT and the 2 of PLOT in the byte at row 0, pixels 8 and
      // 9), ICAX1 stays 0, and only reading is error 131.
      {"PUT and PLOT after a fill",
       "10 GRAPHICS 3+16:COLOR 1:PLOT 4,2:DRAWTO 4,6:DRAWTO 0,6:POSITION 0,2:POKE 765,2\n"
       "15 XIO 18,#6,0,0,\"S:\"\n"
       "20 POSITION 8,0:PUT #6,3:COLOR 2:PLOT 9,0:C=PEEK(938)\n"
       "25 S=PEEK(88)+256*PEEK(89):P=PEEK(S+2):F=PEEK(S+30)\n"
       "30 TRAP 40:LOCATE 8,0,V:V=-1\n40 E=PEEK(195):TRAP 50:GET #6,V:V=-1\n"
       "50 G=PEEK(195):GRAPHICS 0:PRINT P;\" \";F;\" \";C;\" \";E;\" \";G;\" \";V:PRINT \"DONE\"\n",
       "224 106 0 131 131 0\nDONE\n", {}, true},
      // The TRAP to no line takes the place of TRAP 100; the error it takes
      // is error 12, at the line of that error.
      {"a TRAP to a line that does not exist, then an error",
       "10 TRAP 100:X=55:TRAP X:PRINT \"SET\"\n20 PRINT \"TWENTY\"\n30 A=1/0\n"
       "40 PRINT \"FORTY\"\n100 PRINT \"HUNDRED\"\n",
       "SET\nTWENTY\n\nERROR-   12 AT LINE 30\n", {}, false, false,
       "SET\nTWENTY\n\nERROR-   12 ?LINE  AT LINE 30\n"},
      {"a TRAP to a line that does not exist, and no error",
       "10 X=55:TRAP X:PRINT \"SET\"\n20 PRINT \"DONE\"\n", "SET\nDONE\n", {}, true},
      {"a TRAP to a line that does not exist, then a TRAP that catches",
       std::string("10 X=55:TRAP X\n20 TRAP 50:A=1/0\n30 PRINT \"NO\"\n50 ") + kTrappedError,
       "ERROR 11 AT 20\nDONE\n", {}, true},
      // Turbo-BASIC XL reads END. as ENDIF (LIST shows ENDIF); here it
      // closes no IF.
      {"END. is ENDIF", "10 ? 1:END.:? 2:? \"DONE\"\n", "1\n2\nDONE\n", {"--quirks"}, false,
       true},
      {"END. closes an IF with ELSE",
       "10 FOR X=2 TO 5 STEP 3:IF X>3:? \"BIG\";:ELSE:? \"SMALL\";:END.:? \"!\":NEXT X\n"
       "20 ? \"DONE\"\n",
       "SMALL!\nBIG!\nDONE\n", {}, false, true},
      // An ENDIF that closes no IF does nothing; an ELSE that closes none goes
      // on after the ENDIF that follows it (also from a THEN, and across lines).
      {"an ENDIF that closes no IF",
       "10 FOR I=1 TO 2\n20 IF I=1\n30 ? \"ONE\"\n40 ENDIF\n50 ENDIF\n60 ? I\n70 NEXT I\n"
       "80 ? \"DONE\"\n",
       "ONE\n1\n2\nDONE\n", {"--quirks"}, false, true},
      {"an ELSE that closes no IF",
       "10 ? 1:ELSE:? 2:IF 0:? 3:ENDIF:? 4\n20 ENDIF:? 5\n"
       "30 X=0:REPEAT:? X;:ELSE:? \"A\":ENDIF:X=X+1:UNTIL X=3\n"
       "40 IF 1 THEN ? \"T\":ELSE:? \"U\"\n50 ? \"V\":ENDIF:? \"DONE\"\n",
       "1\n5\n012T\nDONE\n", {"--quirks"}, false, true},
      // CHR$ takes a number from 0 to 65535 (rounded) and keeps its low byte.
      {"CHR$ past 65535",
       std::string("10 TRAP 30:PRINT ASC(CHR$(65536))\n20 PRINT \"DONE\":END\n30 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n", {}, true},
      {"CHR$ below 0 through a variable",
       std::string("10 N=-1:TRAP 30:PRINT ASC(CHR$(N))\n20 PRINT \"DONE\":END\n30 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n", {}, true},
      {"CHR$ of a negative fraction",
       std::string("10 X=-0.4:TRAP 30:PRINT ASC(CHR$(X))\n20 PRINT \"DONE\":END\n30 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n"},
      {"CHR$ of a number past 65535 into a string",
       std::string("10 DIM A$(1):TRAP 30:A$=CHR$(70000):PRINT \"NO ERROR\"\n"
                   "20 PRINT \"DONE\":END\n30 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n"},
      {"CHR$ in range keeps the low byte",
       "10 X=321:PRINT ASC(CHR$(255.4));\" \";ASC(CHR$(X));\" \";ASC(CHR$(65535));\" \";"
       "ASC(CHR$(0))\n20 PRINT \"DONE\"\n",
       "255 65 255 0\nDONE\n"},
      // A DIM size is made whole first: below 0 (also a fraction that
      // rounds to 0) is error 3, for either size.
      {"DIM of an array of a size below 0",
       std::string("10 TRAP 30:DIM Q(-1):PRINT \"NO ERROR\"\n20 PRINT \"DONE\":END\n30 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n", {}, true},
      {"DIM of an array of a negative fraction",
       std::string("10 N=-0.4:TRAP 30:DIM R(N):PRINT \"NO ERROR\"\n20 PRINT \"DONE\":END\n30 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n"},
      {"DIM of an array whose second size is below 0",
       std::string("10 TRAP 30:DIM F(2,-1):PRINT \"NO ERROR\"\n20 PRINT \"DONE\":END\n30 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n", {}, true},
      {"DIM of an array whose second size is a variable below 0",
       std::string("10 K=-7:TRAP 30:DIM U(2,K):PRINT \"NO ERROR\"\n20 PRINT \"DONE\":END\n30 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n", {}, true},
      {"DIM of an array whose second size is a negative fraction",
       std::string("10 TRAP 30:DIM V(2,-0.4):PRINT \"NO ERROR\"\n20 PRINT \"DONE\":END\n30 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n"},
      // With --int the array holds floating point (REM @FLOAT).
      {"DIM of a floating-point array whose second size is below 0",
       std::string("5 REM @FLOAT R(\n10 K=-1:TRAP 30:DIM R(2,K):PRINT \"NO ERROR\"\n"
                   "20 PRINT \"DONE\":END\n30 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n", {}, true},
      // The array before it keeps its room, the heap is as it was, and
      // neither the array refused nor the one after it is dimensioned.
      {"what a DIM of a size below 0 leaves",
       "10 F=FRE(0):TRAP 20:DIM A(3),Q(-1),B(5)\n20 PRINT \"E\";PEEK(195);\" \";F-FRE(0)\n"
       "30 TRAP 40:B(0)=1:PRINT \"B OK\"\n40 PRINT \"E\";PEEK(195)\n"
       "50 TRAP 60:Q(0)=1:PRINT \"Q OK\"\n60 PRINT \"E\";PEEK(195):A(3)=2:PRINT A(3)\n"
       "70 PRINT \"DONE\"\n",
       "E3 24\nE9\nE9\n2\nDONE\n"},
      {"DIM sizes of 0 and of fractions",
       "10 DIM G(0),H(2.5),S$(0.6):G(0)=4:H(3)=5:S$=\"X\":PRINT G(0);\" \";H(3);\" \";S$\n"
       "20 PRINT \"DONE\"\n",
       "4 5 X\nDONE\n"},
      // One more element than 65535 is too many: error 9 in Turbo-BASIC
      // XL (Altirra BASIC takes both DIMs, a difference of its own).
      {"DIM of an array of 65535",
       std::string("10 TRAP 30:DIM V(65535):PRINT \"NO ERROR\"\n20 PRINT \"DONE\":END\n30 ") +
           kTrappedError,
       "ERROR 9 AT 10\nDONE\n", {}, true},
      {"DIM of an array whose second size is 65535",
       std::string("10 TRAP 30:DIM V(0,65535):PRINT \"NO ERROR\"\n20 PRINT \"DONE\":END\n30 ") +
           kTrappedError,
       "ERROR 9 AT 10\nDONE\n", {}, true},
      // A DIM of a string or array dimensioned already is error 9 when it
      // runs, and what it holds stays: Turbo-BASIC XL's screens. Altirra
      // BASIC takes the second DIM (a difference of its own; Atari BASIC
      // lists it under error 9).
      {"a DIM of a string run a second time",
       std::string("10 TRAP 40\n20 DIM S$(4):S$=\"AB\":N=N+1:PRINT N\n30 IF N<2 THEN 20\n"
                   "35 PRINT \"NO ERROR\"\n40 ") +
           kTrappedErrorOnly + ":PRINT S$;\" \";N:PRINT \"DONE\"\n",
       "1\nERROR 9 AT 20\nAB 1\nDONE\n", {}, true},
      {"a DIM of an array run a second time",
       std::string("10 TRAP 40\n20 DIM A(3):A(1)=5+N:N=N+1:PRINT N\n30 IF N<2 THEN 20\n"
                   "35 PRINT \"NO ERROR\"\n40 ") +
           kTrappedErrorOnly + ":PRINT A(1);\" \";N:PRINT \"DONE\"\n",
       "1\nERROR 9 AT 20\n5 1\nDONE\n", {}, true},
      {"a DIM of an array of two sizes run a second time",
       std::string("10 TRAP 40\n20 DIM B(2,3):B(1,2)=5+N:N=N+1:PRINT N\n30 IF N<2 THEN 20\n"
                   "35 PRINT \"NO ERROR\"\n40 ") +
           kTrappedErrorOnly + ":PRINT B(1,2);\" \";N:PRINT \"DONE\"\n",
       "1\nERROR 9 AT 20\n5 1\nDONE\n", {}, true},
      {"a COM run a second time",
       std::string("10 TRAP 40\n20 COM S$(2),A(1):N=N+1\n30 IF N<2 THEN 20\n"
                   "35 PRINT \"NO ERROR\"\n40 ") +
           kTrappedError,
       "ERROR 9 AT 20\nDONE\n", {}, true},
      // CLR undimensions every string and array: the DIM after it is new.
      {"a DIM run again after CLR",
       "10 DIM S$(4),A(3):PRINT LEN(S$);\" \";A(1);\" \";:S$=\"AB\":A(1)=5:N=N+1:"
       "PRINT S$;\" \";A(1);\" \";N\n20 IF N<3 THEN CLR:N=2:GOTO 10\n30 PRINT \"DONE\"\n",
       "0 0 AB 5 1\n0 0 AB 5 3\nDONE\n", {}, true},
      // With --quirks a second DIM of one name in the text compiles.
      {"a second DIM of a string in the text, with --quirks",
       std::string("10 DIM S$(4)\n20 TRAP 50:DIM S$(8):PRINT \"NO ERROR\"\n"
                   "30 PRINT \"DONE\":END\n50 ") +
           kTrappedError,
       "ERROR 9 AT 20\nDONE\n", {"--quirks"}, true},
      {"a second DIM of an array in the text, with --quirks",
       std::string("10 DIM A(4)\n20 TRAP 50:DIM B(1),A(8):PRINT \"NO ERROR\"\n"
                   "30 PRINT \"DONE\":END\n50 ") +
           kTrappedErrorOnly + ":B(1)=3:PRINT B(1):PRINT \"DONE\"\n",
       "ERROR 9 AT 20\n3\nDONE\n", {"--quirks"}, true},
      {"a second DIM of a string in the same line, with --quirks",
       std::string("10 DIM S$(3):TRAP 30:DIM S$(3):PRINT \"NO ERROR\"\n20 PRINT \"DONE\":END\n"
                   "30 ") +
           kTrappedError,
       "ERROR 9 AT 10\nDONE\n", {"--quirks"}, true},
      // A DIM that failed left the variable undimensioned: the next one
      // dimensions it (with --quirks too, where the text may DIM it twice).
      {"a DIM after a DIM of no characters, with --quirks",
       std::string("10 TRAP 20:DIM Q$(0)\n20 TRAP 40:DIM Q$(3):Q$=\"ABCD\":PRINT Q$\n"
                   "30 PRINT \"DONE\":END\n40 ") +
           kTrappedError,
       "ABC\nDONE\n", {"--quirks"}, true},
      {"a DIM after a DIM of no characters",
       std::string("10 TRAP 20:DIM Q$(0)\n20 TRAP 40:DIM Q$(3):Q$=\"ABCD\":PRINT Q$\n"
                   "30 PRINT \"DONE\":END\n40 ") +
           kTrappedError,
       "ABC\nDONE\n", {}, true},
      {"a DIM after a DIM of a size below 0",
       std::string("10 TRAP 20:DIM Q(-1)\n20 TRAP 40:DIM Q(3):Q(3)=7:PRINT Q(3)\n"
                   "30 PRINT \"DONE\":END\n40 ") +
           kTrappedError,
       "7\nDONE\n", {}, true},
      // ---- Lines the interpreter refuses as they are entered, with --quirks.
      // ENTER keeps such a line as it was written and RUN stops at it with
      // error 17, whatever the error (Altirra BASIC leaves the line out
      // instead, and so runs on or stops with error 12: Atari BASIC keeps
      // it, as Turbo-BASIC XL does).
      {"a line the interpreter refuses, reached, with --quirks",
       "10 PRINT \"A\"\n20 IF 1> THEN 30\n30 PRINT \"B\"\n", "A\n\nERROR-   17 AT LINE 20\n",
       {"--quirks"}, false, false, "A\n\nERROR-   17 GARBAGE  AT LINE 20\n"},
      {"a line the interpreter refuses, jumped over, with --quirks",
       "10 PRINT \"A\":GOTO 30\n20 IF 1> THEN 30\n30 PRINT \"B\"\n", "A\nB\n", {"--quirks"}},
      // A string in arithmetic, a bracket left open, a DIM of a string with
      // two sizes, a character no statement takes, a line whose statements
      // before the error do not run either, and a number past $FFFF.
      {"lines the interpreter refuses for each kind of error, with --quirks",
       "10 DIM R$(60):R$=\"\"\n"
       "20 TRAP 900:GOSUB 110:TRAP 900:GOSUB 120:TRAP 900:GOSUB 130:TRAP 900:GOSUB 140\n"
       "25 TRAP 900:GOSUB 150:TRAP 900:GOSUB 160\n30 PRINT R$:PRINT \"DONE\":END\n"
       "110 A=\"X\"+1:RETURN\n120 PRINT (1:RETURN\n130 DIM S$(5,5):RETURN\n140 A=1:@:RETURN\n"
       "150 PRINT \"X\";:A=SIN(1:RETURN\n160 PRINT $10000:RETURN\n"
       "900 R$(LEN(R$)+1)=\"E\":R$(LEN(R$)+1)=STR$(PEEK(195)):R$(LEN(R$)+1)=\" \":RETURN\n",
       "E17 E17 E17 E17 E17 E17\nDONE\n", {"--quirks"}},
      // Turbo-BASIC XL reads SIN as a variable right before the end of the
      // line; with a blank after it, it refuses the line as Atari BASIC does.
      {"a function's name and a blank, with --quirks",
       "10 PRINT \"A\"\n20 A=SIN \n30 PRINT \"B\"\n", "A\n\nERROR-   17 AT LINE 20\n", {"--quirks"},
       false, false, "A\n\nERROR-   17 GARBAGE  AT LINE 20\n"},
      // Turbo-BASIC XL's remark of dashes, alone and after a ':'. Atari
      // BASIC refuses both lines; they compile as remarks there too, and
      // --strict says that the interpreter refuses them.
      {"lines of dashes, with --strict",
       "10 PRINT \"A\"\n20 ------\n25 PRINT \"C\":-- X\n30 PRINT \"B\"\n", "A\nC\nB\n",
       {"--strict"}},
  };
  return all;
}

// Every shape as a screen case of each dialect (and of --int).
inline const std::vector<ScreenCase>& enteredShapeCases() {
  static const std::vector<ScreenCase> all = dialectScreenCases(enteredShapes());
  return all;
}

}  // namespace kvl::test
