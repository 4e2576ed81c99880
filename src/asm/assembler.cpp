/*
 * Collects an assembly program as a list of items and keeps the labels that their operands refer
 * to. A label is known by its id, its index in labels_, and a hash table leads from a name to that
 * id whatever its case. The builders append items through startItem and finishItem; the latter
 * carries a running address along, so that a label gets its value at once while that address is
 * certain. The choice of zero page modes reads those early values, so the order of the calls
 * affects which modes are chosen. Expressions are evaluated on demand through labels and equates,
 * and give nothing while a label they need has no value.
 */
#include "asm/assembler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "support/text.h"

namespace kvl {

namespace {

// These tests come before a mnemonic or mode is used as an index: a value at or past the count has
// no entry in opcodeTable or mnemonicNames.
bool validMnemonic(Mnemonic m) { return static_cast<int>(m) < kMnemonicCount; }
bool validMode(AddressMode mode) { return static_cast<int>(mode) < kAddressModeCount; }

// Label names compared without regard to case; most are written alike, which
// the byte-wise comparison settles at once.
bool sameName(std::string_view a, std::string_view b) { return a == b || equalIgnoringCase(a, b); }

}  // namespace

// Both arrays keep their size and are reset together, so that no mark in used outlives the byte it
// belonged to.
void MemoryImage::clear() {
  std::fill(bytes.begin(), bytes.end(), 0);
  std::fill(used.begin(), used.end(), 0);
}

// ---- Labels ----

uint32_t LabelIndex::hashOf(std::string_view name) {
  // Clearing bit 5 of every byte gives both cases of a letter one value,
  // which is all a hash that ignores case needs: the few other bytes that
  // meet there are told apart by the comparison of the names. The bytes go
  // in eight at a time, each word mixed in by a multiplication (the last
  // word of a longer name overlaps the one before); the high half of the
  // product, where every input bit counts, is folded into the low bits that
  // pick the slot.
  constexpr uint64_t kFold = ~uint64_t{0x2020202020202020};
  // The factor is odd, so multiplying by it modulo 2^64 maps different words to different
  // products; nothing is lost before the halves are folded.
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15;
  const size_t n = name.size();
  // Starting from the length keeps a short name apart from the same name followed by zero bytes,
  // since the unfilled bytes of the word are zero too.
  uint64_t hash = n;
  uint64_t word = 0;
  if (n < 8) {
    for (size_t i = 0; i < n; ++i) word |= uint64_t{static_cast<uint8_t>(name[i])} << (8 * i);
  } else {
    // The loop stops short of the last word. With 12 characters it takes bytes 0 to 7, and the
    // read below takes bytes 4 to 11; with exactly 8 it does not run at all.
    for (size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&word, name.data() + i, sizeof word);
      hash = (hash ^ (word & kFold)) * kMix;
    }
    std::memcpy(&word, name.data() + n - 8, sizeof word);
  }
  hash = (hash ^ (word & kFold)) * kMix;
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// Linear probing: returns the slot that holds the name, or the free slot where it would go. The
// table must not be empty, or the mask would be all ones and index past its end. The mask also
// needs a size that is a power of two, and the search ends only because insert leaves at least
// half of the slots free. Comparing the stored hash first spares most name comparisons.
size_t LabelIndex::slotOf(std::string_view name, uint32_t hash,
                          const std::vector<AsmLabel>& labels) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.id < 0) return i;
    if (slot.hash == hash && sameName(labels[static_cast<size_t>(slot.id)].name, name)) return i;
  }
}

// Before the first insert there are no slots to probe, so the empty table is answered here; a free
// slot carries a negative id, which doubles as the answer for an unknown name.
int32_t LabelIndex::find(std::string_view name, uint32_t hash,
                         const std::vector<AsmLabel>& labels) const {
  if (slots_.empty()) return -1;
  return slots_[slotOf(name, hash, labels)].id;
}

