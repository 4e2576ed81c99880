#pragma once
// The parser: turns the tokens of one BASIC program into a Program. It walks
// the lines and their statement lists, recovers after an error at the next
// ':' or line, with --quirks keeps a line that the interpreter refuses as
// it is entered the way the interpreter keeps it, and runs the checks that
// need the whole program (jump targets, blanks after numbers in DATA, names
// read as statement words). The expression grammar of both dialects lives
// in expressions.cpp, the statements in statements.cpp.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basic/lexer.h"
#include "basic/parse_tree.h"
#include "basic/variables.h"
#include "support/diagnostics.h"

namespace kvl {

struct Charmap;

// What a NOT behind an operator (Turbo-BASIC XL, --quirks) holds back at one
// level: the minus signs read before it, the operator whose left operand was
// lost, and that operand.
struct PendingOperator {
  std::vector<Token> minuses;
  std::optional<Token> op;
  ExprPtr lost;
};

// The record of NOTs behind operators that are not finished yet.
struct PendingOperators {
  bool active = false;
  bool noReplay = false;
  PendingOperator current;
  std::vector<PendingOperator> stack;
};

// What a statement does with a variable it names.
enum class NameUse : std::uint8_t {
  StoredInto,   // LET, READ, INPUT and the others store a value into it
  Dimensioned,  // DIM or COM gives its size
  ReadAsValue,  // an expression reads its value
};

// The deepest nesting of brackets, signs, NOT and IF ... THEN IF in one line
// that the parser follows; deeper is an error rather than an exhausted stack.
inline constexpr int kMaxNestingDepth = 100;

// The most binary operator nodes one expression may hold (operators folded
// into a constant do not count). A long chain of operators makes a tree as
// deep as the chain is long, and everything that walks the tree would need a
// stack as deep.
inline constexpr int kMaxOperators = 1000;

class Parser {
 public:
  // Makes the lexer over the line list (or the main file's lines) and sets the
  // dialect, --no-line-numbers and the variable table's limit (128 in Atari
  // BASIC, 256 in Turbo-BASIC XL). The caller sets quirks and strict.
  Parser(const SourceFile* mainFile, Diagnostics* diagnostics, Dialect dialect, int extensions,
         bool noLineNumbers, const Charmap* charmap, const std::vector<LineRef>* lines);

  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // ---- Fields, in this order.
  std::vector<FloatDirective> floatDirectives;
  bool sawStatement = false;
  PendingOperators pending;
  Diagnostics* diagnostics = nullptr;
  Dialect dialect = Dialect::AtariBasic;
  bool quirks = false;
  bool noLineNumbers = false;
  bool readsNamePointers = false;
  bool readsStatementPointer = false;
  bool strict = false;
  bool sawClr = false;
  Lexer lexer;
  VariableTable variableTable;
  bool firstStatement = false;
  int nestingDepth = 0;   // brackets, signs, NOT and IF levels open in this line
  bool inTailAfterJump = false;  // reading what follows THEN <line>: in this line
  int operatorCount = 0;  // binary operator nodes made in the expression being read
  // The number and place of every line in the order parsed, for the warnings
  // about that order. A line whose number comes again replaces the earlier
  // one in Program::lines at once, at `placeOfNumber` (-1: not yet), so the
  // tree holds one line a number however often a number comes.
  std::vector<std::pair<std::uint32_t, SourcePos>> parseOrder;
  std::vector<std::int32_t> placeOfNumber;
  // Numbers whose last line holds nothing after its number: as ENTER of
  // such a line deletes the line of that number, they leave the program
  // once every line has been read.
  std::vector<bool> numberTakenOut;
  // The least memory of the line of each number (the last one of a number
  // counts) and their sum: the parse stops as soon as the program cannot
  // fit (least_memory.h).
  std::vector<std::uint32_t> leastBytesByNumber;
  std::uint64_t leastProgramBytes = 0;
  // The code generator works in whole numbers (--int), where some operators
  // with a constant operand make no code.
  bool intMode = false;
  // The least memory of what has been read of the line being parsed, added
  // to node by node, item by item and statement by statement, so that one
  // long line is refused before it is read to its end; and while
  // `unweighed` is above zero, what is read makes no code (the operands of
  // an editor command, values too many for a function) and is not counted.
  std::uint32_t weighedNumber = 0;
  std::uint64_t leastLineBytes = 0;
  int unweighed = 0;
  // The least code of the statements in the line's own list (an IF's body
  // counts in its IF), summed as each is settled, so that weighing the line
  // takes no second walk over its tree.
  std::uint32_t lineCodeBytes = 0;
  // The nodes made for the line being parsed; parseLine hands them to the
  // line it keeps.
  NodePools nodes;
  // The line being parsed holds a form the interpreter refuses
  // (reportRefusedForm), said or not.
  bool refusedFormInLine = false;

