// Statements: the dispatch over every statement kind, the jumps by line
// number or name (GOTO, GOSUB, ON, TRAP, RESTORE, #label, GO#), the words
// that stop or restart the program, the editor-only words and TRACE, *F and
// *B, and the lines made of nothing but a GOTO, through which jumps are
// threaded.

#include <optional>
#include <string>

#include "basic/atari_float.h"
#include "basic/line_targets.h"
#include "codegen/code_generator.h"
#include "codegen/folding.h"
#include "codegen/statement_families.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

constexpr int kMaxThreading = 15;

}  // namespace

// Each statement, and behind a closing word the label of the EXITs that
// go on there.
void CodeGenerator::generateStatements(const std::vector<StmtPtr>& statements) {
  for (const auto& stmt : statements) {
    if (!stmt) continue;
    generateStatement(*stmt);
    if (const int32_t behind = exits.takeLabelBehind(*stmt); behind >= 0)
      assembler.defineLabel(behind, stmt->pos);
  }
}

namespace {

// The address a POKE, DPOKE or MOVE writes to, when it is a constant, and
// how many bytes it writes there.
void warnStackWrite(const Stmt& stmt, Diagnostics& diagnostics) {
  const Expr* address = nullptr;
  int64_t count = 1;
  if (stmt.kind == StmtKind::Poke || stmt.kind == StmtKind::Dpoke) {
    address = stmt.address.get();
    if (stmt.kind == StmtKind::Dpoke) count = 2;
  } else if ((stmt.kind == StmtKind::Move || stmt.kind == StmtKind::MinusMove) &&
             stmt.values.size() == 3) {
    address = stmt.values[1].get();
    if (stmt.values[2]) {
      const std::optional<int64_t> n = foldWholeConstant(*stmt.values[2]);
      if (n && *n >= 1) count = *n;
    }
  }
  if (!address) return;
  const std::optional<int64_t> a = foldWholeConstant(*address);
  if (a && *a <= 505 && *a + count - 1 >= 256)
    diagnostics.warning(234, address->pos,
                        "this writes into the 6502 stack ($0100-$01F9), where the compiled "
                        "program keeps its return addresses as the interpreter keeps its own; it "
                        "can stop the program");
}

}  // namespace

void CodeGenerator::generateStatement(const Stmt& stmt) {
  fetchedTextCount = 0;
  waitingValues = 0;
  stackOverflowReported = false;
  stringStackOverflowReported = false;
  warnStackWrite(stmt, diagnostics);
  if (options.intMode && ints.generateStatement(stmt)) return;
  // Each family's generator knows every kind of its family.
  switch (familyOf(stmt.kind)) {
    case StatementFamily::Flow: generateFlowStatement(stmt); return;
    case StatementFamily::Device: generateDeviceStatement(stmt); return;
    case StatementFamily::Value: generateValueStatement(stmt); return;
  }
}

