#pragma once
// The code model of one compilation: the ordered list of assembler items
// (origins, labels, instructions, relaxable branches, data, reserved space,
// comments and split points), the label table with its case-insensitive name
// index, and the run and init address expressions. The source parser, the
// code generator and the driver fill it; the peephole pass and the leaving-out
// pass trim it; the layout inserts origins; assemble() turns it into bytes.
// Its state is its own: the others append, edit and read through the
// functions below.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "asm/item_bytes.h"
#include "asm/opcodes.h"
#include "support/diagnostics.h"
#include "support/text.h"  // formatHex, which the users of the assembler's values print with

namespace kvl {

// label + constant - minusLabel; a plain number is {-1, n, -1}. Its value is
// computed in 32-bit integers and exists only while every label it names has
// one.
struct AsmExpr {
  int32_t label = -1;
  int32_t constant = 0;
  int32_t minusLabel = -1;

  static AsmExpr number(int32_t n) { return AsmExpr{-1, n, -1}; }
  static AsmExpr of(int32_t labelId, int32_t offset = 0) { return AsmExpr{labelId, offset, -1}; }
  bool isNumber() const { return label < 0 && minusLabel < 0; }
  friend bool operator==(const AsmExpr&, const AsmExpr&) = default;
};

enum class AsmLabelKind : uint8_t {
  Undefined = 0,
  Address = 1,  // defined by a Label item or by an aligned Reserve item
  Equate = 2,   // defined by an expression
};

struct AsmLabel {
  std::string name;  // as first written
  AsmLabelKind kind = AsmLabelKind::Undefined;
  AsmExpr expr;         // an Equate's expression
  uint16_t value = 0;   // an Address label's value
  bool hasValue = false;
  SourcePos definedAt;  // zero when never defined or defined without a place
  bool leftOut = false; // its block was left out as unreached (undefined since)
};

enum class AsmItemKind : uint8_t {
  Org = 0,
  Label = 1,
  Instruction = 2,
  Branch = 3,
  Byte = 4,
  Word = 5,
  Bytes = 6,
  Reserve = 7,
  Comment = 8,
};

enum class OperandPart : uint8_t {
  Whole = 0,
  Low = 1,   // <: the low byte
  High = 2,  // >: bits 8-15
};

// An item's fields other than its bytes. They are plain values, ordered so
// that no holes lie between them, and an item moves them as one block: the
// passes move items by the tens of thousands.
struct AsmItemFields {
  AsmItemKind kind = AsmItemKind::Comment;
  Mnemonic mnemonic = Mnemonic::NOP;        // Instruction, Branch
  AddressMode mode = AddressMode::Implied;  // Instruction; Relative in a Branch
  OperandPart part = OperandPart::Whole;    // Instruction (immediate only), Byte
  bool isLong = false;                      // Branch: widened to five bytes (set by assembly)
  bool splitPoint = false;                  // a Comment where the layout may insert an origin
  bool fence = false;                       // the page-run step moves nothing across this item
  uint16_t orgAddress = 0;                  // Org
  uint16_t noPageCross = 0;                 // marker: bytes after it that must share one page
  uint16_t align = 0;                       // aligned Reserve: alignment (0 = none)
  uint16_t alignOffset = 0;                 // aligned Reserve: where inside the block use begins
  AsmExpr operand;                          // Instruction, Branch, Byte, Word; Reserve: size
  int32_t label = -1;                       // Label; aligned Reserve: receives the aligned address
  uint32_t address = 0;                     // set by assembly
  uint32_t size = 0;                        // set by assembly, padding included
  SourcePos pos;                            // zero for items the program makes itself
  std::string_view text;                    // Comment: its text, held by the Assembler
};
static_assert(std::is_trivially_copyable_v<AsmItemFields>);

struct AsmItem : AsmItemFields {
  ItemBytes bytes;  // Bytes: the data; after assembly: what was emitted
};

// Expression arithmetic is carried out in 64 bits and wrapped to the 32
// (two's complement) that values keep, so that no combination of constants
// and label values can overflow.
inline int32_t wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// The assembled 64 KB and one bit per address where assembly stored a byte
// (address a at bit a % 64 of word a / 64). Created zeroed.
struct MemoryImage {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(65536, 0);
  std::vector<uint64_t> used = std::vector<uint64_t>(1024, 0);

