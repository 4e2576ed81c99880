/*
 * Checks how assembler source is read into the items, labels and diagnostics of an Assembler. Most
 * tests pass a short text to parse, which splits it into lines and runs assembleSource over them,
 * and then compare the outcome with what is expected, columns included. Some go on to assemble the
 * items into a memory image and look at bytes and addresses. The last two tests compare two
 * readings with each other instead of with fixed results. Lines and columns count from 1, so a
 * statement after one blank stands in column 2.
 */
#include "asm/asm_source.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "support/source_file.h"

namespace kvl {
namespace {

// One parse of a source text: the diagnostics, the assembler and the file.
struct Parsed {
  Diagnostics diagnostics;
  // Built from `diagnostics`, and members are initialised in the order of their declaration, so
  // this one must stay below it.
  Assembler assembler{diagnostics};
  SourceFile file;
  bool aborted = false;  // a fatal error ended the source

  explicit Parsed(const std::string& source) {
    diagnostics.sink = nullptr;
    // Not the default 0, so a test can tell that positions carry the file's number.
    // AssemblesAsTheLinesOfAFile passes the same 3 to get equal positions.
    file.number = 3;
    file.name = "t.asm";
    size_t start = 0;
    // With <= a text that ends in a line feed gets an empty last line, and an empty text gets one
    // empty line. A CR before the line feed stays in the line.
    while (start <= source.size()) {
      size_t end = source.find('\n', start);
      if (end == std::string::npos) end = source.size();
      file.lines.push_back(source.substr(start, end - start));
      start = end + 1;
    }
    // A fatal error arrives as an exception. It is caught here so that the test can still look at
    // the items and messages gathered before it.
    try {
      assembleSource(file, assembler, diagnostics);
    } catch (const CompilationAborted&) {
      aborted = true;
    }
  }