// The statements that change where the program goes on: jumps, blocks,
// loops, procedures, TRAP, RUN and the ends; false for a kind of another
// family (statement_families.h).
bool CodeGenerator::generateFlowStatement(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  switch (stmt.kind) {
    case StmtKind::Trap: generateTrap(stmt); return true;
    case StmtKind::On: generateOn(stmt); return true;
    case StmtKind::Repeat:
    case StmtKind::Until:
    case StmtKind::While:
    case StmtKind::Wend:
    case StmtKind::Do:
    case StmtKind::Loop:
    case StmtKind::BlockIf:
    case StmtKind::Else:
    case StmtKind::Endif: generateBlock(stmt); return true;
    case StmtKind::Exit: generateExit(stmt); return true;
    case StmtKind::Label:
      if (names.declare(stmt, diagnostics))
        assembler.defineLabel(symbols.procSymbol(stmt.name), pos);
      return true;
    case StmtKind::GoLabel:
      if (referToPlace(stmt.name, NamedPlaces::Kind::Label, pos, "it is reached"))
        emitJump(symbols.procSymbol(stmt.name), pos);
      else
        emitOperation(rt_no_label, pos);
      return true;
    case StmtKind::Proc: generateProc(stmt); return true;
    case StmtKind::EndProc: generateEndProc(stmt); return true;
    case StmtKind::Exec: generateExec(stmt); return true;
    case StmtKind::Clr:
      emitOperation(rt_clr, pos);
      if (wholeNumbers().anyKeptInBinary()) emitOperation(rt_lv_clear, pos);
      return true;
    case StmtKind::Run:
      if (stmt.value) {
        diagnostics.notCompiled(
            99, pos,
            "RUN with a file name is not implemented: a compiled program has no "
            "interpreter to load another program into");
        return true;
      }
      if (wholeNumbers().anyKeptInBinary()) emitOperation(rt_lv_clear, pos);
      emitOperation(rt_op_restart, pos);
      return true;
    case StmtKind::Bye:
    case StmtKind::End: emitOperation(rt_op_end, pos); return true;
    case StmtKind::Goto: generateGoto(stmt, false); return true;
    case StmtKind::Gosub: generateGoto(stmt, true); return true;
    case StmtKind::Return: emitReturn(pos); return true;
    case StmtKind::If: generateIfThen(stmt); return true;
    case StmtKind::For: generateFor(stmt); return true;
    case StmtKind::Next: generateNextStatement(stmt); return true;
    case StmtKind::Pop:
      emitOperation(kvl_pop, pos);
      return true;
    case StmtKind::Stop: emitOperation(rt_stopped, pos); return true;
    default: return false;
  }
}

// The statements on channels, memory, the disk, the screen, sound,
// extended memory and player/missile graphics, and the editor's commands;
// false for a kind of another family.
bool CodeGenerator::generateDeviceStatement(const Stmt& stmt) {
  switch (stmt.kind) {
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
    case StmtKind::Xbget:
    case StmtKind::Xbput:
    case StmtKind::Xprint: generateIo(stmt); return true;
    case StmtKind::Dpoke:
    case StmtKind::Move:
    case StmtKind::MinusMove:
    case StmtKind::Pause:
    case StmtKind::TimeAssign: generateMemoryStatement(stmt); return true;
    case StmtKind::Cls: generateCls(stmt); return true;
    case StmtKind::PercentPut: generatePercentPut(stmt); return true;
    case StmtKind::PercentGet: generatePercentGet(stmt); return true;
    case StmtKind::Dir:
    case StmtKind::Delete:
    case StmtKind::Rename:
    case StmtKind::Lock:
    case StmtKind::Unlock:
    case StmtKind::Bload:
    case StmtKind::Brun: generateDosStatement(stmt); return true;
    case StmtKind::EditorCommand: generateEditorCommand(stmt); return true;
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
    case StmtKind::Text: generateGraphicsStatement(stmt); return true;
    case StmtKind::Xpoke:
    case StmtKind::Xdpoke:
    case StmtKind::Xmove:
    case StmtKind::Xfill:
    case StmtKind::Xput:
    case StmtKind::Xbank:
    case StmtKind::Xantic:
    case StmtKind::Xunpack: generateXmemStatement(stmt); return true;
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
    case StmtKind::Pmwait: generatePmStatement(stmt); return true;
    default: return false;
  }
}

