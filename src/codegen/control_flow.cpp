// ControlFlow: the open blocks, FOR loops and PROCs, and what is left open.

#include "codegen/control_flow.h"

namespace kvl {

// Keeps two stacks, the open blocks and the open FOR loops, and a list of PROCs. Searches run from
// the top of the block stack and give an index, by which a block can be removed from the middle
// too. Each FOR loop holds the number of blocks below it, which ties the stacks together and has
// to be corrected at such a removal. What is still open at the end becomes errors or warnings.
void ControlFlow::noteJumpAhead(JumpsAhead& jumps, int32_t label, uint32_t line) {
  for (const JumpAhead& jump : jumps)
    if (jump.label == label) return;
  jumps.push_back({label, line});
}

const char* ControlFlow::openingWord(BlockKind kind) {
  static const char* const kWords[] = {"REPEAT", "WHILE", "DO", "IF"};
  return kWords[static_cast<int>(kind)];
}

ControlFlow::Block ControlFlow::closeBlockAt(size_t index) {
  const Block closed = blocks_[index];
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(index));
  // Only loops begun above the removed block count one less: removing index 1 turns a blocksBelow
  // of 3 into 2, but leaves a 1 alone, as that block was opened inside the loop.
  for (ForLoop& loop : fors_)
    if (loop.blocksBelow > index) --loop.blocksBelow;
  return closed;
}

std::optional<size_t> ControlFlow::innermostIf() const {
  for (size_t i = blocks_.size(); i-- > 0;)
    if (blocks_[i].kind == BlockKind::If) return i;
  return std::nullopt;
}

std::optional<size_t> ControlFlow::innermostBesidesStrayElses() const {
  for (size_t i = blocks_.size(); i-- > 0;)
    if (!blocks_[i].strayElse) return i;
  return std::nullopt;
}

std::optional<size_t> ControlFlow::innermostLoop() const {
  for (size_t i = blocks_.size(); i-- > 0;)
    if (blocks_[i].kind != BlockKind::If) return i;
  return std::nullopt;
}

ControlFlow::Block* ControlFlow::innermostBlockLoopInsideFor() {
  // Blocks under this index were open before the FOR began; the search stops there, so that a loop
  // around the FOR is not taken for one inside it.
  const size_t floor = fors_.empty() ? 0 : fors_.back().blocksBelow;
  for (size_t i = blocks_.size(); i-- > floor;)
    if (blocks_[i].kind != BlockKind::If) return &blocks_[i];
  return nullptr;
}

void ControlFlow::openFor(int varIndex, const SourcePos& pos, int32_t exitLabel) {
  fors_.push_back({varIndex, pos, exitLabel, blocks_.size()});
}

bool ControlFlow::closeProc() {
  if (procs_.empty()) return false;
  // Only the last PROC can be marked, so one still open when the next begins stays open to the
  // end.
  procs_.back().closed = true;
  return true;
}

void ControlFlow::reportLeftOpen(Diagnostics& diagnostics, const Program& program,
                                 bool quirks) const {
  auto report = [&](int code, const SourcePos& pos, const std::string& text) {
    if (quirks)
      diagnostics.warning(230, pos, text);
    else
      diagnostics.quirkError(code, pos, text);
  };
  for (const Proc& proc : procs_)
    if (!proc.closed)
      report(26, proc.pos,
             quirks ? "PROC without ENDPROC; an EXEC of it runs on into the lines that follow"
                    : "PROC without ENDPROC");
  static const char* const kBlockTexts[] = {"REPEAT without UNTIL", "WHILE without WEND",
                                            "DO without LOOP", "IF without ENDIF"};
  for (const Block& block : blocks_)
    report(24, block.pos,
           block.strayElse ? "ELSE without ENDIF" : kBlockTexts[static_cast<int>(block.kind)]);
  for (const ForLoop& open : fors_) {
    std::string name = "?";
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (open.varIndex >= 0 && static_cast<size_t>(open.varIndex) < program.variables.size())
      name = program.variables[static_cast<size_t>(open.varIndex)].name;
    report(24, open.pos, "FOR " + name + " has no NEXT");
  }
}

}  // namespace kvl
