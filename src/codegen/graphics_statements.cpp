// The statements whose arguments go into fixed runtime places, followed by
// one runtime routine: graphics and sound, the memory and time words, the
// DOS words, the extended-memory words and player/missile graphics.

#include <algorithm>

#include "codegen/code_generator.h"
#include "codegen/expression_predicates.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

// Whether the ranges together cover every address from first to last.
bool covered(const std::vector<AddressRange>& ranges, uint32_t first, uint32_t last) {
  // The lowest address not yet known to be covered. Ranges may come in any order and overlap, so
  // passes repeat while one of them moves it on. With 6000-7FFF listed before 4000-5FFF
  // (hexadecimal), the first pass reaches 6000 and the second 8000, which is past 7FFF.
  uint32_t next = first;
  bool progress = true;
  while (next <= last && progress) {
    // A pass that moves nothing means that no range holds next: there is a gap, and the loop ends.
    progress = false;
    for (const AddressRange& r : ranges)
      if (r.first <= next && r.last >= next) {
        // The sum is made in 32 bits, so a range ending at FFFF gives 10000 and does not wrap to
        // 0.
        next = static_cast<uint32_t>(r.last) + 1;
        progress = true;
      }
  }
  return next > last;
}

}  // namespace

// Operands go into their places first, and the runtime operation that reads them follows. A
// statement with operands missing emits nothing, as does a kind this method does not know.
void CodeGenerator::generateMemoryStatement(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  switch (stmt.kind) {
    case StmtKind::Dpoke:
      if (!stmt.address || !stmt.value) return;
      generatePokeOperands(stmt);
      emitOperation(rt_dpoke, pos);
      return;
    case StmtKind::Move:
    case StmtKind::MinusMove:
      // Both directions of the move take the same three places in the order written, and differ in
      // the routine alone.
      if (stmt.values.size() != 3) return;
      evaluateArguments(stmt, {rt_src, rt_dst, rt_size});
      emitOperation(stmt.kind == StmtKind::Move ? rt_move : rt_move_back, pos);
      return;
    case StmtKind::Pause:
      if (!valueAt(stmt, 0)) return;
      storeWhole(*valueAt(stmt, 0), rt_from);
      emitOperation(rt_pause, pos);
      return;
    case StmtKind::TimeAssign:
      if (!stmt.value) return;
      generateStringExpr(*stmt.value);
      emitOperation(rt_settime, pos);
      return;
    default: return;
  }
}

// DIR is the one word here that works without a file name. The others share the ending below the
// switch: the name as a string, then the routine chosen by the case.
void CodeGenerator::generateDosStatement(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  // Each case that breaks out of the switch has set this, and the rest return, so the empty
  // starting value is not emitted.
  RuntimeEntry routine{};
  switch (stmt.kind) {
    case StmtKind::Dir:
      if (stmt.value)
        generateStringExpr(*stmt.value);
      else
        emitOperation(rt_dir_all, pos);
      // Runs in both forms: rt_dir_all takes the place of the string expression, not of the
      // listing itself.
      emitOperation(rt_dir, pos);
      return;
    case StmtKind::Delete: routine = rt_delete; break;
    case StmtKind::Rename: routine = rt_rename; break;
    case StmtKind::Lock: routine = rt_lock; break;
    case StmtKind::Unlock: routine = rt_unlock; break;
    case StmtKind::Bload: routine = rt_bload; break;
    case StmtKind::Brun: routine = rt_brun; break;
    default: return;
  }
  if (!stmt.value) return;
  generateStringExpr(*stmt.value);
  emitOperation(routine, pos);
}