// The statements on values and DATA and the switches (DEG, TRACE, *F,
// *B); REM and DATA make nothing. False for a kind of another family.
bool CodeGenerator::generateValueStatement(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  switch (stmt.kind) {
    case StmtKind::Rem:
    case StmtKind::Data: return true;
    case StmtKind::Print: generatePrint(stmt); return true;
    case StmtKind::Let: generateLet(stmt); return true;
    case StmtKind::Dim: generateDim(stmt); return true;
    case StmtKind::Poke: generatePoke(stmt); return true;
    case StmtKind::Input: generateInput(stmt); return true;
    case StmtKind::Read: generateRead(stmt); return true;
    case StmtKind::Restore: generateRestore(stmt); return true;
    case StmtKind::Deg: emitOperation(rt_deg_on, pos); return true;
    case StmtKind::Rad: emitOperation(rt_deg_off, pos); return true;
    case StmtKind::ErrorLine: emitOperation(rt_garbage, pos); return true;
    case StmtKind::Trace:
      emitOperation(stmt.switchOn ? rt_trace_on : rt_trace_off, pos);
      return true;
    case StmtKind::StarF: emitOperation(stmt.switchOn ? rt_for_on : rt_for_off, pos); return true;
    case StmtKind::StarB: emitOperation(stmt.switchOn ? rt_brk_on : rt_brk_off, pos); return true;
    default: return false;
  }
}

void CodeGenerator::collectGotoOnlyLines(const Program& parsed) {
  // Where every line carries its line number, each keeps its own code.
  if (facts.everyLine) return;
  for (const BasicLine& line : parsed.lines) {
    if (line.statements.size() != 1 || !line.statements[0]) continue;
    // A line that --line-delay paces keeps its code, where the delay is.
    if (options.lineDelay(static_cast<int>(line.number)) != 0) continue;
    const std::optional<uint32_t> to = alwaysGoesTo(*line.statements[0]);
    if (to && lineNumbers.contains(*to)) gotoOnly.emplace(line.number, *to);
  }
}

uint32_t CodeGenerator::threadTarget(uint32_t written) const {
  uint32_t target = written;
  for (int step = 0; step <= kMaxThreading; ++step) {
    auto found = gotoOnly.find(target);
    if (found == gotoOnly.end() || found->second == written) return target;
    if (step == kMaxThreading) return written;
    target = found->second;
  }
  return written;
}

void CodeGenerator::generateGoto(const Stmt& stmt, bool gosub) {
  const SourcePos& pos = stmt.pos;
  if (stmt.lineIsConstant) {
    if (!lineNumbers.contains(stmt.line)) {
      emitOperation(gosub ? rt_bad_gosub : rt_bad_line, pos);
      return;
    }
    emitOperation(gosub ? rt_op_gosub : rt_op_jump, pos);
    emitWord(AsmExpr::of(symbols.lineSymbol(threadTarget(stmt.line))), pos);
    return;
  }
  if (!stmt.jumpTarget) return;
  storeWhole(*stmt.jumpTarget, rt_tmp16);
  emitOperation(gosub ? rt_gosub_line : rt_goto_line, pos);
}

void CodeGenerator::generateRestore(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  int index = 0;
  if (stmt.labelForm) {
    // RESTORE # finds only a label, as GO# does.
    if (!referToPlace(stmt.name, NamedPlaces::Kind::Label, pos, "it is reached")) {
      emitOperation(rt_no_label, pos);
      return;
    }
    if (!names.finds(stmt.name, NamedPlaces::Kind::Label)) return;  // error 28 at the end
    auto found = dataOfLabel.find(names.declarationOf(stmt.name));
    if (found == dataOfLabel.end()) {
      restoreToNoData("#" + stmt.name, pos);
      return;
    }
    index = found->second;
  } else if (stmt.lineIsConstant) {
    auto found = dataOfLine.lower_bound(stmt.line);
    if (found == dataOfLine.end()) {
      restoreToNoData("line " + std::to_string(stmt.line), pos);
      return;
    }
    index = found->second;
  } else if (stmt.jumpTarget) {
    storeWhole(*stmt.jumpTarget, rt_tmp16);
    emitOperation(rt_restore_line, pos);
    return;
  }
  if (index == 0) {
    emitOperation(rt_restore, pos);
    return;
  }
  dataIndicesNeedingLabel.insert(index);
  emitSetPointerLabel(rt_data, symbols.dataSymbol(index), pos);
}

