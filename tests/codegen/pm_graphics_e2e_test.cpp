// Player/missile graphics under --modern, run in the simulator: the strips'
// addresses in both resolutions, shapes drawn into the strip and moved
// (also round its end) without stray rows, two missiles sharing their
// strip, colours, priority, DMA, widths, positions kept for PMX and PMY,
// overlaps, and values out of range.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codegen/screen_case.h"
#include "asm/xex.h"
#include "helpers/basic_memory.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"

namespace kvl::test {
namespace {

const std::vector<ScreenCase>& pmCases() {
  static const std::vector<ScreenCase> all = {
      {"the strips of both resolutions and none while off",
       "10 PMGRAPHICS 1:B=PMADR(0)-1024\n"
       "20 PRINT PMADR(3)-B;\" \";PMADR(4)-B;\" \";PMADR(7)-B;\" \";B MOD 2048\n"
       "30 PMGRAPHICS 2:PRINT PMADR(0)-B;\" \";PMADR(1)-B;\" \";PMADR(4)-B\n"
       "40 PMGRAPHICS 3:PRINT PMADR(0)\n",
       "1792 768 768 0\n512 640 384\n0\n", "prog.tbas", {"--modern"}},
      // Drawn at row 250 the ten rows run round the strip's end; moved
      // back, the rows outside 20-29 are all clear again.
      {"a shape round the strip's end and back",
       "10 DIM S$(10):S$=\"ABCDEFGHIJ\":PMGRAPHICS 1:B=PMADR(0)\n"
       "20 PMCREATE 0,S$,1,100,250:PRINT PEEK(B+250);\" \";PEEK(B+255);\" \";PEEK(B+3);\" \";"
       "PEEK(B+4)\n"
       "30 PMMOVE 0,100,20:PMMOVE 0,100,250:PMMOVE 0,100,20\n"
       "40 S=0:FOR I=0 TO 255:IF I<20 OR I>29 THEN S=S+PEEK(B+I)\n"
       "50 NEXT I:PRINT S;\" \";PEEK(B+20);\" \";PEEK(B+29);\" \";PMX(0);\" \";PMY(0)\n",
       "65 70 74 0\n0 65 74 100 20\n", "prog.tbas", {"--modern"}},
      {"two missiles keep each other's bits",
       "10 DIM M$(2):M$=CHR$(3):M$(2)=CHR$(3):PMGRAPHICS 1:M=PMADR(4)\n"
       "20 PMCREATE 4,M$,1,50,10:PMCREATE 5,M$,1,60,10:PRINT PEEK(M+10);\" \";PEEK(M+11)\n"
       "30 PMMOVE 4,50,40:PRINT PEEK(M+10);\" \";PEEK(M+40)\n"
       "40 PMCLEAR 5:PRINT PEEK(M+10);\" \";PEEK(M+40);\" \";PMX(4);\" \";PMY(4)\n",
       "15 15\n12 3\n0 3 50 40\n", "prog.tbas", {"--modern"}},
      {"colour, priority and the players' DMA",
       "10 PMGRAPHICS 1:PMCOLOR 5,3,8:PMCOLOR 2,15,31:PMPRIORITY 68\n"
       "20 PRINT PEEK(705);\" \";PEEK(706);\" \";PEEK(623) MOD 64;\" \";PEEK(559) MOD 32\n"
       "30 PMGRAPHICS 0:PRINT PEEK(559) MOD 32\n",
       "56 255 4 30\n2\n", "prog.tbas", {"--modern"}},
      // GRAPHICS opens the screen with the players' DMA off; it comes back.
      {"the players stay on through GRAPHICS",
       "10 PMGRAPHICS 1:PMPRIORITY 4:GRAPHICS 0:PRINT PEEK(559) MOD 32;\" \";PEEK(623) MOD 64\n",
       "30 4\n", "prog.tbas", {"--modern"}},
      {"overlaps by rows and colour clocks",
       "10 DIM S$(4):S$=\"ABCD\":PMGRAPHICS 1:PRINT PMOVERLAP(0,1)\n"
       "20 PMCREATE 0,S$,1,100,30:PMCREATE 1,S$,1,107,30:PRINT PMOVERLAP(0,1);PMOVERLAP(1,0)\n"
       "30 PMHPOS 1,108:PRINT PMOVERLAP(0,1):PMWIDTH 0,2:PRINT PMOVERLAP(0,1)\n"
       "40 PMVPOS 1,34:PRINT PMOVERLAP(0,1):PMWAIT:PRINT PMX(1);\" \";PMY(1)\n",
       "0\n11\n0\n1\n0\n108 34\n", "prog.tbas", {"--modern"}},
      {"a value of 256 or more is error 3",
       "10 PMGRAPHICS 1:TRAP 30:PMMOVE 0,300,1\n20 END\n30 PRINT \"X \";PEEK(195)\n"
       "40 TRAP 60:PMCOLOR 256,1,1\n50 END\n60 PRINT \"N \";PEEK(195)\n",
       "X 3\nN 3\n", "prog.tbas", {"--modern"}},
  };
  return all;
}

class PmGraphics : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(PmGraphics, LeaveTheScreen) { expectScreenAtEveryLevel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Modern, PmGraphics, ::testing::ValuesIn(pmCases()), screenCaseName);

// SIZEM cannot be read back: the value the runtime last wrote is kept, and
// each missile's width takes only its own two bits of it.
TEST(PmWidths, EachMissileKeepsTheOthersBitsOfSizem) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const BasicMemoryRun run = runBasicForMemory(
      "10 PMGRAPHICS 1:PMWIDTH 5,4:PMWIDTH 6,2:PMWIDTH 4,4:PMWIDTH 4,1\n", "prog.tbas",
      {"--modern"});
  ASSERT_TRUE(run.finished) << run.err;
  const auto sizem = run.labels.find("rt_pm_sizem");
  ASSERT_NE(sizem, run.labels.end());
  EXPECT_EQ(run.memory[sizem->second], 0x1C);
}

// The program may reach into the start of the PM block, which ANTIC does
// not read; in double-line mode ANTIC reads from 384 on, so a program that
// may switch to it keeps below that. Programs of every length round the
// block's 2 KB are tried, so that one of them would reach further.
TEST(PmBlock, DoubleLineModeNeverZeroesTheProgram) {
  for (const char* modes : {"PMGRAPHICS 1:PMGRAPHICS 2", "PMGRAPHICS M", "PMGRAPHICS 2"}) {
    SCOPED_TRACE(modes);
    int reached = 0;
    for (int lines = 0; lines < 17; ++lines) {
      TempDir dir("kvl-pm-block");
      std::string source = std::string("10 M=1:") + modes + "\n";
      for (int i = 0; i < lines; ++i)
        source += std::to_string(20 + i) + " PRINT \"" + std::string(125, 'A' + i) + "\"\n";
      dir.write("prog.tbas", source);
      const RunResult run =
          runKorvale({"prog.tbas", "-o", "prog.xex", "--lab", "prog.lab", "--modern"}, dir.path());
      ASSERT_EQ(run.status, 0) << run.err;
      const std::string labels = readFile(dir / "prog.lab");
      const size_t at = labels.find("\tkvl_pm_block\n");
      ASSERT_NE(at, std::string::npos);
      const int block = std::stoi(labels.substr(at - 4, 4), nullptr, 16);
      std::string error;
      const auto segments = parseXex(readBytes(dir / "prog.xex"), error);
      ASSERT_TRUE(segments) << error;
      int last = 0;
      for (const Segment& s : *segments)
        if (s.address < 0x02E0 || s.address > 0x02E3)
          last = std::max(last, s.address + static_cast<int>(s.bytes.size()) - 1);
      EXPECT_LT(last, block + 384) << lines << " lines";
      reached = std::max(reached, last - block);
    }
    EXPECT_GT(reached, 256) << "no program reached into the block";
  }
}

}  // namespace
}  // namespace kvl::test
