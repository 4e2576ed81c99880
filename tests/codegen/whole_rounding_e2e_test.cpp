// Numbers from 65535.5 up to 65536 made whole: Atari BASIC's rounding
// wraps to 0, so PEEK(65535.5) reads address 0 and CHR$(65535.5) is
// CHR$(0); Turbo-BASIC XL's gives 65536, past 65535, and every statement
// and function that takes a whole number stops with error 3 (DIV and MOD
// make nothing whole). Constants, variables and worked-out values, as
// addresses, bytes, subscripts, substrings, sizes, lines, channels and
// USR's values, compiled at every level and with --rom-fp, and run in
// the simulator. The screens are those Altirra BASIC and Turbo-BASIC XL
// show for the same programs. (With --int a number with a fraction is made
// whole by dropping the fraction, before any of these take it: 65535.5 is
// 65535 there in both dialects.) Then the same top reached by a number
// made with POKE, whose digits past 9 add up to 65535 from 50000 on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/screen_case.h"

namespace kvl::test {
namespace {

// A program that runs each statement under a TRAP and collects in R$ what
// it left (each statement adds its own word) or "E" and the error, then
// prints R$ and DONE. `start` goes on line 10 after the DIM of R$.
std::string collected(const std::string& start, const std::vector<std::string>& statements) {
  std::string source = "10 DIM R$(120):R$=\"\"" + (start.empty() ? "" : ":" + start) + "\n";
  int line = 20;
  for (const std::string& s : statements) {
    const std::string n = std::to_string(line);
    source += n + " TRAP " + std::to_string(line + 10) + ":" + s + ":R$(LEN(R$)+1)=\" \":GOTO " +
              std::to_string(line + 20) + "\n";
    source += std::to_string(line + 10) + " GOSUB 900\n";
    line += 20;
  }
  source += std::to_string(line) + " PRINT R$:PRINT \"DONE\":END\n";
  source += "900 R$(LEN(R$)+1)=\"E\":R$(LEN(R$)+1)=STR$(PEEK(195)):R$(LEN(R$)+1)=\" \":RETURN\n";
  return source;
}

const char* const kOk = ":R$(LEN(R$)+1)=\"OK\"";

struct RoundingShape {
  const char* name;
  std::string source;
  const char* screen;  // Atari BASIC's; none: Turbo-BASIC XL only
  const char* turboScreen;
};

void PrintTo(const RoundingShape& c, std::ostream* os) { *os << c.name; }

const std::vector<RoundingShape>& roundingShapes() {
  const std::string ok = kOk;
  static const std::vector<RoundingShape> all = {
      {"constants as an address",
       collected("", {"X=PEEK(65535.5)" + ok, "POKE 65535.5,PEEK(0)" + ok,
                      "X=PEEK(65535.99999999)" + ok, "X=PEEK(65535+0.5)" + ok,
                      "X=PEEK(65535.4)" + ok, "X=PEEK(65536)" + ok}),
       "OK OK OK OK OK E3\nDONE\n", "E3 E3 E3 E3 OK E3\nDONE\n"},
      // POKE, PEEK, elements and A$(V,V) with a variable take fused forms
      // at -O2.
      {"a variable as an address, a subscript and a substring",
       collected("DIM A(3),B$(5),X$(5):B$=\"HELLO\":V=65535.5",
                 {"POKE V,PEEK(0)" + ok, "X=PEEK(V)" + ok, "X=A(V)" + ok, "X$=B$(V,V)" + ok,
                  "X$=B$(V)" + ok, "X=PEEK(V+0)" + ok, "X=A(1+V-1)" + ok}),
       "OK OK OK E5 E5 OK OK\nDONE\n", "E3 E3 E3 E3 E3 E3 E3\nDONE\n"},
      // 255.5 is 256 in both, whose low byte CHR$ takes.
      {"bytes: POKE's value, CHR$, COLOR, SETCOLOR and SOUND",
       collected("V=65535.5",
                 {"POKE 1536,65535.5:R$(LEN(R$)+1)=STR$(PEEK(1536))",
                  "POKE 1536,V:R$(LEN(R$)+1)=STR$(PEEK(1536))",
                  "R$(LEN(R$)+1)=STR$(ASC(CHR$(65535.5)))", "R$(LEN(R$)+1)=STR$(ASC(CHR$(65535.4)))",
                  "R$(LEN(R$)+1)=STR$(ASC(CHR$(255.5)))", "COLOR 65535.5" + ok,
                  "SETCOLOR 4,0,V" + ok, "SOUND 0,V,10,0" + ok, "SOUND V,0,0,0" + ok}),
       "0 0 0 255 0 OK OK OK OK\nDONE\n", "E3 E3 E3 255 0 E3 E3 E3 E3\nDONE\n"},
      // Atari BASIC goes to line 0, which is not there; ON of 0 and ON past
      // its lines both go on.
      {"lines: GOTO, GOSUB, RESTORE, TRAP and ON",
       collected("V=65535.5", {"GOTO V", "GOSUB V", "RESTORE V" + ok, "TRAP V" + ok,
                               "TRAP 65535.5" + ok, "TRAP 65535.99999999" + ok,
                               "ON V GOTO 900" + ok, "ON 65535.5 GOSUB 900" + ok}),
       "E12 E12 OK OK OK OK OK OK\nDONE\n", "E3 E3 E3 E3 E3 E3 OK OK\nDONE\n"},
      // DIM E$(0) is error 9; STATUS of channel 0 is error 20 in Atari
      // BASIC.
      {"sizes, USR's values, a channel and a port",
       collected("V=65535.5", {"DIM C(65535.5)" + ok, "DIM D(1,V)" + ok, "DIM E$(V)" + ok,
                               "X=USR(ADR(\"hhh`\"),65535.5)" + ok,
                               "X=USR(ADR(\"hhh`\"),65535.4)" + ok, "STATUS #V,X" + ok,
                               "X=STICK(V):R$(LEN(R$)+1)=STR$(X)"}),
       "OK OK E9 OK OK E20 15\nDONE\n", "E3 E3 E3 E3 OK E3 E3\nDONE\n"},
      // A look for 65535 rounded up to 0 must not take a word whose low
      // byte is 0 for it.
      {"words from 50000 on whose low byte is 0",
       collected("DIM X$(5)", {"A=60160:DPOKE 1536,A:R$(LEN(R$)+1)=STR$(DPEEK(1536))",
                               "A=65280:DPOKE 1536,A:R$(LEN(R$)+1)=STR$(DPEEK(1536))",
                               "A=51200:DPOKE 1536,A:R$(LEN(R$)+1)=STR$(DPEEK(1536))",
                               "A=65279.5:X$=HEX$(A):R$(LEN(R$)+1)=X$"}),
       nullptr, "60160 65280 51200 FF00\nDONE\n"},
      {"Turbo-BASIC XL's words",
       collected("DIM B$(5),X$(5):B$=\"HELLO\":V=65535.5",
                 {"DPOKE V,0" + ok, "DPOKE 1536,V" + ok, "X=DPEEK(V)" + ok,
                  "X$=HEX$(V):R$(LEN(R$)+1)=X$", "X=V&1:R$(LEN(R$)+1)=STR$(X)",
                  "X=1!V:R$(LEN(R$)+1)=STR$(X)", "X=V EXOR 1:R$(LEN(R$)+1)=STR$(X)",
                  "X=INSTR(B$,\"L\",V):R$(LEN(R$)+1)=STR$(X)", "MOVE V,1536,0" + ok,
                  "PAUSE V" + ok, "DSOUND V,0,0,0" + ok, "X$=HEX$(65535.4):R$(LEN(R$)+1)=X$",
                  "R$(LEN(R$)+1)=STR$(V DIV 1)", "R$(LEN(R$)+1)=STR$(V MOD 7)"}),
       nullptr, "E3 E3 E3 E3 E3 E3 E3 E3 E3 E3 E3 FFFF\n65535 1.5\nDONE\n"},
  };
  return all;
}

class WholeRounding : public ::testing::TestWithParam<RoundingShape> {};

// At every level, and with the ROM's FPI (--rom-fp) at -O0 and -O2.
TEST_P(WholeRounding, TopOfTheRangeIsEachInterpretersNumber) {
  const RoundingShape& shape = GetParam();
  for (const bool turbo : {false, true}) {
    const char* screen = turbo ? shape.turboScreen : shape.screen;
    if (!screen) continue;
    SCOPED_TRACE(turbo ? "Turbo-BASIC XL" : "Atari BASIC");
    const ScreenCase c{shape.name, shape.source, screen, turbo ? "prog.tbas" : "prog.abas"};
    expectScreenAtEveryLevel(c);
    ScreenCase romFp = c;
    romFp.options = {"--rom-fp"};
    expectScreenAtLevels(romFp, {"-O0", "-O2"});
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, WholeRounding, ::testing::ValuesIn(roundingShapes()),
                         NameOfCase());

// V is 65535.5 with its three whole bytes POKEd (through the variable table
// at VVTP, V being the second variable) to 5, EE and CF: digits past 9 that
// add up to 65535, so V made whole is 65535 rounded up. Turbo-BASIC XL
// stops with error 3 wherever it is made whole. In Atari BASIC the ROM's
// FPI, which counts each digit with its value, wraps to 0, as for
// 65535.5; Altirra BASIC runs on a replacement OS that sums digits past 9
// its own way (50040 there), and so does --rom-fp in the simulator.
const char* const kPokedV =
    "V=65535.5:P=PEEK(134)+256*PEEK(135)+10:POKE P+1,5:POKE P+2,238:POKE P+3,207:DIM A(3)";

const std::vector<RoundingShape>& pokedShapes() {
  const std::string ok = kOk;
  static const std::vector<RoundingShape> all = {
      {"a number made with POKE as an address, a byte, a subscript and a line",
       collected(kPokedV, {"X=PEEK(V)" + ok, "POKE V,PEEK(0)" + ok,
                           "POKE 1536,V:R$(LEN(R$)+1)=STR$(PEEK(1536))", "X=A(V)" + ok,
                           "X=LEN(R$(V,V))" + ok, "GOTO V", "X=USR(ADR(\"hhh`\"),V)" + ok,
                           "R$(LEN(R$)+1)=STR$(ASC(CHR$(V)))", "SOUND V,0,0,0" + ok,
                           "DIM C(V)" + ok, "X=V+0:X=PEEK(X)" + ok}),
       "OK OK 0 OK E5 E12 OK 0 OK OK OK\nDONE\n",
       "E3 E3 E3 E3 E3 E3 E3 E3 E3 E3 E3\nDONE\n"},
      {"a number made with POKE in Turbo-BASIC XL's words",
       collected(kPokedV, {"DPOKE 1536,V" + ok, "X=DPEEK(V)" + ok, "R$(LEN(R$)+1)=HEX$(V)",
                           "X=V&1:R$(LEN(R$)+1)=STR$(X)", "MOVE V,1536,0" + ok, "PAUSE V" + ok,
                           "X=INSTR(R$,\"E\",V)" + ok}),
       nullptr, "E3 E3 E3 E3 E3 E3 E3\nDONE\n"},
  };
  return all;
}

class PokedRounding : public ::testing::TestWithParam<RoundingShape> {};

TEST_P(PokedRounding, DigitsPastNineRoundAsEachDialectRounds) {
  const RoundingShape& shape = GetParam();
  for (const bool turbo : {false, true}) {
    const char* screen = turbo ? shape.turboScreen : shape.screen;
    if (!screen) continue;
    SCOPED_TRACE(turbo ? "Turbo-BASIC XL" : "Atari BASIC");
    expectScreenAtEveryLevel({shape.name, shape.source, screen, turbo ? "prog.tbas" : "prog.abas"});
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, PokedRounding, ::testing::ValuesIn(pokedShapes()),
                         NameOfCase());

}  // namespace
}  // namespace kvl::test