  // Every diagnostic as "line:column code text".
  std::vector<std::string> messages() const {
    // The file number is left out: an entry reads like "1:5 220 LDA needs an operand".
    std::vector<std::string> out;
    for (const Diagnostic& d : diagnostics.all)
      out.push_back(std::to_string(d.where.line) + ":" + std::to_string(d.where.column) + " " +
                    std::to_string(d.code) + " " + d.message);
    return out;
  }
  // The message when there is exactly one, else a count such as "(2 messages)". That count equals
  // no expected message, so a comparison fails on too many as well as on none, and the output
  // shows how many there were.
  std::string onlyMessage() const {
    std::vector<std::string> m = messages();
    return m.size() == 1 ? m[0] : "(" + std::to_string(m.size()) + " messages)";
  }
  const std::vector<AsmItem>& items() const { return assembler.items(); }
  int32_t id(const char* name) const {
    // The -99 for an unknown name differs from the -1 that an AsmExpr holds where it has no label,
    // so the two cannot be mixed up in a comparison.
    std::optional<int32_t> l = assembler.findLabel(name);
    return l ? *l : -99;
  }
};

std::unique_ptr<Parsed> parse(const std::string& source) {
  return std::make_unique<Parsed>(source);
}

// The item kinds in source order. Comparing the whole list checks the number of items too, which
// tests rely on before they index into them.
std::vector<AsmItemKind> kinds(const Parsed& p) {
  std::vector<AsmItemKind> out;
  for (const AsmItem& i : p.items()) out.push_back(i.kind);
  return out;
}

using K = AsmItemKind;
using M = AddressMode;

TEST(AsmSource, CommentsAndBlankLines) {
  // Tab, vertical tab, form feed and the CR left by the line split all count as blanks, so the
  // third line is empty to the parser.
  auto p = parse("; only a comment\n   \n\t\v\f\r\n;\n   ; indented comment");
  EXPECT_TRUE(p->items().empty());
  EXPECT_TRUE(p->messages().empty());

  // A quote takes the next character: a semicolon constant does not start a
  // comment, and neither does one inside a string.
  auto q = parse(" LDA #';'\n LDA #';\n .BYTE \"a;b\" ; comment\n LDA #'\"';x");
  // The closing quote of a character constant may be left out: the first two lines differ only in
  // that and give the same operand. In the last line the constant is a double quote, which must
  // not open a string that would swallow the comment.
  EXPECT_TRUE(q->messages().empty()) << q->onlyMessage();
  ASSERT_EQ(q->items().size(), 4u);
  EXPECT_EQ(q->items()[0].operand, AsmExpr::number(';'));
  EXPECT_EQ(q->items()[1].operand, AsmExpr::number(';'));
  EXPECT_EQ(q->items()[2].bytes, std::vector<uint8_t>({'a', ';', 'b'}));
  EXPECT_EQ(q->items()[3].operand, AsmExpr::number('"'));
}

TEST(AsmSource, CharacterConstantFollowedByComment) {
  // In the last operand the first quote takes the second as its character and the third closes the
  // constant. Here the semicolon follows the closing quote directly, so the parser has to step
  // over that quote before it looks for a comment.
  auto p = parse(" LDA #'a';note\n CMP #'b' ; note\n .BYTE 'x','y';z\n LDX #''';q");
  EXPECT_TRUE(p->messages().empty()) << p->onlyMessage();
  // Four lines give five items, since each element of the .BYTE list is an item of its own.
  ASSERT_EQ(p->items().size(), 5u);
  EXPECT_EQ(p->items()[0].operand, AsmExpr::number('a'));
  EXPECT_EQ(p->items()[1].operand, AsmExpr::number('b'));
  EXPECT_EQ(p->items()[2].operand, AsmExpr::number('x'));
  EXPECT_EQ(p->items()[3].operand, AsmExpr::number('y'));
  EXPECT_EQ(p->items()[4].operand, AsmExpr::number('\''));
}

TEST(AsmSource, FirstColumn) {
  // Labels also begin in the first column, but a reserved word alone there is read as the
  // statement.
  auto rts = parse("RTS");
  EXPECT_EQ(kinds(*rts), std::vector<K>({K::Instruction}));
  EXPECT_EQ(rts->items()[0].mnemonic, Mnemonic::RTS);
  EXPECT_EQ(rts->items()[0].pos.column, 1);

  // START is not reserved, so it is a label, and the instruction's position is that of its own
  // word: five letters and a blank put RTS in column 7.
  auto start = parse("START RTS");
  EXPECT_EQ(kinds(*start), std::vector<K>({K::Label, K::Instruction}));
  EXPECT_EQ(start->items()[0].label, start->id("START"));
  EXPECT_EQ(start->items()[1].pos.column, 7);

  // A reserved word followed by another one is a label.
  auto lda = parse("LDA RTS");
  EXPECT_EQ(kinds(*lda), std::vector<K>({K::Label, K::Instruction}));
  EXPECT_EQ(lda->assembler.labels()[lda->items()[0].label].name, "LDA");
  EXPECT_EQ(lda->items()[1].mnemonic, Mnemonic::RTS);

  // Reserved words in the first column work as statements when an operand follows. A colon may end
  // a label with no blank after it, as in loop:nop, or with a blank before it, as in x2 :dex.
  auto statements = parse("LDA #1\nASL A\n.byte 1\norg $2000\nloop:nop\nnext: inx\nx2 :dex");
  EXPECT_TRUE(statements->messages().empty()) << statements->onlyMessage();
  EXPECT_EQ(kinds(*statements),
            std::vector<K>({K::Instruction, K::Instruction, K::Byte, K::Org, K::Label,
                            K::Instruction, K::Label, K::Instruction, K::Label, K::Instruction}));
  EXPECT_EQ(statements->items()[1].mode, M::Accumulator);
  // The source spells this label loop, so the lookup disregards case.
  EXPECT_NE(statements->id("LOOP"), -99);
  EXPECT_NE(statements->id("x2"), -99);
  EXPECT_EQ(statements->assembler.labels()[statements->id("next")].definedAt.column, 1);
}

TEST(AsmSource, ReservedWordsAndDirectiveAliases) {
  // The 14 directive names and the 56 mnemonics are reserved in any case;
  // EQU, register names and near misses are not.
  for (const char* word : {"ORG", "run", "Ini", "INIT", ".BYTE", ".by", "db", "DTA", ".Word",
                           ".WO", "DW", ".ds", "DS", ".RES", "lda", "TYA", "Brk"}) {
    EXPECT_TRUE(AsmParser::isReserved(word)) << word;
  }
  for (const char* word : {"EQU", "A", "X", "Y", "Z", "BYTE", ".BYT", "INITS", "DD", "RES", "D",
                           ".DB", "LDAX", ""}) {
    EXPECT_FALSE(AsmParser::isReserved(word)) << word;
  }

  // In the first column a reserved word followed by another one is a label;
  // every alias of a directive then does what its directive does.
  struct Case {
    const char* alias;
    // RUN, INI and INIT have an empty list because they append no item; they set an expression on
    // the assembler, which is checked separately below.
    std::vector<K> kinds;  // of "<alias> 5" indented
  } cases[] = {
      {"ORG", {K::Org}},      {"RUN", {}},           {"INI", {}},          {"INIT", {}},
      {".BYTE", {K::Byte}},   {".BY", {K::Byte}},    {"DB", {K::Byte}},    {"DTA", {K::Byte}},
      {".WORD", {K::Word}},   {".WO", {K::Word}},    {"DW", {K::Word}},    {".DS", {K::Reserve}},
      {"DS", {K::Reserve}},   {".RES", {K::Reserve}},
  };
  for (const Case& c : cases) {
    const std::string alias = c.alias;
    // The label check: with RTS behind it, even a directive name becomes a label that can be
    // looked up.
    auto label = parse(alias + " RTS");
    EXPECT_TRUE(label->messages().empty()) << alias << ": " << label->onlyMessage();
    EXPECT_EQ(kinds(*label), std::vector<K>({K::Label, K::Instruction})) << alias;
    EXPECT_NE(label->id(c.alias), -99) << alias;

    std::string lower = alias;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Indented, indented in small letters, and in the first column. The 5 after the word is not a
    // reserved word, so in the last form the alias is still a directive and not a label.
    for (const std::string& source : {" " + alias + " 5", " " + lower + " 5", alias + " 5"}) {
      auto p = parse(source);
      EXPECT_TRUE(p->messages().empty()) << source << ": " << p->onlyMessage();
      EXPECT_EQ(kinds(*p), c.kinds) << source;
      EXPECT_EQ(p->assembler.runExpression().has_value(), alias == "RUN") << source;
      // rfind from position 0 tests for a prefix, so this expects an expression for INI and for
      // INIT and for no other alias.
      EXPECT_EQ(p->assembler.initExpression().has_value(), alias.rfind("INI", 0) == 0) << source;
      if (!p->items().empty()) {
        const AsmItem& item = p->items()[0];
        // An Org item keeps its number in orgAddress, while the other kinds keep theirs in the
        // operand's constant.
        EXPECT_EQ(item.kind == K::Org ? int32_t{item.orgAddress} : item.operand.constant, 5)
            << source;
        EXPECT_EQ(item.pos.column, source[0] == ' ' ? 2 : 1) << source;
      }
    }
  }
}

TEST(AsmSource, Equates) {
  // An equate may be indented, unlike a label, and the = needs no blanks around it. EQU is taken
  // in any case and after a tab.
  for (const char* src :
       {"COUNT = 5", "COUNT EQU 5", "  COUNT = 5", "\tcount equ 5", "COUNT=5", "COUNT\tEqu\t5"}) {
    auto p = parse(src);
    EXPECT_TRUE(p->messages().empty()) << src << ": " << p->onlyMessage();
    // An equate only defines a name; it puts nothing into the item list.
    EXPECT_TRUE(p->items().empty()) << src;
    const AsmLabel& l = p->assembler.labels().at(p->id("COUNT"));
    EXPECT_EQ(l.kind, AsmLabelKind::Equate) << src;
    EXPECT_EQ(l.expr, AsmExpr::number(5)) << src;
  }
  // X and Y are ordinary names here, since register names are not reserved. Y has no value, so the
  // equate keeps the form label plus constant instead of a number.
  auto indented = parse("   X = Y+1");
  EXPECT_EQ(indented->assembler.labels().at(indented->id("X")).definedAt.column, 4);
  EXPECT_EQ(indented->assembler.labels().at(indented->id("X")).expr,
            AsmExpr::of(indented->id("Y"), 1));

  // After a label an equate may follow on the same line.
  auto both = parse("HERE  SIZE = 3");
  EXPECT_EQ(kinds(*both), std::vector<K>({K::Label}));
  EXPECT_EQ(both->assembler.labels().at(both->id("SIZE")).kind, AsmLabelKind::Equate);

  // EQU counts only as a whole word. EQUAL is therefore looked up as a statement, and COUNT before
  // it has already become a label.
  auto equal = parse("COUNT EQUAL 5");
  EXPECT_EQ(kinds(*equal), std::vector<K>({K::Label}));
  EXPECT_EQ(equal->onlyMessage(), "1:7 220 unknown instruction or directive 'EQUAL'");

  // Text left after the expression drops the whole equate: COUNT stays undefined and does not get
  // the value 5.
  auto rest = parse("COUNT = 5 6");
  EXPECT_EQ(rest->onlyMessage(), "1:11 220 unexpected text after the expression");
  EXPECT_FALSE(rest->assembler.findLabel("COUNT").has_value());
}

TEST(AsmSource, AccumulatorAndImplied) {
  // A and @ both name the accumulator. They are also accepted after an implied instruction such as
  // INX, where they change nothing and the mode stays Implied.
  auto p = parse(" ASL\n ASL A\n asl @\n ROR a  \n INX A\n INX @\n NOP");
  EXPECT_TRUE(p->messages().empty()) << p->onlyMessage();
  std::vector<M> modes;
  for (const AsmItem& i : p->items()) modes.push_back(i.mode);
  EXPECT_EQ(modes, std::vector<M>({M::Accumulator, M::Accumulator, M::Accumulator, M::Accumulator,
                                   M::Implied, M::Implied, M::Implied}));
  // The column is the one after the last character read: 5 behind " LDA", and 7 behind " lda A",
  // where A is the accumulator and no label. The message gives the mnemonic in capitals.
  EXPECT_EQ(parse(" LDA")->onlyMessage(), "1:5 220 LDA needs an operand");
  EXPECT_EQ(parse(" lda A")->onlyMessage(), "1:7 220 LDA needs an operand");
  EXPECT_EQ(parse(" BNE")->onlyMessage(), "1:5 220 BNE needs an operand");
}

TEST(AsmSource, OperandModes) {
  // The mode depends on the value and on what the mnemonic offers. $12 gives ZeroPage with LDA but
  // Absolute with JMP, and $12,Y gives ZeroPageY with LDX but AbsoluteY with LDA. A prefix
  // overrides the value: A:$12 is Absolute, and Z:$1234 stays ZeroPage with its constant uncut.
  struct Case {
    const char* source;
    AsmItemKind kind;
    Mnemonic mnemonic;
    AddressMode mode;
    // The part is recorded beside the value and not applied to it: <$1234 is Low with the constant
    // still 0x1234.
    OperandPart part;
    int32_t constant;
  } cases[] = {
      {" LDA #5", K::Instruction, Mnemonic::LDA, M::Immediate, OperandPart::Whole, 5},
      {" LDA #<$1234", K::Instruction, Mnemonic::LDA, M::Immediate, OperandPart::Low, 0x1234},
      {" LDA # > $1234", K::Instruction, Mnemonic::LDA, M::Immediate, OperandPart::High, 0x1234},
      {" LDA $12", K::Instruction, Mnemonic::LDA, M::ZeroPage, OperandPart::Whole, 0x12},
      {" LDA $1234", K::Instruction, Mnemonic::LDA, M::Absolute, OperandPart::Whole, 0x1234},
      {" LDA $12,X", K::Instruction, Mnemonic::LDA, M::ZeroPageX, OperandPart::Whole, 0x12},
      {" LDA $12 , y", K::Instruction, Mnemonic::LDA, M::AbsoluteY, OperandPart::Whole, 0x12},
      {" LDX $12,Y", K::Instruction, Mnemonic::LDX, M::ZeroPageY, OperandPart::Whole, 0x12},
      {" STA $1234,X", K::Instruction, Mnemonic::STA, M::AbsoluteX, OperandPart::Whole, 0x1234},
      {" LDA ($12,X)", K::Instruction, Mnemonic::LDA, M::IndirectX, OperandPart::Whole, 0x12},
      {" LDA ( $12 , x )", K::Instruction, Mnemonic::LDA, M::IndirectX, OperandPart::Whole, 0x12},
      {" LDA ($12),Y", K::Instruction, Mnemonic::LDA, M::IndirectY, OperandPart::Whole, 0x12},
      {" JMP ($1234)", K::Instruction, Mnemonic::JMP, M::Indirect, OperandPart::Whole, 0x1234},
      {" JMP $12", K::Instruction, Mnemonic::JMP, M::Absolute, OperandPart::Whole, 0x12},
      {" LDA Z:$1234", K::Instruction, Mnemonic::LDA, M::ZeroPage, OperandPart::Whole, 0x1234},
      {" LDA z:$10,x", K::Instruction, Mnemonic::LDA, M::ZeroPageX, OperandPart::Whole, 0x10},
      {" LDX Z:$10,Y", K::Instruction, Mnemonic::LDX, M::ZeroPageY, OperandPart::Whole, 0x10},
      {" LDA A:$12", K::Instruction, Mnemonic::LDA, M::Absolute, OperandPart::Whole, 0x12},
      {" LDA a:$12,X", K::Instruction, Mnemonic::LDA, M::AbsoluteX, OperandPart::Whole, 0x12},
      {" LDA A:($12),Y", K::Instruction, Mnemonic::LDA, M::IndirectY, OperandPart::Whole, 0x12},
      {" BNE $2000", K::Branch, Mnemonic::BNE, M::Relative, OperandPart::Whole, 0x2000},
  };
  for (const Case& c : cases) {
    auto p = parse(c.source);
    EXPECT_TRUE(p->messages().empty()) << c.source << ": " << p->onlyMessage();
    ASSERT_EQ(p->items().size(), 1u) << c.source;
    const AsmItem& i = p->items()[0];
    EXPECT_EQ(i.kind, c.kind) << c.source;
    EXPECT_EQ(i.mnemonic, c.mnemonic) << c.source;
    EXPECT_EQ(i.mode, c.mode) << c.source;
    EXPECT_EQ(i.part, c.part) << c.source;
    EXPECT_EQ(i.operand, AsmExpr::number(c.constant)) << c.source;
    // The file number that Parsed gives to its source.
    EXPECT_EQ(i.pos.file, 3);
    EXPECT_EQ(i.pos.line, 1);
    EXPECT_EQ(i.pos.column, 2) << c.source;
  }
  // Z: on an instruction without a zero-page form is an addressing-mode error.
  auto jmp = parse(" JMP Z:$12");
  // The statement leaves no item behind, and the error stands at the mnemonic in column 2, not at
  // the operand.
  EXPECT_TRUE(jmp->items().empty());
  EXPECT_EQ(jmp->onlyMessage(), "1:2 224 JMP does not support this addressing mode");
  // A name followed by ':' other than Z or A is no prefix.
  EXPECT_EQ(parse(" LDA Q:5")->onlyMessage(), "1:7 220 unexpected text ':5'");
  // A label operand that is not a register.
  auto label = parse(" LDA X\n LDA A1");
  // X is a register only in an index position after a comma. As the whole operand it is a label,
  // and A1 is not the accumulator although it begins with A.
  EXPECT_TRUE(label->messages().empty());
  EXPECT_EQ(label->items()[0].operand, AsmExpr::of(label->id("X")));
  EXPECT_EQ(label->items()[1].operand, AsmExpr::of(label->id("A1")));
}

TEST(AsmSource, SyntaxErrorsAndColumns) {
  // Labels must begin in the first column, which is why the indented LOOP: is reported as an
  // unknown instruction while "LOOP: #1" gets as far as the statement after it.
  struct Case {
    const char* source;
    // The first number is the column. Faults in a value are reported just behind the expression,
    // as for ORG $10000 in column 12. A number too large is reported at the digit that takes it
    // past $FFFFFF: the eighth digit of 16777216 stands in column 14.
    const char* message;  // "column text"
  } cases[] = {
      {"#5", "1 expected a label or a statement"},
      {"1ABC", "1 expected a label or a statement"},
      {"LOOP: #1", "7 expected a statement"},
      {"   FOO #1", "4 unknown instruction or directive 'FOO'"},
      {"  LOOP:", "3 unknown instruction or directive 'LOOP'"},
      {" .byte1 2", "2 unknown instruction or directive '.byte1'"},
      {" LDA #1 X", "9 unexpected text 'X'"},
      {" LDA ($12),Y  Z  ", "15 unexpected text 'Z  '"},
      {" LDA #", "7 expected an expression"},
      {" .BYTE 1,", "10 expected an expression"},
      {" .BYTE", "7 expected an expression"},
      {" .WORD 1,,2", "10 unexpected ',' in expression"},
      {" LDA #$", "8 expected digits"},
      {" LDA #%2", "8 expected digits"},
      {" LDA #16777216", "14 number too large"},
      {" LDA #$1000000", "14 number too large"},
      {" LDA #%1000000000000000000000000", "32 number too large"},
      {" LDA #99999999999999999999999999", "14 number too large"},
      {" LDA #'", "8 expected a character after '"},
      {" LDA #[1+2", "11 expected ']'"},
      {" LDA #+1", "7 unexpected '+' in expression"},
      {" LDA #1/0", "10 division by zero"},
      {" LDA #FOO*2", "12 expression too complex (only label + constant is allowed)"},
      {" LDA #2+[FOO-BAR]+BAZ", "22 expression too complex (only label + constant is allowed)"},
      {" ORG FOO", "9 ORG address must be a constant"},
      {" ORG $10000", "12 ORG address out of range"},
      {" ORG -1", "8 ORG address out of range"},
      {" .DS FOO", "9 reserved size must be a constant"},
      {" DS $10000", "11 reserved size out of range"},
      {" .BYTE \"abc", "12 missing '\"'"},
      {" LDA ($12,Y)", "11 expected register X"},
      {" LDA ($12),X", "12 expected register Y"},
      {" LDA ($12", "10 expected ')'"},
      {" LDA ($12,X", "12 expected ')'"},
      {" LDA $12,Z", "10 expected register X or Y"},
      {" LDA $12,", "10 expected register X or Y"},
  };
  for (const Case& c : cases) {
    const std::string m = c.message;
    const size_t blank = m.find(' ');
    auto p = parse(c.source);
    // Puts the line and the code around the column: "7 expected ')'" would become "1:7 220
    // expected ')'". The second substr starts at the blank, so it brings its own separator.
    EXPECT_EQ(p->onlyMessage(), "1:" + m.substr(0, blank) + " 220" + m.substr(blank)) << c.source;
  }
}

TEST(AsmSource, OneSyntaxErrorPerLineAndLinesGoOn) {
  // The first line has more text after its fault, yet gives one message, and reading resumes with
  // the next line.
  auto p = parse(" LDA #$ FOO BAR\n NOP\n .BYTE 1,2,#\n INX");
  EXPECT_EQ(p->messages(), std::vector<std::string>({"1:8 220 expected digits",
                                                     "3:12 220 unexpected '#' in expression"}));
  // Items before the fault on its line stay.
  EXPECT_EQ(kinds(*p), std::vector<K>({K::Instruction, K::Byte, K::Byte, K::Instruction}));
  // The broken LDA left no item, while the two elements before the # did.
  EXPECT_EQ(p->diagnostics.errors, 2);

  // Errors of the assembler come besides the line's syntax error.
  auto twice = parse("X NOP\nX LDA #");
  // The label is defined as soon as it is read, so its report and the note on the earlier place
  // come before the fault in the operand of the same line.
  EXPECT_EQ(twice->messages(), std::vector<std::string>({"2:1 222 label 'X' is defined twice",
                                                         "1:1 211 previous definition of 'X'",
                                                         "2:8 220 expected an expression"}));
  // An addressing-mode error is no syntax error: text left after the
  // statement is still reported.
  auto mode = parse(" STA #1 X\n JMP Z:$12 , X");
  // In the second line ", X" belongs to the operand and is read with it, so nothing is left over
  // and only the mode is reported.
  EXPECT_EQ(mode->messages(), std::vector<std::string>({
                                  "1:2 224 STA does not support this addressing mode",
                                  "1:9 220 unexpected text 'X'",
                                  "2:2 224 JMP does not support this addressing mode",
                              }));
}

TEST(AsmSource, ByteAndWordLists) {
  auto p = parse(
      " .BYTE \"A\"\"B\", <$1234, >$1234, 7\n DB \"\"\n dta 1\n .by 2\n"
      " .WORD $1234, FOO+1\n DW 3\n .wo 4");
  EXPECT_TRUE(p->messages().empty()) << p->onlyMessage();
  // The string is one Bytes item and each number a Byte item. The empty string of the second line
  // adds none, which is why five Byte entries follow and not six.
  EXPECT_EQ(kinds(*p), std::vector<K>({K::Bytes, K::Byte, K::Byte, K::Byte, K::Byte, K::Byte,
                                       K::Word, K::Word, K::Word, K::Word}));
  // A doubled quote inside a string stands for one quote character.
  EXPECT_EQ(p->items()[0].bytes, std::vector<uint8_t>({'A', '"', 'B'}));
  EXPECT_EQ(p->items()[1].part, OperandPart::Low);
  EXPECT_EQ(p->items()[1].operand, AsmExpr::number(0x1234));
  EXPECT_EQ(p->items()[2].part, OperandPart::High);
  EXPECT_EQ(p->items()[3].part, OperandPart::Whole);
  EXPECT_EQ(p->items()[3].operand, AsmExpr::number(7));
  EXPECT_EQ(p->items()[7].operand, AsmExpr::of(p->id("FOO"), 1));
  // Bytes of a string stay as written (no conversion).
  auto raw = parse(" .BYTE \"\xC3\xA9\"");
  EXPECT_EQ(raw->items()[0].bytes, std::vector<uint8_t>({0xC3, 0xA9}));
}

// `count` elements after `head`, separated by ','.
std::string dataList(const std::string& head, const std::string& element, int count) {
  // The first element is written without a comma, so `count` must be at least 1: an element "1"
  // and a count of 3 give 1,1,1 after the head.
  std::string line = head + element;
  for (int i = 1; i < count; ++i) line += "," + element;
  return line;
}

// A data list of a million elements stops at the first that passes $FFFF,
// before the rest of it is read.
TEST(AsmSource, ADataListStopsWhereItCannotFit) {
  // The column is that of the element that does not fit. From $FFF0 eight words fit, so the ninth
  // is named, at 8 + 2 * 8 = 24, and would reach $10002. Without an origin, counting starts at 0:
  // 65536 bytes fit, and the next stands at 5 + 2 * 65536 = 131077. A string is reported where it
  // opens, with the first byte that passes the end.
  struct Case {
    const char* name;
    std::string source;
    const char* message;  // none: the list is taken
  };
  // The same tail for every case, so the table holds just the position and the address reached.
  const std::string past =
      " with this and memory stops at $10000: it cannot fit in the 64 KB that the 6502 "
      "addresses, and the rest of the source is not read";
  const Case cases[] = {
      // 16 bytes fit below $10000, the 17th does not: column 8 + 2 * 16.
      {"bytes", " ORG $FFF0\n" + dataList(" .BYTE ", "1", 1000000),
       "2:40 227 the code reaches $10001"},
      {"bytes that fit", " ORG $FFF0\n" + dataList(" .BYTE ", "1", 16), nullptr},
      {"words", " ORG $FFF0\n" + dataList(" .WORD ", "1", 1000000),
       "2:24 227 the code reaches $10002"},
      {"words that fit", " ORG $FFF0\n" + dataList(" DW ", "1", 8), nullptr},
      {"a string", " ORG $FFF0\n .BYTE 1,\"" + std::string(1000000, 'A') + "\"",
       "2:10 227 the code reaches $10001"},
      // Without an origin the list itself is longer than 64 KB.
      {"no origin", dataList(" DB ", "0", 1000000), "1:131077 227 the code reaches $10001"},
      // A list that begins past the end leaves the report to the assembly,
      // which gives the whole reach.
      {"after a reservation", " ORG $FF00\n .DS 300\n .BYTE 1,2,3", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = parse(c.source);
    if (c.message == nullptr) {
      // A list that ends exactly at $10000 still fits, so reading must neither stop nor report.
      EXPECT_FALSE(p->aborted);
      EXPECT_TRUE(p->messages().empty()) << p->onlyMessage();
      continue;
    }
    EXPECT_TRUE(p->aborted);
    EXPECT_EQ(p->onlyMessage(), c.message + past);
    // One item per byte up to the end of memory makes about 65536. A parser that read the whole
    // list first would have a million here.
    EXPECT_LT(p->items().size(), 70000u);
  }
}

TEST(AsmSource, OriginsReserveRunAndInit) {
  auto p =
      parse(" ORG $2000\nSTART .DS 3\n .RES 0\n ds $FFFF\n RUN START\n INIT START+2\n INI $600");
  // The reservations run far past $10000, $2003 plus $FFFF, but reading them reports nothing; a
  // reservation is recorded with its size alone.
  EXPECT_TRUE(p->messages().empty()) << p->onlyMessage();
  // RUN, INIT and INI are missing from this list because they append no items. A reservation of 0
  // bytes does get one.
  EXPECT_EQ(kinds(*p), std::vector<K>({K::Org, K::Label, K::Reserve, K::Reserve, K::Reserve}));
  EXPECT_EQ(p->items()[0].orgAddress, 0x2000);
  EXPECT_EQ(p->items()[2].operand.constant, 3);
  EXPECT_EQ(p->items()[2].pos.column, 7);
  EXPECT_EQ(p->items()[4].operand.constant, 0xFFFF);
  EXPECT_EQ(p->assembler.runExpression(), AsmExpr::of(p->id("START")));
  // INI and INIT set the same expression, so INI $600 replaces the START+2 given before it.
  EXPECT_EQ(p->assembler.initExpression(), AsmExpr::number(0x600));  // the last one wins
  // An equate defined above is a constant for ORG.
  auto e = parse("BASE = $3000\n ORG BASE+$10");
  EXPECT_EQ(e->items()[0].orgAddress, 0x3010);
  // A label defined further down is not.
  EXPECT_EQ(parse(" ORG LATER\nLATER NOP")->messages()[0],
            "1:11 220 ORG address must be a constant");
}

TEST(AsmSource, ExpressionForms) {
  auto p = parse(
      " LDA #FOO-BAR+3\n LDA #FOO-FOO\n LDA #3+FOO\n LDA #-FOO\n LDA #FOO-[3-1]\n"
      " LDA #FOO+1-BAR-1");
  EXPECT_TRUE(p->messages().empty()) << p->onlyMessage();
  // Both names are used but not defined in this source; the parser gives them numbers all the
  // same, so they can be looked up here.
  const int32_t foo = p->id("FOO"), bar = p->id("BAR");
  // The braces hold the label added, the constant and the label subtracted: FOO + 3 - BAR.
  EXPECT_EQ(p->items()[0].operand, (AsmExpr{foo, 3, bar}));
  // The same label added and subtracted cancels out, even though its value is not known.
  EXPECT_EQ(p->items()[1].operand, AsmExpr::number(0));
  EXPECT_EQ(p->items()[2].operand, AsmExpr::of(foo, 3));
  // -1 in the first place means that no label is added, only FOO subtracted.
  EXPECT_EQ(p->items()[3].operand, (AsmExpr{-1, 0, foo}));
  EXPECT_EQ(p->items()[4].operand, AsmExpr::of(foo, -2));
  EXPECT_EQ(p->items()[5].operand, (AsmExpr{foo, 0, bar}));
  // FOO is defined below the line that uses it, so its value is not known yet, and a product with
  // an unknown label does not fit the form of an AsmExpr.
  EXPECT_EQ(parse(" LDA #3*FOO\nFOO = 2")->onlyMessage(),
            "1:12 220 expression too complex (only label + constant is allowed)");
  // With values known now, any form is folded to a number.
  auto known = parse("A1 = 6\nB1 = 4\n LDA #A1*B1+A1/B1-[B1-A1]\n LDA #B1+A1+A1");
  EXPECT_TRUE(known->messages().empty()) << known->onlyMessage();
  // The parts are 24, then 6 / 4 cut to 1, then minus the bracket's -2: 27 in all.
  EXPECT_EQ(known->items()[0].operand, AsmExpr::number(6 * 4 + 6 / 4 + 2));
  // A sum keeps a label where the form allows it. An AsmExpr has room for one added label, so B1
  // and one A1 are replaced by their values, 4 + 6, and the other A1 stays.
  EXPECT_EQ(known->items()[1].operand, AsmExpr::of(known->id("A1"), 10));
}

// A difference of two labels, each with a constant of its own, stays
// FIN - START plus both constants, whichever side of a bracket they stand
// on and whether the labels come before the line or after it. FIN is
// START + 16 in both layouts.
TEST(AsmSource, ADifferenceOfLabelsKeepsTheConstantsOfBoth) {
  struct Case {
    const char* operand;
    // Worked out from the operand's own constants: [FIN-2]-[START-7] has -2 + 7 = 5, so the byte
    // expected is 16 + 5 = 21.
    int32_t constant;  // the operand less FIN - START
  } cases[] = {
      {"[FIN+5]-[START+2]", 3},
      {"FIN+5-[START+2]", 3},
      {"[FIN-2]-[START-7]", 5},
      {"[FIN+5]-START", 5},
      {"FIN-[START+2]", -2},
      {"[FIN+5]-[START+2]+1", 4},
  };
  // Where the byte after the LDA opcode lies. In the first layout NOP takes $2000 and the opcode
  // $2001, so the operand is at $2002, and 13 reserved bytes put FIN at $2010. In the second FIN
  // is at $2010 as well, the opcode follows its NOP at $2011 and the operand is at $2012.
  struct Layout {
    const char* name;
    const char* before;  // the lines before LDA, and after it
    const char* after;
    uint16_t operandAt;
  } layouts[] = {
      {"labels after the line", " ORG $2000\nSTART NOP\n", " .DS 13\nFIN NOP\n", 0x2002},
      {"labels before the line", " ORG $2000\nSTART .DS 16\nFIN NOP\n", "", 0x2012},
  };
  for (const Layout& layout : layouts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(layout.name) + ": " + c.operand);
      auto p = parse(std::string(layout.before) + " LDA #" + c.operand + "\n" + layout.after);
      ASSERT_TRUE(p->messages().empty()) << p->onlyMessage();
      auto image = std::make_unique<MemoryImage>();
      ASSERT_TRUE(p->assembler.assemble(*image));
      // Indexed by the 6502 address. The result fits in one byte, so the immediate operand shows
      // the whole sum.
      EXPECT_EQ(image->bytes[layout.operandAt], 16 + c.constant);
    }
  }
}

TEST(AsmSource, ExpressionArithmetic) {
  // Operators of one rank go from left to right, so 100/7/2 is 14/2 = 7, and division cuts towards
  // zero. The wrapping cases work modulo 2 to the 32nd: $800000*$100 is 2 to the 31st, which
  // becomes INT32_MIN. Dividing that by -1 would overflow a plain int32_t division, and INT32_MIN
  // is expected again. The expected products are formed in unsigned 64-bit arithmetic, whose low
  // 32 bits stay right even when the product is longer.
  struct Case {
    const char* expression;
    int32_t value;
  } cases[] = {
      {"2+3*4", 14},
      {"[2+3]*4", 20},
      {"10-2-3", 5},
      {"100/7/2", 7},
      {"-7/2", -3},
      {"7/-2", -3},
      {"--5", 5},
      {"- [1+2] * 2", -6},
      {"$ff+%101+'A", 255 + 5 + 65},
      {"'A'+1", 66},
      {"' '", 32},
      {"16777215", 0xFFFFFF},
      {"$FFFFFF", 0xFFFFFF},
      {"$abcdef", 0xABCDEF},
      // 32-bit results wrap, with no undefined behaviour on the way.
      {"$800000*$100", INT32_MIN},
      {"-$800000*$100/-1", INT32_MIN},
      {"$800000*$100-1", INT32_MAX},
      {"$FFFFFF*$FFFFFF", static_cast<int32_t>(static_cast<uint32_t>(0xFFFFFFull * 0xFFFFFFull))},
      {"$FFFFFF*$FFFFFF*$FFFFFF",
       static_cast<int32_t>(static_cast<uint32_t>(0xFFFFFFull * 0xFFFFFFull * 0xFFFFFFull))},
  };
  for (const Case& c : cases) {
    // Through .WORD, since the item keeps the full 32-bit value as its operand; nothing is cut to
    // 16 bits at this stage.
    auto p = parse(std::string(" .WORD ") + c.expression);
    EXPECT_TRUE(p->messages().empty()) << c.expression << ": " << p->onlyMessage();
    ASSERT_EQ(p->items().size(), 1u) << c.expression;
    EXPECT_EQ(p->items()[0].operand, AsmExpr::number(c.value)) << c.expression;
  }
  // Symbolic constants wrap too: a label plus a large sum.
  std::string sum = " .WORD FOO";
  // 135 times 16777215 is 2264924025, more than an int32_t holds, so the constant kept beside FOO
  // must wrap to -2030043271.
  for (int i = 0; i < 135; ++i) sum += "+$FFFFFF";
  auto big = parse(sum);
  EXPECT_TRUE(big->messages().empty()) << big->onlyMessage();
  EXPECT_EQ(
      big->items()[0].operand,
      AsmExpr::of(big->id("FOO"), static_cast<int32_t>(static_cast<uint32_t>(135ull * 0xFFFFFF))));
}

TEST(AsmSource, CraftedExpressionsDoNotCrash) {
  // The first bracket stands in column 7, so column 263 is that of the 257th: 256 levels are taken
  // and the next is refused, long before 200000 of them could exhaust the stack. Minus signs count
  // as levels in the same way.
  const std::string brackets(200000, '[');
  EXPECT_EQ(parse(" LDA #" + brackets + "1")->onlyMessage(),
            "1:263 220 expression nested too deeply");
  const std::string minus(200000, '-');
  EXPECT_EQ(parse(" LDA #" + minus + "1")->onlyMessage(), "1:263 220 expression nested too deeply");
  // Deep but reasonable nesting is fine.
  auto ok = parse(" LDA #" + std::string(100, '[') + "1" + std::string(100, ']'));
  EXPECT_TRUE(ok->messages().empty()) << ok->onlyMessage();
  EXPECT_EQ(ok->items()[0].operand, AsmExpr::number(1));
  // A long flat expression needs no nesting.
  std::string flat = " .WORD 0";
  // Terms of a sum are no levels: 20000 additions pass, although nesting ends at 256.
  for (int i = 0; i < 20000; ++i) flat += "+1";
  auto f = parse(flat);
  EXPECT_EQ(f->items()[0].operand, AsmExpr::number(20000));
}

TEST(AsmSource, RandomLinesNeverCrash) {
  // Lines made of the characters the parser treats specially, fed through
  // the parser and assembly; only the absence of crashes and hangs counts.
  const std::string alphabet = " \t;'\"[]()*/+-#<>,:=$%@?_.0123456789AFXYZazxy\x9b\xff";
  // A fixed seed gives the same lines in each run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The upper bits, because the low bits of a generator of this kind repeat after short periods.
    return seed >> 16;
  };
  std::string source = " ORG $2000\n";
  for (int line = 0; line < 5000; ++line) {
    const int length = static_cast<int>(next() % 24);
    // About a third of the lines begin with a mnemonic, so that the random text after it is also
    // read as an operand and not just refused as a statement.
    if (next() % 3 == 0) source += "LDA ";
    for (int i = 0; i < length; ++i) source += alphabet[next() % alphabet.size()];
    source += '\n';
  }
  auto p = parse(source);
  auto image = std::make_unique<MemoryImage>();
  p->assembler.assemble(*image);
  // Random text of this kind is bound to contain faults, so a count of 0 would mean that the lines
  // were not read at all.
  EXPECT_GT(p->diagnostics.errors, 0);
}