  // ---- Program and lines.
  Program parseProgram();
  // Gives the token that was current (valid until the next move) and moves
  // the window on.
  const Token& advance();
  bool acceptSymbol(TokenSymbol symbol);
  void skipStatement();
  void skipLine();
  void parseLine(Program& program);
  // A line number no line can have (past 32767, below 0, past 65535).
  void reportLineNotEntered(const Token& number);
  // Puts the parsed line into the program, in the place of an earlier line
  // of its number; `takesOut` marks a line that holds only its number.
  void keepLine(Program& program, BasicLine line, bool takesOut);
  // Adds the line's least memory to the program's; a program that passes
  // the memory a program can have is fatal error 227 at the line.
  void weighLine(const BasicLine& line);
  // Adds the least memory of a part just read to the line's; a program
  // that can no longer fit is fatal error 227 at the part.
  void charge(std::uint32_t bytes, SourcePos pos);
  void chargeNode(const Expr& node);
  // After a statement: what it makes that its nodes and items have not
  // charged (`before` is the line's count when it began). Gives the
  // statement's least code.
  std::uint32_t settleStatement(const Stmt& stmt, std::uint64_t before);
  void parseStatementList(BasicLine& line);
  // A form that compiles as written and that the interpreter refuses as the
  // line is entered (an empty statement, PRINT items with nothing between
  // them ...): --strict warns (219); --quirks keeps the line as the
  // interpreter keeps it, one that stops with error 17 (a report of fate
  // Refused); without either, nothing is said.
  void reportRefusedForm(SourcePos pos, std::string text);
  // Takes the ':' (the current token) that follows a statement; one that
  // ends the line is an empty statement the interpreter refuses.
  void takeColonAfterStatement();
  bool acceptTrailingRem();
  void parseFloatDirective(const std::string& text, SourcePos pos);
  ExprPtr parseExpression();
  ExprPtr parseFirstOperand(std::vector<ExprPtr>& list, const std::string& what);
  void warnDataBlanks(const Program& program);
  void warnStatementWordNames(const Program& program);

