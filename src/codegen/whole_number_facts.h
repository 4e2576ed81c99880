#pragma once
// What the whole-number analysis of -O2 found out about a program, and the
// questions the generator asks of it while it writes the byte code: within
// which bounds an expression is a whole number, whether it may hold a
// fraction, which division question the runtime can answer in binary, and
// which FOR variables are kept in binary beside their six bytes.
// WholeNumberAnalysis (whole_number_analysis.h) makes it before the first
// operation; from then on it does not change. Where the analysis does not
// run (below -O2, with --int) it holds no facts and answers from the
// expressions alone.
//
// None of this is a promise about run time: the whole-number operations
// look at every value and fall back to floating point when it is not
// whole, so a wrong guess costs speed, never the result.

#include <cstdint>
#include <optional>
#include <set>

#include "basic/parse_tree.h"
#include "support/options.h"

namespace kvl {

// A whole-number range: the least and the greatest value.
struct WholeRange {
  int64_t low = 0;
  int64_t high = 0;
};

// A division question the runtime can answer in binary (rt_op_whole).
struct WholeDivision {
  int dividend = -1;                   // variable index
  int divisorVariable = -1;            // variable index, or -1 for a constant
  uint16_t divisorConstant = 0;
  uint8_t question = 0;                // 0 divides, 1 does not, 2 remainder, 3 quotient
};

class WholeNumberFacts {
 public:
  // No facts yet: every variable whole, no FOR variable kept in binary.
  explicit WholeNumberFacts(const Options& options);

  // The bounds of an expression that is worked out as a 24-bit whole
  // number: constants, plain variables that never hold a fraction (at
  // -O2), + - * of such within 24 bits, ASC, LEN, PEEK and DPEEK.
  std::optional<WholeRange> integerRange(const Expr& expr) const;
  // Whether the value may have a fraction: a fractional constant or
  // variable, / or ^, a function such as SIN or RND, or + - * of such.
  bool mayHoldFraction(const Expr* expr) const;
  // A plain numeric variable that the program never gives a fraction.
  bool isWholeVariable(const Expr* expr) const;
  // The division question an expression asks (INT(X/Y), X DIV Y, X MOD Y,
  // X-INT(X/Y)*Y, X/Y=INT(X/Y), X=INT(X/Y)*Y and their <>), at -O2
  // without --int; none for any other expression.
  std::optional<WholeDivision> matchWholeDivision(const Expr& expr) const;

  bool isFractional(int varIndex) const { return fractionalVariables_.count(varIndex) > 0; }
  // Whether the FOR variable is kept in binary beside its six bytes.
  bool keepsInBinary(int varIndex) const { return binaryLoopVariables_.count(varIndex) > 0; }
  bool anyKeptInBinary() const { return !binaryLoopVariables_.empty(); }
  const std::set<int>& binaryLoopVariables() const { return binaryLoopVariables_; }

 private:
  friend class WholeNumberAnalysis;

  bool variablesRanged_;     // -O2: whole variables have a range
  bool divisionsAnswered_;   // -O2 without --int: division questions are matched
  std::set<int> fractionalVariables_;      // variables that may hold a fraction
  std::set<int> binaryLoopVariables_;      // FOR variables kept in binary beside their bytes
  bool divisionQuestionsPresent_ = false;  // a division the runtime answers in binary
};

}  // namespace kvl
