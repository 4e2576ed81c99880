// Checks the --mads source against an assembler written independently: the
// MADS text is translated line by line into the syntax of ca65 (cc65 suite),
// assembled and linked with ld65, and the memory image it gives must be the
// image our own assembly produced. Skipped when ca65 or ld65 is absent.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "asm/asm_source.h"
#include "asm/assembler.h"
#include "asm/layout.h"
#include "asm/xex.h"
#include "helpers/run_program.h"
#include "helpers/source_lines.h"
#include "helpers/test_files.h"
#include "runtime/program_labels.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Where the Atari loader takes the run and init addresses from; the
// translation puts the run and ini lines there.
constexpr uint16_t kRunAd = 0x02E0;
constexpr uint16_t kInitAd = 0x02E2;

// A MADS source as ca65 reads it. Every origin starts a segment of its own,
// linked at that address into a file of its own; `origins` receives them.
struct Translation {
  std::string source;
  std::vector<uint16_t> origins;
  std::string error;  // a line the translation does not know
};

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// Brackets group in MADS, parentheses in ca65; the MADS source uses
// parentheses only for indirect operands and a(...), which stay as they are.
std::string expression(std::string text) {
  for (char& c : text) {
    if (c == '[') c = '(';
    if (c == ']') c = ')';
  }
  return text;
}

Translation translate(const std::string& mads) {
  Translation t;
  std::istringstream in(mads);
  auto segment = [&t](uint16_t address) {
    t.origins.push_back(address);
    t.source += ".segment \"S" + std::to_string(t.origins.size() - 1) + "\"\n";
  };
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == ';') continue;
    if (line[0] != '\t') {
      const size_t eq = line.find(" = ");
      if (eq != std::string::npos) {
        t.source += line.substr(0, eq) + " = " + expression(line.substr(eq + 3)) + "\n";
      } else {
        t.source += line + ":\n";
      }
      continue;
    }
    const std::string body = trimmed(line);
    const size_t blank = body.find(' ');
    const std::string word = body.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : trimmed(body.substr(blank + 1));
    if (word == "org") {
      segment(static_cast<uint16_t>(std::stoul(rest.substr(1), nullptr, 16)));
    } else if (word == "dta") {
      if (rest.rfind("a(", 0) == 0) {
        // MADS takes a word from -32768 up, ca65 only from 0.
        t.source += "\t.word (" + expression(rest.substr(2, rest.size() - 3)) + ") & $FFFF\n";
      } else if (rest[0] == '-') {
        // MADS takes a byte from -128 up, ca65 only its low byte.
        t.source += "\t.byte <(" + expression(rest) + ")\n";
      } else {
        t.source += "\t.byte " + expression(rest) + "\n";
      }
    } else if (word == ".ds") {
      t.source += "\t.res " + rest + "\n";
    } else if (word == "run" || word == "ini") {
      segment(word == "run" ? kRunAd : kInitAd);
      t.source += "\t.word " + expression(rest) + "\n";
    } else if (word.size() == 3 && findMnemonic(word)) {
      t.source += "\t" + word + (rest.empty() ? "" : " " + expression(rest)) + "\n";
    } else {
      t.error = line;
      return t;
    }
  }
  return t;
}

class MadsCheck : public ::testing::Test {
 protected:
  MadsCheck() { diags.sink = nullptr; }

  void SetUp() override {
    tools = test::findCc65Tools();
    if (!tools) {
      GTEST_SKIP() << "ca65/ld65 (the cc65 package) not found in /usr/bin or /usr/local/bin; "
                      "the check of the --mads source with an independent assembler is skipped";
    }
  }

  void source(const std::string& text) {
    assembleSource(test::sourceFileOf("check.asm", text), as, diags);
  }
  std::string messages() const {
    std::string out;
    for (const Diagnostic& d : diags.all) out += diags.format(d) + "\n";
    return out;
  }