// The label must already stand in the table of labels, as its name is read from there, and its
// name must not be in the index yet, since the count goes up in either case.
void LabelIndex::insert(int32_t id, uint32_t hash, const std::vector<AsmLabel>& labels) {
  // Keeps the table at most half full. The first insert makes 1024 slots, which take 512 names;
  // the 513th gives 2 * 513 = 1026 > 1024 and doubles them to 2048.
  if (2 * (count_ + 1) > slots_.size()) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : 2 * old.size(), Slot{});
    for (const Slot& slot : old) {
      if (slot.id < 0) continue;
      // The names in the old table differ from one another, so the saved hash and the next free
      // slot are enough; no name is compared.
      size_t i = slot.hash & (slots_.size() - 1);
      while (slots_[i].id >= 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = slot;
    }
  }
  slots_[slotOf(labels[static_cast<size_t>(id)].name, hash, labels)] = Slot{hash, id};
  ++count_;
}

// Finds the label or creates it undefined, so a name can be used before its definition. After
// newLabel the name is not touched again, because it may view a string that has moved; insert
// reads the stored copy instead.
int32_t Assembler::label(std::string_view name) {
  const uint32_t hash = LabelIndex::hashOf(name);
  const int32_t found = index_.find(name, hash, labels_);
  if (found >= 0) return found;
  const int32_t id = newLabel(name);
  index_.insert(id, hash, labels_);
  return id;
}

// Adds a label without entering it in the index: lookups by name do not find it unless label()
// made the entry, and two such labels may share a name. An empty name is replaced by one built
// from the id, such as __L12 for id 12.
int32_t Assembler::newLabel(std::string_view name) {
  const auto id = static_cast<int32_t>(labels_.size());
  // The name is copied first: it may view a label's name, which growing the
  // table moves.
  std::string text = name.empty() ? "__L" + std::to_string(id) : std::string(name);
  labels_.emplace_back().name = std::move(text);
  return id;
}

std::optional<int32_t> Assembler::findLabel(std::string_view name) const {
  const int32_t found = index_.find(name, LabelIndex::hashOf(name), labels_);
  if (found < 0) return std::nullopt;
  return found;
}

// Reports a second definition of a label that is already an Address or an
// Equate; returns true when the label may be defined here.
bool Assembler::checkRedefinition(int32_t id, const SourcePos& pos) {
  // An invalid id is refused without a message.
  if (!validLabel(id)) return false;
  const AsmLabel& entry = labels_[id];
  if (entry.kind == AsmLabelKind::Undefined) return true;
  diagnostics_->unrelatedError(222, pos, "label '" + entry.name + "' is defined twice");
  if (entry.definedAt.line != 0) {
    diagnostics_->report(Note, 211, entry.definedAt, "previous definition of '" + entry.name + "'",
                         LineFate::Unrelated);
  }
  return false;
}

// Records only the place. The kind stays Undefined, so the caller has to set it, or a second claim
// of the same label would pass as well.
bool Assembler::claimLabel(int32_t id, const SourcePos& pos) {
  if (!checkRedefinition(id, pos)) return false;
  labels_[id].definedAt = pos;
  return true;
}

// The label item marks the place in the list, and finishItem gives the label its value if the
// running address is certain there.
void Assembler::defineLabel(int32_t id, const SourcePos& pos) {
  if (!checkRedefinition(id, pos)) return;
  labels_[id].definedAt = pos;
  labels_[id].kind = AsmLabelKind::Address;
  AsmItem& item = startItem(AsmItemKind::Label, pos);
  item.label = id;
  finishItem(item);
}

// Appends no item, as an equate takes no room. The expression is stored unevaluated and may
// therefore name labels that are defined later.
void Assembler::defineEquate(int32_t id, const AsmExpr& expr, const SourcePos& pos) {
  if (!checkRedefinition(id, pos)) return;
  AsmLabel& entry = labels_[id];
  entry.definedAt = pos;
  entry.kind = AsmLabelKind::Equate;
  entry.expr = expr;
}

// Replaces the expression without the check for a second definition and leaves definedAt alone.
// Since equates are evaluated at each lookup, expressions stored earlier see the new value too.
void Assembler::redefineEquate(int32_t id, const AsmExpr& expr) {
  if (!validLabel(id)) return;
  AsmLabel& entry = labels_[id];
  entry.kind = AsmLabelKind::Equate;
  entry.expr = expr;
}

