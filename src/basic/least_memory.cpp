#include "basic/least_memory.h"

#include <algorithm>

namespace kvl {

namespace {

// What the code generator lays down for every DATA item.
constexpr std::uint32_t kDataLineEntryBytes = 4;   // line number and first item, two words
constexpr std::uint32_t kDataItemTextBytes = 254;  // the longest text an item keeps

// With --int: a node whose value may be a constant worked out while
// compiling (a number, a sign, or + - * / of such), told from its own kind
// alone so that the count of each node takes no walk of its operands.
bool mayBeWholeConstant(const Expr& e) {
  switch (e.kind) {
    case ExprKind::Number: return true;
    case ExprKind::Unary: return !e.wordOperator;
    case ExprKind::Binary:
      return !e.wordOperator && e.symbol >= TokenSymbol::Plus && e.symbol <= TokenSymbol::Slash;
    default: return false;
  }
}

std::uint32_t leastOperatorBytes(const Expr& e, bool intMode) {
  if (!intMode || e.wordOperator || !e.left || !e.right) return 1;
  const bool left = mayBeWholeConstant(*e.left);
  const bool right = mayBeWholeConstant(*e.right);
  switch (e.symbol) {
    case TokenSymbol::Plus:
    case TokenSymbol::Minus: return left && right ? 0 : 1;
    case TokenSymbol::Star:
    case TokenSymbol::Slash: return left || right ? 0 : 1;  // * 1 and / 1 make nothing
    default: return 1;
  }
}

// The code a statement makes by itself, its expressions, items and body not
// counted.
std::uint32_t leastOwnBytes(const Stmt& stmt) {
  switch (stmt.kind) {
    case StmtKind::Rem:
    case StmtKind::Data:
    case StmtKind::Label:
    case StmtKind::Proc:
    case StmtKind::Dim:
    case StmtKind::Read: return 0;
    case StmtKind::EditorCommand: return stmt.code == KeywordCode::Cont ? 0 : 1;
    case StmtKind::Print: {
      // The line end unless the list ends in a separator, and the start of
      // the tab stops when a ',' stands in it.
      std::uint32_t bytes = 0;
      if (stmt.printItems.empty() || stmt.printItems.back().separator == 0) ++bytes;
      if (std::any_of(stmt.printItems.begin(), stmt.printItems.end(),
                      [](const PrintItem& item) { return item.separator == 2; }))
        ++bytes;
      return bytes;
    }
    default: return 1;
  }
}

std::size_t listItemCount(const Stmt& stmt) {
  switch (stmt.kind) {
    case StmtKind::Read:
    case StmtKind::Input: return stmt.variables.size();
    case StmtKind::On: return stmt.onLines.size() + stmt.onTargets.size() + stmt.names.size();
    case StmtKind::Dim: return stmt.dimItems.size();
    case StmtKind::Put: return stmt.values.size();
    default: return 0;
  }
}

// Every expression of the statement that the code generator compiles (LPRINT
// takes no channel), its body not included.
template <typename Visit>
void forEachExpression(const Stmt& stmt, Visit&& visit) {
  auto one = [&](const ExprPtr& e) {
    if (e) visit(*e);
  };
  auto all = [&](const std::vector<ExprPtr>& list) {
    for (const auto& e : list) one(e);
  };
  if (!(stmt.kind == StmtKind::Print && stmt.code == KeywordCode::Lprint)) one(stmt.channel);
  for (const PrintItem& item : stmt.printItems) {
    one(item.expr);
    one(item.channel);
  }
  for (const DimItem& item : stmt.dimItems) {
    one(item.size1);
    one(item.size2);
  }
  for (const auto* e : {&stmt.target, &stmt.value, &stmt.prompt, &stmt.jumpTarget, &stmt.condition,
                        &stmt.address, &stmt.forStart, &stmt.forLimit, &stmt.forStep})
    one(*e);
  all(stmt.variables);
  all(stmt.onTargets);
  all(stmt.values);
}

}  // namespace

std::uint32_t leastNodeBytes(const Expr& node, bool intMode) {
  switch (node.kind) {
    case ExprKind::Variable: return 1;
    case ExprKind::Function: return intMode && node.keyword == KeywordCode::Int ? 0 : 1;
    case ExprKind::Binary: return leastOperatorBytes(node, intMode);
    default: return 0;
  }
}

std::uint32_t leastExprBytes(const Expr& expr, bool intMode) {
  std::uint32_t bytes = leastNodeBytes(expr, intMode);
  for (const auto& arg : expr.args)
    if (arg) bytes += leastExprBytes(*arg, intMode);
  if (expr.left) bytes += leastExprBytes(*expr.left, intMode);
  if (expr.right) bytes += leastExprBytes(*expr.right, intMode);
  return bytes;
}

std::uint32_t leastListItemBytes(StmtKind kind) {
  switch (kind) {
    case StmtKind::Read:
    case StmtKind::Input:
    case StmtKind::Put: return 1;
    case StmtKind::On:
    case StmtKind::Dim: return 2;
    default: return 0;
  }
}

std::uint32_t leastPrintItemBytes(const PrintItem& item) {
  // The print of the value, or the switch to the channel; the tab stop.
  return (item.expr || item.channel ? 1 : 0) + (item.separator == 2 ? 1 : 0);
}

std::uint32_t leastCodeBytes(const Stmt& stmt, bool intMode) {
  std::uint32_t bytes = leastOwnBytes(stmt);
  bytes += static_cast<std::uint32_t>(listItemCount(stmt)) * leastListItemBytes(stmt.kind);
  for (const PrintItem& item : stmt.printItems) bytes += leastPrintItemBytes(item);
  forEachExpression(stmt, [&](const Expr& e) { bytes += leastExprBytes(e, intMode); });
  for (const auto& inner : stmt.body)
    if (inner) bytes += leastCodeBytes(*inner, intMode);
  return bytes;
}

std::uint32_t leastDataBytes(const BasicLine& line) {
  std::uint32_t bytes = 0;
  bool anyData = false;
  forEachStatementInLineOrder(line.statements, [&](const Stmt& stmt) {
    if (stmt.kind != StmtKind::Data) return;
    anyData = true;
    for (const std::string& item : stmt.dataItems)
      bytes += 1 + static_cast<std::uint32_t>(
                       std::min<std::size_t>(item.size(), kDataItemTextBytes));
  });
  return anyData ? bytes + kDataLineEntryBytes : 0;
}

std::uint32_t leastBytesOfLine(const BasicLine& line, bool intMode) {
  std::uint32_t code = 0;
  for (const auto& stmt : line.statements)
    if (stmt) code += leastCodeBytes(*stmt, intMode);
  return leastBytesOfLine(line, code);
}

std::uint32_t leastBytesOfLine(const BasicLine& line, std::uint32_t codeBytes) {
  return (codeBytes != 0 ? codeBytes + kLineMapEntryBytes : 0) + leastDataBytes(line);
}

}  // namespace kvl