  bool isUsed(uint32_t address) const {
    address &= 0xFFFF;
    return (used[address >> 6] >> (address & 63)) & 1;
  }
  // Zeroes every byte and every used bit.
  void clear();
};

// Where a compiled program's memory stops, for the text of error 227 when
// its items run past $FFFF. Assembler source has none: its limit is the end
// of the address space.
struct ProgramMemory {
  uint16_t ramtop = 0xC000;
  uint16_t origin = 0x2000;
};

// The name index of the labels made through Assembler::label: an
// open-addressing table of label ids, searched with a hash of the name that
// ignores the case of ASCII letters and compared with the names the label
// table holds, so that the index keeps no strings of its own and a look-up
// allocates nothing.
class LabelIndex {
 public:
  // The hash the index files a name under, the same for every spelling.
  static uint32_t hashOf(std::string_view name);
  // The id indexed under the name (without regard to case), or -1; `hash`
  // is the name's hashOf.
  int32_t find(std::string_view name, uint32_t hash, const std::vector<AsmLabel>& labels) const;
  // Indexes the label under its name, which find has not found; `hash` is
  // the name's hashOf.
  void insert(int32_t id, uint32_t hash, const std::vector<AsmLabel>& labels);

 private:
  struct Slot {
    uint32_t hash = 0;
    int32_t id = -1;  // -1: empty
  };
  // The slot holding the name, or the empty slot where it would go.
  size_t slotOf(std::string_view name, uint32_t hash, const std::vector<AsmLabel>& labels) const;

  std::vector<Slot> slots_;  // a power of two of them, at most half in use
  size_t count_ = 0;
};

class Assembler {
 public:
  explicit Assembler(Diagnostics& diagnostics) : diagnostics_(&diagnostics) {}
  // The items' comment texts live in the Assembler: a copy would point at
  // the original's.
  Assembler(const Assembler&) = delete;
  Assembler& operator=(const Assembler&) = delete;
  Assembler(Assembler&&) = default;
  Assembler& operator=(Assembler&&) = default;

  // ---- Labels ----

  // The indexed label of that name (case-insensitive); made Undefined and
  // indexed when new.
  int32_t label(std::string_view name);
  // A new Undefined label outside the index; an empty name becomes "__L<id>".
  int32_t newLabel(std::string_view name);
  // The indexed label of that name, never creating one.
  std::optional<int32_t> findLabel(std::string_view name) const;
  // Whether the id names one of the labels (-1 names none).
  bool validLabel(int32_t id) const { return id >= 0 && static_cast<size_t>(id) < labels_.size(); }
  // Records where the label is defined without changing its kind; false (with
  // error 222) when it is defined already.
  bool claimLabel(int32_t id, const SourcePos& pos);
  // Makes the label an Address label defined by a Label item appended here.
  void defineLabel(int32_t id, const SourcePos& pos);
  // Makes the label an Equate of the expression; no item is appended.
  void defineEquate(int32_t id, const AsmExpr& expr, const SourcePos& pos);
  // Makes a label defined as an Equate one of another expression, keeping
  // where it was defined: for the values the layout fixes after assembly
  // (the ends of the heap and of the image), which the code defined ahead.
  void redefineEquate(int32_t id, const AsmExpr& expr);
  // Appends a Reserve item of `size` bytes aligned to `align` (use beginning
  // `offset` bytes in) and makes the label an Address label that receives
  // the aligned address; false (with error 222, nothing appended) when the
  // label is defined already.
  bool defineAlignedBlock(int32_t id, int32_t size, uint16_t align, uint16_t offset,
                          const SourcePos& pos);
  // How deep labelValue follows equates into equates: past it a label has
  // no value, which ends a chain that names itself.
  static constexpr int kMaxLabelDepth = 32;
  // The label's value: an Address label's 16-bit value when known, an
  // Equate's expression followed through at most 33 levels; none otherwise.
  std::optional<int32_t> labelValue(int32_t id, int depth = 0) const;
  // The value of an expression from its labels' current values (an absent
  // label counts 0); none while a named label has none.
  // Inline for the two cases assembly meets at nearly every item: a number,
  // and an address label plus a constant.
  std::optional<int32_t> expressionValue(const AsmExpr& expr, int depth = 0) const {
    if (expr.isNumber()) return expr.constant;
    if (expr.minusLabel < 0 && validLabel(expr.label) && depth <= kMaxLabelDepth) {
      const AsmLabel& entry = labels_[static_cast<size_t>(expr.label)];
      if (entry.kind == AsmLabelKind::Address && entry.hasValue)
        return wrap32(int64_t{expr.constant} + entry.value);
    }
    return labeledValue(expr, depth);
  }

