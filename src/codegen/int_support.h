#pragma once
// Questions about expressions that need no generator state (the string
// comparisons, and for --int the folding of whole-number constants).

#include <cstdint>
#include <optional>
#include <string>

#include "basic/parse_tree.h"
#include "runtime/runtime_entries.h"

namespace kvl::intgen {

bool fits32(int64_t value);
// A number's text with a point or an exponent (not a $ or % number).
bool hasFloatText(const Expr& number);
// The whole value of a floating-point number of at most ten digits.
std::optional<int64_t> wholeOfFloat(const AtariFloat& value);
// A number literal's whole value: its digits, else its floating-point value.
std::optional<int64_t> foldNumber(const Expr& number);
// a op b for + - * / within 2^40; nothing for a division by nought.
std::optional<int64_t> foldArithmetic(TokenSymbol op, int64_t a, int64_t b);

bool holdsRnd(const Expr& e);
std::string keywordText(KeywordCode code);
bool isPlainStringVariable(const Expr& e);
bool isOneCharacter(const Expr& e);
// A$(i,i) with both subscripts the same simple expression.
bool isSameCharacter(const Expr& e);
std::optional<RuntimeEntry> stringComparisonRoutine(TokenSymbol symbol);
// The outcomes a comparison accepts: 1 less, 2 equal, 4 greater.
int comparisonMask(TokenSymbol symbol);
bool isDivision(const Expr& e);
// right is L/N*N or N*(L/N) with L the same as left.
bool isRemainderProduct(const Expr& left, const Expr& right);
// The exponent of a power of two, or -1.
int powerOfTwo(uint64_t value);
bool sameExpr(const Expr& a, const Expr& b);
// Numbers, plain variables, signs, and + - * between such.
bool isSimpleExpr(const Expr& e);

// X/N=INT(X/N), X=N*(X/N) and the like: whether N divides X.
struct DivisibilityForm {
  const Expr* dividend = nullptr;
  const Expr* divisor = nullptr;
};
std::optional<DivisibilityForm> matchDivisibility(const Expr& comparison);

}  // namespace kvl::intgen
