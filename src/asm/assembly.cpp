// Assembly of the item list: keeping page runs inside one page, giving every
// item its address and size, widening branches that cannot reach their
// targets, and storing the bytes into a memory image.

#include <algorithm>
#include <array>

#include "asm/assembler.h"

namespace kvl {

namespace {

// Branch widening stops after this many rounds without settling.
constexpr int kLastIteration = 64;

bool isMarker(const AsmItem& item) { return item.noPageCross != 0; }

// The page-run step. Walks the list keeping only the low byte of the running
// address; where a marker's run of bytes would cross a page, looks for a
// later split point whose preceding block, moved in front of the marker,
// lets the run start late enough inside a page, and rotates that block in.
void keepPageRuns(std::vector<AsmItem>& items) {
  const size_t count = items.size();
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
      int64_t moved = 0;
      for (size_t k = j; k < count; ++k) {
        const AsmItem& candidate = items[k];
        if (candidate.kind == AsmItemKind::Org || candidate.fence || isMarker(candidate)) break;
        if (candidate.kind == AsmItemKind::Comment && candidate.splitPoint && moved > 0 &&
            n + static_cast<uint32_t>((low + static_cast<uint64_t>(moved)) & 0xFF) <= 256) {
          std::rotate(items.begin() + static_cast<std::ptrdiff_t>(m),
                      items.begin() + static_cast<std::ptrdiff_t>(j),
                      items.begin() + static_cast<std::ptrdiff_t>(k));
          break;
        }
        moved += Assembler::itemSize(candidate);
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
}

}  // namespace

bool Assembler::assemble(MemoryImage& image) {
  const int errorsBefore = diagnostics->errors;
  for (AsmItem& item : items) {
    if (item.kind == AsmItemKind::Branch) item.isLong = false;
  }

  for (int iteration = 0;; ++iteration) {
    keepPageRuns(items);

    // The address step.
    uint32_t at = 0;
    bool originSeen = false;
    bool reported226 = false;
    for (size_t i = 0; i < items.size(); ++i) {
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
        const int64_t a = item.align;
        const int64_t o = item.alignOffset;
        const int64_t start = at <= o ? 0 : (static_cast<int64_t>(at) - o + a - 1) / a * a;
        size = static_cast<int64_t>(item.operand.constant) + start - at;
        if (validLabel(item.label)) {
          labels[item.label].value = static_cast<uint16_t>(start);
          labels[item.label].hasValue = true;
        }
      }
      // A negative size (a crafted reservation) takes no room at all.
      if (size < 0) size = 0;
      if (item.kind == AsmItemKind::Label && validLabel(item.label)) {
        labels[item.label].value = static_cast<uint16_t>(at);
        labels[item.label].hasValue = true;
      }
      if (size != 0 && !originSeen && !reported226) {
        diagnostics->error(226, item.pos, {});
        reported226 = true;
      }
      if (static_cast<int64_t>(at) + size > 65536) {
        int64_t past = static_cast<int64_t>(at) - 65536;
        for (size_t k = i; k < items.size(); ++k) past += itemSize(items[k]);
        diagnostics->error(227, item.pos, "by " + std::to_string(past) + " byte(s)");
        return false;
      }
      item.size = static_cast<uint32_t>(size);
      at += item.size;
    }
    if (reported226) return false;

    // Widening: a short branch whose known target is out of reach becomes
    // the inverse branch over a JMP.
    bool changed = false;
    for (AsmItem& item : items) {
      if (item.kind != AsmItemKind::Branch || item.isLong) continue;
      auto target = expressionValue(item.operand);
      if (!target) continue;
      const int64_t offset = static_cast<int64_t>(*target) - ((item.address + 2) & 0xFFFF);
      if (offset < -128 || offset > 127) {
        item.isLong = true;
        changed = true;
      }
    }
    if (!changed) break;
    if (iteration == kLastIteration) {
      diagnostics->error(223, SourcePos{}, "branch relaxation does not converge");
      return false;
    }
  }

