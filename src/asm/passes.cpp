// The passes over the item list that run before the layout at -O1 and -O2:
// the peephole pass, which removes or rewrites instructions that their
// neighbours show to be useless, and the leaving out of runtime blocks that
// nothing reaches.

#include <algorithm>
#include <vector>

#include "asm/assembler.h"

namespace kvl {

namespace {

constexpr int kMaxPeepholePasses = 16;
constexpr int kMaxEquateSteps = 8;

bool isInstruction(const AsmItem& item, Mnemonic m) {
  return item.kind == AsmItemKind::Instruction && item.mnemonic == m;
}

bool isPlainLabel(const AsmExpr& e) { return e.label >= 0 && e.constant == 0 && e.minusLabel < 0; }

bool endsFlow(const AsmItem& item) {
  return item.kind == AsmItemKind::Instruction &&
         (item.mnemonic == Mnemonic::JMP || item.mnemonic == Mnemonic::RTS ||
          item.mnemonic == Mnemonic::RTI);
}

// Instructions that set N and Z from a result of their own, without
// reading them first.
bool writesNZ(Mnemonic m) {
  switch (m) {
    case Mnemonic::ADC: case Mnemonic::AND: case Mnemonic::ASL: case Mnemonic::BIT:
    case Mnemonic::CMP: case Mnemonic::CPX: case Mnemonic::CPY: case Mnemonic::DEC:
    case Mnemonic::DEX: case Mnemonic::DEY: case Mnemonic::EOR: case Mnemonic::INC:
    case Mnemonic::INX: case Mnemonic::INY: case Mnemonic::LDA: case Mnemonic::LDX:
    case Mnemonic::LDY: case Mnemonic::LSR: case Mnemonic::ORA: case Mnemonic::PLA:
    case Mnemonic::PLP: case Mnemonic::ROL: case Mnemonic::ROR: case Mnemonic::SBC:
    case Mnemonic::TAX: case Mnemonic::TAY: case Mnemonic::TSX: case Mnemonic::TXA:
    case Mnemonic::TYA: return true;
    default: return false;
  }
}

// Instructions that leave N and Z as they are and go on with the next one.
bool keepsNZ(Mnemonic m) {
  switch (m) {
    case Mnemonic::STA: case Mnemonic::STX: case Mnemonic::STY: case Mnemonic::TXS:
    case Mnemonic::CLC: case Mnemonic::SEC: case Mnemonic::CLD: case Mnemonic::SED:
    case Mnemonic::CLI: case Mnemonic::SEI: case Mnemonic::CLV: case Mnemonic::NOP:
    case Mnemonic::PHA: return true;
    default: return false;
  }
}

// Drops the items marked in `drop`, keeping the others in their order: in
// place, so that a pass that deletes a few items moves only those behind
// them and allocates nothing.
// An index given in `mark` is moved back by the items dropped before it, so
// that it still ends the same items.
void removeMarked(std::vector<AsmItem>& items, const std::vector<uint8_t>& drop,
                  size_t* mark = nullptr) {
  const size_t count = items.size();
  if (mark) {
    const size_t end = std::min(*mark, count);
    for (size_t i = 0; i < end; ++i)
      if (drop[i]) --*mark;
  }
  AsmItem* item = items.data();
  size_t kept = 0;
  while (kept < count && !drop[kept]) ++kept;  // the items before the first dropped one stay
  for (size_t i = kept; i < count; ++i)
    if (!drop[i]) item[kept++] = std::move(item[i]);
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
}

// Whether a rule of the peephole pass starts at the item: a branch, or one
// of the instructions the rules begin with.
bool startsARule(const AsmItem& item) {
  if (item.kind == AsmItemKind::Branch) return true;
  if (item.kind != AsmItemKind::Instruction) return false;
  switch (item.mnemonic) {
    case Mnemonic::STA: case Mnemonic::LDA: case Mnemonic::JSR: case Mnemonic::JMP:
    case Mnemonic::RTS: case Mnemonic::RTI: return true;
    default: return false;
  }
}

// The peephole pass's view of the list over its rounds. Nothing moves until
// the last round is done: every rule passes over deleted items, and no rule
// deletes a Label item, so the label map stays right from round to round.
class PeepholePass {
 public:
  PeepholePass(const Assembler& assembler, std::vector<AsmItem>& items)
      : as(assembler),
        items(items),
        count(items.size()),
        deleted(items.size(), 0),
        labelItem(assembler.labels().size(), kNone) {
    for (size_t i = 0; i < count; ++i) {
      if (items[i].kind == AsmItemKind::Label && as.validLabel(items[i].label))
        labelItem[static_cast<size_t>(items[i].label)] = i;
      if (startsARule(items[i])) starts.push_back(i);
    }
  }