TEST(AsmSource, CurrentAddress) {
  auto p = parse(" ORG $2000\n .BYTE 1, *, *\n JMP *\n BNE *");
  EXPECT_TRUE(p->messages().empty()) << p->onlyMessage();
  // A star makes the parser put a label of its own in front of the item that uses it. The second
  // star of the .BYTE line shares that label, so no Label stands before the third Byte.
  EXPECT_EQ(kinds(*p), std::vector<K>({K::Org, K::Byte, K::Label, K::Byte, K::Byte, K::Label,
                                       K::Instruction, K::Label, K::Branch}));
  const AsmItem& star = p->items()[2];
  // The made-up name contains the label's own number, which keeps the names of different lines
  // apart.
  EXPECT_EQ(p->assembler.labels()[star.label].name, "__L" + std::to_string(star.label));
  EXPECT_EQ(star.pos.column, 11);
  EXPECT_EQ(p->items()[3].operand, AsmExpr::of(star.label));
  EXPECT_EQ(p->items()[4].operand, AsmExpr::of(star.label));
  // The address of the element with the first star, behind the byte at $2000. The second star
  // means $2001 too, although its own byte lies at $2002.
  EXPECT_EQ(p->assembler.labels()[star.label].value, 0x2001);
  // The next line has a label of its own.
  EXPECT_NE(p->items()[5].label, star.label);
  EXPECT_EQ(p->items()[6].operand, AsmExpr::of(p->items()[5].label));
  // Three bytes of data lie between $2000 and the JMP.
  EXPECT_EQ(p->assembler.labels()[p->items()[5].label].value, 0x2003);
  // Star as a primary and as a product on one line.
  auto q = parse(" ORG $10\n .BYTE **2");
  // The first star is the address $10 and the second multiplies: $10 * 2 = $20. The address is
  // known while reading, so the product can be folded.
  EXPECT_EQ(q->items()[2].operand, AsmExpr::number(0x20));
}

