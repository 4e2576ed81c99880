#pragma once
// The whole-number analysis of -O2, run over the whole program before the
// generator writes its first operation: which variables may hold a
// fraction, whether the program asks a division question the runtime
// answers in binary, and which FOR variables are worth keeping in binary.
// It reads the parsed program and the options only, and hands its findings
// on as WholeNumberFacts, which the generator keeps and only reads.

#include "basic/parse_tree.h"
#include "codegen/whole_number_facts.h"
#include "support/options.h"

namespace kvl {

class WholeNumberAnalysis {
 public:
  WholeNumberAnalysis(const Program& program, const Options& options)
      : program_(program), options_(options) {}

  // The facts of the program: found at -O2 without --int (the FOR variables
  // not with --rom-fp), none otherwise.
  WholeNumberFacts run() const;

 private:
  // Every variable whose every assignment (LET or FOR) may give it a
  // fraction, also through variables found so, until no more join. One
  // whole assignment keeps a variable whole: a wrong guess costs speed.
  void findFractionalVariables(WholeNumberFacts& facts) const;
  // Whether any expression asks a division question.
  void findDivisionQuestions(WholeNumberFacts& facts) const;
  // The FOR variables that nothing else assigns and whose binary copy some
  // use reads.
  void findLoopVariables(WholeNumberFacts& facts) const;

  const Program& program_;
  const Options& options_;
};

}  // namespace kvl
