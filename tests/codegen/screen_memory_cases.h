#pragma once
// Programs that ask for a screen where their own memory lies: the OS's S:
// OPEN refuses a display list that would begin below APPMHI with error 147
// and falls back to a cleared GRAPHICS 0 screen, and TRAP catches the error,
// as it does for a program in the interpreter. Shared by the simulator's
// tests and the runs in atari800; every program prints END last.

#include <string>
#include <vector>

#include "codegen/screen_case.h"

namespace kvl::test {

// GRAPHICS 3 and then GRAPHICS 8 in a program of 310 texts of 100
// characters after its END: compiled at -O1 or -O2 they reach past $A050,
// where GRAPHICS 8's display list goes under RAMTOP $C0, but not the
// GRAPHICS 0 screen; with --basic-screen the ones below it reach past
// GRAPHICS 8's display list under $A0. GRAPHICS 3 fits in both.
inline std::string textsWhereGraphics8Goes() {
  std::string source =
      "10 TRAP 100:GRAPHICS 3:A=PEEK(87):TRAP 110:GRAPHICS 8:GRAPHICS 0:? \"ROOM FOR BOTH\""
      ":GOTO 120\n"
      "100 ? \"ERROR \";PEEK(195);\" IN GRAPHICS 3\":GOTO 120\n"
      "110 ? \"GRAPHICS \";A;\", THEN ERROR \";PEEK(195);\", MODE \";PEEK(87)\n"
      "120 ? \"END\":END\n";
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int i = 0; i < 310; ++i) {
    std::string text = "TEXT " + std::to_string(1000 + i) + " ";
    while (text.size() < 100) text += letters;
    source += std::to_string(1000 + i) + " ? \"" + text.substr(0, 100) + "\"\n";
  }
  return source;
}

inline const char* const kTextsWhereGraphics8GoesScreen =
    "GRAPHICS 3, THEN ERROR 147, MODE 0\nEND\n";

// Programs that behave the same at every level.
inline std::vector<ScreenCase> screenMemoryCases() {
  return {
      // GRAPHICS 8 takes 7120 bytes more than GRAPHICS 0 below the screen:
      // a heap that ends 100 bytes short of that leaves it room, 200 bytes
      // more do not, and CLR gives the room back.
      ScreenCase{"a heap that grows over the GRAPHICS 8 screen, and CLR",
                 "10 F=FRE(0)-7120:DIM A$(F-100):TRAP 100:GRAPHICS 8:POKE 1536,PEEK(87)\n"
                 "20 GRAPHICS 0:DIM B$(200):TRAP 30:GRAPHICS 8:POKE 1537,PEEK(87):GOTO 40\n"
                 "30 POKE 1537,PEEK(195)\n"
                 "40 CLR:TRAP 100:GRAPHICS 8:M=PEEK(87):GRAPHICS 0\n"
                 "50 ? \"FITS: \";PEEK(1536):? \"GROWN: \";PEEK(1537):? \"AFTER CLR: \";M\n"
                 "60 ? \"END\":END\n"
                 "100 ? \"ERROR \";PEEK(195)\n",
                 "FITS: 8\nGROWN: 147\nAFTER CLR: 8\nEND\n"},
      // APPMHI at the first byte of GRAPHICS 8's display list (MEMTOP + 1)
      // lets it open; one byte higher it is refused.
      ScreenCase{"APPMHI at the display list's first byte and one past it",
                 "10 GRAPHICS 8:M=PEEK(741)+256*PEEK(742):GRAPHICS 0\n"
                 "20 FOR D=1 TO 2:A=M+D:POKE 14,A-256*INT(A/256):POKE 15,INT(A/256)\n"
                 "30 TRAP 50:GRAPHICS 8:E=0:GOTO 60\n"
                 "50 E=PEEK(195)\n"
                 "60 POKE 1535+D,E:POKE 1537+D,PEEK(87):GRAPHICS 0:NEXT D\n"
                 "70 ? PEEK(1536);\" \";PEEK(1538):? PEEK(1537);\" \";PEEK(1539):? \"END\"\n",
                 "0 8\n147 0\nEND\n"},
  };
}

}  // namespace kvl::test
