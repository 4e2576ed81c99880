// Whole numbers at -O2: which variables may hold a fraction, which
// expressions can be worked out as 24-bit whole numbers and within which
// bounds, which division questions the runtime can answer in binary, and
// which FOR variables are kept in binary. None of this is a promise about
// run time: the whole-number operations look at every value and fall back
// to floating point when it is not whole, so a wrong guess costs speed,
// never the result.

#include <algorithm>
#include <functional>

#include "codegen/code_generator.h"
#include "codegen/expression_predicates.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

constexpr int64_t kWholeLimit = 8388607;  // 24 bits, either way
constexpr uint16_t kByteDivisor = 256;

// Whether the number has no digit after the point (0 is whole).
bool isWholeNumber(const AtariFloat& f) {
  if (f[0] == 0) return true;
  const int exponent = (f[0] & 0x7F) - 64;
  if (exponent < 0) return false;
  for (int i = exponent + 2; i <= 5; ++i)
    if (f[static_cast<size_t>(i)] != 0) return false;
  return true;
}

bool fits24(const WholeRange& r) { return r.low >= -kWholeLimit && r.high <= kWholeLimit; }

bool isFunction(const Expr& e, KeywordCode code) {
  return e.kind == ExprKind::Function && e.keyword == code;
}

const Expr* onlyArgument(const Expr& e) {
  return e.args.size() == 1 && e.args[0] ? e.args[0].get() : nullptr;
}

bool isBinarySymbol(const Expr& e, TokenSymbol symbol) {
  return e.kind == ExprKind::Binary && !e.wordOperator && e.symbol == symbol && e.left && e.right;
}

// Calls `visit` for every expression a statement holds (its own lists, IF
// bodies included when `bodies` is set), each from its top.
void forEachExpression(const Stmt& stmt, const std::function<void(const Expr&)>& visit) {
  auto one = [&](const std::unique_ptr<Expr>& e) {
    if (e) visit(*e);
  };
  for (const PrintItem& item : stmt.printItems) one(item.expr);
  for (const DimItem& item : stmt.dimItems) {
    one(item.size1);
    one(item.size2);
  }
  for (const auto& e : stmt.variables) one(e);
  for (const auto& e : stmt.onTargets) one(e);
  for (const auto& e : stmt.values) one(e);
  one(stmt.channel);
  one(stmt.target);
  one(stmt.value);
  one(stmt.prompt);
  one(stmt.jumpTarget);
  one(stmt.condition);
  one(stmt.address);
  one(stmt.forStart);
  one(stmt.forLimit);
  one(stmt.forStep);
  for (const auto& inner : stmt.body)
    if (inner) forEachExpression(*inner, visit);
}

void forEachStatement(const std::vector<std::unique_ptr<Stmt>>& statements,
                      const std::function<void(const Stmt&)>& visit) {
  for (const auto& stmt : statements) {
    if (!stmt) continue;
    visit(*stmt);
    forEachStatement(stmt->body, visit);
  }
}

}  // namespace