  // Emission.
  std::array<uint64_t, 1024> stored{};
  for (AsmItem& item : items) {
    std::vector<uint8_t>& out = item.bytes;
    switch (item.kind) {
      case AsmItemKind::Bytes:
        break;  // its data are its bytes
      case AsmItemKind::Instruction: {
        out.clear();
        const int length = instructionLength(item.mode);
        const int m = static_cast<int>(item.mnemonic);
        const int mode = static_cast<int>(item.mode);
        const int32_t opcode = (m < kMnemonicCount && mode < kAddressModeCount) ? opcodeTable[m][mode] : -1;
        if (opcode < 0) {
          // Only an item built by hand can get here; keep its size.
          std::string name = m < kMnemonicCount ? std::string(mnemonicNames[m]) : "???";
          diagnostics->error(224, item.pos, name + " does not support this addressing mode");
          out.assign(static_cast<size_t>(length), 0);
          break;
        }
        out.push_back(static_cast<uint8_t>(opcode));
        if (length < 2) break;
        uint16_t operand = 0;
        if (auto value = operandValue(item)) {
          int32_t v = *value;
          if (item.part == OperandPart::Low) v &= 0xFF;
          else if (item.part == OperandPart::High) v = static_cast<int32_t>((static_cast<uint32_t>(v) >> 8) & 0xFF);
          if (auto checked = checkRange(item, v, length == 2 ? 1 : 2)) operand = *checked;
        }
        out.push_back(static_cast<uint8_t>(operand & 0xFF));
        if (length == 3) out.push_back(static_cast<uint8_t>(operand >> 8));
        break;
      }
      case AsmItemKind::Branch: {
        out.clear();
        const int m = static_cast<int>(item.mnemonic);
        const int32_t opcode =
            m < kMnemonicCount ? opcodeTable[m][static_cast<int>(AddressMode::Relative)] : -1;
        auto value = operandValue(item);
        const int32_t target = value ? *value : 0;
        if (opcode < 0) {
          std::string name = m < kMnemonicCount ? std::string(mnemonicNames[m]) : "???";
          diagnostics->error(224, item.pos, name + " does not support this addressing mode");
          out.assign(item.isLong ? 5 : 2, 0);
          break;
        }
        if (item.isLong) {
          const int inverse = static_cast<int>(inverseBranch(item.mnemonic));
          out.push_back(static_cast<uint8_t>(opcodeTable[inverse][static_cast<int>(AddressMode::Relative)]));
          out.push_back(0x03);
          out.push_back(0x4C);
          out.push_back(static_cast<uint8_t>(target & 0xFF));
          out.push_back(static_cast<uint8_t>((static_cast<uint32_t>(target) >> 8) & 0xFF));
        } else {
          const int64_t offset = static_cast<int64_t>(target) - ((item.address + 2) & 0xFFFF);
          if (value && (offset < -128 || offset > 127)) {
            diagnostics->error(223, item.pos, "branch target out of range");
          }
          out.push_back(static_cast<uint8_t>(opcode));
          out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(offset) & 0xFF));
        }
        break;
      }
      case AsmItemKind::Byte: {
        out.clear();
        uint16_t result = 0;
        if (auto value = operandValue(item)) {
          int32_t v = *value;
          if (item.part == OperandPart::Low) v &= 0xFF;
          else if (item.part == OperandPart::High) v = static_cast<int32_t>((static_cast<uint32_t>(v) >> 8) & 0xFF);
          if (auto checked = checkRange(item, v, 1)) result = *checked;
        }
        out.push_back(static_cast<uint8_t>(result));
        break;
      }
      case AsmItemKind::Word: {
        out.clear();
        uint16_t result = 0;
        if (auto value = operandValue(item)) {
          if (auto checked = checkRange(item, *value, 2)) result = *checked;
        }
        out.push_back(static_cast<uint8_t>(result & 0xFF));
        out.push_back(static_cast<uint8_t>(result >> 8));
        break;
      }
      case AsmItemKind::Org:
      case AsmItemKind::Label:
      case AsmItemKind::Reserve:
      case AsmItemKind::Comment:
        out.clear();
        break;
    }

    for (size_t k = 0; k < out.size(); ++k) {
      const uint32_t a = (item.address + static_cast<uint32_t>(k)) & 0xFFFF;
      const uint64_t bit = uint64_t{1} << (a & 63);
      if (stored[a >> 6] & bit) {
        diagnostics->error(225, item.pos, "code overlaps previously generated code at " + formatHex(a, 4));
        break;
      }
      stored[a >> 6] |= bit;
      image.bytes[a] = out[k];
      image.used[a >> 6] |= bit;
    }
  }

  // Run and init.
  if (hasRun && !expressionValue(run)) {
    diagnostics->error(221, SourcePos{}, "undefined run address label '" + missingLabelName(run) + "'");
  }
  if (hasInit && !expressionValue(init)) {
    diagnostics->error(221, SourcePos{}, "undefined init address label '" + missingLabelName(init) + "'");
  }

  return diagnostics->errors == errorsBefore;
}

}  // namespace kvl
