// The layout around reserved ranges and the placing of the heap, on item
// lists shaped as the code generator leaves them: an origin, the fixed part,
// the movable tables each behind a split point, then a last split point, the
// comment "heap" and the label kvl_heap; kvl_heaptop an equate of $C000.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/layout.h"
#include "helpers/test_files.h"
#include "runtime/program_labels.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The defaults put the fixed part at $2000-$20FF, so the first table starts at $2100.
struct Program {
  uint16_t origin = 0x2000;
  int fixed = 0x100;          // bytes before the first split point
  std::vector<int> tables;    // sizes of the movable tables
};

class Layout {
 public:
  // The tests read messages back from diags.all through errorText(), so no sink is set.
  Layout() { diags.sink = nullptr; }

  // The split point comes before the table's label, so that an origin put in there moves the label
  // together with its bytes. Tables of $100 and $80 behind the default fixed part start at $2100
  // and $2200, and the heap at $2280.
  void build(const Program& p) {
    as.org(p.origin, {});
    as.bytes(Bytes(static_cast<size_t>(p.fixed), 0xEA), {});
    for (size_t i = 0; i < p.tables.size(); ++i) {
      as.splitPoint();
      as.defineLabel(as.label("table" + std::to_string(i)), {});
      as.bytes(Bytes(static_cast<size_t>(p.tables[i]), static_cast<uint8_t>(i)), {});
    }
    as.splitPoint();
    as.comment("heap");
    as.defineLabel(as.label("kvl_heap"), {});
    as.defineEquate(as.label("kvl_heaptop"), AsmExpr::number(0xC000), {});
    // Defined through the heap label, so it follows the heap until the layout gives it another
    // value.
    as.defineEquate(as.label("kvl_image_end"), AsmExpr::of(as.label("kvl_heap")), {});
  }
  // The final assembly the pipeline makes after the layout.
  bool assemble() {
    MemoryImage image;
    return as.assemble(image);
  }
  // Gives -1 both for an unknown label and for one without a value. No address is negative, so a
  // comparison with an expected address fails in either case.
  int32_t value(const std::string& name) const {
    auto id = as.findLabel(name);
    if (!id) return -1;
    return as.labelValue(*id).value_or(-1);
  }
  std::vector<int32_t> tableStarts(size_t count) const {
    std::vector<int32_t> out;
    for (size_t i = 0; i < count; ++i) out.push_back(value("table" + std::to_string(i)));
    return out;
  }
  // build() makes one Org, and the layout adds one for every block it sets at a new address. The
  // count minus one is therefore the number of moves, which also shows when nothing was touched.
  int orgCount() const {
    int n = 0;
    for (const AsmItem& item : as.items()) n += item.kind == AsmItemKind::Org;
    return n;
  }
  // One line per error, the code before the message. Anything below Error is left out, so an empty
  // text means no errors, not silence.
  std::string errorText() const {
    std::string out;
    for (const Diagnostic& d : diags.all) {
      if (d.severity >= Error) out += std::to_string(d.code) + " " + d.message + "\n";
    }
    return out;
  }

  // Must stay above the assembler, which is constructed from it.
  Diagnostics diags;
  Assembler as{diags};
};

// One layout and what it must come to. When an error is expected, tables, heap and heapTop are
// placeholders, because the test stops before it compares them.
struct LayoutCase {
  const char* name;
  int fixed;
  std::vector<int> programTables;
  std::vector<AddressRange> reserve;
  bool basicScreen = false;
  std::vector<int32_t> tables;  // expected starts
  int32_t heap = 0;
  int32_t heapTop = 0;
  int orgs = 0;                 // Org items after the layout
  std::string error;            // the expected error line, empty for none
};

