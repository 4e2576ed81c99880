// TableEmitter: the order of the tables after the code, and the tables
// themselves but for the line map, the carried files (line_map.cpp) and the
// REM lines (rem_lines.cpp).

#include "codegen/table_emitter.h"

#include <algorithm>
#include <string>
#include <utility>

#include "support/files.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

// Lays down the data a compiled BASIC program uses besides its code: address tables, variables,
// DATA, constants, strings, jump target lists, player/missile memory and the heap's start. emit()
// runs the steps in turn, and they append items to the shared assembler_ from finished results in
// code_, options_ and operations_, so call order is the order in which items are added. A table
// may refer to a label that a later step places, because addresses are stored as expressions on
// labels. The generator's lists and labels must be complete before emit() starts.
const SourcePos kNoPos{};
constexpr size_t kMaxVerifySamples = 64;

// Packs one check as bank, address low, address high, value: bank 1, address 0x4FFF, value 7
// becomes 01 FF 4F 07. The limit counts bytes, so it is full after 16 samples, and later ones are
// dropped silently.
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

// program_ is bound through code_, not the moved-from parameter, which relies on code_ being
// declared first in the class. GeneratedCode holds references, so the objects behind them must
// outlive the emitter.
TableEmitter::TableEmitter(GeneratedCode code, const Options& options, OperationTable& operations,
                           Assembler& assembler, Diagnostics& diagnostics)
    : code_(std::move(code)), program_(code_.program), options_(options), operations_(operations),
      assembler_(assembler), diagnostics_(diagnostics) {}

void TableEmitter::emit() {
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
  assembler_.splitPoint();
  emitRemLines();
  emitCarriedFiles();
  emitPmBlock();
  emitHeapStart();
}

void TableEmitter::defineTableLabel(RuntimeEntry name) {
  assembler_.defineLabel(runtimeSymbol(name), kNoPos);
}

void TableEmitter::defineTableWord(const AsmExpr& value) { assembler_.word(value, kNoPos); }

void TableEmitter::defineEquate(RuntimeEntry name, RuntimeEntry target) {
  assembler_.defineEquate(runtimeSymbol(name), AsmExpr::of(runtimeSymbol(target)), kNoPos);
}

void TableEmitter::defineEquateNumber(RuntimeEntry name, int32_t value) {
  assembler_.defineEquate(runtimeSymbol(name), AsmExpr::number(value), kNoPos);
}

int32_t TableEmitter::lineLabel(uint32_t line) const { return code_.symbols.lineLabel(line); }

int32_t TableEmitter::variableLabel(int varIndex) const {
  return code_.symbols.variableLabel(varIndex);
}

// Not const like its two neighbours, because asking for a DATA item's label may create it. A label
// asked for here must also be placed by emitDataItems().
int32_t TableEmitter::dataLabel(int index) { return dataItemLabel(assembler_, index); }

void TableEmitter::emitOperationTableAndErrorReturn() {
  assembler_.splitPoint();
  emitOperationTable();
  defineTableLabel(kvl_err_after);
  // Stored as the address less one, the form a 6502 RTS needs because it resumes one byte past
  // what it pulls: a routine at 0x2000 is written as 0x1FFF.
  defineTableWord(AsmExpr::of(runtimeSymbol(code_.turbo ? rt_err_words : rt_err_plain), -1));
}

// rt_optab: the routines in number order, the table within one page.
void TableEmitter::emitOperationTable() {
  assembler_.comment("what each operation does");
  // A reservation of zero bytes takes no room but carries the page rule for the table behind it:
  // 100 routines ask for 200 bytes without a page crossing. It must stay directly before the
  // table's label. One page holds at most 128 words.
  AsmItem keepInPage;
  keepInPage.kind = AsmItemKind::Reserve;
  keepInPage.operand = AsmExpr::number(0);
  keepInPage.noPageCross = static_cast<uint16_t>(2 * operations_.routines().size());
  assembler_.add(std::move(keepInPage));
  assembler_.defineLabel(operations_.tableLabel(), kNoPos);
  for (RuntimeEntry routine : operations_.routines())
    assembler_.word(AsmExpr::of(runtimeSymbol(routine)), kNoPos);
}

// Takes the maximum over placed texts and embedded files. A file under the ROM with no bank number
// sets any but adds nothing to highest, and emitBankLoader() depends on that difference.
TableEmitter::BanksNeeded TableEmitter::banksNeeded() const {
  BanksNeeded needed;
  needed.any = !code_.texts.bankData().empty();
  for (const BankData& block : code_.texts.bankData())
    needed.highest = std::max(needed.highest, block.bank);
  for (const EmbedSpec& embed : options_.embed) {
    if (embed.inBankOrUnderRom()) needed.any = true;
    if (embed.bank) needed.highest = std::max(needed.highest, *embed.bank);
  }
  return needed;
}