  // The position is the RUN or INI line, where a value that is no word is
  // reported.
  void setRunAddress(const AsmExpr& expr, const SourcePos& pos = {});
  void setInitAddress(const AsmExpr& expr, const SourcePos& pos = {});
  // The run/init expression's value cut to 16 bits; none when not set or
  // when one of its labels has no value.
  std::optional<uint16_t> runAddress() const;
  std::optional<uint16_t> initAddress() const;

  // ---- Appending ----

  // Updates the append state (running address, early label values) and
  // moves the item to the end of the list.
  void add(AsmItem&& item);
  void org(uint16_t address, const SourcePos& pos);
  // Appends an instruction, making the zero-page choice now; reports error
  // 224 (and appends nothing) for a mode the instruction lacks.
  void instruction(Mnemonic mnemonic, AddressMode mode, const AsmExpr& operand, OperandPart part,
                   const SourcePos& pos, bool zeroPageAllowed);
  // A relaxable branch for a branch mnemonic, else an absolute instruction.
  void branch(Mnemonic mnemonic, const AsmExpr& target, const SourcePos& pos);
  void byte(const AsmExpr& value, OperandPart part, const SourcePos& pos);
  void word(const AsmExpr& value, const SourcePos& pos);
  // One Bytes item holding a copy; nothing for an empty vector.
  void bytes(const std::vector<uint8_t>& data, const SourcePos& pos);
  void comment(std::string text);
  void splitPoint();
  size_t itemCount() const { return items_.size(); }
  // Room for `count` items in all, for a caller that knows about how many
  // it will append: the list then grows without moving its items.
  void reserveItems(size_t count) { items_.reserve(count); }

  // ---- Reading ----

  // The items in their order, and the labels by id.
  const std::vector<AsmItem>& items() const { return items_; }
  const std::vector<AsmLabel>& labels() const { return labels_; }
  // The RUN and INI expressions as set; none when not set.
  std::optional<AsmExpr> runExpression() const;
  std::optional<AsmExpr> initExpression() const;

  // Where appending stands: the running address, whether an origin has set
  // it, and whether it is exact (set by an origin; a relaxable branch or a
  // pass over the list makes it inexact), which is when a label appended
  // gets its value at once.
  struct AppendState {
    uint32_t address = 0;
    bool originKnown = false;
    bool addressExact = false;
  };
  const AppendState& appendState() const { return append_; }

  // Where a compiled program's memory stops (error 227); not set for
  // assembler source.
  void setProgramMemory(const ProgramMemory& memory) { programMemory_ = memory; }

  // ---- Editing and reading ----

