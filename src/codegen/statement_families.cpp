// The family of each kind of statement (statement_families.h).

#include "codegen/statement_families.h"

namespace kvl {

// Sorts a statement kind into the family that picks its code generator and tells the sealed-loop
// search whether it may disturb the loop stack. The two uses must agree: a kind moved here needs
// its case moved to that family's generator too, since generateStatement ignores a false result
// and the statement would silently make no code.
StatementFamily familyOf(StmtKind kind) {
  switch (kind) {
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
    // DPOKE goes with the memory statements, while POKE is under Value, where generatePoke is
    // called.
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
    case StmtKind::EditorCommand:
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
    case StmtKind::Pmwait:
      return StatementFamily::Device;
    case StmtKind::Rem:
    case StmtKind::Data:
    case StmtKind::Print:
    case StmtKind::Let:
    case StmtKind::Dim:
    case StmtKind::Poke:
    case StmtKind::Input:
    case StmtKind::Read:
    // RESTORE names a line but only moves the DATA pointer, so a loop around it can still be
    // sealed.
    case StmtKind::Restore:
    case StmtKind::Deg:
    case StmtKind::Rad:
    case StmtKind::ErrorLine:
    case StmtKind::Trace:
    case StmtKind::StarF:
    case StmtKind::StarB:
      return StatementFamily::Value;
    // Flow is the cautious answer: SealedLoops lets an unlisted kind break a loop's seal, which
    // costs only a stack check. A jumping kind listed above would instead let a closing word skip
    // a check it needs.
    default:
      return StatementFamily::Flow;
  }
}

}  // namespace kvl
