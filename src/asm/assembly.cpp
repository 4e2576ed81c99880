// Assembly of the item list: keeping page runs inside one page, giving every
// item its address and size, widening branches that cannot reach their
// targets, and storing the bytes into a memory image.

#include <algorithm>
#include <array>

#include "asm/assembler.h"
#include "asm/memory_checks.h"

namespace kvl {

namespace {

// Branch widening stops after this many rounds without settling.
constexpr int kLastIteration = 64;

bool isMarker(const AsmItem& item) { return item.noPageCross != 0; }

// The page-run step. Walks the list keeping only the low byte of the running
// address; where a marker's run of bytes would cross a page, looks for a
// later split point whose preceding block, moved in front of the marker,
// lets the run start late enough inside a page, and rotates that block in.
bool keepPageRuns(std::vector<AsmItem>& items) {
  const size_t count = items.size();
  bool moved = false;
  uint32_t low = 0;
  for (size_t m = 0; m < count; ++m) {
    const AsmItem& item = items[m];
    if (item.kind == AsmItemKind::Org) {
      low = item.orgAddress & 0xFF;
      continue;
    }
    if (isMarker(item) && low + item.noPageCross > 256) {
      const uint32_t n = item.noPageCross;
      // The run: the items after the marker that make up its n bytes.
      size_t j = m + 1;
      int64_t runSize = 0;
      while (j < count && runSize < n) runSize += Assembler::itemSize(items[j++]);
      // A split point beyond the run, the block before which fits in front.
      int64_t blockSize = 0;
      for (size_t k = j; k < count; ++k) {
        const AsmItem& candidate = items[k];
        if (candidate.kind == AsmItemKind::Org || candidate.fence || isMarker(candidate)) break;
        if (candidate.kind == AsmItemKind::Comment && candidate.splitPoint && blockSize > 0 &&
            n + static_cast<uint32_t>((low + static_cast<uint64_t>(blockSize)) & 0xFF) <= 256) {
          std::rotate(items.begin() + static_cast<std::ptrdiff_t>(m),
                      items.begin() + static_cast<std::ptrdiff_t>(j),
                      items.begin() + static_cast<std::ptrdiff_t>(k));
          moved = true;  // the caller's branch indices are stale now
          break;
        }
        blockSize += Assembler::itemSize(candidate);
      }
    }
    // Whatever stands at m now advances the low byte.
    const AsmItem& now = items[m];
    if (now.kind == AsmItemKind::Org) {
      low = now.orgAddress & 0xFF;
    } else if (isMarker(now) && low + now.noPageCross > 256) {
      low = 0;  // the address step pads to the next page
    } else {
      low = static_cast<uint32_t>(low + static_cast<uint32_t>(Assembler::itemSize(now))) & 0xFF;
    }
  }
  return moved;
}

// The indices of the Branch items.
std::vector<size_t> branchIndices(const std::vector<AsmItem>& items) {
  std::vector<size_t> branches;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].kind == AsmItemKind::Branch) branches.push_back(i);
  return branches;
}

// An operand's value with its '<' or '>' applied.
int32_t partOf(OperandPart part, int32_t value) {
  if (part == OperandPart::Low) return value & 0xFF;
  if (part == OperandPart::High) return static_cast<int32_t>((static_cast<uint32_t>(value) >> 8) & 0xFF);
  return value;
}

// The name of a mnemonic in messages, "???" for a value out of the table.
std::string mnemonicName(int m) {
  return m < kMnemonicCount ? std::string(mnemonicNames[m]) : "???";
}

}  // namespace

bool Assembler::assemble(MemoryImage& image) {
  const int errorsBefore = diagnostics_->errors;
  std::vector<size_t> branches = branchIndices(items_);
  for (size_t i : branches) items_[i].isLong = false;
  for (int iteration = 0;; ++iteration) {
    if (keepPageRuns(items_)) branches = branchIndices(items_);
    if (!placeItems()) return false;
    if (!widenBranches(branches)) break;
    if (iteration == kLastIteration) {
      diagnostics_->unrelatedError(223, SourcePos{}, "branch relaxation does not converge");
      return false;
    }
  }
  emitItems(image);
  checkStartAddresses();
  return diagnostics_->errors == errorsBefore;
}