// The need and message names must be defined once on every path: emitBankLoader() does it only
// when it returns true, otherwise the zeros are set here. With codeOnly the program gets a check
// of its data instead of a loader.
void TableEmitter::emitBankTables() {
  if (options_.codeOnly) {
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

// Samples the first and last byte of each block: 0x1000 bytes at 0x4000 are probed at 0x4000 and
// 0x4FFF. A one-byte block yields the same sample twice. Embedded files come last, so they are the
// first dropped at the limit.
std::vector<uint8_t> TableEmitter::dataFileSamples() const {
  std::vector<uint8_t> samples;
  for (const BankData& block : code_.texts.bankData()) {
    if (block.bytes.empty()) continue;
    addVerifySample(samples, block.bank, block.address, block.bytes.front());
    addVerifySample(samples, block.bank, block.address + block.bytes.size() - 1,
                    block.bytes.back());
  }
  for (const EmbedSpec& embed : options_.embed) {
    if (!embed.inBankOrUnderRom()) continue;
    std::string error;
    const auto bytes = readFileBytes(resolveProgramPath(options_, embed.file), error);
    // An unreadable or empty file is passed over without a report from here; the empty test also
    // keeps front() and size() - 1 valid.
    if (!bytes || bytes->empty()) continue;
    const int bank = embed.bank ? *embed.bank : 0;
    const uint32_t address = embed.address ? *embed.address : 0;
    addVerifySample(samples, bank, address, bytes->front());
    addVerifySample(samples, bank, address + bytes->size() - 1, bytes->back());
  }
  return samples;
}

void TableEmitter::emitDataFileCheck() {
  std::vector<uint8_t> samples = dataFileSamples();
  if (samples.empty()) {
    defineEquateNumber(kvl_xm_samples, 0);
    defineEquateNumber(kvl_xm_vmsg, 0);
    defineEquateNumber(kvl_xm_vmsglen, 0);
    defineEquate(kvl_xm_verify, rt_xm_none);
    return;
  }
  // The end mark stands where the next sample's bank byte would be, so no sample may use bank 255.
  samples.push_back(0xFF);
  assembler_.splitPoint();
  defineTableLabel(kvl_xm_samples);
  assembler_.bytes(samples, kNoPos);
  defineTableLabel(kvl_xm_vmsg);
  std::vector<uint8_t> message = textBytes("THE DATA FILE IS NOT LOADED");
  message.push_back(0x9B);
  assembler_.bytes(message, kNoPos);
  defineEquateNumber(kvl_xm_vmsglen, static_cast<int32_t>(message.size()));
  defineEquate(kvl_xm_verify, rt_xm_verify);
}

bool TableEmitter::emitBankLoader(const BanksNeeded& needed) {
  if (!needed.any) return false;
  assembler_.splitPoint();
  defineTableLabel(kvl_xm_loader);
  defineTableWord(AsmExpr::of(runtimeSymbol(rt_xm_load)));
  // With no numbered bank in use, the loader table ends after its first word. Returning false
  // makes emitBankTables() set the bank count and message names to 0, although the loader's label
  // is already placed.
  if (needed.highest < 1) return false;
  defineTableWord(AsmExpr::of(runtimeSymbol(rt_xm_loadinit)));
  defineEquateNumber(kvl_xm_need, needed.highest);
  defineTableLabel(kvl_xm_msg);
  std::vector<uint8_t> message =
      textBytes(std::to_string(needed.highest) + " BANKS OF EXTENDED MEMORY NEEDED");
  message.push_back(0x9B);
  assembler_.bytes(message, kNoPos);
  defineEquateNumber(kvl_xm_msglen, static_cast<int32_t>(message.size()));
  return true;
}

void TableEmitter::emitLineTable() {
  assembler_.splitPoint();
  assembler_.comment("line table");
  defineTableLabel(kvl_lines);
  defineEquateNumber(kvl_line_count,
                     code_.facts.computedJumps ? static_cast<int32_t>(program_.lines.size()) : 0);
  if (code_.facts.computedJumps) {
    for (const BasicLine& line : program_.lines) {
      defineTableWord(AsmExpr::number(static_cast<int32_t>(line.number & 0xFFFF)));
      defineTableWord(AsmExpr::of(lineLabel(line.number)));
    }
  }
  // Line numbers stop at 32767, so 0xFFFF cannot be mistaken for one. The mark fills a whole
  // two-word entry and is written even when no lines are listed.
  defineTableWord(AsmExpr::number(0xFFFF));
  defineTableWord(AsmExpr::number(0xFFFF));
  emitLineMap();
}

void TableEmitter::emitVariableNames() {
  assembler_.splitPoint();
  assembler_.comment("names of the variables");
  defineTableLabel(kvl_names);
  if (program_.readsNamePointers) {
    for (const VariableInfo& info : program_.variables) {
      std::vector<uint8_t> bytes = textBytes(spelledVariableName(info));
      // The high bit on the last character ends a name, so no length is stored: AB becomes 41 C2.
      // An empty name has no last byte to mark.
      if (!bytes.empty()) bytes.back() |= 0x80;
      assembler_.bytes(bytes, kNoPos);
    }
  }
  defineTableLabel(kvl_names_end);
  assembler_.bytes({0}, kNoPos);
}

void TableEmitter::emitVariables() {
  assembler_.comment("variables");
  defineTableLabel(kvl_vars);
  for (size_t i = 0; i < program_.variables.size(); ++i) {
    const VariableInfo& info = program_.variables[i];
    const uint8_t kind = info.kind == VariableKind::String  ? 0x80
                         : info.kind == VariableKind::Array ? 0x40
                                                            : 0x00;
    assembler_.bytes({kind, static_cast<uint8_t>(i)}, kNoPos);
    // The label goes after the two header bytes, so it names the six value bytes directly. An
    // entry is eight bytes: variable 3 starts at offset 24 and its label is at 26.
    assembler_.defineLabel(variableLabel(static_cast<int>(i)), kNoPos);
    assembler_.bytes({0, 0, 0, 0, 0, 0}, kNoPos);
  }
  defineTableLabel(kvl_vars_end);
}

void TableEmitter::emitVariableAddresses() {
  assembler_.splitPoint();
  assembler_.comment("where each variable is");
  defineTableLabel(kvl_varlo);
  // Low and high bytes form two parallel tables in slot order, so one index serves both: a
  // variable at 0x3A10 has 0x10 here and 0x3A in the second. Both loops must walk the same
  // sequence.
  for (const SymbolTable::Variable& variable : code_.symbols.variablesBySlot())
    assembler_.byte(AsmExpr::of(variable.label), OperandPart::Low, kNoPos);
  defineTableLabel(kvl_varhi);
  for (const SymbolTable::Variable& variable : code_.symbols.variablesBySlot())
    assembler_.byte(AsmExpr::of(variable.label), OperandPart::High, kNoPos);
}

void TableEmitter::emitConstantAddresses() {
  assembler_.splitPoint();
  assembler_.comment("where each constant is");
  const std::vector<SymbolTable::Constant>& constants = code_.symbols.constants();
  const size_t numbered = code_.symbols.numberedConstantCount();
  defineTableLabel(kvl_cstlo);
  for (size_t i = 0; i < numbered; ++i)
    assembler_.byte(AsmExpr::of(constants[i].label), OperandPart::Low, kNoPos);
  defineTableLabel(kvl_csthi);
  for (size_t i = 0; i < numbered; ++i)
    assembler_.byte(AsmExpr::of(constants[i].label), OperandPart::High, kNoPos);
  assembler_.comment("data");
}

void TableEmitter::emitDataLines() {
  assembler_.splitPoint();
  assembler_.comment("lines that carry DATA");
  defineTableLabel(kvl_datalines);
  for (const auto& [line, index] : code_.dataOfLine) {
    defineTableWord(AsmExpr::number(static_cast<int32_t>(line & 0xFFFF)));
    defineTableWord(AsmExpr::of(dataLabel(index)));
  }
  defineTableWord(AsmExpr::number(0xFFFF));
}

void TableEmitter::emitDataItems() {
  assembler_.splitPoint();
  defineTableLabel(kvl_data);
  // A copy, since the first item of each DATA line needs a label besides those the code names.
  // Without these additions emitDataLines() would point at labels that are not placed.
  std::set<int> labelled = code_.dataIndicesNeedingLabel;
  for (const auto& [line, index] : code_.dataOfLine) labelled.insert(index);
  const std::vector<std::string>& items = program_.dataItems;
  std::vector<uint8_t> bytes;  // one item's length and text; the assembler keeps a copy
  for (size_t i = 0; i < items.size(); ++i) {
    if (labelled.count(static_cast<int>(i)))
      assembler_.defineLabel(dataLabel(static_cast<int>(i)), kNoPos);
    // Capped at 254 because 255 is the end mark written below: a 300-character item keeps its
    // first 254 characters, and an empty item is a lone 0.
    const size_t length = std::min<size_t>(items[i].size(), 254);
    bytes.assign(1, static_cast<uint8_t>(length));
    bytes.insert(bytes.end(), items[i].begin(), items[i].begin() + static_cast<long>(length));
    assembler_.bytes(bytes, kNoPos);
  }
  // An index equal to the item count stands for the position past the last item, so its label
  // lands on the end mark.
  if (labelled.count(static_cast<int>(items.size())))
    assembler_.defineLabel(dataLabel(static_cast<int>(items.size())), kNoPos);
  defineTableLabel(kvl_data_end);
  assembler_.bytes({0xFF}, kNoPos);
}

void TableEmitter::emitConstants() {
  if (code_.symbols.constants().empty()) return;
  assembler_.comment("constants");
  for (const auto& [value, constLabel] : code_.symbols.constants()) {
    assembler_.splitPoint();
    assembler_.defineLabel(constLabel, kNoPos);
    assembler_.bytes(std::vector<uint8_t>(value.bytes.begin(), value.bytes.end()), kNoPos);
  }
}

void TableEmitter::emitProgramTexts() {
  if (code_.symbols.texts().empty()) return;
  assembler_.comment("strings");
  for (const auto& [text, textLabel] : code_.symbols.texts()) {
    assembler_.splitPoint();
    assembler_.defineLabel(textLabel, kNoPos);
    assembler_.bytes(textBytes(text), kNoPos);
  }
}

void TableEmitter::emitPackedTexts() {
  if (code_.texts.dictionary().empty()) {
    defineEquateNumber(kvl_textdict, 0);
    return;
  }
  assembler_.comment("packed texts");
  assembler_.splitPoint();
  defineTableLabel(kvl_textdict);
  assembler_.bytes(code_.texts.dictionary(), kNoPos);
  // The codes are dereferenced untested below, so each text listed as packed must have had its
  // codes made beforehand.
  for (const auto& [text, packedLabel] : code_.symbols.packedTexts()) {
    assembler_.splitPoint();
    assembler_.defineLabel(packedLabel, kNoPos);
    assembler_.bytes(*code_.texts.packedCodes(text), kNoPos);
  }
}

void TableEmitter::emitFence() {
  AsmItem barrier;
  barrier.kind = AsmItemKind::Comment;
  barrier.fence = true;
  assembler_.add(std::move(barrier));
}

void TableEmitter::emitOnExecTargets() {
  if (code_.onExecTargetLists.empty()) return;
  assembler_.splitPoint();
  assembler_.comment("ON EXEC targets");
  for (const OnExecTargetList& list : code_.onExecTargetLists) {
    assembler_.defineLabel(list.label, list.pos);
    for (const int32_t label : list.targets) {
      // A name without a label is one that finds no PROC or label of its
      // kind: with --quirks its entry goes to the list's stub; otherwise
      // error 28 has been reported, the program is not assembled, and its
      // word is left 0.
      const AsmExpr target = label >= 0              ? AsmExpr::of(label)
                             : list.missingStub >= 0 ? AsmExpr::of(list.missingStub)
                                                     : AsmExpr::number(0);
      assembler_.word(target, list.pos);
    }
  }
}

void TableEmitter::emitOnTargets() {
  if (code_.onTargetLists.empty()) return;
  assembler_.splitPoint();
  assembler_.comment("ON targets");
  for (const OnTargetList& list : code_.onTargetLists) {
    assembler_.defineLabel(list.label, list.pos);
    for (uint32_t line : list.lines) {
      const int32_t target = code_.lineNumbers.contains(line) ? lineLabel(line) : list.badLineStub;
      assembler_.word(AsmExpr::of(target), list.pos);
    }
    for (int32_t stub : list.stubs) assembler_.word(AsmExpr::of(stub), list.pos);
  }
}

void TableEmitter::emitPmBlock() {
  if (!program_.usesPmWords) {
    defineEquateNumber(kvl_pm_block, 0);
    return;
  }
  const uint16_t size = code_.facts.pmBlockLarge ? 2048 : 1024;
  // The start of the block that ANTIC never reads may hold the end of the
  // program: 768 bytes in single-line resolution, only 384 when the program
  // may also switch to double-line, which reads from 384 on and is zeroed
  // from there by PMGRAPHICS.
  const uint16_t lead = code_.facts.pmBlockLarge && !code_.facts.pmDoubleLine ? 768 : 384;
  assembler_.splitPoint();
  assembler_.comment("PM graphics");
  const int32_t block = runtimeSymbol(kvl_pm_block);
  // The block is aligned to its own size. The strips begin after the lead, and kvl_pm_size counts
  // from there: 2048 - 768 = 1280, 2048 - 384 = 1664 or 1024 - 384 = 640 bytes.
  assembler_.defineAlignedBlock(block, size, size, lead, kNoPos);
  assembler_.defineEquate(runtimeSymbol(kvl_pm_strips), AsmExpr::of(block, lead), kNoPos);
  defineEquateNumber(kvl_pm_size, size - lead);
}

void TableEmitter::emitHeapStart() {
  // What the OS must keep a screen above ends with the heap's start; the
  // layout moves that end when the heap lies apart.
  assembler_.splitPoint();
  assembler_.comment("heap");
  defineTableLabel(kvl_heap);
  defineEquate(kvl_image_end, kvl_heap);
}

}  // namespace kvl
