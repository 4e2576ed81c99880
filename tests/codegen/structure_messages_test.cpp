// The compile-time checks of blocks, FOR loops and procedures: a word that
// closes nothing or the wrong thing, EXIT outside a loop, what is still
// open at the end, and what --quirks accepts with a warning, lines the
// interpreter refuses as they are entered among it. Each program
// is compiled and its messages compared line by line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "helpers/test_names.h"

namespace kvl::test {
namespace {

const char* const kQuirksNote =
    "prog.tbas: note: --quirks compiles this program as the interpreter runs it";

struct Case {
  const char* name;
  const char* source;
  std::vector<std::string> messages;  // standard error, in order
  std::vector<std::string> options = {};
};

// A failing case shows its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      // The interpreter stops at these when it gets there, with errors 23,
      // 24 and 25.
      {"loop ends with nothing open", "10 UNTIL 1:WEND:LOOP\n",
       {"prog.tbas(1,4): error KVL023: there is nothing for this to close",
        "prog.tbas(1,12): error KVL023: there is nothing for this to close",
        "prog.tbas(1,17): error KVL023: there is nothing for this to close", kQuirksNote}},
      {"loop ends with nothing open, with --quirks", "10 UNTIL 1:WEND:LOOP\n",
       {"prog.tbas(1,4): warning KVL230: there is nothing for this to close; it will fail when "
        "it is reached",
        "prog.tbas(1,12): warning KVL230: there is nothing for this to close; it will fail when "
        "it is reached",
        "prog.tbas(1,17): warning KVL230: there is nothing for this to close; it will fail when "
        "it is reached"},
       {"--quirks"}},
      // The interpreter does nothing at an ENDIF that closes no IF, and goes
      // on after the next ENDIF from an ELSE that closes none.
      {"an ENDIF and an ELSE that close no IF",
       "10 IF X=1\n20 ENDIF\n30 ENDIF\n40 REPEAT:ENDIF:UNTIL 1\n50 ELSE:X=2\n60 ENDIF\n",
       {"prog.tbas(3,4): error KVL023: there is nothing for this to close",
        "prog.tbas(4,11): error KVL025: ENDIF without IF",
        "prog.tbas(5,4): error KVL023: there is nothing for this to close",
        "prog.tbas: note: --quirks compiles this program as the interpreter runs it"}},
      {"an ENDIF and an ELSE that close no IF, with --quirks",
       "10 IF X=1\n20 ENDIF\n30 ENDIF\n40 REPEAT:ENDIF:UNTIL 1\n50 ELSE:X=2\n60 ENDIF\n",
       {"prog.tbas(3,4): warning KVL230: there is nothing for this to close; it does nothing, "
        "as in the interpreter",
        "prog.tbas(4,11): warning KVL230: ENDIF without IF; it does nothing, as in the "
        "interpreter",
        "prog.tbas(5,4): warning KVL230: there is nothing for this to close; it goes on after "
        "the ENDIF that follows, as in the interpreter"},
       {"--quirks"}},
      {"an ELSE in a REPEAT, with --quirks", "10 REPEAT:ELSE:ENDIF:UNTIL 1\n",
       {"prog.tbas(1,11): warning KVL230: ELSE without IF; it goes on after the ENDIF that "
        "follows, as in the interpreter"},
       {"--quirks"}},
      // With no ENDIF after it the interpreter stops at the ELSE (error 22).
      {"an ELSE that closes no IF and has no ENDIF after it", "10 ELSE\n",
       {"prog.tbas(1,4): error KVL023: there is nothing for this to close",
        "prog.tbas(1,4): error KVL024: ELSE without ENDIF", kQuirksNote}},
      {"an ELSE that closes no IF and has no ENDIF after it, with --quirks", "10 ELSE\n",
       {"prog.tbas(1,4): warning KVL230: there is nothing for this to close; it goes on after "
        "the ENDIF that follows, as in the interpreter",
        "prog.tbas(1,4): warning KVL230: ELSE without ENDIF"},
       {"--quirks"}},
      // An IF is open, under a loop begun after it: the words cross. The
      // interpreter matches IF, ELSE and ENDIF by the text's order, which
      // --quirks follows: they are the IF's, and the last ENDIF closes none.
      {"an ENDIF and an ELSE across a WHILE in an IF",
       "10 IF X:WHILE Y:ELSE:ENDIF:WEND:ENDIF\n",
       {"prog.tbas(1,17): error KVL025: ELSE without IF",
        "prog.tbas(1,22): error KVL025: ENDIF without IF",
        "prog.tbas: note: --quirks compiles this program as the interpreter runs it"}},
      {"an ENDIF and an ELSE across a WHILE in an IF, with --quirks",
       "10 IF X:WHILE Y:ELSE:ENDIF:WEND:ENDIF\n",
       {"prog.tbas(1,17): warning KVL230: ELSE without IF; it is the ELSE of the IF begun "
        "before this loop, as in the interpreter",
        "prog.tbas(1,22): warning KVL230: ENDIF without IF; it closes the IF begun before this "
        "loop, as in the interpreter",
        "prog.tbas(1,33): warning KVL230: there is nothing for this to close; it does nothing, "
        "as in the interpreter"},
       {"--quirks"}},
      // A loop closes through the IF a stray ELSE stands for, which waits
      // for the next ENDIF of the text.
      {"an UNTIL after an ELSE that closes no IF, with --quirks",
       "10 REPEAT:ELSE:UNTIL 1:ENDIF\n",
       {"prog.tbas(1,11): warning KVL230: ELSE without IF; it goes on after the ENDIF that "
        "follows, as in the interpreter"},
       {"--quirks"}},
      {"an UNTIL after an ELSE that closes no IF", "10 REPEAT:ELSE:UNTIL 1:ENDIF\n",
       {"prog.tbas(1,11): error KVL025: ELSE without IF",
        "prog.tbas: note: --quirks compiles this program as the interpreter runs it"}},
      {"an ENDIF after the ELSE of a stray ELSE, and a second ELSE",
       "10 ELSE:ELSE:ENDIF:ENDIF\n",
       {"prog.tbas(1,4): warning KVL230: there is nothing for this to close; it goes on after "
        "the ENDIF that follows, as in the interpreter",
        "prog.tbas(1,9): warning KVL230: ELSE without IF; the ELSE before it goes on after it, "
        "as in the interpreter",
        "prog.tbas(1,20): warning KVL230: there is nothing for this to close; it does nothing, "
        "as in the interpreter"},
       {"--quirks"}},
      // The interpreter's ELSE goes on after the next ELSE or ENDIF.
      {"a second ELSE", "10 IF A=1\n20 ELSE\n30 ELSE\n40 ENDIF\n",
       {"prog.tbas(3,4): error KVL025: ELSE without IF", kQuirksNote}},
      {"a second ELSE, with --quirks", "10 IF A=1\n20 ELSE\n30 ELSE\n40 ENDIF\n",
       {"prog.tbas(3,4): warning KVL230: ELSE without IF; the ELSE before it goes on after it, "
        "as in the interpreter"},
       {"--quirks"}},
      {"ENDIF in a WHILE leaves the WHILE open", "10 WHILE X\n20 ENDIF\n",
       {"prog.tbas(2,4): error KVL025: ENDIF without IF",
        "prog.tbas(1,4): error KVL024: WHILE without WEND", kQuirksNote}},
      {"loop words that close another kind of block",
       "10 REPEAT\n20 WEND\n30 LOOP\n40 UNTIL 1\n50 DO:UNTIL 1:LOOP\n",
       {"prog.tbas(2,4): error KVL023: WEND without WHILE",
        "prog.tbas(3,4): error KVL023: LOOP without DO",
        "prog.tbas(5,7): error KVL023: UNTIL without REPEAT", kQuirksNote}},
      // The loops of a Turbo-BASIC XL program stand on the GOSUB stack: such
      // a word looks at the loop open when it runs, with or without GOSUBs.
      {"loop words that close another kind of block, with --quirks",
       "10 REPEAT\n20 WEND\n30 LOOP\n40 UNTIL 1\n50 DO:UNTIL 1:LOOP\n",
       {"prog.tbas(2,4): warning KVL230: WEND without WHILE; it works on the loop open when it "
        "is reached, as in the interpreter",
        "prog.tbas(3,4): warning KVL230: LOOP without DO; it works on the loop open when it is "
        "reached, as in the interpreter",
        "prog.tbas(5,7): warning KVL230: UNTIL without REPEAT; it works on the loop open when it "
        "is reached, as in the interpreter"},
       {"--quirks"}},
      // Without a REPEAT, WHILE or DO no loop can be open when it runs.
      {"loop words in a program without loops, with --quirks",
       "10 FOR I=1 TO 2:WEND:NEXT I:UNTIL 1\n",
       {"prog.tbas(1,17): warning KVL230: there is nothing for this to close; it will fail when "
        "it is reached",
        "prog.tbas(1,29): warning KVL230: there is nothing for this to close; it will fail when "
        "it is reached"},
       {"--quirks"}},
      {"loop words that close nothing or another kind of block, with GOSUBs and --quirks",
       "10 UNTIL 1:REPEAT\n20 WEND\n30 UNTIL 1:GOSUB 10\n",
       {"prog.tbas(1,4): warning KVL230: there is nothing for this to close; it works on the "
        "loop open when it is reached, as in the interpreter",
        "prog.tbas(2,4): warning KVL230: WEND without WHILE; it works on the loop open when it "
        "is reached, as in the interpreter"},
       {"--quirks"}},
      // The interpreter's loops are on its stack, IF is not: UNTIL closes
      // its REPEAT past an IF begun inside it, which its ENDIF closes later.
      {"an UNTIL inside an IF begun in its REPEAT",
       "10 REPEAT:IF X\n20 UNTIL 1\n30 ENDIF\n",
       {"prog.tbas(2,4): error KVL023: UNTIL without REPEAT",
        "prog.tbas(1,4): error KVL024: REPEAT without UNTIL", kQuirksNote}},
      {"an UNTIL inside an IF begun in its REPEAT, with --quirks",
       "10 REPEAT:IF X\n20 UNTIL 1\n30 ENDIF\n",
       {"prog.tbas(2,4): warning KVL230: UNTIL without REPEAT; it closes the REPEAT begun "
        "before this IF, as in the interpreter"},
       {"--quirks"}},
      {"EXIT outside a loop, and inside an IF inside a REPEAT",
       "10 EXIT\n20 REPEAT:IF 1:EXIT:ENDIF:UNTIL 1\n",
       {"prog.tbas(1,4): error KVL030: EXIT outside a loop", kQuirksNote}},
      {"EXIT outside a loop, with --quirks", "10 EXIT\n20 REPEAT:IF 1:EXIT:ENDIF:UNTIL 1\n",
       {"prog.tbas(1,4): warning KVL230: EXIT outside a loop; it will fail when it is reached"},
       {"--quirks"}},
      // In a PROC's body the interpreter's EXIT leaves the PROC, on after
      // its ENDPROC: that stays an error.
      {"EXIT in a PROC outside a loop, with --quirks",
       "10 PROC P:EXIT:ENDPROC\n20 PROC Q:REPEAT:EXIT:UNTIL 1:ENDPROC:EXIT\n",
       {"prog.tbas(1,11): error KVL030: EXIT outside a loop",
        "prog.tbas(2,39): warning KVL230: EXIT outside a loop; it will fail when it is reached"},
       {"--quirks"}},
      {"NEXT without FOR", "10 NEXT I\n",
       {"prog.tbas(1,4): error KVL013: NEXT without FOR", "prog.tbas: note: --quirks compiles this program as the interpreter runs it"}},
      {"NEXT without FOR with --quirks", "10 NEXT I\n",
       {"prog.tbas(1,4): warning KVL230: NEXT without FOR"}, {"--quirks"}},
      {"NEXT of another loop's variable",
       "10 FOR I=1 TO 2:FOR J=1 TO 2:NEXT I:NEXT J:NEXT I\n",
       {"prog.tbas(1,30): error KVL013: NEXT I does not match FOR J", "prog.tbas: note: --quirks compiles this program as the interpreter runs it"}},
      {"NEXT of another loop's variable with --quirks",
       "10 FOR I=1 TO 2:FOR J=1 TO 2:NEXT I\n",
       {"prog.tbas(1,30): warning KVL230: NEXT I does not match FOR J",
        "prog.tbas(1,4): warning KVL230: FOR I has no NEXT",
        "prog.tbas(1,17): warning KVL230: FOR J has no NEXT"},
       {"--quirks"}},
      {"ENDPROC without PROC", "10 ENDPROC\n",
       {"prog.tbas(1,4): error KVL026: ENDPROC without PROC", "prog.tbas: note: --quirks compiles this program as the interpreter runs it"}},
      {"ENDPROC without PROC with --quirks", "10 ENDPROC\n",
       {"prog.tbas(1,4): warning KVL230: ENDPROC without PROC; it will fail when it is reached"},
       {"--quirks"}},
      // Errors --quirks would all take as warnings 230 end with a note that
      // says so, once; an error it keeps, or --werror, leaves the note out.
      {"a jump into a loop whose NEXT stands before it",
       "10 GOTO 30\n20 NEXT I:END\n30 FOR I=1 TO 3:PRINT I;:GOTO 20\n",
       {"prog.tbas(2,4): error KVL013: NEXT without FOR",
        "prog.tbas(3,4): error KVL024: FOR I has no NEXT", "prog.tbas: note: --quirks compiles this program as the interpreter runs it"}},
      {"a jump into a loop whose NEXT stands before it, with --quirks",
       "10 GOTO 30\n20 NEXT I:END\n30 FOR I=1 TO 3:PRINT I;:GOTO 20\n",
       {"prog.tbas(2,4): warning KVL230: NEXT without FOR",
        "prog.tbas(3,4): warning KVL230: FOR I has no NEXT"},
       {"--quirks"}},
      // A line the interpreter refuses as it is entered, which it keeps and
      // stops at with error 17; a line it takes and runs is another matter.
      {"a line the interpreter refuses",
       "10 PRINT \"A\"\n20 IF 1> THEN 30\n30 PRINT \"B\"\n",
       {"prog.tbas(2,10): error KVL040: expected a value, found THEN", kQuirksNote}},
      {"a line the interpreter refuses, with --quirks",
       "10 PRINT \"A\"\n20 IF 1> THEN 30\n30 PRINT \"B\"\n",
       {"prog.tbas(2,10): warning KVL230: expected a value, found THEN; the interpreter keeps "
        "the line and stops with error 17 there"},
       {"--quirks"}},
      {"a line Atari BASIC refuses", "10 A=SIN\n",
       {"prog.tbas(1,9): error KVL017: SIN needs a value in brackets", kQuirksNote},
       {"--dialect", "atari"}},
      // Turbo-BASIC XL takes GET #1,A,B (the compiler does not compile it).
      {"a line the interpreter refuses and one it takes", "10 A=\"X\"+1\n20 GET #1,A,B\n",
       {"prog.tbas(1,9): error KVL042: a string cannot be used in an arithmetic expression",
        "prog.tbas(2,12): error KVL017: GET reads into one variable only"}},
      {"a line the interpreter refuses and one it takes, with --quirks",
       "10 A=\"X\"+1\n20 GET #1,A,B\n",
       {"prog.tbas(1,9): warning KVL230: a string cannot be used in an arithmetic expression; "
        "the interpreter keeps the line and stops with error 17 there",
        "prog.tbas(2,12): error KVL017: GET reads into one variable only"},
       {"--quirks"}},
      // Lines Turbo-BASIC XL takes and runs, which the compiler does not
      // compile: errors, with --quirks too, and no note; Atari BASIC refuses
      // them.
      {"lines Turbo-BASIC XL takes",
       "10 %GET A\n20 GET #1,A,B\n30 %PUT 1\n40 REPEAT:EXIT X:UNTIL 1\n",
       {"prog.tbas(1,9): error KVL017: %GET needs #channel",
        "prog.tbas(2,12): error KVL017: GET reads into one variable only",
        "prog.tbas(3,9): error KVL017: %PUT needs #channel",
        "prog.tbas(4,16): error KVL017: EXIT takes no value"}},
      {"lines Turbo-BASIC XL takes, with --quirks",
       "10 %GET A\n20 GET #1,A,B\n30 %PUT 1\n40 REPEAT:EXIT X:UNTIL 1\n",
       {"prog.tbas(1,9): error KVL017: %GET needs #channel",
        "prog.tbas(2,12): error KVL017: GET reads into one variable only",
        "prog.tbas(3,9): error KVL017: %PUT needs #channel",
        "prog.tbas(4,16): error KVL017: EXIT takes no value"},
       {"--quirks"}},
      {"lines Atari BASIC refuses", "10 INPUT A,\n20 GET #1,A,B\n30 A=NOT\n",
       {"prog.tbas(1,12): error KVL008: INPUT needs a variable after the ','",
        "prog.tbas(2,12): error KVL017: GET reads into one variable only",
        "prog.tbas(3,9): error KVL040: expected a value, found end of line", kQuirksNote},
       {"--dialect", "atari"}},
      // The interpreter stops with error 9 at a second DIM when it runs it.
      {"a second DIM", "10 DIM A(3)\n20 DIM A(4)\n",
       {"prog.tbas(2,8): error KVL009: A( is DIMensioned twice", kQuirksNote}},
      {"a jump to a missing line", "10 X=1:GOTO 50\n",
       {"prog.tbas(1,8): error KVL012: line 50 does not exist", "prog.tbas: note: --quirks compiles this program as the interpreter runs it"}},
      {"a subscript past DIM", "10 DIM A(3):A(4)=1\n",
       {"prog.tbas(1,15): error KVL009: A(4) is past DIM A(3)", "prog.tbas: note: --quirks compiles this program as the interpreter runs it"}},
      {"with an error --quirks keeps", "10 NEXT I\n20 PROC P:EXIT:ENDPROC\n",
       {"prog.tbas(1,4): error KVL013: NEXT without FOR",
        "prog.tbas(2,11): error KVL030: EXIT outside a loop"}},
      {"with --quirks and --werror", "10 NEXT I\n",
       {"prog.tbas(1,4): error KVL230: NEXT without FOR"}, {"--quirks", "--werror"}},
      {"names, PROCs, blocks and loops left open, in that order",
       "10 FOR I=1 TO 2\n20 REPEAT:WHILE 1:DO:IF 1\n30 PROC P\n40 EXEC Q:EXEC Q\n"
       "50 PROC P:ENDPROC\n",
       {"prog.tbas(5,4): warning KVL046: PROC P is declared twice in this program; the first "
        "one counts",
        "prog.tbas(4,4): error KVL028: there is no PROC or #Q in this program",
        "prog.tbas(3,4): error KVL026: PROC without ENDPROC",
        "prog.tbas(2,4): error KVL024: REPEAT without UNTIL",
        "prog.tbas(2,11): error KVL024: WHILE without WEND",
        "prog.tbas(2,19): error KVL024: DO without LOOP",
        "prog.tbas(2,22): error KVL024: IF without ENDIF",
        "prog.tbas(1,4): error KVL024: FOR I has no NEXT", kQuirksNote}},
      // The interpreter stops at a name it does not have when it gets
      // there: each use is a warning.
      {"names, PROCs, blocks and loops left open, with --quirks",
       "10 FOR I=1 TO 2\n20 REPEAT:WHILE 1:DO:IF 1\n30 PROC P\n40 EXEC Q:EXEC Q\n"
       "50 PROC P:ENDPROC\n",
       {"prog.tbas(4,4): warning KVL230: there is no PROC or #Q in this program; it will fail "
        "when it is reached",
        "prog.tbas(4,11): warning KVL230: there is no PROC or #Q in this program; it will fail "
        "when it is reached",
        "prog.tbas(5,4): warning KVL046: PROC P is declared twice in this program; the first "
        "one counts",
        "prog.tbas(3,4): warning KVL230: PROC without ENDPROC; an EXEC of it runs on into the "
        "lines that follow",
        "prog.tbas(2,4): warning KVL230: REPEAT without UNTIL",
        "prog.tbas(2,11): warning KVL230: WHILE without WEND",
        "prog.tbas(2,19): warning KVL230: DO without LOOP",
        "prog.tbas(2,22): warning KVL230: IF without ENDIF",
        "prog.tbas(1,4): warning KVL230: FOR I has no NEXT"},
       {"--quirks"}},
      // EXEC finds only a PROC, GO# only a label; of a name declared as
      // both, the declaration that takes it over from the other kind counts.
      {"PROC names and # labels of one name",
       "10 EXEC L:GO# P\n20 # L\n25 PROC P:ENDPROC\n30 # Q\n40 PROC Q:ENDPROC\n50 EXEC Q:GO# Q\n"
       "60 # L\n",
       {"prog.tbas(4,4): warning KVL046: #Q is passed over: EXEC Q finds line 40's PROC and GO# "
        "Q finds no label, as in the interpreter",
        "prog.tbas(7,4): warning KVL046: #L is declared twice in this program; the first one "
        "counts",
        "prog.tbas(1,4): error KVL028: there is no PROC L in this program (#L is a label)",
        "prog.tbas(1,11): error KVL028: there is no #P in this program (P is a PROC)",
        "prog.tbas(6,11): error KVL028: there is no #Q when the program runs (the PROC Q after "
        "it takes the name)",
        kQuirksNote}},
      {"PROC names and # labels of one name, with --quirks",
       "10 EXEC L:GO# P\n20 # L\n25 PROC P:ENDPROC\n30 # Q\n40 PROC Q:ENDPROC\n50 EXEC Q:GO# Q\n"
       "60 # L\n",
       {"prog.tbas(1,4): warning KVL230: there is no PROC L in this program (#L is a label); it "
        "will fail when it is reached",
        "prog.tbas(1,11): warning KVL230: there is no #P in this program (P is a PROC); it will "
        "fail when it is reached",
        "prog.tbas(4,4): warning KVL046: #Q is passed over: EXEC Q finds line 40's PROC and GO# "
        "Q finds no label, as in the interpreter",
        "prog.tbas(6,11): warning KVL230: there is no #Q when the program runs (the PROC Q after "
        "it takes the name); it will fail when it is reached",
        "prog.tbas(7,4): warning KVL046: #L is declared twice in this program; the first one "
        "counts"},
       {"--quirks"}},
      // The warnings at the declarations say what the name stands for when
      // the program runs: each declaration that does not count is passed
      // over.
      {"a PROC, a label and two PROCs of one name",
       "10 EXEC P:? \"B\":END\n20 PROC P:? \"P20\":ENDPROC\n30 #P:? \"L30\":END\n"
       "40 PROC P:? \"P40\":ENDPROC\n50 PROC P:? \"P50\":ENDPROC\n",
       {"prog.tbas(2,4): warning KVL046: PROC P is passed over: EXEC P finds line 40's PROC, as "
        "in the interpreter",
        "prog.tbas(3,4): warning KVL046: #P is passed over: EXEC P finds line 40's PROC and GO# "
        "P finds no label, as in the interpreter",
        "prog.tbas(5,4): warning KVL046: PROC P is passed over: EXEC P finds line 40's PROC, as "
        "in the interpreter"}},
      {"a label, a PROC and a label of one name",
       "5 GO# P\n10 # P:? \"L10\":END\n20 PROC P:? \"P20\":ENDPROC\n30 # P:? \"L30\":END\n",
       {"prog.tbas(2,4): warning KVL046: #P is passed over: GO# P finds line 30's label, as in "
        "the interpreter",
        "prog.tbas(3,4): warning KVL046: PROC P is passed over: GO# P finds line 30's label and "
        "EXEC P finds no PROC, as in the interpreter"}},
      {"a PROC declared three times",
       "10 EXEC P\n20 PROC P:ENDPROC\n30 PROC P:ENDPROC\n40 PROC P:ENDPROC\n",
       {"prog.tbas(3,4): warning KVL046: PROC P is declared 3 times in this program; the first "
        "one counts",
        "prog.tbas(4,4): warning KVL046: PROC P is declared 3 times in this program; the first "
        "one counts"}},
      // RESTORE # finds only a label, as GO# does.
      {"RESTORE # of names that find no label",
       "10 RESTORE #P:RESTORE #Q:RESTORE #R\n20 #P\n30 DATA 5\n40 PROC P:ENDPROC\n"
       "50 PROC Q:ENDPROC\n",
       {"prog.tbas(2,4): warning KVL046: #P is passed over: EXEC P finds line 40's PROC and GO# "
        "P finds no label, as in the interpreter",
        "prog.tbas(1,4): error KVL028: there is no #P when the program runs (the PROC P after it "
        "takes the name)",
        "prog.tbas(1,15): error KVL028: there is no #Q in this program (Q is a PROC)",
        "prog.tbas(1,26): error KVL028: there is no PROC or #R in this program", kQuirksNote}},
      {"RESTORE # of names that find no label, with --quirks",
       "10 RESTORE #P:RESTORE #Q:RESTORE #R\n20 #P\n30 DATA 5\n40 PROC P:ENDPROC\n"
       "50 PROC Q:ENDPROC\n",
       {"prog.tbas(1,4): warning KVL230: there is no #P when the program runs (the PROC P after "
        "it takes the name); it will fail when it is reached",
        "prog.tbas(1,15): warning KVL230: there is no #Q in this program (Q is a PROC); it will "
        "fail when it is reached",
        "prog.tbas(1,26): warning KVL230: there is no PROC or #R in this program; it will fail "
        "when it is reached",
        "prog.tbas(2,4): warning KVL046: #P is passed over: EXEC P finds line 40's PROC and GO# "
        "P finds no label, as in the interpreter"},
       {"--quirks"}},
      // The interpreters take a RESTORE with no DATA after it; the READ
      // after it fails.
      {"RESTORE with no DATA at or after it", "10 RESTORE 500:RESTORE #M\n20 DATA 1\n30 #M\n",
       {"prog.tbas(1,4): error KVL006: there is no DATA at or after line 500",
        "prog.tbas(1,16): error KVL006: there is no DATA at or after #M", kQuirksNote}},
      {"RESTORE with no DATA at or after it, with --quirks",
       "10 RESTORE 500:RESTORE #M\n20 DATA 1\n30 #M\n",
       {"prog.tbas(1,4): warning KVL230: there is no DATA at or after line 500; the next READ "
        "will fail",
        "prog.tbas(1,16): warning KVL230: there is no DATA at or after #M; the next READ will "
        "fail"},
       {"--quirks"}},
      // PROC names and # labels are two kinds: GO# finds no PROC.
      {"names no PROC or # declares",
       "10 GO# A:TRAP #B:ON X EXEC P,C,D:ON X GO# P,E\n20 PROC P:ENDPROC\n",
       {"prog.tbas(1,4): error KVL028: there is no PROC or #A in this program",
        "prog.tbas(1,10): error KVL028: there is no PROC or #B in this program",
        "prog.tbas(1,18): error KVL028: there is no PROC or #C in this program",
        "prog.tbas(1,18): error KVL028: there is no PROC or #D in this program",
        "prog.tbas(1,34): error KVL028: there is no PROC or #E in this program",
        "prog.tbas(1,34): error KVL028: there is no #P in this program (P is a PROC)", kQuirksNote}},
      {"names no PROC or # declares, with --quirks",
       "10 GO# A:TRAP #B:ON X EXEC P,C,D:ON X GO# P,E\n20 PROC P:ENDPROC\n",
       {"prog.tbas(1,4): warning KVL230: there is no PROC or #A in this program; it will fail "
        "when it is reached",
        "prog.tbas(1,10): warning KVL230: there is no PROC or #B in this program; it will fail "
        "when it is reached",
        "prog.tbas(1,18): warning KVL230: there is no PROC or #C in this program; it will fail "
        "when it is chosen",
        "prog.tbas(1,18): warning KVL230: there is no PROC or #D in this program; it will fail "
        "when it is chosen",
        "prog.tbas(1,34): warning KVL230: there is no #P in this program (P is a PROC); it will "
        "fail when it is chosen",
        "prog.tbas(1,34): warning KVL230: there is no PROC or #E in this program; it will fail "
        "when it is chosen"},
       {"--quirks"}},
  };
  return all;
}

class StructureMessages : public ::testing::TestWithParam<Case> {};

TEST_P(StructureMessages, AreReportedWhereTheyArise) {
  const Case& c = GetParam();
  TempDir dir("kvl-structure");
  dir.write("prog.tbas", c.source);
  std::vector<std::string> words = {"prog.tbas", "-o", "prog.xex"};
  words.insert(words.end(), c.options.begin(), c.options.end());
  const RunResult run = runKorvale(words, dir.path());
  bool anyError = false;
  for (const std::string& line : c.messages)
    if (line.find(": error ") != std::string::npos) anyError = true;
  EXPECT_EQ(run.status, anyError ? 1 : 0);
  EXPECT_EQ(run.errLines(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(Programs, StructureMessages, ::testing::ValuesIn(cases()),
                         NameOfCase());

}  // namespace
}  // namespace kvl::test
