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

// Writes the data that follows a compiled program's code, as the last part of the generator's own
// work. emitTables() calls the steps one after another, and they turn the generator's members,
// such as symbols, texts, dataOfLine and the ON target lists, into labels, words and bytes in the
// shared assembler. The generator must therefore have finished filling those members. Address
// tables can come before the things they point at, since they hold label expressions and not
// numbers. Several steps define a label as 0 when the program has no use for its table.
const SourcePos kNoPos{};
// The limit is compared with a size in bytes, and a sample takes four, so 16 samples fill it and
// none is cut in half.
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
  emitOperationTableAndErrorReturn();
  emitBankTables();
  emitLineTable();
  emitVariableNames();
  emitVariables();
  emitVariableAddresses();
  emitConstantAddresses();
  emitDataLines();
  emitDataItems();
  emitConstants();
  emitProgramTexts();
  emitPackedTexts();
  emitFence();
  emitOnExecTargets();
  emitOnTargets();
  assembler.splitPoint();
  emitRemLines();
  emitCarriedFiles();
  emitPmBlock();
  emitHeapStart();
}

void CodeGenerator::defineTableLabel(RuntimeEntry name) {
  assembler.defineLabel(runtimeSymbol(name), kNoPos);
}

void CodeGenerator::defineTableWord(const AsmExpr& value) { assembler.word(value, kNoPos); }

void CodeGenerator::emitOperationTableAndErrorReturn() {
  assembler.splitPoint();
  emitOperationTable();
  defineTableLabel(kvl_err_after);
  // The word holds the address minus one, since a 6502 RTS adds one to what it pulls; turbo()
  // selects which error routine it leads to.
  defineTableWord(AsmExpr::of(runtimeSymbol(turbo() ? rt_err_words : rt_err_plain), -1));
}

CodeGenerator::BanksNeeded CodeGenerator::banksNeeded() const {
  BanksNeeded needed;
  needed.any = !texts.bankData().empty();
  for (const BankData& block : texts.bankData()) needed.highest = std::max(needed.highest, block.bank);
  // An embedded file may count for any without having a bank number; highest then stays as it was,
  // possibly 0.
  for (const EmbedSpec& embed : options.embed) {
    if (embed.inBankOrUnderRom()) needed.any = true;
    if (embed.bank) needed.highest = std::max(needed.highest, *embed.bank);
  }
  return needed;
}

void CodeGenerator::emitBankTables() {
  // The two branches define the same sample and message names, each with real values or zeros, so
  // a program is either given a check of its data or a loader, not both.
  if (options.codeOnly) {
    emitDataFileCheck();
    defineEquateNumber(kvl_xm_need, 0);
    defineEquateNumber(kvl_xm_msg, 0);
    defineEquateNumber(kvl_xm_msglen, 0);
    return;
  }
  defineEquateNumber(kvl_xm_samples, 0);
  defineEquateNumber(kvl_xm_vmsg, 0);
  defineEquateNumber(kvl_xm_vmsglen, 0);
  if (!emitBankLoader(banksNeeded())) {
    defineEquateNumber(kvl_xm_need, 0);
    defineEquateNumber(kvl_xm_msg, 0);
    defineEquateNumber(kvl_xm_msglen, 0);
  }
}

