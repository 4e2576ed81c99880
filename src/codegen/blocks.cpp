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
using JumpsAhead = ControlFlow::JumpsAhead;

const AtariFloat kOne{{0x40, 0x01, 0, 0, 0, 0}};

// The runtime's byte for the kind of a loop on the GOSUB stack, which its
// operations carry.
RuntimeEntry loopKindOf(BlockKind kind) {
  return kind == BlockKind::Repeat ? LOOPREPEAT : kind == BlockKind::While ? LOOPWHILE : LOOPDO;
}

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
  generateThenStatements(stmt);
  assembler.defineLabel(after, stmt.pos);
}

void CodeGenerator::generateThenStatements(const Stmt& ifStmt) {
  generateStatements(ifStmt.body);
  generateTailLandings(ifStmt.tail);
}

// The tail after THEN <line> makes no code of its own. But the search of an
// EXIT or of a false WHILE goes through the text and may find its closing
// word there; it goes on behind that word, so that the rest of the line
// runs after all. Behind the word the program goes on to the next line,
// which is right while nothing after it in the line does anything; what
// does is not compiled.
void CodeGenerator::generateTailLandings(const std::vector<StmtPtr>& tail) {
  bool landed = false;
  bool restReported = false;
  forEachStatementInLineOrder(tail, [&](const Stmt& stmt) {
    const bool doesSomething = stmt.kind != StmtKind::Rem && stmt.kind != StmtKind::Data;
    if (landed && doesSomething && !restReported) {
      diagnostics.notCompiled(99, stmt.pos,
                              "an EXIT or a false WHILE goes on behind a closing word after THEN "
                              "and a line number, and runs the rest of the line from there; "
                              "Korvale does not compile that rest");
      restReported = true;
    }
    if (stmt.kind == StmtKind::Wend && defineWhileLeaving(stmt)) landed = true;
    if (const int32_t behind = exits.takeLabelBehind(stmt); behind >= 0) {
      assembler.defineLabel(behind, stmt.pos);
      landed = true;
    }
  });
}

void CodeGenerator::generateBlock(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  switch (stmt.kind) {
    case StmtKind::BlockIf: {
      ControlFlow::Block block{BlockKind::If, -1, assembler.newLabel(""), assembler.newLabel(""),
                               false, pos};
      if (stmt.condition) {
        generateIf(*stmt.condition, block.elseLabel, pos);
        ControlFlow::noteJumpAhead(block.jumpsAhead, block.elseLabel, currentLine());
      }
      flow.openBlock(block);
      return;
    }
    case StmtKind::Else: generateElse(stmt); return;
    case StmtKind::Endif: generateEndif(stmt); return;
    case StmtKind::Repeat:
    case StmtKind::Do: {
      const BlockKind kind = stmt.kind == StmtKind::Repeat ? BlockKind::Repeat : BlockKind::Do;
      ControlFlow::Block block{kind, assembler.newLabel(""), assembler.newLabel(""), -1, false,
                               pos};
      emitLoopEnter(block, pos);
      flow.openBlock(block);
      assembler.defineLabel(block.startLabel, pos);
      return;
    }
    case StmtKind::Until: {
      const std::optional<ControlFlow::Block> loop =
          closeLoop(stmt, BlockKind::Repeat, "UNTIL without REPEAT");
      if (!loop) return;
      if (loop->onGosubStack)
        generateUntilOnGosubStack(stmt, *loop);
      else if (stmt.condition)
        generateIf(*stmt.condition, loop->startLabel, pos);
      defineLoopEnd(*loop, pos);
      return;
    }
    case StmtKind::While: {
      ControlFlow::Block block{BlockKind::While, assembler.newLabel(""), assembler.newLabel(""),
                               -1, false, pos};
      emitLoopEnter(block, pos);
      assembler.defineLabel(block.startLabel, pos);
      // On the GOSUB stack a false condition goes first to where its entry
      // is taken off (whileLeaveLabel).
      const bool wendFollows = exits.wendOf(stmt) != nullptr;
      if (block.onGosubStack) block.leaveLabel = whileLeaveLabel(stmt);
      if (stmt.condition) {
        const int32_t whenFalse = block.onGosubStack ? block.leaveLabel : block.endLabel;
        generateIf(*stmt.condition, whenFalse, pos);
        // The WEND that follows defines the leave label, open or closed.
        if (!block.onGosubStack || !wendFollows)
          ControlFlow::noteJumpAhead(block.jumpsAhead, whenFalse, currentLine());
      }
      flow.openBlock(block);
      return;
    }
    case StmtKind::Wend:
    case StmtKind::Loop: {
      const bool wend = stmt.kind == StmtKind::Wend;
      const std::optional<ControlFlow::Block> loop =
          wend ? closeLoop(stmt, BlockKind::While, "WEND without WHILE")
               : closeLoop(stmt, BlockKind::Do, "LOOP without DO");
      // A sealed loop goes round straight, as where loops are not on the
      // stack.
      if (loop && loop->onGosubStack && !sealedLoops.closes(stmt))
        emitLoopOperation(rt_op_loop_back, loop->kind, pos);
      else if (loop)
        emitJump(loop->startLabel, pos);
      if (wend) defineWhileLeaving(stmt);
      if (loop) defineLoopEnd(*loop, pos);
      return;
    }
    default: return;
  }
}

