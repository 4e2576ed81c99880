#pragma once
// The parse tree: what the parser makes of one BASIC program and what the code
// generator turns into operations. Plain data: a Program holds its lines, a
// line its statements, a statement its expressions and (IF ... THEN) the
// statements of its body. Every node hangs from exactly one parent (its memory
// belongs to the node pools of its line); variables are referred to by their
// index in the variable table.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "basic/atari_float.h"
#include "basic/dim_facts.h"
#include "basic/keywords.h"
#include "basic/lexer.h"
#include "basic/variables.h"
#include "support/diagnostics.h"

namespace kvl {

struct Expr;
struct Stmt;

// The nodes of a parse tree belong to the node pools of their line (below);
// a node's pointer only says which parent it hangs from. Dropping a pointer
// frees nothing: the pools destroy every node they made at once, when the
// line goes, which spares a heap allocation and a free per node.
struct KeptInPool {
  template <class Node>
  void operator()(Node*) const {}
};
using ExprPtr = std::unique_ptr<Expr, KeptInPool>;
using StmtPtr = std::unique_ptr<Stmt, KeptInPool>;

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
  // No statement's kind: one past the last, so the number of kinds. A kind
  // added goes before it.
  KindCount,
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
  std::vector<ExprPtr> args;
  ExprPtr left;
  ExprPtr right;
  TokenSymbol symbol = TokenSymbol::Plus;
  KeywordCode keyword = KeywordCode::And;
  bool wordOperator = false;
};

// One item of PRINT or LPRINT.
struct PrintItem {
  ExprPtr expr;                // none for a separator that stands alone
  std::uint8_t separator = 0;  // 0 none, 1 ';', 2 ','
  // A '#' after an item (Turbo-BASIC XL): the channel the items after it,
  // the separator after it and the line end go to. An item with a channel
  // has no expression.
  ExprPtr channel;
};

// One variable of DIM or COM.
struct DimItem {
  std::int32_t varIndex = -1;
  SourcePos pos;
  ExprPtr size1;
  ExprPtr size2;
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
  ExprPtr channel;
  ExprPtr target;
  ExprPtr value;
  std::vector<DimItem> dimItems;
  // DIM, COM in Turbo-BASIC XL: a ',' ends the list, error 9 when it runs
  // (after the items before it are dimensioned).
  bool dimEndsInComma = false;
  std::vector<ExprPtr> variables;
  std::vector<std::string> dataItems;
  ExprPtr prompt;
  bool promptSemicolon = false;
  ExprPtr jumpTarget;
  std::uint32_t line = 0;
  bool lineIsConstant = false;
  std::vector<std::uint32_t> onLines;
  std::vector<ExprPtr> onTargets;
  bool onGosub = false;
  bool onExec = false;
  bool onGoLabel = false;
  bool switchOn = false;
  KeywordCode code = KeywordCode::Rem;  // PRINT/LPRINT; an editor command's code
  bool labelForm = false;
  ExprPtr condition;
  // IF ... THEN: the statements after THEN; after THEN <line>, the jump to
  // the line alone.
  std::vector<StmtPtr> body;
  // IF ... THEN <line>: the statements after the jump, to the end of the
  // line. They never run (the jump is taken, or the rest of the line is
  // skipped), so they make no code, close and open no structure and name no
  // line; they stand here only as the text holds them, for READ's DATA.
  std::vector<StmtPtr> tail;
  ExprPtr address;
  std::string name;
  std::vector<std::string> names;
  std::vector<ExprPtr> values;
  std::int32_t loopVariable = -1;
  ExprPtr forStart;
  ExprPtr forLimit;
  ExprPtr forStep;
};

// Nodes of one type, made in blocks that grow from kFirstBlock nodes to
// kLargestBlock, each block one allocation, so that the nodes of a line take
// an allocation or two rather than one each. A node is made at its defaults
// and never handed out twice; all die with the pool. The blocks do not move,
// so the pool may move with its nodes in use.
template <class Node>
class NodePool {
 public:
  NodePool() = default;
  NodePool(NodePool&& other) noexcept
      : last_(std::exchange(other.last_, nullptr)), spare_(std::move(other.spare_)) {}
  NodePool& operator=(NodePool&& other) noexcept {
    if (this != &other) {
      release();
      last_ = std::exchange(other.last_, nullptr);
      spare_ = std::move(other.spare_);
    }
    return *this;
  }
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;
  ~NodePool() { release(); }