// The address step: every item's address and size (padding before a page
// run that would cross a page, alignment of aligned reservations), and the
// values of address labels. False after error 226 or 227.
bool Assembler::placeItems() {
  uint32_t at = 0;
  bool originSeen = false;
  bool reported226 = false;
  // The counts and the label table are read once: the loop stores into
  // labels and items, which would otherwise have it read them anew.
  AsmItem* const items = items_.data();
  const size_t count = items_.size();
  AsmLabel* const labels = labels_.data();
  const size_t labelCount = labels_.size();
  for (size_t i = 0; i < count; ++i) {
    AsmItem& item = items[i];
    if (item.kind == AsmItemKind::Org) {
      at = item.orgAddress;
      originSeen = true;
    }
    item.address = at;
    int64_t size = itemSize(item);
    if (isMarker(item) && (at & 0xFF) + item.noPageCross > 256) {
      size = 256 - (at & 0xFF);
    } else if (item.kind == AsmItemKind::Reserve && item.align != 0) {
      size = placeAlignedReserve(item, at);
    }
    // A negative size (a crafted reservation) takes no room at all.
    if (size < 0) size = 0;
    if (item.kind == AsmItemKind::Label && item.label >= 0 &&
        static_cast<size_t>(item.label) < labelCount) {
      labels[item.label].value = static_cast<uint16_t>(at);
      labels[item.label].hasValue = true;
    }
    if (size != 0 && !originSeen && !reported226) {
      diagnostics_->unrelatedError(226, item.pos, {});
      reported226 = true;
    }
    if (static_cast<int64_t>(at) + size > 65536) {
      reportPastTheEnd(i, at);
      return false;
    }
    item.size = static_cast<uint32_t>(size);
    at += item.size;
  }
  return !reported226;
}

// Error 227 at the item at `index`, placed at `at`, with where the items from
// there on would reach.
void Assembler::reportPastTheEnd(size_t index, uint32_t at) const {
  int64_t reach = at;
  for (size_t k = index; k < items_.size(); ++k) reach += itemSize(items_[k]);
  diagnostics_->unrelatedError(
      227, items_[index].pos,
      programMemory_ ? memoryTopText(reach, programMemory_->ramtop, programMemory_->origin)
                     : addressSpaceText(reach));
}

// An aligned reservation at `at`: its label gets the aligned address; the
// size includes the padding before it.
int64_t Assembler::placeAlignedReserve(const AsmItem& item, uint32_t at) {
  const int64_t a = item.align;
  const int64_t o = item.alignOffset;
  const int64_t start = at <= o ? 0 : (static_cast<int64_t>(at) - o + a - 1) / a * a;
  if (validLabel(item.label)) {
    labels_[item.label].value = static_cast<uint16_t>(start);
    labels_[item.label].hasValue = true;
  }
  return static_cast<int64_t>(item.operand.constant) + start - at;
}

// Widening: a short branch (of those at the indices given) whose known
// target is out of reach becomes the inverse branch over a JMP. True when
// one was widened.
bool Assembler::widenBranches(const std::vector<size_t>& branches) {
  bool changed = false;
  for (size_t i : branches) {
    AsmItem& item = items_[i];
    if (item.isLong) continue;
    auto target = expressionValue(item.operand);
    if (!target) continue;
    const int64_t offset = static_cast<int64_t>(*target) - ((item.address + 2) & 0xFFFF);
    if (offset < -128 || offset > 127) {
      item.isLong = true;
      changed = true;
    }
  }
  return changed;
}

// Emission: each item's bytes, stored into the image; a byte stored twice
// is error 225.
void Assembler::emitItems(MemoryImage& image) {
  std::array<uint64_t, 1024> stored{};
  // Plain pointers: a byte stored through the image's could alias anything
  // else, which would have every step read the item and the vectors anew.
  uint8_t* memory = image.bytes.data();
  uint64_t* used = image.used.data();
  for (AsmItem& item : items_) {
    encode(item);
    const uint8_t* bytes = item.bytes.data();
    const size_t count = item.bytes.size();
    const uint32_t address = item.address;
    for (size_t k = 0; k < count; ++k) {
      const uint32_t a = (address + static_cast<uint32_t>(k)) & 0xFFFF;
      const uint64_t bit = uint64_t{1} << (a & 63);
      if (stored[a >> 6] & bit) {
        diagnostics_->unrelatedError(
            225, item.pos, "code overlaps previously generated code at " + formatHex(a, 4));
        break;
      }
      stored[a >> 6] |= bit;
      memory[a] = bytes[k];
      used[a >> 6] |= bit;
    }
  }
}

// Only the items with an operand take a call of their own: the others,
// most of the list, then cost no more than the switch.
void Assembler::encode(AsmItem& item) {
  switch (item.kind) {
    case AsmItemKind::Bytes:
      break;  // its data are its bytes
    case AsmItemKind::Instruction:
      encodeInstruction(item);
      break;
    case AsmItemKind::Branch:
      encodeBranch(item);
      break;
    case AsmItemKind::Byte:
    case AsmItemKind::Word:
      encodeData(item);
      break;
    case AsmItemKind::Org:
    case AsmItemKind::Label:
    case AsmItemKind::Reserve:
    case AsmItemKind::Comment:
      item.bytes.clear();
      break;
  }
}

