// SealedLoops: one walk over the program's statements in order, with the
// loop last begun while every statement since has left the stack alone.

#include "codegen/sealed_loops.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "basic/line_targets.h"
#include "codegen/exit_targets.h"

namespace kvl {

namespace {

// Whether a statement can neither jump nor change the one stack of loops
// and GOSUBs (the body of an IF ... THEN is looked at statement by
// statement). Words that only end the program, or raise an error for a
// TRAP to catch, leave the body for good and count as leaving it alone.
bool leavesTheStackAlone(StmtKind kind) {
  switch (kind) {
    case StmtKind::On:
    case StmtKind::Repeat:
    case StmtKind::Until:
    case StmtKind::While:
    case StmtKind::Wend:
    case StmtKind::Do:
    case StmtKind::Loop:
    case StmtKind::Exit:
    case StmtKind::BlockIf:
    case StmtKind::Else:
    case StmtKind::Endif:
    case StmtKind::Label:
    case StmtKind::GoLabel:
    case StmtKind::Proc:
    case StmtKind::EndProc:
    case StmtKind::Exec:
    case StmtKind::Clr:
    case StmtKind::Run:
    case StmtKind::Goto:
    case StmtKind::Gosub:
    case StmtKind::Return:
    case StmtKind::For:
    case StmtKind::Next:
    case StmtKind::Pop: return false;
    default: return true;
  }
}

// The lines a jump of the program written with a line number goes to,
// sorted.
std::vector<uint32_t> jumpTargets(const Program& program) {
  std::vector<uint32_t> lines;
  for (const BasicLine& line : program.lines)
    forEachStatementInLineOrder(line.statements, [&](const Stmt& stmt) {
      forEachLineTarget(stmt, [&](const LineTarget& target) {
        if (target.jumps() && target.line) lines.push_back(*target.line);
      });
    });
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

void SealedLoops::find(const Program& program, bool computedJumps) {
  if (computedJumps) return;
  const std::vector<uint32_t> targets = jumpTargets(program);
  // Whether a jump lands in the lines after `first` up to `last`.
  auto landsIn = [&](uint32_t first, uint32_t last) {
    const auto next = std::upper_bound(targets.begin(), targets.end(), first);
    return next != targets.end() && *next <= last;
  };
  struct Begun {
    StmtKind closes;
    uint32_t line;
  };
  std::optional<Begun> begun;
  uint32_t lineNumber = 0;
  auto walk = [&](auto& self, const std::vector<StmtPtr>& statements, bool inLine) -> void {
    for (const StmtPtr& stmt : statements) {
      if (!stmt) continue;
      const std::optional<StmtKind> closes = closingWordOf(stmt->kind);
      if (closes && stmt->kind != StmtKind::For) {
        begun.reset();
        if (inLine) begun = Begun{*closes, lineNumber};
      } else if (begun && stmt->kind == begun->closes) {
        if (!landsIn(begun->line, lineNumber)) closers_.insert(stmt.get());
        begun.reset();
      } else if (!leavesTheStackAlone(stmt->kind)) {
        begun.reset();
      }
      self(self, stmt->body, false);
    }
  };
  for (const BasicLine& line : program.lines) {
    lineNumber = line.number;
    walk(walk, line.statements, true);
  }
}

}  // namespace kvl