// UNTIL, WEND and LOOP close the innermost loop, past the IFs of stray
// ELSEs (they wait for the next ENDIF of the text, wherever it stands); it
// must be of their kind. Gives the loop back, or none when it closes none.
//
// Turbo-BASIC XL checks the loop when the word runs, on its stack of loops
// (IF is not on it): --quirks closes a loop of the word's kind past an IF
// begun inside it, and compiles a word that closes none as the error the
// interpreter stops with there (loopEndClosingNone), with a warning.
std::optional<ControlFlow::Block> CodeGenerator::closeLoop(const Stmt& stmt, BlockKind kind,
                                                           const char* otherKind) {
  const std::optional<size_t> at = flow.innermostBesidesStrayElses();
  if (!at) {
    loopEndClosingNone(stmt, kind, "there is nothing for this to close");
    return std::nullopt;
  }
  if (flow.blockAt(*at).kind == kind) return flow.closeBlockAt(*at);
  const std::optional<size_t> loop = flow.innermostLoop();
  if (options.quirks && loop && flow.blockAt(*loop).kind == kind) {
    const char* word = ControlFlow::openingWord(kind);
    diagnostics.warning(230, stmt.pos,
                        std::string(otherKind) + "; it closes the " + word +
                            " begun before this IF, as in the interpreter");
    return flow.closeBlockAt(*loop);
  }
  loopEndClosingNone(stmt, kind, otherKind);
  return std::nullopt;
}

// An UNTIL, WEND or LOOP that closes no loop: without --quirks an error
// that --quirks takes; with it a warning, and the operation of the error
// Turbo-BASIC XL stops with there: 22 when a loop of another kind is open
// (rt_loop_nest), else the word's own unless a FOR loop or a GOSUB is open
// when it runs. Where the loops stand on the GOSUB stack the word looks at
// the top of it when it runs, as the interpreter's does
// (generateLoopEndByStack).
void CodeGenerator::loopEndClosingNone(const Stmt& stmt, BlockKind kind, const char* text) {
  if (!options.quirks) {
    diagnostics.quirkError(23, stmt.pos, text);
    return;
  }
  if (facts.loopsOnGosubStack) {
    diagnostics.warning(230, stmt.pos,
                        std::string(text) +
                            "; it works on the loop open when it is reached, as in the "
                            "interpreter");
    generateLoopEndByStack(stmt, kind);
    return;
  }
  diagnostics.warning(230, stmt.pos, std::string(text) + "; it will fail when it is reached");
  if (flow.innermostLoop()) {
    emitOperation(rt_loop_nest, stmt.pos);
    return;
  }
  emitOperation(kind == BlockKind::Repeat  ? rt_until_alone
                : kind == BlockKind::While ? rt_wend_alone
                                           : rt_loop_alone,
                stmt.pos);
}

// An UNTIL, WEND or LOOP of no loop of the text's, where the loops stand on
// the GOSUB stack: the operations that check the kind of the top entry
// when the word runs. A loop of the word's kind that a GOTO left open there
// goes round from its start or ends; anything else is the error the
// interpreter gives (22, or with nothing open 23, 24, 25).
void CodeGenerator::generateLoopEndByStack(const Stmt& stmt, BlockKind kind) {
  if (kind != BlockKind::Repeat) {
    emitLoopOperation(rt_op_loop_back, kind, stmt.pos);
    return;
  }
  ControlFlow::Block loop{kind, -1, assembler.newLabel(""), -1, false, stmt.pos};
  loop.onGosubStack = true;
  generateUntilOnGosubStack(stmt, loop);
  assembler.defineLabel(loop.endLabel, stmt.pos);
}

// Where a WHILE on the GOSUB stack goes when its condition is false: in
// front of the operation that takes its entry off, at the WEND that
// Turbo-BASIC XL's search finds (ExitTargets::wendOf), which need not be
// the WEND that closes the loop here; where no WEND follows, a label of its
// own that emitWhatIsLeftOpen defines, as the jump ahead it is.
int32_t CodeGenerator::whileLeaveLabel(const Stmt& whileStmt) {
  const Stmt* wend = exits.wendOf(whileStmt);
  return wend ? exits.leaveLabelAt(*wend, assembler) : assembler.newLabel("");
}