  // ---- Statements: the choice of parser, and the statements that steer
  // the program (statements.cpp).
  // One statement, read by the parser that the table of statement words
  // gives its first word; a label; or an assignment without LET.
  StmtPtr parseStatement();
  StmtPtr parseLabel();
  StmtPtr simpleStatement(StmtKind kind);
  StmtPtr parseRem();
  StmtPtr parseLet(bool wordWritten);
  StmtPtr parseIf();
  StmtPtr parseFor();
  StmtPtr parseNext();
  StmtPtr parseGoto(StmtKind kind);
  StmtPtr parseOn();
  StmtPtr parseTrap();
  StmtPtr parseRestore();
  StmtPtr parseRun();
  StmtPtr parseExit();
  // UNTIL (kind 14) and WHILE (kind 15).
  StmtPtr parseCondition(StmtKind kind);
  // PROC (kind 25), EXEC (kind 27) and GO# (kind 24).
  StmtPtr parseProcedureWord(StmtKind kind);
  StmtPtr parseTimeAssign();
  StmtPtr parseEditorCommand(KeywordCode code, SourcePos pos);
  StmtPtr parseSwitch(StmtKind kind, bool on);
  bool refuseLineNumber(SourcePos pos, const std::string& hint);
  // The line of GOTO, GOSUB, RESTORE and THEN.
  bool parseLineTarget(Stmt& stmt);
  // A constant line target that is no whole number in 0..32767 (29.6,
  // 40000, -1): the interpreters work it out when the jump is taken (they
  // round it; past 32767 is error 7, past 65535 or below 0 error 3). With
  // --quirks it is kept to be worked out so (warning 230, and true);
  // without, error 44, one --quirks takes.
  bool keepsConstantThatIsNoLine(const Expr& target);
  bool parseName(std::string& into, const std::string& word);
  // One expression of the given type, read, checked and dropped; false when
  // it could not be read.
  bool discardValue(bool string);
  // `count` numbers separated by ',', read, checked and dropped; `command`
  // names the statement in the message for a missing ','.
  bool skipNumbers(int count, const std::string& command);
  // The statements of an IF ... THEN body, up to the end of the line.
  void parseBody(std::vector<StmtPtr>& body);
  // At the ':' after THEN <line>: the rest of the line, into the IF's tail.
  void parseTailAfterJump(Stmt& ifStmt);
  // A '+' or '-' right before the number after THEN: taken into the number.
  bool takeSignOfLineAfterThen();
  // The values after a '#' that ends an assignment's value (Turbo-BASIC
  // XL), read and dropped.
  void dropValuesAfterHash();
  // A ',' that ends DIM's list in Turbo-BASIC XL: error 9 where it runs
  // (with --quirks, kept so; without, error 9 that --quirks takes).
  void keepDimEndingInComma(Stmt& stmt);
  void parseStatements(std::vector<StmtPtr>& list, bool lineStart);

  // ---- Statements that hold data, talk to devices and drive the screen
  // (statements_io.cpp).
  StmtPtr parseDim();
  StmtPtr parseData();
  StmtPtr parseRead();
  StmtPtr parseInput();
  StmtPtr parsePrint();
  // Appends a PRINT item and charges what it makes.
  void appendPrintItem(Stmt& stmt, PrintItem item, SourcePos pos);
  // Turbo-BASIC XL: a '#' right after a number of PRINT (or after such a
  // '#' and its channel) switches the channel for the rest of the
  // statement. Reads it, at the '#', into an item; false when the rest of
  // the statement has been skipped after an error.
  bool parseChannelSwitch(Stmt& stmt);
  StmtPtr parsePoke();
  // OPEN (kind 31) and XIO (kind 35).
  StmtPtr parseOpen(StmtKind kind);
  // A statement on a channel with `operands` operands after it, the last
  // `variables` of which are variables read into.
  StmtPtr parseChannelStatement(StmtKind kind, int operands, int variables);
  // %PUT (kind 48) and %GET (kind 49).
  StmtPtr parsePercentIo(StmtKind kind);
  StmtPtr parseFileCommand(StmtKind kind);
  StmtPtr parseCls();
  // `count` numbers separated by ',' into Stmt::values, and what some words
  // take after them.
  StmtPtr parseValues(StmtKind kind, int count);
  StmtPtr parseLocate();
  // PMCREATE (kind 87) and PMSHAPE (kind 88).
  StmtPtr parsePmShape(StmtKind kind);

  // ---- Expressions.
  ExprPtr parseOr();
  ExprPtr parseAnd();
  ExprPtr parseComparison();
  ExprPtr parseAdditive();
  ExprPtr parseMultiplicative();
  ExprPtr parseBitwise();
  ExprPtr parsePower();
  ExprPtr parseUnary();
  // An operand; a numeric one leaves numberEndsAt at the token after it.
  ExprPtr parsePrimary();
  ExprPtr readPrimary();
  // The variable at the name token, used as `use` says.
  ExprPtr parseVariable(NameUse use = NameUse::StoredInto);
  // A name token the interpreter refuses, used so, as the line is entered;
  // it compiles as the variable it spells, and reportRefusedForm says so.
  // Turbo-BASIC XL refuses a word operator, clause word or function and
  // '$' (AND$, TO$, SIN$) in every use, and a name that begins with a
  // function that takes no value (TIMER, RNDX) read as a value; Atari
  // BASIC a function and '$' read as a value or in DIM.
  void reportRefusedName(const Token& name, NameUse use);
  ExprPtr parseFunction();
  bool expectType(const Expr& expr, bool string);
  void checkNotName();
  ExprPtr makeBinary(ExprPtr left, const Token& op, ExprPtr right);