  // Assembles the translation with ca65, links every segment into its own
  // file with ld65 and lays the files out at their origins.
  std::optional<MemoryImage> assembleCa65(const Translation& t, std::string& log) {
    std::string config = "MEMORY {\n";
    std::string segments = "SEGMENTS {\n";
    for (size_t i = 0; i < t.origins.size(); ++i) {
      const std::string n = std::to_string(i);
      config += "  M" + n + ": start = " + std::to_string(t.origins[i]) +
                ", size = " + std::to_string(0x10000 - t.origins[i]) + ", file = \"" +
                (dir / ("seg" + n + ".bin")).string() + "\";\n";
      segments += "  S" + n + ": load = M" + n + ", type = rw;\n";
    }
    test::writeFile(dir / "link.cfg", config + "}\n" + segments + "}\n");
    const fs::path src = dir / "check.s", obj = dir / "check.o";
    test::writeFile(src, t.source);
    const test::RunResult assembled =
        test::runProgram({tools->ca65, "-o", obj.string(), src.string()});
    if (assembled.status != 0) {
      log = assembled.out + assembled.err;
      return std::nullopt;
    }
    const test::RunResult linked =
        test::runProgram({tools->ld65, "-C", (dir / "link.cfg").string(), "-o",
                          (dir / "unused.bin").string(), obj.string()});
    if (linked.status != 0) {
      log = linked.out + linked.err;
      return std::nullopt;
    }
    MemoryImage image;
    for (size_t i = 0; i < t.origins.size(); ++i) {
      const std::string bytes = test::readFile(dir / ("seg" + std::to_string(i) + ".bin"));
      for (size_t k = 0; k < bytes.size() && t.origins[i] + k < 0x10000; ++k) {
        image.bytes[t.origins[i] + k] = static_cast<uint8_t>(bytes[k]);
      }
    }
    return image;
  }

  // Our image and the one ca65 makes of our MADS source must agree on every
  // byte; the run and init words land at RUNAD and INITAD.
  void expectSameImage() {
    MemoryImage ours;
    ASSERT_TRUE(as.assemble(ours)) << messages();
    const std::string mads = as.madsSource();
    const Translation t = translate(mads);
    ASSERT_EQ(t.error, "") << mads;
    std::string log;
    std::optional<MemoryImage> theirs = assembleCa65(t, log);
    ASSERT_TRUE(theirs.has_value()) << log << "\n" << t.source;
    if (auto run = as.runAddress()) {
      ours.bytes[kRunAd] = static_cast<uint8_t>(*run & 0xFF);
      ours.bytes[kRunAd + 1] = static_cast<uint8_t>(*run >> 8);
    }
    if (auto init = as.initAddress()) {
      ours.bytes[kInitAd] = static_cast<uint8_t>(*init & 0xFF);
      ours.bytes[kInitAd + 1] = static_cast<uint8_t>(*init >> 8);
    }
    for (uint32_t a = 0; a < 0x10000; ++a) {
      ASSERT_EQ(ours.bytes[a], theirs->bytes[a])
          << "first difference at $" << std::hex << a << "\n" << mads;
    }
  }

  std::optional<test::Cc65Tools> tools;
  const test::TempDir dir{"kvl-mads"};
  Diagnostics diags;
  Assembler as{diags};
};

// A program shaped as the code generator leaves one: code with every kind of
// operand and widened branches, a page-run marker before a table that must
// not cross a page, movable tables behind split points that refer to each
// other, the player-missile block and the heap; laid out around a reserved
// range, which inserts origins.
TEST_F(MadsCheck, LaidOutProgramAssemblesToTheSameImage) {
  source(
      " ORG $2000\n"
      "COUNT = 5\n"
      "PTR = $80\n"
      "START LDA #COUNT\n"
      " STA PTR\n"
      " LDA #<MSG\n"
      " LDX #>[MSG+1]\n"
      " LDY #<[TAB1-START+3]\n"
      " ASL\n"
      " ROR A\n"
      " LDA (PTR),Y\n"
      " STA (PTR,X)\n"
      " JMP (VECTOR)\n"
      " LDA TAB1,X\n"
      " STA $0600,Y\n"
      " LDX PTR,Y\n"
      " INC PTR,X\n"
      " LDA kvl_pm_block+$180\n"
      " STA kvl_pm_strips,X\n"
      " JSR PRINT\n"
      " BNE FAR\n"
      " BEQ START\n"
      " BCC *+4\n"
      " NOP\n"
      " NOP\n"
      "PRINT RTS\n"
      "VECTOR .WORD START, TAB2+1\n"
      "MSG .BYTE \"HELLO, ATARI\", 155, -1, MSG-START\n"
      " .DS 200\n"
      "FAR BMI START\n"
      " RTS\n"
      "kvl_pm_strips = kvl_pm_block+$300\n"
      " RUN START\n"
      " INI PRINT\n");
  // The operation table: a marker whose 40 bytes must lie in one page.
  AsmItem marker;
  marker.kind = AsmItemKind::Reserve;
  marker.noPageCross = 40;
  as.add(std::move(marker));
  as.defineLabel(as.label("rt_optab"), {});
  for (int i = 0; i < 20; ++i) as.word(AsmExpr::of(as.label("START"), i), {});
  as.comment("10 PRINT \"HI\"");
  as.splitPoint();
  as.defineLabel(as.label("TAB1"), {});
  as.bytes(Bytes(300, 0x11), {});
  as.word(AsmExpr::of(as.label("TAB2")), {});
  as.splitPoint();
  as.defineLabel(as.label("TAB2"), {});
  as.word(AsmExpr{as.label("TAB2"), 4, as.label("TAB1")}, {});
  as.byte(AsmExpr::of(as.label("TAB1")), OperandPart::High, {});
  as.splitPoint();
  as.comment("PM graphics");
  ASSERT_TRUE(as.defineAlignedBlock(as.label("kvl_pm_block"), 0x400, 0x400, 0x180, SourcePos{}));
  as.splitPoint();
  as.comment("heap");
  as.defineLabel(as.label("kvl_heap"), {});
  as.defineEquate(as.label("kvl_heaptop"), AsmExpr::number(0xC000), {});
  ASSERT_EQ(diags.errors, 0) << messages();

  Options options;
  options.reserve = {{0x2300, 0x23FF}};
  layoutProgram(options, reservedRanges(options), programLabelsByName(as), as, diags);
  ASSERT_EQ(diags.errors, 0) << messages();
  int origins = 0;
  for (const AsmItem& item : as.items()) origins += item.kind == AsmItemKind::Org;
  ASSERT_GT(origins, 1) << "the layout was meant to move a table";
  expectSameImage();
}