// Reserved ranges include both ends. A message about the fixed part names its end as the address
// behind the last byte, so $100 bytes at $2000 run "to $2100".
TEST(LayoutProgram, Cases) {
  // Where list order decides, the table at $2100-$21FF meets $2180-$21FF first and goes to $2200,
  // where it meets $2150-$2250 and goes to $2251: two moves, three Orgs. The heap takes the larger
  // area: with $3000-$30FF reserved, $2200-$2FFF is smaller than $3100-$BFFF. When the area behind
  // is smaller, the last tables go there as far as they fit: from $BA20, two of $100 fill the room
  // exactly up to $BC20. From $BA01 two end at $BC01, but a third, or one of $300, would reach
  // $BD01.
  const std::vector<LayoutCase> cases = {
      {"no reserved range: nothing moves", 0x100, {0x100, 0x100}, {}, false,
       {0x2100, 0x2200}, 0x2300, 0xC000, 1, ""},
      {"a range below the program changes nothing but the heap top", 0x100, {0x100},
       {{0x0600, 0x06FF}}, false, {0x2100}, 0x2200, 0xC000, 1, ""},
      {"a range over the fixed part cannot be kept out of", 0x100, {0x100},
       {{0x2080, 0x2090}}, false, {}, 0, 0, 1,
       "227 the code runs from $2000 to $2100 and would have to keep out of $2080-$2090, which it "
       "cannot: the loop reads it in a row. A lower --origin, or less code, makes it fit\n"},
      {"the first range over the fixed part is named", 0x100, {0x100},
       {{0x3000, 0x30FF}, {0x1000, 0x20FF}, {0x2000, 0x2000}}, false, {}, 0, 0, 1,
       "227 the code runs from $2000 to $2100 and would have to keep out of $1000-$20FF, which it "
       "cannot: the loop reads it in a row. A lower --origin, or less code, makes it fit\n"},
      {"a range right behind the byte code moves the first table", 0x100, {0x100, 0x80},
       {{0x2100, 0x21FF}}, false, {0x2200, 0x2300}, 0x2380, 0xC000, 2, ""},
      {"a table that meets a range moves whole behind it", 0x100, {0x100, 0x100, 0x100},
       {{0x2250, 0x22FF}}, false, {0x2100, 0x2300, 0x2400}, 0x2500, 0xC000, 2, ""},
      {"a one-byte range inside a table moves the table whole", 0x100, {0x100, 0x100},
       {{0x2280, 0x2280}}, false, {0x2100, 0x2281}, 0x2381, 0xC000, 2, ""},
      {"the first range in the list decides, the next pass moves again",
       0x100, {0x100, 0x100}, {{0x2180, 0x21FF}, {0x2150, 0x2250}}, false,
       {0x2251, 0x2351}, 0x2451, 0xC000, 3, ""},
      {"nothing is left after a range up to $FFFF", 0x100, {0x7000}, {{0x9000, 0xFFFF}},
       false, {}, 0, 0, 1, "227 nothing is left after the reserved $9000-$FFFF\n"},
      {"the heap's first byte counts", 0x100, {0x6F00}, {{0x9000, 0xFFFF}}, false, {}, 0,
       0, 1, "227 nothing is left after the reserved $9000-$FFFF\n"},
      {"a heap ending right below a range up to $FFFF stays", 0x100, {0x6EFF},
       {{0x9000, 0xFFFF}}, false, {0x2100}, 0x8FFF, 0x9000, 1, ""},
      {"--basic-screen: a low heap keeps the larger area below the screen",
       0x100, {0x100}, {}, true, {0x2100}, 0x2200, 0x9C00, 1, ""},
      {"--basic-screen: a heap near the screen moves to $A000", 0x100, {0x7900}, {},
       true, {0x2100}, 0xA000, 0xC000, 2, ""},
      {"--basic-screen: a range over $A000 leaves no high area", 0x100, {0x7900},
       {{0xA000, 0xA0FF}}, true, {0x2100}, 0x9A00, 0x9C00, 1, ""},
      {"--basic-screen: a range above $A000 bounds the high area and the heap top",
       0x100, {0x7900}, {{0xB000, 0xB0FF}}, true, {0x2100}, 0xA000, 0xB000, 2, ""},
      {"more room behind a range: the heap moves behind it", 0x100, {0x100},
       {{0x3000, 0x30FF}}, false, {0x2100}, 0x3100, 0xC000, 2, ""},
      {"the heap behind a range ends at the next range", 0x100, {0x100},
       {{0x8000, 0x80FF}, {0x3000, 0x30FF}}, false, {0x2100}, 0x3100, 0x8000, 2, ""},
      {"less room behind a range: the tables before the heap that fit move there",
       0x100, {0x100, 0x100, 0x100}, {{0x8000, 0xBA00}}, false,
       {0x2100, 0xBA01, 0xBB01}, 0x2200, 0x8000, 3, ""},
      {"tables that fill the room behind a range exactly move there", 0x100,
       {0x100, 0x100, 0x100}, {{0x8000, 0xBA1F}}, false, {0x2100, 0xBA20, 0xBB20}, 0x2200, 0x8000,
       3, ""},
      {"less room behind a range and no table fits: nothing moves",
       0x100, {0x300}, {{0x8000, 0xBA00}}, false, {0x2100}, 0x2400, 0x8000, 1, ""},
      {"a range up to $FFFF above the heap: the heap stays", 0x100, {0x100},
       {{0x9000, 0xFFFF}}, false, {0x2100}, 0x2200, 0x9000, 1, ""},
      // Ranges that overlap or touch keep the program out as the one range
      // they make together, in whatever order they come.
      {"two ranges over each other above the heap: the heap goes behind both", 0x100, {0x100},
       {{0x3000, 0x30FF}, {0x3080, 0x31FF}}, false, {0x2100}, 0x3200, 0xC000, 2, ""},
      {"the same two ranges the other way round", 0x100, {0x100},
       {{0x3080, 0x31FF}, {0x3000, 0x30FF}}, false, {0x2100}, 0x3200, 0xC000, 2, ""},
      {"a chain of three ranges, the middle one first", 0x100, {0x100},
       {{0x30C0, 0x31BF}, {0x3000, 0x30FF}, {0x31A0, 0x329F}}, false, {0x2100}, 0x32A0, 0xC000, 2,
       ""},
      {"a range inside another", 0x100, {0x100}, {{0x3080, 0x30BF}, {0x3000, 0x31FF}}, false,
       {0x2100}, 0x3200, 0xC000, 2, ""},
      {"touching ranges", 0x100, {0x100}, {{0x3000, 0x30FF}, {0x3100, 0x31FF}}, false, {0x2100},
       0x3200, 0xC000, 2, ""},
      {"less room behind two ranges over each other: the tables go behind both", 0x100,
       {0x100, 0x100, 0x100}, {{0x8000, 0xB900}, {0xB800, 0xBA00}}, false, {0x2100, 0xBA01, 0xBB01},
       0x2200, 0x8000, 3, ""},
      {"the heap behind two ranges over each other ends at the next range", 0x100, {0x100},
       {{0x8000, 0x80FF}, {0x3080, 0x31FF}, {0x3000, 0x30FF}}, false, {0x2100}, 0x3200, 0x8000, 2,
       ""},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Layout l;
    l.build({0x2000, c.fixed, c.programTables});
    Options options;
    options.reserve = c.reserve;
    options.basicScreen = c.basicScreen;
    // With basicScreen set, the screen's $9C00-$9FFF becomes a reserved range too. A heap at $9A00
    // then has $200 bytes below it against $2000 from $A000, which is why it moves up.
    const std::vector<AddressRange> reserved = reservedRanges(options);
    layoutProgram(options, reserved, programLabelsByName(l.as), l.as, l.diags);
    EXPECT_EQ(l.errorText(), c.error);
    EXPECT_EQ(l.orgCount(), c.orgs);
    for (const Diagnostic& d : l.diags.all) {
      // Layout errors concern the program as a whole, so they carry no source position.
      EXPECT_EQ(d.where.line, 0);
      EXPECT_EQ(d.where.file, 0);
    }
    // A failed layout leaves no placement to compare.
    if (!c.error.empty()) continue;
    // The layout changes items and equates, so label values are read after a fresh assembly.
    ASSERT_TRUE(l.assemble()) << l.errorText();
    EXPECT_EQ(l.tableStarts(c.tables.size()), c.tables);
    EXPECT_EQ(l.value("kvl_heap"), c.heap);
    EXPECT_EQ(l.value("kvl_heaptop"), c.heapTop);
    // The heap top is now a plain constant.
    const AsmLabel& top = l.as.labels()[static_cast<size_t>(*l.as.findLabel("kvl_heaptop"))];
    EXPECT_EQ(top.kind, AsmLabelKind::Equate);
    EXPECT_TRUE(top.expr.isNumber());
  }
}