  // ---- NOT behind an operator: the hooks of the expression levels.
  ExprPtr combineBinary(ExprPtr left, const Token& op, ExprPtr right, bool replayable);
  ExprPtr finishExpression(ExprPtr expr);
  ExprPtr applyPending(ExprPtr operand, PendingOperator& entry);
  ExprPtr replayPending(ExprPtr operand);

 private:
  // The current token ends the statement: the end of a line or of the
  // program, or ':'.
  bool statementEnds() const;
  // One expression that must be a number (or a string); null when it could
  // not be read. A wrong type is reported and the expression given all the
  // same.
  ExprPtr parseNumber();
  ExprPtr parseString();
  // A variable that a statement stores into is marked assigned.
  void markAssigned(const Expr& variable);
  // A READ or INPUT into an array element or a substring, which the
  // interpreters refuse: reportRefusedForm.
  void reportElementReadInto(const Stmt& stmt, const Expr& variable);

  // The steps the statement parsers share. Each helper that reads returns
  // false, with the rest of the statement skipped, when it could not read.
  // A statement of the given kind at the current word, with the word taken.
  StmtPtr beginStatement(StmtKind kind);
  // Error 17 at the current token, and the rest of the statement skipped;
  // `fate` says what the interpreter does with the line (it refuses most).
  void reportAndSkip(std::string text, LineFate fate = LineFate::Refused);
  // The fate of an error in a form Turbo-BASIC XL takes and runs, where the
  // compiler does not compile what it does; Atari BASIC refuses the line.
  LineFate fateWhereTurboBasicRuns() const;
  // A report where the line cannot be read on: `refusal`, unless the
  // current token is a '#' right after a value in Turbo-BASIC XL, a line
  // the interpreter runs and the compiler does not compile.
  void refuseHere(int code, std::string text);
  bool atHashAfterValue() const;
  SourcePos numberEndsAt;  // the token after the last numeric operand read
  // The statement read is one the compiler reads apart from the interpreter
  // (reported as not compiled): what it then cannot read is no more error.
  bool readApartFromInterpreter = false;
  // Error 17 at the current token for such a form. In Turbo-BASIC XL true:
  // the statement is read on as the interpreter reads it, so that a part of
  // it the interpreter refuses is found too. In Atari BASIC false, with the
  // rest of the statement skipped.
  bool reportTurboForm(std::string text);
  // One number (or string) expression into `into`.
  bool readNumber(ExprPtr& into);
  bool readString(ExprPtr& into);
  // One number expression added to the end of `list`.
  bool appendNumber(std::vector<ExprPtr>& list);
  // `count` numbers separated by ',' added to `list`; a missing ',' is
  // error 17 with the text `missingComma` gives.
  bool appendNumbers(std::vector<ExprPtr>& list, int count,
                     const std::function<std::string()>& missingComma);
  // After '#': the channel number and the ',' or ';' that must follow it.
  bool readChannelThenSeparator(Stmt& stmt);
  // The variable (the current token is a name) a statement stores a number
  // into: read, checked to be a number and marked assigned. `getWord` names
  // GET or %GET, whose message for a string says what it reads into.
  bool readAnswerVariable(ExprPtr& into, std::string_view getWord = {});
  // READ and INPUT: variables separated by ','; `code` is the error for a
  // missing name and `word` the statement's word in its message.
  void parseVariableList(Stmt& stmt, int code, const char* word);
  // GET, %GET (`variables`), PUT with a channel and %PUT after their one
  // operand: a ',' that Turbo-BASIC XL takes as the start of a list
  // (variables, or a ',' that ends them; values) is error 17 with `word`
  // in its text; in Turbo-BASIC XL the rest of the list is read as the
  // interpreter reads it, and dropped. Any other ',' is left to the
  // statement list.
  void refuseTurboList(std::string_view word, bool variables);
  // After the channel of %PUT (one number) or %GET (one numeric variable):
  // the operand into the statement, and what follows it as refuseTurboList
  // reads it; `word` names the statement in messages.
  void readPercentOperand(Stmt& stmt, const char* word);