TEST_F(MadsCheck, AssemblerFileWithSeveralOrigins) {
  source(
      " ORG $0600\n"
      "SUB LDA #1\n"
      " RTS\n"
      " ORG $3000\n"
      "MAIN JSR SUB\n"
      " LDA DATA+1\n"
      " BPL MAIN\n"
      " JMP MAIN\n"
      "DATA .BYTE 1, 2, <MAIN, >MAIN\n"
      " .WORD SUB-MAIN\n"
      " RUN MAIN\n");
  expectSameImage();
}

TEST(MadsTranslation, KnowsEveryLineKind) {
  const Translation t = translate(
      "; Generated by Korvale - assemble with MADS\n"
      "X = <[A+1]\n"
      "\torg $2000\n"
      "L\n"
      "\tLDA #>[L+2]\n"
      "\tdta a(L)\n"
      "\tdta $01,$02\n"
      "\t.ds 3\n"
      "\trun L\n");
  EXPECT_EQ(t.error, "");
  EXPECT_EQ(t.source,
            "X = <(A+1)\n"
            ".segment \"S0\"\n"
            "L:\n"
            "\tLDA #>(L+2)\n"
            "\t.word (L) & $FFFF\n"
            "\t.byte $01,$02\n"
            "\t.res 3\n"
            ".segment \"S1\"\n"
            "\t.word L\n");
  EXPECT_EQ(t.origins, (std::vector<uint16_t>{0x2000, kRunAd}));
  EXPECT_EQ(translate("\tbogus 1\n").error, "\tbogus 1");
}

}  // namespace
}  // namespace kvl

namespace kvl {
namespace {

// A compiled BASIC program: the MADS source korvale writes beside it,
// assembled by another assembler, gives the bytes of the executable's own
// segments (the constant and variable names of the program spelled so that
// MADS takes them).
TEST_F(MadsCheck, CompiledBasicProgramAssemblesToTheSameBytes) {
  const fs::path program = dir / "prog.tbas";
  test::writeFile(program,
                  "10 X=1.5:A$=\"HI\":DIM B(3),C$(4)\n20 PRINT X;A$;-1E10\n30 GOSUB 50:END\n"
                  "50 B(1)=X/8:RETURN\n");
  const fs::path xex = dir / "prog.xex", mads = dir / "prog.mads";
  const test::RunResult compiled =
      test::runKorvale({program.string(), "-o", xex.string(), "--mads", mads.string()});
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  const Translation t = translate(test::readFile(mads));
  ASSERT_EQ(t.error, "");
  std::string log;
  std::optional<MemoryImage> theirs = assembleCa65(t, log);
  ASSERT_TRUE(theirs.has_value()) << log;

  std::string error;
  const std::vector<uint8_t> bytes = test::readBytes(xex);
  const std::optional<std::vector<Segment>> segments = parseXex(bytes, error);
  ASSERT_TRUE(segments.has_value()) << error;
  size_t compared = 0;
  for (const Segment& segment : *segments) {
    // The routine that switches BASIC off and the loader's address words
    // are not part of the program's source.
    if (segment.address == 0x02E0 || segment.address == 0x02E2 || segment.bytes.size() == 65)
      continue;
    for (size_t k = 0; k < segment.bytes.size(); ++k)
      ASSERT_EQ(segment.bytes[k], theirs->bytes[segment.address + k])
          << "first difference at $" << std::hex << segment.address + k;
    compared += segment.bytes.size();
  }
  EXPECT_GT(compared, 1000u);
}

}  // namespace
}  // namespace kvl
