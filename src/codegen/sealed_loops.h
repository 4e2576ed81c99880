#pragma once
// The REPEAT, WHILE and DO loops whose closing word need not look at the
// stack. Where these loops stand on the one stack of loops and GOSUBs, the
// closing word checks, every round, that the loop's own entry is on top,
// as Turbo-BASIC XL's does: a GOTO, a GOSUB, a FOR or a POP inside the
// body may have left something else there. A loop is sealed when that
// check cannot fail: its opening word stands in its line itself (not in
// the body of an IF ... THEN, which can jump past it), the statements from
// the opening word to the closing word, IF ... THEN bodies too, neither
// jump nor put anything on the stack or take it off, and no jump of the
// program lands in the lines after the opening word's, up to the closing
// word's. Each round then begins at the loop's start with its entry on
// top, and reaches the closing word with it still there: the closing word
// goes round straight, and only the end of the loop looks at the stack.

#include <unordered_set>

#include "basic/parse_tree.h"

namespace kvl {

class SealedLoops {
 public:
  // Finds the sealed loops of the program; none where a jump goes to a
  // line worked out while the program runs (it may land anywhere).
  void find(const Program& program, bool computedJumps);

  // Whether `closer` (an UNTIL, WEND or LOOP) closes a sealed loop.
  bool closes(const Stmt& closer) const { return closers_.contains(&closer); }

 private:
  std::unordered_set<const Stmt*> closers_;
};

}  // namespace kvl