// At a WEND that a false WHILE goes on behind: the WHILE's leave label and
// the operation that takes its entry off, behind the WEND's own code, which
// never runs on into it. False where no WHILE goes on behind it.
bool CodeGenerator::defineWhileLeaving(const Stmt& wend) {
  const int32_t leave = exits.takeLeaveLabelAt(wend);
  if (leave < 0) return false;
  assembler.defineLabel(leave, wend.pos);
  emitLoopOperation(rt_op_loop_end, BlockKind::While, wend.pos);
  return true;
}

// The end of a loop its closing word has closed: the end label, and the
// labels of its jumps ahead. (A WHILE's leave label is the WEND's to
// define, defineWhileLeaving.)
void CodeGenerator::defineLoopEnd(const ControlFlow::Block& loop, const SourcePos& pos) {
  assembler.defineLabel(loop.endLabel, pos);
  for (const ControlFlow::JumpAhead& jump : loop.jumpsAhead)
    if (jump.label != loop.endLabel && jump.label != loop.leaveLabel)
      assembler.defineLabel(jump.label, pos);
}

// Defines here the labels of the jumps ahead but `definedApart`, which the
// caller defines itself.
void CodeGenerator::defineJumpsAhead(const JumpsAhead& jumps, int32_t definedApart,
                                     const SourcePos& pos) {
  for (const ControlFlow::JumpAhead& jump : jumps)
    if (jump.label != definedApart) assembler.defineLabel(jump.label, pos);
}

uint32_t CodeGenerator::currentLine() const {
  return lineStarts.empty() ? 0 : lineStarts.back().first;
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
  if (block.elseSeen && !acceptSecondElse(stmt)) return;
  if (*at + 1 != flow.blockCount() &&
      !acceptAcrossLoop(stmt, "it is the ELSE of the IF begun before this loop"))
    return;
  if (block.elseSeen) {
    // The ELSE before this one goes on after it: its jump comes here.
    const int32_t previousEnd = block.endLabel;
    block.endLabel = assembler.newLabel("");
    emitJump(block.endLabel, stmt.pos);
    assembler.defineLabel(previousEnd, stmt.pos);
  } else {
    block.elseSeen = true;
    emitJump(block.endLabel, stmt.pos);
    assembler.defineLabel(block.elseLabel, stmt.pos);
  }
  block.jumpsAhead = {{block.endLabel, currentLine()}};
}