TEST(AsmSource, AssemblesToBytes) {
  auto p = parse(
      "ZP = $80\n"
      "        ORG $2000\n"
      "START   LDA #<MSG\n"
      "        STA ZP\n"
      "        LDA #>MSG\n"
      "        STA ZP+1\n"
      "        LDY #0\n"
      "LOOP    LDA (ZP),Y\n"
      "        BEQ DONE\n"
      "        INY\n"
      "        BNE LOOP\n"
      "DONE    RTS\n"
      "MSG     .BYTE \"HI\",0\n"
      "        .WORD START\n"
      "        RUN START\n");
  ASSERT_TRUE(p->messages().empty()) << p->onlyMessage();
  auto image = std::make_unique<MemoryImage>();
  ASSERT_TRUE(p->assembler.assemble(*image));
  // MSG lies at $2012, which gives the operands $12 and $20. Branch distances count from the next
  // instruction: BEQ at $200C goes from $200E to $2011, so 3, and BNE at $200F goes from $2011
  // back to $200A, so -7 or $F9. STA ZP takes the two-byte form because ZP is known to be $80, and
  // .WORD stores its low byte first.
  const std::vector<uint8_t> expected = {0xA9, 0x12, 0x85, 0x80, 0xA9, 0x20, 0x85, 0x81,
                                         0xA0, 0x00, 0xB1, 0x80, 0xF0, 0x03, 0xC8, 0xD0,
                                         0xF9, 0x60, 'H',  'I',  0x00, 0x00, 0x20};
  EXPECT_EQ(
      std::vector<uint8_t>(image->bytes.begin() + 0x2000,
                           image->bytes.begin() + 0x2000 + static_cast<long>(expected.size())),
      expected);
  // RUN adds no bytes to the image; its label is turned into an address when the source is
  // assembled.
  EXPECT_EQ(p->assembler.runAddress(), 0x2000);
}