  Node* make() {
    if (!spare_.empty()) {
      Node* node = spare_.back();
      spare_.pop_back();
      return node;
    }
    if (last_ == nullptr || last_->used == last_->capacity) grow();
    Node* node = std::construct_at(last_->slot(last_->used));
    ++last_->used;
    return node;
  }

  // Takes back a node the tree no longer holds (its own nodes not included):
  // it is set to its defaults and made again before any new one, so that
  // what the parser reads and drops takes no memory of the line.
  void giveBack(Node* node) {
    *node = Node{};
    spare_.push_back(node);
  }

 private:
  static constexpr std::size_t kFirstBlock = 8;
  static constexpr std::size_t kLargestBlock = 256;

  // A block's header; its nodes follow it in the same allocation.
  struct Block {
    Block* previous;
    std::size_t used;
    std::size_t capacity;
    Node* slot(std::size_t i) {
      return reinterpret_cast<Node*>(reinterpret_cast<std::byte*>(this + 1) + i * sizeof(Node));
    }
  };
  static_assert(sizeof(Block) % alignof(Node) == 0 && alignof(Node) <= alignof(std::max_align_t));

  void grow() {
    const std::size_t capacity =
        last_ == nullptr ? kFirstBlock : std::min(last_->capacity * 2, kLargestBlock);
    void* memory = ::operator new(sizeof(Block) + capacity * sizeof(Node));
    last_ = ::new (memory) Block{last_, 0, capacity};
  }
  void release() {
    while (last_ != nullptr) {
      Block* previous = last_->previous;
      for (std::size_t i = 0; i < last_->used; ++i) std::destroy_at(std::launder(last_->slot(i)));
      ::operator delete(last_);
      last_ = previous;
    }
  }

  Block* last_ = nullptr;
  std::vector<Node*> spare_;  // given back, at their defaults
};

// Where the nodes of one line live.
struct NodePools {
  NodePool<Expr> exprs;
  NodePool<Stmt> stmts;
};

// Gives a dropped expression and all its nodes back to the pools.
void giveBack(NodePools& pools, ExprPtr tree);

// One numbered line.
struct BasicLine {
  std::uint32_t number = 0;
  SourcePos pos;  // where the line's number stands
  std::vector<StmtPtr> statements;
  // Every node of the line's statements; the statements only point into it,
  // and a line that replaces this one frees them with it.
  NodePools nodes;
};

// The parsed program.
struct Program {
  std::vector<BasicLine> lines;  // ascending, each number once (the last parsed wins)
  std::vector<VariableInfo> variables;
  // The items of every DATA, IF bodies and tails included, in line order.
  std::vector<std::string> dataItems;
  bool usesXmemWords = false;
  bool usesPmWords = false;
  bool readsNamePointers = false;      // PEEK/DPEEK of a constant in $82..$85
  bool readsStatementPointer = false;  // PEEK/DPEEK of a constant in $8A..$8B
  std::vector<FloatDirective> floatDirectives;
  std::vector<DimRecord> dims;  // what DIM and COM give each variable, indexed as variables
};

// Calls `visit` for each statement of the list that can run, in the order
// the line holds them: a statement, then the statements of its IF ... THEN
// body, to any depth; the tail after THEN <line> is passed over. What the
// program does, and so what its code is made of, is read through this.
template <class Visit>
void forEachLiveStatement(const std::vector<StmtPtr>& statements, Visit&& visit) {
  for (const StmtPtr& stmt : statements) {
    if (!stmt) continue;
    visit(*stmt);
    forEachLiveStatement(stmt->body, visit);
  }
}

// Calls `visit` for every statement of the list in the order the line holds
// them, the tail after THEN <line> included. READ meets DATA in this order,
// whatever an IF decides and whether or not a statement can run.
template <class Visit>
void forEachStatementInLineOrder(const std::vector<StmtPtr>& statements, Visit&& visit) {
  for (const StmtPtr& stmt : statements) {
    if (!stmt) continue;
    visit(*stmt);
    forEachStatementInLineOrder(stmt->body, visit);
    forEachStatementInLineOrder(stmt->tail, visit);
  }
}

// Every node is made through these two, with every field at its default, in
// the pools of the line it will belong to.
ExprPtr makeExpr(NodePools& nodes);
StmtPtr makeStmt(NodePools& nodes);

}  // namespace kvl
