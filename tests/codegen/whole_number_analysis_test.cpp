// The whole-number analysis on small programs: which variables it finds
// fractional (also through other variables, and across lines in any
// order), which FOR variables it keeps in binary, and which expressions
// it takes for division questions the runtime answers in binary.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/parse_test_support.h"
#include "codegen/whole_number_analysis.h"

namespace kvl::test {
namespace {

Options levelTwo() {
  Options options;
  options.optimizeLevel = 2;
  return options;
}

// A program parsed (Turbo-BASIC XL, for DIV and MOD) and analysed.
struct Analysed {
  ParseRun parse;
  WholeNumberFacts facts;

  explicit Analysed(const std::string& source, const Options& options = levelTwo())
      : parse(source, turbo()), facts(WholeNumberAnalysis(parse.program, options).run()) {}

  std::string name(int var) const {
    return parse.program.variables[static_cast<size_t>(var)].name;
  }

  // The names of the variables a test picks, in table order.
  template <typename Test>
  std::string variables(Test test) const {
    std::string names;
    for (size_t i = 0; i < parse.program.variables.size(); ++i)
      if (test(static_cast<int>(i))) names += name(static_cast<int>(i));
    return names;
  }

  std::string fractional() const {
    return variables([&](int var) { return facts.isFractional(var); });
  }

  // The value of the last statement of the last line.
  const Expr& lastValue() const { return *parse.program.lines.back().statements.back()->value; }