// A second ELSE of an IF: Turbo-BASIC XL's ELSE goes on after the next
// ELSE or ENDIF of the text, so the ELSE before goes on after this one,
// which goes on after the ENDIF. --quirks compiles it so, with a warning;
// without, it is an error --quirks would take, and nothing is done.
bool CodeGenerator::acceptSecondElse(const Stmt& stmt) {
  if (!options.quirks) {
    diagnostics.quirkError(25, stmt.pos, "ELSE without IF");
    return false;
  }
  diagnostics.warning(230, stmt.pos,
                      "ELSE without IF; the ELSE before it goes on after it, as in the "
                      "interpreter");
  return true;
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

// A REPEAT, WHILE or DO begins, once before its first round. In a
// Turbo-BASIC XL program the loop stands on the GOSUB stack, as on the
// interpreter's one stack of loops and GOSUBs: rt_op_loop_enter puts its
// entry there (with where the loop starts, just behind it), and its UNTIL,
// WEND and LOOP find it on top, or error 22, and go round from the start
// it holds or take it off (those of a sealed loop go round straight,
// SealedLoops); EXIT takes off what it finds there.
void CodeGenerator::emitLoopEnter(ControlFlow::Block& block, const SourcePos& pos) {
  if (!facts.loopsOnGosubStack) return;
  block.onGosubStack = true;
  emitLoopOperation(rt_op_loop_enter, block.kind, pos);
}

// An operation of a loop on the GOSUB stack, with the byte of its kind.
void CodeGenerator::emitLoopOperation(RuntimeEntry operation, ControlFlow::BlockKind kind,
                                      const SourcePos& pos) {
  emitOperation(operation, pos);
  assembler.byte(AsmExpr::of(runtimeSymbol(loopKindOf(kind))), OperandPart::Whole, pos);
}

// UNTIL of a loop on the GOSUB stack: the condition first, as the
// interpreter has it; true ends the loop, false goes round again from the
// start its entry holds, or of a sealed loop straight from its start.
void CodeGenerator::generateUntilOnGosubStack(const Stmt& stmt, const ControlFlow::Block& loop) {
  const SourcePos& pos = stmt.pos;
  if (sealedLoops.closes(stmt)) {
    if (stmt.condition) generateIf(*stmt.condition, loop.startLabel, pos);
    emitLoopOperation(rt_op_loop_end, loop.kind, pos);
    return;
  }
  if (!stmt.condition) {
    emitLoopOperation(rt_op_loop_end, loop.kind, pos);
    return;
  }
  const int32_t again = assembler.newLabel("");
  generateIf(*stmt.condition, again, pos);
  emitLoopOperation(rt_op_loop_end, loop.kind, pos);
  emitJump(loop.endLabel, pos);
  assembler.defineLabel(again, pos);
  emitLoopOperation(rt_op_loop_back, loop.kind, pos);
}

// RETURN and ENDPROC: where loops stand on the GOSUB stack, those the
// subroutine leaves go with it (kvl_return, defineGosubStackVariants).
void CodeGenerator::emitReturn(const SourcePos& pos) { emitOperation(kvl_return, pos); }

// The interpreter's ELSE goes on after the ENDIF that follows it, IF or no
// IF: an ELSE that closes none opens an IF of its own whose ELSE has been
// seen, and jumps to its end, which that ENDIF defines.
void CodeGenerator::generateStrayElse(const Stmt& stmt) {
  reportStrayIfWord(stmt, "it goes on after the ENDIF that follows");
  ControlFlow::Block block{BlockKind::If, -1, assembler.newLabel(""), -1, true, stmt.pos};
  block.strayElse = true;
  block.jumpsAhead = {{block.endLabel, currentLine()}};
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

// EXIT leaves a loop the text has open around it: one of its blocks inside
// the innermost FOR, else that FOR. The code is the same either way, for
// Turbo-BASIC XL looks at its stack when the EXIT runs (emitExit).
void CodeGenerator::generateExit(const Stmt& stmt) {
  if (!flow.innermostBlockLoopInsideFor()) {
    const ControlFlow::ForLoop* loop = flow.innermostFor();
    if (!loop && !acceptExitOutsideLoop(stmt)) return;
    if (loop && loop->varIndex < 0) {
      diagnostics.unrelatedError(30, stmt.pos, "EXIT outside a loop");
      return;
    }
  }
  emitExit(stmt);
}

// EXIT with no loop open: Turbo-BASIC XL fails when it gets there, unless a
// GOTO came there from inside a loop (error 26 with nothing open, else 22
// where no closing word of what stands on top follows), which --quirks
// compiles with a warning: true. In a PROC's body EXIT leaves the PROC
// instead, on after its ENDPROC, which is not compiled: an error with or
// without --quirks.
bool CodeGenerator::acceptExitOutsideLoop(const Stmt& stmt) {
  const char* const text = "EXIT outside a loop";
  if (flow.inProcBody()) {
    diagnostics.unrelatedError(30, stmt.pos, text);
    return false;
  }
  if (!options.quirks) {
    diagnostics.quirkError(30, stmt.pos, text);
    return false;
  }
  diagnostics.warning(230, stmt.pos, std::string(text) + "; it will fail when it is reached");
  return true;
}

// EXIT as the interpreter runs it: rt_op_exit takes off what stands on top
// of the one stack of loops and GOSUBs and goes on behind the closing word
// of its kind that follows (ExitTargets): a word for a FOR loop's NEXT and,
// where the loops stand on the GOSUB stack, for REPEAT's, WHILE's and DO's;
// 0 for a kind whose closing word never comes.
void CodeGenerator::emitExit(const Stmt& stmt) {
  emitOperation(rt_op_exit, stmt.pos);
  const size_t kinds = facts.loopsOnGosubStack ? kExitKinds : 1;
  for (size_t kind = 0; kind < kinds; ++kind) {
    const Stmt* closer = exits.closingWord(stmt, static_cast<ExitKind>(kind));
    emitWord(closer ? AsmExpr::of(exits.labelBehind(*closer, assembler)) : AsmExpr::number(0),
             stmt.pos);
  }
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
  if (exitLabel >= 0)
    ControlFlow::noteJumpAhead(flow.innermostFor()->jumpsAhead, exitLabel, currentLine());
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
    defineJumpsAhead(top.jumpsAhead, top.exitLabel, pos);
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
  if (names.declare(stmt, diagnostics))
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
  emitReturn(stmt.pos);
}

void CodeGenerator::generateExec(const Stmt& stmt) {
  if (!referToPlace(stmt.name, NamedPlaces::Kind::Proc, stmt.pos, "it is reached")) {
    emitOperation(rt_bad_exec, stmt.pos);
    return;
  }
  emitOperation(rt_op_gosub, stmt.pos);
  emitWord(AsmExpr::of(symbols.procSymbol(stmt.name)), stmt.pos);
}

}  // namespace kvl