// What a parse appended and reported, item by item, for comparing two parses.
std::vector<std::string> itemsAndMessages(const Assembler& assembler,
                                          const Diagnostics& diagnostics) {
  // All items first, then all messages, each with its file, line and column. As plain strings they
  // show in a failed comparison which entry differs.
  std::vector<std::string> out;
  for (const AsmItem& i : assembler.items())
    out.push_back(std::to_string(static_cast<int>(i.kind)) + " at " + std::to_string(i.pos.file) +
                  ":" + std::to_string(i.pos.line) + ":" + std::to_string(i.pos.column) + " " +
                  assembler.operandText(i, false));
  for (const Diagnostic& d : diagnostics.all)
    out.push_back(std::to_string(d.where.file) + ":" + std::to_string(d.where.line) + ":" +
                  std::to_string(d.where.column) + " " + std::to_string(d.code) + " " + d.message);
  return out;
}

// A text read where it lies numbers its lines as the line list of a file
// does, whatever its line ends, and reports at the same places.
TEST(AsmSourceText, AssemblesAsTheLinesOfAFile) {
  // The texts cover the places where counting lines can go wrong: no text at all, a lone line end,
  // a last line with and without one, blank lines in front, and CR LF.
  const char* const texts[] = {
      "",
      "\n",
      " NOP",
      " NOP\n",
      "\n\n LDA #1\n\n",
      "START LDA #1 ; one\n BNE START\n",
      " ORG $2000\nA1 = 5\n .BYTE A1,\"X;\",';\n .WORD A1\n BOGUS\n LDA (1,Y)",
      " LDA #1\r\n STA $80\r\n",
  };
  for (const char* text : texts) {
    // This side is split at line feeds by Parsed; the other hands over the text whole, so the
    // parser must find the same lines itself.
    auto fromLines = parse(text);
    Diagnostics diagnostics;
    diagnostics.sink = nullptr;
    Assembler assembler(diagnostics);
    // The number must be the one Parsed uses, as the compared strings contain it.
    assembleSourceText(text, 3, assembler, diagnostics);
    EXPECT_EQ(itemsAndMessages(assembler, diagnostics),
              itemsAndMessages(fromLines->assembler, fromLines->diagnostics))
        << testing::PrintToString(std::string(text));
  }
}


