// The extended-memory statements compiled with --xmem and run on a machine
// with banks (--sim-mem): bytes and words in banks and under the ROM, moves
// between banks and into a string that lies in the window itself, texts
// lent from the free memory, the guarded ranges, XBANK and XANTIC, and the
// bank search on every memory kind the simulator offers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/screen_case.h"

namespace kvl::test {
namespace {

const std::vector<std::string> k130xe = {"--xmem", "--sim-mem", "130xe"};

// Each attempt that must fail jumps to its own report line, which prints
// the error number (kept at $C3) and goes on with the next attempt.
const char* const kGuardedRanges =
    "10 TRAP 200:XPOKE 0,$D000,1\n"
    "20 TRAP 210:XPOKE 0,$E100,1\n"
    "30 TRAP 220:XPOKE 0,$FFFA,1\n"
    "40 TRAP 230:XDPOKE 0,$FFFF,1\n"
    "50 TRAP 240:XPOKE 1,$4000,256\n"
    "60 TRAP 250:XFILL 1,$4000,5,300\n"
    "70 TRAP 260:A=XPEEK(5,$4000)\n"
    "80 TRAP 270:PRINT XGET$(1,$4000,32768)\n"
    "90 TRAP 280:A=XPEEK(0,$D000):XMOVE 1,$4000,2,$4000,0:XFILL 1,$4000,0,9\n"
    "100 PRINT \"N=0 \";XPEEK(1,$4000):END\n"
    "200 PRINT \"D000 \";PEEK(195):GOTO 20\n"
    "210 PRINT \"E100 \";PEEK(195):GOTO 30\n"
    "220 PRINT \"FFFA \";PEEK(195):GOTO 40\n"
    "230 PRINT \"FFFF \";PEEK(195):GOTO 50\n"
    "240 PRINT \"256 \";PEEK(195):GOTO 60\n"
    "250 PRINT \"300 \";PEEK(195):GOTO 70\n"
    "260 PRINT \"BANK5 \";PEEK(195):GOTO 80\n"
    "270 PRINT \"32768 \";PEEK(195):GOTO 90\n"
    "280 PRINT \"READ \";PEEK(195)\n";

const std::vector<ScreenCase>& xmemCases() {
  static const std::vector<ScreenCase> all = {
      {"bytes and words in banks and under the ROM",
       "10 XPOKE 1,16384,7:XDPOKE 2,16386,1000:XPOKE 0,$C000,5:XDPOKE 4,$7FFE,65535\n"
       "20 PRINT XPEEK(1,16384);\" \";XDPEEK(2,16386);\" \";XPEEK(0,$C000);\" \";"
       "XPEEK(2,16384);\" \";XDPEEK(4,$7FFE)\n",
       "7 1000 5 0 65535\n", "prog.tbas", k130xe},
      {"bytes and words with whole numbers",
       "10 B=2:A=$7FFE:XDPOKE B,A,65535:XPOKE B+1,A-1,200:V=XDPEEK(B,A)+XPEEK(3,A-1)\n"
       "20 PRINT V;\" \";XBANKS\n",
       "65735 4\n", "prog.tbas", {"--int", "--xmem", "--sim-mem", "130xe"}},
      {"the guarded ranges and the values out of range", kGuardedRanges,
       "D000 3\nE100 3\nFFFA 3\nFFFF 3\n256 3\n300 3\nBANK5 60\n32768 3\nN=0 0\n", "prog.tbas",
       k130xe},
      // B$ lies above $4000 behind the long C$, so the second move goes
      // between two different banks in the window, byte by byte.
      {"XMOVE between banks and into a string in the window",
       "10 DIM C$(9000),B$(20),A$(20):A$=\"BANKED TEXT\":B$=\"...........\"\n"
       "20 XPUT 1,$4000,A$:XMOVE 1,$4000,2,$7000,11:XMOVE 2,$7000,0,ADR(B$),11\n"
       "30 PRINT ADR(B$)>16384;\" \";B$\n"
       "40 XMOVE 0,ADR(A$),3,ADR(B$),6:PRINT XGET$(3,ADR(B$),6);XGET$(2,$7006,5)\n",
       "1 BANKED TEXT\nBANKED TEXT\n", "prog.tbas", k130xe},
      {"two lent texts in one comparison each see their own bytes",
       "10 XPUT 1,$4000,\"SAME WORDS\":XPUT 2,$6000,\"SAME WORDS\":XPUT 3,$5000,\"SAME WORLD\"\n"
       "20 IF XGET$(1,$4000,10)=XGET$(2,$6000,10) THEN PRINT \"EQUAL\"\n"
       "30 IF XGET$(1,$4000,10)<>XGET$(3,$5000,10) THEN PRINT \"DIFFERENT\"\n"
       "40 PRINT XGET$(3,$5000,4);\"-\";XGET$(1,$4005,5)\n",
       "EQUAL\nDIFFERENT\nSAME-WORDS\n", "prog.tbas", k130xe},
      // The text ends right below the registers; its end byte is the last
      // byte before them. The second crosses pages in a bank.
      {"XPRINT up to the end byte",
       "10 XFILL 0,$CFEB,20,67:XPOKE 0,$CFFF,0:XPRINT 0,$CFEB,0:PRINT\n"
       "20 XFILL 1,$40F0,30,68:XPOKE 1,$410E,69:XPOKE 1,$410F,46:XPRINT 1,$40F0,46:PRINT\n",
       "CCCCCCCCCCCCCCCCCCCC\n"
       "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDE\n", "prog.tbas", k130xe},
      // The container --pack writes: format, 0, the length; stored data is
      // copied, ZX02 of length 0 writes nothing, other headers are error 3.
      {"XUNPACK of the stored format and of bad headers",
       "10 XPOKE 1,$4000,0:XPOKE 1,$4001,0:XDPOKE 1,$4002,5:XPUT 1,$4004,\"HELLO\"\n"
       "20 XUNPACK 1,$4000,0,$C100:PRINT XGET$(0,$C100,5)\n"
       "30 XPOKE 1,$4000,2:XDPOKE 1,$4002,0:XPOKE 0,$C200,33:XUNPACK 1,$4000,0,$C200\n"
       "40 PRINT XPEEK(0,$C200):TRAP 60:XPOKE 1,$4000,1:XUNPACK 1,$4000,0,$C100\n50 END\n"
       "60 PRINT \"F1 \";PEEK(195):TRAP 80:XPOKE 1,$4000,0:XPOKE 1,$4001,1\n"
       "70 XUNPACK 1,$4000,2,$5000:END\n80 PRINT \"B1 \";PEEK(195)\n",
       "HELLO\n33\nF1 3\nB1 3\n", "prog.tbas", k130xe},
      // The lent text must end below the heap's limit, as DIM's must.
      {"XGET$ past the end of the heap is error 2",
       "10 DIM C$(INT(FRE(0)/2)):DIM D$(FRE(0)-300):TRAP 30:PRINT LEN(XGET$(1,$4000,200))\n"
       "20 PRINT XGET$(1,$4000,1000)\n30 PRINT \"MEM \";PEEK(195)\n",
       "200\nMEM 2\n", "prog.tbas", k130xe},
      // Blocks through a channel, 128 bytes at a time through LBUFF.
      {"XBPUT and XBGET between a bank and a file",
       "10 XFILL 1,$4000,300,65:XPOKE 1,$412B,66:XFILL 0,$C000,10,67\n"
       "20 OPEN #1,8,0,\"H:BLOCK.BIN\":XBPUT #1,1,$4000,300:XBPUT #1,0,$C000,10:CLOSE #1\n"
       "30 OPEN #1,4,0,\"H:BLOCK.BIN\":XBGET #1,2,$5000,300:XBGET #1,0,$C100,10:CLOSE #1\n"
       "40 PRINT XPEEK(2,$5000);\" \";XPEEK(2,$512B);\" \";XPEEK(2,$512C);\" \";XPEEK(0,$C109)\n",
       "65 66 0 67\n", "prog.tbas", k130xe},
      {"without banks XBANKS is 0 and a bank is error 60",
       "10 PRINT XBANKS:XPOKE 0,$C000,9:PRINT XPEEK(0,$C000)\n20 PRINT XPEEK(1,$4000)\n",
       "0\n9\n\nERROR-   60  AT LINE 20\n", "prog.tbas", {"--xmem"}},
  };
  return all;
}

class XmemStatements : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(XmemStatements, LeaveTheScreen) { expectScreenAtEveryLevel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Banks, XmemStatements, ::testing::ValuesIn(xmemCases()),
                         screenCaseName);

// XBANK keeps the program out of the window with --reserve; at -O0 the
// whole runtime reaches past $4000 and cannot, so the levels that leave out
// what is not used are the ones to run.
TEST(XbankAndXantic, ShowABankToPeekAndPoke) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  for (const char* level : {"-O1", "-O2"}) {
    SCOPED_TRACE(level);
    const BasicRun run = runBasic(
        "10 XBANK 1:POKE $4000,77:XBANK 0:PRINT PEEK($4000);\" \";XPEEK(1,$4000)\n"
        "20 XANTIC 1:XBANK 1:PRINT PEEK($4000):XANTIC 0:XBANK 0\n"
        "30 TRAP 50:XBANK 1:XANTIC 2:PRINT \"NO\"\n40 END\n"
        "50 XBANK 0:PRINT \"BOTH \";PEEK(195)\n",
        "prog.tbas", {"--xmem", "--sim-mem", "130xe", "--reserve", "$4000-$7FFF", level});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(withoutMargin(run.screen), "0 77\n77\nBOTH 3\n") << run.err;
  }
}

// Where bit 5 of PORTB picks banks, ANTIC cannot see a bank of its own:
// XANTIC of a bank is error 60 there.
TEST(XbankAndXantic, XanticNeedsAnAnticAccessOfItsOwn) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const std::pair<const char*, const char*> kinds[] = {
      {"130xe", "SHOWN"}, {"compy320", "SHOWN"}, {"rambo320", "NONE 60"}, {"576", "NONE 60"}};
  for (const auto& [kind, screen] : kinds) {
    SCOPED_TRACE(kind);
    const BasicRun run = runBasic(
        "10 TRAP 30:XANTIC 1:PRINT \"SHOWN\":XANTIC 0\n20 END\n30 PRINT \"NONE \";PEEK(195)\n",
        "prog.tbas", {"--xmem", "--sim-mem", kind, "--reserve", "$4000-$7FFF"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(withoutMargin(run.screen), std::string(screen) + "\n") << run.err;
  }
}

// Every memory kind: the banks found are as many as it has, and each is a
// bank of its own (each keeps its own number, main memory stays clear).
struct MemoryKind {
  const char* kind;
  int banks;
};

// A failing case shows its text.
void PrintTo(const MemoryKind& c, std::ostream* os) { *os << c.kind; }

class BankSearch : public ::testing::TestWithParam<MemoryKind> {};

TEST_P(BankSearch, FindsEveryBankOnce) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const MemoryKind& m = GetParam();
  const BasicRun run = runBasic(
      "10 B=XBANKS:S=0:IF B=0 THEN 30\n"
      "20 FOR I=1 TO B:XPOKE I,$5555,I:NEXT I:FOR I=1 TO B:S=S+(XPEEK(I,$5555)=I):NEXT I\n"
      "30 PRINT B;\" \";S;\" \";PEEK($5555)\n",
      "prog.tbas", {"--xmem", "--sim-mem", m.kind});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(withoutMargin(run.screen),
            std::to_string(m.banks) + " " + std::to_string(m.banks) + " 0\n")
      << run.err;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BankSearch,
                         ::testing::Values(MemoryKind{"64", 0}, MemoryKind{"130xe", 4},
                                           MemoryKind{"192", 8}, MemoryKind{"rambo320", 16},
                                           MemoryKind{"compy320", 16}, MemoryKind{"576", 32},
                                           MemoryKind{"1088", 64}),
                         [](const ::testing::TestParamInfo<MemoryKind>& info) {
                           return std::string("kind_") + info.param.kind;
                         });

}  // namespace
}  // namespace kvl::test
