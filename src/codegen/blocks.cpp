// Structures: IF ... THEN, the block IF with ELSE and ENDIF, REPEAT ...
// UNTIL, WHILE ... WEND, DO ... LOOP, EXIT, FOR ... NEXT, and PROC, ENDPROC
// and EXEC. ControlFlow (control_flow.h) keeps what is open across lines;
// here each statement's code is written.

#include <optional>
#include <string>

#include "codegen/code_generator.h"
#include "codegen/expression_predicates.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

using BlockKind = ControlFlow::BlockKind;

const AtariFloat kOne{{0x40, 0x01, 0, 0, 0, 0}};

}  // namespace

bool CodeGenerator::isBinaryLoopVariable(const Expr& e) {
  return isPlainNumericVariable(e) && wholeNumbers().keepsInBinary(e.varIndex) &&
         symbols.slotOf(e.varIndex) != 255;
}

void CodeGenerator::generateIf(const Expr& condition, int32_t label, const SourcePos& pos) {
  branchUnless(condition, label, pos);
}

void CodeGenerator::generateIfThen(const Stmt& stmt) {
  if (!stmt.condition) return;
  const int32_t after = assembler.newLabel("");
  generateIf(*stmt.condition, after, stmt.pos);
  generateStatements(stmt.body);
  assembler.defineLabel(after, stmt.pos);
}

void CodeGenerator::generateBlock(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  switch (stmt.kind) {
    case StmtKind::BlockIf: {
      const ControlFlow::Block block{BlockKind::If, -1, assembler.newLabel(""),
                                     assembler.newLabel(""), false, pos};
      flow.openBlock(block);
      if (stmt.condition) generateIf(*stmt.condition, block.elseLabel, pos);
      return;
    }
    case StmtKind::Else: generateElse(stmt); return;
    case StmtKind::Endif: generateEndif(stmt); return;
    case StmtKind::Repeat:
    case StmtKind::Do: {
      ControlFlow::Block block{stmt.kind == StmtKind::Repeat ? BlockKind::Repeat : BlockKind::Do,
                               assembler.newLabel(""), assembler.newLabel(""), -1, false, pos};
      emitLoopEnter(block, pos);
      flow.openBlock(block);
      assembler.defineLabel(block.startLabel, pos);
      return;
    }
    case StmtKind::Until: {
      const std::optional<ControlFlow::Block> loop =
          closeLoop(stmt, BlockKind::Repeat, "UNTIL without REPEAT");
      if (!loop) return;
      emitLoopCheck(*loop, pos);
      if (stmt.condition) generateIf(*stmt.condition, loop->startLabel, pos);
      assembler.defineLabel(loop->endLabel, pos);
      return;
    }
    case StmtKind::While: {
      ControlFlow::Block block{BlockKind::While, assembler.newLabel(""), assembler.newLabel(""),
                               -1, false, pos};
      emitLoopEnter(block, pos);
      assembler.defineLabel(block.startLabel, pos);
      if (stmt.condition) generateIf(*stmt.condition, block.endLabel, pos);
      flow.openBlock(block);
      return;
    }
    case StmtKind::Wend:
    case StmtKind::Loop: {
      const bool wend = stmt.kind == StmtKind::Wend;
      const std::optional<ControlFlow::Block> loop =
          wend ? closeLoop(stmt, BlockKind::While, "WEND without WHILE")
               : closeLoop(stmt, BlockKind::Do, "LOOP without DO");
      if (!loop) return;
      emitLoopCheck(*loop, pos);
      emitJump(loop->startLabel, pos);
      assembler.defineLabel(loop->endLabel, pos);
      return;
    }
    default: return;
  }
}

// UNTIL, WEND and LOOP close the innermost loop, past the IFs of stray
// ELSEs (they wait for the next ENDIF of the text, wherever it stands); it
// must be of their kind. Gives the loop back, or none after the error.
std::optional<ControlFlow::Block> CodeGenerator::closeLoop(const Stmt& stmt, BlockKind kind,
                                                           const char* otherKind) {
  const std::optional<size_t> at = flow.innermostBesidesStrayElses();
  if (!at) {
    diagnostics.error(23, stmt.pos, "there is nothing for this to close");
    return std::nullopt;
  }
  if (flow.blockAt(*at).kind != kind) {
    diagnostics.error(23, stmt.pos, otherKind);
    return std::nullopt;
  }
  return flow.closeBlockAt(*at);
}