// Reserves the block and defines its label in one item, instead of a separate label item.
// finishItem sets values for label items only, so the label is an Address that has no value from
// appending. If the label is already defined, nothing is appended and the result is false.
bool Assembler::defineAlignedBlock(int32_t id, int32_t size, uint16_t align, uint16_t offset,
                                   const SourcePos& pos) {
  if (!claimLabel(id, pos)) return false;
  labels_[id].kind = AsmLabelKind::Address;
  AsmItem item;
  item.kind = AsmItemKind::Reserve;
  item.operand = AsmExpr::number(size);
  item.align = align;
  item.alignOffset = offset;
  item.label = id;
  item.pos = pos;
  add(std::move(item));
  return true;
}

std::optional<int32_t> Assembler::labelValue(int32_t id, int depth) const {
  // The depth grows by one with each equate followed, so a circle such as A = B, B = A ends
  // without a value instead of recursing on.
  if (!validLabel(id) || depth > kMaxLabelDepth) return std::nullopt;
  const AsmLabel& entry = labels_[id];
  switch (entry.kind) {
    case AsmLabelKind::Address:
      if (entry.hasValue) return static_cast<int32_t>(entry.value);
      return std::nullopt;
    case AsmLabelKind::Equate:
      return expressionValue(entry.expr, depth + 1);
    case AsmLabelKind::Undefined:
      break;
  }
  return std::nullopt;
}

// A negative id means that the part is absent. With a constant of 3, an added label at $2010 and a
// subtracted one at $2000 the result is 3 + $2010 - $2000 = 19. The sum is formed in 64 bits, so
// that it cannot overflow before wrap32 reduces it.
std::optional<int32_t> Assembler::labeledValue(const AsmExpr& expr, int depth) const {
  int64_t value = expr.constant;
  if (expr.label >= 0) {
    auto plus = labelValue(expr.label, depth);
    if (!plus) return std::nullopt;
    value += *plus;
  }
  if (expr.minusLabel >= 0) {
    auto minus = labelValue(expr.minusLabel, depth);
    if (!minus) return std::nullopt;
    value -= *minus;
  }
  return wrap32(value);
}

// A later call replaces the earlier address and its place. The expression is kept symbolic, so its
// labels need no value yet.
void Assembler::setRunAddress(const AsmExpr& expr, const SourcePos& pos) {
  run_ = expr;
  hasRun_ = true;
  runPos_ = pos;
}

void Assembler::setInitAddress(const AsmExpr& expr, const SourcePos& pos) {
  init_ = expr;
  hasInit_ = true;
  initPos_ = pos;
}

std::optional<uint16_t> Assembler::addressOf(const AsmExpr& expr) const {
  auto value = expressionValue(expr);
  if (!value) return std::nullopt;
  // Keeps the low 16 bits: -1 becomes $FFFF and $12345 becomes $2345.
  return static_cast<uint16_t>(static_cast<uint32_t>(*value));
}

// Nothing is returned both when no address was set and when its expression has no value yet;
// runExpression tells the two apart. The init address works the same way.
std::optional<uint16_t> Assembler::runAddress() const {
  if (!hasRun_) return std::nullopt;
  return addressOf(run_);
}

std::optional<uint16_t> Assembler::initAddress() const {
  if (!hasInit_) return std::nullopt;
  return addressOf(init_);
}

std::optional<AsmExpr> Assembler::runExpression() const {
  if (!hasRun_) return std::nullopt;
  return run_;
}

std::optional<AsmExpr> Assembler::initExpression() const {
  if (!hasInit_) return std::nullopt;
  return init_;
}

// The label that keeps an expression from having a value: the added label
// when it is the one, else the subtracted one.
std::string Assembler::missingLabelName(const AsmExpr& expr) const {
  int32_t id = expr.minusLabel;
  if (expr.label >= 0 && !labelValue(expr.label)) id = expr.label;
  // The id may be negative here, so it is checked before it indexes the labels.
  if (!validLabel(id)) return "__L" + std::to_string(id);
  return labels_[id].name;
}