// A byte's value, or a word's, low byte first.
void Assembler::encodeData(AsmItem& item) {
  ItemBytes& out = item.bytes;
  out.clear();
  if (item.kind == AsmItemKind::Byte) {
    out.push_back(static_cast<uint8_t>(checkedOperand(item, 1, true)));
    return;
  }
  const uint16_t value = checkedOperand(item, 2, false);
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// The operand's value (with its '<' or '>' when `withPart`) cut to `width`
// bytes; 0 after error 221 or 223.
uint16_t Assembler::checkedOperand(const AsmItem& item, int width, bool withPart) const {
  // operandValue, which reports the label without a value, only when the
  // quick look-up finds none: it costs a call more at every item.
  std::optional<int32_t> value = expressionValue(item.operand);
  if (!value) value = operandValue(item);
  if (!value) return 0;
  const int32_t v = withPart ? partOf(item.part, *value) : *value;
  return checkRange(item, v, width).value_or(0);
}

void Assembler::encodeInstruction(AsmItem& item) {
  ItemBytes& out = item.bytes;
  out.clear();
  const int length = instructionLength(item.mode);
  const int m = static_cast<int>(item.mnemonic);
  const int mode = static_cast<int>(item.mode);
  const int32_t opcode = (m < kMnemonicCount && mode < kAddressModeCount) ? opcodeTable[m][mode] : -1;
  if (opcode < 0) {
    // Only an item built by hand can get here; keep its size.
    diagnostics_->unrelatedError(224, item.pos,
                                 mnemonicName(m) + " does not support this addressing mode");
    out.assign(static_cast<size_t>(length), 0);
    return;
  }
  out.push_back(static_cast<uint8_t>(opcode));
  if (length < 2) return;
  const uint16_t operand = checkedOperand(item, length == 2 ? 1 : 2, true);
  out.push_back(static_cast<uint8_t>(operand & 0xFF));
  if (length == 3) out.push_back(static_cast<uint8_t>(operand >> 8));
}

void Assembler::encodeBranch(AsmItem& item) {
  ItemBytes& out = item.bytes;
  out.clear();
  const int m = static_cast<int>(item.mnemonic);
  const int32_t opcode =
      m < kMnemonicCount ? opcodeTable[m][static_cast<int>(AddressMode::Relative)] : -1;
  const std::optional<int32_t> value = operandValue(item);
  const int32_t target = value ? *value : 0;
  if (opcode < 0) {
    diagnostics_->unrelatedError(224, item.pos,
                                 mnemonicName(m) + " does not support this addressing mode");
    out.assign(item.isLong ? 5 : 2, 0);
    return;
  }
  if (item.isLong) {
    const int inverse = static_cast<int>(inverseBranch(item.mnemonic));
    out.push_back(static_cast<uint8_t>(opcodeTable[inverse][static_cast<int>(AddressMode::Relative)]));
    out.push_back(0x03);
    out.push_back(0x4C);
    out.push_back(static_cast<uint8_t>(target & 0xFF));
    out.push_back(static_cast<uint8_t>((static_cast<uint32_t>(target) >> 8) & 0xFF));
    return;
  }
  const int64_t offset = static_cast<int64_t>(target) - ((item.address + 2) & 0xFFFF);
  if (value && (offset < -128 || offset > 127)) {
    diagnostics_->unrelatedError(223, item.pos, "branch target out of range");
  }
  out.push_back(static_cast<uint8_t>(opcode));
  out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(offset) & 0xFF));
}

// The run and init expressions must have values by now.
// The run and init addresses: their labels must have values, and the values
// must be words, as a .WORD's are (the load file holds two bytes of each).
void Assembler::checkStartAddresses() {
  if (hasRun_) {
    if (const std::optional<int32_t> value = expressionValue(run_))
      checkRange(runPos_, *value, 2);
    else
      diagnostics_->unrelatedError(221, SourcePos{},
                                   "undefined run address label '" + missingLabelName(run_) + "'");
  }
  if (hasInit_) {
    if (const std::optional<int32_t> value = expressionValue(init_))
      checkRange(initPos_, *value, 2);
    else
      diagnostics_->unrelatedError(
          221, SourcePos{}, "undefined init address label '" + missingLabelName(init_) + "'");
  }
}

}  // namespace kvl
