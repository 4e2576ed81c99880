// The listing, symbol map, label table and MADS source: golden files for one
// small program, and the rules each text follows for the cases that matter.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "asm/asm_source.h"
#include "asm/assembler.h"
#include "asm/text_outputs.h"
#include "helpers/label_file.h"
#include "helpers/source_lines.h"
#include "helpers/test_files.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Each test gets its own assembler and diagnostics. A test first appends items, through source(),
// pmBlock() or calls on as, then runs assemble() once, and only then reads the texts that show
// addresses. Tests of bare expression or operand text skip assembly, since those need only label
// names.
class TextOutputs : public ::testing::Test {
 protected:
  // With no sink set, a test learns about problems from the collected diagnostics, which
  // messages() turns into the text of a failed assertion.
  TextOutputs() { diags.sink = nullptr; }

  // Appends the lines of an assembler source text.
  void source(const std::string& text) {
    // Repeated calls append to the same assembler, so a test can put items made by direct calls
    // between two stretches of source.
    assembleSource(test::sourceFileOf("test.asm", text), as, diags);
  }
  // A failed ASSERT here leaves only this helper, not the test that called it. A test that must
  // not go on after a failed assembly has to check for itself.
  void assemble() {
    image = std::make_unique<MemoryImage>();
    ASSERT_TRUE(as.assemble(*image)) << messages();
  }
  std::string messages() const {
    std::string out;
    for (const Diagnostic& d : diags.all) out += diags.format(d) + "\n";
    return out;
  }
  // The player-missile block as the code generator makes it: an aligned
  // reserve whose label receives the aligned address.
  void pmBlock(uint16_t size, uint16_t offset) {
    // The size serves as both length and alignment. The offset is the part at the start of the
    // block that need not be free, so the label can lie below the current address.
    ASSERT_TRUE(as.defineAlignedBlock(as.label("kvl_pm_block"), size, size, offset, SourcePos{}));
  }

  // Declared before the assembler, which is constructed with it: members are initialised in
  // declaration order and destroyed in reverse.
  Diagnostics diags;
  Assembler as{diags};
  // Null until a test assembles.
  std::unique_ptr<MemoryImage> image;
};

// One small program with every kind of item: instructions in most modes, a
// widened branch, data of each kind, a table longer than one listing line, a
// comment and a split point, the player-missile block and an inserted origin.
TEST_F(TextOutputs, GoldenFilesOfASmallProgram) {
  // TABLE alone puts 300 bytes between BNE FAR and its target, more than the 127 a branch can
  // reach forward, so that branch is widened. BEQ START goes back only 32 bytes and stays short.
  // MSG lands at $2023, which makes MSG-START $23.
  source(
      " ORG $2000\n"
      "COUNT = 5\n"
      "PTR = $80\n"
      "START LDA #COUNT\n"
      " STA PTR\n"
      " LDA #<MSG\n"
      " LDX #>[MSG+1]\n"
      " ASL\n"
      " LDA (PTR),Y\n"
      " STA (PTR,X)\n"
      " JMP (VECTOR)\n"
      " LDA TABLE,X\n"
      " STA $0600,Y\n"
      " JSR PRINT\n"
      " BNE FAR\n"
      " BEQ START\n"
      "PRINT RTS\n"
      "VECTOR .WORD START\n"
      "MSG .BYTE \"HELLO, ATARI WORLD!!\"\n"
      " .BYTE <START, >START, 7, MSG-START\n"
      " .WORD TABLE+2, -1\n"
      "TABLE .DS 300\n"
      "FAR RTS\n"
      " RUN START\n"
      " INI PRINT\n");
  as.comment("10 PRINT \"HI\"");
  as.splitPoint();
  as.bytes(Bytes{1, 2, 3}, {});
  pmBlock(0x400, 0x180);
  const int32_t end = as.label("kvl_end");
  as.defineLabel(end, {});
  // This second split point, between kvl_end and the heap, is the one splitPoints().back() returns
  // below. The origin inserted there moves the heap comment and kvl_heap to $3000 and leaves
  // kvl_end where the program ends. It has to be inserted before assembly, which hands out the
  // addresses.
  as.splitPoint();
  as.comment("heap");
  as.defineLabel(as.label("kvl_heap"), {});
  // The layout moves the heap past a reserved range.
  as.insertOrg(as.splitPoints().back(), 0x3000);
  assemble();
  // Stops the test before the file loop, so that an update run cannot store the texts of a failed
  // assembly as golden files.
  ASSERT_EQ(diags.errors, 0) << messages();

  struct Output {
    const char* file;
    std::string text;
  };
  const std::vector<Output> outputs = {
      {"text_outputs_small.lst", as.listing()},
      {"text_outputs_small.map", as.symbolList()},
      {"text_outputs_small.lab", as.labelTable()},
      {"text_outputs_small.mads", as.madsSource()},
  };
  const fs::path dir = fs::path(KVL_TEST_DATA) / "asm/data";
  // KVL_UPDATE_GOLDEN=1 rewrites the files after a deliberate change.
  const bool update = std::getenv("KVL_UPDATE_GOLDEN") != nullptr;
  for (const Output& o : outputs) {
    // An update run compares nothing and therefore passes; a second run without the variable does
    // the checking.
    if (update) {
      test::writeFile(dir / o.file, o.text);
      continue;
    }
    // EXPECT rather than ASSERT, so one run reports every text that differs.
    EXPECT_EQ(o.text, test::readFile(dir / o.file)) << o.file;
  }
}

