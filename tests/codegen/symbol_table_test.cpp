// The symbol table's one-byte operands: the first 256 constants are
// numbered and the rest named by address; variables get slots in the order
// of first use, whatever their index.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "codegen/symbol_table.h"

namespace kvl {
namespace {

VariableInfo variable(std::string name, VariableKind kind) {
  VariableInfo info;
  info.name = std::move(name);
  info.kind = kind;
  return info;
}

struct SymbolTableTest : ::testing::Test {
  SymbolTableTest() { diagnostics.sink = nullptr; }

  Diagnostics diagnostics;
  Assembler assembler{diagnostics};
  SymbolTable symbols{assembler};
};

TEST_F(SymbolTableTest, TheFirst256ConstantsAreNumberedTheNextIsNot) {
  std::vector<int32_t> labels;
  for (int32_t value = 0; value < 257; ++value)
    labels.push_back(symbols.constantSymbol(atariFloatFromInt(value)));
  EXPECT_EQ(symbols.constantSymbol(atariFloatFromInt(3)), labels[3]) << "made once";
  ASSERT_EQ(symbols.constants().size(), 257u);
  EXPECT_EQ(symbols.numberedConstantCount(), 256u);
  EXPECT_EQ(symbols.constantNumber(labels[0]), 0);
  EXPECT_EQ(symbols.constantNumber(labels[255]), 255);
  EXPECT_EQ(symbols.constantNumber(labels[256]), std::nullopt);
  EXPECT_EQ(symbols.constants()[256].label, labels[256]);
  EXPECT_EQ(symbols.variableSlot(labels[0]), std::nullopt) << "a constant has no slot";
}

TEST_F(SymbolTableTest, SlotsGoInTheOrderOfFirstUse) {
  const std::vector<VariableInfo> variables = {variable("A", VariableKind::Number),
                                               variable("B", VariableKind::String),
                                               variable("C", VariableKind::Array)};
  symbols.start(variables);
  EXPECT_EQ(symbols.slotOf(2), 0);
  const int32_t stringLabel = symbols.variableSymbol(1);
  EXPECT_EQ(symbols.slotOf(0), 2);
  EXPECT_EQ(symbols.slotOf(2), 0) << "asked again";
  EXPECT_EQ(symbols.variableSlot(stringLabel), 1);
  EXPECT_EQ(symbols.constantNumber(stringLabel), std::nullopt) << "a variable has no number";
  std::vector<std::string> names;
  for (const SymbolTable::Variable& variable : symbols.variablesBySlot())
    names.push_back(assembler.labels()[static_cast<size_t>(variable.label)].name);
  EXPECT_EQ(names, (std::vector<std::string>{"var_C(", "var_B$", "var_A"}));
}

// The variables past the program's limit all carry index -1: they share one
// slot, apart from the numbered ones, and a label no table has asked for
// (or one beyond every label the tables know) is neither slot nor number.
TEST_F(SymbolTableTest, UnnumberedVariablesShareOneSlotAndOtherLabelsHaveNone) {
  const std::vector<VariableInfo> variables = {variable("A", VariableKind::Number)};
  symbols.start(variables);
  EXPECT_THROW(symbols.variableLabel(0), std::out_of_range) << "never asked for";
  EXPECT_THROW(symbols.variableLabel(-1), std::out_of_range) << "never asked for";
  EXPECT_EQ(symbols.slotOf(-1), 0);
  EXPECT_EQ(symbols.slotOf(0), 1);
  EXPECT_EQ(symbols.slotOf(-1), 0) << "asked again";
  EXPECT_EQ(symbols.variableLabel(-1), symbols.variableSymbol(-1));
  EXPECT_EQ(symbols.variablesBySlot().size(), 2u);
  const int32_t other = assembler.label("SOMETHING_ELSE");
  EXPECT_EQ(symbols.variableSlot(other), std::nullopt);
  EXPECT_EQ(symbols.constantNumber(other), std::nullopt);
  EXPECT_EQ(symbols.variableSlot(-1), std::nullopt);
}

}  // namespace
}  // namespace kvl