std::optional<WholeRange> CodeGenerator::integerRange(const Expr& e) const {
  if (e.isString) return std::nullopt;
  switch (e.kind) {
    case ExprKind::Number: {
      const std::optional<uint16_t> v = atariFloatToWord(e.value);
      if (!v) return std::nullopt;
      return WholeRange{*v, *v};
    }
    case ExprKind::Variable:
      if (options.optimizeLevel == 2 && isPlainNumericVariable(e) &&
          !wholeNumbers.fractionalVariables.count(e.varIndex))
        return WholeRange{-65535, 65535};
      return std::nullopt;
    case ExprKind::Unary: {
      if (e.wordOperator || !e.left) return std::nullopt;
      const std::optional<WholeRange> r = integerRange(*e.left);
      if (!r) return std::nullopt;
      if (e.symbol == TokenSymbol::Plus) return r;
      const WholeRange negated{-r->high, -r->low};
      if (!fits24(negated)) return std::nullopt;
      return negated;
    }
    case ExprKind::Binary: {
      if (e.wordOperator || !e.left || !e.right) return std::nullopt;
      if (e.symbol != TokenSymbol::Plus && e.symbol != TokenSymbol::Minus &&
          e.symbol != TokenSymbol::Star)
        return std::nullopt;
      const std::optional<WholeRange> a = integerRange(*e.left);
      const std::optional<WholeRange> b = integerRange(*e.right);
      if (!a || !b) return std::nullopt;
      WholeRange r;
      if (e.symbol == TokenSymbol::Plus) {
        r = {a->low + b->low, a->high + b->high};
      } else if (e.symbol == TokenSymbol::Minus) {
        r = {a->low - b->high, a->high - b->low};
      } else {
        const int64_t p[] = {a->low * b->low, a->low * b->high, a->high * b->low,
                             a->high * b->high};
        r = {*std::min_element(p, p + 4), *std::max_element(p, p + 4)};
      }
      if (!fits24(r)) return std::nullopt;
      return r;
    }
    case ExprKind::Function: {
      const Expr* arg = onlyArgument(e);
      if (!arg) return std::nullopt;
      if (e.keyword == KeywordCode::Asc && arg->isString) return WholeRange{0, 255};
      if (e.keyword == KeywordCode::Len && arg->isString) return WholeRange{0, 32767};
      if (e.keyword == KeywordCode::Peek && !arg->isString) return WholeRange{0, 255};
      if (e.keyword == KeywordCode::Dpeek && !arg->isString) return WholeRange{0, 65535};
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

void CodeGenerator::generateWholeExpr(const Expr& e) {
  const SourcePos& pos = e.pos;
  const bool o2 = options.optimizeLevel == 2;
  if (isNumberConstant(e)) {
    emitOperation(rt_ia_word, pos);
    emitWord(AsmExpr::number(*atariFloatToWord(e.value)), pos);
    return;
  }
  if (isPlainNumericVariable(e)) {
    const bool kept = isBinaryLoopVariable(e);
    emitOperation(kept ? rt_iv_lvar : rt_iv_var, pos);
    emitByte(symbols.slotOf(e.varIndex), pos);
    return;
  }
  if (e.kind == ExprKind::Unary) {
    generateWholeExpr(*e.left);
    if (e.symbol == TokenSymbol::Minus)
      emitOperation(mentionsVariable(e.left.get()) ? rt_iv_neg : rt_ia_neg, pos);
    return;
  }
  if (e.kind == ExprKind::Binary) {
    static const RuntimeEntry kWord[] = {rt_iv_addw, rt_iv_subw, rt_iv_mulw};
    static const RuntimeEntry kVar[] = {rt_iv_addv, rt_iv_subv, rt_iv_mulv};
    static const RuntimeEntry kLoopVar[] = {rt_iv_laddv, rt_iv_lsubv, rt_iv_lmulv};
    static const RuntimeEntry kIv[] = {rt_iv_add, rt_iv_sub, rt_iv_mul};
    static const RuntimeEntry kIa[] = {rt_ia_add, rt_ia_sub, rt_ia_mul};
    const int op = e.symbol == TokenSymbol::Plus ? 0 : e.symbol == TokenSymbol::Minus ? 1 : 2;
    if (o2 && isNumberConstant(*e.right)) {
      generateWholeExpr(*e.left);
      emitOperation(kWord[op], pos);
      emitWord(AsmExpr::number(*atariFloatToWord(e.right->value)), pos);
      return;
    }
    if (o2 && isPlainNumericVariable(*e.right)) {
      generateWholeExpr(*e.left);
      emitOperation(isBinaryLoopVariable(*e.right) ? kLoopVar[op] : kVar[op], pos);
      emitByte(symbols.slotOf(e.right->varIndex), pos);
      return;
    }
    generateWholeExpr(*e.left);
    emitOperation(rt_push, pos);
    generateWholeExpr(*e.right);
    emitOperation(rt_binop, pos);
    emitOperation(mentionsVariable(&e) ? kIv[op] : kIa[op], pos);
    return;
  }
  // PEEK, DPEEK, ASC, LEN.
  const Expr* arg = onlyArgument(e);
  if (isFunction(e, KeywordCode::Peek) || isFunction(e, KeywordCode::Dpeek)) {
    const bool ranged = integerRange(*arg).has_value();
    if (ranged) {
      generateWholeExpr(*arg);
    } else {
      generateNumericExpr(*arg);
      emitOperation(rt_ia_fpi, pos);
    }
    const bool peek = e.keyword == KeywordCode::Peek;
    if (ranged && mentionsVariable(arg))
      emitOperation(peek ? rt_iv_peek : rt_iv_dpeek, pos);
    else
      emitOperation(peek ? rt_ia_peek : rt_ia_dpeek, pos);
    return;
  }
  generateStringExpr(*arg);
  emitOperation(e.keyword == KeywordCode::Asc ? rt_ia_asc : rt_ia_len, pos);
}

bool CodeGenerator::mayHoldFraction(const Expr* e) const {
  if (!e || e->isString) return false;
  switch (e->kind) {
    case ExprKind::Number: return !isWholeNumber(e->value);
    case ExprKind::String: return false;
    case ExprKind::Variable:
      return isPlainNumericVariable(*e) && wholeNumbers.fractionalVariables.count(e->varIndex);
    case ExprKind::Unary: return !e->wordOperator && mayHoldFraction(e->left.get());
    case ExprKind::Binary:
      if (e->wordOperator || !e->left || !e->right) return false;
      if (e->symbol == TokenSymbol::Slash || e->symbol == TokenSymbol::Caret) return true;
      if (e->symbol == TokenSymbol::Plus || e->symbol == TokenSymbol::Minus ||
          e->symbol == TokenSymbol::Star)
        return mayHoldFraction(e->left.get()) || mayHoldFraction(e->right.get());
      return false;
    case ExprKind::Function:
      switch (e->keyword) {
        case KeywordCode::Atn:
        case KeywordCode::Cos:
        case KeywordCode::Sin:
        case KeywordCode::Rnd:
        case KeywordCode::Exp:
        case KeywordCode::Log:
        case KeywordCode::Clog:
        case KeywordCode::Sqr:
        case KeywordCode::Frac: return true;
        default: return false;
      }
  }
  return false;
}

void CodeGenerator::findFractionalVariables() {
  while (true) {
    std::map<int, bool> wholeAssignment;
    auto note = [&](int var, bool fraction) {
      auto [it, inserted] = wholeAssignment.emplace(var, false);
      (void)inserted;
      if (!fraction) it->second = true;
    };
    for (const BasicLine& line : program->lines)
      forEachStatement(line.statements, [&](const Stmt& s) {
        if (s.kind == StmtKind::Let && s.target && isPlainNumericVariable(*s.target))
          note(s.target->varIndex, mayHoldFraction(s.value.get()));
        if (s.kind == StmtKind::For && s.loopVariable >= 0)
          note(s.loopVariable,
               (s.forStart && mayHoldFraction(s.forStart.get())) || mayHoldFraction(s.forStep.get()));
      });
    bool joined = false;
    for (const auto& [var, whole] : wholeAssignment)
      if (!whole && wholeNumbers.fractionalVariables.insert(var).second) joined = true;
    if (!joined) return;
  }
}

// A FOR variable is kept in binary beside its six bytes, which NEXT keeps
// stepping as well (a use in floating point reads them and costs nothing
// more), so the copy costs an extra step of every NEXT of the program and
// pays at each use that reads it instead of turning the six bytes into a
// whole number: a subscript, an address, a position, a whole-number
// expression. One such use saves more than the step costs. Uses that go
// to the six bytes even where the variable is whole do not count: the
// value of POKE, two plain subscripts of an element, A$(I,I), the operands
// of a whole division.
namespace {

// For the loop variables' analysis: counts the reads of each plain numeric
// variable that take its whole-number copy, following how the generator
// works each value out, and notes a PEEK or DPEEK of 134 or 135, which
// reads where the variables' values are.
class CopyReads {
 public:
  explicit CopyReads(const CodeGenerator& generator) : generator_(generator) {}

  void statement(const Stmt& s);
  int count(int var) { return counts_[var]; }
  bool readsVariableTable() const { return readsTable_; }

 private:
  void read(const Expr& e) {
    if (isPlainNumericVariable(e)) ++counts_[e.varIndex];
  }
  const Expr* peekArgument(const Expr& e);
  void floating(const Expr& e);
  void floatingOne(const std::unique_ptr<Expr>& e) {
    if (e) floating(*e);
  }
  void element(const Expr& e);
  void place(const Expr* e, bool plainReadsCopy);
  void whole(const Expr& e);
  void functionArgument(const Expr& e, bool wholeWhereItCan);

  const CodeGenerator& generator_;
  std::map<int, int> counts_;
  bool readsTable_ = false;
};

// The argument of a PEEK or DPEEK; null for any other expression.
const Expr* CopyReads::peekArgument(const Expr& e) {
  if (!isFunction(e, KeywordCode::Peek) && !isFunction(e, KeywordCode::Dpeek)) return nullptr;
  const Expr* arg = onlyArgument(e);
  if (arg && isNumberConstant(*arg)) {
    const std::optional<uint16_t> a = atariFloatToWord(arg->value);
    if (a && (*a == 134 || *a == 135)) readsTable_ = true;
  }
  return arg;
}

// Worked out in floating point: its variables are read from their six
// bytes; the places inside it are worked out whole.
void CopyReads::floating(const Expr& e) {
  switch (e.kind) {
    case ExprKind::Variable: element(e); break;
    case ExprKind::Unary:
      if (e.left) floating(*e.left);
      break;
    case ExprKind::Binary:
      if (e.left) floating(*e.left);
      if (e.right) floating(*e.right);
      break;
    case ExprKind::Function: functionArgument(e, false); break;
    default: break;
  }
}

// A function's arguments in floating point, but PEEK's address into a
// place: whole where it has a range, where `wholeWhereItCan`, else through
// place().
void CopyReads::functionArgument(const Expr& e, bool wholeWhereItCan) {
  if (const Expr* arg = peekArgument(e)) {
    if (!wholeWhereItCan)
      place(arg, true);
    else if (generator_.integerRange(*arg))
      whole(*arg);
    else
      floating(*arg);
    return;
  }
  for (const auto& arg : e.args)
    if (arg) floating(*arg);
}

// The subscripts of an element or the positions of a substring.
void CopyReads::element(const Expr& e) {
  const Expr* first = argumentAt(e, 0);
  const Expr* second = argumentAt(e, 1);
  if (first && second && isPlainNumericVariable(*first) && isPlainNumericVariable(*second)) {
    const bool stringVariable = e.isString || e.varKind == VariableKind::String;
    if (!stringVariable || first->varIndex == second->varIndex) return;
  }
  for (const auto& arg : e.args) place(arg.get(), true);
}

// A value that goes into a runtime place: a plain variable from its copy
// (where `plainReadsCopy`), an expression with a range worked out whole,
// any other in floating point.
void CopyReads::place(const Expr* e, bool plainReadsCopy) {
  if (!e) return;
  if (isPlainNumericVariable(*e)) {
    if (plainReadsCopy) read(*e);
    return;
  }
  if (generator_.integerRange(*e))
    whole(*e);
  else
    floating(*e);
}

// Worked out whole, as generateWholeExpr works it out.
void CopyReads::whole(const Expr& e) {
  switch (e.kind) {
    case ExprKind::Variable: read(e); break;
    case ExprKind::Unary:
      if (e.left) whole(*e.left);
      break;
    case ExprKind::Binary:
      if (e.left) whole(*e.left);
      if (e.right) whole(*e.right);
      break;
    case ExprKind::Function: functionArgument(e, true); break;
    default: break;
  }
}

void CopyReads::statement(const Stmt& s) {
  for (const PrintItem& item : s.printItems) floatingOne(item.expr);
  for (const DimItem& item : s.dimItems) {
    floatingOne(item.size1);
    floatingOne(item.size2);
  }
  for (const auto& v : s.variables) floatingOne(v);
  for (const auto& v : s.onTargets) place(v.get(), true);
  for (const auto& v : s.values) place(v.get(), true);
  floatingOne(s.channel);
  floatingOne(s.target);
  floatingOne(s.prompt);
  floatingOne(s.jumpTarget);
  floatingOne(s.condition);
  floatingOne(s.forStart);
  floatingOne(s.forLimit);
  floatingOne(s.forStep);
  if (s.kind == StmtKind::Poke || s.kind == StmtKind::Dpoke) {
    place(s.address.get(), true);
    // POKE's value goes whole, but a plain variable from its bytes;
    // DPOKE's in floating point.
    if (s.kind == StmtKind::Poke && s.value && !isPlainNumericVariable(*s.value))
      place(s.value.get(), false);
    else
      floatingOne(s.value);
  } else {
    floatingOne(s.address);
    floatingOne(s.value);
  }
}

}  // namespace

void CodeGenerator::findLoopVariables() {
  if (program->readsNamePointers) return;
  std::set<int> candidates, assigned;
  CopyReads copyReads(*this);
  for (const BasicLine& line : program->lines)
    forEachStatement(line.statements, [&](const Stmt& s) {
      if (s.kind == StmtKind::For && s.loopVariable >= 0) candidates.insert(s.loopVariable);
      if (s.target && isPlainNumericVariable(*s.target)) assigned.insert(s.target->varIndex);
      for (const auto& v : s.variables)
        if (v && isPlainNumericVariable(*v)) assigned.insert(v->varIndex);
      copyReads.statement(s);
    });
  if (copyReads.readsVariableTable()) return;
  for (int var : candidates)
    if (!assigned.count(var) && !wholeNumbers.fractionalVariables.count(var) &&
        copyReads.count(var) > 0)
      wholeNumbers.binaryLoopVariables.insert(var);
}

namespace {

struct Quotient {
  int dividend = -1;
  int divisorVariable = -1;
  uint16_t divisorConstant = 0;
};

}  // namespace

std::optional<WholeDivision> CodeGenerator::matchWholeDivision(const Expr& e) const {
  if (options.optimizeLevel != 2 || divisionMatchingOff || e.isString || options.intMode)
    return std::nullopt;

  auto wholeVariable = [&](const Expr* x) {
    return x && isPlainNumericVariable(*x) && !wholeNumbers.fractionalVariables.count(x->varIndex);
  };
  auto divisor = [&](const Expr* y, Quotient& q) {
    if (!y) return false;
    if (wholeVariable(y)) {
      q.divisorVariable = y->varIndex;
      return true;
    }
    if (isNumberConstant(*y)) {
      const std::optional<uint16_t> v = atariFloatToWord(y->value);
      if (v && *v >= 1) {
        q.divisorVariable = -1;
        q.divisorConstant = *v;
        return true;
      }
    }
    return false;
  };
  // X / Y with a dividend and a divisor.
  auto division = [&](const Expr* d, Quotient& q) {
    if (!d || !isBinarySymbol(*d, TokenSymbol::Slash) || !wholeVariable(d->left.get()))
      return false;
    q.dividend = d->left->varIndex;
    return divisor(d->right.get(), q);
  };
  // INT(X/Y) or X DIV Y.
  auto quotientForm = [&](const Expr* x, Quotient& q) {
    if (!x) return false;
    if (isFunction(*x, KeywordCode::Int)) return division(onlyArgument(*x), q);
    if (x->kind == ExprKind::Binary && x->wordOperator && x->keyword == KeywordCode::Div &&
        wholeVariable(x->left.get())) {
      q.dividend = x->left->varIndex;
      return divisor(x->right.get(), q);
    }
    return false;
  };
  auto sameDivisor = [&](const Expr* y, const Quotient& q) {
    if (!y) return false;
    if (q.divisorVariable >= 0) return wholeVariable(y) && y->varIndex == q.divisorVariable;
    if (!isNumberConstant(*y)) return false;
    const std::optional<uint16_t> v = atariFloatToWord(y->value);
    return v && *v == q.divisorConstant;
  };
  // q*Y or Y*q, with q a quotient form; the quotient in `q`.
  auto product = [&](const Expr* p, Quotient& q) {
    if (!p || !isBinarySymbol(*p, TokenSymbol::Star)) return false;
    if (quotientForm(p->left.get(), q) && sameDivisor(p->right.get(), q)) return true;
    q = Quotient{};
    return quotientForm(p->right.get(), q) && sameDivisor(p->left.get(), q);
  };
  auto byteDivisorBlocked = [&](const Quotient& q) {
    return q.divisorVariable < 0 && q.divisorConstant == kByteDivisor &&
           !wholeNumbers.divisionQuestionsPresent;
  };
  auto result = [&](const Quotient& q, uint8_t question) {
    return WholeDivision{q.dividend, q.divisorVariable, q.divisorConstant, question};
  };

  Quotient q;
  if (quotientForm(&e, q)) {
    if (byteDivisorBlocked(q)) return std::nullopt;
    return result(q, 3);
  }
  q = Quotient{};
  if (e.kind == ExprKind::Binary && e.wordOperator && e.keyword == KeywordCode::Mod &&
      wholeVariable(e.left.get()) && divisor(e.right.get(), q)) {
    q.dividend = e.left->varIndex;
    if (byteDivisorBlocked(q)) return std::nullopt;
    return result(q, 2);
  }
  q = Quotient{};
  if (isBinarySymbol(e, TokenSymbol::Minus) && wholeVariable(e.left.get()) &&
      product(e.right.get(), q) && q.dividend == e.left->varIndex) {
    if (byteDivisorBlocked(q)) return std::nullopt;
    return result(q, 2);
  }
  if (e.kind == ExprKind::Binary && !e.wordOperator && e.left && e.right &&
      (e.symbol == TokenSymbol::Equal || e.symbol == TokenSymbol::NotEqual)) {
    const uint8_t question = e.symbol == TokenSymbol::Equal ? 0 : 1;
    for (int side = 0; side < 2; ++side) {
      const Expr* holder = side == 0 ? e.left.get() : e.right.get();
      const Expr* other = side == 0 ? e.right.get() : e.left.get();
      // X/Y = q
      Quotient d;
      Quotient quotient;
      if (division(holder, d) && quotientForm(other, quotient) && quotient.dividend == d.dividend &&
          quotient.divisorVariable == d.divisorVariable &&
          quotient.divisorConstant == d.divisorConstant) {
        if (byteDivisorBlocked(d)) return std::nullopt;
        return result(d, question);
      }
      // X = q*Y
      Quotient p;
      if (product(holder, p) && wholeVariable(other) && other->varIndex == p.dividend) {
        if (byteDivisorBlocked(p)) return std::nullopt;
        return result(p, question);
      }
    }
  }
  return std::nullopt;
}

void CodeGenerator::prescanWholeExprs() {
  std::function<bool(const Expr&)> scan = [&](const Expr& e) {
    if (matchWholeDivision(e)) return true;
    if (e.left && scan(*e.left)) return true;
    if (e.right && scan(*e.right)) return true;
    for (const auto& arg : e.args)
      if (arg && scan(*arg)) return true;
    return false;
  };
  for (const BasicLine& line : program->lines)
    for (const auto& stmt : line.statements) {
      if (!stmt) continue;
      bool found = false;
      forEachExpression(*stmt, [&](const Expr& e) {
        if (!found && scan(e)) found = true;
      });
      if (found) {
        wholeNumbers.divisionQuestionsPresent = true;
        return;
      }
    }
}

void CodeGenerator::emitWholeDivision(const Expr& e, const WholeDivision& division) {
  const SourcePos& pos = e.pos;
  const int32_t done = assembler.newLabel("");
  if (division.divisorVariable >= 0) {
    emitOperation(rt_op_whole, pos);
    emitByte(symbols.slotOf(division.divisorVariable), pos);
  } else {
    emitOperation(rt_op_wholek, pos);
    emitWord(AsmExpr::number(division.divisorConstant), pos);
  }
  emitByte(symbols.slotOf(division.dividend), pos);
  emitByte(division.question, pos);
  emitWord(AsmExpr::of(done), pos);
  divisionMatchingOff = true;
  generateNumericExpr(e);
  divisionMatchingOff = false;
  assembler.defineLabel(done, pos);
}

}  // namespace kvl