TEST_F(TextOutputs, ExpressionText) {
  // Neither label is ever defined: expression text is made from names and numbers, not from label
  // values.
  const int32_t run = as.label("rt_run");
  const int32_t base = as.label("base");
  struct Case {
    // The braced cases give the added label, the number and the subtracted label in that order,
    // with -1 for no added label.
    AsmExpr expr;
    OperandPart part;
    const char* text;
  };
  // A number alone is hexadecimal with at least two digits, four from $0100 on, and its minus sign
  // stands before the dollar sign. An offset to a label is decimal. Brackets appear once a low or
  // high sign has to cover more than one term: <rt_run needs none, while >[rt_run+3] would
  // otherwise be open to reading as the high byte plus 3.
  const std::vector<Case> cases = {
      {AsmExpr::number(5), OperandPart::Whole, "$05"},
      {AsmExpr::number(255), OperandPart::Whole, "$FF"},
      {AsmExpr::number(256), OperandPart::Whole, "$0100"},
      {AsmExpr::number(300), OperandPart::Whole, "$012C"},
      {AsmExpr::number(-1), OperandPart::Whole, "-$01"},
      {AsmExpr::number(-300), OperandPart::Whole, "-$012C"},
      {AsmExpr::number(0x12345), OperandPart::Whole, "$12345"},
      {AsmExpr::number(300), OperandPart::Low, "<$012C"},
      {AsmExpr::of(run), OperandPart::Whole, "rt_run"},
      {AsmExpr::of(run, 3), OperandPart::Whole, "rt_run+3"},
      {AsmExpr::of(run, -3), OperandPart::Whole, "rt_run-3"},
      {AsmExpr::of(run, 3), OperandPart::High, ">[rt_run+3]"},
      {AsmExpr::of(run), OperandPart::Low, "<rt_run"},
      {AsmExpr{run, 0, base}, OperandPart::Whole, "rt_run-base"},
      {AsmExpr{run, 0, base}, OperandPart::Low, "<[rt_run-base]"},
      {AsmExpr{run, 2, base}, OperandPart::Whole, "rt_run-base+2"},
      {AsmExpr{-1, 0, base}, OperandPart::Whole, "-base"},
      {AsmExpr{-1, 4, base}, OperandPart::High, ">[-base+4]"},
  };
  for (const Case& c : cases) EXPECT_EQ(as.expressionText(c.expr, c.part), c.text) << c.text;
}

