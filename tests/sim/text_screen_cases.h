#pragma once
// Drawing programs on the GRAPHICS 0 screen through S: (channel 6, opened
// by GRAPHICS 0), each with the screen both interpreters leave, which the
// compiled program leaves on the machine too. In GRAPHICS 0 the OS's
// screen handler draws as its editor does: within the margins, a logical
// line growing by a row under its end, the screen scrolled up by its top
// logical line when the cursor moves on from the last row; reading never
// scrolls and DRAWTO only sets its points.

#include <string>
#include <vector>

#include "codegen/dialect_shape.h"

namespace kvl::test {

// A drawing program: the letters A to W put into screen memory at the
// start of rows 1 to 23 (no output, so the cursor and the logical lines
// stay as GRAPHICS 0 left them), line 20 `body`, and at the end row 0
// showing ROWCRS,COLCRS OLDROW,OLDCOL and the three bytes of LOGMAP as the
// drawing left them, put into screen memory too (output through E: would
// move the cursor and could scroll).
inline std::string drawing(const std::string& body) {
  return "10 GRAPHICS 0:POKE 752,1:S=PEEK(88)+256*PEEK(89)"
         ":FOR I=1 TO 23:POKE S+40*I+2,32+I:NEXT I\n"
         "20 " + body + "\n"
         "90 R=PEEK(84):C=PEEK(85):Y=PEEK(90):X=PEEK(91):L1=PEEK(690):L2=PEEK(691):L3=PEEK(692)"
         ":DIM T$(40)\n"
         "91 T$=STR$(R):T$(LEN(T$)+1)=\",\":T$(LEN(T$)+1)=STR$(C):T$(LEN(T$)+1)=\" \""
         ":T$(LEN(T$)+1)=STR$(Y)\n"
         "92 T$(LEN(T$)+1)=\",\":T$(LEN(T$)+1)=STR$(X):T$(LEN(T$)+1)=\" \":T$(LEN(T$)+1)=STR$(L1)\n"
         "93 T$(LEN(T$)+1)=\" \":T$(LEN(T$)+1)=STR$(L2):T$(LEN(T$)+1)=\" \":T$(LEN(T$)+1)=STR$(L3)\n"
         "94 FOR J=1 TO LEN(T$):POKE S+1+J,ASC(T$(J))-32:NEXT J\n";
}

// PLOT, PUT #6, PRINT #6, DRAWTO, LOCATE and GET #6 at the last cell, at
// the end of a row and past the margins. The screens are without the
// margin of two blanks.
inline const std::vector<DialectShape>& textScreenDrawings() {
  static const std::vector<DialectShape> all = {
      {"PLOT at the last cell scrolls, one cell before it does not",
       drawing("COLOR 42:PLOT 30,23:PLOT 39,23"),
       "23,2 23,39 255 255 254\n"
       "B\nC\nD\nE\nF\nG\nH\nI\nJ\nK\nL\nM\nN\nO\nP\nQ\nR\nS\nT\nU\nV\n"
       "W                           *        *\n"},
      {"PUT #6 at the last cell scrolls",
       drawing("POSITION 39,23:PUT #6,42"),
       "23,2 23,39 255 255 254\n"
       "B\nC\nD\nE\nF\nG\nH\nI\nJ\nK\nL\nM\nN\nO\nP\nQ\nR\nS\nT\nU\nV\n"
       "W                                    *\n"},
      {"PRINT #6 with a semicolon ending at the last cell scrolls once",
       drawing("POSITION 38,23:PRINT #6;\"XY\";"),
       "23,2 23,39 255 255 254\n"
       "B\nC\nD\nE\nF\nG\nH\nI\nJ\nK\nL\nM\nN\nO\nP\nQ\nR\nS\nT\nU\nV\n"
       "W                                   XY\n"},
      {"PRINT #6 past the last cell and its line end scroll twice",
       drawing("POSITION 39,23:PRINT #6;\"YZ\""),
       "23,2 23,3 255 255 253\n"
       "C\nD\nE\nF\nG\nH\nI\nJ\nK\nL\nM\nN\nO\nP\nQ\nR\nS\nT\nU\nV\n"
       "W                                    Y\n"
       "Z\n"},
      {"a line end goes to the left margin and scrolls on the last row",
       drawing("POSITION 5,10:PRINT #6:PRINT #6;\"Q\";:POSITION 5,23:PRINT #6"),
       "23,2 23,5 255 255 255\n"
       "B\nC\nD\nE\nF\nG\nH\nI\nJ\n"
       "Q\n"
       "L\nM\nN\nO\nP\nQ\nR\nS\nT\nU\nV\nW\n"},
      // The row under it started a logical line: an empty row is put in
      // between, and the rows below move down (the last one is lost).
      {"PLOT at the last column adds a row to its logical line",
       drawing("COLOR 42:PLOT 39,5"),
       "6,2 5,39 253 255 255\n"
       "A\nB\nC\nD\n"
       "E                                    *\n"
       "\n"
       "F\nG\nH\nI\nJ\nK\nL\nM\nN\nO\nP\nQ\nR\nS\nT\nU\nV\n"},
      // A logical line at the last row grows by a row each time until it
      // has three; then the next one starts.
      {"the last cell four times grows a logical line to three rows",
       drawing("FOR I=1 TO 4:POSITION 39,23:PUT #6,48+I:NEXT I"),
       "23,2 23,39 255 255 242\n"
       "E\nF\nG\nH\nI\nJ\nK\nL\nM\nN\nO\nP\nQ\nR\nS\nT\nU\nV\n"
       "W                                    1\n"
       "                                     2\n"
       "                                     3\n"
       "                                     4\n"},
      // Rows 0 to 2 make one logical line: the scroll takes all three.
      {"the screen scrolls by its top logical line",
       drawing("COLOR 42:PLOT 39,0:PLOT 39,1:PLOT 39,23:PLOT 5,23"),
       "23,6 23,5 255 255 251\n"
       "B\nC\nD\nE\nF\nG\nH\nI\nJ\nK\nL\nM\nN\nO\nP\nQ\nR\nS\nT\n"
       "U                                    *\n"
       "\n\n"
       "   *\n"},
      // Margins 5 and 30: a cell at or past the right margin moves on to
      // column 5 of the next row, one left of the left margin moves one on.
      {"past the right margin to the left margin of the next row",
       drawing("POKE 82,5:POKE 83,30:POSITION 30,10:PUT #6,49:POSITION 35,12:PUT #6,50"
               ":POSITION 0,15:PUT #6,51:POSITION 30,23:PUT #6,52"),
       "23,5 23,30 255 215 254\n"
       "B\nC\nD\nE\nF\nG\nH\nI\n"
       "J                           1\n"
       "\n"
       "K                                2\n"
       "\n"
       "L\n"
       "3 M\n"
       "N\nO\nP\nQ\nR\nS\nT\n"
       "U                           4\n"},
      // The PLOT at the last column adds a row under it; the line then goes
      // down to the last cell, and the cursor stays there.
      {"DRAWTO down to the last cell draws without scrolling",
       drawing("COLOR 42:PLOT 39,20:DRAWTO 39,23"),
       "23,39 23,39 255 255 251\n"
       "A\nB\nC\nD\nE\nF\nG\nH\nI\nJ\nK\nL\nM\nN\nO\nP\nQ\nR\nS\n"
       "T                                    *\n"
       "                                     *\n"
       "U                                    *\n"
       "V                                    *\n"},
      {"DRAWTO along the last row after PLOT scrolled there",
       drawing("COLOR 42:PLOT 39,23:DRAWTO 30,23"),
       "23,30 23,30 255 255 254\n"
       "B\nC\nD\nE\nF\nG\nH\nI\nJ\nK\nL\nM\nN\nO\nP\nQ\nR\nS\nT\nU\nV\n"
       "W                                    *\n"
       "                            *********\n"},
      {"DRAWTO along the last row, then PRINT #6 at its end",
       drawing("COLOR 42:PLOT 0,23:DRAWTO 39,23:PRINT #6;\"Z\""),
       "23,2 23,2 255 255 253\n"
       "C\nD\nE\nF\nG\nH\nI\nJ\nK\nL\nM\nN\nO\nP\nQ\nR\nS\nT\nU\nV\n"
       "***************************************Z\n"},
      // The value read (B) is put at the end of row 12; reading leaves the
      // last point (OLDROW, OLDCOL) where PLOT left it.
      {"LOCATE at the last cell moves below the screen without scrolling",
       drawing("COLOR 42:PLOT 3,3:POKE S+959,34:LOCATE 39,23,A:POKE S+519,A-32"),
       "24,2 3,3 255 255 255\n"
       "A\nB\n"
       "C*\n"
       "D\nE\nF\nG\nH\nI\nJ\nK\n"
       "L                                    B\n"
       "M\nN\nO\nP\nQ\nR\nS\nT\nU\nV\n"
       "W                                    B\n"},
      // Margins 5 and 30: the values read at (30,6) and then at (5,7) are
      // put at the end of row 12.
      {"GET #6 past the right margin goes to the left margin of the next row",
       drawing("POKE 82,5:POKE 83,30:COLOR 42:PLOT 3,3:POKE S+270,34:POKE S+285,35:POSITION 30,6"
               ":GET #6,A:GET #6,B:POKE S+518,A-32:POKE S+519,B-32"),
       "7,6 3,3 255 255 255\n"
       "A\nB\n"
       "C*\n"
       "D\nE\n"
       "F                           B\n"
       "G  C\n"
       "H\nI\nJ\nK\n"
       "L                                   BC\n"
       "M\nN\nO\nP\nQ\nR\nS\nT\nU\nV\nW\n"},
      // The PRINT makes rows 5 and 6 one logical line; after the clear the
      // PLOT's scroll takes row 0 alone.
      {"the clear character makes every row a logical line of its own",
       drawing("POSITION 2,5:? \"" + std::string(40, 'A') + "\";:PUT #6,125:COLOR 42:PLOT 39,23"),
       "23,2 23,39 255 255 254\n"
       "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
       "                                     *\n"},
  };
  return all;
}

// Each drawing in both dialects.
inline const std::vector<ScreenCase>& textScreenDrawingCases() {
  static const std::vector<ScreenCase> all = dialectScreenCases(textScreenDrawings());
  return all;
}

}  // namespace kvl::test