std::vector<uint8_t> CodeGenerator::dataFileSamples() const {
  std::vector<uint8_t> samples;
  for (const BankData& block : texts.bankData()) {
    if (block.bytes.empty()) continue;
    addVerifySample(samples, block.bank, block.address, block.bytes.front());
    // The last byte's address is start plus size minus one, which the skip of empty blocks above
    // keeps from falling before the start.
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
  return samples;
}

void CodeGenerator::emitDataFileCheck() {
  std::vector<uint8_t> samples = dataFileSamples();
  // With nothing to sample, kvl_xm_verify names rt_xm_none and the tables are 0; otherwise it
  // names rt_xm_verify. The choice is thus fixed when the program is built.
  if (samples.empty()) {
    defineEquateNumber(kvl_xm_samples, 0);
    defineEquateNumber(kvl_xm_vmsg, 0);
    defineEquateNumber(kvl_xm_vmsglen, 0);
    defineEquate(kvl_xm_verify, rt_xm_none);
    return;
  }
  // Ends the list in the place of a bank byte. It is added after the test for an empty list, which
  // it would otherwise defeat.
  samples.push_back(0xFF);
  assembler.splitPoint();
  defineTableLabel(kvl_xm_samples);
  assembler.bytes(samples, kNoPos);
  defineTableLabel(kvl_xm_vmsg);
  std::vector<uint8_t> message = textBytes("THE DATA FILE IS NOT LOADED");
  message.push_back(0x9B);
  assembler.bytes(message, kNoPos);
  defineEquateNumber(kvl_xm_vmsglen, static_cast<int32_t>(message.size()));
  defineEquate(kvl_xm_verify, rt_xm_verify);
}

bool CodeGenerator::emitBankLoader(const BanksNeeded& needed) {
  if (!needed.any) return false;
  assembler.splitPoint();
  defineTableLabel(kvl_xm_loader);
  defineTableWord(AsmExpr::of(runtimeSymbol(rt_xm_load)));
  if (needed.highest < 1) return false;
  defineTableWord(AsmExpr::of(runtimeSymbol(rt_xm_loadinit)));
  defineEquateNumber(kvl_xm_need, needed.highest);
  defineTableLabel(kvl_xm_msg);
  std::vector<uint8_t> message =
      textBytes(std::to_string(needed.highest) + " BANKS OF EXTENDED MEMORY NEEDED");
  // 0x9B is the ATASCII end of line and counts towards the length: for 4 banks the text has 33
  // characters and kvl_xm_msglen is 34.
  message.push_back(0x9B);
  assembler.bytes(message, kNoPos);
  defineEquateNumber(kvl_xm_msglen, static_cast<int32_t>(message.size()));
  return true;
}

void CodeGenerator::emitLineTable() {
  assembler.splitPoint();
  assembler.comment("line table");
  defineTableLabel(kvl_lines);
  // Without computed jumps the count is 0 and no lines are listed, but the label and the two end
  // words are still written.
  defineEquateNumber(kvl_line_count,
                     computedJumps ? static_cast<int32_t>(program->lines.size()) : 0);
  if (computedJumps) {
    for (const BasicLine& line : program->lines) {
      defineTableWord(AsmExpr::number(static_cast<int32_t>(line.number & 0xFFFF)));
      defineTableWord(AsmExpr::of(symbols.lineSymbol(line.number)));
    }
  }
  defineTableWord(AsmExpr::number(0xFFFF));
  defineTableWord(AsmExpr::number(0xFFFF));
  emitLineMap();
}

void CodeGenerator::emitVariableNames() {
  assembler.splitPoint();
  assembler.comment("names of the variables");
  defineTableLabel(kvl_names);
  if (program->readsNamePointers) {
    for (const VariableInfo& info : program->variables) {
      std::vector<uint8_t> bytes = textBytes(spelledVariableName(info));
      // Setting bit 7 marks the last character, so names can stand back to back without lengths;
      // the 0 after kvl_names_end closes the list.
      if (!bytes.empty()) bytes.back() |= 0x80;
      assembler.bytes(bytes, kNoPos);
    }
  }
  defineTableLabel(kvl_names_end);
  assembler.bytes({0}, kNoPos);
}

void CodeGenerator::emitVariables() {
  // Gives the runtime text one name for both cases: it stands for rt_line when everyLine is set
  // and for rt_curline otherwise.
  defineEquate(kvl_stmcur, everyLine ? rt_line : rt_curline);
  assembler.comment("variables");
  defineTableLabel(kvl_vars);
  for (size_t i = 0; i < program->variables.size(); ++i) {
    const VariableInfo& info = program->variables[i];
    const uint8_t kind = info.kind == VariableKind::String  ? 0x80
                         : info.kind == VariableKind::Array ? 0x40
                                                            : 0x00;
    // Kind and number form a two-byte header in front of the label, and six zero bytes follow it.
    // The number is stored in one byte, so it is distinct only for the first 256 variables.
    assembler.bytes({kind, static_cast<uint8_t>(i)}, kNoPos);
    assembler.defineLabel(symbols.variableSymbol(static_cast<int>(i)), kNoPos);
    assembler.bytes({0, 0, 0, 0, 0, 0}, kNoPos);
  }
  defineTableLabel(kvl_vars_end);
}

void CodeGenerator::emitVariableAddresses() {
  assembler.splitPoint();
  assembler.comment("where each variable is");
  defineTableLabel(kvl_varlo);
  // Both loops follow slot order, so entry n of the low table and entry n of the high table
  // together give one variable's address.
  for (const SymbolTable::Variable& variable : symbols.variablesBySlot())
    assembler.byte(AsmExpr::of(variable.label), OperandPart::Low, kNoPos);
  defineTableLabel(kvl_varhi);
  for (const SymbolTable::Variable& variable : symbols.variablesBySlot())
    assembler.byte(AsmExpr::of(variable.label), OperandPart::High, kNoPos);
}

void CodeGenerator::emitConstantAddresses() {
  assembler.splitPoint();
  assembler.comment("where each constant is");
  const std::vector<SymbolTable::Constant>& constants = symbols.constants();
  // Only the leading numbered constants get an address entry. emitConstants() writes all of them,
  // so the rest can still be named by label.
  const size_t numbered = symbols.numberedConstantCount();
  defineTableLabel(kvl_cstlo);
  for (size_t i = 0; i < numbered; ++i)
    assembler.byte(AsmExpr::of(constants[i].label), OperandPart::Low, kNoPos);
  defineTableLabel(kvl_csthi);
  for (size_t i = 0; i < numbered; ++i)
    assembler.byte(AsmExpr::of(constants[i].label), OperandPart::High, kNoPos);
  assembler.comment("data");
}

void CodeGenerator::emitDataLines() {
  assembler.splitPoint();
  assembler.comment("lines that carry DATA");
  defineTableLabel(kvl_datalines);
  // The map is sorted by line, so entries come out in ascending order, each pointing at the first
  // item of its line. The end mark is a single word with no address.
  for (const auto& [line, index] : dataOfLine) {
    defineTableWord(AsmExpr::number(static_cast<int32_t>(line & 0xFFFF)));
    defineTableWord(AsmExpr::of(symbols.dataSymbol(index)));
  }
  defineTableWord(AsmExpr::number(0xFFFF));
}

void CodeGenerator::emitDataItems() {
  assembler.splitPoint();
  defineTableLabel(kvl_data);
  std::set<int> labelled = dataIndicesNeedingLabel;
  // emitDataLines() has already referred to the label of each of these items, so they must be
  // placed even if the code names none of them.
  for (const auto& [line, index] : dataOfLine) labelled.insert(index);
  const std::vector<std::string>& items = program->dataItems;
  for (size_t i = 0; i < items.size(); ++i) {
    if (labelled.count(static_cast<int>(i)))
      assembler.defineLabel(symbols.dataSymbol(static_cast<int>(i)), kNoPos);
    // A length byte of 255 would read as the end mark below, hence the cap at 254: an item of 260
    // characters loses its last 6.
    const size_t length = std::min<size_t>(items[i].size(), 254);
    std::vector<uint8_t> bytes(length + 1);
    bytes[0] = static_cast<uint8_t>(length);
    std::copy(items[i].begin(), items[i].begin() + static_cast<long>(length), bytes.begin() + 1);
    assembler.bytes(bytes, kNoPos);
  }
  // Covers an index that points past the last item; its label then names the 0xFF end mark.
  if (labelled.count(static_cast<int>(items.size())))
    assembler.defineLabel(symbols.dataSymbol(static_cast<int>(items.size())), kNoPos);
  defineTableLabel(kvl_data_end);
  assembler.bytes({0xFF}, kNoPos);
}

void CodeGenerator::emitConstants() {
  if (symbols.constants().empty()) return;
  assembler.comment("constants");
  for (const auto& [value, constLabel] : symbols.constants()) {
    assembler.splitPoint();
    assembler.defineLabel(constLabel, kNoPos);
    assembler.bytes(std::vector<uint8_t>(value.bytes.begin(), value.bytes.end()), kNoPos);
  }
}

void CodeGenerator::emitProgramTexts() {
  if (symbols.texts().empty()) return;
  assembler.comment("strings");
  // The characters are written bare, with no length or end mark, so whoever uses the label must
  // know the length.
  for (const auto& [text, textLabel] : symbols.texts()) {
    assembler.splitPoint();
    assembler.defineLabel(textLabel, kNoPos);
    assembler.bytes(textBytes(text), kNoPos);
  }
}

void CodeGenerator::emitPackedTexts() {
  if (texts.dictionary().empty()) {
    defineEquateNumber(kvl_textdict, 0);
    return;
  }
  assembler.comment("packed texts");
  assembler.splitPoint();
  defineTableLabel(kvl_textdict);
  assembler.bytes(texts.dictionary(), kNoPos);
  for (const auto& [text, packedLabel] : symbols.packedTexts()) {
    assembler.splitPoint();
    assembler.defineLabel(packedLabel, kNoPos);
    assembler.bytes(*texts.packedCodes(text), kNoPos);
  }
}

void CodeGenerator::emitFence() {
  // A comment item without text adds no bytes; it is there only to carry the fence flag at this
  // point of the sequence.
  AsmItem barrier;
  barrier.kind = AsmItemKind::Comment;
  barrier.fence = true;
  assembler.add(std::move(barrier));
}

void CodeGenerator::emitOnExecTargets() {
  if (onExecTargetLists.empty()) return;
  assembler.splitPoint();
  assembler.comment("ON EXEC targets");
  for (const OnExecTargetList& list : onExecTargetLists) {
    assembler.defineLabel(list.label, list.pos);
    // One word per name, in the order of the list, so target n, counted from 0, lies 2 * n bytes
    // after the list's label.
    for (const std::string& name : list.names)
      assembler.word(AsmExpr::of(symbols.procSymbol(name)), list.pos);
  }
}

void CodeGenerator::emitOnTargets() {
  if (onTargetLists.empty()) return;
  assembler.splitPoint();
  assembler.comment("ON targets");
  for (const OnTargetList& list : onTargetLists) {
    assembler.defineLabel(list.label, list.pos);
    for (uint32_t line : list.lines) {
      // A missing line still takes up a word, filled with the list's stub, so the targets after it
      // do not shift.
      const int32_t target = lineNumbers.count(line) ? symbols.lineSymbol(line) : list.badLineStub;
      assembler.word(AsmExpr::of(target), list.pos);
    }
    for (int32_t stub : list.stubs) assembler.word(AsmExpr::of(stub), list.pos);
  }
}

void CodeGenerator::emitPmBlock() {
  if (!program->usesPmWords) {
    defineEquateNumber(kvl_pm_block, 0);
    return;
  }
  const uint16_t size = pmBlockLarge ? 2048 : 1024;
  // The start of the block that ANTIC never reads may hold the end of the
  // program: 768 bytes in single-line resolution, only 384 when the program
  // may also switch to double-line, which reads from 384 on and is zeroed
  // from there by PMGRAPHICS.
  const uint16_t lead = pmBlockLarge && !pmDoubleLine ? 768 : 384;
  assembler.splitPoint();
  assembler.comment("PM graphics");
  const int32_t block = runtimeSymbol(kvl_pm_block);
  // The label is claimed and typed by hand because it is attached to the reserve item below
  // instead of being defined as an item in front of it.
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
  // Counts only what lies from kvl_pm_strips to the block's end: 1280 for 2048 less 768, 1664 for
  // 2048 less 384, 640 for 1024 less 384.
  defineEquateNumber(kvl_pm_size, size - lead);
}

void CodeGenerator::emitHeapStart() {
  // What the OS must keep a screen above ends with the heap's start; the
  // layout moves that end when the heap lies apart.
  assembler.splitPoint();
  assembler.comment("heap");
  defineTableLabel(kvl_heap);
  // An equate, so this name follows wherever kvl_heap is placed and has no position of its own.
  defineEquate(kvl_image_end, kvl_heap);
}

}  // namespace kvl