// A comment changes nothing: each line gives what its text before the
// comment gives, errors and their columns included.
TEST(AsmSource, ACommentEndsTheStatementWhereverItBegins) {
  // The semicolon is tried at each stage of a statement: after a mnemonic, a prefix, a comma, a
  // bracket, an operator and a label. In some lines it is no comment: in #'; the quote takes it as
  // its character, and in "a;b" it belongs to the string. In #' ;x the quote takes the blank, so
  // the comment begins right behind it.
  const char* const lines[] = {
      " ASL A;x",          " ASL A ; x",           " LDA #1;x",
      " LDA #';",          " LDA #';' ; x",        " LDA #'",
      " LDA #' ;x",        " .BYTE \"a;b\";c",     " .BYTE \"a;b",
      " .BYTE 'a,\"x;y\"", " .BYTE 1,;x",          " .BYTE ;x",
      " LDA ;x",           " LDA Z:;x",            " LDA Z;:x",
      " LDA (1;),Y",       " LDA (1),;Y",          " LDA 1+;2",
      " NOP 'x;y",         " NOP \"a;b\" ;c",      " NOP 1 ; c",
      "X = ;1",            "X = 1;2",              "X EQU 1 ;2",
      "L: ;x",             "L ;x",                 "L NOP;x",
      ";x",                "  ; x",                " ORG ;x",
      " ORG $2000 ; x",    " RUN ;",               " BNE ;x",
      " LDX #1,X;x",       " STA 1,;X",            "LDA LDA ;x",
  };
  for (const char* line : lines) {
    const std::string text = line;
    auto whole = parse(" ORG $2000\n" + text);
    // codeLength says how much of the line lies before its comment. Cutting there and parsing
    // again must give the same items and the same errors, which ties that function to the parser's
    // own idea of where a comment begins.
    auto code = parse(" ORG $2000\n" + text.substr(0, AsmParser::codeLength(text)));
    EXPECT_EQ(itemsAndMessages(whole->assembler, whole->diagnostics),
              itemsAndMessages(code->assembler, code->diagnostics))
        << text;
  }
}

}  // namespace
}  // namespace kvl
