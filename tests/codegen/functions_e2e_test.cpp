// The functions of both dialects compiled and run in the simulator: INT,
// SGN, ABS, the power operator, VAL, ASC, CHR$, STR$, PEEK, POKE, RND,
// EXP, LOG, CLOG, SQR, SIN, COS, ATN, DEG and RAD, USR and ADR, and the
// errors they raise; one table per dialect. The digits are the
// interpreters': EXP(20), SQR(0.5), LOG(1) and ATN(1) in degrees differ
// between the two.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/basic_run.h"
#include "helpers/test_names.h"

namespace kvl::test {
namespace {

struct Case {
  const char* name;
  std::string source;
  const char* screen;  // without the margin of two blanks
};

// A failing case shows its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A routine for USR in a text: it pulls the count into FR0 and the first
// value's high byte into FR0+1, pulls the rest (two bytes a value for
// three values) and returns.
const std::string kUsrCode = "\x68\x85\xD4\x68\x85\xD5\x68\x68\x68\x68\x68\x60";

// Lines that each take an error under TRAP and print its number
// (PEEK(195)), the next line going on.
std::string errorLines(const std::vector<std::string>& statements) {
  std::string source;
  int line = 10;
  for (const std::string& s : statements) {
    source += std::to_string(line) + " TRAP " + std::to_string(line + 10) + ":" + s + "\n";
    source += std::to_string(line + 10) + " PRINT PEEK(195);\" \";\n";
    line += 20;
  }
  return source;
}

const std::vector<std::string> kErrorStatements = {
    "A=0^-1",    "A=(-2)^0.5",    "A=SQR(-1)",  "A=LOG(0)",      "A=LOG(-1)",
    "A=CLOG(0)", "A=EXP(300)",    "A=VAL(\"\")", "A=VAL(\"ABC\")", "POKE 1536,255.5",
    "POKE 1536,-1.5", "A=SIN(1E9)", "A=USR(65536)"};

const std::vector<Case>& atariBasicCases() {
  static const std::vector<Case> all = {
      {"INT takes the whole number below",
       "10 PRINT INT(-1.5);\" \";INT(-0.5);\" \";INT(0.5);\" \";INT(1E10);\" \";INT(-3)\n",
       "-2 -1 0 1E+10 -3\n"},
      {"SGN and ABS", "10 PRINT SGN(0);\" \";SGN(-0.001);\" \";SGN(7);\" \";ABS(-3.5);\" \";ABS(0)\n",
       "0 -1 1 3.5 0\n"},
      {"powers of whole numbers come out whole",
       "10 PRINT 2^2;\" \";3^20;\" \";2^10;\" \";10^3;\" \";7^2\n", "4 3486780270 1024 1000 49\n"},
      // Altirra BASIC prints 3.99999996 for the first, the cartridge 4.
      {"a sign binds tighter than the power",
       "10 A=2:PRINT -2^2;\" \";-3^2;\" \";1-2^2;\" \";-(2^2);\" \";-A^2\n", "4 9 -3 -4 4\n"},
      {"powers of nought and of a negative number",
       "10 PRINT 0^0;\" \";(-2)^3;\" \";0^5;\" \";2^0.5\n", "1 -8 0 1.41421355\n"},
      {"VAL reads the number a text begins with",
       "10 PRINT VAL(\"1E3\");\" \";VAL(\"-0.125\");\" \";VAL(\"12AB\");\" \";VAL(\"7\")*VAL(\"6\")\n",
       "1000 -0.125 12 42\n"},
      {"ASC, CHR$ and STR$",
       "10 PRINT ASC(\"\");\" \";ASC(\"Z\");\" \";CHR$(65);STR$(1.25);\" \";ASC(CHR$(200));\" \";"
       "ASC(STR$(5))\n",
       "0 90 A1.25 200 53\n"},
      {"STR$ prints nine digits", "10 PRINT STR$(1/3);\" \";STR$(-1000)\n", "0.333333333 -1000\n"},
      {"POKE rounds as FPI does, PEEK reads the byte",
       "10 POKE 1536,255.4:PRINT PEEK(1536);\" \";\n20 POKE 1536,65.5:PRINT PEEK(1536)\n",
       "255 66\n"},
      {"RND stays below 1", "10 PRINT RND(0)<1;\" \";RND(0)>=0;\" \";RND(0)<1\n", "1 1 1\n"},
      {"EXP, SQR and the logarithms in Atari BASIC's digits",
       "10 PRINT EXP(20);\" \";SQR(0.5);\" \";LOG(1);\" \";CLOG(1)\n20 PRINT LOG(10);\" \";"
       "CLOG(1000);\" \";EXP(-2)=1/EXP(2)\n",
       "485165145 0.707106781 0 0\n2.30258509 3 1\n"},
      {"SQR below one halves the exponent downwards",
       "10 PRINT SQR(1E-10);\" \";SQR(0.0004);\" \";SQR(0.5);\" \";SQR(0.0025)\n",
       "1.0E-05 0.02 0.707106781 0.05\n"},
      {"SQR of whole numbers", "10 PRINT SQR(2);\" \";SQR(16);\" \";SQR(100);\" \";SQR(9.9E97)\n",
       "1.41421356 4 10 9.94987437E+48\n"},
      {"SIN and COS in radians keep the cartridge's cut fraction",
       "10 PRINT SIN(0);\" \";COS(0);\" \";SIN(2);\" \";SIN(1)=-SIN(-1);\" \";SIN(1E8)<1\n",
       "0 1 0.909297788 1 1\n"},
      {"DEG and RAD",
       "10 DEG :PRINT SIN(90);\" \";SIN(180);\" \";COS(90);\" \";ATN(1)\n20 RAD :PRINT SIN(1)\n",
       "1 0 0 45.0000003\n0.841470987\n"},
      {"ATN of a small and a large number",
       "10 PRINT ATN(0);\" \";ATN(-2)=-ATN(2);\" \";ATN(2);\" \";ATN(1)\n",
       "0 1 1.10714872 0.785398168\n"},
      {"USR hands its values over on the stack",
       "10 PRINT USR(ADR(\"" + kUsrCode + "\"),1283,2,3)\n", "1283\n"},
      {"errors of the functions", errorLines(kErrorStatements),
       "3 3 3 3 3 3 3 18 18 3 3 3 3\n"},
  };
  return all;
}

const std::vector<Case>& turboBasicCases() {
  static const std::vector<Case> all = {
      {"INT takes the whole number below",
       "10 PRINT INT(-1.5);\" \";INT(-0.5);\" \";INT(0.5);\" \";INT(1E10);\" \";INT(-3)\n",
       "-2 -1 0 1E+10 -3\n"},
      {"whole powers from 1 to 99 are multiplied out",
       "10 PRINT 3^20;\" \";1.5^2;\" \";(-2)^3;\" \";0^0;\" \";0.5^10\n20 PRINT 2^99;\" \";2^100\n",
       "3486784401 2.25 -8 1 9.765625E-04\n6.338252987E+29 1.26765062E+30\n"},
      {"a sign binds tighter than the power",
       "10 A=2:PRINT -2^2;\" \";-3^2;\" \";1-2^2;\" \";-(2^2);\" \";-A^2\n", "4 9 -3 -4 4\n"},
      {"other powers go through the logarithm",
       "10 PRINT 2^0.5;\" \";8^(1/3);\" \";10^-2\n20 PRINT 2^-1;\" \";2^-0.5\n",
       "1.41421355 1.99999999 0.01\n0.5000000025 0.7071067873\n"},
      {"a power past the range", "10 PRINT 10^98\n", "\nERROR-   11 OVERFLOW  AT LINE 10\n"},
      {"EXP, SQR and LOG in Turbo-BASIC XL's digits",
       "10 PRINT EXP(20);\" \";SQR(0.5);\" \";LOG(1)\n20 PRINT EXP(1);\" \";EXP(0);\" \";EXP(3)\n"
       "30 PRINT 10^1.5;\" \";EXP(-3)\n",
       "485165178 0.7071067812 4.60517018E-10\n2.71828179 0.9999999998 20.0855365\n"
       "31.6227762 0.0497870694\n"},
      {"SQR", "10 PRINT SQR(2);\" \";SQR(16);\" \";SQR(0.25);\" \";SQR(1E-10);\" \";SQR(0.0004)\n",
       "1.41421356 4 0.5 1.0E-05 0.02\n"},
      {"SIN keeps all digits of the fraction",
       "10 PRINT SIN(2);\" \";SIN(1)\n20 PRINT COS(3);\" \";SIN(-0.5)\n",
       "0.9092974273 0.8414709871\n-0.9899925046 -0.4794255405\n"},
      // The interpreter reads ATN's table from the OS ROM; the Atari OS's
      // gives 45.00000033 (the shared replacement ROM's 45.00000005).
      {"DEG", "10 DEG :PRINT SIN(30);\" \";COS(60);\" \";ATN(1)\n",
       "0.4999999999 0.50000001 45.00000033\n"},
      {"RND stays below 1", "10 PRINT RND(0)<1;\" \";RND(0)>=0;\" \";RND(0)<1\n", "1 1 1\n"},
      {"USR hands its values over on the stack",
       "10 PRINT USR(ADR(\"" + kUsrCode + "\"),1283,2,3)\n", "1283\n"},
      {"errors of the functions", errorLines(kErrorStatements),
       "3 3 3 3 3 3 3 18 18 3 3 3 3\n"},
  };
  return all;
}

void expectScreen(const Case& c, const char* file, const std::vector<std::string>& options = {}) {
  const BasicRun run = runBasic(c.source, file, options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(withoutMargin(run.screen), c.screen) << run.err;
}

class AtariBasicFunctions : public ::testing::TestWithParam<Case> {};
class TurboBasicFunctions : public ::testing::TestWithParam<Case> {};

TEST_P(AtariBasicFunctions, ShowWhatTheInterpreterShows) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  expectScreen(GetParam(), "prog.abas");
}

TEST_P(TurboBasicFunctions, ShowWhatTheInterpreterShows) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  expectScreen(GetParam(), "prog.tbas");
}

INSTANTIATE_TEST_SUITE_P(Programs, AtariBasicFunctions, ::testing::ValuesIn(atariBasicCases()),
                         NameOfCase());
INSTANTIATE_TEST_SUITE_P(Programs, TurboBasicFunctions, ::testing::ValuesIn(turboBasicCases()),
                         NameOfCase());

// The same programs below -O2 (rt_fpi_small for FPI) and with the ROM's
// routines (--rom-fp) show the same screens.
TEST(FunctionVariants, ShowTheSameScreenBelowO2AndWithTheRomsRoutines) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const std::pair<const char*, const std::vector<Case>*> dialects[] = {
      {"prog.abas", &atariBasicCases()}, {"prog.tbas", &turboBasicCases()}};
  for (const auto& [file, cases] : dialects) {
    std::string source;
    std::string screen;
    int line = 1000;
    for (const Case& c : *cases) {
      if (std::string(c.name).find("errors") != std::string::npos) continue;
      if (std::string(c.name).find("past the range") != std::string::npos) continue;
      // Each program's lines, renumbered into one program.
      size_t start = 0;
      while (start < c.source.size()) {
        const size_t end = c.source.find('\n', start);
        const std::string text = c.source.substr(start, end - start);
        source += std::to_string(line++) + text.substr(text.find(' ')) + "\n";
        start = end + 1;
      }
      screen += c.screen;
    }
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-O0"}, std::vector<std::string>{"-O1"},
          std::vector<std::string>{"--rom-fp"}}) {
      SCOPED_TRACE(std::string(file) + " " + options.front());
      expectScreen(Case{"all", source, screen.c_str()}, file, options);
    }
  }
}

}  // namespace
}  // namespace kvl::test
