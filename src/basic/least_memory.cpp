#include "basic/least_memory.h"

#include <algorithm>

namespace kvl {

namespace {

// What the code generator lays down for every line and every DATA item.
constexpr std::uint32_t kLineMapEntryBytes = 2;    // the short entry of a line with code
constexpr std::uint32_t kDataLineEntryBytes = 4;   // line number and first item, two words
constexpr std::uint32_t kDataItemTextBytes = 254;  // the longest text an item keeps

// Whether the statement always makes at least one operation, whatever its
// operands.
bool alwaysMakesAnOperation(const Stmt& stmt) {
  switch (stmt.kind) {
    case StmtKind::End:
    case StmtKind::Bye:
    case StmtKind::Return:
    case StmtKind::Pop:
    case StmtKind::Stop:
    case StmtKind::Deg:
    case StmtKind::Rad:
    case StmtKind::Trace:
    case StmtKind::StarF:
    case StmtKind::StarB:
    case StmtKind::Clr:
    case StmtKind::GoLabel: return true;
    case StmtKind::Goto:
    case StmtKind::Gosub: return stmt.lineIsConstant || stmt.jumpTarget;
    case StmtKind::Poke: return stmt.address && stmt.value;
    case StmtKind::Let: return stmt.target && stmt.value && stmt.target->varIndex >= 0;
    default: return false;
  }
}

}  // namespace

std::uint32_t leastCodeBytes(const Stmt& stmt) {
  std::uint32_t bytes = 0;
  if (stmt.kind == StmtKind::Print) {
    // Each item prints with an operation of its own; the line end is one
    // more unless the list ends in a separator.
    for (const PrintItem& item : stmt.printItems)
      if (item.expr) ++bytes;
    if (stmt.printItems.empty() || stmt.printItems.back().separator == 0) ++bytes;
  } else if (alwaysMakesAnOperation(stmt)) {
    bytes = 1;
  }
  for (const auto& inner : stmt.body)
    if (inner) bytes += leastCodeBytes(*inner);
  return bytes;
}

std::uint32_t leastDataBytes(const BasicLine& line) {
  std::uint32_t bytes = 0;
  bool anyData = false;
  for (const auto& stmt : line.statements) {
    if (!stmt || stmt->kind != StmtKind::Data) continue;
    anyData = true;
    for (const std::string& item : stmt->dataItems)
      bytes += 1 + static_cast<std::uint32_t>(
                       std::min<std::size_t>(item.size(), kDataItemTextBytes));
  }
  return anyData ? bytes + kDataLineEntryBytes : 0;
}

std::uint32_t leastBytesOfLine(const BasicLine& line) {
  std::uint32_t code = 0;
  for (const auto& stmt : line.statements)
    if (stmt) code += leastCodeBytes(*stmt);
  return (code != 0 ? code + kLineMapEntryBytes : 0) + leastDataBytes(line);
}

}  // namespace kvl