// The z: and a: prefixes fix the operand size for MADS, so it cannot choose a shorter or longer
// instruction than this assembler did. Modes whose size is not in question carry no prefix. The
// accumulator mode shows its A only in the plain form.
TEST_F(TextOutputs, OperandTextByMode) {
  const int32_t v = as.label("v");
  struct Case {
    AddressMode mode;
    OperandPart part;
    const char* plain;
    const char* mads;
  };
  const std::vector<Case> cases = {
      {AddressMode::Implied, OperandPart::Whole, "", ""},
      {AddressMode::Accumulator, OperandPart::Whole, "A", ""},
      {AddressMode::Immediate, OperandPart::Whole, "#v", "#v"},
      {AddressMode::Immediate, OperandPart::High, "#>v", "#>v"},
      {AddressMode::ZeroPage, OperandPart::Whole, "v", "z:v"},
      {AddressMode::ZeroPageX, OperandPart::Whole, "v,X", "z:v,X"},
      {AddressMode::ZeroPageY, OperandPart::Whole, "v,Y", "z:v,Y"},
      {AddressMode::Absolute, OperandPart::Whole, "v", "a:v"},
      {AddressMode::AbsoluteX, OperandPart::Whole, "v,X", "a:v,X"},
      {AddressMode::AbsoluteY, OperandPart::Whole, "v,Y", "a:v,Y"},
      {AddressMode::Indirect, OperandPart::Whole, "(v)", "(v)"},
      {AddressMode::IndirectX, OperandPart::Whole, "(v,X)", "(v,X)"},
      {AddressMode::IndirectY, OperandPart::Whole, "(v),Y", "(v),Y"},
      {AddressMode::Relative, OperandPart::Whole, "v", "v"},
  };
  for (const Case& c : cases) {
    AsmItem item;
    item.kind = AsmItemKind::Instruction;
    item.mode = c.mode;
    item.part = c.part;
    item.operand = AsmExpr::of(v);
    // The flag selects the spelling: false for the listing, true for the MADS source.
    EXPECT_EQ(as.operandText(item, false), c.plain) << static_cast<int>(c.mode);
    EXPECT_EQ(as.operandText(item, true), c.mads) << static_cast<int>(c.mode);
  }
}

// The text column starts 22 characters into the line. Five bytes still fit before it; six run past
// it, and a single blank then separates them from the text. The two numbers after the bytes are
// the first index and the count, so 2 and 6 print 03 to 08, while the address is printed as given.
// A text of blanks alone leaves nothing after the last byte.
TEST(ListingLine, ColumnsAndTrailingBlanks) {
  std::string out;
  listingLine(out, 0x2000, {}, 0, 0, "START:");
  listingLine(out, 0x2001, {0xA9, 0x05}, 0, 2, "        LDA #$05");
  listingLine(out, 0x2003, {1, 2, 3, 4, 5}, 0, 5, "X");
  listingLine(out, 0x2008, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, 6, "Y");
  listingLine(out, 0x0010, {0xFF}, 0, 1, "   ");
  EXPECT_EQ(out,
            "2000                  START:\n"
            "2001  A9 05                   LDA #$05\n"
            "2003  01 02 03 04 05  X\n"
            "2008  03 04 05 06 07 08 Y\n"
            "0010  FF\n");
}

TEST_F(TextOutputs, WidenedBranchInListingAndMads) {
  source(
      " ORG $2000\n"
      "L BNE FAR\n"
      " .DS 200\n"
      "FAR RTS\n");
  assemble();
  const std::string listing = as.listing();
  // The long form takes five bytes, so FAR is at $2005 + 200 = $20CD. F0 03 is the opposite
  // branch, BEQ, skipping the three bytes of JMP $20CD. The listing keeps the branch as the source
  // wrote it and marks it long.
  EXPECT_NE(listing.find("2000  F0 03 4C CD 20          BNE FAR  ; long\n"), std::string::npos) << listing;
  const std::string mads = as.madsSource();
  // MADS gets the two real instructions, with *+5 as the address just after the JMP.
  EXPECT_NE(mads.find("L\n\tBEQ *+5\n\tJMP a:FAR\n"), std::string::npos) << mads;
}

TEST_F(TextOutputs, BytesItemSplitsIntoLines) {
  source(" ORG $2000\n");
  Bytes data;
  for (int i = 0; i < 20; ++i) data.push_back(static_cast<uint8_t>(i));
  as.bytes(data, {});
  assemble();
  // The listing puts eight bytes on a line, so 20 bytes make 8, 8 and 4, and only the first line
  // carries the .BYTE text.
  EXPECT_EQ(as.listing(),
            "\n; org $2000\n"
            "2000  00 01 02 03 04 05 06 07         .BYTE ...\n"
            "2008  08 09 0A 0B 0C 0D 0E 0F\n"
            "2010  10 11 12 13\n");
  // The MADS source puts sixteen values on a line, here 16 and 4.
  EXPECT_EQ(as.madsSource(),
            "; Generated by Korvale - assemble with MADS\n"
            "\torg $2000\n"
            "\tdta $00,$01,$02,$03,$04,$05,$06,$07,$08,$09,$0A,$0B,$0C,$0D,$0E,$0F\n"
            "\tdta $10,$11,$12,$13\n");
}