// A RESTORE with no DATA at or after the place it names: error 6. With
// --quirks warning 230, and READ is set at the end of the DATA: the next
// READ is error 6, as in the interpreters.
void CodeGenerator::restoreToNoData(const std::string& where, const SourcePos& pos) {
  const std::string text = "there is no DATA at or after " + where;
  if (!options.quirks) {
    diagnostics.quirkError(6, pos, text);
    return;
  }
  diagnostics.warning(230, pos, text + "; the next READ will fail");
  emitSetPointerLabel(rt_data, runtimeSymbol(kvl_data_end), pos);
}

void CodeGenerator::generateTrap(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  switch (trapAimOf(stmt)) {
    case TrapAim::Label:
      if (referToPlace(stmt.name, NamedPlaces::Kind::Label, pos, "it is reached"))
        emitSetPointerLabel(rt_trap, symbols.procSymbol(stmt.name), pos);
      else
        emitOperation(rt_no_label, pos);
      return;
    case TrapAim::Line:
      // A line the program does not have is a TRAP to no line, whose error
      // becomes error 12.
      if (lineNumbers.contains(stmt.line))
        emitSetPointerLabel(rt_trap, symbols.lineSymbol(stmt.line), pos);
      else
        emitSetPointerLabel(rt_trap, runtimeSymbol(TRAPNOLINE), pos);
      return;
    case TrapAim::Off: emitSetPointer(rt_trap, 0, pos); return;
    case TrapAim::ValueError: emitOperation(rt_bad_value, pos); return;
    case TrapAim::WorkedOut:
      storeWhole(*stmt.jumpTarget, rt_tmp16);
      emitOperation(rt_set_trap, pos);
      return;
    case TrapAim::Missing: return;
  }
}

void CodeGenerator::generateOn(const Stmt& stmt) {
  if (!stmt.value) return;
  for (const auto& target : stmt.onTargets)
    if (target) {
      generateOnComputed(stmt);
      return;
    }
  const bool byName = stmt.onExec || stmt.onGoLabel;
  const size_t count = byName ? stmt.names.size() : stmt.onLines.size();
  if (count == 0) return;
  const SourcePos& pos = stmt.pos;
  generateNumericExpr(*stmt.value);
  const int32_t table = assembler.newLabel("");
  emitOperation(stmt.onGosub || stmt.onExec ? rt_op_on_gosub : rt_op_on_goto, pos);
  emitWord(AsmExpr::of(table), pos);
  emitByte(static_cast<int>(count), pos);
  if (byName) {
    const NamedPlaces::Kind kind = stmt.onExec ? NamedPlaces::Kind::Proc : NamedPlaces::Kind::Label;
    OnExecTargetList list{table, {}, -1, pos};
    for (const std::string& name : stmt.names) {
      // A name that finds no place of its kind has no label: with --quirks
      // it goes to the list's stub, without it error 28 comes at the end.
      list.targets.push_back(names.finds(name, kind) ? symbols.procSymbol(name) : -1);
      if (!referToPlace(name, kind, pos, "it is chosen") && list.missingStub < 0)
        list.missingStub = emitFailingStub(stmt.onExec ? rt_no_proc : rt_no_label, pos);
    }
    onExecTargetLists.push_back(std::move(list));
    return;
  }
  OnTargetList list{table, stmt.onLines, {}, -1, pos};
  for (uint32_t line : stmt.onLines) {
    if (lineNumbers.contains(line)) continue;
    list.badLineStub = emitFailingStub(rt_bad_line, pos);
    break;
  }
  onTargetLists.push_back(std::move(list));
}

// The target of ON's entries that fail (a line or a name the program does
// not have): the operation of their error, jumped over on the way on.
int32_t CodeGenerator::emitFailingStub(RuntimeEntry failure, const SourcePos& pos) {
  const int32_t stub = assembler.newLabel("");
  const int32_t after = assembler.newLabel("");
  emitJump(after, pos);
  assembler.defineLabel(stub, pos);
  emitOperation(failure, pos);
  assembler.defineLabel(after, pos);
  return stub;
}