// kvl_image_end, where the part of the program that a screen under RAMTOP
// may reach ends: the heap's start as written, the end of the blocks below
// the screen when the layout has moved some of them apart.
TEST(LayoutProgram, TheImageEndsBelowTheScreen) {
  struct ImageCase {
    const char* name;
    std::vector<int> tables;
    std::vector<AddressRange> reserve;
    bool basicScreen;
    int32_t heap;
    int32_t imageEnd;
  };
  // With $8000-$BA00 reserved, two tables go to $BA01 and $BB01 and end at $BC01, while the heap
  // returns to $2200, so the image end has to leave the heap label. With the heap at $A000, the
  // blocks below the screen end at $2100 + $7900 = $9A00.
  const std::vector<ImageCase> cases = {
      {"no reserved range: the heap's start", {0x100}, {}, false, 0x2200, 0x2200},
      {"the heap behind a range: the heap's start", {0x100}, {{0x3000, 0x30FF}}, false, 0x3100,
       0x3100},
      {"tables behind a range, the heap before it: the tables' end", {0x100, 0x100, 0x100},
       {{0x8000, 0xBA00}}, false, 0x2200, 0xBC01},
      {"--basic-screen, a low heap: the heap's start", {0x100}, {}, true, 0x2200, 0x2200},
      {"--basic-screen, the heap at $A000: the blocks below the screen", {0x7900}, {}, true,
       0xA000, 0x9A00},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Layout l;
    l.build({0x2000, 0x100, c.tables});
    Options options;
    options.reserve = c.reserve;
    options.basicScreen = c.basicScreen;
    layoutProgram(options, reservedRanges(options), programLabelsByName(l.as), l.as, l.diags);
    ASSERT_TRUE(l.assemble()) << l.errorText();
    EXPECT_EQ(l.value("kvl_heap"), c.heap);
    EXPECT_EQ(l.value("kvl_image_end"), c.imageEnd);
  }
}

