#pragma once
// Programs whose screens were watched in both interpreters (Altirra BASIC
// 1.59 and Turbo-BASIC XL 1.5, ENTERed and RUN in atari800), in shapes the
// runtime meets while a program runs: PRINT #n; with nothing after the
// semicolon, which writes nothing; TRAP to a line that does not exist, to
// a negative line or past 65535; line numbers past 32767 worked out while
// the program runs; PUT and PRINT to channels whose handlers answer in
// their own ways (K:, E:, S:, a file opened for reading, a closed channel);
// in Turbo-BASIC XL only, BLOAD and BRUN of whole files, of cut ones and
// of ones without their header, and what they leave of channel 1; WEND,
// UNTIL and LOOP with a GOSUB above their loop or after NEXT without FOR
// took their loop off, an ENDIF or ELSE that closes no IF inside another
// open block, and with --quirks what the interpreter only fails on when it
// gets there.
// runShapesOnMachine() are those where the machine's own handlers matter:
// they also run in atari800. Every program ends with the last line of its
// screen (DONE, or the error that stops it).

#include <deque>
#include <string>
#include <vector>

#include "codegen/dialect_shape.h"

namespace kvl::test {

// Collects what each TRAP caught in R$; line 900 adds "E" and the error.
inline const char* const kCollectError =
    "900 R$(LEN(R$)+1)=\"E\":R$(LEN(R$)+1)=STR$(PEEK(195)):R$(LEN(R$)+1)=\" \":RETURN\n";

inline const std::vector<DialectShape>& runShapesOnMachine() {
  static const std::vector<DialectShape> all = {
      // ---- PRINT #n; alone
      // A file holds only what the second PRINT wrote.
      {"PRINT #n; alone writes nothing to a file",
       "10 OPEN #3,8,0,\"H:P.DAT\":PRINT #3;:PRINT #3;\"A\":C=3:PRINT #C;:CLOSE #3\n"
       "20 OPEN #3,4,0,\"H:P.DAT\":TRAP 40\n30 GET #3,B:PRINT B;\" \";:GOTO 30\n"
       "40 CLOSE #3:PRINT :PRINT \"DONE\"\n",
       "65 155\nDONE\n", {}, true},
      {"PRINT #0; alone writes nothing on the screen",
       "10 PRINT \"E\";:PRINT #0;:PRINT \"F\";:PRINT #16;:PRINT \"G\"\n20 PRINT \"DONE\"\n",
       "EFG\nDONE\n", {}, true},
      // ---- PUT and PRINT through the handlers
      // The keyboard's PUT sets no status: the byte goes nowhere and nothing
      // fails. A text goes through CIO in Turbo-BASIC XL, which refuses it.
      {"PUT and PRINT to a K: channel opened for reading",
       std::string("10 DIM R$(60):R$=\"\"\n"
                   "20 OPEN #1,4,0,\"K:\":TRAP 30:PUT #1,65:R$(LEN(R$)+1)=\"PUT \":GOTO 40\n"
                   "30 GOSUB 900\n40 TRAP 50:PRINT #1;\"A\";:R$(LEN(R$)+1)=\"TEXT \":GOTO 60\n"
                   "50 GOSUB 900\n60 TRAP 70:PRINT #1:R$(LEN(R$)+1)=\"EOL \":GOTO 80\n"
                   "70 GOSUB 900\n80 CLOSE #1:PRINT R$:PRINT \"DONE\":END\n") +
           kCollectError,
       "PUT TEXT EOL\nDONE\n", {}, false, false, "PUT E135 EOL\nDONE\n"},
      // The handler takes the byte of a file opened for reading, and the
      // file stays as it was.
      {"PUT to a file opened for reading",
       "10 OPEN #2,8,0,\"H:F.DAT\":PUT #2,66:CLOSE #2:OPEN #2,4,0,\"H:F.DAT\"\n"
       "20 TRAP 30:PUT #2,67:PRINT \"PUT\";:GOTO 40\n30 PRINT \"E\";PEEK(195);\n"
       "40 TRAP 50:PRINT #2;\"A\";:PRINT \" TEXT\":GOTO 60\n50 PRINT \" E\";PEEK(195)\n"
       "60 CLOSE #2:OPEN #2,4,0,\"H:F.DAT\":TRAP 80\n70 GET #2,B:PRINT B;\" \";:GOTO 70\n"
       "80 CLOSE #2:PRINT :PRINT \"DONE\"\n",
       "PUT TEXT\n66\nDONE\n", {}, false, false, "PUT E135\n66\nDONE\n"},
      {"PUT to E: and S: opened for reading, and to a closed channel",
       std::string("10 DIM R$(40):R$=\"\"\n"
                   "20 OPEN #4,4,0,\"S:\":TRAP 30:PUT #4,69:R$(LEN(R$)+1)=\"S \":GOTO 40\n"
                   "30 GOSUB 900\n"
                   "40 CLOSE #4:OPEN #4,4,0,\"E:\":TRAP 50:PUT #4,69:R$(LEN(R$)+1)=\"E \":GOTO 60\n"
                   "50 GOSUB 900\n60 CLOSE #4:TRAP 70:PUT #4,68:R$(LEN(R$)+1)=\"C \":GOTO 80\n"
                   "70 GOSUB 900\n80 GRAPHICS 0:PRINT R$:PRINT \"DONE\":END\n") +
           kCollectError,
       "S E E133\nDONE\n"},
      // ---- BLOAD and BRUN (Turbo-BASIC XL)
      // B.OBJ: a program at $0600 that stores 42 at $0680, with its RUN
      // address. A load that reaches the end of the file closes channel 1,
      // BRUN's before it jumps; a file that is not there leaves it taken.
      {"BLOAD and BRUN close channel 1; a file not there leaves it taken",
       "10 OPEN #1,8,0,\"H:B.OBJ\":FOR I=1 TO 18:READ B:PUT #1,B:NEXT I:CLOSE #1\n"
       "20 DATA 255,255,0,6,5,6,169,42,141,128,6,96,224,2,225,2,0,6\n"
       "30 POKE 1664,0:BLOAD \"H:B.OBJ\":OPEN #1,4,0,\"H:B.OBJ\":GET #1,B:CLOSE #1"
       ":? B;\" \";PEEK(1664)\n"
       "40 BRUN \"H:B.OBJ\":OPEN #1,4,0,\"H:B.OBJ\":GET #1,B:CLOSE #1:? B;\" \";PEEK(1664)\n"
       "50 TRAP 60:BLOAD \"H:NO.OBJ\"\n"
       "60 ? PEEK(195);:TRAP 80:OPEN #1,4,0,\"H:B.OBJ\"\n70 ? \" OPEN\":GOTO 90\n"
       "80 ? \" \";PEEK(195)\n90 CLOSE #1:? \"DONE\"\n",
       "255 0\n255 42\n170 129\nDONE\n", {}, false, true},
      // C.OBJ says $0700 to $0705 and holds one byte of it; N.OBJ is a
      // segment without the $FFFF in front. Neither is an error: the first
      // loads its byte, the second nothing, and channel 1 stays open.
      {"BLOAD of a file cut inside a segment and of one without its header",
       "10 OPEN #1,8,0,\"H:C.OBJ\":FOR I=1 TO 7:READ B:PUT #1,B:NEXT I:CLOSE #1\n"
       "20 OPEN #1,8,0,\"H:N.OBJ\":FOR I=1 TO 5:READ B:PUT #1,B:NEXT I:CLOSE #1\n"
       "30 DATA 255,255,0,7,5,7,1,0,7,0,7,3\n"
       "40 POKE 1792,0:POKE 1793,9:TRAP 900:BLOAD \"H:C.OBJ\":? PEEK(1792);\" \";PEEK(1793);"
       "\" \";:GOSUB 100\n"
       "50 POKE 1792,0:TRAP 900:BLOAD \"H:N.OBJ\":? PEEK(1792);\" \";:GOSUB 100\n"
       "60 ? \"DONE\":END\n"
       "100 TRAP 120:OPEN #1,4,0,\"H:C.OBJ\":? \"OPEN\":CLOSE #1:RETURN\n"
       "120 ? \"E\";PEEK(195):CLOSE #1:RETURN\n900 ? \"BLOAD E\";PEEK(195):END\n",
       "1 9 E129\n0 E129\nDONE\n", {}, false, true},
      // $0600 holds INC $0680, RTS. R.OBJ sets the RUN address there, then
      // is cut inside its next segment; M.OBJ is the RUN address without
      // the $FFFF in front. BRUN jumps after neither.
      {"BRUN of a file cut inside a segment and of one without its header",
       "10 FOR I=0 TO 3:READ B:POKE 1536+I,B:NEXT I:POKE 1664,0:POKE 1792,0:POKE 1793,0\n"
       "20 OPEN #1,8,0,\"H:R.OBJ\":FOR I=1 TO 14:READ B:PUT #1,B:NEXT I:CLOSE #1\n"
       "30 OPEN #1,8,0,\"H:M.OBJ\":FOR I=1 TO 6:READ B:PUT #1,B:NEXT I:CLOSE #1\n"
       "40 DATA 238,128,6,96,255,255,224,2,225,2,0,6,0,7,2,7,1,2,224,2,225,2,0,6\n"
       "50 TRAP 90:BRUN \"H:R.OBJ\":CLOSE #1:? PEEK(1664);\" \";PEEK(1792);\" \";PEEK(1793)\n"
       "60 TRAP 90:BRUN \"H:M.OBJ\":CLOSE #1:? PEEK(1664)\n70 ? \"DONE\":END\n"
       "90 ? \"E\";PEEK(195):CLOSE #1:? \"DONE\"\n",
       "0 1 2\n0\nDONE\n", {}, false, true},
      // L.OBJ writes INITAD's low byte alone, then $0600 and $0601. The
      // loader presets INITAD before each segment, so the address stays in
      // the preset's page: the interpreter calls it there and happens to
      // come back; nothing is called here, and both go on.
      {"BLOAD and BRUN of a file whose segment writes only INITAD's low byte",
       "10 OPEN #1,8,0,\"H:L.OBJ\":FOR I=1 TO 13:READ B:PUT #1,B:NEXT I:CLOSE #1\n"
       "20 DATA 255,255,226,2,226,2,64,0,6,1,6,65,68\n"
       "30 POKE 1536,0:POKE 1537,0:BLOAD \"H:L.OBJ\":? \"L \";PEEK(1536);\" \";PEEK(1537)\n"
       "40 POKE 1536,0:POKE 1537,0:BRUN \"H:L.OBJ\":? \"R \";PEEK(1536);\" \";PEEK(1537)\n"
       "50 ? \"DONE\"\n",
       "L 65 68\nR 65 68\nDONE\n", {}, false, true},
      // $0600 holds INC $0680, RTS and $0604 INC $0681, RTS. W.OBJ sets the
      // RUN and the INIT address in one segment, then INITAD's low byte
      // alone, then $0700: the INIT routine runs once, BRUN's RUN routine
      // after the whole file.
      {"BLOAD and BRUN of a segment with RUNAD and INITAD, then one with INITAD's low byte",
       "10 FOR I=0 TO 7:READ B:POKE 1536+I,B:NEXT I\n"
       "20 OPEN #1,8,0,\"H:W.OBJ\":FOR I=1 TO 20:READ B:PUT #1,B:NEXT I:CLOSE #1\n"
       "30 DATA 238,128,6,96,238,129,6,96\n"
       "40 DATA 255,255,224,2,227,2,0,6,4,6,226,2,226,2,64,0,7,0,7,69\n"
       "50 POKE 1664,0:POKE 1665,0:POKE 1792,0:BLOAD \"H:W.OBJ\""
       ":? PEEK(1664);\" \";PEEK(1665);\" \";PEEK(1792)\n"
       "60 POKE 1664,0:POKE 1665,0:POKE 1792,0:BRUN \"H:W.OBJ\""
       ":? PEEK(1664);\" \";PEEK(1665);\" \";PEEK(1792)\n"
       "70 ? \"DONE\"\n",
       "0 1 69\n1 1 69\nDONE\n", {}, false, true},
  };
  return all;
}

inline const std::vector<DialectShape>& runShapes() {
  static const std::vector<DialectShape> all = {
      // ---- TRAP to a line that does not exist
      // It takes the place of the TRAP before; the error it takes becomes
      // error 12, at the line of that error.
      {"a constant TRAP to a line that does not exist, then an error",
       "10 TRAP 55:Z=0\n20 X=1/Z\n30 PRINT \"DONE\"\n", "\nERROR-   12 AT LINE 20\n", {}, true,
       false, "\nERROR-   12 ?LINE  AT LINE 20\n"},
      // 32767 is still a line: the TRAP is set, to no line.
      {"TRAP 32767 in a program without that line, then an error",
       "10 TRAP 32767\n20 PRINT \"SET\"\n30 X=1/0\n40 PRINT \"DONE\"\n",
       "SET\n\nERROR-   12 AT LINE 30\n", {}, true, false,
       "SET\n\nERROR-   12 ?LINE  AT LINE 30\n"},
      {"a constant TRAP to a line that does not exist after a TRAP",
       "10 TRAP 100:TRAP 55:PRINT \"SET\"\n20 GOSUB 200:PRINT \"BACK\":END\n"
       "100 PRINT \"HUNDRED\"\n200 X=1/0:RETURN\n",
       "SET\n\nERROR-   12 AT LINE 200\n", {}, false, false,
       "SET\n\nERROR-   12 ?LINE  AT LINE 200\n"},
      // BREAK under *B with a TRAP set is error 128, which the TRAP to no
      // line takes as error 12.
      {"BREAK under *B with a constant TRAP to a line that does not exist",
       "10 *B:TRAP 55:POKE 17,0:FOR I=1 TO 9:NEXT I:PRINT \"NOBREAK\"\n20 PRINT \"DONE\"\n",
       "\nERROR-   12 ?LINE  AT LINE 10\n", {}, false, true},
      {"BREAK under *B with a TRAP worked out to a line that does not exist",
       "10 *B:X=55:TRAP X:POKE 17,0:FOR I=1 TO 9:NEXT I:PRINT \"NOBREAK\"\n20 PRINT \"DONE\"\n",
       "\nERROR-   12 ?LINE  AT LINE 10\n", {}, false, true},
      {"TRAP 40000 stays off",
       "10 TRAP 100:TRAP 40000:PRINT \"OFF\"\n20 X=1/0\n100 PRINT \"HUNDRED\"\n",
       "OFF\n\nERROR-   11 AT LINE 20\n", {}, true, false,
       "OFF\n\nERROR-   11 OVERFLOW  AT LINE 20\n"},
      // ---- TRAP of a number that is no line
      {"TRAP of a negative line",
       std::string("10 TRAP 100:TRAP -1:PRINT \"SET\"\n20 PRINT \"DONE\":END\n100 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n", {}, true},
      {"TRAP of a negative fraction",
       std::string("10 TRAP 100:TRAP -0.4:PRINT \"SET\"\n20 PRINT \"DONE\":END\n100 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n", {}, true},
      {"TRAP of a line past 65535",
       std::string("10 TRAP 100:TRAP 65536:PRINT \"SET\"\n20 PRINT \"DONE\":END\n100 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n", {}, true},
      {"TRAP of a negative line worked out",
       std::string("10 N=-1:TRAP 100:TRAP N:PRINT \"SET\"\n20 PRINT \"DONE\":END\n100 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n", {}, true},
      // A fraction is rounded as any line number worked out is.
      {"TRAP of a fraction goes to the line it rounds to",
       std::string("10 TRAP 99.6:X=1/0\n20 PRINT \"DONE\":END\n100 ") + kTrappedError,
       "ERROR 11 AT 10\nDONE\n", {}, true},
      // ---- Line numbers past 32767 while the program runs
      {"GOTO a line past 32767 worked out",
       std::string("10 N=40000:TRAP 100:GOTO N\n20 PRINT \"DONE\":END\n100 ") + kTrappedError,
       "ERROR 7 AT 10\nDONE\n", {}, true},
      // The GOSUB's entry stays: RETURN goes back behind it.
      {"GOSUB a line past 32767 worked out",
       "10 N=40000:TRAP 30:GOSUB N:PRINT \"BACK\":GOTO 40\n"
       "30 PRINT \"E\";PEEK(195);\" \";:RETURN\n40 PRINT \"DONE\"\n",
       "E7 BACK\nDONE\n", {}, true},
      {"ON GOTO a line past 32767 worked out",
       std::string("10 N=32768:TRAP 100:ON 2 GOTO 20,N\n20 PRINT \"DONE\":END\n100 ") +
           kTrappedError,
       "ERROR 7 AT 10\nDONE\n", {}, true},
      {"ON GOSUB a line past 32767 worked out",
       std::string("10 N=40000:TRAP 100:ON 1 GOSUB N,20\n20 PRINT \"DONE\":END\n100 ") +
           kTrappedError,
       "ERROR 7 AT 10\nDONE\n", {}, true},
      // With --quirks, as the interpreters run it: the GOSUB's entry stays.
      {"GOSUB a line that does not exist, with --quirks",
       "10 TRAP 30:GOSUB 555:PRINT \"BACK\":GOTO 40\n"
       "30 PRINT \"E\";PEEK(195);\" \";:RETURN\n40 PRINT \"DONE\"\n",
       "E12 BACK\nDONE\n", {"--quirks"}, true},
      {"GOTO a line worked out that does not exist",
       std::string("10 N=32767:TRAP 100:GOTO N\n20 PRINT \"DONE\":END\n100 ") + kTrappedError,
       "ERROR 12 AT 10\nDONE\n", {}, true},
      // Atari BASIC's RESTORE takes the line as GOTO does; Turbo-BASIC XL's
      // refuses it as a value out of range.
      {"RESTORE a line past 32767 worked out",
       std::string("10 N=40000:TRAP 100:RESTORE N:PRINT \"NO ERROR\"\n20 PRINT \"DONE\":END\n"
                   "30 DATA 1\n100 ") +
           kTrappedError,
       "ERROR 7 AT 10\nDONE\n", {}, true, false, "ERROR 3 AT 10\nDONE\n"},
      {"RESTORE a negative line worked out",
       std::string("10 N=-1:TRAP 100:RESTORE N:PRINT \"NO ERROR\"\n20 PRINT \"DONE\":END\n"
                   "30 DATA 1\n100 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n", {}, true},
      {"RESTORE of a negative line, with --quirks",
       std::string("10 TRAP 100:RESTORE -1:PRINT \"NO ERROR\"\n20 PRINT \"DONE\":END\n"
                   "30 DATA 1\n100 ") +
           kTrappedError,
       "ERROR 3 AT 10\nDONE\n", {"--quirks"}, true},
      {"RESTORE of a line past 32767, with --quirks",
       std::string("10 TRAP 100:RESTORE 40000:PRINT \"NO ERROR\"\n20 PRINT \"DONE\":END\n"
                   "30 DATA 1\n100 ") +
           kTrappedError,
       "ERROR 7 AT 10\nDONE\n", {"--quirks"}, true, false, "ERROR 3 AT 10\nDONE\n"},
      // ---- RESTORE with no DATA at or after it, with --quirks: the
      // interpreters take it, and the READ after it is error 6.
      {"RESTORE to a line with no DATA at or after it, with --quirks",
       "10 DATA 1\n20 TRAP 100:RESTORE 500\n30 PRINT \"OK\"\n40 READ A:PRINT A\n50 END\n"
       "100 PRINT \"ERROR \";PEEK(195);\" AT \";PEEK(186)+256*PEEK(187):RESTORE:READ C:PRINT C\n"
       "110 PRINT \"DONE\"\n",
       "OK\nERROR 6 AT 40\n1\nDONE\n", {"--quirks"}, true},
      {"RESTORE in a program without DATA, with --quirks",
       std::string("10 TRAP 100:RESTORE 500:PRINT \"OK\";\n20 READ A:PRINT A\n30 END\n100 ") +
           kTrappedError,
       "OKERROR 6 AT 20\nDONE\n", {"--quirks"}, true},
      {"RESTORE # to a label with no DATA after it, with --quirks",
       std::string("10 DATA 1\n20 TRAP 100:RESTORE #M\n30 PRINT \"OK\"\n40 READ A:PRINT A\n"
                   "50 END\n60 #M\n100 ") +
           kTrappedError,
       "OK\nERROR 6 AT 40\nDONE\n", {"--quirks"}, false, true},
      // ---- Turbo-BASIC XL: WEND, UNTIL and LOOP with a GOSUB above the loop
      {"WEND reached from a subroutine",
       "10 I=0:WHILE I<3:I=I+1:? I;:GOSUB 100\n20 WEND:? \"DONE\":END\n100 GOTO 20\n",
       "1\nERROR-   22 ?NEST  AT LINE 20\n", {}, false, true},
      {"UNTIL reached from a subroutine",
       "10 I=0:REPEAT:I=I+1:? I;:GOSUB 100\n20 UNTIL I=3:? \"DONE\":END\n100 GOTO 20\n",
       "1\nERROR-   22 ?NEST  AT LINE 20\n", {}, false, true},
      {"LOOP reached from a subroutine",
       "10 I=0:DO:I=I+1:? I;:IF I=3 THEN EXIT\n15 GOSUB 100\n20 LOOP:? \"DONE\":END\n"
       "100 GOTO 20\n",
       "1\nERROR-   22 ?NEST  AT LINE 20\n", {}, false, true},
      // The GOSUB's entry stays when its line is not there.
      {"UNTIL after a GOSUB to a line that does not exist",
       "10 TRAP 20:I=0:REPEAT:I=I+1:? I;:GOSUB 555\n20 UNTIL I=3:? \"DONE\":END\n",
       "1\nERROR-   22 ?NEST  AT LINE 20\n", {"--quirks"}, false, true},
      {"UNTIL after an error in a subroutine",
       "10 I=0:REPEAT:I=I+1:? I;:TRAP 30:GOSUB 100\n20 UNTIL I=3:? \"DONE\":END\n"
       "30 ? \"E\";ERR;:GOTO 20\n100 X=1/0:RETURN\n",
       "1E11\nERROR-   22 ?NEST  AT LINE 20\n", {}, false, true},
      // NEXT's search takes the REPEAT off; the GOSUB is left on top.
      {"UNTIL after NEXT without FOR inside the REPEAT",
       "10 GOSUB 100:? \"BACK\":END\n100 I=0:REPEAT:I=I+1:? I;:TRAP 110:NEXT J\n"
       "110 ? \"E\";ERR;:UNTIL I=3:? \"DONE\":RETURN\n",
       "1E13\nERROR-   22 ?NEST  AT LINE 110\n", {"--quirks"}, false, true},
      // What stays as it was: NEXT's search that takes the GOSUB off, a
      // GOSUB that returns, and loops in a PROC that calls itself.
      {"UNTIL after NEXT without FOR in a subroutine",
       "10 I=0:REPEAT:I=I+1:? I;:GOSUB 100\n20 UNTIL I=3:? \"DONE\":END\n100 TRAP 20:NEXT J\n",
       "123DONE\n", {"--quirks"}, false, true},
      {"a loop in a subroutine called from a loop",
       "10 I=0:WHILE I<3:I=I+1:GOSUB 100:WEND:? \"DONE\":END\n"
       "100 J=0:REPEAT:J=J+1:? J;:UNTIL J=2:? \",\";:RETURN\n",
       "12,12,12,DONE\n", {}, false, true},
      {"WHILE in a PROC that calls itself",
       "10 D=0:EXEC P:? \"DONE\":END\n100 PROC P\n"
       "110 D=D+1:I=0:WHILE I<2:I=I+1:IF D<3 THEN EXEC P\n120 WEND:? D;:D=D-1\n130 ENDPROC\n",
       "321DONE\n", {}, false, true},
      {"REPEAT in a PROC that calls itself",
       "10 D=0:EXEC P:? \"DONE\":END\n100 PROC P\n"
       "110 D=D+1:I=0:REPEAT:I=I+1:IF D<3 THEN EXEC P\n120 UNTIL I>=2:? D;:D=D-1\n"
       "130 ENDPROC\n",
       "321DONE\n", {}, false, true},
      // ---- Turbo-BASIC XL with GOSUBs: the loops on the one stack of loops and
      // GOSUBs, where NEXT without FOR takes off the loop that stands on top
      {"a loop begun after NEXT took the REPEAT off, with a GOSUB in it",
       "10 GOSUB 100:? \"BACK\":END\n"
       "100 I=0:REPEAT:I=I+1:? I;:TRAP 110:NEXT J\n"
       "110 ? \"E\";ERR;:K=0:WHILE K<2:K=K+1:GOSUB 200:WEND:UNTIL I=3:? \"DONE\":RETURN\n"
       "200 ? \"G\";:RETURN\n",
       "1E13GG\nERROR-   22 ?NEST  AT LINE 110\n", {"--quirks"}, false, true},
      {"a FOR begun after NEXT took the DO off, calling a loop",
       "10 GOSUB 100:? \"BACK\":END\n"
       "100 I=0:DO:I=I+1:? I;:IF I>3 THEN EXIT\n"
       "105 TRAP 110:NEXT J\n"
       "110 ? \"E\";ERR;:FOR K=1 TO 2:GOSUB 200:NEXT K:LOOP:? \"DONE\":RETURN\n"
       "200 REPEAT:? \"G\";:UNTIL 1:RETURN\n",
       "1E13GG\nERROR-   22 ?NEST  AT LINE 110\n", {"--quirks"}, false, true},
      // The inner loop's closing word takes the outer loop of its kind, and goes
      // round from where that one starts.
      {"UNTIL after NEXT took the inner of two REPEATs off",
       "10 GOSUB 100:? \"BACK\":END\n"
       "100 N=0:REPEAT:? \"A\";:REPEAT:? \"B\";:N=N+1:IF N=1 THEN TRAP 110:NEXT J\n"
       "105 ? \"C\";\n"
       "110 ? \"E\";:UNTIL N>=2:? \"U\";:UNTIL N>=3:? \"DONE\":RETURN\n",
       "ABEABCEUABCEUDONE\nBACK\n", {"--quirks"}, false, true},
      {"WEND after NEXT took the inner of two WHILEs off",
       "10 GOSUB 100:? \"BACK\":END\n"
       "100 N=0:WHILE N<4:N=N+1:? \"A\";:WHILE N<3:? \"B\";:N=N+1:IF N=2 THEN TRAP 110:NEXT J\n"
       "105 ? \"C\";\n"
       "110 ? \"E\";:WEND:? \"W\";:WEND:? \"DONE\":RETURN\n",
       "ABEAWAWDONE\nBACK\n", {"--quirks"}, false, true},
      {"LOOP after NEXT took the inner of two DOs off",
       "10 GOSUB 100:? \"BACK\":END\n"
       "100 N=0:DO:? \"A\";:IF N>=3 THEN EXIT\n"
       "105 DO:? \"B\";:N=N+1:IF N=1 THEN TRAP 110:NEXT J\n"
       "107 IF N>=2 THEN EXIT\n"
       "110 ? \"E\";:LOOP:? \"L\";:LOOP:? \"DONE\":RETURN\n",
       "ABEABLABLADONE\nBACK\n", {"--quirks"}, false, true},
      // NEXT takes the REPEAT off, not the GOSUB below it.
      {"RETURN after NEXT took the REPEAT off",
       "10 GOSUB 100:? \"BACK\":END\n"
       "100 REPEAT:TRAP 110:NEXT J\n"
       "110 ? \"E\";ERR;:RETURN:UNTIL 1\n",
       "E13BACK\n", {"--quirks"}, false, true},
      // RETURN takes off the loops the subroutine leaves; a loop left by GOTO and
      // begun again takes the place of its entry.
      {"RETURN from inside loops",
       "10 REPEAT:GOSUB 100:? \"B\";:UNTIL 1:? \"DONE\":END\n"
       "100 WHILE 1:DO:RETURN:LOOP:WEND\n",
       "BDONE\n", {}, false, true},
      {"a REPEAT left by GOTO and begun again",
       "10 GOSUB 100:? \"BACK\":END\n"
       "100 N=0\n"
       "110 N=N+1:REPEAT:IF N<100 THEN 110\n"
       "120 UNTIL 1:? \"DONE\":RETURN\n",
       "DONE\nBACK\n", {}, false, true},
      // With nothing open at all each closing word has an error of its own.
      {"UNTIL with nothing open",
       "10 I=0:REPEAT:I=I+1:? I;:TRAP 20:NEXT J\n"
       "20 ? \"E\";ERR;:UNTIL I=3:? \"DONE\":END\n"
       "30 GOSUB 30\n",
       "1E13\nERROR-   23 ?WHILE  AT LINE 20\n", {"--quirks"}, false, true},
      {"WEND with nothing open",
       "10 I=0:WHILE I<3:I=I+1:? I;:TRAP 20:NEXT J\n"
       "20 ? \"E\";ERR;:WEND:? \"DONE\":END\n"
       "30 GOSUB 30\n",
       "1E13\nERROR-   24 ?REPEAT  AT LINE 20\n", {"--quirks"}, false, true},
      {"LOOP with nothing open",
       "10 I=0:DO:I=I+1:? I;:IF I>3 THEN EXIT\n"
       "15 TRAP 20:NEXT J\n"
       "20 ? \"E\";ERR;:LOOP:? \"DONE\":END\n"
       "30 GOSUB 30\n",
       "1E13\nERROR-   25 ?DO  AT LINE 20\n", {"--quirks"}, false, true},
      {"EXIT with nothing open",
       "10 I=0:REPEAT:I=I+1:? I;:TRAP 20:NEXT J\n"
       "20 ? \"E\";ERR;:EXIT:UNTIL I=3:? \"DONE\":END\n"
       "30 GOSUB 30\n",
       "1E13\nERROR-   26 ?EXIT  AT LINE 20\n", {"--quirks"}, false, true},
      // A FOR above the loop stands in its way too.
      {"UNTIL with only a FOR open",
       "10 FOR K=1 TO 2:REPEAT:TRAP 20:NEXT J\n"
       "20 ? \"E\";ERR;:UNTIL 1:NEXT K:? \"DONE\":END\n"
       "30 GOSUB 30\n",
       "E13\nERROR-   22 ?NEST  AT LINE 20\n", {"--quirks"}, false, true},
      {"UNTIL after a GOTO out of a FOR inside the REPEAT",
       "10 X=0:REPEAT:X=X+1:FOR I=1 TO 10:IF I=2 THEN 30\n"
       "20 NEXT I\n"
       "30 ? X;:UNTIL X=3:? \"DONE\":END\n"
       "40 GOSUB 40\n",
       "1\nERROR-   22 ?NEST  AT LINE 30\n", {}, false, true},
      // NEXT and FOR look no further down than the loop: NEXT takes it off, FOR
      // opens a loop of its own.
      {"NEXT of a FOR begun outside the REPEAT",
       "10 FOR I=1 TO 3:? I;:REPEAT:TRAP 20:NEXT I\n"
       "20 ? \"E\";ERR;:UNTIL 1:? \"U\";:NEXT I:? \"DONE\":END\n"
       "30 GOSUB 30\n",
       "1E13\nERROR-   22 ?NEST  AT LINE 20\n", {"--quirks"}, false, true},
      {"a FOR in a REPEAT in a FOR of the same variable",
       "10 FOR I=1 TO 2:? \"A\";:REPEAT:FOR I=1 TO 2:? \"B\";:NEXT I:UNTIL 1:NEXT I:? \"DONE\":"
       "END\n"
       "20 GOSUB 20\n",
       "ABBDONE\n", {}, false, true},
      {"POP takes off the loop on top",
       "10 REPEAT:TRAP 20:POP\n"
       "20 UNTIL 1:? \"DONE\":END\n"
       "30 GOSUB 30\n",
       "\nERROR-   23 ?WHILE  AT LINE 20\n", {}, false, true},
      {"POP of a FOR inside a REPEAT",
       "10 REPEAT:FOR I=1 TO 2:? I;:POP:TRAP 20:NEXT I\n"
       "20 ? \"E\";ERR;:TRAP 30:UNTIL 1:? \"DONE\":END\n30 ? \"F\";ERR:END\n40 GOSUB 40\n",
       "1E13F23\n", {}, false, true},
      // ---- Turbo-BASIC XL, --quirks: IF, ELSE and ENDIF by the text's order
      // An ENDIF ends the IF before it in the text, also inside a loop begun
      // after that IF; the next ENDIF then closes no IF and does nothing.
      {"an ENDIF inside a WHILE that the IF holds",
       "10 IF 1:WHILE 0:ENDIF:WEND:ENDIF:? \"DONE\"\n", "DONE\n", {"--quirks"}, false, true},
      {"an ENDIF inside a WHILE that runs",
       "10 IF 1:WHILE I<2:I=I+1:? I;:ENDIF:WEND:? \"W\":ENDIF:? \"DONE\"\n", "12W\nDONE\n",
       {"--quirks"}, false, true},
      // An ELSE goes on after the next ENDIF of the text, out of the loop.
      {"an ELSE inside a WHILE that the IF holds",
       "10 IF 1:? \"A\":WHILE I<2:I=I+1:? I;:ELSE:? \"E\";:WEND:? \"W\":ENDIF:? \"DONE\"\n",
       "A\n1DONE\n", {"--quirks"}, false, true},
      {"an ELSE inside a WHILE that runs, and its ENDIF",
       "10 X=1:Y=1:IF X:WHILE Y:? \"A\":Y=0:ELSE:? \"B\":ENDIF:? \"C\":WEND:? \"D\":ENDIF:"
       "? \"DONE\"\n",
       "A\nC\nD\nDONE\n", {"--quirks"}, false, true},
      // The WHILE is still inside the FOR: EXIT leaves the WHILE.
      {"an ENDIF inside a WHILE inside a FOR that the IF holds",
       "10 IF 1:FOR I=1 TO 2:WHILE 1:ENDIF:? I;:EXIT:WEND:? \"W\";:NEXT I:? \"DONE\"\n",
       "1W2WDONE\n", {"--quirks"}, false, true},
      {"an ELSE that closes no IF inside a REPEAT",
       "10 REPEAT:ELSE:? \"X\":UNTIL 1:? \"Y\":ENDIF:? \"DONE\"\n", "DONE\n", {"--quirks"}, false,
       true},
      {"an ELSE that closes no IF inside a REPEAT that runs",
       "10 X=0:REPEAT:X=X+1:? X;:ELSE:? \"E\";:UNTIL X=3:? \"F\":ENDIF:? \"DONE\"\n",
       "1DONE\n", {"--quirks"}, false, true},
      // ---- Turbo-BASIC XL, --quirks: what the interpreter only fails on when
      // it gets there: a PROC or # label the program does not have, a PROC
      // without ENDPROC, loop words that close no loop of theirs, EXIT with
      // no loop, blocks and FOR loops whose closing word never comes (error
      // 22 in the line of the jump ahead to it), and a second ELSE.
      {"EXEC of a PROC the program does not have, and a PROC without ENDPROC that nothing runs",
       "10 ? \"A\";:GOTO 40\n20 EXEC NOPE\n30 PROC LATER\n40 ? \"B\";:TRAP 60\n50 EXEC NOPE\n"
       "60 ? ERR\n",
       "AB29\n", {"--quirks"}, false, true},
      {"EXEC of a PROC the program does not have",
       "10 ? \"A\";:EXEC NOPE:? \"C\"\n",
       "A\nERROR-   29 ?PROC  AT LINE 10\n", {"--quirks"}, false, true},
      {"EXEC of a PROC the program does not have pushes its return",
       "10 TRAP 20:EXEC NOPE:? \"BACK\":END\n20 ? \"T\";:ENDPROC\n",
       "TBACK\n", {"--quirks"}, false, true},
      {"ON EXEC to a PROC the program does not have",
       "10 X=1:ON X EXEC A,NOPE:X=2:? \"M\":TRAP 30:ON X EXEC A,NOPE:? \"Z\"\n"
       "20 PROC A:? \"A\":ENDPROC\n30 ? ERR;\"@\";ERL:X=3:ON X EXEC A,NOPE:? \"N\"\n",
       "A\nM\n29@10\nN\n", {"--quirks"}, false, true},
      {"GO#, ON GO# and TRAP # to a label the program does not have",
       "10 TRAP 40:GO# NOPE\n20 #A:? \"A\";:TRAP 50:X=2:ON X GO# A,NOPE\n30 END\n"
       "40 ? ERR;\"@\";ERL;\" \";:GOTO 20\n50 ? ERR;\"@\";ERL;\" \";:TRAP #NOPE:? \"Z\"\n",
       "30@10 A30@20\nERROR-   30 ?#  AT LINE 50\n", {"--quirks"}, false, true},
      {"a PROC without ENDPROC run by EXEC goes on to the end",
       "10 EXEC P:? \"X\":END\n20 PROC P:? \"IN\"\n30 ? \"ON\"\n",
       "IN\nON\n", {"--quirks"}, false, true},
      {"a PROC without ENDPROC run by EXEC returns at the ENDPROC of another",
       "10 EXEC P:? \"X\":END\n20 PROC P:? \"IN\":GOTO 50\n40 PROC Q\n50 ? \"Q\":ENDPROC\n",
       "IN\nQ\nX\n", {"--quirks"}, false, true},
      {"a jump into a PROC without ENDPROC",
       "10 ? \"A\":GOTO 30\n20 PROC P\n30 ? \"B\"\n40 ? \"C\"\n",
       "A\nB\nC\n", {"--quirks"}, false, true},
      {"UNTIL, WEND and LOOP with no loop open",
       "10 TRAP 40:? \"A\";:UNTIL 1\n20 TRAP 50:WEND\n30 TRAP 60:LOOP\n"
       "40 ? ERR;\"@\";ERL;\" \";:GOTO 20\n50 ? ERR;\"@\";ERL;\" \";:GOTO 30\n"
       "60 ? ERR;\"@\";ERL\n",
       "A23@10 24@20 25@30\n", {"--quirks"}, false, true},
      {"UNTIL with no loop open, a GOSUB or a FOR loop open",
       "10 TRAP 30:GOSUB 20\n20 UNTIL 1\n30 ? ERR;\" \";:FOR I=1 TO 2:TRAP 40:UNTIL 1\n40 ? ERR\n",
       "22 22\n", {"--quirks"}, false, true},
      {"UNTIL, WEND and LOOP that close a loop of another kind",
       "10 TRAP 40:REPEAT:WEND\n20 TRAP 50:WHILE 1:LOOP\n30 TRAP 60:DO:UNTIL 1\n"
       "40 ? ERR;\"@\";ERL;\" \";:GOTO 20\n50 ? ERR;\"@\";ERL;\" \";:GOTO 30\n"
       "60 ? ERR;\"@\";ERL\n",
       "22@10 22@20 22@30\n", {"--quirks"}, false, true},
      {"UNTIL and WEND inside an IF begun in their loop",
       "10 X=0:REPEAT:X=X+1:IF X<3:? \"I\";\n20 UNTIL X>=2\n30 ENDIF:? \"E\";X\n"
       "40 X=0:WHILE X<2:X=X+1:IF 1:? \"W\";\n50 WEND\n60 ? X\n",
       "IIE2\nWW2\n", {"--quirks"}, false, true},
      {"EXIT with no loop open",
       "10 ? \"A\";:GOTO 30\n20 EXIT\n30 TRAP 40:EXIT\n"
       "40 ? ERR;\"@\";ERL;\" \";:TRAP 60:GOSUB 50\n50 EXIT\n60 ? ERR;\"@\";ERL\n",
       "A26@30 22@50\n", {"--quirks"}, false, true},
      {"REPEAT, WHILE and DO without their ends",
       "10 REPEAT:? \"A\";\n20 WHILE 1:? \"B\";\n30 DO:? \"C\"\n",
       "ABC\n", {"--quirks"}, false, true},
      {"EXIT from loops without their ends",
       "10 TRAP 40:REPEAT:? \"A\";\n20 EXIT\n40 ? ERR;\"@\";ERL;\" \";:TRAP 60:DO:? \"D\";:EXIT\n"
       "60 ? ERR;\"@\";ERL;\" \";:TRAP 80:FOR I=1 TO 3:? I;\" \";\n70 EXIT\n80 ? ERR;\"@\";ERL\n",
       "A22@20 D22@40 1 22@70\n", {"--quirks"}, false, true},
      {"WHILE without WEND whose condition is false",
       "10 TRAP 30:WHILE 0:? \"A\"\n20 ? \"B\"\n30 ? ERR;\"@\";ERL\n",
       "22@10\n", {"--quirks"}, false, true},
      {"IF without ENDIF",
       "10 IF 1:? \"A\";\n20 ? \"B\";:TRAP 40\n30 IF 0:? \"C\"\n"
       "40 ? ERR;\"@\";ERL;\" \";:TRAP 60:IF 1:? \"D\";\n50 ELSE:? \"E\"\n"
       "60 ? ERR;\"@\";ERL;\" \";:IF 0:? \"F\";\n70 ELSE:? \"G\"\n",
       "AB22@30 D22@50 G\n", {"--quirks"}, false, true},
      {"FOR under *F without NEXT whose body is skipped",
       "10 *F+:TRAP 20:FOR I=1 TO 0:? I;\n20 ? ERR;\"@\";ERL\n",
       "22@10\n", {"--quirks"}, false, true},
      {"a second and a third ELSE",
       "10 IF 0:? \"A\";\n20 ELSE:? \"B\";\n25 ELSE:? \"D\";\n27 ELSE:? \"F\";\n"
       "30 ENDIF:? \"C\";\n40 IF 1:? \"A\";\n50 ELSE:? \"B\";\n55 ELSE:? \"D\";\n"
       "57 ELSE:? \"F\";\n60 ENDIF:? \"C\"\n",
       "BFCADC\n", {"--quirks"}, false, true},
      {"a second ELSE of an ELSE that closes no IF",
       "10 ELSE:? \"A\";:ELSE:? \"B\";:ENDIF:? \"C\";:ENDIF:? \"D\"\n",
       "BCD\n", {"--quirks"}, false, true},
      {"an ELSE that closes no IF and has no ENDIF after it",
       "10 TRAP 20:ELSE:? \"A\"\n20 ? ERR;\"@\";ERL\n",
       "22@10\n", {"--quirks"}, false, true},
      {"loops without their ends in a program with GOSUBs",
       "10 GOSUB 100:REPEAT:? \"A\";\n20 TRAP 30:WHILE 0:? \"B\"\n30 ? ERR;\"@\";ERL:END\n"
       "100 RETURN\n",
       "A22@20\n", {"--quirks"}, false, true},
      // ---- Turbo-BASIC XL, --quirks, with GOSUBs: the loops stand on the
      // GOSUB stack, so a loop word that closes no loop of the text's looks at
      // the top of it when it runs, as the interpreter looks at its one stack.
      // A closing word of another kind than the loop on top takes that loop off
      // as it fails: the loop's own closing word then finds nothing open.
      {"UNTIL, WEND and LOOP that close a loop of another kind, in a program with GOSUBs",
       "10 TRAP 20:REPEAT:WEND\n20 ? ERR;\"@\";ERL;\" \";:TRAP 30:UNTIL 1\n"
       "30 ? ERR;\"@\";ERL;\" \";:TRAP 40:WHILE 1:LOOP\n40 ? ERR;\"@\";ERL;\" \";:TRAP 50:WEND\n"
       "50 ? ERR;\"@\";ERL;\" \";:TRAP 60:DO:UNTIL 1\n60 ? ERR;\"@\";ERL;\" \";:TRAP 70:LOOP\n"
       "70 ? ERR;\"@\";ERL:END\n80 GOSUB 80\n",
       "22@10 23@20 22@30 24@40 22@50 25@60\n", {"--quirks"}, false, true},
      // A GOTO from inside a loop to a word of its kind that closes no loop of
      // the text's: the word works on that loop.
      {"an UNTIL of no REPEAT reached from inside one",
       "10 X=0:GOTO 30\n20 ? \"U\";:UNTIL X>=3:? \"DONE\":END\n30 REPEAT:X=X+1:? X;:GOTO 20\n"
       "40 GOSUB 40\n",
       "1U2U3UDONE\n", {"--quirks"}, false, true},
      {"a WEND of no WHILE reached from inside one",
       "10 X=0:GOTO 30\n20 ? \"W\";:WEND:? \"DONE\":END\n30 WHILE X<3:X=X+1:? X;:GOTO 20\n"
       "40 GOSUB 40\n",
       "1W2W3W\nERROR-   22 ?NEST  AT LINE 30\n", {"--quirks"}, false, true},
      {"a LOOP of no DO reached from inside one",
       "10 X=0:GOTO 30\n20 ? \"L\";:IF X>=3 THEN ? \"DONE\":END\n25 LOOP\n"
       "30 DO:X=X+1:? X;:GOTO 20\n40 GOSUB 40\n",
       "1L2L3LDONE\n", {"--quirks"}, false, true},
      {"an UNTIL of no REPEAT reached from inside a WHILE",
       "10 X=0:GOTO 30\n20 ? \"U\";:UNTIL X>=3:? \"DONE\":END\n30 WHILE 1:X=X+1:? X;:GOTO 20\n"
       "40 GOSUB 40\n",
       "1U\nERROR-   22 ?NEST  AT LINE 20\n", {"--quirks"}, false, true},
      {"a WEND inside a REPEAT reached from inside a WHILE",
       "10 X=0:GOTO 40\n20 REPEAT\n30 ? \"W\";:IF X>=3 THEN ? \"DONE\":END\n35 WEND\n"
       "40 WHILE X<3:X=X+1:? X;:GOTO 30\n50 GOSUB 50\n",
       "1W2W3WDONE\n", {"--quirks"}, false, true},
      // EXIT with no loop of the text's takes off what is on top of the stack
      // before it fails.
      {"EXIT with no loop open, in a program with GOSUBs",
       "10 ? \"A\";:GOTO 30\n20 EXIT\n30 TRAP 40:EXIT\n"
       "40 ? ERR;\"@\";ERL;\" \";:TRAP 60:GOSUB 50\n50 EXIT\n"
       "60 ? ERR;\"@\";ERL;\" \";:TRAP 80:REPEAT:FOR I=1 TO 2:GOTO 50\n"
       "80 ? ERR;\"@\";ERL;\" \";:TRAP 90:NEXT I:UNTIL 1\n90 ? ERR;\"@\";ERL\n",
       "A26@30 22@50 22@50 13@80\n", {"--quirks"}, false, true},
      {"EXIT of no loop reached from inside a REPEAT",
       "10 GOTO 30\n20 ? \"X\";:TRAP 50:EXIT:? \"NO\"\n25 ? \"AFTER\":END\n"
       "30 REPEAT:? \"R\";:GOTO 20\n40 GOSUB 40\n50 ? ERR;\"@\";ERL;:TRAP 60:UNTIL 1\n"
       "60 ? \" \";ERR;\"@\";ERL\n",
       "RX22@20 23@50\n", {"--quirks"}, false, true},
      // A WHILE whose condition is false takes its entry off before it looks
      // for its WEND, which never comes.
      {"a WHILE without WEND whose condition is false, inside a REPEAT",
       "10 GOSUB 100:? \"BACK\":END\n100 TRAP 110:REPEAT:WHILE 0:? \"B\"\n"
       "110 ? ERR;:UNTIL 1:? \"U\":RETURN\n",
       "22U\nBACK\n", {"--quirks"}, false, true},
  };
  return all;
}

// A REPEAT, WHILE or DO in a subroutine whose entry NEXT without FOR took
// off (under TRAP), then a loop of each kind begun and closed, then the
// outer loop's closing word: Turbo-BASIC XL refuses it with ?NEST, whatever
// loops began and ended in between.
inline const std::vector<DialectShape>& loopsInsideALoopTakenOff() {
  struct Part {
    const char* kind;
    const char* text;
  };
  struct Outer {
    Part loop;
    const char* close;
  };
  static const Outer outer[] = {
      {{"REPEAT", "100 I=0:REPEAT:I=I+1:? I;:TRAP 110:NEXT J\n"}, "UNTIL I=3"},
      {{"WHILE", "100 I=0:WHILE I<3:I=I+1:? I;:TRAP 110:NEXT J\n"}, "WEND"},
      {{"DO", "100 I=0:DO:I=I+1:? I;:IF I>3 THEN EXIT\n105 TRAP 110:NEXT J\n"}, "LOOP"}};
  static const Part inner[] = {{"WHILE", "WHILE 0:WEND"},
                               {"REPEAT", "REPEAT:UNTIL 1"},
                               {"DO", "DO:EXIT:LOOP"},
                               {"FOR", "FOR K=1 TO 2:NEXT K"}};
  static std::deque<std::string> names;  // (the shapes point into it)
  static const std::vector<DialectShape> all = [] {
    std::vector<DialectShape> shapes;
    for (const Outer& out : outer)
      for (const Part& in : inner) {
        names.push_back(std::string(in.kind) + " inside a " + out.loop.kind +
                        " that NEXT took off");
        shapes.push_back({names.back().c_str(),
                          std::string("10 GOSUB 100:? \"BACK\":END\n") + out.loop.text +
                              "110 ? \"E\";ERR;:" + in.text + ":" + out.close +
                              ":? \"DONE\":RETURN\n",
                          "1E13\nERROR-   22 ?NEST  AT LINE 110\n", {"--quirks"}, false, true});
      }
    return shapes;
  }();
  return all;
}

// UNTIL, WEND, LOOP and EXIT that close no loop of the text's, in a program
// whose loops stand on the GOSUB stack, reached with something else on top
// of it: a GOSUB, a FOR, or a loop of another kind. Turbo-BASIC XL takes that
// off and stops with ?NEST; after a TRAP, RETURN, NEXT or the loop's own
// closing word finds it gone.
inline const std::vector<DialectShape>& loopWordsMeetingSomethingElse() {
  struct Word {
    const char* text;
    const char* otherLoop;   // a loop of another kind, begun
    const char* otherClose;  // and its closing word
    const char* otherError;  // that word with nothing open
  };
  static const Word words[] = {
      {"UNTIL 1", "WHILE 1", "WEND", "ERROR-   24 ?REPEAT  AT LINE 40\n"},
      {"WEND", "DO", "LOOP", "ERROR-   25 ?DO  AT LINE 40\n"},
      {"LOOP", "REPEAT", "UNTIL 1", "ERROR-   23 ?WHILE  AT LINE 40\n"},
      {"EXIT", "REPEAT", "UNTIL 1", "ERROR-   23 ?WHILE  AT LINE 40\n"}};
  static std::deque<std::string> names;   // (the shapes point into them)
  static std::deque<std::string> screens;
  static const std::vector<DialectShape> all = [] {
    std::vector<DialectShape> shapes;
    auto add = [&shapes](const Word& word, const char* onTop, std::string source,
                         std::string screen) {
      names.push_back(std::string(word.text) + " of no loop with " + onTop + " on top");
      screens.push_back(std::move(screen));
      shapes.push_back({names.back().c_str(), std::move(source), screens.back().c_str(),
                        {"--quirks"}, false, true});
    };
    for (const Word& word : words) {
      const std::string text = word.text;
      add(word, "a GOSUB",
          "10 TRAP 30:GOSUB 20:? \"BACK\":END\n20 " + text +
              "\n30 ? ERR;:RETURN\n40 REPEAT:UNTIL 1\n",
          "22\nERROR-   16 ?GOSUB  AT LINE 30\n");
      add(word, "a FOR",
          "10 GOTO 30\n20 " + text +
              "\n30 FOR I=1 TO 2:? I;:TRAP 40:GOTO 20\n40 ? \"E\";ERR;:NEXT I:? \"N\"\n"
              "50 REPEAT:GOSUB 50:UNTIL 1\n",
          "1E22\nERROR-   13 ?FOR  AT LINE 40\n");
      add(word, "a loop of another kind",
          "10 GOTO 30\n20 " + text + "\n30 " + word.otherLoop + ":TRAP 40:GOTO 20\n40 ? ERR;:" +
              word.otherClose + "\n50 GOSUB 50\n",
          std::string("22\n") + word.otherError);
    }
    return shapes;
  }();
  return all;
}

// Every shape as a case of each dialect: those that also run on the machine
// first.
inline const std::vector<ScreenCase>& runShapeCases() {
  static const std::vector<ScreenCase> all = [] {
    std::vector<ScreenCase> cases = dialectScreenCases(runShapesOnMachine());
    for (const std::vector<DialectShape>* shapes :
         {&runShapes(), &loopsInsideALoopTakenOff(), &loopWordsMeetingSomethingElse()}) {
      const std::vector<ScreenCase> more = dialectScreenCases(*shapes);
      cases.insert(cases.end(), more.begin(), more.end());
    }
    return cases;
  }();
  return all;
}

inline const std::vector<ScreenCase>& runShapeCasesOnMachine() {
  static const std::vector<ScreenCase> all = dialectScreenCases(runShapesOnMachine());
  return all;
}

}  // namespace kvl::test
