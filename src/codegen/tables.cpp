// The tables after the code: the operation table, the extended-memory
// loader data, the line table and line map, the interpreter-style names and
// variables, the address tables of variables and constants, DATA,
// constants, texts, packed texts, the targets of ON, the REM lines, the
// carried files, the player/missile block and the start of the heap. Every
// label the runtime text names is defined in every program: a table that
// is not needed is an equate of 0.

#include <algorithm>
#include <string>

#include "codegen/code_generator.h"
#include "support/files.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

const SourcePos kNoPos{};
constexpr size_t kMaxVerifySamples = 64;

void addVerifySample(std::vector<uint8_t>& samples, int bank, uint32_t address, uint8_t value) {
  if (samples.size() >= kMaxVerifySamples) return;
  samples.push_back(static_cast<uint8_t>(bank));
  samples.push_back(static_cast<uint8_t>(address & 0xFF));
  samples.push_back(static_cast<uint8_t>((address >> 8) & 0xFF));
  samples.push_back(value);
}

std::vector<uint8_t> textBytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

void CodeGenerator::emitTables() {
  auto label = [&](RuntimeEntry name) { assembler.defineLabel(runtimeSymbol(name), kNoPos); };
  auto equate0 = [&](RuntimeEntry name) { defineEquateNumber(name, 0); };
  auto word = [&](const AsmExpr& e) { assembler.word(e, kNoPos); };

  // 1. The operation table and where an error message goes on.
  assembler.splitPoint();
  emitOperationTable();
  label(kvl_err_after);
  word(AsmExpr::of(runtimeSymbol(turbo() ? rt_err_words : rt_err_plain), -1));

  // 2. Extended memory.
  bool banksNeeded = !bankData_.empty();
  int highestBank = 0;
  for (const BankData& block : bankData_) highestBank = std::max(highestBank, block.bank);
  for (const EmbedSpec& embed : options.embed) {
    if (embed.inBankOrUnderRom()) banksNeeded = true;
    if (embed.bank) highestBank = std::max(highestBank, *embed.bank);
  }
  if (options.codeOnly) {
    std::vector<uint8_t> samples;
    for (const BankData& block : bankData_) {
      if (block.bytes.empty()) continue;
      addVerifySample(samples, block.bank, block.address, block.bytes.front());
      addVerifySample(samples, block.bank, block.address + block.bytes.size() - 1,
                      block.bytes.back());
    }
    for (const EmbedSpec& embed : options.embed) {
      if (!embed.inBankOrUnderRom()) continue;
      std::string error;
      const auto bytes = readFileBytes(resolveProgramPath(options, embed.file), error);
      if (!bytes || bytes->empty()) continue;
      const int bank = embed.bank ? *embed.bank : 0;
      const uint32_t address = embed.address ? *embed.address : 0;
      addVerifySample(samples, bank, address, bytes->front());
      addVerifySample(samples, bank, address + bytes->size() - 1, bytes->back());
    }
    if (!samples.empty()) {
      samples.push_back(0xFF);
      assembler.splitPoint();
      label(kvl_xm_samples);
      assembler.bytes(samples, kNoPos);
      label(kvl_xm_vmsg);
      std::vector<uint8_t> message = textBytes("THE DATA FILE IS NOT LOADED");
      message.push_back(0x9B);
      assembler.bytes(message, kNoPos);
      defineEquateNumber(kvl_xm_vmsglen, static_cast<int32_t>(message.size()));
      defineEquate(kvl_xm_verify, rt_xm_verify);
    } else {
      equate0(kvl_xm_samples);
      equate0(kvl_xm_vmsg);
      equate0(kvl_xm_vmsglen);
      defineEquate(kvl_xm_verify, rt_xm_none);
    }
    equate0(kvl_xm_need);
    equate0(kvl_xm_msg);
    equate0(kvl_xm_msglen);
  } else {
    equate0(kvl_xm_samples);
    equate0(kvl_xm_vmsg);
    equate0(kvl_xm_vmsglen);
    bool messageDefined = false;
    if (banksNeeded) {
      assembler.splitPoint();
      label(kvl_xm_loader);
      word(AsmExpr::of(runtimeSymbol(rt_xm_load)));
      if (highestBank >= 1) {
        word(AsmExpr::of(runtimeSymbol(rt_xm_loadinit)));
        defineEquateNumber(kvl_xm_need, highestBank);
        label(kvl_xm_msg);
        std::vector<uint8_t> message =
            textBytes(std::to_string(highestBank) + " BANKS OF EXTENDED MEMORY NEEDED");
        message.push_back(0x9B);
        assembler.bytes(message, kNoPos);
        defineEquateNumber(kvl_xm_msglen, static_cast<int32_t>(message.size()));
        messageDefined = true;
      }
    }
    if (!messageDefined) {
      equate0(kvl_xm_need);
      equate0(kvl_xm_msg);
      equate0(kvl_xm_msglen);
    }
  }

  // 3. The line table, then the line map.
  assembler.splitPoint();
  assembler.comment("line table");
  label(kvl_lines);
  defineEquateNumber(kvl_line_count,
                     computedJumps ? static_cast<int32_t>(program->lines.size()) : 0);
  if (computedJumps) {
    for (const BasicLine& line : program->lines) {
      word(AsmExpr::number(static_cast<int32_t>(line.number & 0xFFFF)));
      word(AsmExpr::of(lineSymbol(line.number)));
    }
  }
  word(AsmExpr::number(0xFFFF));
  word(AsmExpr::number(0xFFFF));
  emitLineMap();

  // 4. The names of the variables, for a program that reads them.
  assembler.splitPoint();
  assembler.comment("names of the variables");
  label(kvl_names);
  if (program->readsNamePointers) {
    for (const VariableInfo& info : program->variables) {
      std::string name = info.name;
      if (info.kind == VariableKind::String) name += "$";
      if (info.kind == VariableKind::Array) name += "(";
      std::vector<uint8_t> bytes = textBytes(name);
      if (!bytes.empty()) bytes.back() |= 0x80;
      assembler.bytes(bytes, kNoPos);
    }
  }
  label(kvl_names_end);
  assembler.bytes({0}, kNoPos);

  // 5-6. The current-line pointer and the variables, as the interpreter
  // lays them out.
  defineEquate(kvl_stmcur, everyLine ? rt_line : rt_curline);
  assembler.comment("variables");
  label(kvl_vars);
  for (size_t i = 0; i < program->variables.size(); ++i) {
    const VariableInfo& info = program->variables[i];
    const uint8_t kind = info.kind == VariableKind::String  ? 0x80
                         : info.kind == VariableKind::Array ? 0x40
                                                            : 0x00;
    assembler.bytes({kind, static_cast<uint8_t>(i)}, kNoPos);
    assembler.defineLabel(variableSymbol(static_cast<int>(i)), kNoPos);
    assembler.bytes({0, 0, 0, 0, 0, 0}, kNoPos);
  }
  label(kvl_vars_end);

  // 7. Where each variable is, by slot.
  assembler.splitPoint();
  assembler.comment("where each variable is");
  label(kvl_varlo);
  for (const auto& [index, varLabel] : slotList)
    assembler.byte(AsmExpr::of(varLabel), OperandPart::Low, kNoPos);
  label(kvl_varhi);
  for (const auto& [index, varLabel] : slotList)
    assembler.byte(AsmExpr::of(varLabel), OperandPart::High, kNoPos);

  // 8. Where each numbered constant is.
  assembler.splitPoint();
  assembler.comment("where each constant is");
  const size_t numbered = std::min<size_t>(constantList.size(), 256);
  label(kvl_cstlo);
  for (size_t i = 0; i < numbered; ++i)
    assembler.byte(AsmExpr::of(constantList[i].second), OperandPart::Low, kNoPos);
  label(kvl_csthi);
  for (size_t i = 0; i < numbered; ++i)
    assembler.byte(AsmExpr::of(constantList[i].second), OperandPart::High, kNoPos);
  assembler.comment("data");

  // 9. The lines that carry DATA.
  assembler.splitPoint();
  assembler.comment("lines that carry DATA");
  label(kvl_datalines);
  for (const auto& [line, index] : dataOfLine) {
    word(AsmExpr::number(static_cast<int32_t>(line & 0xFFFF)));
    word(AsmExpr::of(dataSymbol(index)));
  }
  word(AsmExpr::number(0xFFFF));

  // 10. The DATA items: a length byte (254 at most) and the characters.
  assembler.splitPoint();
  label(kvl_data);
  std::set<int> labelled = dataIndicesNeedingLabel;
  for (const auto& [line, index] : dataOfLine) labelled.insert(index);
  const std::vector<std::string>& items = program->dataItems;
  for (size_t i = 0; i < items.size(); ++i) {
    if (labelled.count(static_cast<int>(i)))
      assembler.defineLabel(dataSymbol(static_cast<int>(i)), kNoPos);
    const size_t length = std::min<size_t>(items[i].size(), 254);
    std::vector<uint8_t> bytes(length + 1);
    bytes[0] = static_cast<uint8_t>(length);
    std::copy(items[i].begin(), items[i].begin() + static_cast<long>(length), bytes.begin() + 1);
    assembler.bytes(bytes, kNoPos);
  }
  if (labelled.count(static_cast<int>(items.size())))
    assembler.defineLabel(dataSymbol(static_cast<int>(items.size())), kNoPos);
  label(kvl_data_end);
  assembler.bytes({0xFF}, kNoPos);

  // 11. Constants.
  if (!constantList.empty()) {
    assembler.comment("constants");
    for (const auto& [value, constLabel] : constantList) {
      assembler.splitPoint();
      assembler.defineLabel(constLabel, kNoPos);
      assembler.bytes(std::vector<uint8_t>(value.bytes.begin(), value.bytes.end()), kNoPos);
    }
  }

  // 12. Texts kept in the program.
  if (!textList.empty()) {
    assembler.comment("strings");
    for (const auto& [text, textLabel] : textList) {
      assembler.splitPoint();
      assembler.defineLabel(textLabel, kNoPos);
      assembler.bytes(textBytes(text), kNoPos);
    }
  }

  // 13. Packed texts.
  if (pairDictionary.empty()) {
    equate0(kvl_textdict);
  } else {
    assembler.comment("packed texts");
    assembler.splitPoint();
    label(kvl_textdict);
    assembler.bytes(pairDictionary, kNoPos);
    for (const auto& [text, packedLabel] : packedTextList) {
      assembler.splitPoint();
      assembler.defineLabel(packedLabel, kNoPos);
      assembler.bytes(packedCodes.at(text), kNoPos);
    }
  }

  // 14. Nothing moves in front of the operation table from behind here.
  AsmItem barrier;
  barrier.kind = AsmItemKind::Comment;
  barrier.fence = true;
  assembler.add(std::move(barrier));

  // 15. ON ... EXEC and ON ... GO# targets.
  if (!onExecTargetLists.empty()) {
    assembler.splitPoint();
    assembler.comment("ON EXEC targets");
    for (const OnExecTargetList& list : onExecTargetLists) {
      assembler.defineLabel(list.label, list.pos);
      for (const std::string& name : list.names)
        assembler.word(AsmExpr::of(procSymbol(name)), list.pos);
    }
  }

  // 16. ON ... GOTO and ON ... GOSUB targets.
  if (!onTargetLists.empty()) {
    assembler.splitPoint();
    assembler.comment("ON targets");
    for (const OnTargetList& list : onTargetLists) {
      assembler.defineLabel(list.label, list.pos);
      for (uint32_t line : list.lines) {
        const int32_t target = lineNumbers.count(line) ? lineSymbol(line) : list.badLineStub;
        assembler.word(AsmExpr::of(target), list.pos);
      }
      for (int32_t stub : list.stubs) assembler.word(AsmExpr::of(stub), list.pos);
    }
  }

  // 17. The REM lines and the carried files.
  assembler.splitPoint();
  emitRemLines();
  emitCarriedFiles();

  // 18. Player/missile graphics.
  if (program->usesPmWords) {
    const uint16_t size = pmBlockLarge ? 2048 : 1024;
    // The start of the block that ANTIC never reads may hold the end of
    // the program: 768 bytes in single-line resolution, only 384 when the
    // program may also switch to double-line, which reads from 384 on and
    // is zeroed from there by PMGRAPHICS.
    const uint16_t lead = pmBlockLarge && !pmDoubleLine ? 768 : 384;
    assembler.splitPoint();
    assembler.comment("PM graphics");
    const int32_t block = runtimeSymbol(kvl_pm_block);
    assembler.claimLabel(block, kNoPos);
    assembler.labels[static_cast<size_t>(block)].kind = AsmLabelKind::Address;
    AsmItem reserve;
    reserve.kind = AsmItemKind::Reserve;
    reserve.operand = AsmExpr::number(size);
    reserve.align = size;
    reserve.alignOffset = lead;
    reserve.label = block;
    assembler.add(std::move(reserve));
    assembler.defineEquate(runtimeSymbol(kvl_pm_strips), AsmExpr::of(block, lead), kNoPos);
    defineEquateNumber(kvl_pm_size, size - lead);
  } else {
    equate0(kvl_pm_block);
  }

  // 19. The heap begins here. What the OS must keep a screen above ends
  // with it; the layout moves that end when the heap lies apart.
  assembler.splitPoint();
  assembler.comment("heap");
  label(kvl_heap);
  defineEquate(kvl_image_end, kvl_heap);
}

}  // namespace kvl
