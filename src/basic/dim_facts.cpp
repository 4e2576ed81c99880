// The facts of DIM and COM items and the records of the variables they
// dimension.

#include "basic/dim_facts.h"

#include "basic/parse_tree.h"

namespace kvl {

namespace {

// A fraction such as 10.5 gives none, just like a size that is not a constant.
std::optional<std::uint16_t> constantSize(const Expr* size) {
  if (size == nullptr || size->kind != ExprKind::Number) return std::nullopt;
  return atariFloatToWord(size->value);
}

// Tests the sign bit directly, because constantSize answers none for a negative number and so
// cannot tell it from an unknown size.
bool isNegativeConstant(const Expr* size) {
  return size != nullptr && size->kind == ExprKind::Number && (size->value.bytes[0] & 0x80) != 0;
}

}  // namespace

DimItemFacts dimItemFacts(const DimItem& item, VariableKind kind) {
  DimItemFacts facts;
  facts.size1 = constantSize(item.size1.get());
  facts.size2 = constantSize(item.size2.get());
  // An unknown size1 does not equal 0, so a string sized at run time still counts as able to
  // succeed; a zero size rules out strings only.
  facts.canSucceed = !isNegativeConstant(item.size1.get()) &&
                     !isNegativeConstant(item.size2.get()) &&
                     !(kind == VariableKind::String && facts.size1 == 0u);
  return facts;
}

void DimRecord::add(const DimItemFacts& item) {
  if (!item.canSucceed) return;
  ++count;
  // Both sizes are overwritten even with none, so a constant from an earlier item never lingers.
  size1 = item.size1;
  size2 = item.size2;
}

std::vector<DimRecord> collectDimRecords(const Program& program) {
  std::vector<DimRecord> records(program.variables.size());
  for (const BasicLine& line : program.lines) {
    forEachLiveStatement(line.statements, [&](const Stmt& stmt) {
      if (stmt.kind != StmtKind::Dim) return;
      for (const DimItem& item : stmt.dimItems) {
        // Guards the indexing of records and program.variables, which have the same length.
        if (item.varIndex < 0 || static_cast<std::size_t>(item.varIndex) >= records.size())
          continue;
        const auto index = static_cast<std::size_t>(item.varIndex);
        records[index].add(dimItemFacts(item, program.variables[index].kind));
      }
    });
  }
  return records;
}

}  // namespace kvl
