/*
 * Builds small 6502 programs item by item through an Assembler, assembles them into a 64 KB memory
 * image and compares the stored bytes, item records, label values and diagnostics with
 * hand-computed results. The fixture holds one diagnostics list, one assembler bound to it and one
 * image. A test appends items, calls assemble, and only then reads addresses, sizes and bytes,
 * because these depend on branch widths and page moves settled during that call. Tests that need
 * several programs either assign a new Assembler to the shared one or create local objects, so
 * items do not carry over. The later tests cover the step that keeps marked runs of bytes inside
 * one page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "asm/assembler.h"

namespace kvl {
namespace {

using M = Mnemonic;
using A = AddressMode;
using Bytes = std::vector<uint8_t>;

// Member order matters here: `as` is initialised from `diags`, so `diags` has to be declared
// first.
class AssemblyTest : public ::testing::Test {
 protected:
  // With no sink set, the tests judge messages purely from the collected list that reports()
  // formats.
  AssemblyTest() { diags.sink = nullptr; }

  // Every diagnostic as "<code> (<line>) <text>".
  std::vector<std::string> reports() const {
    std::vector<std::string> out;
    for (const Diagnostic& d : diags.all) {
      out.push_back(std::to_string(d.code) + " (" + std::to_string(d.where.line) + ") " + d.message);
    }
    return out;
  }
  // Reads the fixture's own image only, and the iterator arithmetic is unchecked, so address +
  // count must not go beyond the end of image.bytes.
  Bytes at(uint32_t address, size_t count) const {
    return Bytes(image.bytes.begin() + address, image.bytes.begin() + address + count);
  }
  // Walks all 65536 addresses and adds each isUsed result as 0 or 1. It therefore counts stored
  // bytes, not reserved space.
  size_t usedCount() const {
    size_t n = 0;
    for (uint32_t a = 0; a < 65536; ++a) n += image.isUsed(a);
    return n;
  }
  // Places the label at the current end of the item list, so its value is the address of whatever
  // is appended next.
  int32_t define(const std::string& name, SourcePos pos = {}) {
    int32_t id = as.label(name);
    as.defineLabel(id, pos);
    return id;
  }
  // A Reserve item advances the address by `size` but stores nothing, which lets a test create
  // distance without marking memory as used.
  void reserve(int32_t size, SourcePos pos = {}) {
    AsmItem item;
    item.kind = AsmItemKind::Reserve;
    item.operand = AsmExpr::number(size);
    item.pos = pos;
    as.add(std::move(item));
  }
  // Asks that the n bytes after this item stay within one page. The item has size 0 when they
  // already do, and it can grow into padding when they do not.
  void marker(uint16_t n) {
    AsmItem item;
    item.kind = AsmItemKind::Reserve;
    item.noPageCross = n;
    as.add(std::move(item));
  }
  // A comment item takes no space, but with `fence` set it keeps the page-run step from moving the
  // bytes behind it; PadsToTheNextPageWhenNoBlockFits relies on this.
  void fence() {
    AsmItem item;
    item.kind = AsmItemKind::Comment;
    item.fence = true;
    as.add(std::move(item));
  }
  void fill(size_t count, uint8_t byte = 0xEA) { as.bytes(Bytes(count, byte), {}); }
  void branch(M m, int32_t target, SourcePos pos = {}) { as.branch(m, AsmExpr::of(target), pos); }
  // Yields -1 for a label without a value, which cannot be mistaken for an address from 0 to
  // $FFFF.
  int32_t value(int32_t id) const { return as.labelValue(id).value_or(-1); }

  Diagnostics diags;
  Assembler as{diags};
  MemoryImage image;
};

TEST_F(AssemblyTest, EmptyListAssemblesToNothing) {
  EXPECT_TRUE(as.assemble(image));
  EXPECT_EQ(usedCount(), 0u);
  EXPECT_TRUE(diags.all.empty());
}

TEST_F(AssemblyTest, InstructionsAndData) {
  as.org(0x2000, {});
  int32_t zp = as.label("ZP");
  // An equate adds no item to the list. Index 4 further down is therefore the STA with the Y
  // index, after the origin, LDA, LDX and the first STA.
  as.defineEquate(zp, AsmExpr::number(0x80), {});
  int32_t tab = as.label("TAB");
  as.instruction(M::LDA, A::Immediate, AsmExpr::of(tab), OperandPart::Low, {}, true);
  as.instruction(M::LDX, A::Immediate, AsmExpr::of(tab), OperandPart::High, {}, true);
  // Requested as absolute, yet it comes out as the two-byte zero page form $85 $80, because ZP is
  // already known to be $80. The addresses of everything after it depend on that shorter size.
  as.instruction(M::STA, A::Absolute, AsmExpr::of(zp), OperandPart::Whole, {}, true);
  as.instruction(M::STA, A::AbsoluteY, AsmExpr::of(tab, 1), OperandPart::Whole, {}, true);
  as.instruction(M::JMP, A::Indirect, AsmExpr::of(tab), OperandPart::Whole, {}, true);
  as.instruction(M::ASL, A::Accumulator, {}, OperandPart::Whole, {}, true);
  as.instruction(M::RTS, A::Implied, {}, OperandPart::Whole, {}, true);
  as.comment("table");
  as.defineLabel(tab, {});
  as.word(AsmExpr::of(tab), {});
  // Negative values are accepted as two's complement: -1 becomes $FF $FF here, and -128 becomes
  // $80 in the byte below.
  as.word(AsmExpr::number(-1), {});
  as.byte(AsmExpr::number(0x1234), OperandPart::Low, {});
  as.byte(AsmExpr::number(0x1234), OperandPart::High, {});
  as.byte(AsmExpr::number(-128), OperandPart::Whole, {});
  as.bytes({'H', 'I'}, {});
  reserve(10);
  ASSERT_TRUE(as.assemble(image)) << testing::PrintToString(reports());
  // The code before TAB takes 2 + 2 + 2 + 3 + 3 + 1 + 1 = 14 bytes, so TAB is $2000 + 14 = $200E.
  EXPECT_EQ(value(tab), 0x200E);
  const Bytes expected = {0xA9, 0x0E, 0xA2, 0x20, 0x85, 0x80, 0x99, 0x0F, 0x20, 0x6C, 0x0E, 0x20,
                          0x0A, 0x60, 0x0E, 0x20, 0xFF, 0xFF, 0x34, 0x12, 0x80, 'H',  'I'};
  EXPECT_EQ(at(0x2000, expected.size()), expected);
  // 14 bytes of code and 9 of data make 23, so the last stored byte is at $2016 and the
  // reservation begins at $2017.
  EXPECT_EQ(usedCount(), expected.size());  // the reservation stores nothing
  EXPECT_TRUE(image.isUsed(0x2016));
  EXPECT_FALSE(image.isUsed(0x2017));
  // Every item knows where it went and what it produced.
  EXPECT_EQ(as.items()[4].address, 0x2006u);
  EXPECT_EQ(as.items()[4].size, 3u);
  EXPECT_EQ(as.items()[4].bytes, (Bytes{0x99, 0x0F, 0x20}));
  EXPECT_TRUE(as.items()[0].bytes.empty());
  EXPECT_EQ(as.items().back().address, 0x2017u);
  EXPECT_EQ(as.items().back().size, 10u);
  EXPECT_TRUE(as.items().back().bytes.empty());
}

// Three items lack an origin but only the first is reported, at its line; the middle number of a
// position is the line. The error also holds back the byte at $2000, which has a proper origin.
TEST_F(AssemblyTest, CodeBeforeAnyOriginReportedOnce) {
  as.bytes({1}, {1, 1, 1});
  as.bytes({2}, {1, 2, 1});
  as.bytes({3}, {1, 3, 1});
  as.org(0x2000, {});
  fill(1);
  EXPECT_FALSE(as.assemble(image));
  EXPECT_EQ(reports(), std::vector<std::string>{"226 (1) code without an origin address"});
  EXPECT_EQ(usedCount(), 0u);  // nothing is emitted
}

// Only items that take up space need an origin. A label defined before one gets the value 0, since
// that is where the address count starts.
TEST_F(AssemblyTest, ZeroSizeItemsBeforeTheOriginAreFine) {
  as.comment("x");
  define("EARLY");
  as.org(0x2000, {});
  fill(1);
  EXPECT_TRUE(as.assemble(image));
  EXPECT_EQ(value(*as.findLabel("EARLY")), 0);
}

// $FFF0 + 16 = $10000 is one past the last byte, which still lands on $FFFF. The limit applies to
// the end address, so $10000 itself is allowed.
TEST_F(AssemblyTest, CodeMayEndExactlyAtTheTopOfMemory) {
  as.org(0xFFF0, {});
  fill(16);
  EXPECT_TRUE(as.assemble(image));
  EXPECT_EQ(image.bytes[0xFFFF], 0xEA);
}

TEST_F(AssemblyTest, CodePastTheTopCountsEveryRemainingByte) {
  as.org(0xFFF0, {});
  fill(16);
  fill(1);
  EXPECT_FALSE(as.assemble(image));
  EXPECT_EQ(reports(), std::vector<std::string>{"227 (0) the code reaches $10001 and memory stops "
                                                 "at $10000: 1 byte(s) of it lie past the 64 KB "
                                                 "that the 6502 addresses"});
  // The same with a place at the item that overflows.
  diags.all.clear();
  as = Assembler(diags);
  as.org(0xFFF0, {});
  fill(16);
  as.bytes(Bytes(1, 0xEA), {1, 40, 1});
  fill(4);
  as.org(0x1000, {});  // an origin after the overflowing item does not count
  // These two bytes still join the total although an origin precedes them: 1 + 4 + 2 = 7, which
  // gives the end address $10007.
  fill(2);
  MemoryImage other;
  EXPECT_FALSE(as.assemble(other));
  EXPECT_EQ(reports(), std::vector<std::string>{"227 (40) the code reaches $10007 and memory "
                                                 "stops at $10000: 7 byte(s) of it lie past the "
                                                 "64 KB that the 6502 addresses"});
  // `used` holds 64 addresses per word, so 65536 / 64 = 1024 zero words mean that not a single
  // byte was stored, not even those below the top.
  EXPECT_EQ(std::count(other.used.begin(), other.used.end(), 0u), 1024);  // stops at once
}

// A compiled program that runs past $FFFF hears what one that ends between
// its top of memory and $FFFF hears: where it ends, where memory stops and by
// how much it misses.
TEST_F(AssemblyTest, CompiledProgramPastTheTopNamesItsMemory) {
  as.setProgramMemory(ProgramMemory{0xC000, 0x2000});
  as.org(0xFFF0, {});
  // The end is $FFF0 + 20 = $10004. Measured against the program's own top of $C000 instead of
  // $10000, the excess is $4004 = 16388 bytes.
  fill(20);
  EXPECT_FALSE(as.assemble(image));
  EXPECT_EQ(reports(), std::vector<std::string>{
                           "227 (0) the program reaches $10004 and memory stops at $C000: 16388 "
                           "byte(s) of it would land on the ROM and the hardware registers. "
                           "--origin $0700 moves it down, which needs no DOS resident"});
}

// A short branch reaches at most 127 bytes forward, counted from the address after its two bytes.
// The first branch uses exactly that and stays short; the second needs 128 and becomes five bytes.
TEST_F(AssemblyTest, BranchWidensJustPastItsReach) {
  as.org(0x2000, {});
  int32_t near = as.label("NEAR"), far = as.label("FAR");
  branch(M::BNE, near);
  fill(127);
  as.defineLabel(near, {});  // 127 bytes past the branch's end
  branch(M::BEQ, far);
  fill(128);
  as.defineLabel(far, {});
  ASSERT_TRUE(as.assemble(image)) << testing::PrintToString(reports());
  // Labels are items too: the list runs origin, branch, fill, label, branch, so the two branches
  // are at 1 and 4.
  EXPECT_FALSE(as.items()[1].isLong);
  EXPECT_EQ(at(0x2000, 2), (Bytes{0xD0, 0x7F}));
  EXPECT_TRUE(as.items()[4].isLong);
  EXPECT_EQ(as.items()[4].size, 5u);
  EXPECT_EQ(value(far), 0x2081 + 5 + 128);
  // The long form is the opposite condition skipping a three-byte JMP: BEQ turns into BNE +3, then
  // JMP $2106. FAR itself moves by the three extra bytes, since $2081 + 5 + 128 = $2106.
  EXPECT_EQ(at(0x2081, 5), (Bytes{0xD0, 0x03, 0x4C, 0x06, 0x21}));
}

// The first branch sits at $207E and ends at $2080, so TOP at $2000 is 128 bytes back, the
// furthest a signed byte can hold. The second ends at $2101, 129 bytes past TOP2 at $2080.
TEST_F(AssemblyTest, BackwardBranchReach) {
  as.org(0x2000, {});
  int32_t top = define("TOP");
  fill(126);
  branch(M::BPL, top);  // offset -128: short
  int32_t top2 = define("TOP2");
  fill(127);
  branch(M::BMI, top2);  // offset -129: long
  ASSERT_TRUE(as.assemble(image));
  EXPECT_EQ(at(0x207E, 2), (Bytes{0x10, 0x80}));
  EXPECT_EQ(at(0x2080 + 127, 5), (Bytes{0x10, 0x03, 0x4C, 0x80, 0x20}));
}

TEST_F(AssemblyTest, LongBranchToAConstantAddress) {
  as.org(0x8000, {});
  as.branch(M::BNE, AsmExpr::number(0x1234), {});
  // Together with BNE above, this takes all eight conditions through the inversion, so a wrong
  // pair in either direction shows up. A numeric target needs no label and is measured from the
  // branch like any other.
  for (M m : {M::BCC, M::BCS, M::BVC, M::BVS, M::BMI, M::BPL, M::BEQ}) as.branch(m, AsmExpr::number(0x1234), {});
  ASSERT_TRUE(as.assemble(image));
  const Bytes expected = {0xF0, 0x03, 0x4C, 0x34, 0x12, 0xB0, 0x03, 0x4C, 0x34, 0x12, 0x90, 0x03, 0x4C, 0x34,
                          0x12, 0x70, 0x03, 0x4C, 0x34, 0x12, 0x50, 0x03, 0x4C, 0x34, 0x12, 0x10, 0x03, 0x4C,
                          0x34, 0x12, 0x30, 0x03, 0x4C, 0x34, 0x12, 0xD0, 0x03, 0x4C, 0x34, 0x12};
  EXPECT_EQ(at(0x8000, expected.size()), expected);
}

// b0 b1 [p0] T0 b2 [p1] T1 b3 ... : branch k reaches its target T_k by exactly
// 127 bytes until branch k+1 grows, and the last one is out of reach at once,
// so the widening runs down the chain one branch per iteration.
void buildCascade(Assembler& as, int branches) {
  // Needs at least one branch, because pad[0] is written unconditionally.
  as.org(0x2000, {});
  std::vector<int32_t> targets;
  for (int k = 0; k < branches; ++k) targets.push_back(as.newLabel(""));
  int32_t far = as.label("FAR");
  // A fixed address far away keeps the last branch out of reach however the code in between grows,
  // which is what starts the chain.
  as.defineEquate(far, AsmExpr::number(0xF000), {});
  auto emitBranch = [&](int k) { as.branch(M::BNE, AsmExpr::of(k + 1 < branches ? targets[k] : far), {}); };
  // Padding between b_k's end and T_k must make 127 bytes: p_{k-1} + 2 + p_k.
  std::vector<int> pad(branches, 0);
  pad[0] = 125;
  // The padding alternates 125, 0, 125, 0 and so on. For branch 1 the distance is pad[0] + 2 +
  // pad[1] = 125 + 2 + 0 = 127, so when the next branch grows by three bytes it becomes 130 and
  // branch 1 must widen as well.
  for (int k = 1; k < branches; ++k) pad[k] = 125 - pad[k - 1];
  emitBranch(0);
  for (int k = 1; k < branches; ++k) {
    // Each branch is emitted before the padding and label of its predecessor, which puts it inside
    // that predecessor's span. In any other order its growth would not push the earlier target
    // away.
    emitBranch(k);
    if (pad[k - 1] > 0) as.bytes(Bytes(static_cast<size_t>(pad[k - 1]), 0xEA), {});
    as.defineLabel(targets[k - 1], {});
  }
}

TEST_F(AssemblyTest, CascadingWideningSettlesWithinTheBound) {
  // Iterations count from zero: the last branch widens in iteration 0 and the first in 63. One
  // further pass is needed to see that nothing changes any more, 65 in total.
  buildCascade(as, 64);  // the first branch widens in iteration 63
  ASSERT_TRUE(as.assemble(image)) << testing::PrintToString(reports());
  int longBranches = 0;
  for (const AsmItem& item : as.items()) longBranches += item.kind == AsmItemKind::Branch && item.isLong;
  EXPECT_EQ(longBranches, 64);
  EXPECT_EQ(at(0x2000, 5), (Bytes{0xF0, 0x03, 0x4C, 0x87, 0x20}));  // T0 = $2005 + 5 + 125
}

TEST_F(AssemblyTest, CascadingWideningGivesUpAfterTheBound) {
  // One branch more than the settling case above is enough to exceed the bound. The failure is an
  // error and not a partly relaxed result, so the image stays empty.
  buildCascade(as, 65);  // would need a 66th iteration
  EXPECT_FALSE(as.assemble(image));
  EXPECT_EQ(reports(), std::vector<std::string>{"223 (0) branch relaxation does not converge"});
  EXPECT_EQ(usedCount(), 0u);
}

// Widths are decided afresh by each assemble call. If the long form from the first call were kept,
// the second would give five bytes although the target is then at offset 0.
TEST_F(AssemblyTest, BranchesStartShortOnEveryCall) {
  as.org(0x2000, {});
  int32_t t = as.label("T");
  branch(M::BNE, t);
  fill(200);
  // The target is $20CD, which is 203 bytes beyond the short branch's end at $2002, so the first
  // call has to widen it.
  as.defineEquate(t, AsmExpr::number(0x2000 + 5 + 200), {});  // after the bytes
  ASSERT_TRUE(as.assemble(image));
  EXPECT_TRUE(as.items()[1].isLong);
  as.redefineEquate(t, AsmExpr::number(0x2002));  // now the target is near
  image.clear();
  ASSERT_TRUE(as.assemble(image));
  EXPECT_FALSE(as.items()[1].isLong);
  EXPECT_EQ(as.items()[1].size, 2u);
  EXPECT_EQ(at(0x2000, 2), (Bytes{0xD0, 0x00}));
}

TEST_F(AssemblyTest, AssemblingTwiceGivesTheSameBytes) {
  as.org(0x3000, {});
  int32_t a = define("A");
  int32_t b = as.label("B");
  branch(M::BEQ, b);
  fill(300, 0x11);
  as.defineLabel(b, {});
  branch(M::BNE, a);
  // An expression is a label plus a number minus a second label, with -1 for no label. Here B - A
  // is 5 + 300 = 305 = $0131, which includes the widened first branch.
  as.word(AsmExpr{b, 0, a}, {});
  MemoryImage second;
  ASSERT_TRUE(as.assemble(image));
  ASSERT_TRUE(as.assemble(second));
  EXPECT_EQ(image.bytes, second.bytes);
  EXPECT_EQ(image.used, second.used);
  EXPECT_EQ(at(0x3000 + 5 + 300 + 5, 2), (Bytes{0x31, 0x01}));  // B - A
}

TEST_F(AssemblyTest, AlignedBlock) {
  // The block starts at the lowest multiple of `align` for which start + offset is not below
  // reachedAt, and the item takes start + size - reachedAt bytes. For $3181 with offset $180,
  // $3001 rounds up to $3400, and $3800 - $3181 = $67F.
  struct Case {
    uint16_t reachedAt, align, offset;
    int32_t size;
    uint16_t start;
    uint32_t takes;
  };
  const Case cases[] = {
      {0x3100, 0x400, 0x180, 0x400, 0x3000, 0x300},  // the block's first $180 bytes overlap what precedes
      {0x3180, 0x400, 0x180, 0x400, 0x3000, 0x280},
      {0x3181, 0x400, 0x180, 0x400, 0x3400, 0x67F},
      {0x2000, 0x800, 0x300, 0x800, 0x2000, 0x800},
      {0x0100, 0x400, 0x180, 0x400, 0x0000, 0x300},  // address below the offset: block at 0
  };
  for (const Case& c : cases) {
    Diagnostics d;
    d.sink = nullptr;
    Assembler local(d);
    local.org(c.reachedAt, {});
    int32_t pm = local.newLabel("kvl_pm");
    ASSERT_TRUE(local.defineAlignedBlock(pm, c.size, c.align, c.offset, {}));
    int32_t after = local.newLabel("after");
    local.defineLabel(after, {});
    MemoryImage img;
    ASSERT_TRUE(local.assemble(img));
    EXPECT_EQ(local.labelValue(pm), c.start) << std::hex << c.reachedAt;
    EXPECT_EQ(local.items()[1].size, c.takes) << std::hex << c.reachedAt;
    // The label behind the block follows the block's true end, not reachedAt + size, because the
    // start may lie before or after the address reached.
    EXPECT_EQ(local.labelValue(after), c.start + c.size) << std::hex << c.reachedAt;
  }
}

TEST_F(AssemblyTest, OverlapIsReportedAtTheFirstStoredTwiceByte) {
  as.org(0x2000, {});
  fill(4, 0x11);
  as.org(0x2002, {});
  as.bytes({0x22, 0x33, 0x44}, {1, 5, 1});
  // An overlap ends only the item that hit it. This later item is still stored, while $2004 stays
  // 0 because the $44 meant for it was dropped with the rest of its item.
  as.bytes({0x55}, {1, 6, 1});  // $2005 is free
  EXPECT_FALSE(as.assemble(image));
  EXPECT_EQ(reports(), std::vector<std::string>{"225 (5) code overlaps previously generated code at $2002"});
  EXPECT_EQ(at(0x2000, 6), (Bytes{0x11, 0x11, 0x11, 0x11, 0x00, 0x55}));
  // The item record keeps all three bytes even though none of them reached the image.
  EXPECT_EQ(as.items()[3].bytes, (Bytes{0x22, 0x33, 0x44}));
}

// Bytes ahead of the collision remain stored. After the clash at $2003 the item stops, so its last
// byte is not written to $2004 even though that address is free.
TEST_F(AssemblyTest, OverlapMidItemStopsThatItem) {
  as.org(0x2003, {});
  fill(1, 0x11);
  as.org(0x2000, {});
  as.bytes({1, 2, 3, 4, 5}, {1, 2, 1});
  EXPECT_FALSE(as.assemble(image));
  EXPECT_EQ(reports(), std::vector<std::string>{"225 (2) code overlaps previously generated code at $2003"});
  EXPECT_EQ(at(0x2000, 5), (Bytes{1, 2, 3, 0x11, 0}));
}

TEST_F(AssemblyTest, ImageContentsFromBeforeAreOverwrittenSilently) {
  image.bytes[0x2000] = 0x99;
  // Marks $2000 as occupied in the bitmap, one bit per address. Overlap is judged only against
  // code from the same assemble call, so this bit causes no report.
  image.used[0x2000 / 64] |= uint64_t{1} << (0x2000 % 64);
  as.org(0x2000, {});
  fill(1, 0x42);
  EXPECT_TRUE(as.assemble(image));
  EXPECT_EQ(image.bytes[0x2000], 0x42);
}

TEST_F(AssemblyTest, OperandErrors) {
  as.org(0x2000, {});
  int32_t missing = as.label("MISSING");
  // An undefined label keeps the absolute form and its three bytes, so the addresses of the
  // following items stay predictable.
  as.instruction(M::LDA, A::Absolute, AsmExpr::of(missing), OperandPart::Whole, {1, 1, 1}, true);
  as.instruction(M::LDA, A::ZeroPage, AsmExpr::number(4660), OperandPart::Whole, {1, 2, 1}, true);
  as.byte(AsmExpr::number(256), OperandPart::Whole, {1, 3, 1});
  as.word(AsmExpr::number(65536), {1, 4, 1});
  as.branch(M::BNE, AsmExpr::of(missing), {1, 5, 1});
  // The missing label is the subtracted one, and only the low byte is wanted; neither hides the
  // error.
  as.byte(AsmExpr{-1, 0, missing}, OperandPart::Low, {1, 6, 1});
  as.instruction(M::LDA, A::Immediate, AsmExpr::number(300), OperandPart::Whole, {1, 7, 1}, true);
  // Taking the high part of 300 = $012C gives 1, which fits. Only whole values are range-checked,
  // so this eighth item adds no report.
  as.instruction(M::LDA, A::Immediate, AsmExpr::number(300), OperandPart::High, {1, 8, 1}, true);
  EXPECT_FALSE(as.assemble(image));
  const std::vector<std::string> expected = {
      "221 (1) undefined label 'MISSING'",       "223 (2) value 4660 does not fit into a byte",
      "223 (3) value 256 does not fit into a byte", "223 (4) value 65536 does not fit into a word",
      "221 (5) undefined label 'MISSING'",       "221 (6) undefined label 'MISSING'",
      "223 (7) value 300 does not fit into a byte",
  };
  EXPECT_EQ(reports(), expected);
  // Missing or out-of-range values give zero bytes of the right number; the
  // branch takes 0 as its target.
  const Bytes bytes = {0xAD, 0, 0, 0xA5, 0, 0, 0, 0, 0xD0, static_cast<uint8_t>(0 - 0x200A), 0, 0xA9, 0, 0xA9, 0x01};
  EXPECT_EQ(at(0x2000, bytes.size()), bytes);
}

// Reporting is not remembered between calls: two failing calls on the same list raise the error
// count to 2.
TEST_F(AssemblyTest, UndefinedLabelIsReportedByEveryCall) {
  as.org(0x2000, {});
  as.word(AsmExpr::of(as.label("NOPE")), {1, 3, 1});
  MemoryImage second;
  EXPECT_FALSE(as.assemble(image));
  EXPECT_FALSE(as.assemble(second));
  EXPECT_EQ(diags.errors, 2);
}

TEST_F(AssemblyTest, RunAndInitNeedValues) {
  as.org(0x2000, {});
  int32_t start = define("START");
  fill(1);
  // START is known, so the report has to name the subtracted label GONE as the one at fault.
  as.setRunAddress(AsmExpr{start, 0, as.label("GONE")});
  as.setInitAddress(AsmExpr::of(as.label("LATER"), 3));
  EXPECT_FALSE(as.assemble(image));
  const std::vector<std::string> expected = {
      "221 (0) undefined run address label 'GONE'",
      "221 (0) undefined init address label 'LATER'",
  };
  EXPECT_EQ(reports(), expected);
  // An empty list with a run address naming nothing known fails too.
  Diagnostics d;
  d.sink = nullptr;
  Assembler empty(d);
  empty.setRunAddress(AsmExpr::of(empty.label("X")));
  MemoryImage img;
  EXPECT_FALSE(empty.assemble(img));
  // The same assembler succeeds once the address has a value, so an earlier failure does not
  // stick.
  empty.setRunAddress(AsmExpr::number(0x2000));
  EXPECT_TRUE(empty.assemble(img));
}

// The run and init addresses are words, checked as .WORD checks its values:
// -32768 to 65535, the report at the RUN or INI line.
TEST_F(AssemblyTest, RunAndInitAreCheckedAsWords) {
  struct Case {
    int32_t run, init;
    std::vector<std::string> reports;
  };
  const std::vector<Case> cases = {
      {0x123456, 0x2000, {"223 (7) value 1193046 does not fit into a word"}},
      {0x2000, -32769, {"223 (8) value -32769 does not fit into a word"}},
      {65536, 70000,
       {"223 (7) value 65536 does not fit into a word", "223 (8) value 70000 does not fit into a word"}},
      {65535, -1, {}},
  };
  for (const Case& c : cases) {
    // Each case gets its own list, otherwise reports would pile up across cases. reports() reads
    // the fixture's list, so the text is put together again below.
    Diagnostics d;
    d.sink = nullptr;
    Assembler words(d);
    words.org(0x2000, {});
    words.bytes(Bytes(1, 0xEA), {});
    words.setRunAddress(AsmExpr::number(c.run), {1, 7, 1});
    words.setInitAddress(AsmExpr::number(c.init), {1, 8, 1});
    MemoryImage img;
    // Success is expected exactly when the case lists no reports. When both addresses are bad,
    // both are reported, run before init.
    EXPECT_EQ(words.assemble(img), c.reports.empty()) << c.run;
    std::vector<std::string> got;
    for (const Diagnostic& r : d.all)
      got.push_back(std::to_string(r.code) + " (" + std::to_string(r.where.line) + ") " + r.message);
    EXPECT_EQ(got, c.reports) << c.run;
  }
}

TEST_F(AssemblyTest, ExpressionOverflowWrapsInsteadOfFailing) {
  as.org(0x2000, {});
  int32_t here = define("HERE");
  // $2000 + INT32_MAX wraps to $80001FFF, a negative number outside the word range. The error is
  // thus about the range, and the expected value below is computed unsigned to avoid signed
  // overflow in the test.
  as.word(AsmExpr{here, INT32_MAX, -1}, {1, 1, 1});
  as.byte(AsmExpr{-1, INT32_MIN, here}, OperandPart::High, {1, 2, 1});
  as.branch(M::BNE, AsmExpr{here, INT32_MAX, -1}, {1, 3, 1});
  EXPECT_FALSE(as.assemble(image));
  const int32_t wrapped = static_cast<int32_t>(0x7FFFFFFFu + 0x2000u);
  EXPECT_EQ(reports(), std::vector<std::string>{"223 (1) value " + std::to_string(wrapped) + " does not fit into a word"});
  // The branch with the same wrapped target is merely out of reach: it takes the long form and
  // adds no report of its own.
  EXPECT_TRUE(as.items()[4].isLong);
  EXPECT_EQ(as.items()[3].bytes, Bytes{0xE0});  // INT32_MIN - $2000 wraps to $7FFFE000
}

// ---- The page-run step ----

class PageRunTest : public AssemblyTest {
 protected:
  // ORG $20F0, marker n=80, the run (80 bytes after the table label), then
  // `between` bytes and a split point, then the rest.
  void build(int between, bool fenceFirst = false) {
    // From $20F0 an 80-byte run would end at $2140 and cross into the next page, so the step
    // always has something to solve. The fill values $77, $55 and $66 tell run, movable block and
    // remainder apart.
    as.org(0x20F0, {});
    marker(80);
    table = define("TABLE");
    fill(80, 0x77);
    if (fenceFirst) fence();
    if (between > 0) fill(static_cast<size_t>(between), 0x55);
    block = as.label("AFTER");
    as.splitPoint();
    // Defined behind the split point, this label stays after the run when the block in front of
    // the split point is moved.
    as.defineLabel(block, {});
    fill(4, 0x66);
  }
  int32_t table = -1, block = -1;
};

TEST_F(PageRunTest, MovesTheFollowingBlockInFront) {
  // The run fits where its low address byte is at most 256 - 80 = 176 = $B0. From $20F0 that needs
  // a block of 16 bytes to reach $2100 and allows up to 192 to reach $21B0; both limits and a
  // middle size are tried.
  for (int between : {16, 100, 192}) {
    as = Assembler(diags);
    build(between);
    // The image is shared by the rounds, so it is emptied to keep bytes of the previous layout out
    // of the checks.
    image.clear();
    ASSERT_TRUE(as.assemble(image)) << between;
    const uint32_t start = static_cast<uint32_t>(value(table));
    EXPECT_EQ(start, 0x20F0u + static_cast<uint32_t>(between)) << between;
    EXPECT_LE((start & 0xFF) + 80, 256u) << between;
    // The moved block comes first, then marker, run and split point.
    EXPECT_EQ(as.items()[1].kind, AsmItemKind::Bytes);
    EXPECT_EQ(as.items()[1].bytes.size(), static_cast<size_t>(between));
    EXPECT_EQ(as.items()[2].noPageCross, 80);
    EXPECT_EQ(at(0x20F0, 1), Bytes{0x55});
    EXPECT_EQ(at(start, 1), Bytes{0x77});
    EXPECT_EQ(value(block), static_cast<int32_t>(start + 80));
  }
}

TEST_F(PageRunTest, PadsToTheNextPageWhenNoBlockFits) {
  struct Case {
    int between;
    bool fenceFirst;
  };
  // The sizes 0, 15 and 193 fall outside the range of 16 to 192, and 100 would fit but for the
  // fence. The marker then grows by $2100 - $20F0 = 16 bytes itself.
  for (Case c : {Case{0, false}, Case{15, false}, Case{193, false}, Case{100, true}}) {
    as = Assembler(diags);
    build(c.between, c.fenceFirst);
    image.clear();
    ASSERT_TRUE(as.assemble(image));
    EXPECT_EQ(value(table), 0x2100) << c.between;
    EXPECT_EQ(as.items()[1].size, 16u) << c.between;
    EXPECT_EQ(as.items()[1].noPageCross, 80) << c.between;
  }
}

TEST_F(PageRunTest, SearchStopsAtOriginsAndOtherMarkers) {
  // Another marker before the split point ends the search, and an origin
  // there ends it as well.
  for (const bool origin : {false, true}) {
    as = Assembler(diags);
    as.org(0x20F0, {});
    marker(80);
    int32_t t = define("T");
    fill(80);
    // These 20 bytes would be a fitting block and put T at $2104. The expected $2100 therefore
    // shows that the search ended early and padding was used.
    fill(20);
    if (origin)
      as.insertOrg(as.itemCount(), 0x3000);
    else
      marker(1);
    as.splitPoint();
    fill(1);
    as.org(0x4000, {});
    ASSERT_TRUE(as.assemble(image = MemoryImage{})) << origin;
    EXPECT_EQ(value(t), 0x2100) << origin;
  }
}

TEST_F(PageRunTest, BranchesMovedWithTheBlockAreStillWidened) {
  // The block in front of the split point holds a branch out of reach: it
  // is moved in front of the marker, and widened at its new place.
  as.org(0x20F0, {});
  marker(80);
  table = define("TABLE");
  fill(80, 0x77);
  const int32_t far = as.label("FAR");
  branch(M::BNE, far);
  // With the branch short the block is 2 + 14 = 16 bytes, with it long 19. TABLE must land at
  // $20F0 + 19 = $2103, so the final layout has to use the widened size.
  fill(14, 0x55);
  block = as.label("AFTER");
  as.splitPoint();
  as.defineLabel(block, {});
  // Puts FAR beyond the reach of a short branch without storing 300 bytes.
  reserve(300);
  as.defineLabel(far, {});
  fill(1);
  ASSERT_TRUE(as.assemble(image)) << ::testing::PrintToString(reports());
  ASSERT_EQ(as.items()[1].kind, AsmItemKind::Branch);
  EXPECT_TRUE(as.items()[1].isLong);
  const auto target = static_cast<uint16_t>(value(far));
  EXPECT_EQ(at(0x20F0, 5), (Bytes{0xF0, 0x03, 0x4C, static_cast<uint8_t>(target & 0xFF),
                                  static_cast<uint8_t>(target >> 8)}));
  EXPECT_EQ(value(table), 0x2103);
}

TEST_F(PageRunTest, MarkerThatFitsStaysPut) {
  as.org(0x2010, {});
  // $10 + 240 = 256, so the run's last byte is $20FF and no page is crossed. The marker stays
  // empty and in place even though a block and a split point are available behind it.
  marker(240);
  int32_t t = define("T");
  fill(240);
  fill(10);
  as.splitPoint();
  ASSERT_TRUE(as.assemble(image));
  EXPECT_EQ(value(t), 0x2010);
  EXPECT_EQ(as.items()[1].noPageCross, 240);
  EXPECT_EQ(as.items()[1].size, 0u);
}

}  // namespace
}  // namespace kvl