// Two reasons to stay out, one per pass of the loop: assembler input, and an error that was
// reported before the layout began.
TEST(LayoutProgram, DoesNothingForAssemblerSourceOrAfterAnError) {
  for (const bool assemblerInput : {true, false}) {
    Layout l;
    l.build({0x2000, 0x100, {0x100}});
    // An equate that is not a constant shows that nothing rewrote it.
    l.as.redefineEquate(*l.as.findLabel("kvl_heaptop"), AsmExpr::of(*l.as.findLabel("kvl_heap")));
    Options options;
    // Lies exactly over table0, so a layout that did run would have to move it.
    options.reserve = {{0x2100, 0x21FF}};
    if (assemblerInput) {
      options.inputKind.value = InputKind::Assembler;
    } else {
      // Raises the error count to one, and the check at the end shows that the layout adds none.
      l.diags.unrelatedError(220, SourcePos{1, 1, 1}, "earlier");
    }
    const size_t items = l.as.items().size();
    layoutProgram(options, reservedRanges(options), programLabelsByName(l.as), l.as, l.diags);
    // An inserted origin would show as one more item.
    EXPECT_EQ(l.as.items().size(), items);
    EXPECT_FALSE(l.as.labels()[static_cast<size_t>(*l.as.findLabel("kvl_heaptop"))].expr.isNumber());
    EXPECT_EQ(l.diags.errors, assemblerInput ? 0 : 1);
  }
}

TEST(LayoutProgram, WithoutHeapLabelsOnlyBlocksMove) {
  Layout l;
  l.as.org(0x2000, {});
  l.as.bytes(Bytes(0x10, 0xEA), {});
  l.as.splitPoint();
  l.as.defineLabel(l.as.label("table0"), {});
  l.as.bytes(Bytes(0x10, 1), {});
  Options options;
  // Begins right behind the fixed part ($2000-$200F), where table0 would start, so the table goes
  // to $3000.
  options.reserve = {{0x2010, 0x2FFF}};
  layoutProgram(options, reservedRanges(options), programLabelsByName(l.as), l.as, l.diags);
  EXPECT_EQ(l.errorText(), "");
  ASSERT_TRUE(l.assemble());
  EXPECT_EQ(l.value("table0"), 0x3000);
  // The missing label must not come into being through the layout's own look at it.
  EXPECT_EQ(l.as.findLabel("kvl_heaptop"), std::nullopt);
}

TEST(LayoutProgram, AnAssemblyErrorEndsTheLayout) {
  Layout l;
  l.build({0x2000, 0x100, {0x100}});
  // Refers to a label that is never defined. The layout needs addresses before it can move
  // anything, so this error ends it, and table0 stays inside the reserved range with no second
  // Org.
  l.as.word(AsmExpr::of(l.as.label("missing")), SourcePos{1, 7, 1});
  Options options;
  options.reserve = {{0x2100, 0x21FF}};
  layoutProgram(options, reservedRanges(options), programLabelsByName(l.as), l.as, l.diags);
  EXPECT_EQ(l.errorText(), "221 undefined label 'missing'\n");
  EXPECT_EQ(l.orgCount(), 1);
}