// The order of the places in each list is the order of the values in the statement: in PLOT the
// first value goes to rt_from and the second to rt_to.
void CodeGenerator::generateGraphicsStatement(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  auto places = [&](const std::vector<RuntimeEntry>& names, RuntimeEntry routine) {
    evaluateArguments(stmt, names);
    emitOperation(routine, pos);
  };
  switch (stmt.kind) {
    case StmtKind::Graphics:
      places({rt_from}, rt_graphics);
      // usesPmWords holds for the program as a whole, so one player/missile word anywhere adds
      // this operation after every GRAPHICS. The same flag makes the start-up code call
      // rt_pm_hook.
      if (program->usesPmWords) emitOperation(rt_pm_regfx, pos);
      return;
    case StmtKind::Color: places({rt_from}, rt_op_colour); return;
    case StmtKind::Plot: places({rt_from, rt_to}, rt_plot); return;
    case StmtKind::Drawto: places({rt_from, rt_to}, rt_drawto); return;
    case StmtKind::Position: places({rt_from, rt_to}, rt_position); return;
    case StmtKind::Locate:
      places({rt_from, rt_to}, rt_locate);
      // The result is stored after the routine has run, so subscripts in the target are evaluated
      // once the coordinates have been used.
      if (stmt.target) storeNumber(stmt.target.get(), pos);
      return;
    case StmtKind::Setcolor:
      // The luminance: added to the hue in Atari BASIC, its low four bits
      // ORed in in Turbo-BASIC XL.
      places({rt_from, rt_to, rt_size}, turbo() ? rt_tb_setcolor : rt_setcolor);
      return;
    case StmtKind::Sound:
    case StmtKind::Dsound:
      // Without values, SOUND and DSOUND both become the one operation that turns the sound off.
      if (stmt.values.empty()) {
        emitOperation(rt_sound_off, pos);
        return;
      }
      places({rt_from, rt_to, rt_size, rt_tmp2},
             stmt.kind == StmtKind::Sound ? rt_sound : rt_dsound);
      return;
    case StmtKind::Fcolor: places({rt_from}, rt_fcolor); return;
    case StmtKind::Fillto: places({rt_from, rt_to}, rt_fillto); return;
    case StmtKind::Paint: places({rt_from, rt_to}, rt_paint); return;
    // The same four places are named for both forms; the number of values picks the routine: three
    // give rt_circle3, four give rt_circle.
    case StmtKind::Circle:
      places({rt_from, rt_to, rt_size, rt_size2},
             stmt.values.size() > 3 ? rt_circle : rt_circle3);
      return;
    case StmtKind::Text:
      if (!stmt.value) return;
      generateStringExpr(*stmt.value);
      // The text is put aside before the coordinates are computed, because a coordinate may hold a
      // string expression of its own, such as LEN(A$), which would take over the string place.
      emitOperation(rt_text_keep, pos);
      places({rt_from, rt_to}, rt_text);
      return;
    default: return;
  }
}

