#pragma once
// A BASIC program parsed and handed to the code generator, for tests of the
// shape of what the generator appends: its items described as short texts.

#include <optional>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "basic/parse_test_support.h"
#include "codegen/code_generator.h"

namespace kvl::test {

// A program parsed and generated, with the assembler it filled.
struct Generated {
  ParseRun parse;
  Assembler assembler;
  CodeGenerator generator;

  Generated(const std::string& source, const Options& options, ParseSettings settings = {})
      : parse(source, settings), assembler(*parse.diagnostics),
        generator(assembler, *parse.diagnostics, options) {
    generator.generate(parse.program);
  }

  // The items from `from` up to `to` as short texts: "op NAME" for an
  // operation byte, "b N" and "w N" (or the label's name) for operands,
  // the mnemonic and operand of an instruction, "L name" for a label.
  std::vector<std::string> describe(size_t from, size_t to) const {
    std::vector<std::string> out;
    for (size_t i = from; i < to && i < assembler.items().size(); ++i) {
      const AsmItem& item = assembler.items()[i];
      switch (item.kind) {
        case AsmItemKind::Byte:
          if (item.operand.label == generator.operationTable().tableLabel())
            out.push_back("op " + std::string(runtimeLabel(
                                      generator.operationTable().routines().at(
                                          static_cast<size_t>(item.operand.constant / 2)))));
          else
            out.push_back("b " + assembler.expressionText(item.operand, item.part));
          break;
        case AsmItemKind::Bytes:
          for (uint8_t b : item.bytes) out.push_back("b " + std::to_string(b));
          break;
        case AsmItemKind::Word: out.push_back("w " + assembler.expressionText(item.operand, OperandPart::Whole)); break;
        case AsmItemKind::Instruction:
          out.push_back(std::string(mnemonicNames[static_cast<size_t>(item.mnemonic)]) +
                        (item.mode == AddressMode::Implied ? "" : " " + assembler.operandText(item, false)));
          break;
        case AsmItemKind::Label: out.push_back("L " + assembler.labels()[static_cast<size_t>(item.label)].name); break;
        default: break;
      }
    }
    return out;
  }

  // The labels of the operations, in number order.
  std::vector<std::string> operationNames() const {
    std::vector<std::string> names;
    for (RuntimeEntry entry : generator.operationTable().routines()) names.emplace_back(runtimeLabel(entry));
    return names;
  }

  // The code of the program's lines, from kvl_code to the final end.
  std::vector<std::string> code() const { return describe(generator.codeStart(), generator.codeEnd()); }

  std::string equate(const std::string& name) const {
    const std::optional<int32_t> id = assembler.findLabel(name);
    if (!id) return "(none)";
    const AsmLabel& label = assembler.labels()[static_cast<size_t>(*id)];
    if (label.kind != AsmLabelKind::Equate) return "(not an equate)";
    return assembler.expressionText(label.expr, OperandPart::Whole);
  }
};

inline Options atariOptions(int level = 2) {
  Options options;
  options.dialect = {Dialect::AtariBasic, true};
  options.optimizeLevel = level;
  return options;
}

}  // namespace kvl::test
