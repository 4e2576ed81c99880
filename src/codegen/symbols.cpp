// Symbols: one assembler label for every constant, text, variable, line,
// procedure or # label and DATA item the byte code names, made the first
// time something asks for it. A variable's slot and a constant's number are
// the one-byte operands by which operations name them.

#include <string>

#include "codegen/code_generator.h"

namespace kvl {

namespace {

// Hands out assembler labels for the code generator: each request with a map looks its key up
// first and makes a label only on a miss, so repeated requests get the same one. Constants, texts
// and variables are also appended to lists, and the position in the list becomes the constant's
// number, the number in the text's label name or the variable's slot. Two further maps lead back
// from a label to its number or slot.
constexpr size_t kNumberedConstants = 256;

}  // namespace

int32_t CodeGenerator::constantSymbol(const AtariFloat& value) {
  auto found = constantLabels.find(value.bytes);
  if (found != constantLabels.end()) return found->second;
  const int32_t label = assembler.newLabel("const_" + formatAtariFloat(value));
  constantLabels.emplace(value.bytes, label);
  // The list's size before the append is the new constant's number, so numbers run from 0 to 255;
  // later constants get a label only.
  if (constantList.size() < kNumberedConstants)
    constantNumbers.emplace(label, static_cast<int>(constantList.size()));
  constantList.emplace_back(value, label);
  return label;
}

int32_t CodeGenerator::textSymbol(const std::string& text) {
  auto found = textLabels.find(text);
  if (found != textLabels.end()) return found->second;
  const int32_t label = assembler.newLabel("str_" + std::to_string(textList.size()));
  textLabels.emplace(text, label);
  textList.emplace_back(text, label);
  return label;
}

int32_t CodeGenerator::variableSymbol(int varIndex) {
  auto found = variableLabels.find(varIndex);
  if (found != variableLabels.end()) return found->second;
  std::string name = "var_";
  // An index outside the program's variables, negative ones included, still gets a label and a
  // slot, but its name stays "var_".
  if (varIndex >= 0 && static_cast<size_t>(varIndex) < program->variables.size()) {
    const VariableInfo& info = program->variables[static_cast<size_t>(varIndex)];
    name += info.name;
    if (info.kind == VariableKind::String) name += "$";
    if (info.kind == VariableKind::Array) name += "(";
  }
  const int32_t label = assembler.newLabel(name);
  // Taken before the append, so the slot is the index in slotList: the first variable gets 0. The
  // three maps and the list have to be filled together.
  const int slot = static_cast<int>(slotList.size());
  variableLabels.emplace(varIndex, label);
  variableSlots.emplace(varIndex, slot);
  slotByLabel.emplace(label, slot);
  slotList.emplace_back(varIndex, label);
  return label;
}

int CodeGenerator::slotOf(int varIndex) {
  // Called for its effect: it enters the slot if the variable has none, so at() below finds the
  // key.
  variableSymbol(varIndex);
  return variableSlots.at(varIndex);
}

int32_t CodeGenerator::lineSymbol(uint32_t line) {
  auto found = lineLabels.find(line);
  if (found != lineLabels.end()) return found->second;
  const int32_t label = assembler.newLabel("line_" + std::to_string(line));
  lineLabels.emplace(line, label);
  return label;
}

int32_t CodeGenerator::procSymbol(const std::string& name) {
  auto found = procLabels.find(name);
  if (found != procLabels.end()) return found->second;
  const int32_t label = assembler.newLabel("proc_" + name);
  procLabels.emplace(name, label);
  return label;
}

int32_t dataItemLabel(Assembler& assembler, int index) {
  return assembler.label("kvl_data_" + std::to_string(index));
}

int32_t CodeGenerator::dataSymbol(int index) { return dataItemLabel(assembler, index); }

// The first declaration keeps its position in declaredNames; a repeat gives warning 46 and returns
// false. The key is the name without its prefix, so names that differ only in prefix count as the
// same.
bool CodeGenerator::declareName(const std::string& name, const std::string& prefix,
                                const SourcePos& pos) {
  if (declaredNames.emplace(name, pos).second) return true;
  diagnostics.warning(46, pos,
                      prefix + name + " is declared twice in this program; the first one counts");
  return false;
}

// A constant past the first 256 gives none, just as a label of another kind does, so callers need
// another way to name it.
std::optional<int> CodeGenerator::constantNumber(int32_t label) const {
  auto found = constantNumbers.find(label);
  if (found == constantNumbers.end()) return std::nullopt;
  return found->second;
}

std::optional<int> CodeGenerator::variableSlot(int32_t label) const {
  auto found = slotByLabel.find(label);
  if (found == slotByLabel.end()) return std::nullopt;
  return found->second;
}

}  // namespace kvl