void CodeGenerator::generateXmemStatement(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  const size_t count = stmt.values.size();
  // Emits a statement that names one or two banks. The count must match exactly, and banks holds
  // the indexes of the values that must be present; otherwise nothing is emitted.
  auto banked = [&](size_t exact, std::vector<size_t> banks, const std::vector<RuntimeEntry>& names,
                    RuntimeEntry routine) {
    if (count != exact) return;
    for (size_t b : banks)
      if (!valueAt(stmt, b)) return;
    evaluateArguments(stmt, names);
    emitOperation(routine, pos);
  };
  switch (stmt.kind) {
    case StmtKind::Xpoke: banked(3, {0}, {rt_to, rt_from, rt_size}, rt_xpoke); return;
    case StmtKind::Xdpoke: banked(3, {0}, {rt_to, rt_from, rt_size}, rt_xdpoke); return;
    // The values come as bank, address, bank, address, length, so values 0 and 2 are the banks and
    // go to rt_to and rt_from, while the addresses go to rt_src and rt_dst.
    case StmtKind::Xmove:
      banked(5, {0, 2}, {rt_to, rt_src, rt_from, rt_dst, rt_size}, rt_xmove);
      return;
    case StmtKind::Xfill:
      // The byte to fill with is the last value, so rt_from stands at the end of this list.
      banked(4, {0}, {rt_to, rt_dst, rt_size, rt_from}, rt_xfill);
      return;
    case StmtKind::Xunpack:
      banked(4, {0, 2}, {rt_to, rt_src, rt_from, rt_dst}, rt_xunpack);
      return;
    // The two values counted are the bank and the address; the string is kept apart in stmt.value
    // and handed to assignArguments with them.
    case StmtKind::Xput: {
      if (count != 2 || !valueAt(stmt, 0) || !stmt.value) return;
      assignArguments({{valueAt(stmt, 0), rt_from}, {valueAt(stmt, 1), rt_dst}}, pos,
                      stmt.value.get());
      emitOperation(rt_xput, pos);
      return;
    }
    case StmtKind::Xbank:
    case StmtKind::Xantic: {
      if (count != 1 || !valueAt(stmt, 0)) return;
      // XANTIC and a constant bank 0 are exempt. A variable that happens to be 0 at run time is
      // not, since its value is unknown here. Several reserved ranges may cover the window
      // together. The statement's code is still emitted after the report.
      if (stmt.kind == StmtKind::Xbank && !isConstantZero(*valueAt(stmt, 0)) &&
          !covered(options.reserve, 0x4000, 0x7FFF))
        diagnostics.unrelatedError(
            56, pos,
            "XBANK puts a bank into $4000-$7FFF, where the program has its code and "
            "data; --reserve $4000-$7FFF keeps them out of there");
      storeWhole(*valueAt(stmt, 0), rt_to);
      emitOperation(stmt.kind == StmtKind::Xbank ? rt_xbank : rt_xantic, pos);
      return;
    }
    default: return;
  }
}

// Follows the graphics statements in shape, but most words here put the first value into rt_to and
// the second into rt_from, the other way round from PLOT. Swapping the two in a list would
// exchange the operands without any report.
void CodeGenerator::generatePmStatement(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  const size_t count = stmt.values.size();
  auto places = [&](const std::vector<RuntimeEntry>& names, RuntimeEntry routine) {
    evaluateArguments(stmt, names);
    emitOperation(routine, pos);
  };
  switch (stmt.kind) {
    case StmtKind::Pmgraphics: {
      if (count != 1 || !valueAt(stmt, 0)) return;
      places({rt_from}, rt_pm_graphics);
      return;
    }
    case StmtKind::Pmcreate:
      // Four numbers and a string: the string travels with the numbers through one assignArguments
      // call, as in XPUT.
      if (count != 4 || !stmt.value) return;
      assignArguments({{valueAt(stmt, 0), rt_to},
                       {valueAt(stmt, 1), rt_from},
                       {valueAt(stmt, 2), rt_dst},
                       {valueAt(stmt, 3), rt_tmp2}},
                      pos, stmt.value.get());
      emitOperation(rt_pm_create, pos);
      return;
    case StmtKind::Pmshape:
      if (count != 1 || !stmt.value || !valueAt(stmt, 0)) return;
      assignArguments({{valueAt(stmt, 0), rt_to}}, pos, stmt.value.get());
      emitOperation(rt_pm_shape, pos);
      return;
    case StmtKind::Pmclear: places({rt_from}, rt_pm_clear); return;
    case StmtKind::Pmpriority: places({rt_from}, rt_pm_priority); return;
    case StmtKind::Pmmove: places({rt_to, rt_from, rt_size}, rt_pm_move); return;
    case StmtKind::Pmcolor: places({rt_to, rt_from, rt_size}, rt_pm_color); return;
    case StmtKind::Pmhpos: places({rt_to, rt_from}, rt_pm_hpos); return;
    case StmtKind::Pmvpos: places({rt_to, rt_from}, rt_pm_vpos); return;
    case StmtKind::Pmwidth: places({rt_to, rt_from}, rt_pm_width); return;
    // HITCLR and PMWAIT have no operands, so the operation stands alone.
    case StmtKind::Hitclr: emitOperation(rt_pm_hitclr, pos); return;
    case StmtKind::Pmwait: emitOperation(rt_pm_wait, pos); return;
    default: return;
  }
}

}  // namespace kvl