// ---- Appending ----

void Assembler::add(AsmItem&& item) {
  items_.push_back(std::move(item));
  finishItem(items_.back());
}

// The place is taken by value, and the builders copy their operands before
// starting the item: either could lie in an item that growing the list moves.
AsmItem& Assembler::startItem(AsmItemKind kind, SourcePos pos) {
  // The reference holds only until the list grows again: a builder fills the item and calls
  // finishItem before it starts another.
  AsmItem& item = items_.emplace_back();
  item.kind = kind;
  item.pos = pos;
  return item;
}

// Must run once for each appended item, after its fields are set, because the size and the label
// are read from them. After an ORG $2000 and three bytes of code, a label gets $2003.
void Assembler::finishItem(const AsmItem& item) {
  switch (item.kind) {
    case AsmItemKind::Org:
      append_.address = item.orgAddress;
      append_.originKnown = true;
      append_.addressExact = true;
      break;
    case AsmItemKind::Label:
      if (append_.originKnown && append_.addressExact && validLabel(item.label)) {
        labels_[item.label].value = static_cast<uint16_t>(append_.address);
        labels_[item.label].hasValue = true;
      }
      break;
    default:
      break;
  }
  append_.address += static_cast<uint32_t>(itemSize(item));
  // From here on the running address is no longer exact, and labels get no value from appending
  // until the next ORG.
  if (item.kind == AsmItemKind::Branch) append_.addressExact = false;
}

void Assembler::org(uint16_t orgAddress, const SourcePos& pos) {
  AsmItem& item = startItem(AsmItemKind::Org, pos);
  item.orgAddress = orgAddress;
  finishItem(item);
}

void Assembler::instruction(Mnemonic mnemonic, AddressMode mode, const AsmExpr& operand,
                            OperandPart part, const SourcePos& pos, bool zeroPageAllowed) {
  const int m = static_cast<int>(mnemonic);
  const bool known = validMnemonic(mnemonic) && validMode(mode);
  // Conditional branches have an item kind of their own. branch() calls back with the Absolute
  // mode at most, so the two cannot call each other endlessly.
  if (known && mode == AddressMode::Relative) {
    branch(mnemonic, operand, pos);
    return;
  }
  if (part != OperandPart::Whole && mode != AddressMode::Immediate) {
    diagnostics_->unrelatedError(224, pos, "'<' and '>' can only be used with immediate operands");
    // After the message the instruction is still appended, with its whole operand.
    part = OperandPart::Whole;
  }
  if (known && zeroPageAllowed &&
      (mode == AddressMode::Absolute || mode == AddressMode::AbsoluteX ||
       mode == AddressMode::AbsoluteY)) {
    auto value = expressionValue(operand);
    // Only a value known at this moment can shorten the instruction; an operand with a label not
    // yet valued keeps the absolute form. The unsigned comparison also rules out negative values.
    if (value && static_cast<uint32_t>(*value) <= 255) {
      AddressMode zeroPage = mode == AddressMode::Absolute    ? AddressMode::ZeroPage
                             : mode == AddressMode::AbsoluteX ? AddressMode::ZeroPageX
                                                              : AddressMode::ZeroPageY;
      // The shorter mode is taken only where the instruction has it: LDX $80,Y goes to zero page,
      // whereas LDA $80,Y stays absolute, as does JMP $80.
      if (opcodeTable[m][static_cast<int>(zeroPage)] >= 0) mode = zeroPage;
    }
  }
  if (!known || opcodeTable[m][static_cast<int>(mode)] < 0) {
    std::string name = validMnemonic(mnemonic) ? std::string(mnemonicNames[m]) : "???";
    diagnostics_->unrelatedError(224, pos, name + " does not support this addressing mode");
    return;
  }
  const AsmExpr value = operand;
  AsmItem& item = startItem(AsmItemKind::Instruction, pos);
  item.mnemonic = mnemonic;
  item.mode = mode;
  item.part = part;
  item.operand = value;
  finishItem(item);
}

