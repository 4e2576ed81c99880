#pragma once
// The program's symbols: one Assembler label for every constant, text,
// packed text, variable, line, procedure or # label and DATA item the byte
// code names, made the first time something asks for it. A variable's slot
// and a constant's number are the one-byte operands by which operations
// name them: slots go in the order of first use, and so do numbers, for the
// first 256 constants only (the others are named by address).
//
// SymbolTable owns these labels; the generator asks it while it writes the
// byte code, and the tables after the code read its lists. (Which PROC or
// # label a name stands for is NamedPlaces', named_places.h.)

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "basic/atari_float.h"
#include "basic/variables.h"

namespace kvl {

// A variable's name as the name table and its label spell it: A, A$ or A(.
std::string spelledVariableName(const VariableInfo& info);

// The label of DATA item `index` (kvl_data_N): the Assembler's label of that
// name, made when first asked for, by RESTORE's code or by the DATA tables.
int32_t dataItemLabel(Assembler& assembler, int index);

class SymbolTable {
 public:
  // Operations name this many constants by number.
  static constexpr size_t kNumberedConstants = 256;

  struct Constant {
    AtariFloat value;
    int32_t label = -1;
  };
  struct Text {
    std::string text;
    int32_t label = -1;
  };
  struct Variable {
    int varIndex = -1;
    int32_t label = -1;
  };

  explicit SymbolTable(Assembler& assembler) : assembler_(assembler) {}

  // The program's variables, whose names the variables' labels carry;
  // called once, before the first symbol.
  void start(const std::vector<VariableInfo>& variables) { variables_ = &variables; }

  // ---- Labels, made at the first request ----

  int32_t constantSymbol(const AtariFloat& value);
  int32_t textSymbol(const std::string& text);
  // The label of a text's packed codes.
  int32_t packedTextSymbol(const std::string& text);
  int32_t variableSymbol(int varIndex);
  int32_t lineSymbol(uint32_t line);
  int32_t procSymbol(const std::string& name);
  // The label of DATA item `index` (one past the last: the end of DATA).
  int32_t dataSymbol(int index) { return dataItemLabel(assembler_, index); }

  // ---- Operands ----

  // The slot of a variable, giving it its symbol first.
  int slotOf(int varIndex);
  // The number of a constant label (the first 256 constants) and the slot
  // of a variable label; none for other labels.
  std::optional<int> constantNumber(int32_t label) const;
  std::optional<int> variableSlot(int32_t label) const;

  // ---- What the tables after the code read ----

  // Every constant in the order of first use; the first
  // numberedConstantCount() of them are numbered.
  const std::vector<Constant>& constants() const { return constants_; }
  size_t numberedConstantCount() const;
  // The texts and the packed texts in the order of first use.
  const std::vector<Text>& texts() const { return texts_; }
  const std::vector<Text>& packedTexts() const { return packedTexts_; }
  // The variables that have a symbol, in slot order.
  const std::vector<Variable>& variablesBySlot() const { return variablesBySlot_; }
  // The labels made before, of a line and of a variable: the generator gives
  // every line and every variable its label before the tables (std::out_of_range
  // for one never asked for).
  int32_t lineLabel(uint32_t line) const;
  int32_t variableLabel(int varIndex) const;

 private:
  Assembler& assembler_;
  const std::vector<VariableInfo>* variables_ = nullptr;

  // The slot given to a variable, -1 for none yet; and its entry, grown to
  // hold it.
  int givenSlot(int varIndex) const;
  int& slotEntry(int varIndex);

  std::map<std::array<uint8_t, 6>, int32_t> constantLabels_;  // value's bytes -> label
  std::vector<Constant> constants_;
  // By label id, -1 where the label is none of these: every load and store
  // asks both.
  std::vector<int> constantNumbers_;  // label -> number (first 256)
  std::map<std::string, int32_t> textLabels_;
  std::vector<Text> texts_;
  std::map<std::string, int32_t> packedTextLabels_;
  std::vector<Text> packedTexts_;
  // The slot of each variable by index, -1 for none yet; the variables past
  // the program's limit, which all have index -1, share the one of their own.
  std::vector<int> slotOfVariable_;
  int slotOfUnnumberedVariable_ = -1;
  std::vector<int> slotOfLabel_;  // label -> slot
  std::vector<Variable> variablesBySlot_;
  std::vector<int32_t> lineLabels_;  // by line number; -1 for a line not asked for
  std::map<std::string, int32_t> procLabels_;
};

}  // namespace kvl
