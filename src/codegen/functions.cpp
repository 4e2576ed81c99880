// Numeric functions: each argument into FR0, the string place or a runtime
// zero-page place, then the function's operation. USR hands its values
// over one by one; INSTR places its texts so that the search sees the
// bytes the interpreter would have behind them.

#include <algorithm>
#include <string>

#include "codegen/code_generator.h"
#include "codegen/expression_predicates.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

// The limit counts the values after the address, so generateUsr accepts up to nine arguments, and
// the offsets it gives the values run from 0 to 14.
constexpr size_t kMaxUsrValues = 8;

}  // namespace

// Sorts the function words by the shape of their arguments; each helper below evaluates one shape
// and then emits the runtime operation. When a needed argument is missing, a helper emits nothing
// and reports nothing. IntGenerator::generateFunction also comes here for the words it has no
// operation for, and converts the result afterwards.
void CodeGenerator::generateFunction(const Expr& e) {
  const SourcePos& pos = e.pos;
  const Expr* first = argumentAt(e, 0);
  const bool turboDialect = options.dialect.value == Dialect::TurboBasic;

  auto stringArg = [&](RuntimeEntry routine) {
    if (!first) return;
    generateStringExpr(*first);
    emitOperation(routine, pos);
  };
  auto wholeArg = [&](RuntimeEntry routine) {
    if (!first) return;
    storeWhole(*first, rt_from);
    emitOperation(routine, pos);
  };
  auto numberArg = [&](RuntimeEntry routine) {
    if (!first) return;
    generateNumericExpr(*first);
    emitOperation(routine, pos);
  };
  // The operation is emitted with or without an argument, unlike in the other helpers, which emit
  // nothing when the argument is missing.
  auto optionalArg = [&](RuntimeEntry routine) {
    if (first) generateNumericExpr(*first);
    emitOperation(routine, pos);
  };
  // The first argument goes to rt_to and the second to rt_from. Both are handed over in one
  // assignArguments call; the null stands where a statement such as XPUT passes its string.
  auto twoArgs = [&](RuntimeEntry routine) {
    if (e.args.size() != 2 || !argumentAt(e, 0) || !argumentAt(e, 1)) return;
    assignArguments({{argumentAt(e, 0), rt_to}, {argumentAt(e, 1), rt_from}}, pos, nullptr);
    emitOperation(routine, pos);
  };
  // Stricter than wholeArg: a second argument makes this one emit nothing, where wholeArg would
  // use the first and ignore the rest.
  auto presentWholeArg = [&](RuntimeEntry routine) {
    if (e.args.size() != 1 || !first) return;
    storeWhole(*first, rt_from);
    emitOperation(routine, pos);
  };

  // RND, LOG, CLOG and SQR choose their routine by dialect here, at compile time; the other cases
  // name one operation for both dialects.
  switch (e.keyword) {
    case KeywordCode::Asc: stringArg(rt_asc); return;
    case KeywordCode::Val: stringArg(rt_val); return;
    case KeywordCode::Len: stringArg(rt_len_from_size); return;
    case KeywordCode::Adr: stringArg(rt_adr); return;
    case KeywordCode::Dec: stringArg(rt_dec); return;
    case KeywordCode::Peek: wholeArg(rt_peek); return;
    case KeywordCode::Dpeek: wholeArg(rt_dpeek); return;
    case KeywordCode::Paddle: wholeArg(rt_paddle); return;
    case KeywordCode::Stick: wholeArg(rt_stick); return;
    case KeywordCode::Ptrig: wholeArg(rt_ptrig); return;
    case KeywordCode::Strig: wholeArg(rt_strig); return;
    case KeywordCode::Rnd: optionalArg(turboDialect ? rt_rnd : rt_ab_rnd); return;
    case KeywordCode::Fre: optionalArg(rt_fre); return;
    case KeywordCode::Time: emitOperation(rt_time, pos); return;
    case KeywordCode::Err: emitOperation(rt_get_err, pos); return;
    case KeywordCode::Erl: emitOperation(rt_get_erl, pos); return;
    case KeywordCode::Xbanks: emitOperation(rt_xbanks, pos); return;
    case KeywordCode::Xpeek: twoArgs(rt_xpeek); return;
    case KeywordCode::Xdpeek: twoArgs(rt_xdpeek); return;
    case KeywordCode::Pmadr: presentWholeArg(rt_pm_adr); return;
    case KeywordCode::Pmx: presentWholeArg(rt_pm_getx); return;
    case KeywordCode::Pmy: presentWholeArg(rt_pm_gety); return;
    case KeywordCode::Pmhitpf: presentWholeArg(rt_pm_hitpf); return;
    case KeywordCode::Pmhitpm: presentWholeArg(rt_pm_hitpm); return;
    case KeywordCode::Pmhit: twoArgs(rt_pm_hit); return;
    case KeywordCode::Pmoverlap: twoArgs(rt_pm_overlap); return;
    case KeywordCode::Atn: numberArg(rt_atn); return;
    case KeywordCode::Cos: numberArg(rt_cos); return;
    case KeywordCode::Sin: numberArg(rt_sin); return;
    case KeywordCode::Exp: numberArg(rt_exp_op); return;
    case KeywordCode::Log: numberArg(turboDialect ? rt_log_op : rt_ab_log_op); return;
    case KeywordCode::Clog: numberArg(turboDialect ? rt_log10_op : rt_ab_log10_op); return;
    case KeywordCode::Sqr: numberArg(turboDialect ? rt_tb_sqr_op : rt_ab_sqr_op); return;
    case KeywordCode::Sgn: numberArg(rt_sgn); return;
    case KeywordCode::Abs: numberArg(rt_abs); return;
    case KeywordCode::Int: numberArg(rt_int); return;
    case KeywordCode::Rand: numberArg(rt_rand); return;
    case KeywordCode::Trunc: numberArg(rt_trunc); return;
    case KeywordCode::Frac: numberArg(rt_frac); return;
    case KeywordCode::Usr: generateUsr(e); return;
    case KeywordCode::Instr:
    case KeywordCode::Uinstr: generateInstr(e); return;
    // A word without a case is reported, so that it cannot drop out of the program unnoticed.
    default:
      diagnostics.notCompiled(99, pos, keywordName(e.keyword) + " is not implemented yet");
      return;
  }
}

