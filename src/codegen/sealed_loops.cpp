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
// Only the kinds listed are known to: any other, a kind added later among
// them, breaks the seal until it is shown to belong here.
bool leavesTheStackAlone(StmtKind kind) {
  switch (kind) {
    // Values, DATA and the switches.
    case StmtKind::Rem:
    case StmtKind::Print:
    case StmtKind::Let:
    case StmtKind::Dim:
    case StmtKind::Poke:
    case StmtKind::Input:
    case StmtKind::Read:
    case StmtKind::Data:
    case StmtKind::Restore:
    case StmtKind::Deg:
    case StmtKind::Rad:
    case StmtKind::Trace:
    case StmtKind::StarF:
    case StmtKind::StarB:
    // A TRAP only says where an error goes; an error leaves the body.
    case StmtKind::Trap:
    case StmtKind::ErrorLine:
    // IF ... THEN: its body is looked at statement by statement.
    case StmtKind::If:
    // The ends of the program, and the editor's commands (which end it or
    // say that they are not there).
    case StmtKind::Bye:
    case StmtKind::End:
    case StmtKind::Stop:
    case StmtKind::EditorCommand:
    // Channels, memory and the disk.
    case StmtKind::Open:
    case StmtKind::Close:
    case StmtKind::Get:
    case StmtKind::Put:
    case StmtKind::Xio:
    case StmtKind::Status:
    case StmtKind::Note:
    case StmtKind::Point:
    case StmtKind::Bget:
    case StmtKind::Bput:
    case StmtKind::Dpoke:
    case StmtKind::Move:
    case StmtKind::MinusMove:
    case StmtKind::Pause:
    case StmtKind::TimeAssign:
    case StmtKind::Cls:
    case StmtKind::PercentPut:
    case StmtKind::PercentGet:
    case StmtKind::Dir:
    case StmtKind::Delete:
    case StmtKind::Rename:
    case StmtKind::Lock:
    case StmtKind::Unlock:
    case StmtKind::Bload:
    case StmtKind::Brun:
    // The screen and sound.
    case StmtKind::Graphics:
    case StmtKind::Color:
    case StmtKind::Plot:
    case StmtKind::Drawto:
    case StmtKind::Position:
    case StmtKind::Locate:
    case StmtKind::Setcolor:
    case StmtKind::Sound:
    case StmtKind::Dsound:
    case StmtKind::Fcolor:
    case StmtKind::Fillto:
    case StmtKind::Circle:
    case StmtKind::Paint:
    case StmtKind::Text:
    // Extended memory.
    case StmtKind::Xpoke:
    case StmtKind::Xdpoke:
    case StmtKind::Xmove:
    case StmtKind::Xfill:
    case StmtKind::Xput:
    case StmtKind::Xbget:
    case StmtKind::Xbput:
    case StmtKind::Xbank:
    case StmtKind::Xantic:
    case StmtKind::Xprint:
    case StmtKind::Xunpack:
    // Player/missile graphics.
    case StmtKind::Pmgraphics:
    case StmtKind::Pmcreate:
    case StmtKind::Pmshape:
    case StmtKind::Pmclear:
    case StmtKind::Pmmove:
    case StmtKind::Pmhpos:
    case StmtKind::Pmvpos:
    case StmtKind::Pmwidth:
    case StmtKind::Pmcolor:
    case StmtKind::Pmpriority:
    case StmtKind::Hitclr:
    case StmtKind::Pmwait: return true;
    default: return false;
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
