// Structures: IF ... THEN, the block IF with ELSE and ENDIF, REPEAT ...
// UNTIL, WHILE ... WEND, DO ... LOOP, EXIT, FOR ... NEXT, and PROC, ENDPROC
// and EXEC. They are matched in program order across lines, on two stacks
// (open blocks, open FOR loops) and a list of PROCs, and what is left open
// is reported at the end of the program.

#include <string>

#include "codegen/code_generator.h"
#include "codegen/expression_predicates.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

enum BlockKind { kRepeat = 0, kWhile = 1, kDo = 2, kIf = 3 };

const AtariFloat kOne{{0x40, 0x01, 0, 0, 0, 0}};

}  // namespace

bool CodeGenerator::isBinaryLoopVariable(const Expr& e) {
  return isPlainNumericVariable(e) && wholeNumbers.binaryLoopVariables.count(e.varIndex) &&
         slotOf(e.varIndex) != 255;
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
  auto nothingToClose = [&]() {
    if (!openBlocks.empty()) return false;
    diagnostics.error(23, pos, "there is nothing for this to close");
    return true;
  };
  switch (stmt.kind) {
    case StmtKind::BlockIf: {
      OpenBlock block{kIf, -1, assembler.newLabel(""), assembler.newLabel(""), false, pos};
      openBlocks.push_back(block);
      if (stmt.condition) generateIf(*stmt.condition, block.elseLabel, pos);
      return;
    }
    case StmtKind::Else: {
      if (nothingToClose()) return;
      OpenBlock& top = openBlocks.back();
      if (top.kind != kIf || top.elseSeen) {
        diagnostics.error(25, pos, "ELSE without IF");
        return;
      }
      top.elseSeen = true;
      emitJump(top.endLabel, pos);
      assembler.defineLabel(top.elseLabel, pos);
      return;
    }
    case StmtKind::Endif: {
      if (nothingToClose()) return;
      if (openBlocks.back().kind != kIf) {
        diagnostics.error(25, pos, "ENDIF without IF");
        return;
      }
      const OpenBlock top = openBlocks.back();
      openBlocks.pop_back();
      if (!top.elseSeen) assembler.defineLabel(top.elseLabel, pos);
      assembler.defineLabel(top.endLabel, pos);
      return;
    }
    case StmtKind::Repeat:
    case StmtKind::Do: {
      OpenBlock block{stmt.kind == StmtKind::Repeat ? kRepeat : kDo, assembler.newLabel(""),
                      assembler.newLabel(""), -1, false, pos};
      openBlocks.push_back(block);
      assembler.defineLabel(block.startLabel, pos);
      return;
    }
    case StmtKind::Until: {
      if (nothingToClose()) return;
      if (openBlocks.back().kind != kRepeat) {
        diagnostics.error(23, pos, "UNTIL without REPEAT");
        return;
      }
      const OpenBlock top = openBlocks.back();
      openBlocks.pop_back();
      if (stmt.condition) generateIf(*stmt.condition, top.startLabel, pos);
      assembler.defineLabel(top.endLabel, pos);
      return;
    }
    case StmtKind::While: {
      OpenBlock block{kWhile, assembler.newLabel(""), assembler.newLabel(""), -1, false, pos};
      assembler.defineLabel(block.startLabel, pos);
      if (stmt.condition) generateIf(*stmt.condition, block.endLabel, pos);
      openBlocks.push_back(block);
      return;
    }
    case StmtKind::Wend:
    case StmtKind::Loop: {
      if (nothingToClose()) return;
      const bool wend = stmt.kind == StmtKind::Wend;
      if (openBlocks.back().kind != (wend ? kWhile : kDo)) {
        diagnostics.error(23, pos, wend ? "WEND without WHILE" : "LOOP without DO");
        return;
      }
      const OpenBlock top = openBlocks.back();
      openBlocks.pop_back();
      emitJump(top.startLabel, pos);
      assembler.defineLabel(top.endLabel, pos);
      return;
    }
    default: return;
  }
}

void CodeGenerator::generateExit(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  const size_t floor = openFors.empty() ? 0 : openFors.back().openBlocks;
  for (size_t i = openBlocks.size(); i-- > floor;) {
    if (openBlocks[i].kind == kIf) continue;
    emitJump(openBlocks[i].endLabel, pos);
    return;
  }
  if (openFors.empty() || openFors.back().varIndex < 0) {
    diagnostics.error(30, pos, "EXIT outside a loop");
    return;
  }
  OpenFor& loop = openFors.back();
  if (loop.exitLabel < 0) loop.exitLabel = assembler.newLabel("");
  emitVarPointer(variableSymbol(loop.varIndex), rt_var, pos);
  emitOperation(rt_op_exit_for, pos);
  emitWord(AsmExpr::of(loop.exitLabel), pos);
}

void CodeGenerator::generateFor(const Stmt& stmt) {
  if (stmt.loopVariable < 0 || !stmt.forStart || !stmt.forLimit) return;
  const SourcePos& pos = stmt.pos;
  const int var = stmt.loopVariable;
  const int32_t label = variableSymbol(var);
  generateNumericExpr(*stmt.forStart);
  emitStoreFr0(label, pos);
  if (wholeNumbers.binaryLoopVariables.count(var) && slotOf(var) != 255) {
    emitOperation(rt_op_lv_for, pos);
    emitByte(slotOf(var), pos);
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
  if (hasStarF) {
    exitLabel = assembler.newLabel("");
    emitOperation(rt_op_for_f, pos);
    emitWord(AsmExpr::of(exitLabel), pos);
  } else {
    emitOperation(rt_for_begin, pos);
  }
  openFors.push_back({var, pos, exitLabel, openBlocks.size()});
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
  if (openFors.empty()) {
    if (!options.quirks) {
      diagnostics.quirkError(13, pos, "NEXT without FOR");
      return;
    }
    diagnostics.warning(230, pos, "NEXT without FOR");
    emitLooseNext();
    return;
  }
  const OpenFor top = openFors.back();
  if (named < 0 || named == top.varIndex) {
    openFors.pop_back();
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
  if (declareName(stmt.name, "PROC ", stmt.pos))
    assembler.defineLabel(procSymbol(stmt.name), stmt.pos);
  procs.push_back({stmt.name, stmt.pos, false});
}

void CodeGenerator::generateEndProc(const Stmt& stmt) {
  if (procs.empty()) {
    if (!options.quirks)
      diagnostics.quirkError(26, stmt.pos, "ENDPROC without PROC");
    else
      diagnostics.warning(230, stmt.pos,
                          "ENDPROC without PROC; it will fail when it is reached");
  } else {
    procs.back().closed = true;
  }
  emitOperation(rt_op_return, stmt.pos);
}

void CodeGenerator::generateExec(const Stmt& stmt) {
  referencedNames.emplace(stmt.name, stmt.pos);
  emitOperation(rt_op_gosub, stmt.pos);
  emitWord(AsmExpr::of(procSymbol(stmt.name)), stmt.pos);
}

}  // namespace kvl
