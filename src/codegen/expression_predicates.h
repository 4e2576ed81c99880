#pragma once
// Questions about the parse tree's expressions and statements that need
// nothing of the generator's state: which constant an expression is,
// whether it is a plain variable, a comparison or a simple condition, and
// the n-th argument or value of a node that may have fewer. Every part of
// the generator asks them here.

#include <cstddef>

#include "basic/parse_tree.h"

namespace kvl {

// A number written in the program (not a string).
inline bool isNumberConstant(const Expr& e) {
  return e.kind == ExprKind::Number && !e.isString;
}

// A number constant of value 0.
bool isConstantZero(const Expr& e);
// A number constant of value 2.
bool isConstantTwo(const Expr& e);
// A numeric variable without subscripts that has its slot.
bool isPlainNumericVariable(const Expr& e);
// A comparison of two values (=, <>, <, >, <=, >=).
bool isComparison(const Expr& e);
// A comparison of constants and plain variables, or AND / OR of such.
bool isSimpleCondition(const Expr& e);
// Whether a variable appears in the expression, through unary and binary
// operators only.
bool mentionsVariable(const Expr* e);

// Whether working the expression out makes a string wait for its partner
// in the runtime's rt_src2/rt_size2: somewhere in it a comparison of two
// strings, INSTR or UINSTR.
bool makesStringsWait(const Expr* e);

// A call of the function `code`.
inline bool isFunction(const Expr& e, KeywordCode code) {
  return e.kind == ExprKind::Function && e.keyword == code;
}

// The argument of a call of exactly one argument; null otherwise.
inline const Expr* onlyArgument(const Expr& e) {
  return e.args.size() == 1 && e.args[0] ? e.args[0].get() : nullptr;
}

// A binary operator written as a symbol (not AND, OR, DIV, MOD ...) with
// both operands.
inline bool isBinarySymbol(const Expr& e, TokenSymbol symbol) {
  return e.kind == ExprKind::Binary && !e.wordOperator && e.symbol == symbol && e.left && e.right;
}

// One of + - * / written as a symbol, with both operands.
inline bool isArithmetic(const Expr& e) {
  return e.kind == ExprKind::Binary && !e.wordOperator && e.left && e.right &&
         (e.symbol == TokenSymbol::Plus || e.symbol == TokenSymbol::Minus ||
          e.symbol == TokenSymbol::Star || e.symbol == TokenSymbol::Slash);
}

// The i-th argument of a call; null when it has fewer.
inline const Expr* argumentAt(const Expr& e, size_t i) {
  return i < e.args.size() ? e.args[i].get() : nullptr;
}

// The i-th value of a statement; null when it has fewer.
inline const Expr* valueAt(const Stmt& stmt, size_t i) {
  return i < stmt.values.size() ? stmt.values[i].get() : nullptr;
}

// The i-th variable of a statement; null when it has fewer.
inline const Expr* variableAt(const Stmt& stmt, size_t i) {
  return i < stmt.variables.size() ? stmt.variables[i].get() : nullptr;
}

}  // namespace kvl
