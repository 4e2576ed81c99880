/*
 * Tests the assembler's append phase and value lookups: a test registers labels, appends items,
 * then reads back the labels, items, diagnostics or computed values. A label id comes from label()
 * or newLabel(), and a later definition gives that id an address or an expression. Expressions are
 * evaluated when asked for, while the addressing mode of an instruction is settled when it is
 * appended, so the order of calls in a test is part of what it checks. Errors don't stop the
 * assembler; they collect in the shared Diagnostics object and are compared as text. The last test
 * covers the separate 64 KiB memory image.
 */
#include "asm/assembler.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace kvl {
namespace {

using M = Mnemonic;
using A = AddressMode;

class AssemblerTest : public ::testing::Test {
 protected:
  // The tests read diagnostics from diags.all, so no sink is attached.
  AssemblerTest() { diags.sink = nullptr; }

  // Every diagnostic as "<severity> <code> (<file>,<line>,<column>) <text>".
  std::vector<std::string> reports() const {
    // Comparing the whole list checks order, place and text together, and also that nothing
    // further was reported. In the expected strings severity 2 is an error and 0 is the note that
    // follows it.
    std::vector<std::string> out;
    for (const Diagnostic& d : diags.all) {
      out.push_back(std::to_string(static_cast<int>(d.severity)) + " " + std::to_string(d.code) + " (" +
                    std::to_string(d.where.file) + "," + std::to_string(d.where.line) + "," +
                    std::to_string(d.where.column) + ") " + d.message);
    }
    return out;
  }
  // Needs at least one item, since back() on an empty list is undefined. It looks the item up anew
  // at each call, so after another append it gives the new one.
  const AsmItem& last() const { return as.items().back(); }

