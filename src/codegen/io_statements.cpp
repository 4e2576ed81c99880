// The statements that talk to a channel: PRINT and LPRINT, OPEN, CLOSE,
// GET, PUT, XIO, STATUS, NOTE, POINT, BGET, BPUT, CLS, %PUT and %GET, and
// the extended-memory channel statements. A channel statement selects its
// channel first, puts its arguments into the runtime's places, calls its
// routines, and selects the editor again at the end.

#include "codegen/code_generator.h"
#include "codegen/expression_predicates.h"

namespace kvl {

using enum RuntimeEntry;

void CodeGenerator::emitChannel(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  if (!stmt.channel) {
    emitChannel0(pos);
    return;
  }
  storeWhole(*stmt.channel, rt_from);
  const bool anyChannel = turbo() || stmt.kind == StmtKind::Print ||
                          stmt.kind == StmtKind::Input || stmt.kind == StmtKind::Xprint;
  emitOperation(anyChannel ? rt_setchan : rt_setchan_nz, pos);
}

void CodeGenerator::generatePrint(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  const bool lprint = stmt.code == KeywordCode::Lprint;
  if (lprint)
    emitOperation(rt_lprint_open, pos);
  else if (stmt.channel)
    emitChannel(stmt);
  bool anyComma = false;
  for (const PrintItem& item : stmt.printItems)
    if (item.separator == 2) anyComma = true;
  if (anyComma) emitOperation(rt_print_start, pos);
  bool switched = false;
  for (const PrintItem& item : stmt.printItems) {
    if (item.channel) {
      // The column of the tab stops goes on counting on the new channel.
      storeWhole(*item.channel, rt_from);
      emitOperation(rt_setchan, item.channel->pos);
      switched = true;
    }
    if (item.expr) {
      const Expr& e = *item.expr;
      if (e.isString) {
        if (options.intMode)
          ints.generateStringExpr(e);
        else
          generateStringExpr(e);
        emitOperation(rt_print_src, e.pos);
      } else {
        generatePrintedNumber(e);
      }
    }
    if (item.separator == 2) emitOperation(rt_print_tab, pos);
  }
  if (stmt.printItems.empty() || stmt.printItems.back().separator == 0)
    emitOperation(rt_print_eol, pos);
  if (lprint)
    emitOperation(rt_lprint_close, pos);
  else if (stmt.channel || switched)
    emitChannel0(pos);
}

// One number of a PRINT: with --int a whole expression prints as a whole
// number, the rest through floating point.
void CodeGenerator::generatePrintedNumber(const Expr& e) {
  if (options.intMode && !ints.isFloatExpr(e)) {
    ints.generateExpr(e);
    emitOperation(rt_i_print, e.pos);
  } else if (options.intMode) {
    ints.generateFloatPart(e);
    emitOperation(rt_print_number, e.pos);
  } else {
    generateNumericExpr(e);
    emitOperation(rt_print_number, e.pos);
  }
}

void CodeGenerator::generateIo(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  switch (stmt.kind) {
    case StmtKind::Open: generateOpenOrXio(stmt, false); break;
    case StmtKind::Xio: generateOpenOrXio(stmt, true); break;
    case StmtKind::Close: generateClose(stmt); break;
    case StmtKind::Get: generateGet(stmt); break;
    case StmtKind::Put: generatePut(stmt); break;
    case StmtKind::Status: generateStatus(stmt); break;
    case StmtKind::Note: generateNote(stmt); break;
    case StmtKind::Point: generateChannelAndPlaces(stmt, 2, {rt_from, rt_to}, rt_point); break;
    case StmtKind::Bget: generateChannelAndPlaces(stmt, 2, {rt_src, rt_size}, rt_bget); break;
    case StmtKind::Bput: generateChannelAndPlaces(stmt, 2, {rt_src, rt_size}, rt_bput); break;
    case StmtKind::Xbget:
    case StmtKind::Xbput:
    case StmtKind::Xprint: generateBankTransfer(stmt); break;
    default: break;
  }
  emitChannel0(pos);
}

bool CodeGenerator::fileNameNeedsKeeping(const Expr* name) const {
  // A file name that is not simple enough to be worked out after the
  // numbers is worked out first and put aside.
  if (!name) return false;
  const bool simple = (name->kind == ExprKind::String && !texts.isFetched(name->text)) ||
                      (name->kind == ExprKind::Variable && name->args.empty());
  return !simple;
}

void CodeGenerator::generateOpenOrXio(const Stmt& stmt, bool xio) {
  const SourcePos& pos = stmt.pos;
  const Expr* name = stmt.target.get();
  if (stmt.values.size() < 2 || !name || (xio && !stmt.value)) return;
  const bool keep = fileNameNeedsKeeping(name);
  if (keep) {
    generateStringExpr(*name);
    emitOperation(rt_keep_string, pos);
  }
  // A channel worked out with the places (an element, a function, an
  // expression: #C(1) uses rt_from and rt_to) is selected before the
  // numbers, so that it cannot overwrite them; the selected channel lives
  // in rt_chan, which no number touches.
  const bool channelFirst = stmt.channel && stmt.channel->kind != ExprKind::Number &&
                            !isPlainNumericVariable(*stmt.channel);
  if (channelFirst) emitChannel(stmt);
  std::vector<PlaceAssignment> pairs;
  if (xio) pairs.push_back({stmt.value.get(), rt_tmp2});
  if (valueAt(stmt, 0)) pairs.push_back({valueAt(stmt, 0), rt_to});
  if (valueAt(stmt, 1)) pairs.push_back({valueAt(stmt, 1), rt_size2});
  assignArguments(pairs, pos, nullptr);
  if (!channelFirst) emitChannel(stmt);
  if (keep)
    emitOperation(rt_kept_string, pos);
  else
    generateStringExpr(*name);
  emitOperation(xio ? rt_xio : rt_open, pos);
}

void CodeGenerator::generateChannelAndPlaces(const Stmt& stmt, size_t needs,
                                             const std::vector<RuntimeEntry>& places,
                                             RuntimeEntry routine) {
  if (stmt.values.size() < needs) return;
  emitChannel(stmt);
  evaluateArguments(stmt, places);
  emitOperation(routine, stmt.pos);
}

void CodeGenerator::generateClose(const Stmt& stmt) {
  if (!stmt.channel) {
    emitOperation(rt_close_all, stmt.pos);
    return;
  }
  emitChannel(stmt);
  emitOperation(rt_close, stmt.pos);
}

void CodeGenerator::generateGet(const Stmt& stmt) {
  if (!variableAt(stmt, 0)) return;
  if (stmt.channel) {
    emitChannel(stmt);
    emitOperation(rt_get, stmt.pos);
  } else {
    emitOperation(rt_getkey, stmt.pos);
  }
  storeNumber(variableAt(stmt, 0), stmt.pos);
}

void CodeGenerator::generatePut(const Stmt& stmt) {
  if (stmt.values.empty()) return;
  emitChannel(stmt);
  for (const auto& v : stmt.values) {
    if (!v) continue;
    generateNumericExpr(*v);
    emitOperation(rt_put, stmt.pos);
  }
}

void CodeGenerator::generateStatus(const Stmt& stmt) {
  if (!variableAt(stmt, 0)) return;
  emitChannel(stmt);
  emitOperation(rt_status, stmt.pos);
  storeNumber(variableAt(stmt, 0), stmt.pos);
}

void CodeGenerator::generateNote(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  if (stmt.variables.size() < 2) return;
  emitChannel(stmt);
  emitOperation(rt_note, pos);
  const Expr* sector = variableAt(stmt, 0);
  if (sector && sector->varKind == VariableKind::Array) {
    // Finding the element's place uses rt_from and rt_to: the byte waits on
    // the stack while the sector is stored.
    emitOperation(rt_to_to_fp, pos);
    emitOperation(rt_push, pos);
    emitOperation(rt_from_to_fp, pos);
    storeNumber(sector, pos);
    emitOperation(rt_pop, pos);
  } else {
    emitOperation(rt_from_to_fp, pos);
    storeNumber(sector, pos);
    emitOperation(rt_to_to_fp, pos);
  }
  storeNumber(variableAt(stmt, 1), pos);
}

void CodeGenerator::generateBankTransfer(const Stmt& stmt) {
  if (stmt.values.size() < 3 || !valueAt(stmt, 0)) return;
  const bool print = stmt.kind == StmtKind::Xprint;
  emitChannel(stmt);
  evaluateArguments(stmt, {rt_to, print ? rt_src : rt_dst, print ? rt_from : rt_size});
  emitOperation(stmt.kind == StmtKind::Xbget   ? rt_xbget
                : stmt.kind == StmtKind::Xbput ? rt_xbput
                                               : rt_xprint,
                stmt.pos);
}

void CodeGenerator::generateCls(const Stmt& stmt) {
  if (!stmt.channel) {
    emitOperation(rt_cls, stmt.pos);
    return;
  }
  emitChannel(stmt);
  emitOperation(rt_cls_chan, stmt.pos);
  emitChannel0(stmt.pos);
}

void CodeGenerator::generatePercentPut(const Stmt& stmt) {
  const Expr* v = valueAt(stmt, 0);
  if (!v) v = stmt.value.get();
  if (!v) return;
  emitChannel(stmt);
  generateNumericExpr(*v);
  emitOperation(rt_pctput, stmt.pos);
  emitChannel0(stmt.pos);
}

void CodeGenerator::generatePercentGet(const Stmt& stmt) {
  const Expr* target = variableAt(stmt, 0);
  if (!target) return;
  emitChannel(stmt);
  emitOperation(rt_pctget, stmt.pos);
  storeNumber(target, stmt.pos);
  emitChannel0(stmt.pos);
}

}  // namespace kvl