// Every pass moves one block by one range; after 10000 moves the layout
// gives up instead of running on.
TEST(LayoutAroundReserve, GivesUpAfterTenThousandMoves) {
  Layout l;
  l.build({0x2000, 0x10, {2}});
  std::vector<AddressRange> reserved;
  // Ranges of one byte with one free byte between them: the two-byte table
  // fits nowhere among them and moves past one range per pass.
  for (int k = 0; k < 10001; ++k) {
    // The table starts at $2010 and goes to $2011, $2013 and so on. After 10000 moves it lies at
    // $6E2F-$6E30, and the last range, k = 10000, is the byte $6E30. One range fewer and the table
    // would be free at the limit.
    const auto a = static_cast<uint16_t>(0x2010 + 2 * k);
    reserved.push_back({a, a});
  }
  EXPECT_FALSE(layoutAroundReserve(l.as, reserved, 0x2000, l.diags));
  EXPECT_EQ(l.errorText(), "227 the program could not be laid out around --reserve\n");
  // The moves made before giving up stay in the item list.
  EXPECT_EQ(l.orgCount(), 1 + 10000);
}

TEST(LayoutAroundReserve, NoSplitPointsNothingToMove) {
  Layout l;
  l.as.org(0x2000, {});
  l.as.bytes(Bytes(0x10, 0xEA), {});
  // Having nothing to move counts as success, and the code at $2000-$200F is clear of the range
  // anyway.
  EXPECT_TRUE(layoutAroundReserve(l.as, {{0x3000, 0x3FFF}}, 0x2000, l.diags));
  EXPECT_EQ(l.orgCount(), 1);
}

TEST(PlaceHeap, NeedsTheHeapLabelAndASplitPoint) {
  Layout l;
  l.as.org(0x2000, {});
  l.as.bytes(Bytes(0x10, 0xEA), {});
  l.as.defineLabel(l.as.label("kvl_heap"), {});
  MemoryImage scratch;
  // placeHeap takes an assembled image, so the items go through the assembler first.
  ASSERT_TRUE(l.as.assemble(scratch));
  Options options;
  // The area behind the range is larger than the one before it, but there is no split point in
  // front of the heap at which an origin could go in, so the items stay as they are.
  placeHeap(options, {{0x3000, 0x30FF}}, programLabelsByName(l.as), l.as, scratch);
  EXPECT_EQ(l.orgCount(), 1);
}

class ReservedRanges : public ::testing::Test {
 protected:
  // The content does not matter here, but the size does: it sets the length of the file's range.
  fs::path file(const std::string& name, size_t size) {
    return dir.write(name, std::string(size, 'x'));
  }
  const test::TempDir dir{"kvl-layout"};
};

TEST_F(ReservedRanges, InTheirOrder) {
  Options options;
  // Gives the directory in which the relative name beside.bin is looked up. The program file
  // itself is not written and need not exist.
  options.input = dir / "prog.bas";
  options.reserve = {{0x5000, 0x50FF}, {0x4000, 0x40FF}};
  options.basicScreen = true;
  const fs::path kb = file("one_k.bin", 1024);
  file("beside.bin", 16);
  file("empty.bin", 0);
  // $5000 bytes from $BFFF would pass the end of memory, so the range stops at $FFFF. Its start
  // lies one byte below $C000, so it still counts, unlike the file at $C000.
  const fs::path big = file("big.bin", 0x5000);
  options.embed = {
      {kb, 0x9800, std::nullopt},            // $9800-$9BFF
      {dir / "missing.bin", 0x8000, std::nullopt},  // not there: left out here
      {kb, 0x7000, 1},                       // in a bank
      {kb, 0x7000, 0},                       // bank 0 counts as none
      {kb, 0xC000, std::nullopt},            // under the OS ROM
      {kb, std::nullopt, std::nullopt},      // an executable's segments
      {dir / "empty.bin", 0x6000, std::nullopt},
      {big, 0xBFFF, std::nullopt},           // cut at $FFFF
      {"beside.bin", 0x0600, std::nullopt},  // found in the program's directory
      {dir, 0x0700, std::nullopt},           // a directory is no file
  };
  // The --reserve ranges come first as given, unsorted, then the screen, then the files in their
  // order. Touching ranges are not joined: $9800-$9BFF, from 1024 bytes, stays apart from the
  // screen at $9C00. The empty file, the missing one, the directory and the file in bank 1 leave
  // no entry.
  const std::vector<AddressRange> expected = {
      {0x5000, 0x50FF}, {0x4000, 0x40FF}, {0x9C00, 0x9FFF}, {0x9800, 0x9BFF},
      {0x7000, 0x73FF}, {0xBFFF, 0xFFFF}, {0x0600, 0x060F},
  };
  EXPECT_EQ(reservedRanges(options), expected);
}

TEST_F(ReservedRanges, NoneByDefault) {
  EXPECT_TRUE(reservedRanges(Options{}).empty());
}

}  // namespace
}  // namespace kvl
