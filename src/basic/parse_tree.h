#pragma once
// The parse tree: what the parser makes of one BASIC program and what the code
// generator turns into operations. Plain data: a Program holds its lines, a
// line its statements, a statement its expressions and (IF ... THEN) the
// statements of its body. Every part has exactly one owner; variables are
// referred to by their index in the variable table.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basic/atari_float.h"
#include "basic/keywords.h"
#include "basic/lexer.h"
#include "basic/variables.h"
#include "support/diagnostics.h"

namespace kvl {

// The kinds of statement; the numbers are shared with the code generator.
enum class StmtKind : std::uint8_t {
  Rem = 0,            // REM; the Turbo-BASIC XL line of dashes "--"
  Print = 1,          // PRINT, "?", LPRINT
  Let = 2,            // LET and an assignment without the word
  Dim = 3,            // DIM, COM
  Poke = 4,
  Input = 5,
  Read = 6,
  Data = 7,
  Restore = 8,
  Deg = 9,
  Rad = 10,
  Trap = 11,
  On = 12,
  Repeat = 13,
  Until = 14,
  While = 15,
  Wend = 16,
  Do = 17,
  Loop = 18,
  Exit = 19,
  BlockIf = 20,       // Turbo-BASIC XL: IF with a condition and no THEN
  Else = 21,
  Endif = 22,
  Label = 23,         // #NAME at the start of a line
  GoLabel = 24,       // GO#
  Proc = 25,
  EndProc = 26,
  Exec = 27,
  Clr = 28,
  Run = 29,
  Bye = 30,
  Open = 31,
  Close = 32,
  Get = 33,
  Put = 34,
  Xio = 35,
  Status = 36,
  Note = 37,
  Point = 38,
  Bget = 39,
  Bput = 40,
  Dpoke = 41,
  Move = 42,
  MinusMove = 43,     // -MOVE
  Pause = 44,
  TimeAssign = 45,    // TIME$=
  ErrorLine = 46,     // a line kept with error 17 (--quirks)
  Cls = 47,
  PercentPut = 48,    // %PUT
  PercentGet = 49,    // %GET
  Dir = 50,
  Delete = 51,
  Rename = 52,
  Lock = 53,
  Unlock = 54,
  Bload = 55,
  Brun = 56,
  EditorCommand = 57, // LIST, ENTER, CONT, NEW, LOAD, SAVE, DOS, CSAVE, CLOAD, RENUM, DEL, DUMP, *L, *L-
  Trace = 58,         // TRACE, TRACE-
  StarF = 59,         // *F, *F-
  StarB = 60,         // *B, *B-
  Graphics = 61,
  Color = 62,
  Plot = 63,
  Drawto = 64,
  Position = 65,
  Locate = 66,
  Setcolor = 67,
  Sound = 68,
  Dsound = 69,
  Fcolor = 70,
  Fillto = 71,
  Circle = 72,
  Paint = 73,
  Text = 74,
  Xpoke = 75,
  Xdpoke = 76,
  Xmove = 77,
  Xfill = 78,
  Xput = 79,
  Xbget = 80,
  Xbput = 81,
  Xbank = 82,
  Xantic = 83,
  Xprint = 84,
  Xunpack = 85,
  Pmgraphics = 86,
  Pmcreate = 87,
  Pmshape = 88,
  Pmclear = 89,
  Pmmove = 90,
  Pmhpos = 91,
  Pmvpos = 92,
  Pmwidth = 93,
  Pmcolor = 94,
  Pmpriority = 95,
  Hitclr = 96,
  Pmwait = 97,
  Goto = 98,          // GOTO, GO TO; also the jump of IF ... THEN followed by a line number
  Gosub = 99,
  Return = 100,
  If = 101,           // IF ... THEN
  For = 102,
  Next = 103,
  Pop = 104,
  End = 105,
  Stop = 106,
};

// The kinds of expression node; the numbers are shared with the code generator.
enum class ExprKind : std::uint8_t {
  Number = 0,    // number constant
  String = 1,    // string constant
  Variable = 2,  // variable, array element or substring
  Unary = 3,     // unary minus or NOT
  Binary = 4,    // binary operator
  Function = 5,  // function call
};

// One node of an expression. Operators: a symbol in `symbol` (TokenSymbol
// 0..12), or a word (AND, OR, NOT, DIV, MOD, EXOR) in `keyword` with
// `wordOperator` set.
struct Expr {
  ExprKind kind = ExprKind::Number;
  SourcePos pos;
  bool isString = false;
  AtariFloat value{};
  std::string numberText;
  std::string text;
  VariableKind varKind = VariableKind::Number;
  std::int32_t varIndex = -1;
  std::vector<std::unique_ptr<Expr>> args;
  std::unique_ptr<Expr> left;
  std::unique_ptr<Expr> right;
  TokenSymbol symbol = TokenSymbol::Plus;
  KeywordCode keyword = KeywordCode::And;
  bool wordOperator = false;
};

// One item of PRINT or LPRINT.
struct PrintItem {
  std::unique_ptr<Expr> expr;  // none for a separator that stands alone
  std::uint8_t separator = 0;  // 0 none, 1 ';', 2 ','
};

// One variable of DIM or COM.
struct DimItem {
  std::int32_t varIndex = -1;
  SourcePos pos;
  std::unique_ptr<Expr> size1;
  std::unique_ptr<Expr> size2;
};

// One name of a REM @FLOAT directive.
struct FloatDirective {
  std::string name;
  SourcePos pos;
  bool atStart = false;
};

// One statement. Which fields a kind fills is fixed per kind; the others keep
// their defaults.
struct Stmt {
  StmtKind kind = StmtKind::Rem;
  SourcePos pos;
  std::string text;
  std::vector<PrintItem> printItems;
  std::unique_ptr<Expr> channel;
  std::unique_ptr<Expr> target;
  std::unique_ptr<Expr> value;
  std::vector<DimItem> dimItems;
  std::vector<std::unique_ptr<Expr>> variables;
  std::vector<std::string> dataItems;
  std::unique_ptr<Expr> prompt;
  bool promptSemicolon = false;
  std::unique_ptr<Expr> jumpTarget;
  std::uint32_t line = 0;
  bool lineIsConstant = false;
  std::vector<std::uint32_t> onLines;
  std::vector<std::unique_ptr<Expr>> onTargets;
  bool onGosub = false;
  bool onExec = false;
  bool onGoLabel = false;
  bool switchOn = false;
  KeywordCode code = KeywordCode::Rem;  // PRINT/LPRINT; an editor command's code
  bool labelForm = false;
  std::unique_ptr<Expr> condition;
  std::vector<std::unique_ptr<Stmt>> body;
  std::unique_ptr<Expr> address;
  std::string name;
  std::vector<std::string> names;
  std::vector<std::unique_ptr<Expr>> values;
  std::int32_t loopVariable = -1;
  std::unique_ptr<Expr> forStart;
  std::unique_ptr<Expr> forLimit;
  std::unique_ptr<Expr> forStep;
};

// One numbered line.
struct BasicLine {
  std::uint32_t number = 0;
  SourcePos pos;  // where the line's number stands
  std::vector<std::unique_ptr<Stmt>> statements;
};

// The parsed program.
struct Program {
  std::vector<BasicLine> lines;  // ascending, each number once (the last parsed wins)
  std::vector<VariableInfo> variables;
  std::vector<std::string> dataItems;  // DATA items standing directly in a line
  bool usesXmemWords = false;
  bool usesPmWords = false;
  bool readsNamePointers = false;      // PEEK/DPEEK of a constant in $82..$85
  bool readsStatementPointer = false;  // PEEK/DPEEK of a constant in $8A..$8B
  std::vector<FloatDirective> floatDirectives;
};

// Every node is made through these two, with every field at its default.
std::unique_ptr<Expr> makeExpr();
std::unique_ptr<Stmt> makeStmt();

}  // namespace kvl