  std::vector<size_t> splitPoints() const;
  // Inserts an Org before the item at `index` (at the end when it is the
  // count); the append state is not touched.
  void insertOrg(size_t index, uint16_t address);
  // The nominal size of an item (inline: every pass over the list asks it).
  static int itemSize(const AsmItem& item) {
    switch (item.kind) {
      case AsmItemKind::Instruction: return instructionLength(item.mode);
      case AsmItemKind::Branch: return item.isLong ? 5 : 2;
      case AsmItemKind::Byte: return 1;
      case AsmItemKind::Word: return 2;
      case AsmItemKind::Bytes: return static_cast<int>(item.bytes.size());
      case AsmItemKind::Reserve: return item.operand.constant;
      case AsmItemKind::Org:
      case AsmItemKind::Label:
      case AsmItemKind::Comment: return 0;
    }
    return 0;
  }
  // The value of the item's operand; error 221 at the item when a label has
  // none.
  std::optional<int32_t> operandValue(const AsmItem& item) const;
  // A byte (width 1) takes -128..255, a word (width 2) -32768..65535; the low
  // 8 or 16 bits, or error 223 at the item and none.
  std::optional<uint16_t> checkRange(const AsmItem& item, int32_t value, int width) const {
    return checkRange(item.pos, value, width);
  }
  std::optional<uint16_t> checkRange(const SourcePos& pos, int32_t value, int width) const {
    if (width == 1 ? value >= -128 && value <= 255 : value >= -32768 && value <= 65535)
      return static_cast<uint16_t>(value & (width == 1 ? 0xFF : 0xFFFF));
    reportOutOfRange(pos, value, width);
    return std::nullopt;
  }
  // The pos of the first Instruction or Branch item at or after `start`.
  std::optional<SourcePos> firstCodePosition(size_t start) const;

  // ---- Assembly ----

  // Lays the items out (page runs, alignment, branch widening) and stores
  // their bytes into the image; true when no error was reported by the call.
  bool assemble(MemoryImage& image);

  // ---- Passes over the list ----

  // Removes or rewrites useless instructions; returns the number of changes.
  // An item count given in `mark` (where the runtime's items end) is lowered
  // by the items removed before it, so that it still counts the same items.
  int peephole(size_t* mark = nullptr);
  // Drops the runtime blocks (among the first `count` items) that nothing
  // reaches; returns the bytes saved.
  uint32_t leaveOutUnreachable(size_t count);

  // ---- Text outputs ----

  // `names`, when given, replaces the labels' own names (by label id).
  std::string expressionText(const AsmExpr& expr, OperandPart part,
                             const std::vector<std::string>* names = nullptr) const;
  std::string operandText(const AsmItem& item, bool mads,
                          const std::vector<std::string>* names = nullptr) const;
  // Every label's name in a form MADS accepts: letters, digits and '_'
  // only, each name distinct without regard to case.
  std::vector<std::string> madsNames() const;
  std::string listing() const;
  std::string symbolList() const;
  std::string labelTable() const;
  std::string madsSource() const;

 private:
  bool checkRedefinition(int32_t id, const SourcePos& pos);
  // expressionValue of an expression that names a label.
  std::optional<int32_t> labeledValue(const AsmExpr& expr, int depth) const;
  // Error 223 for a value that checkRange refused.
  void reportOutOfRange(const SourcePos& pos, int32_t value, int width) const;
  // Appends a new item of that kind and place, for the builders to fill
  // where it lies; finishItem then takes it into the append state (the
  // running address, the origin, the early values of labels).
  AsmItem& startItem(AsmItemKind kind, SourcePos pos);
  void finishItem(const AsmItem& item);
  std::optional<uint16_t> addressOf(const AsmExpr& expr) const;
  std::string missingLabelName(const AsmExpr& expr) const;

  // The steps of assemble (assembly.cpp).
  bool placeItems();
  int64_t placeAlignedReserve(const AsmItem& item, uint32_t at);
  void reportPastTheEnd(size_t index, uint32_t at) const;
  bool widenBranches(const std::vector<size_t>& branches);
  void emitItems(MemoryImage& image);
  void encode(AsmItem& item);
  void encodeInstruction(AsmItem& item);
  void encodeBranch(AsmItem& item);
  void encodeData(AsmItem& item);
  uint16_t checkedOperand(const AsmItem& item, int width, bool withPart) const;
  void checkStartAddresses();

  Diagnostics* diagnostics_;
  std::vector<AsmItem> items_;
  std::vector<AsmLabel> labels_;
  // The texts of the comments, which the items view; a deque keeps each in
  // place while more are added.
  std::deque<std::string> commentTexts_;
  LabelIndex index_;
  AsmExpr run_;
  bool hasRun_ = false;
  SourcePos runPos_;
  AsmExpr init_;
  bool hasInit_ = false;
  SourcePos initPos_;
  std::optional<ProgramMemory> programMemory_;
  AppendState append_;
};

}  // namespace kvl