  // One round over the list; returns the changes it made.
  int run() {
    changes = 0;
    for (size_t i : starts)
      if (!deleted[i]) examine(i);
    total += changes;
    return changes;
  }

  // Drops the deleted items; returns the changes of all rounds.
  int finish(size_t* mark) {
    if (total != 0) removeMarked(items, deleted, mark);
    return total;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // The first item after i that is neither deleted nor a comment.
  size_t next(size_t i) const {
    for (size_t k = i + 1; k < count; ++k)
      if (!deleted[k] && items[k].kind != AsmItemKind::Comment) return k;
    return kNone;
  }

  // Whether the operand lies among the hardware registers, judged by its
  // value, so that a register named by an equate counts as well.
  bool isHardware(const AsmExpr& operand) const {
    const std::optional<int32_t> value = as.expressionValue(operand);
    return value && (*value & 0xFFFF) >= 0xD000 && (*value & 0xFFFF) <= 0xD7FF;
  }

  bool samePlace(const AsmItem& a, const AsmItem& b) const {
    return a.kind == AsmItemKind::Instruction && b.kind == AsmItemKind::Instruction &&
           a.mode == b.mode && a.part == b.part && a.operand == b.operand &&
           a.mode != AddressMode::Immediate && !isHardware(a.operand);
  }

  // A JMP at k that carries a label with a name of its own (not one the
  // generator or '*' made).
  bool hasNamedLabel(size_t k) const {
    if (!isInstruction(items[k], Mnemonic::JMP)) return false;
    for (size_t j = k; j-- > 0;) {
      if (deleted[j] || items[j].kind == AsmItemKind::Comment) continue;
      if (items[j].kind != AsmItemKind::Label) return false;
      const std::string& name = as.labels()[static_cast<size_t>(items[j].label)].name;
      if (name.size() < 2 || name.compare(0, 2, "__") != 0) return true;
    }
    return false;
  }

  // Whether N and Z as a load at `from` leaves them are never read: an
  // instruction sets them anew before anything reads them or the flow
  // leaves the straight line.
  bool flagsDeadFrom(size_t from) const {
    for (size_t k = from; k != kNone; k = next(k)) {
      const AsmItem& item = items[k];
      if (item.kind != AsmItemKind::Instruction) return false;
      if (writesNZ(item.mnemonic)) return true;
      if (!keepsNZ(item.mnemonic)) return false;
    }
    return false;
  }

  void remove(size_t k) {
    deleted[k] = 1;
    ++changes;
  }

  void examine(size_t i) {
    AsmItem& item = items[i];
    const size_t n = next(i);
    AsmItem* following = n == kNone ? nullptr : &items[n];
    // 1. A load of the place just stored: A holds it already, and the
    // flags it would set are set anew before anything reads them.
    if (following && isInstruction(item, Mnemonic::STA) && isInstruction(*following, Mnemonic::LDA) &&
        samePlace(item, *following)) {
      const size_t after = next(n);
      if (after != kNone && flagsDeadFrom(after)) remove(n);
      return;
    }
    // 2. A load that the next load replaces.
    if (following && isInstruction(item, Mnemonic::LDA) && isInstruction(*following, Mnemonic::LDA)) {
      remove(i);
      return;
    }
    // 3. A second store of the same.
    if (following && isInstruction(item, Mnemonic::STA) && isInstruction(*following, Mnemonic::STA) &&
        samePlace(item, *following)) {
      remove(n);
      return;
    }
    // 4. A store of what was just loaded from there.
    if (following && isInstruction(item, Mnemonic::LDA) && isInstruction(*following, Mnemonic::STA) &&
        samePlace(item, *following)) {
      remove(n);
      return;
    }
    // 5. A call followed by a return: a jump.
    if (following && isInstruction(item, Mnemonic::JSR) && isInstruction(*following, Mnemonic::RTS)) {
      item.mnemonic = Mnemonic::JMP;
      item.mode = AddressMode::Absolute;
      remove(n);
      return;
    }
    // 6. A jump to a jump goes straight on.
    const bool absoluteJump = isInstruction(item, Mnemonic::JMP) && item.mode == AddressMode::Absolute;
    if ((item.kind == AsmItemKind::Branch || absoluteJump) && isPlainLabel(item.operand)) {
      const size_t labelAt = labelItemOf(item.operand.label);
      if (labelAt != kNone) {
        size_t target = labelAt + 1;
        while (target < count &&
               (deleted[target] || items[target].kind == AsmItemKind::Comment ||
                items[target].kind == AsmItemKind::Label))
          ++target;
        if (target < count && target != i && isInstruction(items[target], Mnemonic::JMP) &&
            items[target].mode == AddressMode::Absolute &&
            !(isPlainLabel(items[target].operand) && items[target].operand.label == item.operand.label) &&
            !hasNamedLabel(target)) {
          item.operand = items[target].operand;
          ++changes;
        }
      }
    }
    // 7. A jump to the label right after it.
    if (absoluteJump && isPlainLabel(item.operand) && !hasNamedLabel(i)) {
      for (size_t k = i + 1; k < count; ++k) {
        if (deleted[k] || items[k].kind == AsmItemKind::Comment) continue;
        if (items[k].kind != AsmItemKind::Label) break;
        if (items[k].label == item.operand.label) {
          remove(i);
          return;
        }
      }
    }
    // 8. Code after a jump or a return that nothing reaches.
    if (endsFlow(item)) {
      for (size_t k = i + 1; k < count; ++k) {
        if (deleted[k] || items[k].kind == AsmItemKind::Comment) continue;
        if (items[k].kind != AsmItemKind::Instruction && items[k].kind != AsmItemKind::Branch) break;
        remove(k);
      }
    }
  }

  // The index of the label's Label item, kNone when it has none.
  size_t labelItemOf(int32_t label) const {
    return as.validLabel(label) ? labelItem[static_cast<size_t>(label)] : kNone;
  }

  const Assembler& as;
  std::vector<AsmItem>& items;
  const size_t count;             // the items, which keep their places until finish()
  std::vector<uint8_t> deleted;   // 1 for an item a round deleted
  std::vector<size_t> labelItem;  // label id -> index of its (last) Label item, or kNone
  // The items a rule may start at, in order. A rule only ever turns a JSR
  // into a JMP, which starts rules as well, so the list holds for every
  // round.
  std::vector<size_t> starts;
  int changes = 0;                // in this round
  int total = 0;                  // in all rounds
};

}  // namespace

int Assembler::peephole(size_t* mark) {
  append_.addressExact = false;
  PeepholePass pass(*this, items_);
  for (int round = 0; round < kMaxPeepholePasses; ++round)
    if (pass.run() == 0) break;
  return pass.finish(mark);
}

namespace {

// The runtime's items cut into blocks at labels, with what each block
// names and whether it runs on into the next.
struct Blocks {
  std::vector<int32_t> ofItem;   // block of each runtime item, -1 for none
  // The blocks block b names are references[firstReference[b]] up to
  // references[firstReference[b + 1]]: blocks follow one another in item
  // order, so their lists are appended one after the other.
  std::vector<int32_t> references;
  std::vector<size_t> firstReference;
  // Flags, one byte each.
  std::vector<uint8_t> hasCode, startsWithCode, fallsThrough;
  std::vector<int32_t> ofLabel;  // label id -> block, -1 for none
  int32_t count = 0;
};

}  // namespace

uint32_t Assembler::leaveOutUnreachable(size_t count) {
  append_.addressExact = false;
  count = std::min(count, items_.size());
  Blocks blocks;
  blocks.ofItem.assign(count, -1);
  blocks.ofLabel.assign(labels_.size(), -1);

  // 1. Blocks begin at labels that do not follow another label.
  int32_t current = -1;
  bool previousIsLabel = false;
  for (size_t i = 0; i < count; ++i) {
    const AsmItem& item = items_[i];
    if (item.kind == AsmItemKind::Label) {
      if (!previousIsLabel) current = blocks.count++;
      if (validLabel(item.label)) blocks.ofLabel[static_cast<size_t>(item.label)] = current;
      previousIsLabel = true;
    } else if (item.kind != AsmItemKind::Comment) {
      previousIsLabel = false;
    }
    blocks.ofItem[i] = current;
  }

  // 2. The blocks a label names, through equates: both labels of an
  // equate's expression count, so that D = R2 - R1 keeps both routines.
  // Most names are no equates: follow looks them up at once and leaves
  // only the equates to the recursion, so that it stays small enough to
  // be inlined at every item.
  auto throughEquate = [&](auto&& self, const AsmLabel& equate, int depth, auto&& out) -> void {
    if (depth >= kMaxEquateSteps) return;
    for (const int32_t label : {equate.expr.label, equate.expr.minusLabel}) {
      if (!validLabel(label)) continue;
      const AsmLabel& entry = labels_[static_cast<size_t>(label)];
      if (entry.kind == AsmLabelKind::Equate) {
        self(self, entry, depth + 1, out);
        continue;
      }
      const int32_t block = blocks.ofLabel[static_cast<size_t>(label)];
      if (block >= 0) out(block);
    }
  };
  auto follow = [&](int32_t id, auto&& out) {
    if (!validLabel(id)) return;
    const AsmLabel& entry = labels_[static_cast<size_t>(id)];
    if (entry.kind == AsmLabelKind::Equate) {
      throughEquate(throughEquate, entry, 0, out);
      return;
    }
    const int32_t block = blocks.ofLabel[static_cast<size_t>(id)];
    if (block >= 0) out(block);
  };

  // 3-4. What each block names, holds and runs on into.
  const auto n = static_cast<size_t>(blocks.count);
  blocks.firstReference.assign(n + 1, 0);
  blocks.hasCode.assign(n, 0);
  blocks.startsWithCode.assign(n, 0);
  blocks.fallsThrough.assign(n, 1);
  std::vector<uint8_t> seenContent(n, 0);
  for (size_t i = 0; i < count; ++i) {
    const int32_t b = blocks.ofItem[i];
    if (b < 0) continue;
    const AsmItem& item = items_[i];
    auto addReference = [&](int32_t target) {
      if (target != b) blocks.references.push_back(target);
    };
    follow(item.operand.label, addReference);
    follow(item.operand.minusLabel, addReference);
    // Every block holds at least its label, so each list's end is set.
    blocks.firstReference[static_cast<size_t>(b) + 1] = blocks.references.size();
    if (item.kind == AsmItemKind::Label || item.kind == AsmItemKind::Comment) continue;
    const bool code = item.kind == AsmItemKind::Instruction || item.kind == AsmItemKind::Branch;
    if (code) blocks.hasCode[static_cast<size_t>(b)] = 1;
    if (!seenContent[static_cast<size_t>(b)]) blocks.startsWithCode[static_cast<size_t>(b)] = code;
    seenContent[static_cast<size_t>(b)] = 1;
    blocks.fallsThrough[static_cast<size_t>(b)] =
        !(endsFlow(item) || item.kind == AsmItemKind::Reserve);
  }
  for (size_t b = 0; b + 1 < n; ++b)
    if (blocks.fallsThrough[b] && !blocks.hasCode[b] && blocks.startsWithCode[b + 1])
      blocks.fallsThrough[b] = 0;

  // 5-6. From the roots, what is reached.
  std::vector<uint8_t> reached(n, 0);
  std::vector<int32_t> work;
  auto reach = [&](int32_t b) {
    if (!reached[static_cast<size_t>(b)]) {
      reached[static_cast<size_t>(b)] = 1;
      work.push_back(b);
    }
  };
  for (size_t i = count; i < items_.size(); ++i) {
    follow(items_[i].operand.label, reach);
    follow(items_[i].operand.minusLabel, reach);
    if (items_[i].kind == AsmItemKind::Reserve) follow(items_[i].label, reach);
  }
  if (hasRun_) {
    follow(run_.label, reach);
    follow(run_.minusLabel, reach);
  }
  if (hasInit_) {
    follow(init_.label, reach);
    follow(init_.minusLabel, reach);
  }
  while (!work.empty()) {
    const int32_t b = work.back();
    work.pop_back();
    for (size_t r = blocks.firstReference[static_cast<size_t>(b)];
         r < blocks.firstReference[static_cast<size_t>(b) + 1]; ++r)
      reach(blocks.references[r]);
    if (blocks.fallsThrough[static_cast<size_t>(b)] && static_cast<size_t>(b) + 1 < n) reach(b + 1);
  }

  // 7. The list without the blocks nothing reaches.
  uint32_t saved = 0;
  std::vector<uint8_t> drop(items_.size(), 0);
  for (size_t i = 0; i < count; ++i) {
    const int32_t b = blocks.ofItem[i];
    if (b < 0 || reached[static_cast<size_t>(b)]) continue;
    drop[i] = 1;
    saved += static_cast<uint32_t>(itemSize(items_[i]));
    if (items_[i].kind == AsmItemKind::Label && validLabel(items_[i].label)) {
      AsmLabel& label = labels_[static_cast<size_t>(items_[i].label)];
      if (label.kind == AsmLabelKind::Address) {
        label.kind = AsmLabelKind::Undefined;
        label.hasValue = false;
        label.leftOut = true;
      }
    }
  }
  removeMarked(items_, drop);
  return saved;
}

}  // namespace kvl
