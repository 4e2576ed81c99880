// SealedLoops: one walk over the program's statements in order, with the
// loop last begun while every statement since has left the stack alone.

#include "codegen/sealed_loops.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "basic/line_targets.h"
#include "codegen/exit_targets.h"
#include "codegen/statement_families.h"

namespace kvl {

namespace {

// Whether a statement can neither jump nor change the one stack of loops
// and GOSUBs (the body of an IF ... THEN is looked at statement by
// statement): those on values and devices, and of the rest the ones listed.
// Words that only end the program, or raise an error for a TRAP to catch,
// leave the body for good and count as leaving it alone. Any other kind, a
// kind added later among them, breaks the seal until it is shown to belong
// here.
bool leavesTheStackAlone(StmtKind kind) {
  if (familyOf(kind) != StatementFamily::Flow) return true;
  switch (kind) {
    // A TRAP only says where an error goes; an error leaves the body.
    case StmtKind::Trap:
    // IF ... THEN: its body is looked at statement by statement.
    case StmtKind::If:
    // The ends of the program.
    case StmtKind::Bye:
    case StmtKind::End:
    case StmtKind::Stop:
      return true;
    default: return false;
  }
}

// The lines a jump of the program written with a line number goes to,
// sorted.
std::vector<uint32_t> jumpTargets(const Program& program) {
  std::vector<uint32_t> lines;
  for (const BasicLine& line : program.lines)
    forEachLiveStatement(line.statements, [&](const Stmt& stmt) {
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
