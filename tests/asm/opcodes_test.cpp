/*
 * Checks the 6502 opcode table against the regularities of the instruction set rather than against
 * a second copy of the whole table. Each row belongs to a mnemonic and each column to an address
 * mode, with -1 where the pair has no opcode. Two tests rebuild opcodes from their bit fields, one
 * lists what falls outside those patterns, and others check totals, so that a wrong entry tends to
 * fail in more than one place. The last tests cover the lookups beside the table: names to
 * mnemonics, instruction lengths and opposite branches.
 */
#include "asm/opcodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kvl {
namespace {

using M = Mnemonic;
using A = AddressMode;

// Both enums serve directly as array indexes without a range check, so the enumerators must stay
// in the order of the table's rows and columns.
int op(M m, A a) { return opcodeTable[static_cast<int>(m)][static_cast<int>(a)]; }

TEST(OpcodeTable, HoldsExactly151DistinctOpcodes) {
  int count = 0;
  std::set<int> seen;
  for (const auto& row : opcodeTable) {
    for (int32_t entry : row) {
      if (entry == -1) continue;
      ++count;
      EXPECT_GE(entry, 0);
      EXPECT_LE(entry, 255);
      // insert() reports false in its second member when the opcode was already there. The total
      // alone would miss one opcode entered twice in place of another.
      EXPECT_TRUE(seen.insert(entry).second) << "opcode $" << std::hex << entry << " appears twice";
    }
  }
  // The tests below account for all of them: 63 in group one, 36 in group two and 52 in the list
  // of remaining instructions.
  EXPECT_EQ(count, 151);
}

// The eight arithmetic/load/store mnemonics share one regular encoding:
// aaa bbb 01, where bbb picks the mode.
TEST(OpcodeTable, GroupOneFollowsTheRegularEncoding) {
  const M group[8] = {M::ORA, M::AND, M::EOR, M::ADC, M::STA, M::LDA, M::CMP, M::SBC};
  const A modes[8] = {A::IndirectX, A::ZeroPage, A::Immediate, A::Absolute,
                      A::IndirectY, A::ZeroPageX, A::AbsoluteY, A::AbsoluteX};
  for (int aaa = 0; aaa < 8; ++aaa) {
    for (int bbb = 0; bbb < 8; ++bbb) {
      // LDA is aaa 5 and Absolute is bbb 3, which gives 160 + 12 + 1 = 173, or $AD. The order of
      // both arrays is therefore part of the check.
      int expected = (aaa << 5) | (bbb << 2) | 1;
      // The pattern would give $89 here, but a store has no immediate form.
      if (group[aaa] == M::STA && modes[bbb] == A::Immediate) expected = -1;
      EXPECT_EQ(op(group[aaa], modes[bbb]), expected)
          << mnemonicNames[static_cast<int>(group[aaa])] << " mode " << bbb;
    }
    for (A other : {A::Implied, A::Accumulator, A::ZeroPageY, A::Indirect, A::Relative}) {
      EXPECT_EQ(op(group[aaa], other), -1);
    }
  }
}

// Shifts, rotates, increments and the X register loads/stores: aaa bbb 10.
TEST(OpcodeTable, GroupTwoFollowsTheRegularEncoding) {
  struct Case {
    M m;
    int aaa;
  };
  // The two placeholders keep each array index equal to its bbb value; the loops below skip 4 and
  // 6.
  const A modes[8] = {A::Immediate, A::ZeroPage, A::Accumulator, A::Absolute,
                      A::Implied /*unused*/, A::ZeroPageX, A::Implied /*unused*/, A::AbsoluteX};
  for (Case c : {Case{M::ASL, 0}, Case{M::ROL, 1}, Case{M::LSR, 2}, Case{M::ROR, 3}}) {
    for (int bbb : {1, 2, 3, 5, 7}) EXPECT_EQ(op(c.m, modes[bbb]), (c.aaa << 5) | (bbb << 2) | 2);
    EXPECT_EQ(op(c.m, A::Immediate), -1);
    EXPECT_EQ(op(c.m, A::Implied), -1);
  }
  for (Case c : {Case{M::DEC, 6}, Case{M::INC, 7}}) {
    // bbb 2 is left out because it would give $CA and $EA, which belong to DEX and NOP.
    for (int bbb : {1, 3, 5, 7}) EXPECT_EQ(op(c.m, modes[bbb]), (c.aaa << 5) | (bbb << 2) | 2);
    EXPECT_EQ(op(c.m, A::Accumulator), -1);
  }
  // The X register instructions index with Y instead of X.
  EXPECT_EQ(op(M::LDX, A::Immediate), 0xA2);
  EXPECT_EQ(op(M::LDX, A::ZeroPage), 0xA6);
  EXPECT_EQ(op(M::LDX, A::Absolute), 0xAE);
  // Same bit pattern as before, with the indexed slots reassigned: bbb 5 gives 160 + 20 + 2 = $B6,
  // now ZeroPageY.
  EXPECT_EQ(op(M::LDX, A::ZeroPageY), 0xB6);
  EXPECT_EQ(op(M::LDX, A::AbsoluteY), 0xBE);
  EXPECT_EQ(op(M::LDX, A::ZeroPageX), -1);
  EXPECT_EQ(op(M::STX, A::ZeroPage), 0x86);
  EXPECT_EQ(op(M::STX, A::Absolute), 0x8E);
  EXPECT_EQ(op(M::STX, A::ZeroPageY), 0x96);
  EXPECT_EQ(op(M::STX, A::AbsoluteY), -1);
}

TEST(OpcodeTable, RemainingInstructions) {
  struct Case {
    M m;
    A a;
    int opcode;
  };
  const Case cases[] = {
      {M::BIT, A::ZeroPage, 0x24},   {M::BIT, A::Absolute, 0x2C},   {M::JMP, A::Absolute, 0x4C},
      {M::JMP, A::Indirect, 0x6C},   {M::JSR, A::Absolute, 0x20},   {M::STY, A::ZeroPage, 0x84},
      {M::STY, A::ZeroPageX, 0x94},  {M::STY, A::Absolute, 0x8C},   {M::LDY, A::Immediate, 0xA0},
      {M::LDY, A::ZeroPage, 0xA4},   {M::LDY, A::ZeroPageX, 0xB4},  {M::LDY, A::Absolute, 0xAC},
      {M::LDY, A::AbsoluteX, 0xBC},  {M::CPY, A::Immediate, 0xC0},  {M::CPY, A::ZeroPage, 0xC4},
      {M::CPY, A::Absolute, 0xCC},   {M::CPX, A::Immediate, 0xE0},  {M::CPX, A::ZeroPage, 0xE4},
      {M::CPX, A::Absolute, 0xEC},   {M::BPL, A::Relative, 0x10},   {M::BMI, A::Relative, 0x30},
      {M::BVC, A::Relative, 0x50},   {M::BVS, A::Relative, 0x70},   {M::BCC, A::Relative, 0x90},
      {M::BCS, A::Relative, 0xB0},   {M::BNE, A::Relative, 0xD0},   {M::BEQ, A::Relative, 0xF0},
      {M::BRK, A::Implied, 0x00},    {M::PHP, A::Implied, 0x08},    {M::CLC, A::Implied, 0x18},
      {M::PLP, A::Implied, 0x28},    {M::SEC, A::Implied, 0x38},    {M::RTI, A::Implied, 0x40},
      {M::PHA, A::Implied, 0x48},    {M::CLI, A::Implied, 0x58},    {M::RTS, A::Implied, 0x60},
      {M::PLA, A::Implied, 0x68},    {M::SEI, A::Implied, 0x78},    {M::DEY, A::Implied, 0x88},
      {M::TXA, A::Implied, 0x8A},    {M::TYA, A::Implied, 0x98},    {M::TXS, A::Implied, 0x9A},
      {M::TAY, A::Implied, 0xA8},    {M::TAX, A::Implied, 0xAA},    {M::CLV, A::Implied, 0xB8},
      {M::TSX, A::Implied, 0xBA},    {M::INY, A::Implied, 0xC8},    {M::DEX, A::Implied, 0xCA},
      {M::CLD, A::Implied, 0xD8},    {M::INX, A::Implied, 0xE8},    {M::NOP, A::Implied, 0xEA},
      {M::SED, A::Implied, 0xF8},
  };
  // A set, because a mnemonic such as LDY has several cases but its row needs only one walk.
  std::set<M> listed;
  for (const Case& c : cases) {
    EXPECT_EQ(op(c.m, c.a), c.opcode) << mnemonicNames[static_cast<int>(c.m)];
    listed.insert(c.m);
  }
  // These mnemonics have no form besides the ones listed above.
  for (M m : listed) {
    // The reverse direction of the check: every filled column of the row must appear in the list,
    // so an extra opcode fails as well as a wrong one.
    for (int a = 0; a < kAddressModeCount; ++a) {
      int entry = opcodeTable[static_cast<int>(m)][a];
      if (entry == -1) continue;
      bool found = false;
      for (const Case& c : cases) found |= c.m == m && static_cast<int>(c.a) == a;
      EXPECT_TRUE(found) << mnemonicNames[static_cast<int>(m)] << " has an unexpected mode " << a;
    }
  }
}

TEST(OpcodeTable, ModeFamilies) {
  int implied = 0, relative = 0, accumulator = 0;
  for (int m = 0; m < kMnemonicCount; ++m) {
    const auto& row = opcodeTable[m];
    implied += row[static_cast<int>(A::Implied)] != -1;
    accumulator += row[static_cast<int>(A::Accumulator)] != -1;
    if (row[static_cast<int>(A::Relative)] != -1) {
      ++relative;
      // Stopping one short of the count works only while Relative is the last address mode.
      for (int a = 0; a < kAddressModeCount - 1; ++a) EXPECT_EQ(row[a], -1);  // branches: Relative only
    }
  }
  EXPECT_EQ(implied, 25);
  EXPECT_EQ(accumulator, 4);
  EXPECT_EQ(relative, 8);
  EXPECT_EQ(op(M::LDA, A::ZeroPageY), -1);
  EXPECT_EQ(op(M::STA, A::Immediate), -1);
  EXPECT_EQ(op(M::STY, A::AbsoluteX), -1);
}

TEST(OpcodeTable, NamesAreSortedThreeLetterWords) {
  for (int m = 0; m < kMnemonicCount; ++m) {
    EXPECT_EQ(mnemonicNames[m].size(), 3u);
    if (m > 0) {
      // Strictly less, so a repeated name fails too.
      EXPECT_LT(mnemonicNames[m - 1], mnemonicNames[m]);
    }
  }
  EXPECT_EQ(mnemonicNames[static_cast<int>(M::LDA)], "LDA");
  // Fixed positions tie the enum to the sorted names; TYA is the last of 56, hence 55.
  EXPECT_EQ(static_cast<int>(M::LDA), 29);
  EXPECT_EQ(static_cast<int>(M::TYA), 55);
}

TEST(FindMnemonic, MatchesThreeLettersInAnyCase) {
  for (const char* text : {"LDA", "lda", "lDa", "LdA"}) {
    auto m = findMnemonic(text);
    ASSERT_TRUE(m.has_value()) << text;
    EXPECT_EQ(*m, M::LDA);
  }
  for (int m = 0; m < kMnemonicCount; ++m) EXPECT_EQ(findMnemonic(mnemonicNames[m]), static_cast<M>(m));
  // The last text holds $C4, which is 'D' with the top bit set, so a lookup that ignored that bit
  // would accept it. The literal is split because the hex escape would otherwise take in the A.
  for (const char* text : {"", "LD", "LDAX", "XYZ", "LD ", "L\xC4" "A"}) {
    EXPECT_FALSE(findMnemonic(text).has_value()) << text;
  }
}

TEST(InstructionLength, ByMode) {
  // In the order of the address modes: the opcode byte plus none, one or two operand bytes.
  const int expected[kAddressModeCount] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 2, 2, 2};
  for (int a = 0; a < kAddressModeCount; ++a) EXPECT_EQ(instructionLength(static_cast<A>(a)), expected[a]);
  // 13 is the first value past the modes; anything outside them counts as one byte.
  EXPECT_EQ(instructionLength(static_cast<A>(13)), 1);
  EXPECT_EQ(instructionLength(static_cast<A>(255)), 1);
}

TEST(InverseBranch, PairsOppositeConditions) {
  const std::pair<M, M> pairs[] = {{M::BCC, M::BCS}, {M::BEQ, M::BNE}, {M::BMI, M::BPL}, {M::BVC, M::BVS}};
  for (auto [a, b] : pairs) {
    EXPECT_EQ(inverseBranch(a), b);
    EXPECT_EQ(inverseBranch(b), a);
  }
  // An instruction without an opposite comes back unchanged, so callers can't take the result as
  // proof that the argument was a branch.
  EXPECT_EQ(inverseBranch(M::JMP), M::JMP);
  EXPECT_EQ(inverseBranch(M::LDA), M::LDA);
}

}  // namespace
}  // namespace kvl
