#pragma once
// Control flow across lines: the blocks (IF ... ENDIF, REPEAT, WHILE, DO)
// and FOR loops open at the current statement, on two stacks, and the
// program's PROCs. Structures are matched in program order, not by lines;
// ControlFlow owns what is open, the generator asks it and writes the byte
// code, and at the end of the program it reports what was left open.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "basic/parse_tree.h"
#include "support/diagnostics.h"

namespace kvl {

class ControlFlow {
 public:
  enum class BlockKind { Repeat, While, Do, If };

  struct Block {
    BlockKind kind = BlockKind::Repeat;
    int32_t startLabel = -1;  // the loop's start (not for IF)
    int32_t endLabel = -1;
    int32_t elseLabel = -1;   // IF only
    bool elseSeen = false;
    SourcePos pos;
    // An IF that an ELSE closing no IF stands for: the ELSE goes on after the
    // ENDIF that follows, as the interpreter's does.
    bool strayElse = false;
    // The loop's rt_op_loop_check (REPEAT, WHILE, DO when the program has
    // GOSUBs), whose operand rt_op_loop_enter fills; -1 for none.
    int32_t checkLabel = -1;
  };

  struct ForLoop {
    int varIndex = -1;        // -1 for a loop whose variable is unknown
    SourcePos pos;
    int32_t exitLabel = -1;   // made by *F or by EXIT, defined at NEXT
    size_t blocksBelow = 0;   // blocks open when the loop began
  };

  // ---- Blocks ----

  // IF, ELSE and ENDIF are matched among themselves by the text's order, as
  // the interpreter matches them, and loops among loops; an IF and a loop
  // begun inside it may close in either order (--quirks lets them). So the
  // words ask for their block by index in the one stack, innermost first.

  bool noBlockOpen() const { return blocks_.empty(); }
  size_t blockCount() const { return blocks_.size(); }
  Block& blockAt(size_t index) { return blocks_[index]; }
  void openBlock(const Block& block) { blocks_.push_back(block); }
  // The innermost open IF block (also a stray ELSE's); none when none is open.
  std::optional<size_t> innermostIf() const;
  // The innermost open block but the IFs of stray ELSEs, which wait only for
  // the next ENDIF of the text; none when there is no other.
  std::optional<size_t> innermostBesidesStrayElses() const;
  // Removes the block at `index` and gives it back; the FOR loops begun
  // inside the blocks above it keep them as their own.
  Block closeBlockAt(size_t index);
  // The end label of the innermost loop block opened inside the innermost
  // FOR loop (IF blocks are passed over): where EXIT jumps; none when EXIT
  // leaves a FOR loop or no loop at all.
  std::optional<int32_t> exitOfInnermostBlockLoop() const;

  // ---- FOR loops ----

  // Opens a FOR loop inside the blocks open now.
  void openFor(int varIndex, const SourcePos& pos, int32_t exitLabel);
  // The innermost open FOR loop; null when none is open.
  ForLoop* innermostFor() { return fors_.empty() ? nullptr : &fors_.back(); }
  void closeFor() { fors_.pop_back(); }
  const std::vector<ForLoop>& openFors() const { return fors_; }

  // ---- PROCs ----

  void openProc(const std::string& name, const SourcePos& pos) {
    procs_.push_back({name, pos, false});
  }
  // Marks the last PROC seen as closed; false when no PROC came before.
  bool closeProc();

  // ---- At the end of the program ----

  // Errors for the PROCs without ENDPROC, the blocks and the FOR loops left
  // open (FOR loops with --quirks only a warning), in that order.
  void reportLeftOpen(Diagnostics& diagnostics, const Program& program, bool quirks) const;

 private:
  struct Proc {
    std::string name;
    SourcePos pos;
    bool closed = false;
  };

  std::vector<Block> blocks_;
  std::vector<ForLoop> fors_;
  std::vector<Proc> procs_;
};

}  // namespace kvl