  // Counts one binary operator node; false, after error 14 and with the rest
  // of the line skipped, when the expression holds too many.
  bool countOperator(SourcePos pos);
  // The NOT behind an operator in Turbo-BASIC XL, with --quirks.
  ExprPtr parseNotBehindOperator();
  // Whether Turbo-BASIC XL reads the word (at `word`, `length` characters)
  // as a variable of its name rather than as the function or the NOT it
  // spells: it does so where the word is followed, with no blank between,
  // by the end of the line, ':', ';', '^' or a comparison
  // (endsTurboWordVariable; the lexer reads the word operators and clause
  // words by the same rule).
  bool turboReadsWordAsVariable(SourcePos word, std::size_t length, const Token& follower) const;
  // Where a value is read, in Turbo-BASIC XL: a function's name without its
  // brackets (of a function that needs them), or a NOT with no value after
  // it, that the interpreter reads as a variable of that name becomes the
  // name (the current token).
  void nameWordReadAsVariable();
  // Where a statement stores into a variable: the current token is a name,
  // or a function's name or NOT that the interpreters read as a variable of
  // that name there, which becomes the name. Atari BASIC reads it so
  // wherever a variable stands, Turbo-BASIC XL where
  // turboReadsWordAsVariable says. `element`: an element or a substring may
  // follow (SIN(1)=2 in Atari BASIC: an array that no DIM can give a size).
  bool storesIntoName(bool element);
  // The current token, a function's name or NOT, made the name of a
  // variable of that name.
  void nameCurrentWord();
  // Passes the deferred messages of one line on, or replaces them by the
  // kind-46 warning when their fates make the line the interpreter's error
  // line; --quirks only.
  void finishDeferral(BasicLine& line);
  // Without --quirks: counts the errors of a line that --quirks would keep
  // as the interpreter's error line, those reported from `firstMessage`
  // on, among the ones --quirks takes.
  void countErrorsQuirksTakes(std::size_t firstMessage);
};

// Holds one level of nesting open for as long as it lives; `ok` is false,
// after error 14 at the given place and with the rest of the line skipped,
// when the line nests deeper than kMaxNestingDepth.
class NestingGuard {
 public:
  NestingGuard(Parser& parser, SourcePos pos);
  ~NestingGuard() { --parser_.nestingDepth; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool ok = true;

 private:
  Parser& parser_;
};

// Keeps what is read while it lives out of the line's least memory.
class UnweighedScope {
 public:
  explicit UnweighedScope(Parser& parser) : parser_(parser) { ++parser_.unweighed; }
  ~UnweighedScope() { --parser_.unweighed; }
  UnweighedScope(const UnweighedScope&) = delete;
  UnweighedScope& operator=(const UnweighedScope&) = delete;

 private:
  Parser& parser_;
};

// The whole-number value of a number node, when its value prints without '.'
// or 'E' and lies in -999,999,999..999,999,999.
std::optional<std::int64_t> constantValue(const Expr& expr);

// A number node for r at the position; null when r is out of that range.
ExprPtr makeNumberNode(NodePools& nodes, std::int64_t r, SourcePos pos);

// The jump-target check over one list of statements and, to any depth, the
// bodies of its IF statements. `lineExists` is indexed by line number.
void checkJumpTargets(const std::vector<StmtPtr>& statements, const std::vector<bool>& lineExists,
                      bool quirks, Diagnostics* diagnostics);

}  // namespace kvl
