#pragma once
// The lines a statement names: where GOTO, GOSUB, ON ... GOTO/GOSUB, TRAP
// and the jump of IF ... THEN <line> go on, and where RESTORE sets READ.
// This is the one list of those forms. The parser's check that the lines
// exist, the program's facts, the sealed loops and the GOTO-only lines of
// the code generator each take what they need of it, so that a form added
// here reaches all of them.

#include <cstdint>
#include <optional>

#include "basic/parse_tree.h"

namespace kvl {

// What a statement does with a line it names.
enum class LineUse : std::uint8_t {
  Goto,     // goes on there: GOTO, GO TO, THEN <line>, ON ... GOTO
  Gosub,    // goes there and comes back: GOSUB, ON ... GOSUB
  Trap,     // an error goes on there: TRAP
  Restore,  // the next READ begins at the first DATA there: RESTORE; no jump
};

// One line a statement names.
struct LineTarget {
  LineUse use = LineUse::Goto;
  // One of the lines of an ON list, which the selector chooses among; any
  // other target is where the statement always goes.
  bool chosen = false;
  // The line, when it is written as a line number; none when it is worked
  // out as the program runs, from `workedOut`.
  std::optional<std::uint32_t> line;
  const Expr* workedOut = nullptr;

  bool jumps() const { return use != LineUse::Restore; }
};

// What a TRAP statement does with the errors after it. The parser keeps a
// constant that rounds to 0..65535 as the line (TRAP 99.6 is TRAP 100, in
// Atari BASIC TRAP 65535.5 is TRAP 0) and any other constant as the number
// written; this says what each of them means, for the parser, the line
// checks and the code generator alike.
enum class TrapAim : std::uint8_t {
  Label,       // TRAP #NAME
  Line,        // a line 0..32767; one the program does not have makes the error error 12
  Off,         // 32768..65535 (TRAP 40000): trapping is off
  ValueError,  // a constant below 0 or past 65535: error 3 where it runs
  WorkedOut,   // an expression, whose value the runtime takes by the same ranges
  Missing,     // no number was read: the line is in error
};

inline TrapAim trapAimOf(const Stmt& trap) {
  if (trap.labelForm) return TrapAim::Label;
  if (trap.lineIsConstant) return trap.line <= 32767 ? TrapAim::Line : TrapAim::Off;
  if (!trap.jumpTarget) return TrapAim::Missing;
  return trap.jumpTarget->kind == ExprKind::Number ? TrapAim::ValueError : TrapAim::WorkedOut;
}

// Calls `visit` with each line the statement itself names, in the order
// written; the statements of an IF's body name their own (the jump of
// THEN <line> is the GOTO there). Names (EXEC, GO#, TRAP #, RESTORE #) are
// no lines, and neither is a TRAP that switches trapping off or is error 3
// (trapAimOf). An ON list with any line worked out goes to each of its lines
// through the line table, so each of them counts as worked out, the
// constants among them too.
template <class Visit>
void forEachLineTarget(const Stmt& stmt, Visit&& visit) {
  auto one = [&](LineUse use, bool chosen, const Stmt& s) {
    if (s.lineIsConstant)
      visit(LineTarget{use, chosen, s.line, nullptr});
    else if (s.jumpTarget)
      visit(LineTarget{use, chosen, std::nullopt, s.jumpTarget.get()});
  };
  switch (stmt.kind) {
    case StmtKind::Goto: one(LineUse::Goto, false, stmt); return;
    case StmtKind::Gosub: one(LineUse::Gosub, false, stmt); return;
    case StmtKind::On: {
      if (stmt.onExec || stmt.onGoLabel) return;
      const LineUse use = stmt.onGosub ? LineUse::Gosub : LineUse::Goto;
      for (std::uint32_t line : stmt.onLines) visit(LineTarget{use, true, line, nullptr});
      for (const ExprPtr& target : stmt.onTargets)
        if (target) visit(LineTarget{use, true, std::nullopt, target.get()});
      return;
    }
    case StmtKind::Trap:
      if (trapAimOf(stmt) == TrapAim::Line)
        visit(LineTarget{LineUse::Trap, false, stmt.line, nullptr});
      else if (trapAimOf(stmt) == TrapAim::WorkedOut)
        visit(LineTarget{LineUse::Trap, false, std::nullopt, stmt.jumpTarget.get()});
      return;
    case StmtKind::Restore:
      if (!stmt.labelForm) one(LineUse::Restore, false, stmt);
      return;
    default: return;
  }
}

// The line a statement always goes on at, when it is written as a number
// (GOTO's); none for any other statement.
inline std::optional<std::uint32_t> alwaysGoesTo(const Stmt& stmt) {
  std::optional<std::uint32_t> to;
  forEachLineTarget(stmt, [&](const LineTarget& target) {
    if (target.use == LineUse::Goto && !target.chosen && target.line) to = target.line;
  });
  return to;
}

}  // namespace kvl