  // The division question of the last value as "question dividend/divisor",
  // empty for none.
  std::string division() const {
    const std::optional<WholeDivision> d = facts.matchWholeDivision(lastValue());
    if (!d) return "";
    const std::string divisor = d->divisorVariable >= 0 ? name(d->divisorVariable)
                                                       : std::to_string(d->divisorConstant);
    return std::to_string(d->question) + " " + name(d->dividend) + "/" + divisor;
  }
};

TEST(WholeNumberAnalysis, FractionalVariables) {
  struct Case {
    const char* name;
    const char* source;
    const char* fractional;  // in table order
  };
  const std::vector<Case> cases = {
      {"whole values", "10 A=1:B=A+2*A:C=PEEK(1)\n", ""},
      {"a fraction", "10 A=0.5:B=1\n", "A"},
      {"through other variables", "10 A=0.5:B=A*2:C=B+1:D=C-C\n", "ABCD"},
      {"a later line's fraction", "10 B=A:C=B\n20 A=1/2\n", "BAC"},
      {"one whole assignment keeps it whole", "10 A=0.5:A=1:B=A\n", ""},
      {"functions and powers", "10 A=SIN(1):B=RND(0):C=2^2:D=ASC(\"A\"):E=-F\n", "ABC"},
      {"inside an IF", "10 IF 1 THEN A=0.25\n", "A"},
      {"a FOR with a fractional step", "10 FOR I=1 TO 2 STEP 0.5:NEXT I\n", "I"},
      {"a FOR from a fractional variable", "10 A=RND(0):FOR I=A TO 9:NEXT I\n", "AI"},
      {"a FOR to a fractional limit", "10 FOR I=1 TO 9.5:NEXT I\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Analysed a(c.source);
    ASSERT_EQ(a.parse.diagnostics->errors, 0) << a.parse.messages();
    EXPECT_EQ(a.fractional(), c.fractional);
  }
}

// The FOR variables kept in binary beside the reads that make it pay
// (generator_test.cpp): here what rules a loop variable out.
TEST(WholeNumberAnalysis, LoopVariablesKeptInBinary) {
  struct Case {
    const char* name;
    const char* source;
    const char* kept;
  };
  const std::vector<Case> cases = {
      {"a subscript", "10 DIM A(9):FOR I=1 TO 9:A(I)=0:NEXT I\n", "I"},
      {"assigned in the loop", "10 DIM A(9):FOR I=1 TO 9:A(I)=0:I=I+1:NEXT I\n", ""},
      {"read into", "10 DIM A(9):FOR I=1 TO 9:A(I)=0:READ I:NEXT I\n20 DATA 1\n", ""},
      {"a fractional step", "10 DIM A(9):FOR I=1 TO 9 STEP 0.5:A(I)=0:NEXT I\n", ""},
      {"the variable table peeked", "10 DIM A(9):FOR I=1 TO 9:A(I)=PEEK(134):NEXT I\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Analysed a(c.source);
    ASSERT_EQ(a.parse.diagnostics->errors, 0) << a.parse.messages();
    EXPECT_EQ(a.variables([&](int var) { return a.facts.keepsInBinary(var); }), c.kept);
    EXPECT_EQ(a.facts.anyKeptInBinary(), *c.kept != '\0');
  }
  Options romFp = levelTwo();
  romFp.romFp = true;
  EXPECT_FALSE(Analysed("10 DIM A(9):FOR I=1 TO 9:A(I)=0:NEXT I\n", romFp).facts.anyKeptInBinary());
}

// Questions: 0 divides, 1 does not, 2 remainder, 3 quotient. X and Y are
// whole, F is not.
TEST(WholeNumberAnalysis, DivisionQuestions) {
  struct Case {
    const char* value;
    const char* question;  // "question dividend/divisor", or empty
  };
  const std::vector<Case> cases = {
      {"INT(X/Y)", "3 X/Y"},
      {"INT(X/7)", "3 X/7"},
      {"X DIV Y", "3 X/Y"},
      {"X MOD 7", "2 X/7"},
      {"X-INT(X/Y)*Y", "2 X/Y"},
      {"X-Y*INT(X/Y)", "2 X/Y"},
      {"X-(X DIV 7)*7", "2 X/7"},
      {"(X/Y=INT(X/Y))", "0 X/Y"},
      {"(INT(X/Y)=X/Y)", "0 X/Y"},
      {"(X<>INT(X/Y)*Y)", "1 X/Y"},
      {"(Y*INT(X/Y)=X)", "0 X/Y"},
      {"INT(X/F)", ""},
      {"INT(F/Y)", ""},
      {"INT(X/0)", ""},
      {"X/Y", ""},
      {"X-INT(X/Y)*7", ""},
      {"Y-INT(X/Y)*Y", ""},
      {"(X/Y=INT(X/7))", ""},
      {"(X/Y<INT(X/Y))", ""},
      {"INT(X/256)", ""},  // the program's only question
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const Analysed a(std::string("10 X=7:Y=2:F=0.5:Z=") + c.value + "\n");
    ASSERT_EQ(a.parse.diagnostics->errors, 0) << a.parse.messages();
    EXPECT_EQ(a.division(), c.question);
  }
  EXPECT_EQ(Analysed("10 X=7:Y=2:A=X MOD Y:Z=INT(X/256)\n").division(), "3 X/256");
}

// Below -O2 there are no facts; with --int no division questions, while
// variables keep their ranges.
TEST(WholeNumberAnalysis, LevelsWithoutTheAnalysis) {
  const std::string source = "10 X=7:Y=2:F=0.5:Z=INT(X/Y)\n";
  Options levelOne = levelTwo();
  levelOne.optimizeLevel = 1;
  const Analysed one(source, levelOne);
  EXPECT_EQ(one.fractional(), "");
  EXPECT_EQ(one.division(), "");
  EXPECT_FALSE(one.facts.integerRange(*one.lastValue().args[0]->left).has_value());

  Options intMode = levelTwo();
  intMode.intMode = true;
  const Analysed whole(source, intMode);
  EXPECT_EQ(whole.fractional(), "");
  EXPECT_EQ(whole.division(), "");
  EXPECT_TRUE(whole.facts.integerRange(*whole.lastValue().args[0]->left).has_value());
}

}  // namespace
}  // namespace kvl::test