// ELSE belongs to the innermost IF by the text's order, as in the
// interpreter: with --quirks also to one that a loop begun after it stands
// above. When no IF is open it is a stray ELSE.
void CodeGenerator::generateElse(const Stmt& stmt) {
  const std::optional<size_t> at = flow.innermostIf();
  if (!at) {
    generateStrayElse(stmt);
    return;
  }
  ControlFlow::Block& block = flow.blockAt(*at);
  if (block.elseSeen) {
    diagnostics.error(25, stmt.pos, "ELSE without IF");
    return;
  }
  if (*at + 1 != flow.blockCount() &&
      !acceptAcrossLoop(stmt, "it is the ELSE of the IF begun before this loop"))
    return;
  block.elseSeen = true;
  emitJump(block.endLabel, stmt.pos);
  assembler.defineLabel(block.elseLabel, stmt.pos);
}

// ENDIF closes the innermost IF by the text's order, as ELSE finds it; with
// no IF open it does nothing.
void CodeGenerator::generateEndif(const Stmt& stmt) {
  const std::optional<size_t> at = flow.innermostIf();
  if (!at) {
    reportStrayIfWord(stmt, "it does nothing");
    return;
  }
  if (*at + 1 != flow.blockCount() &&
      !acceptAcrossLoop(stmt, "it closes the IF begun before this loop"))
    return;
  const ControlFlow::Block block = flow.closeBlockAt(*at);
  if (!block.elseSeen) assembler.defineLabel(block.elseLabel, stmt.pos);
  assembler.defineLabel(block.endLabel, stmt.pos);
}

// An ELSE or ENDIF whose IF stands below a loop begun after it: --quirks
// takes it as the interpreter does (whatItDoes), with a warning; without,
// it is an error --quirks would take, and nothing is done.
bool CodeGenerator::acceptAcrossLoop(const Stmt& stmt, const char* whatItDoes) {
  const std::string text = stmt.kind == StmtKind::Else ? "ELSE without IF" : "ENDIF without IF";
  if (!options.quirks) {
    diagnostics.quirkError(25, stmt.pos, text);
    return false;
  }
  diagnostics.warning(230, stmt.pos, text + "; " + whatItDoes + ", as in the interpreter");
  return true;
}

// A REPEAT, WHILE or DO begins, once before its first round: in a program
// with GOSUBs, rt_op_loop_enter notes the depth of the GOSUB stack in the
// operand of the loop's rt_op_loop_check, which its UNTIL, WEND or LOOP runs
// each round (Turbo-BASIC XL's error 22 when a GOSUB stands above it).
void CodeGenerator::emitLoopEnter(ControlFlow::Block& block, const SourcePos& pos) {
  if (!facts.loopsCheckGosubs) return;
  block.checkLabel = assembler.newLabel("");
  emitOperation(rt_op_loop_enter, pos);
  emitWord(AsmExpr::of(block.checkLabel, 1), pos);
}

void CodeGenerator::emitLoopCheck(const ControlFlow::Block& block, const SourcePos& pos) {
  if (block.checkLabel < 0) return;
  assembler.defineLabel(block.checkLabel, pos);
  emitOperation(rt_op_loop_check, pos);
  emitByte(0, pos);
}

// The interpreter's ELSE goes on after the ENDIF that follows it, IF or no
// IF: an ELSE that closes none opens an IF of its own whose ELSE has been
// seen, and jumps to its end, which that ENDIF defines.
void CodeGenerator::generateStrayElse(const Stmt& stmt) {
  reportStrayIfWord(stmt, "it goes on after the ENDIF that follows");
  ControlFlow::Block block{BlockKind::If, -1, assembler.newLabel(""), -1, true, stmt.pos};
  block.strayElse = true;
  flow.openBlock(block);
  emitJump(block.endLabel, stmt.pos);
}

// An ELSE or ENDIF while no IF is open closes nothing, yet the interpreter
// runs it (whatItDoes says how): --quirks compiles it so, with a warning;
// without, it is an error that --quirks would take.
void CodeGenerator::reportStrayIfWord(const Stmt& stmt, const char* whatItDoes) {
  const bool nothingOpen = flow.noBlockOpen();
  const std::string text = nothingOpen                   ? "there is nothing for this to close"
                           : stmt.kind == StmtKind::Else ? "ELSE without IF"
                                                         : "ENDIF without IF";
  if (options.quirks)
    diagnostics.warning(230, stmt.pos, text + "; " + whatItDoes + ", as in the interpreter");
  else
    diagnostics.quirkError(nothingOpen ? 23 : 25, stmt.pos, text);
}