  // Must stay declared before the assembler: members are constructed in declaration order, and the
  // assembler is constructed from this object and reports into it.
  Diagnostics diags;
  Assembler as{diags};
};

TEST_F(AssemblerTest, LabelIndexIgnoresCaseOfLongNames) {
  // 103 characters, so the comparison has to go well beyond the first few words of the name.
  const std::string name = "rt_" + std::string(100, 'x');
  std::string upper = name;
  // Changes the x's and leaves "rt_" in lower case, so the two spellings differ in part of the
  // name and agree in the rest.
  for (char& c : upper) c = static_cast<char>(c == 'x' ? 'X' : c);
  int32_t id = as.label(name);
  EXPECT_EQ(as.label(upper), id);
  EXPECT_EQ(as.findLabel(upper), id);
  // The old name is a prefix of this one; the extra letter at the end must be enough to make
  // another label.
  EXPECT_NE(as.label(name + "y"), id);
  EXPECT_EQ(as.labels()[id].name, name);
}

// Names of every length up to three words: the case of any letter, in any
// word or in the overlapping last one, leaves the label found, and any other
// letter in its place names another label.
TEST_F(AssemblerTest, LabelIndexFoldsCaseAtEveryPlaceOfEveryLength) {
  // 24 characters are three 8-byte words. Lengths that aren't a multiple of 8 are where a last
  // word would overlap the one before it.
  for (size_t length = 1; length <= 24; ++length) {
    std::string name;
    // 7 and 26 have no common factor, so the 24 letters of the longest name all differ: a, h, o,
    // v, c, j and so on. A letter compared at the wrong place therefore can't match by chance.
    for (size_t i = 0; i < length; ++i) name += static_cast<char>('a' + (i * 7) % 26);
    const int32_t id = as.label(name);
    for (size_t i = 0; i < length; ++i) {
      std::string upper = name;
      upper[i] = toUpper(upper[i]);
      EXPECT_EQ(as.findLabel(upper), id) << upper;
      std::string other = name;
      // The step must stay within the lower-case letters, so z, which has no successor, becomes y.
      // Without that, z + 1 would be '{', which is not a letter.
      other[i] = other[i] == 'z' ? 'y' : static_cast<char>(other[i] + 1);
      // label() adds the altered name, so the table grows during the loop, to 324 labels at the
      // end: 24 names and 300 variants.
      EXPECT_NE(as.label(other), id) << other;
    }
  }
}

TEST_F(AssemblerTest, LabelIndexFindsEveryLabelAsItGrows) {
  std::vector<int32_t> ids;
  // All labels are created before the first lookup, so the second loop checks that ids handed out
  // early are still right after the index has grown.
  for (int i = 0; i < 5000; ++i) ids.push_back(as.label("Loop_" + std::to_string(i)));
  for (int i = 0; i < 5000; ++i) {
    // label() creates a name it doesn't find, so a missed match would show up here as a new id and
    // below as a count above 5000. ASSERT stops at the first mismatch instead of printing
    // thousands.
    ASSERT_EQ(as.label("LOOP_" + std::to_string(i)), ids[i]) << i;
    ASSERT_EQ(as.findLabel("loop_" + std::to_string(i)), ids[i]) << i;
  }
  EXPECT_FALSE(as.findLabel("loop_5000").has_value());
  EXPECT_EQ(as.labels().size(), 5000u);
}

TEST_F(AssemblerTest, LabelIndexIgnoresCaseAndKeepsFirstSpelling) {
  int32_t foo = as.label("foo");
  EXPECT_EQ(as.label("FOO"), foo);
  EXPECT_EQ(as.label("Foo"), foo);
  EXPECT_EQ(as.labels()[foo].name, "foo");
  // Asking for a label registers its name but doesn't define it.
  EXPECT_EQ(as.labels()[foo].kind, AsmLabelKind::Undefined);
  EXPECT_EQ(as.findLabel("fOO"), foo);
  EXPECT_FALSE(as.findLabel("bar").has_value());
  EXPECT_EQ(as.labels().size(), 1u);  // findLabel never creates one
  // Only ASCII letters fold: other bytes must match exactly.
  int32_t other = as.label("\xE4x");
  // 0xE4 and 0xC4 differ by 0x20, just as 'a' and 'A' do. Folding by that bit without checking for
  // a letter would merge the two names, because x and X do fold.
  EXPECT_NE(as.label("\xC4X"), other);
}

TEST_F(AssemblerTest, NewLabelsAreNamedByIdAndStayOutOfTheIndex) {
  // Takes ids 0 to 3, so the next two labels get ids 4 and 5, and those numbers appear in their
  // generated names.
  for (int i = 0; i < 4; ++i) as.label(std::string(1, 'L').append(std::to_string(i)));
  EXPECT_EQ(as.newLabel(""), 4);
  EXPECT_EQ(as.newLabel(""), 5);
  EXPECT_EQ(as.labels()[4].name, "__L4");
  EXPECT_EQ(as.labels()[5].name, "__L5");
  // newLabel() bypasses the name index. A later label() with the same text therefore finds nothing
  // and creates a second label, so the two can share a name without sharing an id.
  int32_t priv = as.newLabel("var_X");
  EXPECT_FALSE(as.findLabel("var_X").has_value());
  int32_t pub = as.label("var_X");
  EXPECT_NE(pub, priv);
  EXPECT_FALSE(as.findLabel("__L4").has_value());
}

// Defining a label, defining an equate and claiming a label share one check: whichever comes
// second is refused, with an error at the new place and a note at the first.
TEST_F(AssemblerTest, DoubleDefinitionReportsBothPlaces) {
  as.org(0x2000, {});
  int32_t x = as.label("Start");
  as.defineLabel(x, {1, 3, 1});
  // Moves the address on to 0x2003, so a second definition that took effect would change the
  // label's value from 0x2000.
  as.bytes({1, 2, 3}, {1, 4, 1});
  as.defineLabel(x, {1, 9, 2});
  as.defineEquate(x, AsmExpr::number(7), {1, 10, 5});
  EXPECT_FALSE(as.claimLabel(x, {1, 11, 1}));
  // Six diagnostics but three errors: notes are not counted.
  ASSERT_EQ(diags.errors, 3);
  const std::vector<std::string> expected = {
      "2 222 (1,9,2) label 'Start' is defined twice",  "0 211 (1,3,1) previous definition of 'Start'",
      "2 222 (1,10,5) label 'Start' is defined twice", "0 211 (1,3,1) previous definition of 'Start'",
      "2 222 (1,11,1) label 'Start' is defined twice", "0 211 (1,3,1) previous definition of 'Start'",
  };
  EXPECT_EQ(reports(), expected);
  // The first definition stays: one Label item, the first value.
  EXPECT_EQ(as.labels()[x].kind, AsmLabelKind::Address);
  EXPECT_EQ(as.labels()[x].value, 0x2000);
  // The Org, the Label and the Bytes; the refused calls append nothing.
  EXPECT_EQ(as.items().size(), 3u);
}

TEST_F(AssemblerTest, DefinitionWithoutPlaceGivesNoNote) {
  int32_t e = as.label("E");
  // An empty position means the place is unknown. The later error then comes without a "previous
  // definition" note, which would have nowhere to point.
  as.defineEquate(e, AsmExpr::number(1), {});
  as.defineEquate(e, AsmExpr::number(2), {1, 2, 3});
  EXPECT_EQ(reports(), std::vector<std::string>{"2 222 (1,2,3) label 'E' is defined twice"});
  EXPECT_EQ(as.labelValue(e), 1);
}

// A claim reserves the label, so that a later definition elsewhere counts as a duplicate, but it
// appends no item and leaves the kind for the real definition to set.
TEST_F(AssemblerTest, ClaimRecordsThePlaceButNotTheKind) {
  int32_t pm = as.newLabel("kvl_pm");
  EXPECT_TRUE(as.claimLabel(pm, {1, 5, 1}));
  EXPECT_EQ(as.labels()[pm].kind, AsmLabelKind::Undefined);
  EXPECT_EQ(as.labels()[pm].definedAt.line, 5);
  EXPECT_TRUE(as.items().empty());
  EXPECT_EQ(diags.errors, 0);
}

// The block becomes one Reserve item that carries the label itself, so no separate Label item is
// appended. The item's operand holds the block size, which is also what itemSize() returns for a
// Reserve.
TEST_F(AssemblerTest, AlignedBlockIsDefinedOnce) {
  int32_t pm = as.newLabel("kvl_pm");
  EXPECT_TRUE(as.defineAlignedBlock(pm, 0x400, 0x400, 0x180, {1, 5, 1}));
  EXPECT_EQ(as.labels()[pm].kind, AsmLabelKind::Address);
  ASSERT_EQ(as.items().size(), 1u);
  EXPECT_EQ(last().kind, AsmItemKind::Reserve);
  EXPECT_EQ(last().label, pm);
  EXPECT_EQ(last().operand, AsmExpr::number(0x400));
  EXPECT_EQ(last().align, 0x400);
  EXPECT_EQ(last().alignOffset, 0x180);
  // A second block for the same label is refused and appends nothing.
  EXPECT_FALSE(as.defineAlignedBlock(pm, 0x800, 0x800, 0, {1, 6, 1}));
  EXPECT_EQ(as.items().size(), 1u);
  EXPECT_EQ(reports(), (std::vector<std::string>{"2 222 (1,6,1) label 'kvl_pm' is defined twice",
                                                 "0 211 (1,5,1) previous definition of 'kvl_pm'"}));
}

TEST_F(AssemblerTest, RedefinedEquateKeepsItsPlace) {
  // The layout fixes the value of an equate the code defined ahead: no
  // error, and where it was defined is still known.
  int32_t top = as.label("top");
  // "heap" is never defined here, so "top" has no value until it is redefined.
  as.defineEquate(top, AsmExpr::of(as.label("heap")), {1, 2, 3});
  as.redefineEquate(top, AsmExpr::number(0x9C00));
  EXPECT_EQ(as.labelValue(top), 0x9C00);
  EXPECT_EQ(as.labels()[top].definedAt.line, 2);
  EXPECT_EQ(diags.errors, 0);
}

TEST_F(AssemblerTest, EquatesFollowChainsUpToTheDepthBound) {
  // E0 = 5, E1 = E0 + 1, ... : 33 equates resolve, the 34th does not.
  std::vector<int32_t> chain;
  chain.push_back(as.label("E0"));
  as.defineEquate(chain[0], AsmExpr::number(5), {});
  for (int i = 1; i <= 33; ++i) {
    chain.push_back(as.label(std::string(1, 'E').append(std::to_string(i))));
    as.defineEquate(chain[i], AsmExpr::of(chain[i - 1], 1), {});
  }
  // En is 5 + n, so E32 is 37. Reaching E0 from E32 takes 33 equates, counting both ends, which is
  // the last depth that resolves.
  EXPECT_EQ(as.labelValue(chain[32]), 37);
  EXPECT_FALSE(as.labelValue(chain[33]).has_value());
  // The second argument is the depth already used up; starting deeper can't rescue a chain that is
  // too long from depth 0.
  EXPECT_EQ(as.labelValue(chain[33], 1), std::nullopt);
  // Ids outside the label table give no value instead of reading past it: -1 is below it, and 1000
  // is above the last id, 33.
  EXPECT_FALSE(as.labelValue(-1).has_value());
  EXPECT_FALSE(as.labelValue(1000).has_value());
}

TEST_F(AssemblerTest, ChainsEndingAtAnAddressLabelKeepTheDepthBound) {
  // A = $2000 (an address label), F1 = A + 1, ... : the same 33 levels.
  as.org(0x2000, {});
  std::vector<int32_t> chain{as.label("A")};
  as.defineLabel(chain[0], {});
  for (int i = 1; i <= 33; ++i) {
    chain.push_back(as.label(std::string(1, 'F').append(std::to_string(i))));
    as.defineEquate(chain[i], AsmExpr::of(chain[i - 1], 1), {});
  }
  // Fn is 0x2000 + n, so F32 is 0x2020. A is read at depth 32, the last one allowed; from F33 it
  // would be read at depth 33.
  EXPECT_EQ(as.labelValue(chain[32]), 0x2020);
  EXPECT_FALSE(as.labelValue(chain[33]).has_value());
  // Entering directly at depth 32 or 33 shows the same limit without the chain. A shortcut for
  // address labels must not skip the depth check.
  EXPECT_EQ(as.expressionValue(AsmExpr::of(chain[0], 5), 32), 0x2005);
  EXPECT_FALSE(as.expressionValue(AsmExpr::of(chain[0], 5), 33).has_value());
  // An address label plus a constant wraps at 32 bits as well.
  EXPECT_EQ(as.expressionValue(AsmExpr::of(chain[0], INT32_MAX)), INT32_MIN + 0x1FFF);
  // Without a value (defined but not placed yet) it has none.
  int32_t later = as.label("LATER");
  // A branch may take 2 or 5 bytes, so the address after it isn't known yet, and the label defined
  // next has no value.
  as.branch(M::BNE, AsmExpr::of(later), {});
  as.defineLabel(later, {});
  EXPECT_FALSE(as.expressionValue(AsmExpr::of(later, 1)).has_value());
}

TEST_F(AssemblerTest, CircularEquateHasNoValue) {
  int32_t a = as.label("A"), b = as.label("B");
  // A = B + 1 and B = A never reach a number. Both lookups have to end without a value instead of
  // recursing for ever.
  as.defineEquate(a, AsmExpr::of(b, 1), {});
  as.defineEquate(b, AsmExpr::of(a), {});
  EXPECT_FALSE(as.labelValue(a).has_value());
  EXPECT_FALSE(as.labelValue(b).has_value());
  // A difference of two equates, and a subtracted label without a value.
  int32_t c = as.label("C"), d = as.label("D"), diff = as.label("DIFF");
  as.defineEquate(c, AsmExpr::number(100), {});
  as.defineEquate(d, AsmExpr::number(30), {});
  // The fields are added label, constant and subtracted label: 100 + 2 - 30 = 72.
  as.defineEquate(diff, AsmExpr{c, 2, d}, {});
  EXPECT_EQ(as.labelValue(diff), 72);
  int32_t u = as.label("U");
  EXPECT_FALSE(as.expressionValue(AsmExpr{c, 0, u}).has_value());
  EXPECT_EQ(as.expressionValue(AsmExpr::number(-5)), -5);
  // Equate results are not cut to 16 bits.
  int32_t big = as.label("BIG");
  as.defineEquate(big, AsmExpr::number(0x123456), {});
  EXPECT_EQ(as.labelValue(big), 0x123456);
}

// Results wrap modulo 2^32. Signed overflow is undefined in C++, so plain int32_t addition in the
// evaluator would not guarantee these values.
TEST_F(AssemblerTest, ExpressionArithmeticWrapsAt32Bits) {
  int32_t max = as.label("MAX"), min = as.label("MIN"), sum = as.label("SUM"), wide = as.label("WIDE");
  as.defineEquate(max, AsmExpr::number(INT32_MAX), {});
  as.defineEquate(min, AsmExpr::number(INT32_MIN), {});
  as.defineEquate(sum, AsmExpr{max, INT32_MAX, min}, {});  // MAX + MAX - MIN
  as.defineEquate(wide, AsmExpr{sum, INT32_MIN, max}, {});
  EXPECT_EQ(as.labelValue(sum), INT32_MAX - 1);  // 3 * 2^31 - 2, wrapped
  EXPECT_EQ(as.labelValue(wide), INT32_MAX);     // -2^31 - 1, wrapped
  // -1 in a label field means no label, so this is MAX + 1 and the next is MIN - MAX, which is
  // -2^32 + 1 and wraps to 1.
  EXPECT_EQ(as.expressionValue(AsmExpr{max, 1, -1}), INT32_MIN);
  EXPECT_EQ(as.expressionValue(AsmExpr{-1, INT32_MIN, max}), 1);
}

// A label gets its value at definition time only while the address is certain: after an origin,
// and with no item of open size in between.
TEST_F(AssemblerTest, EarlyValuesAfterAnOrigin) {
  int32_t before = as.label("BEFORE");
  as.defineLabel(before, {});
  EXPECT_FALSE(as.labels()[before].hasValue);  // no origin yet
  as.org(0x2000, {});
  int32_t start = as.label("START");
  as.defineLabel(start, {});
  EXPECT_TRUE(as.labels()[start].hasValue);
  EXPECT_EQ(as.labels()[start].value, 0x2000);
  as.instruction(M::LDA, A::Immediate, AsmExpr::number(1), OperandPart::Whole, {}, true);
  as.bytes({1, 2, 3}, {});
  as.word(AsmExpr::number(0), {});
  int32_t next = as.label("NEXT");
  as.defineLabel(next, {});
  // 2 bytes for LDA immediate, 3 data bytes and 2 for the word: 0x2000 + 7.
  EXPECT_EQ(as.labels()[next].value, 0x2007);
  as.branch(M::BNE, AsmExpr::of(start), {});
  int32_t after = as.label("AFTER");
  as.defineLabel(after, {});
  // The branch may still become long, so the address is no longer exact. The next org() makes it
  // exact again.
  EXPECT_FALSE(as.labels()[after].hasValue);
  as.org(0x3000, {});
  int32_t again = as.label("AGAIN");
  as.defineLabel(again, {});
  EXPECT_EQ(as.labels()[again].value, 0x3000);
  EXPECT_EQ(as.appendState().address, 0x3000u);
  EXPECT_TRUE(as.appendState().originKnown);
  EXPECT_TRUE(as.appendState().addressExact);
}

TEST_F(AssemblerTest, ZeroPageChoiceIsMadeWhenAppended) {
  int32_t zp = as.label("ZP"), fwd = as.label("FWD"), neg = as.label("NEG");
  as.defineEquate(zp, AsmExpr::number(0x80), {});
  as.defineEquate(neg, AsmExpr::number(-1), {});
  struct Case {
    M m;
    A mode;
    AsmExpr operand;
    bool allowed;
    A expected;
  };
  // The zero-page form needs three things: the caller allows it, the value is known now and lies
  // in 0 to 255, and the instruction has such a form. So FWD and -1 stay absolute, 255 shortens
  // and 256 doesn't. With Y indexing LDX shortens and LDA doesn't, and JMP has no zero-page form
  // at all.
  const Case cases[] = {
      {M::LDA, A::Absolute, AsmExpr::of(zp), true, A::ZeroPage},
      {M::LDA, A::Absolute, AsmExpr::of(zp), false, A::Absolute},
      {M::LDA, A::Absolute, AsmExpr::of(fwd), true, A::Absolute},
      {M::LDA, A::Absolute, AsmExpr::of(neg), true, A::Absolute},
      {M::LDA, A::Absolute, AsmExpr::number(255), true, A::ZeroPage},
      {M::LDA, A::Absolute, AsmExpr::number(256), true, A::Absolute},
      {M::LDA, A::AbsoluteX, AsmExpr::of(zp, 1), true, A::ZeroPageX},
      {M::LDA, A::AbsoluteY, AsmExpr::of(zp), true, A::AbsoluteY},
      {M::LDX, A::AbsoluteY, AsmExpr::of(zp), true, A::ZeroPageY},
      {M::JMP, A::Absolute, AsmExpr::of(zp), true, A::Absolute},
      {M::BIT, A::Absolute, AsmExpr::of(zp), true, A::ZeroPage},
      {M::STY, A::AbsoluteX, AsmExpr::of(zp), true, A::ZeroPageX},
  };
  for (const Case& c : cases) {
    as.instruction(c.m, c.mode, c.operand, OperandPart::Whole, {}, c.allowed);
    EXPECT_EQ(last().kind, AsmItemKind::Instruction);
    EXPECT_EQ(last().mode, c.expected) << mnemonicNames[static_cast<int>(c.m)];
  }
  // Defining the forward label later does not revisit the choice.
  as.defineEquate(fwd, AsmExpr::number(1), {});
  // Item 2 is the LDA of FWD. Its value 1 would fit zero page now, but changing the mode would
  // shrink the instruction and move everything after it.
  EXPECT_EQ(as.items()[2].mode, A::Absolute);
  EXPECT_EQ(diags.errors, 0);
}

// An unsupported mode drops the instruction, while a misplaced '<' or '>' is reported and then
// ignored, so the third call still appends an item.
TEST_F(AssemblerTest, ModesTheInstructionLacks) {
  as.instruction(M::STA, A::Immediate, AsmExpr::number(1), OperandPart::Whole, {1, 2, 9}, true);
  as.instruction(M::JMP, A::ZeroPage, AsmExpr::number(0x12), OperandPart::Whole, {1, 3, 9}, true);
  as.instruction(M::LDA, A::Absolute, AsmExpr::number(5), OperandPart::Low, {1, 4, 9}, true);
  const std::vector<std::string> expected = {
      "2 224 (1,2,9) STA does not support this addressing mode",
      "2 224 (1,3,9) JMP does not support this addressing mode",
      "2 224 (1,4,9) '<' and '>' can only be used with immediate operands",
  };
  EXPECT_EQ(reports(), expected);
  ASSERT_EQ(as.items().size(), 1u);  // only the LDA, as Whole (and zero page)
  EXPECT_EQ(last().part, OperandPart::Whole);
  EXPECT_EQ(last().mode, A::ZeroPage);
}

TEST_F(AssemblerTest, RelativeModeAndBranch) {
  int32_t target = as.label("T");
  // JMP is not a conditional branch, so relative mode is turned into absolute and the High part is
  // dropped without an error.
  as.instruction(M::JMP, A::Relative, AsmExpr::of(target), OperandPart::High, {}, false);
  EXPECT_EQ(last().kind, AsmItemKind::Instruction);
  EXPECT_EQ(last().mode, A::Absolute);
  EXPECT_EQ(last().part, OperandPart::Whole);
  as.instruction(M::BNE, A::Relative, AsmExpr::of(target), OperandPart::Low, {1, 1, 1}, true);
  EXPECT_EQ(last().kind, AsmItemKind::Branch);
  EXPECT_EQ(last().mode, A::Relative);
  // Branches start out short.
  EXPECT_FALSE(last().isLong);
  // branch() also accepts instructions that aren't conditional branches and appends them as
  // ordinary absolute ones.
  as.branch(M::JSR, AsmExpr::number(0x20), {});
  EXPECT_EQ(last().kind, AsmItemKind::Instruction);
  EXPECT_EQ(last().mode, A::Absolute);  // JSR has no zero-page form
  as.branch(M::BCC, AsmExpr::of(target), {});
  EXPECT_EQ(last().kind, AsmItemKind::Branch);
  EXPECT_EQ(last().mnemonic, M::BCC);
  EXPECT_EQ(diags.errors, 0);
}

TEST_F(AssemblerTest, DataCommentsAndSplitPoints) {
  // Empty data appends no item at all.
  as.bytes({}, {});
  EXPECT_TRUE(as.items().empty());
  // The item keeps the full expression and the chosen part side by side; the high byte isn't cut
  // out at this point.
  as.byte(AsmExpr::number(0x1234), OperandPart::High, {1, 1, 1});
  EXPECT_EQ(last().kind, AsmItemKind::Byte);
  EXPECT_EQ(last().part, OperandPart::High);
  as.word(AsmExpr::number(1), {});
  as.comment("hello");
  EXPECT_EQ(last().text, "hello");
  EXPECT_FALSE(last().splitPoint);
  as.splitPoint();
  EXPECT_TRUE(last().splitPoint);
  EXPECT_TRUE(last().text.empty());
  as.bytes({9, 8}, {});
  as.splitPoint();
  EXPECT_EQ(as.itemCount(), 6u);
  // The items are Byte, Word, comment, split point, Bytes, split point, so the marks are at
  // indexes 3 and 5.
  EXPECT_EQ(as.splitPoints(), (std::vector<size_t>{3, 5}));
  // The Org goes in before index 3, which moves the split points to 4 and 6. Indexes taken before
  // an insertion are therefore stale for later positions.
  as.insertOrg(3, 0x4000);
  EXPECT_EQ(as.items()[3].kind, AsmItemKind::Org);
  EXPECT_EQ(as.items()[3].orgAddress, 0x4000);
  EXPECT_FALSE(as.appendState().originKnown);  // the append state is not touched
  // An index past the end appends, so the split points before it stay where they are.
  as.insertOrg(100, 0x5000);
  EXPECT_EQ(last().kind, AsmItemKind::Org);
  EXPECT_EQ(as.splitPoints(), (std::vector<size_t>{4, 6}));
}

TEST_F(AssemblerTest, ItemSizes) {
  AsmItem item;
  struct Case {
    AsmItemKind kind;
    A mode;
    bool isLong;
    int expected;
  };
  const Case cases[] = {
      {AsmItemKind::Instruction, A::Implied, false, 1}, {AsmItemKind::Instruction, A::IndirectX, false, 2},
      {AsmItemKind::Instruction, A::Indirect, false, 3}, {AsmItemKind::Branch, A::Relative, false, 2},
      {AsmItemKind::Branch, A::Relative, true, 5},       {AsmItemKind::Byte, A::Implied, false, 1},
      {AsmItemKind::Word, A::Implied, false, 2},         {AsmItemKind::Org, A::Implied, false, 0},
      {AsmItemKind::Label, A::Implied, false, 0},        {AsmItemKind::Comment, A::Implied, false, 0},
  };
  for (const Case& c : cases) {
    item.kind = c.kind;
    item.mode = c.mode;
    item.isLong = c.isLong;
    // The kind decides which fields count: mode matters for an Instruction and isLong for a
    // Branch, while Org, Label and Comment take no space.
    EXPECT_EQ(Assembler::itemSize(item), c.expected);
  }
  item.kind = AsmItemKind::Bytes;
  item.bytes = {1, 2, 3, 4};
  EXPECT_EQ(Assembler::itemSize(item), 4);
  // The item still holds the four bytes from above, but a Reserve takes its size from the operand.
  item.kind = AsmItemKind::Reserve;
  item.operand = AsmExpr::number(300);
  EXPECT_EQ(Assembler::itemSize(item), 300);
}

TEST_F(AssemblerTest, CheckRangeLimits) {
  AsmItem item;
  item.pos = {1, 7, 3};
  struct Case {
    int32_t value;
    int width;
    std::optional<uint16_t> expected;
  };
  // Both signed and unsigned readings are accepted: -128 to 255 for a byte and -32768 to 65535 for
  // a word. Negative values come back in two's complement, so -128 gives 0x80 and -1 as a word
  // gives 0xFFFF.
  const Case cases[] = {
      {-128, 1, 0x80},        {255, 1, 0xFF},         {0, 1, 0},           {-129, 1, std::nullopt},
      {256, 1, std::nullopt}, {-1, 2, 0xFFFF},        {65535, 2, 0xFFFF},  {-32768, 2, 0x8000},
      {65536, 2, std::nullopt}, {-32769, 2, std::nullopt}, {INT32_MIN, 2, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(as.checkRange(item, c.value, c.width), c.expected) << c.value;
  const std::vector<std::string> expected = {
      "2 223 (1,7,3) value -129 does not fit into a byte",
      "2 223 (1,7,3) value 256 does not fit into a byte",
      "2 223 (1,7,3) value 65536 does not fit into a word",
      "2 223 (1,7,3) value -32769 does not fit into a word",
      "2 223 (1,7,3) value -2147483648 does not fit into a word",
  };
  EXPECT_EQ(reports(), expected);
}

TEST_F(AssemblerTest, OperandValueNamesTheLabelWithoutValue) {
  int32_t known = as.label("KNOWN"), plus = as.label("PLUS"), minus = as.label("MINUS");
  as.defineEquate(known, AsmExpr::number(10), {});
  AsmItem item;
  item.pos = {2, 4, 6};
  // Neither label has a value, yet one error is reported: the added label is checked first and
  // ends the evaluation.
  item.operand = AsmExpr{plus, 0, minus};
  EXPECT_FALSE(as.operandValue(item).has_value());
  item.operand = AsmExpr{known, 0, minus};
  EXPECT_FALSE(as.operandValue(item).has_value());
  item.operand = AsmExpr{known, 5, known};
  // 10 + 5 - 10: the same label on both sides cancels out, leaving the constant.
  EXPECT_EQ(as.operandValue(item), 5);
  const std::vector<std::string> expected = {
      "2 221 (2,4,6) undefined label 'PLUS'",
      "2 221 (2,4,6) undefined label 'MINUS'",
  };
  EXPECT_EQ(reports(), expected);
}

// The run and init addresses are stored as expressions and evaluated at each query, so they may
// name a label that is defined later.
TEST_F(AssemblerTest, RunAndInitAddresses) {
  EXPECT_FALSE(as.initAddress().has_value());
  EXPECT_FALSE(as.runAddress().has_value());
  int32_t l = as.label("L");
  as.setRunAddress(AsmExpr::of(l, 2));
  as.setInitAddress(AsmExpr::number(0x12345));
  EXPECT_TRUE(as.runExpression().has_value());
  // The expression is set, but L has no value yet, so there is no address.
  EXPECT_FALSE(as.runAddress().has_value());
  EXPECT_EQ(as.initAddress(), 0x2345);  // cut to 16 bits
  as.defineEquate(l, AsmExpr::number(0x3000), {});
  EXPECT_EQ(as.runAddress(), 0x3002);
}

TEST_F(AssemblerTest, FirstCodePosition) {
  as.org(0x2000, {1, 1, 1});
  as.byte(AsmExpr::number(0), OperandPart::Whole, {1, 2, 1});
  as.instruction(M::NOP, A::Implied, {}, OperandPart::Whole, {1, 3, 1}, true);
  as.branch(M::BNE, AsmExpr::number(0x2000), {1, 4, 1});
  // The search starts at the given index, that item included, and passes over Org and data: from 0
  // it reaches the NOP at index 2, and from 3 the branch itself.
  EXPECT_EQ(as.firstCodePosition(0)->line, 3);
  EXPECT_EQ(as.firstCodePosition(3)->line, 4);
  // 4 is the item count and 99 lies beyond it; both give no position instead of an invalid access.
  EXPECT_FALSE(as.firstCodePosition(4).has_value());
  EXPECT_FALSE(as.firstCodePosition(99).has_value());
}

TEST(MemoryImage, StartsZeroedAndClears) {
  MemoryImage image;
  ASSERT_EQ(image.bytes.size(), 65536u);
  // One bit per address: 1024 words of 64 bits cover all 65536 bytes.
  ASSERT_EQ(image.used.size(), 1024u);
  EXPECT_FALSE(image.isUsed(0x1234));
  // 0x1234 is 4660, which is bit 52 of word 72. The 1 has to be 64 bits wide, since shifting a
  // 32-bit int by 52 is undefined.
  image.used[0x1234 / 64] |= uint64_t{1} << (0x1234 % 64);
  image.bytes[0x1234] = 7;
  EXPECT_TRUE(image.isUsed(0x1234));
  EXPECT_FALSE(image.isUsed(0x1235));
  // Has to reset both the used bits and the bytes, as the two are stored separately.
  image.clear();
  EXPECT_FALSE(image.isUsed(0x1234));
  EXPECT_EQ(image.bytes[0x1234], 0);
}

}  // namespace
}  // namespace kvl
