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

  // A jump ahead to the place a closing word is to define: the label it
  // names and the BASIC line it stands in. When the closing word never
  // comes, Turbo-BASIC XL's search for it fails there with error 22.
  struct JumpAhead {
    int32_t label = -1;
    uint32_t line = 0;
  };
  using JumpsAhead = std::vector<JumpAhead>;

  // Notes a jump from `line` to `label`; a label noted before keeps the
  // line of its first jump.
  static void noteJumpAhead(JumpsAhead& jumps, int32_t label, uint32_t line);

  // The word that opens a block of the kind: "REPEAT", "WHILE", "DO", "IF".
  static const char* openingWord(BlockKind kind);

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
    // The labels that jumps ahead name and the closing word defines: the
    // end label (WHILE's condition, ELSE), and an IF's else label until its
    // ELSE.
    JumpsAhead jumpsAhead = {};
    // A REPEAT, WHILE or DO whose entry stands on the runtime's GOSUB stack
    // (a Turbo-BASIC XL program): its operations carry the byte of its kind.
    bool onGosubStack = false;
    // Such a WHILE: where its condition goes when false, to take the entry
    // off before the end label.
    int32_t leaveLabel = -1;
  };

  struct ForLoop {
    int varIndex = -1;        // -1 for a loop whose variable is unknown
    SourcePos pos;
    int32_t exitLabel = -1;   // made by *F, defined at NEXT
    size_t blocksBelow = 0;   // blocks open when the loop began
    JumpsAhead jumpsAhead = {};  // the label of *F, defined at NEXT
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
  const std::vector<Block>& openBlocks() const { return blocks_; }
  // The innermost open IF block (also a stray ELSE's); none when none is open.
  std::optional<size_t> innermostIf() const;
  // The innermost open loop block (REPEAT, WHILE, DO), past the IFs above
  // it; none when no loop block is open.
  std::optional<size_t> innermostLoop() const;
  // The innermost open block but the IFs of stray ELSEs, which wait only for
  // the next ENDIF of the text; none when there is no other.
  std::optional<size_t> innermostBesidesStrayElses() const;
  // Removes the block at `index` and gives it back; the FOR loops begun
  // inside the blocks above it keep them as their own.
  Block closeBlockAt(size_t index);
  // The innermost loop block opened inside the innermost FOR loop (IF
  // blocks are passed over): the one EXIT leaves; null when EXIT leaves a
  // FOR loop or no loop at all.
  Block* innermostBlockLoopInsideFor();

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
  // Whether the last PROC seen has no ENDPROC yet: the statements stand in
  // its body.
  bool inProcBody() const { return !procs_.empty() && !procs_.back().closed; }

  // ---- At the end of the program ----

  // The PROCs without ENDPROC, the blocks and the FOR loops left open, in
  // that order: errors --quirks would take; with --quirks warnings 230, as
  // Turbo-BASIC XL runs such a program (failing, if at all, where a jump
  // ahead to the missing closing word is taken).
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
