// A NOT right behind an operator in Turbo-BASIC XL with --quirks: what the
// interpreter loses is held back, replayed where it meets it again, and at
// the end of the expression kept multiplied by zero.

#include <gtest/gtest.h>

#include "parse_test_support.h"

namespace kvl {
namespace {

using test::dump;
using test::ParseRun;
using test::ParseSettings;

ParseSettings turboQuirks() {
  ParseSettings s;
  s.dialect = Dialect::TurboBasic;
  s.quirks = true;
  return s;
}

struct Case {
  const char* source;    // a whole line
  const char* tree;      // the dump of the value of its first statement
  std::string messages;  // every printed line, each followed by '\n'
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.source; }

// The expression a statement holds: PRINT's first item, LET's value, IF's
// condition.
const Expr* valueOf(const ParseRun& run) {
  if (run.program.lines.empty() || run.program.lines[0].statements.empty()) return nullptr;
  const Stmt& s = *run.program.lines[0].statements[0];
  if (!s.printItems.empty()) return s.printItems[0].expr.get();
  if (s.value) return s.value.get();
  return s.condition.get();
}

const std::string kLost =
    "warning KVL230: NOT behind an operator: what stood before it is lost, as in the interpreter\n";

std::string lostAt(int column) { return "prog.bas(1," + std::to_string(column) + "): " + kLost; }

class NotBehindOperator : public ::testing::TestWithParam<Case> {};

TEST_P(NotBehindOperator, TreeAndMessages) {
  const Case& c = GetParam();
  ParseRun run(c.source, turboQuirks());
  EXPECT_EQ(dump(valueOf(run)), c.tree);
  EXPECT_EQ(run.messages(), c.messages);
}

// Columns: "10 PRINT " puts the expression at column 10.
const std::string k14 = lostAt(14);
const std::string k15 = lostAt(15);
const std::string kTwo = lostAt(22) + lostAt(14);
// Turbo-BASIC XL refuses the line as it is entered: it stops with error 17.
const std::string kStringLost =
    "prog.bas(1,15): warning KVL230: a string cannot be used in an arithmetic expression; the "
    "interpreter keeps the line and stops with error 17 there\n";
const std::string kFirstSubscript =
    lostAt(16) +
    "prog.bas(1,16): error KVL099: NOT behind an operator in the first subscript: the "
    "interpreter works on what stands before it there\n";
const std::string kAfterString =
    lostAt(24) +
    "prog.bas(1,24): error KVL099: NOT behind an operator in the first argument that follows a "
    "string: the interpreter works on what stands before it there\n";

const Case kCases[] = {
    {"10 PRINT A + NOT B", "((NOT B) + (0 * (0 + A)))", k14},
    {"10 PRINT X = NOT Y", "((NOT Y) + (0 * (0 + X)))", k14},
    {"10 Z = NOT Y", "(NOT Y)", ""},
    {"10 PRINT A / NOT B", "((NOT B) + (0 * (0 / A)))", k14},
    {"10 PRINT A & NOT B", "((NOT B) + (0 * (0 & A)))", k14},
    {"10 PRINT A - NOT B", "((NOT B) + (0 * (0 + A)))", k14},
    {"10 PRINT A MOD NOT B", "((NOT B) + (0 * (0 MOD A)))", lostAt(16)},
    // A lost part that folds to a constant leaves nothing; one that does not
    // fold stays, a division by zero included.
    {"10 PRINT 5 + NOT B", "(NOT B)", k14},
    {"10 PRINT 0 / NOT B", "((NOT B) + (0 * (0 / 0)))", k14},
    {"10 PRINT -NOT B", "(NOT B)", lostAt(11)},
    {"10 PRINT X AND A + NOT B", "((X + A) AND (NOT B))", lostAt(20)},
    {"10 PRINT A + NOT B AND C", "(((NOT B) + (0 * (0 + A))) AND C)", k14},
    {"10 PRINT X * (A + NOT B)", "((X + A) * (NOT B))", lostAt(19)},
    {"10 PRINT A + NOT B + NOT C", "(((NOT (NOT C)) + (0 * (0 + A))) + (0 * (0 + B)))", kTwo},
    {"10 PRINT A + (NOT B)", "(A + (NOT B))", ""},
    // A minus held back applies to what the interpreter meets next.
    {"10 PRINT X AND -NOT B", "((-X) AND (NOT B))", lostAt(17)},
    {"10 PRINT A * -NOT B", "((NOT B) + (0 * (0 + (-A))))", lostAt(15)},
    // Between the operands of a list the operand before takes what was held.
    {"10 PRINT USR(1, A + NOT B)", "USR((1 + A),(NOT B))", lostAt(21)},
    {"10 PRINT C(1, X + NOT B)", "C((1 + X),(NOT B))", lostAt(19)},
    {"10 PRINT SIN(A + NOT B)", "(SIN((NOT B)) + (0 * (0 + A)))", lostAt(18)},
    {"10 PRINT C(A + NOT B)", "null", kFirstSubscript},
    {"10 PRINT INSTR(A$, X + NOT B)", "null", kAfterString},
    // A lost string is an arithmetic operand once it is finished, which
    // makes the line one the interpreter keeps with error 17.
    {"10 PRINT A$ + NOT B", "null", kStringLost},
    {"10 IF A + NOT B THEN 10", "((NOT B) + (0 * (0 + A)))", lostAt(11)},
};
INSTANTIATE_TEST_SUITE_P(Quirks, NotBehindOperator, ::testing::ValuesIn(kCases));

TEST(NotBehindOperatorRecord, IsEmptyAfterEveryExpression) {
  ParseRun run("10 PRINT A + NOT B;C(1, X + NOT Y):Z=W", turboQuirks());
  EXPECT_FALSE(run.parser->pending.active);
  EXPECT_FALSE(run.parser->pending.noReplay);
  EXPECT_TRUE(run.parser->pending.stack.empty());
  const Stmt& let = *run.program.lines[0].statements[1];
  EXPECT_EQ(dump(let.value), "W");
}

TEST(NotBehindOperatorRecord, OnlyTurboBasicWithQuirksHoldsAnythingBack) {
  ParseSettings atari;
  atari.quirks = true;
  ParseRun plain("10 PRINT A + NOT B", atari);
  EXPECT_EQ(plain.messages(), "");
  EXPECT_EQ(dump(plain.program.lines[0].statements[0]->printItems[0].expr), "(A + (NOT B))");

  ParseSettings turbo;
  turbo.dialect = Dialect::TurboBasic;
  ParseRun refused("10 PRINT A + NOT B", turbo);
  EXPECT_EQ(refused.messages(),
            "prog.bas(1,14): error KVL017: NOT behind an operator: Turbo-BASIC XL loses what stood "
            "before it (put the NOT in brackets, or --quirks to compile what it does)\n");
}

// The zero nodes that keep the lost operands carry no text, so that nothing
// downstream takes them for constants the program wrote.
TEST(NotBehindOperatorRecord, ZeroNodesHaveNoText) {
  ParseRun run("10 PRINT A + NOT B", turboQuirks());
  const Expr* e = valueOf(run);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->right, nullptr);
  const Expr* zero = e->right->left.get();
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->kind, ExprKind::Number);
  EXPECT_TRUE(zero->numberText.empty());
  EXPECT_EQ(zero->value, AtariFloat{});
  EXPECT_EQ(zero->pos.column, 14);
}

}  // namespace
}  // namespace kvl