TEST_F(TextOutputs, ZeroPageAndAbsoluteOperands) {
  // $12 fits the zero page, so LDA takes two bytes and JSR three, which puts rt_run at $2005.
  source(
      " ORG $2000\n"
      " LDA $12\n"
      " JSR rt_run\n"
      "rt_run RTS\n");
  assemble();
  const std::string listing = as.listing();
  EXPECT_NE(listing.find("2000  A5 12                   LDA $12\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("2002  20 05 20                JSR rt_run\n"), std::string::npos) << listing;
  const std::string mads = as.madsSource();
  EXPECT_NE(mads.find("\tLDA z:$12\n\tJSR a:rt_run\nrt_run\n\tRTS\n"), std::string::npos) << mads;
}

TEST_F(TextOutputs, MapKeepsCreationOrderAndMarksEquates) {
  // SECOND and FIRST share the value $2000 on purpose, to show how equal values are ordered. UNSET
  // depends on a label that is never defined, which does not make assembly fail as long as nothing
  // uses it.
  source(
      " ORG $2000\n"
      "SECOND = $2000\n"
      "FIRST RTS\n"
      "LOW = 3\n"
      "UNSET = NOWHERE+1\n");
  assemble();
  // The map is sorted by value, and equal values stay in creation order: SECOND comes before
  // FIRST, though the alphabet would turn them round. The label table below is not sorted, so LOW
  // comes last there.
  EXPECT_EQ(as.symbolList(),
            "$0003  LOW (equate)\n"
            "$2000  SECOND (equate)\n"
            "$2000  FIRST\n");
  // NOWHERE and UNSET have no value: left out of the map and the table.
  EXPECT_EQ(as.labelTable(),
            "mads 2.1.0 (Korvale)\nLabel table:\n"
            "00\t2000\tSECOND\n"
            "00\t2000\tFIRST\n"
            "00\t0003\tLOW\n");
  // Equates are written ahead of the first origin, wherever they stood in the source. UNSET is
  // kept here, because its expression can be written without a value.
  EXPECT_EQ(as.madsSource(),
            "; Generated by Korvale - assemble with MADS\n"
            "SECOND = $2000\n"
            "LOW = $03\n"
            "UNSET = NOWHERE+1\n"
            "\torg $2000\n"
            "FIRST\n"
            "\tRTS\n");
}

// The tests read --lab files with one reader, which takes the form the
// label table is written in and nothing else.
TEST_F(TextOutputs, LabelTableReadsBackThroughTheTestsReader) {
  source(" ORG $2000\nSTART RTS\nLOW = 3\nHIGH = $FFFF\n");
  assemble();
  std::string error;
  const auto labels = test::readLabFile(as.labelTable(), error);
  // ASSERT, because the next line dereferences the result.
  ASSERT_TRUE(labels) << error;
  EXPECT_EQ(*labels, (std::map<std::string, uint16_t>{{"START", 0x2000}, {"LOW", 3}, {"HIGH", 0xFFFF}}));
  EXPECT_EQ(test::labelInLabFile(as.labelTable(), "HIGH"), 0xFFFFu);
  // Names are matched with their case.
  EXPECT_EQ(test::labelInLabFile(as.labelTable(), "high"), std::nullopt);

  const std::string heading = "mads 2.1.0 (Korvale)\nLabel table:\n";
  struct Case {
    const char* name;
    std::string text;
  };
  // Each text departs from the valid form in one respect, so a refusal can be traced to that rule.
  const Case refused[] = {
      {"no heading", "00\t2000\tSTART\n"},
      {"half a heading", "mads 2.1.0 (Korvale)\n"},
      {"another bank", heading + "01\t2000\tSTART\n"},
      {"small hexadecimal digits", heading + "00\t20ff\tSTART\n"},
      {"three digits", heading + "00\t200\tSTART\n"},
      {"no name", heading + "00\t2000\t\n"},
      {"a blank for a tab", heading + "00\t2000 START\n"},
      {"a third tab", heading + "00\t2000\tSTART\tX\n"},
      {"a name twice", heading + "00\t2000\tSTART\n00\t2001\tSTART\n"},
      {"CR LF", heading + "00\t2000\tSTART\r\n"},
      {"no line end at the end", heading + "00\t2000\tSTART"},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(test::readLabFile(c.text, error)) << c.name;
    // A refused file and a missing name both give nullopt, so this check alone would not show that
    // the file was refused.
    EXPECT_EQ(test::labelInLabFile(c.text, "START"), std::nullopt) << c.name;
  }
}

TEST_F(TextOutputs, NoRunAddressNoRunLine) {
  source(" ORG $2000\n RTS\n");
  assemble();
  EXPECT_EQ(as.listing().find("; run"), std::string::npos);
  EXPECT_EQ(as.madsSource().find("\trun"), std::string::npos);
}

TEST_F(TextOutputs, RunLineNeedsAValueInTheListingOnly) {
  source(" ORG $2000\n RTS\n RUN NOWHERE\n INI NOWHERE+2\n");
  // Assembly reports the undefined run label; the texts are written anyway.
  image = std::make_unique<MemoryImage>();
  // Calls the assembler directly, since the fixture's assemble() asserts success.
  EXPECT_FALSE(as.assemble(*image));
  EXPECT_EQ(as.listing().find("; run"), std::string::npos);
  EXPECT_EQ(as.listing().find("; init"), std::string::npos);
  // The run and init lines are written from the expressions, which need no value, whereas the
  // listing would have to show an address.
  const std::string mads = as.madsSource();
  EXPECT_NE(mads.find("\trun NOWHERE\n\tini NOWHERE+2\n"), std::string::npos) << mads;
}

// Without items only the fixed headings remain, and no origin line is written.
TEST_F(TextOutputs, EmptyAssembly) {
  assemble();
  EXPECT_EQ(as.labelTable(), "mads 2.1.0 (Korvale)\nLabel table:\n");
  EXPECT_EQ(as.symbolList(), "");
  EXPECT_EQ(as.listing(), "");
  EXPECT_EQ(as.madsSource(), "; Generated by Korvale - assemble with MADS\n");
}

// The label of an aligned reserve has no Label item to stand at; the MADS
// source defines it as an equate of its value, so that the instructions
// naming it still assemble.
TEST_F(TextOutputs, AlignedReserveLabelBecomesAnEquateInMads) {
  source(" ORG $3100\n");
  // With the origin at $3100 the label can still be $3000, because the part needed starts at $3000
  // + $180 = $3180. The reserve runs from $3100 to the block's end at $3400, which is 768 bytes
  // rather than the full 1024.
  pmBlock(0x400, 0x180);
  source(" LDA kvl_pm_block+$180\n RTS\n");
  assemble();
  EXPECT_EQ(*as.labelValue(*as.findLabel("kvl_pm_block")), 0x3000);
  EXPECT_EQ(as.madsSource(),
            "; Generated by Korvale - assemble with MADS\n"
            "kvl_pm_block = $3000\n"
            "\torg $3100\n"
            "\t.ds 768\n"
            "\tLDA a:kvl_pm_block+384\n"
            "\tRTS\n");
  // The listing and the map show it as an ordinary address label.
  EXPECT_NE(as.listing().find("3100                          .DS 768\n"), std::string::npos) << as.listing();
  EXPECT_EQ(as.symbolList(), "$3000  kvl_pm_block\n");
}

// A byte item of a label without a part is written as its low byte, the
// only form a byte of an address can take in MADS.
TEST_F(TextOutputs, ByteOfALabelIsWrittenAsItsLowByte) {
  // At $0080 the address of HERE fits in one byte, so its low byte is also its whole value.
  source(" ORG $0080\nHERE .BYTE HERE, <HERE, >HERE, 9\n");
  assemble();
  EXPECT_NE(as.madsSource().find("HERE\n\tdta <HERE\n\tdta <HERE\n\tdta >HERE\n\tdta $09\n"), std::string::npos)
      << as.madsSource();
}

TEST_F(TextOutputs, CommentsAndSplitPoints) {
  source(" ORG $2000\n");
  as.comment("10 PRINT");
  // A split point leaves no trace in either text.
  as.splitPoint();
  source(" RTS\n");
  assemble();
  EXPECT_EQ(as.listing(), "\n; org $2000\n; 10 PRINT\n2000  60                      RTS\n");
  EXPECT_EQ(as.madsSource(),
            "; Generated by Korvale - assemble with MADS\n\torg $2000\n; 10 PRINT\n\tRTS\n");
}

}  // namespace
}  // namespace kvl
