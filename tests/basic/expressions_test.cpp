// The expression parser: trees, precedence in both dialects, folding,
// types, functions, subscripts and the messages with their places.

#include <gtest/gtest.h>

#include "parse_test_support.h"

namespace kvl {
namespace {

using test::dump;
using test::ParseRun;
using test::ParseSettings;

constexpr Dialect kAtari = Dialect::AtariBasic;
constexpr Dialect kTurbo = Dialect::TurboBasic;

// Parses "10 PRINT <expr>" (the expression begins in column 10) and gives the
// first item's expression.
struct PrintedExpr {
  // Owns the program that expr points into, so expr must not be used once this object is gone.
  std::unique_ptr<ParseRun> run;
  const Expr* expr = nullptr;

  // Leaves expr null when the line holds no statement, when the statement has no print item, or
  // when the item has no expression; the tables show that last case as the tree "null".
  PrintedExpr(const std::string& text, Dialect dialect, bool quirks = false) {
    ParseSettings settings;
    settings.dialect = dialect;
    settings.quirks = quirks;
    // The prefix is nine characters long, which fixes the columns in the expected messages: in
    // A$+B$ the plus is the third character and is reported at column 12.
    run = std::make_unique<ParseRun>("10 PRINT " + text, settings);
    const auto& lines = run->program.lines;
    if (!lines.empty() && !lines[0].statements.empty()) {
      const Stmt& s = *lines[0].statements[0];
      if (!s.printItems.empty()) expr = s.printItems[0].expr.get();
    }
  }
};

struct TreeCase {
  Dialect dialect;
  const char* text;
  const char* tree;      // the dump of the first PRINT item ("null" for none)
  const char* messages;  // every printed line, each followed by '\n'
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TreeCase; without it a failing parameter would be printed as raw bytes.
void PrintTo(const TreeCase& c, std::ostream* os) {
  *os << (c.dialect == kTurbo ? "Turbo: " : "Atari: ") << c.text;
}

class ExpressionTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(ExpressionTree, DumpAndMessages) {
  const TreeCase& c = GetParam();
  PrintedExpr p(c.text, c.dialect);
  // Tree and messages are compared separately because an error does not have to cost the tree:
  // many rows with a type or count error still expect a dump.
  EXPECT_EQ(dump(p.expr), c.tree);
  EXPECT_EQ(p.run->messages(), c.messages);
}

// Folding needs two whole numbers and a whole result of at most nine digits. 1+2*3 folds from the
// inside, 2*3 to 6 and 1+6 to 7, while 7/2, 5/0 and 999999999+1 stay as operations. Powers and AND
// are left unfolded even between constants, yet their operands may be folded, as in A AND 1+1.
const TreeCase kFolding[] = {
    {kAtari, "1+2*3", "7", ""},
    {kAtari, "2^3", "(2 ^ 3)", ""},
    {kAtari, "A+2*3", "(A + 6)", ""},
    {kAtari, "7/2", "(7 / 2)", ""},
    {kAtari, "6/3", "2", ""},
    {kAtari, "5/0", "(5 / 0)", ""},
    {kAtari, "999999999+1", "(999999999 + 1)", ""},
    {kAtari, "-999999999-1", "(-999999999 - 1)", ""},
    {kAtari, "1.5+1", "(1.5 + 1)", ""},
    {kAtari, "1E10-1", "(1E+10 - 1)", ""},
    {kAtari, "-2*3", "-6", ""},
    {kAtari, "(1+2)*(3+4)", "21", ""},
    {kAtari, "A AND 1+1", "(A AND 2)", ""},
    {kAtari, "1 AND 1", "(1 AND 1)", ""},
};
INSTANTIATE_TEST_SUITE_P(Folding, ExpressionTree, ::testing::ValuesIn(kFolding));

// A minus before a number is taken into the number, so --5 ends as 5, but -0 keeps its minus as an
// operation. Before a variable both minuses stay in the tree, and a plus sign leaves no node. In
// -A^B^C the sign is applied first and the powers then group from the left.
const TreeCase kSigns[] = {
    {kAtari, "-5", "-5", ""},
    {kAtari, "--5", "5", ""},
    {kAtari, "-0", "(-0)", ""},
    {kAtari, "-A", "(-A)", ""},
    {kAtari, "+A", "A", ""},
    {kAtari, "-(A)", "(-A)", ""},
    {kAtari, "- -A", "(-(-A))", ""},
    // The sign binds tighter than the power: -2^2 is 4 in both interpreters.
    {kAtari, "-2^2", "(-2 ^ 2)", ""},
    {kTurbo, "-2^2", "(-2 ^ 2)", ""},
    {kAtari, "-A^2", "((-A) ^ 2)", ""},
    {kTurbo, "-A^B^C", "(((-A) ^ B) ^ C)", ""},
    {kAtari, "1-A^2", "(1 - (A ^ 2))", ""},
    {kAtari, "2^-A", "(2 ^ (-A))", ""},
};
INSTANTIATE_TEST_SUITE_P(Signs, ExpressionTree, ::testing::ValuesIn(kSigns));

// Operators of equal rank group from the left, so 2^3^2 means (2^3)^2, which is 64 and not 512,
// and A=B=C compares the result of A=B with C. EXOR binds tighter than + and looser than ^.
const TreeCase kPrecedence[] = {
    {kAtari, "A&B*C", "((A & B) * C)", ""},
    {kTurbo, "A!B/C", "((A ! B) / C)", ""},
    {kAtari, "A+B*C^D", "(A + (B * (C ^ D)))", ""},
    {kAtari, "2^3^2", "((2 ^ 3) ^ 2)", ""},
    {kAtari, "A-B-C", "((A - B) - C)", ""},
    {kAtari, "A OR B AND C", "(A OR (B AND C))", ""},
    {kAtari, "A<B AND C>=D", "((A < B) AND (C >= D))", ""},
    {kAtari, "A<>B+1", "(A <> (B + 1))", ""},
    {kAtari, "A=B=C", "((A = B) = C)", ""},
    {kTurbo, "A DIV B*C", "((A DIV B) * C)", ""},
    {kTurbo, "A MOD B+C", "((A MOD B) + C)", ""},
    {kTurbo, "A EXOR B*C", "((A EXOR B) * C)", ""},
    {kTurbo, "A+B EXOR C", "(A + (B EXOR C))", ""},
    {kTurbo, "A^B EXOR C", "((A ^ B) EXOR C)", ""},
};
INSTANTIATE_TEST_SUITE_P(Precedence, ExpressionTree, ::testing::ValuesIn(kPrecedence));

// NOT: looser than the comparisons and tighter than AND and OR in both
// dialects; in Atari BASIC it may also stand behind an operator, where it
// takes what follows up to AND or OR.
const TreeCase kNot[] = {
    {kAtari, "NOT A=B", "(NOT (A = B))", ""},
    {kTurbo, "NOT A=B", "(NOT (A = B))", ""},
    {kAtari, "NOT A+1", "(NOT (A + 1))", ""},
    {kTurbo, "NOT A+1", "(NOT (A + 1))", ""},
    {kAtari, "NOT A AND B", "((NOT A) AND B)", ""},
    {kTurbo, "NOT A AND B", "((NOT A) AND B)", ""},
    // Atari BASIC takes these; the compiler reads them on and does not
    // compile them.
    {kAtari, "NOT NOT A", "(NOT (NOT A))", "prog.bas(1,14): error KVL017: NOT cannot follow NOT\n"},
    {kTurbo, "NOT NOT A", "(NOT (NOT A))", ""},
    {kAtari, "-NOT A", "(-(NOT A))", "prog.bas(1,11): error KVL017: NOT cannot follow a minus\n"},
    {kAtari, "A+NOT B", "(A + (NOT B))", ""},
    {kAtari, "A+NOT B=C", "(A + (NOT (B = C)))", ""},
    {kTurbo, "A+NOT B", "null",
     "prog.bas(1,12): error KVL017: NOT behind an operator: Turbo-BASIC XL loses what stood "
     "before it (put the NOT in brackets, or --quirks to compile what it does)\n"},
    {kTurbo, "A+(NOT B)", "(A + (NOT B))", ""},
    {kAtari, "NOT A$", "(NOT A$)", "prog.bas(1,14): error KVL042: expected a number\n"},
    {kTurbo, "NOT A$", "(NOT A$)", "prog.bas(1,14): error KVL042: expected a number\n"},
    {kAtari, "NOTE", "(NOT E)",
     "prog.bas(1,10): warning KVL230: NOTE is read as NOT E here, as the interpreter reads it: a "
     "name that begins with NOT is one only where a value is stored\n"},
    {kTurbo, "NOTX1", "(NOT X1)",
     "prog.bas(1,10): warning KVL230: NOTX1 is read as NOT X1 here, as the interpreter reads it: "
     "a name that begins with NOT is one only where a value is stored\n"},
    {kAtari, "A*NOTB", "(A * (NOT B))",
     "prog.bas(1,12): warning KVL230: NOTB is read as NOT B here, as the interpreter reads it: a "
     "name that begins with NOT is one only where a value is stored\n"},
};
// NOT NOT A reports the second NOT, at 10 + 4 = column 14. The refused Atari BASIC forms keep
// their tree, while A+NOT B in Turbo-BASIC XL gives none. Where a name is split, as in NOTE, the
// warning points at the start of the whole word.
INSTANTIATE_TEST_SUITE_P(Not, ExpressionTree, ::testing::ValuesIn(kNot));

// Comparing two strings yields a number, which is why A$=B$=C$ fails at its second equals sign,
// column 15: a number meets C$ there. A$=-1 fails in another way, since no sign is accepted where
// the second string is read, so the message asks for a value and there is no tree.
const TreeCase kStrings[] = {
    {kAtari, "A$=B$", "(A$ = B$)", ""},
    {kAtari, "A$<\"X\"", "(A$ < \"X\")", ""},
    {kAtari, "A$=B$=C$", "((A$ = B$) = C$)",
     "prog.bas(1,15): error KVL042: cannot compare a string with a number\n"},
    {kAtari, "A$+B$", "(A$ + B$)",
     "prog.bas(1,12): error KVL042: a string cannot be used in an arithmetic expression\n"},
    {kAtari, "A$=-1", "null", "prog.bas(1,13): error KVL040: expected a value, found '-'\n"},
    {kAtari, "A$=1", "(A$ = 1)",
     "prog.bas(1,12): error KVL042: cannot compare a string with a number\n"},
    {kAtari, "1=A$", "(1 = A$)",
     "prog.bas(1,11): error KVL042: cannot compare a string with a number\n"},
    {kAtari, "A$ AND 1", "(A$ AND 1)",
     "prog.bas(1,13): error KVL042: a string cannot be used in an arithmetic expression\n"},
    {kAtari, "-A$", "(-A$)", "prog.bas(1,11): error KVL042: expected a number\n"},
    {kAtari, "A$(2,3)", "A$(2,3)", ""},
};
INSTANTIATE_TEST_SUITE_P(Strings, ExpressionTree, ::testing::ValuesIn(kStrings));

// A wrong count is reported at the function's name and a wrong type at the value itself: in
// INSTR(A$,B$,C$) the third value begins at column 22. SIN(1,2,3,4) keeps two values, the one
// allowed and the first too many, but the message still gives the full count of 4.
const TreeCase kFunctions[] = {
    {kAtari, "SIN(1,2)", "SIN(1,2)", "prog.bas(1,10): error KVL017: SIN takes 1 value(s), not 2\n"},
    {kTurbo, "INSTR(A$)", "INSTR(A$)",
     "prog.bas(1,10): error KVL017: INSTR takes 3 value(s), not 1\n"},
    {kAtari, "SIN", "null", "prog.bas(1,13): error KVL017: SIN needs a value in brackets\n"},
    {kAtari, "RND", "RND()", ""},
    {kAtari, "RND(0)", "RND(0)", ""},
    {kTurbo, "TIME", "TIME()", ""},
    {kTurbo, "TIME$", "TIME$()", ""},
    {kAtari, "USR(1,2,3,4,5,6,7,8,9)", "USR(1,2,3,4,5,6,7,8,9)", ""},
    {kAtari, "USR(1,2,3,4,5,6,7,8,9,10)", "USR(1,2,3,4,5,6,7,8,9,10)",
     "prog.bas(1,10): error KVL017: USR takes 9 value(s), not 10\n"},
    {kAtari, "USR()", "USR()", "prog.bas(1,10): error KVL017: USR takes 9 value(s), not 0\n"},
    // Values past the first one too many are counted and not kept.
    {kAtari, "SIN(1,2,3,4)", "SIN(1,2)",
     "prog.bas(1,10): error KVL017: SIN takes 1 value(s), not 4\n"},
    {kAtari, "ASC(1)", "ASC(1)", "prog.bas(1,14): error KVL042: expected a string\n"},
    {kAtari, "LEN(A$)+1", "(LEN(A$) + 1)", ""},
    {kAtari, "STR$(1)", "STR$(1)", ""},
    {kAtari, "CHR$(A$)", "CHR$(A$)", "prog.bas(1,15): error KVL042: expected a number\n"},
    {kTurbo, "INSTR(A$,B$,1)", "INSTR(A$,B$,1)", ""},
    {kTurbo, "UINSTR(A$,B$)", "UINSTR(A$,B$)", ""},
    {kTurbo, "INSTR(A$,B$,C$)", "INSTR(A$,B$,C$)",
     "prog.bas(1,22): error KVL042: expected a number\n"},
    {kAtari, "SIN(1", "SIN(1)", "prog.bas(1,15): error KVL041: expected ')'\n"},
    {kAtari, "SIN(", "null", "prog.bas(1,14): error KVL040: expected a value, found end of line\n"},
    {kAtari, "PEEK(1)+STICK(0)", "(PEEK(1) + STICK(0))", ""},
};
INSTANTIATE_TEST_SUITE_P(Functions, ExpressionTree, ::testing::ValuesIn(kFunctions));

// Turbo-BASIC XL reads a function's name without its brackets, and a NOT
// with no value after it, as a variable of that name where the word is
// followed, with no blank between, by the end of the line, ':', ';', '^'
// or a comparison. A function that takes no value stays the function.
const TreeCase kWordsReadAsVariables[] = {
    {kTurbo, "SIN", "SIN", ""},
    {kTurbo, "SIN^2", "(SIN ^ 2)", ""},
    {kTurbo, "1+SIN;", "(1 + SIN)", ""},
    {kTurbo, "-SIN<>1", "((-SIN) <> 1)", ""},
    {kTurbo, "CHR$", "CHR$", ""},
    {kTurbo, "NOT", "NOT", ""},
    {kTurbo, "NOT;1", "NOT", ""},
    {kTurbo, "1+NOT", "(1 + NOT)", ""},
    {kTurbo, "NOT=1", "(NOT = 1)", ""},
    {kTurbo, "RND+SIN", "(RND() + SIN)", ""},
    {kTurbo, "SIN^SIN+1", "null", "prog.bas(1,17): error KVL017: SIN needs a value in brackets\n"},
};
// The last row applies the rule twice: the first SIN stands before ^ and is a variable, the second
// stands before + and is a function without brackets, reported at column 17 where the bracket
// would be. For NOT;1 the dump covers just the first print item.
INSTANTIATE_TEST_SUITE_P(WordsReadAsVariables, ExpressionTree,
                         ::testing::ValuesIn(kWordsReadAsVariables));

// AND, OR, DIV, MOD, EXOR, TO, STEP and THEN where a value is read are a
// variable of that name: in Atari BASIC always, in Turbo-BASIC XL where the
// word is followed, with no blank between, by the end of the line, ':',
// ';', '^' or a comparison. The word after such a variable is read as
// after any operand.
const TreeCase kOperatorWordsReadAsVariables[] = {
    {kAtari, "AND", "AND", ""},
    {kAtari, "AND AND 1", "(AND AND 1)", ""},
    {kAtari, "1 OR OR", "(1 OR OR)", ""},
    {kAtari, "1+TO*2", "(1 + (TO * 2))", ""},
    {kAtari, "(STEP)", "STEP", ""},
    {kAtari, "-TO", "(-TO)", ""},
    {kAtari, "NOT THEN", "(NOT THEN)", ""},
    {kAtari, "INT(THEN)", "INT(THEN)", ""},
    {kAtari, "AND(1)", "AND(1)", ""},
    {kAtari, "AND ORB", "(AND OR B)", ""},
    {kAtari, "A ANDAND", "(A AND AND)", ""},
    {kAtari, "TO&STEP", "(TO & STEP)", ""},
    {kTurbo, "AND", "AND", ""},
    {kTurbo, "1+AND;", "(1 + AND)", ""},
    {kTurbo, "TO^2", "(TO ^ 2)", ""},
    {kTurbo, "STEP<>1", "(STEP <> 1)", ""},
    {kTurbo, "NOT THEN", "(NOT THEN)", ""},
    {kTurbo, "7 MOD MOD", "(7 MOD MOD)", ""},
    // The first item is the variable, the second Turbo-BASIC XL refuses.
    {kTurbo, "DIV;DIV EXOR EXOR", "DIV",
     "prog.bas(1,14): error KVL040: expected a value, found DIV\n"},
    {kTurbo, "AND;AND+1", "AND", "prog.bas(1,14): error KVL040: expected a value, found AND\n"},
    {kTurbo, "TO;(TO)", "TO", "prog.bas(1,14): error KVL040: expected a value, found TO\n"},
    {kTurbo, "AND;AND(1)", "AND", "prog.bas(1,14): error KVL040: expected a value, found AND\n"},
    {kTurbo, "AND;AND ", "AND", "prog.bas(1,14): error KVL040: expected a value, found AND\n"},
};
// A blank decides the last row: the second AND is followed by one and not directly by the end of
// the line, so it is not read as a variable. The first item's tree is kept although the second
// fails. In AND ORB the letters ORB are split into OR and B.
INSTANTIATE_TEST_SUITE_P(OperatorWordsReadAsVariables, ExpressionTree,
                         ::testing::ValuesIn(kOperatorWordsReadAsVariables));

// Values past the second subscript are still read up to the closing bracket, but at most three are
// kept: A(1,2,3,4,5) dumps as A(1,2,3). A missing bracket costs only a message, as in (1, whereas
// a missing value, as in A(, leaves no tree.
const TreeCase kVariables[] = {
    {kAtari, "A(1,2,3)", "A(1,2,3)",
     "prog.bas(1,10): error KVL009: an array has at most two subscripts\n"},
    {kAtari, "A$(1,2,3)", "A$(1,2,3)",
     "prog.bas(1,10): error KVL005: a substring is written A$(from) or A$(from,to)\n"},
    {kAtari, "A(1,2,3,4,5)", "A(1,2,3)",
     "prog.bas(1,10): error KVL009: an array has at most two subscripts\n"},
    {kAtari, "A(1", "A(1)", "prog.bas(1,13): error KVL041: expected ')'\n"},
    {kAtari, "A(", "null", "prog.bas(1,12): error KVL040: expected a value, found end of line\n"},
    {kAtari, "A(B$)", "A(B$)", "prog.bas(1,12): error KVL042: expected a number\n"},
    {kAtari, "A(I+1,J)", "A((I + 1),J)", ""},
    {kAtari, "(1", "1", "prog.bas(1,12): error KVL041: expected ')'\n"},
    {kTurbo, "THEN+1", "null", "prog.bas(1,10): error KVL040: expected a value, found THEN\n"},
    {kAtari, "*", "null", "prog.bas(1,10): error KVL040: expected a value, found '*'\n"},
};
INSTANTIATE_TEST_SUITE_P(Variables, ExpressionTree, ::testing::ValuesIn(kVariables));

TEST(ExpressionNodes, NumberTextFollowsTheSign) {
  struct Case {
    const char* text;
    const char* numberText;
    int column;
  };
  // A number written in the source keeps its text, with a minus joined to it; a number made by
  // folding has none. The column follows the operator that was folded away: 1+2 reports 11, the
  // place of the plus, and -(1+2) reports 10, that of the minus.
  const Case cases[] = {{"5", "5", 10}, {"-5", "-5", 10}, {"--5", "5", 10}, {"-(-5)", "5", 10},
                        {"1+2", "", 11}, {"-(1+2)", "", 10}, {"$1F", "$1F", 10}};
  for (const Case& c : cases) {
    PrintedExpr p(c.text, kTurbo);
    ASSERT_NE(p.expr, nullptr) << c.text;
    EXPECT_EQ(p.expr->kind, ExprKind::Number) << c.text;
    EXPECT_EQ(p.expr->numberText, c.numberText) << c.text;
    EXPECT_EQ(p.expr->pos.column, c.column) << c.text;
  }
}

TEST(ExpressionNodes, FieldsOfEachKind) {
  // A(1) fills columns 10 to 13, the plus is at 14 and NOT at 15. A binary node takes the position
  // of its operator, not of its left operand.
  PrintedExpr q("A(1)+NOT B", kAtari);
  ASSERT_NE(q.expr, nullptr);
  EXPECT_EQ(q.expr->kind, ExprKind::Binary);
  EXPECT_EQ(q.expr->symbol, TokenSymbol::Plus);
  // wordOperator tells which field names the operator: symbol for signs such as + and -, keyword
  // for words such as NOT and AND.
  EXPECT_FALSE(q.expr->wordOperator);
  EXPECT_EQ(q.expr->pos.column, 14);
  const Expr& a = *q.expr->left;
  EXPECT_EQ(a.kind, ExprKind::Variable);
  EXPECT_EQ(a.text, "A");
  EXPECT_EQ(a.varKind, VariableKind::Array);
  EXPECT_EQ(a.varIndex, 0);
  ASSERT_EQ(a.args.size(), 1u);
  const Expr& n = *q.expr->right;
  EXPECT_EQ(n.kind, ExprKind::Unary);
  EXPECT_TRUE(n.wordOperator);
  EXPECT_EQ(n.keyword, KeywordCode::Not);
  EXPECT_EQ(n.pos.column, 15);

  PrintedExpr s("A$", kAtari);
  ASSERT_NE(s.expr, nullptr);
  EXPECT_TRUE(s.expr->isString);
  EXPECT_EQ(s.expr->varKind, VariableKind::String);
  EXPECT_EQ(s.expr->text, "A$");

  PrintedExpr f("CHR$(65)", kAtari);
  ASSERT_NE(f.expr, nullptr);
  EXPECT_EQ(f.expr->kind, ExprKind::Function);
  EXPECT_EQ(f.expr->keyword, KeywordCode::ChrS);
  EXPECT_TRUE(f.expr->isString);

  PrintedExpr c("A$=B$", kAtari);
  ASSERT_NE(c.expr, nullptr);
  EXPECT_FALSE(c.expr->isString);  // a comparison of strings is a number

  PrintedExpr w("A AND B", kTurbo);
  ASSERT_NE(w.expr, nullptr);
  EXPECT_TRUE(w.expr->wordOperator);
  EXPECT_EQ(w.expr->keyword, KeywordCode::And);
  EXPECT_EQ(w.expr->pos.column, 12);

  PrintedExpr m("-A", kAtari);
  ASSERT_NE(m.expr, nullptr);
  EXPECT_EQ(m.expr->kind, ExprKind::Unary);
  EXPECT_EQ(m.expr->symbol, TokenSymbol::Minus);
  EXPECT_FALSE(m.expr->wordOperator);
}

TEST(ExpressionValues, ConstantValueAndNumberNodes) {
  NodePools nodes;
  auto num = [&](std::int64_t v) { return makeNumberNode(nodes, v, SourcePos{1, 1, 1}); };
  EXPECT_EQ(constantValue(*num(0)), 0);
  EXPECT_EQ(constantValue(*num(-42)), -42);
  EXPECT_EQ(constantValue(*num(999999999)), 999999999);
  // Whole constants are limited to nine digits either way; past that makeNumberNode returns null,
  // so a caller has to test the result before dereferencing it.
  EXPECT_EQ(num(1000000000), nullptr);
  EXPECT_EQ(num(-1000000000), nullptr);
  auto half = makeExpr(nodes);
  // 0.5 has no whole value, and 1E10 has one but beyond nine digits; constantValue returns an
  // empty optional for both rather than rounding or cutting off.
  half->value = parseAtariFloat("0.5")->value;
  EXPECT_FALSE(constantValue(*half).has_value());
  auto big = makeExpr(nodes);
  big->value = parseAtariFloat("1E10")->value;
  EXPECT_FALSE(constantValue(*big).has_value());
  auto str = makeExpr(nodes);
  str->kind = ExprKind::String;
  str->isString = true;
  EXPECT_FALSE(constantValue(*str).has_value());
}

TEST(ExpressionFlags, PeeksOfTheInterpretersPointers) {
  struct Case {
    Dialect dialect;
    const char* program;
    bool names;
    bool statement;
  };
  // PEEK reads one byte and DPEEK two, so DPEEK(137) reaches 138 and DPEEK(129) reaches 130.
  // PEEK(138) as the address of a POKE is exempt from the statement flag, but 130 in the same
  // place still sets the name flag, and a second PEEK(138) elsewhere in the line counts. 130+0 is
  // folded before the test, while PEEK(I) is no constant and sets nothing.
  const Case cases[] = {
      {kAtari, "10 POKE PEEK(138),1", false, false},
      {kAtari, "10 X=PEEK(138)", false, true},
      {kTurbo, "10 X=DPEEK(137)", false, true},
      {kAtari, "10 X=PEEK(139)", false, true},
      {kAtari, "10 X=PEEK(140)", false, false},
      {kAtari, "10 X=PEEK(I)", false, false},
      {kTurbo, "10 X=DPEEK(129)", true, false},
      {kAtari, "10 X=PEEK(129)", false, false},
      {kAtari, "10 X=PEEK(130)", true, false},
      {kAtari, "10 X=PEEK(133)", true, false},
      {kAtari, "10 X=PEEK(134)", false, false},
      {kAtari, "10 X=PEEK(130+0)", true, false},
      {kAtari, "10 POKE 1,PEEK(138)", false, true},
      {kAtari, "10 POKE PEEK(138),1:X=PEEK(138)", false, true},
      {kAtari, "10 POKE PEEK(130),1", true, false},
  };
  for (const Case& c : cases) {
    ParseSettings settings;
    settings.dialect = c.dialect;
    ParseRun run(c.program, settings);
    EXPECT_EQ(run.messages(), "") << c.program;
    EXPECT_EQ(run.program.readsNamePointers, c.names) << c.program;
    EXPECT_EQ(run.program.readsStatementPointer, c.statement) << c.program;
  }
}

// Pathological lines end with a clear error instead of exhausting the stack.
TEST(ExpressionLimits, NestingIsBounded) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string tooDeep =
      "error KVL014: nested too deeply: at most 100 levels of brackets, signs, NOT and IF ... "
      "THEN IF in a line\n";
  // The first NOT to follow a minus is at column 15, after nine characters of prefix and five of
  // "NOT -", and each further one is five columns on. With a count of 50 the last is at 15 + 5 *
  // 49 = 260.
  auto minusesBeforeNots = [](int count) {
    std::string messages;
    for (int i = 0; i < count; ++i)
      messages += "prog.bas(1," + std::to_string(15 + 5 * i) +
                  "): error KVL017: NOT cannot follow a minus\n";
    return messages;
  };
  struct Case {
    Dialect dialect;
    std::string program;
    std::string messages;
  };
  // The reported column is that of the 101st level: 10 + 100 = 110 for plain brackets, 10 + 4 *
  // 100 + 3 = 413 for SIN(, where the bracket counts and not the name, and 4 + 10 * 100 = 1004 for
  // the IF chain. Unclosed brackets after a reported limit add no message. Plus signs use up
  // levels though they leave no node, and 5000 additions of constants pass because they fold into
  // one number.
  const std::vector<Case> cases = {
      {kAtari, "10 PRINT " + repeat("(", 100) + "1" + repeat(")", 100), ""},
      {kAtari, "10 PRINT " + repeat("(", 101) + "1" + repeat(")", 101),
       "prog.bas(1,110): " + tooDeep},
      {kAtari, "10 PRINT " + repeat("-", 101) + "A", "prog.bas(1,110): " + tooDeep},
      {kAtari, "10 PRINT " + repeat("+", 5000) + "A", "prog.bas(1,110): " + tooDeep},
      {kTurbo, "10 PRINT " + repeat("NOT ", 101) + "A", "prog.bas(1,410): " + tooDeep},
      // Each minus before a NOT is an error of its own, up to the deepest
      // level.
      {kAtari, "10 PRINT " + repeat("NOT -", 60) + "A",
       minusesBeforeNots(50) + "prog.bas(1,260): " + tooDeep},
      {kAtari, "10 PRINT " + repeat("SIN(", 101) + "1", "prog.bas(1,413): " + tooDeep},
      {kAtari, "10 PRINT " + repeat("A(", 101) + "1", "prog.bas(1,211): " + tooDeep},
      {kAtari, "10 " + repeat("IF 1 THEN ", 100) + "X=1", ""},
      {kAtari, "10 " + repeat("IF 1 THEN ", 101) + "X=1:PRINT (((",
       "prog.bas(1,1004): " + tooDeep},
      {kAtari, "10 X=A" + repeat("+A", 1000), ""},
      {kAtari, "10 X=A" + repeat("+A", 1001) + ":PRINT (",
       "prog.bas(1,2007): error KVL014: expression too long: at most 1000 operators in one "
       "expression\n"},
      {kAtari, "10 X=1" + repeat("+1", 5000), ""},
  };
  for (const Case& c : cases) {
    ParseSettings settings;
    settings.dialect = c.dialect;
    ParseRun run(c.program, settings);
    // Cut to 40 characters, since a program here can run to thousands.
    EXPECT_EQ(run.messages(), c.messages) << c.program.substr(0, 40);
    ASSERT_EQ(run.program.lines.size(), 1u);
  }
}

TEST(ExpressionLimits, LongChainsSplitOverStatementsAreFine) {
  std::string line = "10 X=A";
  for (int i = 0; i < 900; ++i) line += "+A";
  line += ":Y=B";
  for (int i = 0; i < 900; ++i) line += "+B";
  // These 1800 operators in one line pass because the limit of 1000 is counted per expression, and
  // the count starts again in the second statement.
  ParseRun run(line);
  EXPECT_EQ(run.messages(), "");
}

}  // namespace
}  // namespace kvl
