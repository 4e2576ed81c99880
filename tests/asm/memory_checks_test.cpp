// The checks after the final assembly: the heap against the top of memory,
// the extended-memory routines against the bank window, the POKE 106
// warning, and the label table they read.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "asm/asm_source.h"
#include "asm/memory_checks.h"
#include "runtime/program_labels.h"
#include "support/source_file.h"

namespace kvl {
namespace {

// One assembled program with the diagnostics of the checks collected.
struct Checked {
  // The members are built before this body runs, so the assembler already holds the diagnostics it
  // reports to when the source is read. The sink is installed first, before anything can report.
  explicit Checked(const std::string& source) : assembler(diagnostics) {
    // The sink keeps a pointer to this object, so a Checked has to stay where it was built; a copy
    // would go on writing into the lines of the first one.
    diagnostics.sink = [this](const std::string& line) { lines.push_back(line); };
    file.number = 1;
    file.name = "check.asm";
    std::istringstream in(source);
    for (std::string line; std::getline(in, line);) file.lines.push_back(line);
    assembleSource(file, assembler, diagnostics);
    image = std::make_unique<MemoryImage>();
    // With an error from reading the source, assemble is not called and assembled stays false,
    // which the tests assert before they trust a result.
    assembled = diagnostics.errors == 0 && assembler.assemble(*image);
    // Drops the messages of reading and assembling, so that lines holds just what the check under
    // test says. The counters in diagnostics are not reset.
    lines.clear();
  }