// A mnemonic without a relative form, such as JMP, is passed on as an absolute instruction. An
// invalid one takes the same way and gets its error message there.
void Assembler::branch(Mnemonic mnemonic, const AsmExpr& target, const SourcePos& pos) {
  if (validMnemonic(mnemonic) &&
      opcodeTable[static_cast<int>(mnemonic)][static_cast<int>(AddressMode::Relative)] >= 0) {
    const AsmExpr value = target;
    AsmItem& item = startItem(AsmItemKind::Branch, pos);
    item.mnemonic = mnemonic;
    item.mode = AddressMode::Relative;
    item.operand = value;
    finishItem(item);
    return;
  }
  instruction(mnemonic, AddressMode::Absolute, target, OperandPart::Whole, pos, true);
}

// The value is not checked for its range here, since the operand may have no value yet.
void Assembler::byte(const AsmExpr& value, OperandPart part, const SourcePos& pos) {
  const AsmExpr operand = value;
  AsmItem& item = startItem(AsmItemKind::Byte, pos);
  item.operand = operand;
  item.part = part;
  finishItem(item);
}

void Assembler::word(const AsmExpr& value, const SourcePos& pos) {
  const AsmExpr operand = value;
  AsmItem& item = startItem(AsmItemKind::Word, pos);
  item.operand = operand;
  finishItem(item);
}

void Assembler::bytes(const std::vector<uint8_t>& data, const SourcePos& pos) {
  if (data.empty()) return;
  AsmItem& item = startItem(AsmItemKind::Bytes, pos);
  item.bytes.assign(data.data(), data.size());
  finishItem(item);
}

// An empty text still adds an item. Comments carry an empty source position.
void Assembler::comment(std::string text) {
  AsmItem& item = startItem(AsmItemKind::Comment, SourcePos{});
  if (!text.empty()) item.text = commentTexts_.emplace_back(std::move(text));
  finishItem(item);
}

// A split point is a comment item with a flag, so it keeps its place in the list as other items
// are added or inserted.
void Assembler::splitPoint() {
  AsmItem& item = startItem(AsmItemKind::Comment, SourcePos{});
  item.splitPoint = true;
  finishItem(item);
}

// ---- Editing and reading ----

std::vector<size_t> Assembler::splitPoints() const {
  // The indices come in ascending order. An item inserted at one of them moves the later ones up
  // by one, so working from the last to the first keeps the rest valid.
  std::vector<size_t> result;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].kind == AsmItemKind::Comment && items_[i].splitPoint) result.push_back(i);
  }
  return result;
}

// A position past the end appends. finishItem is not called: the running address and the values
// labels already have stay as they were.
void Assembler::insertOrg(size_t at, uint16_t orgAddress) {
  AsmItem item;
  item.kind = AsmItemKind::Org;
  item.orgAddress = orgAddress;
  at = std::min(at, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
}

// A missing value is reported at the item's place and still returned as nothing, so the caller has
// to handle that case but need not report it again.
std::optional<int32_t> Assembler::operandValue(const AsmItem& item) const {
  auto value = expressionValue(item.operand);
  if (!value) {
    diagnostics_->unrelatedError(221, item.pos,
                                 "undefined label '" + missingLabelName(item.operand) + "'");
  }
  return value;
}

// Width 1 names a byte, any other width a word; the value is printed in decimal.
void Assembler::reportOutOfRange(const SourcePos& pos, int32_t value, int width) const {
  diagnostics_->unrelatedError(223, pos,
                               "value " + std::to_string(value) + " does not fit into " +
                                   (width == 1 ? "a byte" : "a word"));
}

// Labels, data and comments are passed over. A start past the end, or a rest without instructions,
// gives nothing.
std::optional<SourcePos> Assembler::firstCodePosition(size_t start) const {
  for (size_t i = start; i < items_.size(); ++i) {
    if (items_[i].kind == AsmItemKind::Instruction || items_[i].kind == AsmItemKind::Branch) {
      return items_[i].pos;
    }
  }
  return std::nullopt;
}

}  // namespace kvl
