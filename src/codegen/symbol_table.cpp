// SymbolTable: the labels of constants, texts, variables, lines, PROCs and
// DATA items, the slots and constant numbers, and the declared names.

#include "codegen/symbol_table.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kvl {

namespace {

// The entry of a label in a table by label id, -1 for none.
std::optional<int> entryOf(const std::vector<int>& table, int32_t label) {
  // The tables grow only as far as the highest label entered, so a label past the end is an
  // ordinary case and means no entry.
  if (label < 0 || static_cast<size_t>(label) >= table.size()) return std::nullopt;
  const int entry = table[static_cast<size_t>(label)];
  if (entry < 0) return std::nullopt;
  return entry;
}

// Gaps are filled with -1, which entryOf reads as none: entering label 7 in an empty table makes
// eight elements, the first seven of them -1. The label must not be negative, since it is used as
// an index unchecked.
void setEntry(std::vector<int>& table, int32_t label, int value) {
  if (static_cast<size_t>(label) >= table.size()) table.resize(static_cast<size_t>(label) + 1, -1);
  table[static_cast<size_t>(label)] = value;
}

}  // namespace

std::string spelledVariableName(const VariableInfo& info) {
  std::string name = info.name;
  if (info.kind == VariableKind::String) name += "$";
  if (info.kind == VariableKind::Array) name += "(";
  return name;
}

int32_t SymbolTable::constantSymbol(const AtariFloat& value) {
  // Constants are matched by their six bytes, not by numeric comparison, so equal bytes share one
  // label.
  auto found = constantLabels_.find(value.bytes);
  if (found != constantLabels_.end()) return found->second;
  const int32_t label = assembler_.newLabel("const_" + formatAtariFloat(value));
  constantLabels_.emplace(value.bytes, label);
  // The number is the constant's index in constants_, so it is taken before push_back. The 256th
  // constant gets 255, the last value that fits a byte; the 257th gets a label but no number.
  if (constants_.size() < kNumberedConstants)
    setEntry(constantNumbers_, label, static_cast<int>(constants_.size()));
  constants_.push_back({value, label});
  return label;
}

int32_t SymbolTable::textSymbol(const std::string& text) {
  auto found = textLabels_.find(text);
  if (found != textLabels_.end()) return found->second;
  const int32_t label = assembler_.newLabel("str_" + std::to_string(texts_.size()));
  textLabels_.emplace(text, label);
  texts_.push_back({text, label});
  return label;
}

// Kept apart from textSymbol: one text can have both a plain label and a packed one, each numbered
// by its own list.
int32_t SymbolTable::packedTextSymbol(const std::string& text) {
  auto found = packedTextLabels_.find(text);
  if (found != packedTextLabels_.end()) return found->second;
  const int32_t label = assembler_.newLabel("packed_" + std::to_string(packedTexts_.size()));
  packedTextLabels_.emplace(text, label);
  packedTexts_.push_back({text, label});
  return label;
}

int SymbolTable::givenSlot(int varIndex) const {
  if (varIndex < 0) return slotOfUnnumberedVariable_;
  const auto index = static_cast<size_t>(varIndex);
  return index < slotOfVariable_.size() ? slotOfVariable_[index] : -1;
}

// The reference points into slotOfVariable_, and a later call may resize that vector, so write
// through it at once and do not keep it.
int& SymbolTable::slotEntry(int varIndex) {
  if (varIndex < 0) return slotOfUnnumberedVariable_;
  const auto index = static_cast<size_t>(varIndex);
  if (index >= slotOfVariable_.size()) slotOfVariable_.resize(index + 1, -1);
  return slotOfVariable_[index];
}

int32_t SymbolTable::variableSymbol(int varIndex) {
  if (const int known = givenSlot(varIndex); known >= 0)
    return variablesBySlot_[static_cast<size_t>(known)].label;
  std::string name = "var_";
  // A negative index, or one outside the program's list, leaves the label's name as plain "var_".
  if (variables_ && varIndex >= 0 && static_cast<size_t>(varIndex) < variables_->size())
    name += spelledVariableName((*variables_)[static_cast<size_t>(varIndex)]);
  const int32_t label = assembler_.newLabel(name);
  // The slot is the variable's position in variablesBySlot_, so it is read before the push_back.
  // The entry by variable, the entry by label and the list must change together, or givenSlot
  // would lead to the wrong label.
  const int slot = static_cast<int>(variablesBySlot_.size());
  slotEntry(varIndex) = slot;
  setEntry(slotOfLabel_, label, slot);
  variablesBySlot_.push_back({varIndex, label});
  return label;
}

int SymbolTable::slotOf(int varIndex) {
  variableSymbol(varIndex);
  return givenSlot(varIndex);
}

int32_t SymbolTable::lineSymbol(uint32_t line) {
  if (line >= lineLabels_.size()) lineLabels_.resize(line + 1, -1);
  int32_t& label = lineLabels_[line];
  if (label < 0) {
    // Made once for each line of the program: the name is written into a
    // buffer rather than built of strings.
    char name[16] = "line_";
    const auto written = std::to_chars(name + 5, name + sizeof name, line);
    label = assembler_.newLabel(std::string_view(name, static_cast<size_t>(written.ptr - name)));
  }
  return label;
}

int32_t SymbolTable::lineLabel(uint32_t line) const {
  // Unlike lineSymbol, this lookup never makes a label; a line without one is an error in the
  // order of calls.
  if (line >= lineLabels_.size() || lineLabels_[line] < 0)
    throw std::out_of_range("no label for line " + std::to_string(line));
  return lineLabels_[line];
}

int32_t SymbolTable::procSymbol(const std::string& name) {
  auto found = procLabels_.find(name);
  if (found != procLabels_.end()) return found->second;
  const int32_t label = assembler_.newLabel("proc_" + name);
  procLabels_.emplace(name, label);
  return label;
}

int32_t dataItemLabel(Assembler& assembler, int index) {
  return assembler.label("kvl_data_" + std::to_string(index));
}

int32_t SymbolTable::variableLabel(int varIndex) const {
  const int slot = givenSlot(varIndex);
  // A variable must have gone through variableSymbol or slotOf before this.
  if (slot < 0) throw std::out_of_range("no label for variable " + std::to_string(varIndex));
  return variablesBySlot_[static_cast<size_t>(slot)].label;
}

std::optional<int> SymbolTable::constantNumber(int32_t label) const {
  return entryOf(constantNumbers_, label);
}

std::optional<int> SymbolTable::variableSlot(int32_t label) const {
  return entryOf(slotOfLabel_, label);
}

size_t SymbolTable::numberedConstantCount() const {
  return std::min(constants_.size(), kNumberedConstants);
}

}  // namespace kvl