void CodeGenerator::generateExit(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  if (const std::optional<int32_t> end = flow.exitOfInnermostBlockLoop()) {
    emitJump(*end, pos);
    return;
  }
  ControlFlow::ForLoop* loop = flow.innermostFor();
  if (!loop || loop->varIndex < 0) {
    diagnostics.error(30, pos, "EXIT outside a loop");
    return;
  }
  if (loop->exitLabel < 0) loop->exitLabel = assembler.newLabel("");
  emitVarPointer(symbols.variableSymbol(loop->varIndex), rt_var, pos);
  emitOperation(rt_op_exit_for, pos);
  emitWord(AsmExpr::of(loop->exitLabel), pos);
}

void CodeGenerator::generateFor(const Stmt& stmt) {
  if (stmt.loopVariable < 0 || !stmt.forStart || !stmt.forLimit) return;
  const SourcePos& pos = stmt.pos;
  const int var = stmt.loopVariable;
  const int32_t label = symbols.variableSymbol(var);
  generateNumericExpr(*stmt.forStart);
  emitStoreFr0(label, pos);
  if (wholeNumbers().keepsInBinary(var) && symbols.slotOf(var) != 255) {
    emitOperation(rt_op_lv_for, pos);
    emitByte(symbols.slotOf(var), pos);
  }
  generateNumericExpr(*stmt.forLimit);
  emitStoreFr0(runtimeSymbol(rt_for_limit), pos);
  if (stmt.forStep)
    generateNumericExpr(*stmt.forStep);
  else
    loadConstant(kOne, pos);
  emitStoreFr0(runtimeSymbol(rt_for_step), pos);
  emitVarPointer(label, rt_var, pos);
  int32_t exitLabel = -1;
  if (facts.hasStarF) {
    exitLabel = assembler.newLabel("");
    emitOperation(rt_op_for_f, pos);
    emitWord(AsmExpr::of(exitLabel), pos);
  } else {
    emitOperation(rt_for_begin, pos);
  }
  flow.openFor(var, pos, exitLabel);
}

void CodeGenerator::generateNextStatement(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  const int named = stmt.loopVariable;
  auto variableName = [&](int index) {
    return index >= 0 && static_cast<size_t>(index) < program->variables.size()
               ? program->variables[static_cast<size_t>(index)].name
               : std::string("?");
  };
  auto emitLooseNext = [&]() {
    if (named >= 0)
      emitNext(named, pos);
    else
      emitOperation(rt_next, pos);
  };
  const ControlFlow::ForLoop* innermost = flow.innermostFor();
  if (!innermost) {
    if (!options.quirks) {
      diagnostics.quirkError(13, pos, "NEXT without FOR");
      return;
    }
    diagnostics.warning(230, pos, "NEXT without FOR");
    emitLooseNext();
    return;
  }
  const ControlFlow::ForLoop top = *innermost;
  if (named < 0 || named == top.varIndex) {
    flow.closeFor();
    emitNext(named >= 0 ? named : top.varIndex, pos);
    if (top.exitLabel >= 0) assembler.defineLabel(top.exitLabel, pos);
    return;
  }
  const std::string text =
      "NEXT " + variableName(named) + " does not match FOR " + variableName(top.varIndex);
  if (!options.quirks) {
    diagnostics.quirkError(13, pos, text);
    return;
  }
  diagnostics.warning(230, pos, text);
  emitNext(named, pos);
}

void CodeGenerator::generateProc(const Stmt& stmt) {
  if (symbols.declareName(stmt.name, "PROC ", stmt.pos))
    assembler.defineLabel(symbols.procSymbol(stmt.name), stmt.pos);
  flow.openProc(stmt.name, stmt.pos);
}

void CodeGenerator::generateEndProc(const Stmt& stmt) {
  if (!flow.closeProc()) {
    if (!options.quirks)
      diagnostics.quirkError(26, stmt.pos, "ENDPROC without PROC");
    else
      diagnostics.warning(230, stmt.pos,
                          "ENDPROC without PROC; it will fail when it is reached");
  }
  emitOperation(rt_op_return, stmt.pos);
}

void CodeGenerator::generateExec(const Stmt& stmt) {
  symbols.referToName(stmt.name, stmt.pos);
  emitOperation(rt_op_gosub, stmt.pos);
  emitWord(AsmExpr::of(symbols.procSymbol(stmt.name)), stmt.pos);
}

}  // namespace kvl
