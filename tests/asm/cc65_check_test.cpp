// Checks the assembler against ca65 and ld65 of the cc65 suite, an assembler
// written independently: every mnemonic with every addressing mode, and a
// larger program in the syntax both read alike. Skipped when ca65 is absent.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "asm/asm_source.h"
#include "asm/xex.h"
#include "helpers/run_program.h"
#include "helpers/source_lines.h"
#include "helpers/test_files.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Our assembler on a source text: the bytes from `origin` on, or none when a
// diagnostic was reported.
std::optional<Bytes> assembleOurs(const std::string& source, std::string* messages = nullptr) {
  Diagnostics diagnostics;
  std::string log;
  diagnostics.sink = [&log](const std::string& line) { log += line + "\n"; };
  Assembler assembler(diagnostics);
  assembleSource(test::sourceFileOf("check.asm", source), assembler, diagnostics);
  auto image = std::make_unique<MemoryImage>();
  if (diagnostics.errors == 0) assembler.assemble(*image);
  if (messages) *messages = log;
  if (diagnostics.errors != 0) return std::nullopt;
  std::vector<Segment> segments = collectSegments(*image);
  if (segments.empty()) return Bytes{};
  if (segments.size() != 1) return std::nullopt;
  return segments[0].bytes;
}

class Cc65Check : public ::testing::Test {
 protected:
  void SetUp() override {
    tools = test::findCc65Tools();
    if (!tools)
      GTEST_SKIP() << "ca65/ld65 (the cc65 package) not found in /usr/bin or /usr/local/bin; "
                      "the cross-check with an independent assembler is skipped";
    test::writeFile(dir / "link.cfg",
                    "MEMORY { RAM: start = $2000, size = $E000, file = %O; }\n"
                    "SEGMENTS { CODE: load = RAM, type = rw; }\n");
  }

  // Assembles a ca65 source; the error lines of ca65's report, and the
  // linked bytes when there was no error.
  std::optional<Bytes> assembleCa65(const std::string& source, std::string& log) {
    const fs::path src = dir / "check.s", obj = dir / "check.o", bin = dir / "check.bin";
    test::writeFile(src, source);
    std::error_code ignored;
    fs::remove(obj, ignored);
    fs::remove(bin, ignored);
    const test::RunResult assembled =
        test::runProgram({tools->ca65, "-o", obj.string(), src.string()});
    log = assembled.out + assembled.err;
    if (assembled.status != 0) return std::nullopt;
    const test::RunResult linked = test::runProgram(
        {tools->ld65, "-C", (dir / "link.cfg").string(), "-o", bin.string(), obj.string()});
    log += linked.out + linked.err;
    if (linked.status != 0) return std::nullopt;
    return test::readBytes(bin);
  }

  std::optional<test::Cc65Tools> tools;
  const test::TempDir dir{"kvl-cc65"};
};

bool has(Mnemonic m, AddressMode mode) {
  return opcodeTable[static_cast<size_t>(m)][static_cast<size_t>(mode)] >= 0;
}

// The operand text of each mode, written so that both assemblers must take
// exactly that mode (z: and a: force the operand size).
const char* operandText(AddressMode mode) {
  switch (mode) {
    case AddressMode::Implied:
      return "";
    case AddressMode::Accumulator:
      return "a";
    case AddressMode::Immediate:
      return "#$12";
    case AddressMode::ZeroPage:
      return "z:$12";
    case AddressMode::ZeroPageX:
      return "z:$12,x";
    case AddressMode::ZeroPageY:
      return "z:$12,y";
    case AddressMode::Absolute:
      return "a:$2034";
    case AddressMode::AbsoluteX:
      return "a:$2034,x";
    case AddressMode::AbsoluteY:
      return "a:$2034,y";
    case AddressMode::Indirect:
      return "($2034)";
    case AddressMode::IndirectX:
      return "($12,x)";
    case AddressMode::IndirectY:
      return "($12),y";
    case AddressMode::Relative:
      return "*+$22";
  }
  return "";
}

