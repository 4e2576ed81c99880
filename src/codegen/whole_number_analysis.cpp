// The whole-number analysis of -O2: the fractional variables, the division
// questions and the FOR variables kept in binary, in that order: each step
// asks the facts that the steps before it found.

#include "codegen/whole_number_analysis.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "basic/atari_float.h"
#include "codegen/expression_predicates.h"
#include "codegen/program_walk.h"

namespace kvl {

namespace {

// The entry of a variable in a table by variable index, grown to hold it.
template <typename T>
T& entryOf(std::vector<T>& table, int var) {
  const auto index = static_cast<size_t>(var);
  if (index >= table.size()) table.resize(index + 1, T{});
  return table[index];
}

// For the loop variables' analysis: counts the reads of each plain numeric
// variable that take its whole-number copy, following how the generator
// works each value out, and notes a PEEK or DPEEK of 134 or 135, which
// reads where the variables' values are.
class CopyReads {
 public:
  explicit CopyReads(const WholeNumberFacts& facts) : facts_(facts) {}

  void statement(const Stmt& s);
  int count(int var) { return entryOf(counts_, var); }
  bool readsVariableTable() const { return readsTable_; }

 private:
  void read(const Expr& e) {
    if (isPlainNumericVariable(e)) ++entryOf(counts_, e.varIndex);
  }
  const Expr* peekArgument(const Expr& e);
  void floating(const Expr& e);
  void floatingOne(const ExprPtr& e) {
    if (e) floating(*e);
  }
  void element(const Expr& e);
  void place(const Expr* e, bool plainReadsCopy);
  void whole(const Expr& e);
  void functionArgument(const Expr& e, bool wholeWhereItCan);

  const WholeNumberFacts& facts_;
  std::vector<int> counts_;  // by variable index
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
    else if (facts_.integerRange(*arg))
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
  if (facts_.integerRange(*e))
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
  for (const PrintItem& item : s.printItems) {
    floatingOne(item.expr);
    floatingOne(item.channel);
  }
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

WholeNumberFacts WholeNumberAnalysis::run() const {
  WholeNumberFacts facts(options_);
  if (options_.optimizeLevel != 2 || options_.intMode) return facts;
  findFractionalVariables(facts);
  findDivisionQuestions(facts);
  if (!options_.romFp) findLoopVariables(facts);
  return facts;
}

void WholeNumberAnalysis::findFractionalVariables(WholeNumberFacts& facts) const {
  // Per variable index: assigned at all, and assigned a whole value once.
  enum Assigned : uint8_t { kNotAssigned, kOnlyFractions, kWholeOnce };
  std::vector<Assigned> assignments;
  while (true) {
    assignments.assign(program_.variables.size(), kNotAssigned);
    auto note = [&](int var, bool fraction) {
      Assigned& assigned = entryOf(assignments, var);
      if (!fraction)
        assigned = kWholeOnce;
      else if (assigned == kNotAssigned)
        assigned = kOnlyFractions;
    };
    for (const BasicLine& line : program_.lines)
      forEachLiveStatement(line.statements, [&](const Stmt& s) {
        if (s.kind == StmtKind::Let && s.target && isPlainNumericVariable(*s.target))
          note(s.target->varIndex, facts.mayHoldFraction(s.value.get()));
        if (s.kind == StmtKind::For && s.loopVariable >= 0)
          note(s.loopVariable, (s.forStart && facts.mayHoldFraction(s.forStart.get())) ||
                                   facts.mayHoldFraction(s.forStep.get()));
      });
    bool joined = false;
    for (size_t var = 0; var < assignments.size(); ++var)
      if (assignments[var] == kOnlyFractions &&
          facts.fractionalVariables_.insert(static_cast<int>(var)).second)
        joined = true;
    if (!joined) return;
  }
}

namespace {

// Whether the expression or a part of it asks a division question.
bool asksDivisionQuestion(const WholeNumberFacts& facts, const Expr& e) {
  if (facts.matchWholeDivision(e)) return true;
  if (e.left && asksDivisionQuestion(facts, *e.left)) return true;
  if (e.right && asksDivisionQuestion(facts, *e.right)) return true;
  for (const auto& arg : e.args)
    if (arg && asksDivisionQuestion(facts, *arg)) return true;
  return false;
}

}  // namespace

void WholeNumberAnalysis::findDivisionQuestions(WholeNumberFacts& facts) const {
  for (const BasicLine& line : program_.lines)
    for (const auto& stmt : line.statements) {
      if (!stmt) continue;
      bool found = false;
      forEachExpression(*stmt, [&](const Expr& e) {
        if (!found && asksDivisionQuestion(facts, e)) found = true;
      });
      if (found) {
        facts.divisionQuestionsPresent_ = true;
        return;
      }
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
void WholeNumberAnalysis::findLoopVariables(WholeNumberFacts& facts) const {
  if (program_.readsNamePointers) return;
  std::vector<bool> candidates, assigned;  // by variable index
  auto flag = [](std::vector<bool>& flags, int var) {
    const auto index = static_cast<size_t>(var);
    if (index >= flags.size()) flags.resize(index + 1, false);
    flags[index] = true;
  };
  CopyReads copyReads(facts);
  for (const BasicLine& line : program_.lines)
    forEachLiveStatement(line.statements, [&](const Stmt& s) {
      if (s.kind == StmtKind::For && s.loopVariable >= 0) flag(candidates, s.loopVariable);
      if (s.target && isPlainNumericVariable(*s.target)) flag(assigned, s.target->varIndex);
      for (const auto& v : s.variables)
        if (v && isPlainNumericVariable(*v)) flag(assigned, v->varIndex);
      copyReads.statement(s);
    });
  if (copyReads.readsVariableTable()) return;
  for (size_t index = 0; index < candidates.size(); ++index) {
    const int var = static_cast<int>(index);
    const bool assignedElsewhere = index < assigned.size() && assigned[index];
    if (candidates[index] && !assignedElsewhere && !facts.isFractional(var) &&
        copyReads.count(var) > 0)
      facts.binaryLoopVariables_.insert(var);
  }
}

}  // namespace kvl
