// Printing numbers and texts, the column rule of the comma, and the
// numeric operators whose answers are the interpreter's, compiled and run
// in the simulator.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/screen_case.h"

namespace kvl::test {
namespace {

// Both interpreters show this screen for it.
const char* const kCommaAfterTheChannel =
    "10 PRINT \"AB\";:PRINT #0,\"C\"\n20 PRINT #0,\"D\";\"E\"\n25 PRINT #0;\"F\"\n"
    "30 PRINT \"DONE\"\n";
const char* const kCommaAfterTheChannelScreen = "AB          C\n          DE\nF\nDONE\n";

// The fourth field, where a row has one, is the file name, and its extension picks the dialect:
// the same source prints 1/3 with nine digits by default and with ten as prog.tbas. Changing the
// source of one row of such a pair means changing the other too.
const std::vector<ScreenCase>& cases() {
  // A comma fills up to the next multiple of the tab width but leaves at least two blanks: after 8
  // characters the next item starts at 10, after 9 at 20. With a width of 5, PRINT 1,2;3,4 puts
  // the 2 at 5, the 3 at 6 and the 4 at 10. In GRAPHICS 1 the rows hold 20 characters, so the G
  // after F, due at 21 places from the start of its PRINT, shows in column 1 of the next row. In
  // the row of 250 characters the screen breaks every 38, and the stop after 250 is 260, which is
  // 4 in eight bits.
  static const std::vector<ScreenCase> all = {
      {"numbers ten columns apart", "10 PRINT 1,2,3\n20 PRINT -1,22,-333\n",
       "1         2         3\n-1        22        -333\n"},
      {"a comma counts from the start of the PRINT",
       "10 PRINT \"12345678\",1\n20 PRINT \"123456789\",1\n30 PRINT \"AB\";:PRINT ,\"C\"\n",
       "12345678  1\n123456789           1\nAB          C\n"},
      // A ',' after the channel is a comma item, as PRINT , is; a ';' is not.
      {"a comma after the channel in Atari BASIC", kCommaAfterTheChannel,
       kCommaAfterTheChannelScreen},
      {"a comma after the channel in Turbo-BASIC XL", kCommaAfterTheChannel,
       kCommaAfterTheChannelScreen, "prog.tbas"},
      // The GRAPHICS 1 screen read back and shown on the GRAPHICS 0 one.
      {"a comma after #6 in GRAPHICS 1",
       "10 GRAPHICS 1:PRINT #6,\"AB\":PRINT #6;\"CD\"\n"
       "20 PRINT #6;\"E\";:PRINT #6,\"F\";,\"G\"\n"
       "30 PRINT #6,,\"H\":PRINT #6,;\"I\"\n"
       "40 S=PEEK(88)+256*PEEK(89):DIM R$(160)\n"
       "50 FOR I=1 TO 160:C=PEEK(S+I-1):R$(I)=CHR$(C+32*(C<64)):NEXT I\n"
       "60 GRAPHICS 0:FOR I=0 TO 7:PRINT R$(I*20+1,I*20+20):NEXT I:PRINT \"DONE\"\n",
       "          AB\nCD\nE          F\n G\n\nH\n          I\n\nDONE\n"},
      {"the tab width of location 201",
       "10 POKE 201,LEN(\"\"):PRINT \"A\",\"B\"\n20 POKE 201,LEN(\"ABCDE\"):PRINT 1,2;3,4\n",
       "AB\n1    23   4\n"},
      // 250 characters: the count of eight bits wraps, and so does the stop.
      {"a comma past 255 characters",
       "10 PRINT \"" + std::string(120, 'A') + "\";\"" + std::string(130, 'B') + "\",1\n",
       std::string(38, 'A') + "\n" + std::string(38, 'A') + "\n" + std::string(38, 'A') + "\n" +
           std::string(6, 'A') + std::string(32, 'B') + "\n" + std::string(38, 'B') + "\n" +
           std::string(38, 'B') + "\n" + std::string(22, 'B') + std::string(10, ' ') + "1\n"},
      {"nine digits in Atari BASIC", "10 PRINT 1/3;\" \";1000000000/3;\" \";-2/3\n",
       "0.333333333 333333333 -0.666666666\n"},
      {"ten digits in Turbo-BASIC XL", "10 PRINT 1/3;\" \";1000000000/3;\" \";-2/3\n",
       "0.3333333333 333333333 -0.6666666666\n", "prog.tbas"},
      {"nought has no sign", "10 PRINT -0;\" \";0-0;\" \";-(1-1)\n", "0 0 0\n"},
      {"truth of logic words", "10 PRINT 2 AND 0.5;\" \";NOT 0.001;\" \";0 OR -3;\" \";NOT 0\n",
       "1 0 1 1\n"},
      {"comparisons", "10 PRINT 3>2;2=3;2<>3;3>=3;2<=1;1<2;-1<-0.5;1E-90>0\n", "10110111\n"},
      {"conditions that jump",
       "10 A=5:B=7\n20 IF 5<B THEN PRINT \"LT\"\n30 IF 1=A OR 7=B THEN PRINT \"OR\"\n"
       "40 IF 5=A AND 7>B THEN PRINT \"NO\"\n50 IF 1+A>2+B-5 THEN PRINT \"SUM\"\n"
       "60 IF 7=B AND 5=A THEN PRINT \"AND\"\n",
       "LT\nOR\nSUM\nAND\n"},
      {"division by a constant as a product",
       "10 PRINT 100/8;\" \";7/0.5;\" \";1/256;\" \";3/4;\" \";1/3*3\n",
       "12.5 14 3.90625E-03 0.75 0.999999999\n"},
      {"products, sums and quotients with the ROM's digits",
       "10 PRINT 12345*6789;\" \";99999*9999\n20 PRINT 123456789+876543210;\" \";30000*30000\n"
       "30 PRINT 987654321-123456789;\" \";-123456789*8\n"
       "40 PRINT 111111111*9;\" \";999999999/3;\" \";1E9/8\n"
       "50 PRINT 7*-3;\" \";-7*-3;\" \";17/4;\" \";-17/4;\" \";1/8\n"
       "60 PRINT 100000*100000;\" \";65536*256;\" \";32768+32768\n"
       "70 PRINT 5-8;\" \";3=3=1;\" \";(1<2)+(2<3);\" \";1+2>2;\" \";5 AND 0 OR 1\n",
       "83810205 999890001\n999999999 900000000\n864197532 -987654312\n"
       "999999999 333333333 125000000\n-21 21 4.25 -4.25 0.125\n1E+10 16777216 65536\n"
       "-3 1 2 1 1\n"},
      {"precedence as parsed", "10 PRINT 2+3*4;\" \";(2+3)*4;\" \";10-4-3;\" \";100/10/5\n",
       "14 20 3 2\n"},
  };
  // The table is static, so the reference stays good after the return, and rows put together from
  // std::string are built once, on the first call.
  return all;
}

// The fixture holds no state; it only gives GoogleTest a type to hang the rows on.
class PrintTest : public ::testing::TestWithParam<ScreenCase> {};
TEST_P(PrintTest, ShowsWhatTheInterpreterShows) { expectScreenAtEveryLevel(GetParam()); }
// GoogleTest wants the names that screenCaseName returns to differ within the suite and to hold
// only letters, digits and underscores, so a new row must not repeat a name.
INSTANTIATE_TEST_SUITE_P(Programs, PrintTest, ::testing::ValuesIn(cases()), screenCaseName);

}  // namespace
}  // namespace kvl::test