// Argument 0 is the address and the rest are values. The values are computed from left to right
// and handed over one at a time; the address is computed after them, so whatever its expression
// does happens last.
void CodeGenerator::generateUsr(const Expr& e) {
  const SourcePos& pos = e.pos;
  if (e.args.empty()) return;
  // The extra 1 is the address: nine arguments pass, ten are refused before any code is emitted.
  if (e.args.size() > kMaxUsrValues + 1) {
    diagnostics.unrelatedError(
        40, pos,
        "USR takes at most " + std::to_string(kMaxUsrValues) + " values besides the address");
    return;
  }
  const size_t values = e.args.size() - 1;
  for (size_t i = 1; i <= values; ++i) {
    if (e.args[i]) generateNumericExpr(*e.args[i]);
    // The offset is set after the value is computed, because a USR nested inside that value sets
    // rt_index for itself. Each value takes two bytes: the first has offset 0, the third offset 4.
    emitOperation(rt_op_setbyte, pos);
    emitPlace(rt_index, pos);
    emitByte(static_cast<int>(2 * (i - 1)), pos);
    emitOperation(rt_usr_arg, pos);
  }
  if (e.args[0]) storeWhole(*e.args[0], rt_tmp16);
  // The count follows the address for the same reason: a USR inside the address expression sets
  // rt_usrn too. A USR with nothing but an address stores 0.
  emitOperation(rt_op_setbyte, pos);
  emitPlace(rt_usrn, pos);
  emitByte(static_cast<int>(values), pos);
  emitOperation(rt_usr, pos);
  emitOperation(rt_usr_finish, pos);
}

// Emits a string literal with one more byte behind it in memory that its length does not count.
// For "AB" the stored text has three bytes and the length operand is 2. The length is one byte,
// hence the cap at 255.
void CodeGenerator::emitLiteralWithFollower(const Expr& literal, uint8_t follower) {
  std::string text = literal.text;
  const size_t length = std::min<size_t>(text.size(), 255);
  text += static_cast<char>(follower);
  emitOperation(rt_op_str, literal.pos);
  emitWord(AsmExpr::of(symbols.textSymbol(text)), literal.pos);
  emitByte(static_cast<int>(length), literal.pos);
}

// The start position is computed first and pushed, then the needle, then the haystack; the routine
// at the end expects that order. A missing haystack or needle emits nothing, and a missing third
// argument counts as no start.
void CodeGenerator::generateInstr(const Expr& e) {
  const SourcePos& pos = e.pos;
  const Expr* haystack = argumentAt(e, 0);
  const Expr* needle = argumentAt(e, 1);
  const Expr* start = argumentAt(e, 2);
  if (e.args.size() < 2 || !haystack || !needle) return;
  const bool withStart = e.args.size() >= 3 && start;
  if (withStart) {
    generateNumericExpr(*start);
    emitOperation(rt_push, pos);
  }
  const bool needleLiteral = needle->kind == ExprKind::String;
  // Of the needles, an empty literal alone gets a chosen byte behind it, and which byte depends on
  // whether a start position follows.
  if (needleLiteral && needle->text.empty())
    emitLiteralWithFollower(*needle, withStart ? 0x3C : 0x2C);
  else
    generateStringExpr(*needle);
  // The needle has to outlive the making of the haystack, so the haystack is generated between
  // beginStringWait and endStringWait, which must get the value the first one returned.
  const std::optional<int> waiting = beginStringWait(*haystack, pos);
  const bool needleNotEmptyLiteral = needleLiteral && !needle->text.empty();
  // A literal of 254 bytes becomes 255 with its follower; longer ones take the ordinary way. So
  // does a haystack whose needle is a literal with characters in it.
  if (haystack->kind == ExprKind::String && haystack->text.size() < 255 && !needleNotEmptyLiteral)
    emitLiteralWithFollower(*haystack, 0x3C);
  else
    generateStringExpr(*haystack);
  endStringWait(waiting, pos);
  const bool uinstr = e.keyword == KeywordCode::Uinstr;
  if (withStart)
    emitOperation(uinstr ? rt_uinstr_from : rt_instr_from, pos);
  else
    emitOperation(uinstr ? rt_uinstr : rt_instr, pos);
}

}  // namespace kvl
