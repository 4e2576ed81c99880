// The passes that run before the layout at -O1 and -O2: the peephole pass
// (before and after item lists for each rule) and the leaving out of
// runtime blocks that nothing reaches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/asm_source.h"
#include "asm/assembler.h"
#include "helpers/source_lines.h"

namespace kvl {
namespace {

// The instructions, branches and labels left, one text each.
std::vector<std::string> remaining(const Assembler& as) {
  // Kinds not named in the switch, such as the origin, add no text, so the expected lists hold
  // only what is left of code, labels and data. Data items are reduced to one word each, and their
  // values are not compared.
  std::vector<std::string> out;
  for (const AsmItem& item : as.items()) {
    switch (item.kind) {
      case AsmItemKind::Label:
        out.push_back(as.labels()[static_cast<size_t>(item.label)].name + ":");
        break;
      case AsmItemKind::Instruction:
      case AsmItemKind::Branch: {
        std::string text(mnemonicNames[static_cast<size_t>(item.mnemonic)]);
        // The operand comes back in the assembler's own spelling: LDA #2 in a source reads LDA
        // #$02 here, while symbol names stay as written.
        const std::string operand = as.operandText(item, false);
        if (!operand.empty()) text += " " + operand;
        out.push_back(text);
        break;
      }
      case AsmItemKind::Byte:
      case AsmItemKind::Bytes:
      case AsmItemKind::Word: out.push_back("data"); break;
      case AsmItemKind::Reserve: out.push_back(".ds"); break;
      default: break;
    }
  }
  return out;
}

// The diagnostics are declared before the assembler because members are built in that order and
// the assembler is constructed from them. Messages go nowhere, but the error count still works,
// and the tests read it.
struct Fixture {
  Diagnostics diagnostics;
  Assembler as{diagnostics};
  explicit Fixture(const std::string& text) {
    diagnostics.sink = nullptr;
    assembleSource(test::sourceFileOf("t.asm", text), as, diagnostics);
  }
};

struct PeepholeCase {
  const char* name;
  const char* source;
  std::vector<std::string> after;
  int changes;
};

TEST(Peephole, EachRuleBeforeAndAfter) {
  // X and Y are ordinary memory that the pass may reason about, while WSYNC and RANDOM are
  // hardware addresses, where every access counts. In the operand X,Y the first is this symbol and
  // the second the index register.
  const char* const head = "X = $0600\nY = $0601\nWSYNC = $D40A\nRANDOM = $D20A\n ORG $2000\n";
  // The count is the number of changes, not of instructions removed. In the call and return case,
  // JSR L with RTS becomes a jump to L, and that jump then goes because L is the next line: two
  // changes.
  const std::vector<PeepholeCase> cases = {
      {"a load of what was stored goes when new flags follow", " STA X\n LDA X\n TAX\n",
       {"STA X", "TAX"}, 1},
      {"it stays when a branch reads its flags", " STA X\n LDA X\n BNE L\nL NOP\n",
       {"STA X", "LDA X", "BNE L", "L:", "NOP"}, 0},
      {"it stays when a store lies between it and the branch", " STA X\n LDA X\n STY Y\n BEQ L\nL NOP\n",
       {"STA X", "LDA X", "STY Y", "BEQ L", "L:", "NOP"}, 0},
      {"it stays when a call follows", " STA X\n LDA X\n JSR L\nL NOP\n",
       {"STA X", "LDA X", "JSR L", "L:", "NOP"}, 0},
      {"it stays before a label", " STA X\n LDA X\nL TAX\n", {"STA X", "LDA X", "L:", "TAX"}, 0},
      {"a hardware register is never the same place", " STA RANDOM\n LDA RANDOM\n TAX\n",
       {"STA RANDOM", "LDA RANDOM", "TAX"}, 0},
      {"nor a register written as a number", " STA $D20A\n LDA $D20A\n TAX\n",
       {"STA $D20A", "LDA $D20A", "TAX"}, 0},
      {"two stores to WSYNC stay", " STA WSYNC\n STA WSYNC\n", {"STA WSYNC", "STA WSYNC"}, 0},
      {"a load the next load replaces", " LDA #1\n LDA #2\n", {"LDA #$02"}, 1},
      {"a second store", " STA X\n STA X\n", {"STA X"}, 1},
      {"other modes are other places", " STA X,Y\n STA X\n", {"STA X,Y", "STA X"}, 0},
      {"a store of what was loaded", " LDA X\n STA X\n", {"LDA X"}, 1},
      {"a call and a return, then a jump to the next line", " JSR L\n RTS\nL RTS\n", {"L:", "RTS"}, 2},
      {"not across a label", " JSR L\nM RTS\nL RTS\n", {"JSR L", "M:", "RTS", "L:", "RTS"}, 0},
      {"a jump to a jump on a generated label", " BNE __G\n RTS\n__G JMP FAR\nFAR RTS\n",
       {"BNE FAR", "RTS", "__G:", "FAR:", "RTS"}, 2},
      {"not through a named label", " BNE N\n RTS\nN JMP FAR\nFAR RTS\n",
       {"BNE N", "RTS", "N:", "JMP FAR", "FAR:", "RTS"}, 0},
      {"a jump to the next line", " JMP L\nL RTS\n", {"L:", "RTS"}, 1},
      {"unless it carries a named label", "K JMP L\nL RTS\n", {"K:", "JMP L", "L:", "RTS"}, 0},
      {"dead code after a return", " RTS\n NOP\n NOP\nL RTS\n", {"RTS", "L:", "RTS"}, 2},
      {"bytes written as data stay", " RTS\n .BYTE $EA,$EA\nL RTS\n", {"RTS", "data", "data", "L:", "RTS"}, 0},
  };
  for (const PeepholeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(std::string(head) + c.source);
    // Checked first, since a source that did not assemble would make the lists below meaningless.
    // ASSERT leaves the whole test, so later cases do not run.
    ASSERT_EQ(f.diagnostics.errors, 0);
    // Must come before remaining(), because the pass edits the assembler's items in place.
    EXPECT_EQ(f.as.peephole(), c.changes);
    EXPECT_EQ(remaining(f.as), c.after);
  }
}

TEST(Peephole, LaterPassesFindWhatEarlierChangesEnable) {
  // Deleting the dead JMP makes the jump to L a jump to the next line.
  Fixture f(" ORG $2000\n JMP L\n RTS\nL RTS\n");
  // One change for the RTS that nothing can reach behind the jump, and one for the jump itself
  // once L follows it directly.
  EXPECT_EQ(f.as.peephole(), 2);
  EXPECT_EQ(remaining(f.as), (std::vector<std::string>{"L:", "RTS"}));
  Fixture nothing(" ORG $2000\n LDA #1\n RTS\n");
  EXPECT_EQ(nothing.as.peephole(), 0);
}

struct LeaveOutCase {
  const char* name;
  const char* runtime;       // the runtime's items
  const char* program;       // the program's items, naming what they use
  std::vector<std::string> after;
};

TEST(LeaveOut, KeepsWhatIsReached) {
  // A block starts at a label and stays if the program or a kept block names it, or if the kept
  // block before it runs on into it. In the JMP Q case, JSR P keeps P, whose jump keeps Q, while S
  // between them goes.
  const std::vector<LeaveOutCase> cases = {
      {"a routine named stays, one named by nothing goes", "P RTS\nQ RTS\n", " JSR P\n",
       {"P:", "RTS", "JSR P"}},
      {"two labels in a row are one block", "P\nP2 RTS\nQ RTS\n", " JSR P2\n",
       {"P:", "P2:", "RTS", "JSR P2"}},
      {"a block runs on into the next", "P LDA #1\nQ RTS\nS RTS\n", " JSR P\n",
       {"P:", "LDA #$01", "Q:", "RTS", "JSR P"}},
      {"data does not keep the code after it", "T .BYTE 1\nR RTS\n", " LDA T\n",
       {"T:", "data", "LDA T"}},
      {"but runs on into more data", "T .BYTE 1\nU .BYTE 2\nR RTS\n", " LDA T\n",
       {"T:", "data", "U:", "data", "LDA T"}},
      {"a reservation does not run on", "V .DS 2\nR RTS\n", " LDA V\n", {"V:", ".ds", "LDA V"}},
      {"references inside kept blocks are followed", "P JMP Q\nS RTS\nQ RTS\n", " JSR P\n",
       {"P:", "JMP Q", "Q:", "RTS", "JSR P"}},
      {"through an equate", "P RTS\nQ RTS\nE = Q+4\n", " JSR E\n", {"Q:", "RTS", "JSR E"}},
      {"both sides of a difference", "R1 RTS\nR2 RTS\nR3 RTS\nD = R2-R1\n", " LDA #D\n",
       {"R1:", "RTS", "R2:", "RTS", "LDA #D"}},
  };
  for (const LeaveOutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(std::string(" ORG $2000\n") + c.runtime);
    // Taken between the two sources: items before this index are the runtime and may go, those
    // from it on are the program. Both go into one assembler so that the program's operands can
    // refer to runtime labels.
    const size_t runtimeItems = f.as.itemCount();
    assembleSource(test::sourceFileOf("p.asm", c.program), f.as, f.diagnostics);
    ASSERT_EQ(f.diagnostics.errors, 0);
    f.as.leaveOutUnreachable(runtimeItems);
    EXPECT_EQ(remaining(f.as), c.after);
  }
}

TEST(LeaveOut, TheRuntimesEndFollowsWhatThePeepholePassRemoved) {
  // The peephole pass drops the first LDA of the runtime; the end of the
  // runtime it gives back keeps the program's first label out of the
  // runtime blocks, where nothing names it.
  Fixture f(" ORG $2000\nP RTS\nQ LDA #1\n LDA #2\n RTS\n");
  size_t runtimeItems = f.as.itemCount();
  assembleSource(test::sourceFileOf("p.asm", "M JSR P\n NOP\n"), f.as, f.diagnostics);
  ASSERT_EQ(f.diagnostics.errors, 0);
  // The pass moves the index along with the items it removes.
  EXPECT_EQ(f.as.peephole(&runtimeItems), 1);
  // The runtime had seven items: the origin, two labels and four instructions. With one LDA gone,
  // index 6 is the program's label M.
  EXPECT_EQ(runtimeItems, 6u);
  f.as.leaveOutUnreachable(runtimeItems);
  EXPECT_EQ(remaining(f.as), (std::vector<std::string>{"P:", "RTS", "M:", "JSR P", "NOP"}));
}

TEST(LeaveOut, CountsTheBytesAndUndefinesTheLabelsOfWhatGoes) {
  Fixture f(" ORG $2000\nP RTS\nB LDA $1234\n LDA #1\n .BYTE 1,2,3,4,5,6,7,8,9,10\n");
  const size_t runtimeItems = f.as.itemCount();
  assembleSource(test::sourceFileOf("p.asm", " JSR P\n"), f.as, f.diagnostics);
  // The block at B is 3 bytes for LDA $1234, 2 for LDA #1 and 10 of data. P ends in RTS, so it
  // does not run on into B.
  EXPECT_EQ(f.as.leaveOutUnreachable(runtimeItems), 15u);
  const std::optional<int32_t> b = f.as.findLabel("B");
  ASSERT_TRUE(b.has_value());
  // The label can still be found by name, but it no longer carries an address.
  EXPECT_EQ(f.as.labels()[static_cast<size_t>(*b)].kind, AsmLabelKind::Undefined);
  EXPECT_FALSE(f.as.labels()[static_cast<size_t>(*b)].hasValue);
}

TEST(LeaveOut, TheRunAddressIsARoot) {
  Fixture f(" ORG $2000\nP RTS\nB RTS\n RUN B\n");
  // Every item counts as runtime here, so the RUN address is the only thing that can keep a block;
  // P goes although it comes first.
  f.as.leaveOutUnreachable(f.as.itemCount());
  EXPECT_EQ(remaining(f.as), (std::vector<std::string>{"B:", "RTS"}));
}

TEST(LeaveOut, ARuntimeWithoutLabelsStaysWhole) {
  Fixture f(" ORG $2000\n LDA #1\n RTS\n");
  // Blocks begin at labels, so without one there is nothing to leave out and the byte count is 0.
  EXPECT_EQ(f.as.leaveOutUnreachable(f.as.itemCount()), 0u);
  EXPECT_EQ(remaining(f.as), (std::vector<std::string>{"LDA #$01", "RTS"}));
}

}  // namespace
}  // namespace kvl