// A PROC that EXEC names, or a # label that GO#, TRAP #, RESTORE # or ON
// names: its use is noted for the check at the end, and true. With
// --quirks a name that finds no place of its kind is warning 230 instead,
// and false: Turbo-BASIC XL only fails when it gets there (whenItFails),
// and the caller compiles that error.
bool CodeGenerator::referToPlace(const std::string& name, NamedPlaces::Kind kind,
                                 const SourcePos& pos, const char* whenItFails) {
  if (options.quirks && !names.finds(name, kind)) {
    diagnostics.warning(230, pos,
                        names.whyNotFound(name, kind) + "; it will fail when " + whenItFails);
    return false;
  }
  names.refer(name, kind, pos);
  return true;
}

namespace {

// The most entries ON's list can have: the byte code keeps their number in
// one byte.
constexpr size_t kMaxOnEntries = 255;

// Atari BASIC works out every target before the one chosen on its way to
// it, and all of them for a choice past the list: the first constant
// target that fails so (past 32767 is error 7, below 0 or past 65535 error
// 3) fails every choice from its own on. Its place; none in Turbo-BASIC XL,
// which works out the chosen target only.
std::optional<size_t> firstFailingTarget(const Stmt& stmt, bool turbo) {
  if (turbo) return std::nullopt;
  for (size_t i = 0; i < stmt.onTargets.size(); ++i) {
    const Expr* target = stmt.onTargets[i].get();
    if (!target || target->kind != ExprKind::Number) continue;
    const std::optional<uint16_t> line = atariFloatToRoundedWord(target->value, true);
    if (!line || *line > 32767) return i;
  }
  return std::nullopt;
}

}  // namespace

void CodeGenerator::generateOnComputed(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  const std::optional<size_t> failing = firstFailingTarget(stmt, turbo());
  generateNumericExpr(*stmt.value);
  const int32_t table = assembler.newLabel("");
  const int32_t end = assembler.newLabel("");
  emitOperation(rt_op_on_goto, pos);
  emitWord(AsmExpr::of(table), pos);
  emitByte(static_cast<int>(failing ? kMaxOnEntries : stmt.onTargets.size()), pos);
  emitJump(end, pos);
  OnTargetList list{table, {}, {}, -1, pos};
  const size_t stubs = failing ? *failing + 1 : stmt.onTargets.size();
  for (size_t i = 0; i < stubs; ++i) {
    const Expr* target = stmt.onTargets[i].get();
    const int32_t stub = assembler.newLabel("");
    list.stubs.push_back(stub);
    assembler.defineLabel(stub, pos);
    if (target) {
      storeWhole(*target, rt_tmp16);
      emitOperation(stmt.onGosub ? rt_gosub_line : rt_goto_line, pos);
    }
    if (stmt.onGosub) emitJump(end, pos);
  }
  if (failing) {
    // Every later choice, up to the most the list can have, fails on the
    // way at the failing target, before anything is pushed.
    const int32_t onTheWay = assembler.newLabel("");
    assembler.defineLabel(onTheWay, pos);
    storeWhole(*stmt.onTargets[*failing], rt_tmp16);
    emitOperation(rt_goto_line, pos);
    list.stubs.resize(kMaxOnEntries, onTheWay);
  }
  onTargetLists.push_back(std::move(list));
  assembler.defineLabel(end, pos);
}

void CodeGenerator::generateEditorCommand(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  switch (stmt.code) {
    case KeywordCode::List: emitOperation(rt_list, pos); break;
    case KeywordCode::Cont: break;
    case KeywordCode::New: emitOperation(rt_op_end, pos); break;
    case KeywordCode::Dos: emitOperation(rt_dos, pos); break;
    default: emitOperation(rt_notavail, pos); break;
  }
}

}  // namespace kvl