// What the text of a mode means under the source language's rules: an
// instruction written without operand takes its accumulator form, A on an
// instruction without one is its implied form, and a target expression on an
// instruction that is no branch is an absolute operand.
AddressMode effectiveMode(Mnemonic m, AddressMode mode) {
  if (mode == AddressMode::Implied && !has(m, mode) && has(m, AddressMode::Accumulator))
    return AddressMode::Accumulator;
  if (mode == AddressMode::Accumulator && !has(m, mode) && has(m, AddressMode::Implied))
    return AddressMode::Implied;
  if (mode == AddressMode::Relative && !has(m, mode)) return AddressMode::Absolute;
  return mode;
}

// The bytes of an instruction at $2000 with the operands of operandText.
Bytes expectedBytes(Mnemonic m, AddressMode written, AddressMode mode) {
  Bytes b = {static_cast<uint8_t>(opcodeTable[static_cast<size_t>(m)][static_cast<size_t>(mode)])};
  switch (instructionLength(mode)) {
    case 2:
      b.push_back(mode == AddressMode::Relative ? 0x20 : 0x12);
      break;
    case 3:
      if (written == AddressMode::Relative) {
        b.push_back(0x22), b.push_back(0x20);  // *+$22 at $2000
      } else {
        b.push_back(0x34), b.push_back(0x20);
      }
      break;
    default:
      break;
  }
  return b;
}

struct Combination {
  Mnemonic mnemonic;
  AddressMode mode;
  std::string line;
  std::optional<Bytes> expected;  // none: the text must be refused
  std::optional<Bytes> ours;
};

std::vector<Combination> allCombinations() {
  std::vector<Combination> out;
  for (int m = 0; m < kMnemonicCount; ++m) {
    for (int mode = 0; mode < kAddressModeCount; ++mode) {
      Combination c;
      c.mnemonic = static_cast<Mnemonic>(m);
      c.mode = static_cast<AddressMode>(mode);
      std::string name(mnemonicNames[m]);
      for (char& ch : name) ch = static_cast<char>(ch - 'A' + 'a');
      c.line = " " + name + " " + operandText(c.mode);
      const AddressMode effective = effectiveMode(c.mnemonic, c.mode);
      if (has(c.mnemonic, effective)) c.expected = expectedBytes(c.mnemonic, c.mode, effective);
      out.push_back(std::move(c));
    }
  }
  return out;
}

TEST(InstructionSet, EveryCombinationAssemblesOrIsRefused) {
  std::vector<Combination> all = allCombinations();
  int valid = 0;
  for (Combination& c : all) {
    if (has(c.mnemonic, c.mode)) ++valid;
    std::string messages;
    c.ours = assembleOurs(" ORG $2000\n" + c.line, &messages);
    if (c.expected) {
      EXPECT_EQ(c.ours, c.expected) << c.line << "\n" << messages;
    } else {
      EXPECT_FALSE(c.ours.has_value()) << c.line << " was accepted";
    }
  }
  EXPECT_EQ(valid, 151);
}