  // Has to stand before assembler: members are constructed in the order of declaration, and the
  // assembler's constructor is given this object.
  Diagnostics diagnostics;
  Assembler assembler;
  SourceFile file;
  std::unique_ptr<MemoryImage> image;
  bool assembled = false;
  std::vector<std::string> lines;
};

// A program whose heap label lands at `heap`.
std::string heapAt(unsigned heap) {
  char text[64];
  // The NOP puts one byte at the label itself, yet the expected messages go by the label's value:
  // $C005 gives 5 bytes past $C000, and a label at $C000 passes.
  std::snprintf(text, sizeof text, " ORG $%04X\nkvl_heap NOP\n", heap);
  return text;
}

TEST(MemoryChecks, HeapAgainstRamtop) {
  struct Case {
    unsigned heap;
    // Reaches the check through the options alone; the source has its own ORG. It decides whether
    // the hint to use --origin $0700 is added: $0701 still gets it, $0700 does not, as there is
    // nothing left to gain.
    uint16_t origin;
    const char* expected;  // empty: no message
    bool basicScreen = true;  // the OS screen then lies below $A000, kept free by the layout
  };
  const Case cases[] = {
      {0xC005, 0x2000,
       "Korvale: error KVL227: the program reaches $C005 and memory stops at $C000: 5 byte(s) of "
       "it would land on the ROM and the hardware registers. --origin $0700 moves it down, which "
       "needs no DOS resident"},
      {0xC005, 0x0700,
       "Korvale: error KVL227: the program reaches $C005 and memory stops at $C000: 5 byte(s) of "
       "it would land on the ROM and the hardware registers"},
      {0xC005, 0x0701,
       "Korvale: error KVL227: the program reaches $C005 and memory stops at $C000: 5 byte(s) of "
       "it would land on the ROM and the hardware registers. --origin $0700 moves it down, which "
       "needs no DOS resident"},
      {0xC000, 0x2000, ""},
      {0x3000, 0x2000, ""},
      // Without --basic-screen the OS puts the GRAPHICS 0 screen and its
      // display list at $BC20-$BFFF: the program must end before it.
      {0xBF2D, 0x2000,
       "Korvale: error KVL227: the program reaches $BF2D and the screen begins at $BC20: 781 "
       "byte(s) of it would lie under the GRAPHICS 0 screen and its display list, which the OS "
       "keeps at $BC20-$BFFF below RAMTOP. --origin $0700 moves it down, which needs no DOS "
       "resident",
       false},
      {0xBC21, 0x0700,
       "Korvale: error KVL227: the program reaches $BC21 and the screen begins at $BC20: 1 "
       "byte(s) of it would lie under the GRAPHICS 0 screen and its display list, which the OS "
       "keeps at $BC20-$BFFF below RAMTOP",
       false},
      {0xBC20, 0x2000, "", false},
      // Past RAMTOP the one message is the one about the ROM.
      {0xC005, 0x0700,
       "Korvale: error KVL227: the program reaches $C005 and memory stops at $C000: 5 byte(s) of "
       "it would land on the ROM and the hardware registers",
       false},
  };
  for (const Case& c : cases) {
    // The trace prints the address in decimal, so a failure at $C005 shows 49157.
    SCOPED_TRACE(c.heap);
    Checked program(heapAt(c.heap));
    ASSERT_TRUE(program.assembled);
    Options options;
    options.origin = c.origin;
    options.basicScreen = c.basicScreen;
    checkMemoryTop(options, program.assembler, programLabelsByName(program.assembler),
                   program.diagnostics);
    if (*c.expected == 0) {
      EXPECT_TRUE(program.lines.empty());
    } else {
      // Exactly one message is wanted, which also proves that a heap past RAMTOP does not report
      // the screen as well. The assertion guards the index below and ends the whole test when it
      // fails, leaving later cases unrun.
      ASSERT_EQ(program.lines.size(), 1u);
      EXPECT_EQ(program.lines[0], c.expected);
    }
  }
}

// The code lies at $F000, far above the top of memory, but without kvl_heap the check has no end
// address to compare and stays silent.
TEST(MemoryChecks, NoHeapLabelPasses) {
  Checked program(" ORG $F000\n NOP\n");
  checkMemoryTop(Options{}, program.assembler, programLabelsByName(program.assembler),
                 program.diagnostics);
  EXPECT_EQ(program.diagnostics.errors, 0);
}

TEST(MemoryChecks, ExtendedMemoryRoutinesBelowTheWindow) {
  struct Case {
    const char* source;
    // The address the message must name, pasted into the expected text below.
    const char* reached;  // empty: passes
  };
  // The pairs pin how far each label reaches. A plain label counts one byte on, so $3FFF gives
  // $4000; rt_xm_tab counts 63 on ($3FC1 gives $4000), rt_xm_combo and rt_xm_saved 15. The highest
  // address wins whatever the order in the source, and an equate counts like a label. rt_xm_end
  // counts one byte back: 33 bytes from $3FF0 put it at $4011, reported as $4010. Standing alone
  // it passes, as do rt_x and the upper-case name.
  const Case cases[] = {
      {" ORG $3FFE\nrt_xm_flag NOP\n", ""},
      {" ORG $3FFF\nrt_xm_flag NOP\n", "$4000"},
      {" ORG $3FC0\nrt_xm_tab NOP\n", ""},
      {" ORG $3FC1\nrt_xm_tab NOP\n", "$4000"},
      {" ORG $3FF0\nrt_xm_combo NOP\n", ""},
      {" ORG $3FF1\nrt_xm_saved NOP\n", "$4000"},
      {" ORG $3FFF\nrt_xmove_long_name NOP\n", "$4000"},
      {" ORG $5000\nrt_xfill NOP\n", "$5001"},
      {" ORG $5000\nrt_xb1 NOP\n", "$5001"},
      {" ORG $5000\nrt_xu NOP\n", "$5001"},
      {" ORG $5000\nrt_xp NOP\n", "$5001"},
      {" ORG $5000\nrt_xdp NOP\n", "$5001"},
      {" ORG $5000\nrt_x NOP\nRT_XM_UPPER NOP\n", ""},
      {" ORG $2000\nrt_xm_a NOP\n ORG $6000\nrt_xm_b NOP\n ORG $3000\nrt_xm_c NOP\n", "$6001"},
      {"rt_xm_equate = $7000\n ORG $2000\n NOP\n", "$7001"},
      // A routine that starts below $4000 and runs past it: its label
      // alone passes, the end label behind the last routine does not.
      {" ORG $3FF0\nrt_xm_long NOP\n NOP\n NOP\n NOP\n NOP\n NOP\n NOP\n NOP\n NOP\n NOP\n"
       " NOP\n NOP\n NOP\n NOP\n NOP\n NOP\n NOP\n NOP\n NOP\n NOP\nrt_xm_end\n",
       "$4003"},
      {" ORG $3FF0\nrt_xm_data NOP\n .DS 32\nrt_xm_end\n", "$4010"},
      {" ORG $3FF0\nrt_xm_long NOP\n .DS 15\nrt_xm_end\n", ""},
      {" ORG $5000\nrt_xm_end\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Checked program(c.source);
    ASSERT_TRUE(program.assembled);
    checkXmRoutines(program.assembler, programLabelsByName(program.assembler),
                    program.diagnostics);
    if (*c.reached == 0) {
      EXPECT_TRUE(program.lines.empty());
    } else {
      ASSERT_EQ(program.lines.size(), 1u);
      EXPECT_EQ(program.lines[0], std::string("Korvale: error KVL227: the routines of extended "
                                              "memory reach ") +
                                      c.reached +
                                      ", into the window $4000-$7FFF they switch; the program "
                                      "has to start lower (--origin)");
    }
  }
}

TEST(MemoryChecks, Poke106Warning) {
  Checked withHeap(heapAt(0x3A10));
  // The source has no POKE, and the warning still comes: whether the program does one is for the
  // caller to find out before calling.
  warnPoke106(withHeap.assembler, programLabelsByName(withHeap.assembler), withHeap.diagnostics);
  ASSERT_EQ(withHeap.lines.size(), 1u);
  EXPECT_EQ(withHeap.lines[0],
            "Korvale: warning KVL230: this program moves the top of memory (POKE 106); the "
            "compiled program reaches $3A10, and whatever it reserves below that lands inside it");
  EXPECT_EQ(withHeap.diagnostics.warnings, 1);

  Checked withoutHeap(" ORG $2000\n NOP\n");
  // Set after the program is assembled, so it affects just the warning below, which then reads
  // "error" and counts in errors instead of warnings.
  withoutHeap.diagnostics.warningsAsErrors = true;
  warnPoke106(withoutHeap.assembler, programLabelsByName(withoutHeap.assembler),
              withoutHeap.diagnostics);
  ASSERT_EQ(withoutHeap.lines.size(), 1u);
  EXPECT_EQ(withoutHeap.lines[0],
            "Korvale: error KVL230: this program moves the top of memory (POKE 106)");
  EXPECT_EQ(withoutHeap.diagnostics.errors, 1);
}

TEST(MemoryChecks, LabelTableInCreationOrder) {
  // LATER refers forward to FIRST, and UNUSED rests on a name defined nowhere. The program still
  // assembles, since no code uses UNUSED.
  Checked program("LATER = FIRST+2\nUNUSED = NOWHERE\n ORG $2000\nFIRST NOP\nSECOND RTS\n");
  ASSERT_TRUE(program.assembled);
  const std::vector<LabelTableEntry> table = readLabelTable(program.assembler);
  // Neither UNUSED nor NOWHERE has a value, so both are left out of the table. The size is
  // asserted because the entries are then read by index.
  ASSERT_EQ(table.size(), 3u);
  // The equate's expression is read before its name, so FIRST is made first.
  EXPECT_EQ(table[0].name, "FIRST");
  EXPECT_EQ(table[0].value, 0x2000);
  EXPECT_EQ(table[1].name, "LATER");
  EXPECT_EQ(table[1].value, 0x2002);
  EXPECT_EQ(table[2].name, "SECOND");
  // The NOP at FIRST takes one byte, hence $2001. This entry comes after LATER at $2002, so the
  // table is not sorted by address.
  EXPECT_EQ(table[2].value, 0x2001);
}

}  // namespace
}  // namespace kvl
