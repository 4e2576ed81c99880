#pragma once
// Programs that show the screen editor at work, each with the screen
// atari800 left when the same compiled program reached its end (the OS's
// cursor taken off): the editor's control characters and logical lines,
// output with the cursor off the screen, and text after a full-screen
// graphics mode. The simulator must leave the same screens.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace kvl::test {

struct EditorCase {
  const char* name;
  std::string source;  // Atari BASIC, LF line ends
  std::string screen;  // the whole screen, trailing blanks and empty rows cut
  const char* file = "prog.abas";  // the extension chooses the dialect
};

inline void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.name; }

// The case's name as a test name: letters and digits, the rest '_'.
inline std::string editorCaseName(const ::testing::TestParamInfo<EditorCase>& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

// A BASIC string constant of n copies of a character.
inline std::string repeated(size_t n, char c) {
  std::string text(n + 2, c);
  text.front() = text.back() = '"';
  return text;
}

// The letters and digits, 62 characters: a logical line of two rows whose
// every column can be told apart.
inline const std::string kAlphabet =
    "\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz\"";

// Each control character of the editor, its logical lines and scrolling.
inline const std::vector<EditorCase>& editorCases() {
  static const std::vector<EditorCase> cases = {
      {"cursor left overwrites", "10 PRINT \"A\";CHR$(30);\"B\"\n", "  B\n"},
      {"cursor up and down wrap at the top and the bottom",
       "10 PRINT CHR$(125);\"ROW0\":PRINT \"ROW1\";CHR$(28);CHR$(28);\"U\";CHR$(29);CHR$(29);CHR$(29);\"D\"\n",
       "  ROW0\n"
       "  ROW1\n"
       "       D\n"
       "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
       "      U\n"},
      {"cursor left and right wrap within the margins",
       "10 PRINT CHR$(125);\"AB\";CHR$(30);CHR$(30);CHR$(30);\"L\":PRINT \"CD\";CHR$(31);CHR$(31);\"R\"\n"
       "20 POSITION 39,5:PRINT CHR$(31);\"W\":POSITION 0,6:PRINT CHR$(30);\"X\"\n",
       "  AB                                   L\n"
       "\n"
       "  CD  R\n"
       "\n\n"
       "  W\n"
       "                                       X\n"},
      {"backspace stops at the start of a logical line",
       "10 PRINT CHR$(125);\"ABC\";CHR$(126);CHR$(126);\"X\"\n"
       "20 PRINT CHR$(126);CHR$(126);\"Y\"\n"
       "30 PRINT " + repeated(40, 'A') + ";CHR$(126);CHR$(126);CHR$(126);\"Z\"\n",
       "  AX\n"
       "  Y\n"
       "  AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAZ\n"},
      {"tab stops every eight columns through the logical line",
       "10 PRINT CHR$(125);\"A\";CHR$(127);\"B\";CHR$(127);\"C\";CHR$(127);\"D\";CHR$(127);\"E\";CHR$(127);\"F\";"
       "CHR$(127);\"G\";CHR$(127);\"H\";CHR$(127);\"I\";CHR$(127);\"J\";CHR$(127);\"K\";CHR$(127);\"L\";"
       "CHR$(127);\"M\";CHR$(127);\"N\";CHR$(127);\"O\";CHR$(127);\"P\";CHR$(127);\"Q\";CHR$(127);\"R\";"
       "CHR$(127);\"S\"\n",
       "  A    B       C       D       E       F\n"
       "       G       H       I       J       K\n"
       "       L       M       N       O       P\n"
       "       Q       R       S\n"},
      {"tab at the end of a line goes to the next line",
       "10 PRINT CHR$(125);" + repeated(37, 'A') + ";CHR$(127);\"B\"\n"
       "20 PRINT " + repeated(113, 'C') + ";CHR$(127);CHR$(127);\"D\"\n",
       "  AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"
       "  B\n"
       "  CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC\n"
       "  CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC\n"
       "  CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC\n"
       "       D\n"},
      {"tab stops set and cleared",
       "10 PRINT CHR$(125);\"ABC\";CHR$(159);:POSITION 9,0:PRINT CHR$(159);:POSITION 15,0:PRINT CHR$(158);\n"
       "20 POSITION 2,0:PRINT CHR$(127);\"1\";CHR$(127);\"2\";CHR$(127);\"3\";CHR$(127);\"4\"\n"
       "30 FOR I=675 TO 677:PRINT PEEK(I);\" \";:NEXT I\n",
       "  ABC1 2 3             4\n"
       "  5 64 1\n"},
      {"tab without stops goes to the next logical line",
       "10 PRINT CHR$(125);" + repeated(60, 'A') +
           ":PRINT CHR$(28);CHR$(28);:FOR I=675 TO 689:POKE I,0:NEXT I\n"
           "20 PRINT CHR$(127);\"X\":POKE 681,32:PRINT CHR$(28);CHR$(28);CHR$(28);CHR$(127);\"Y\"\n",
       "  AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"
       "  AAAAAAAAYAAAAAAAAAAAAA\n"
       "  X\n"},
      {"delete line takes the whole logical line",
       "10 PRINT CHR$(125);\"L1\":PRINT " + repeated(50, 'L') + ":PRINT \"L3\":PRINT \"L4\"\n"
       "20 POSITION 5,2:PRINT CHR$(156);\"X\";\n"
       "30 FOR I=1 TO 4:POSITION 2,I+5:PRINT \"M\";I:NEXT I:POSITION 7,6:PRINT CHR$(156);CHR$(156);\"Y\";\n",
       "  L1\n"
       "  X3\n"
       "  L4\n"
       "\n\n\n"
       "  Y3\n"
       "  M4\n"},
      {"insert line opens a row at the cursor",
       "10 PRINT CHR$(125);\"L1\":PRINT " + repeated(50, 'L') + ":PRINT \"L3\":PRINT \"L4\"\n"
       "20 POSITION 5,2:PRINT CHR$(157);\"X\";\n"
       "30 FOR I=1 TO 4:POSITION 2,I+8:PRINT \"M\";I:NEXT I:POSITION 7,9:PRINT CHR$(157);CHR$(157);\"Y\";\n",
       "  L1\n"
       "  LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL\n"
       "  X\n"
       "  LLLLLLLLLLLL\n"
       "  L3\n"
       "  L4\n"
       "\n\n\n"
       "  Y\n"
       "\n"
       "  M1\n"
       "  M2\n"
       "  M3\n"
       "  M4\n"},
      {"delete character pulls the logical line left",
       "10 PRINT CHR$(125);\"L0\":PRINT " + kAlphabet + ":PRINT \"L2\"\n"
       "20 POSITION 5,1:PRINT CHR$(254);CHR$(254);\n"
       "30 POSITION 38,1:PRINT CHR$(254);:POSITION 4,3:PRINT CHR$(254);\n",
       "  L0\n"
       "  ABCFGHIJKLMNOPQRSTUVWXYZ0123456789abde\n"
       "  fghijklmnopqrstuvwxyz\n"
       "  L2\n"},
      {"insert character pushes the logical line right",
       "10 PRINT CHR$(125);\"L0\":PRINT " + kAlphabet + ":PRINT \"L2\"\n"
       "20 POSITION 5,1:PRINT CHR$(255);CHR$(255);\"#\";\n"
       "30 POSITION 38,1:PRINT CHR$(255);\n",
       "  L0\n"
       "  ABC# DEFGHIJKLMNOPQRSTUVWXYZ01234567 8\n"
       "  9abcdefghijklmnopqrstuvwxyz\n"
       "  L2\n"},
      {"insert character in a full line adds a row, in a full logical line drops the last",
       "10 PRINT CHR$(125);\"L0\":PRINT " + repeated(38, 'B') +
           ";:POKE 690,255:PRINT CHR$(28);\"L1\":PRINT \"L3\"\n"
           "20 POSITION 5,1:PRINT CHR$(255);\"#\";\n"
           "30 POSITION 2,5:PRINT " + repeated(114, 'C') + ";:PRINT \"L6\"\n"
           "40 POSITION 5,5:PRINT CHR$(255);\"#\";\n",
       "  L0\n"
       "  L1B#BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB\n"
       "  B\n"
       "  L3\n"
       "\n"
       "  CCC#CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC\n"
       "  CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC\n"
       "  CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC\n"
       "  L6\n"},
      {"bell draws nothing", "10 PRINT \"A\";CHR$(253);\"B\"\n", "  AB\n"},
      {"escape draws the next byte",
       "10 PRINT CHR$(125);\"A\";CHR$(27);CHR$(28);\"B\";CHR$(27);CHR$(27);\"C\";CHR$(27);CHR$(253);\"D\";"
       "CHR$(27);CHR$(125);\"E\"\n"
       "20 PRINT \"G\";CHR$(27);CHR$(155);CHR$(28);\"H\"\n"
       "30 PRINT \"I\";CHR$(27);:PRINT \"J\"\n",
       "  A\x1C"
       "B\x1B"
       "C\xFD"
       "D}E\n"
       "  H\n"
       "  IJ\n"},
      {"DSPFLG draws control characters",
       "10 PRINT CHR$(125);\"A\";:POKE 766,1:PRINT CHR$(28);CHR$(126);CHR$(125);CHR$(27);\"B\";CHR$(155);\"C\";"
       ":POKE 766,0:PRINT\n",
       "  A\x1C~}\x1B"
       "B\n"
       "  C\n"},
      {"a line end goes to the next row, not the next logical line",
       "10 PRINT CHR$(125);" + repeated(100, 'A') + ":PRINT CHR$(28);CHR$(28);CHR$(28);\"X\":PRINT \"Y\"\n",
       "  XAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"
       "  YAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"
       "  AAAAAAAAAAAAAAAAAAAAAAAA\n"},
      {"a line that runs into the next one pushes it down",
       "10 PRINT CHR$(125);\"L1\":PRINT \"L2\":PRINT \"L3\"\n"
       "20 POSITION 2,0:PRINT " + repeated(50, 'A') + "\n",
       "  AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"
       "  AAAAAAAAAAAA\n"
       "  L2\n"
       "  L3\n"},
      {"the fourth row of a line starts a new logical line",
       "10 PRINT CHR$(125);:FOR I=1 TO 5:PRINT \"L\";I:NEXT I\n"
       "20 POSITION 2,0:PRINT " + repeated(130, 'A') + "\n",
       "  AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"
       "  AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"
       "  AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"
       "  AAAAAAAAAAAAAAAA\n"
       "  L3\n"
       "  L4\n"
       "  L5\n"},
      {"the screen scrolls by the top logical line",
       "10 PRINT CHR$(125);" + repeated(100, 'T') + "\n"
       "20 FOR I=1 TO 20:PRINT I:NEXT I\n"
       "30 PRINT " + repeated(50, 'B') + ";:PRINT \"END\"\n",
       "  1\n  2\n  3\n  4\n  5\n  6\n  7\n  8\n  9\n  10\n"
       "  11\n  12\n  13\n  14\n  15\n  16\n  17\n  18\n  19\n  20\n"
       "  BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB\n"
       "  BBBBBBBBBBBBEND\n"},
      {"margins",
       "10 PRINT CHR$(125);:POKE 82,10:POKE 83,20:POSITION 10,0:PRINT " + kAlphabet +
           ";CHR$(30);CHR$(30);\"<\"\n"
           "20 PRINT CHR$(127);\"T\";CHR$(126);CHR$(126);\"B\":POKE 82,2:POKE 83,39\n",
       "          ABCDEFGHIJK\n"
       "          LMNOPQRSTUV\n"
       "          WXYZ0123456\n"
       "          789abcdefgh\n"
       "          ijklmnopqrs\n"
       "          tuvwx<z\n"
       "              B\n"},
      // The text window's four rows are copied to the GRAPHICS 0 screen at
      // the end (the cursor's inverse taken off) to be seen.
      {"the text window scrolls by logical lines",
       "10 GRAPHICS 3:PRINT \"L1\":PRINT " + repeated(50, 'A') +
           ":PRINT \"L3\":PRINT \"L4\";CHR$(28);CHR$(28);\"X\";CHR$(29);CHR$(29);CHR$(29);\"Y\"\n"
           "20 PRINT \"L5\";:DIM W$(160):W=PEEK(660)+256*PEEK(661)\n"
           "30 FOR I=0 TO 159:C=PEEK(W+I):W$(I+1)=CHR$(C-128*(C>127)):NEXT I\n"
           "40 GRAPHICS 0:S=PEEK(88)+256*PEEK(89):FOR I=0 TO 159:POKE S+I,ASC(W$(I+1)):NEXT I:POSITION 2,5\n",
       "  AAAYAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"
       "  L5XAAAAAAAAA\n"
       "  L3\n"
       "  L4\n"},
  };
  return cases;
}

// E: and S: output with the cursor off the screen or the text window:
// error 141 on the channel that writes, the column put back; moving the
// cursor is no error.
inline const std::vector<EditorCase>& cursorRangeCases() {
  static const std::vector<EditorCase> cases = {
      {"a column past the screen is error 141",
       "10 POKE 85,50:PRINT \"X\"\n"
       "20 PRINT \"NOT HERE\"\n",
       "\n"
       "  ERROR-   141 AT LINE 10\n"},
      // Turbo-BASIC XL prints a text through CIO, not byte by byte.
      {"a column past the screen is error 141 in Turbo-BASIC XL",
       "10 POKE 85,50:PRINT \"X\"\n"
       "20 PRINT \"NOT HERE\"\n",
       "\n"
       "  ERROR-   141 CURSOR  AT LINE 10\n",
       "prog.tbas"},
      {"E: output off the screen and in the text window",
       "10 TRAP 20:POSITION 50,5:PRINT \"X\"\n"
       "20 E1=PEEK(195):R1=PEEK(84):C1=PEEK(85):TRAP 30:POSITION 5,24:PRINT \"Y\"\n"
       "30 E2=PEEK(195):R2=PEEK(84):C2=PEEK(85):TRAP 40:POSITION 50,3:PRINT CHR$(28);CHR$(31);\"M\":GOTO 50\n"
       "40 T=1\n"
       "50 GRAPHICS 3:POKE 85,50:PRINT \"A\":TRAP 60:POKE 657,50:PRINT \"B\"\n"
       "60 E3=PEEK(195):C3=PEEK(657):TRAP 70:POKE 656,4:PRINT \"C\"\n"
       "70 E4=PEEK(195):R4=PEEK(656):GRAPHICS 0\n"
       "80 PRINT E1;\" \";R1;\",\";C1;\" \";E2;\" \";R2;\",\";C2;\" \";T;\" \";E3;\" \";C3;\" \";E4;\" \";R4\n",
       "  141 5,2 141 24,2 0 141 2 141 4\n"},
      // Rows under the text window are still the graphics screen's.
      {"S: output off the screen",
       "10 GRAPHICS 3:TRAP 90:POSITION 7,23:PUT #6,1:TRAP 20:POSITION 7,24:PUT #6,1\n"
       "20 E1=PEEK(195):C1=PEEK(85):TRAP 30:POSITION 40,0:PUT #6,1\n"
       "30 E2=PEEK(195):C2=PEEK(85):TRAP 40:LOCATE 50,4,Z\n"
       "40 E3=PEEK(195):C3=PEEK(85):GRAPHICS 0:POKE 82,5:TRAP 50:POSITION 40,3:PUT #6,65\n"
       "50 E4=PEEK(195):C4=PEEK(85):POKE 82,2:TRAP 60:POSITION 5,3:PRINT #6;\"X\";:POKE 84,24:PRINT #6\n"
       "60 E5=PEEK(195):R5=PEEK(84)\n"
       "70 PRINT CHR$(125);E1;\" \";C1;\" \";E2;\" \";C2;\" \";E3;\" \";C3;\" \";E4;\" \";C4;\" \";E5;\" \";R5:END\n"
       "90 PRINT \"TRAPPED\"\n",
       "  141 0 141 0 141 0 141 5 141 24\n"},
  };
  return cases;
}

// PRINT after a graphics mode without a text window: the editor opens a
// GRAPHICS 0 screen and prints there.
inline const std::vector<EditorCase>& fullScreenCases() {
  static const std::vector<EditorCase> cases = {
      {"text after GRAPHICS 8 without a window",
       "10 GRAPHICS 8+16:COLOR 1:PLOT 5,5:PRINT \"HI\";:PRINT \"THERE\"\n"
       "20 PRINT #6;\"X\";:PRINT \" \";PEEK(87);\" \";PEEK(88)+256*PEEK(89)\n",
       "  HITHERE\n"
       "  X 0 48192\n"},
      // For each mode: 5 when DINDEX is 0, SAVMSC is $BC40, HI is in its
      // first columns despite a column past the screen, and BOTSCR is 24.
      {"text after every full-screen mode",
       "10 DIM R$(100):R$=\"\":FOR M=1 TO 7:READ G:GRAPHICS G:POKE 85,50:PRINT \"HI\";:S=PEEK(88)+256*PEEK(89)\n"
       "20 R$(LEN(R$)+1)=STR$(G):R$(LEN(R$)+1)=\":\"\n"
       "30 R$(LEN(R$)+1)=STR$((PEEK(87)=0)+(S=48192)+(PEEK(S+2)=40)+(PEEK(S+3)=41)+(PEEK(703)=24))\n"
       "40 R$(LEN(R$)+1)=\" \":NEXT M:PRINT :PRINT R$\n"
       "50 DATA 24,25,9,10,11,19,17\n",
       "  HI\n"
       "  24:5 25:5 9:5 10:5 11:5 19:5 17:5\n"},
  };
  return cases;
}

}  // namespace kvl::test