TEST_F(Cc65Check, EveryCombinationMatchesCa65) {
  std::vector<Combination> all = allCombinations();
  for (Combination& c : all) c.ours = assembleOurs(" ORG $2000\n" + c.line);

  // First pass: every combination, each at $2000 and padded to four bytes,
  // to learn which lines ca65 refuses.
  std::string source;
  for (const Combination& c : all) source += ".org $2000\n" + c.line + "\n .res $2004-*, $ff\n";
  std::string log;
  assembleCa65(source, log);
  std::set<size_t> refused;
  std::istringstream lines(log);
  for (std::string l; std::getline(lines, l);) {
    const size_t open = l.find("check.s(");
    if (open == std::string::npos || l.find("Error") == std::string::npos) continue;
    const size_t line = std::stoul(l.substr(open + 8));
    if (line >= 2) refused.insert((line - 2) / 3);
  }

  // Second pass: the accepted lines, linked into one binary.
  std::vector<size_t> accepted;
  source.clear();
  for (size_t i = 0; i < all.size(); ++i) {
    if (refused.count(i)) continue;
    accepted.push_back(i);
    source += ".org $2000\n" + all[i].line + "\n .res $2004-*, $ff\n";
  }
  std::optional<Bytes> binary = assembleCa65(source, log);
  ASSERT_TRUE(binary.has_value()) << log;
  ASSERT_EQ(binary->size(), accepted.size() * 4) << log;

  int agreedValid = 0, agreedRefused = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const Combination& c = all[i];
    // By the source language's rule an implied instruction takes A as its
    // operand; ca65 refuses that one form.
    const bool impliedWithA = c.mode == AddressMode::Accumulator && !has(c.mnemonic, c.mode) &&
                              has(c.mnemonic, AddressMode::Implied);
    // ca65 groups with parentheses, so it reads a branch to ($2034) as a
    // branch to $2034; the source language groups with brackets and has no
    // such operand.
    const bool branchInParentheses =
        c.mode == AddressMode::Indirect && has(c.mnemonic, AddressMode::Relative);
    if (branchInParentheses) {
      EXPECT_FALSE(c.ours.has_value()) << c.line;
      continue;
    }
    if (refused.count(i)) {
      if (impliedWithA) {
        EXPECT_TRUE(c.ours.has_value()) << c.line;
        continue;
      }
      EXPECT_FALSE(c.ours.has_value()) << c.line << ": ca65 refuses it, we accept it";
      ++agreedRefused;
      continue;
    }
    const size_t k =
        static_cast<size_t>(std::find(accepted.begin(), accepted.end(), i) - accepted.begin());
    Bytes theirs(binary->begin() + static_cast<long>(k * 4),
                 binary->begin() + static_cast<long>(k * 4 + 4));
    if (!c.ours) {
      ADD_FAILURE() << c.line << ": ca65 accepts it, we refuse it";
      continue;
    }
    Bytes ours = *c.ours;
    ours.resize(4, 0xFF);
    EXPECT_EQ(ours, theirs) << c.line;
    if (has(c.mnemonic, c.mode)) ++agreedValid;
  }
  EXPECT_EQ(agreedValid, 151);
  EXPECT_GT(agreedRefused, 500);
}

// The DOSVEC start-up stub, written out as source for ca65, must match the
// bytes wrapForDosvec places behind the program.
TEST_F(Cc65Check, DosvecStubMatchesCa65) {
  Segment program;
  program.address = 0x3000;
  program.bytes = {0xA9, 0x01, 0x60, 0x00};
  Segment runad;
  runad.address = 0x02E0;
  runad.bytes = {0x34, 0x12};
  std::string error;
  auto wrapped = parseXex(wrapForDosvec(buildXex({program, runad}, XexStart{})), error);
  ASSERT_TRUE(wrapped.has_value()) << error;
  ASSERT_EQ(wrapped->size(), 3u);
  ASSERT_EQ((*wrapped)[1].address, 0x3004);

  const std::string stub =
      ".org $3004\n"
      "        lda $0A\n        sta save\n        lda $0B\n        sta save+1\n"
      "        lda #<entry\n        sta $0A\n        lda #>entry\n        sta $0B\n"
      "        rts\n"
      "entry:  lda save\n        sta $0A\n        lda save+1\n        sta $0B\n"
      "        lda save\n        sec\n        sbc #1\n        tax\n"
      "        lda save+1\n        sbc #0\n        pha\n        txa\n        pha\n"
      "        jmp $1234\n"
      "save:   .word 0\n";
  std::string log;
  std::optional<Bytes> theirs = assembleCa65(stub, log);
  ASSERT_TRUE(theirs.has_value()) << log;
  EXPECT_EQ((*wrapped)[1].bytes, *theirs);
}

TEST_F(Cc65Check, LargerProgramMatchesCa65) {
  const std::string program =
      test::readFile(fs::path(KVL_TEST_DATA) / "asm/data/cc65_common.asm");
  ASSERT_FALSE(program.empty());
  std::string messages;
  std::optional<Bytes> ours = assembleOurs(" ORG $2000\n" + program, &messages);
  ASSERT_TRUE(ours.has_value()) << messages;
  std::string log;
  std::optional<Bytes> theirs = assembleCa65(program, log);
  ASSERT_TRUE(theirs.has_value()) << log;
  ASSERT_EQ(ours->size(), theirs->size());
  for (size_t i = 0; i < ours->size(); ++i)
    ASSERT_EQ((*ours)[i], (*theirs)[i]) << "first difference at $" << std::hex << 0x2000 + i;
  EXPECT_GT(ours->size(), 250u);
}

}  // namespace
}  // namespace kvl
