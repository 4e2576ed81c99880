/*
 * Assembles small tokenized BASIC programs byte by byte and checks the text they are listed as, or
 * the message that refuses them. A fixture collects name, value and statement bytes in a
 * SavedBuilder, and build() turns their sizes into header pointers, so the tables must be complete
 * before it is called. Most tests pass the result through list(), which expects success, and
 * compare it with text joined by lines(); tests of broken input call listSavedProgram directly.
 * Others check the header, the naming of variables and the token tables by themselves, or read a
 * saved program back through the parser. Variables are numbered in the order they are added, and
 * the token bytes in the fixtures depend on that order.
 */
#include "basic/saved_program.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "basic/atari_float.h"
#include "basic/input_files.h"
#include "parse_test_support.h"

namespace kvl {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Kinds in byte 0 of a variable value table entry.
constexpr std::uint8_t kNumber = 0x00;
constexpr std::uint8_t kArray = 0x40;
constexpr std::uint8_t kString = 0x80;
constexpr std::uint8_t kLabel = 0xC0;

// Builds a SAVEd program: the seven header words, the variable name table,
// the value table, the statement table and the immediate line.
class SavedBuilder {
 public:
  // A variable with its stored name (bit 7 is set on its last character).
  SavedBuilder& var(const std::string& name, std::uint8_t kind) {
    // The mark on the last character is what separates names, as the table holds no lengths: "A$"
    // is stored as $41 $A4.
    for (std::size_t i = 0; i < name.size(); ++i)
      names_.push_back(static_cast<std::uint8_t>(name[i]) | (i + 1 == name.size() ? 0x80 : 0));
    // The position in values_ is the variable's number, and statements refer to number n by the
    // token $80+n. Adding a variable in the middle of a fixture therefore changes the meaning of
    // the tokens after it.
    values_.push_back(kind);
    return *this;
  }
  // A value table entry with no name of its own.
  SavedBuilder& unnamedVar(std::uint8_t kind) {
    // Names are matched to entries by position, so an entry without a name has to come after the
    // named ones; a name added later would be taken for this entry.
    values_.push_back(kind);
    return *this;
  }
  SavedBuilder& rawNames(const Bytes& bytes) {
    // Adds bytes to the name table without any value entry. The caller sets the end marks itself
    // and adds the entries with unnamedVar.
    names_.insert(names_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // A line of statements, each given as its token and operands; the end
  // bytes and the length byte are computed.
  SavedBuilder& line(std::uint16_t number, std::initializer_list<Bytes> statements) {
    // The number is stored low byte first. The third byte holds the place of the line's length,
    // which is known once the statements are in.
    Bytes l = {static_cast<std::uint8_t>(number & 0xFF), static_cast<std::uint8_t>(number >> 8), 0};
    for (const Bytes& s : statements) {
      // An end byte counts from the start of the line to just past its statement. With {0x12,
      // 0x14} and {0x15, 0x16} the first end is 3+1+2 = 6 and the second 6+1+2 = 9. Ends are
      // single bytes, so a fixture line has to stay below 256 bytes.
      const std::size_t end = l.size() + 1 + s.size();
      l.push_back(static_cast<std::uint8_t>(end));
      l.insert(l.end(), s.begin(), s.end());
    }
    // The length equals the last statement's end byte, 9 in a line whose ends are 6 and 9.
    l[2] = static_cast<std::uint8_t>(l.size());
    return rawLine(l);
  }
  SavedBuilder& rawLine(const Bytes& bytes) {
    // Takes the bytes as they are, so the number, length and end bytes may contradict each other.
    // This is how the broken lines get into a program.
    statements_.insert(statements_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  SavedBuilder& noImmediateLine() {
    // STMCUR and STARP then hold the same address, and the program ends with its last statement
    // line.
    immediate_ = false;
    return *this;
  }

  Bytes build() const {
    // The pointers are addresses, and the first byte after the 14 byte header has address $0100. A
    // pointer p thus means file offset p-$0100+14, which puts the name table at offset 14.
    const unsigned vntp = 0x0100;
    const unsigned vntd = vntp + static_cast<unsigned>(names_.size());
    const unsigned vvtp = vntd;
    // A value table entry takes 8 bytes. With the variables of atariVars the names take 8 bytes
    // and the six entries 48, so VNTD and VVTP are $0108 and STMTAB is $0138.
    const unsigned stmtab = vvtp + 8 * static_cast<unsigned>(values_.size());
    const unsigned stmcur = stmtab + static_cast<unsigned>(statements_.size());
    // Line $8000, which is 32768 and one above the highest program line used here, with length 6
    // and one statement that ends at 6.
    const Bytes immediate = immediate_ ? Bytes{0x00, 0x80, 0x06, 0x06, 0x19, 0x16} : Bytes{};
    const unsigned starp = stmcur + static_cast<unsigned>(immediate.size());
    Bytes out;
    // The order of the words fixes the offsets the tests patch: LOMEM at 0, VNTP at 2, VNTD at 4,
    // VVTP at 6, STMTAB at 8, STMCUR at 10 and STARP at 12, each low byte first.
    for (unsigned w : {0u, vntp, vntd, vvtp, stmtab, stmcur, starp}) {
      out.push_back(static_cast<std::uint8_t>(w & 0xFF));
      out.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    out.insert(out.end(), names_.begin(), names_.end());
    for (std::size_t n = 0; n < values_.size(); ++n) {
      // Byte 0 is the kind, byte 1 the variable's number, and the six value bytes stay zero.
      Bytes entry = {values_[n], static_cast<std::uint8_t>(n), 0, 0, 0, 0, 0, 0};
      out.insert(out.end(), entry.begin(), entry.end());
    }
    out.insert(out.end(), statements_.begin(), statements_.end());
    out.insert(out.end(), immediate.begin(), immediate.end());
    return out;
  }

 private:
  Bytes names_;
  Bytes values_;
  Bytes statements_;
  bool immediate_ = true;
};

// Operand helpers.
Bytes cat(std::initializer_list<Bytes> parts) {
  // Joins literal token bytes with computed operands, so that one statement can be written as a
  // single list of parts.
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes floatOperand(std::uint8_t token, const char* text) {
  // The result is used without a check, so the text has to be a number that parseAtariFloat
  // accepts.
  AtariFloat f = parseAtariFloat(text)->value;
  // One token byte and the six bytes of the number.
  Bytes out(7);
  out[0] = token;
  for (std::size_t i = 0; i < 6; ++i) out[1 + i] = f[i];
  return out;
}
Bytes num(const char* text) { return floatOperand(0x0E, text); }
// Holds the same six bytes as num() and differs in the token alone. That token selects the
// notation: the value 10 is listed as 10 after $0E and as $0A after $0D.
Bytes hexNum(const char* text) { return floatOperand(0x0D, text); }
Bytes str(const std::string& s) {
  // The length byte stands between the token and the characters, so str("HI") gives $0F $02 $48
  // $49 and a string can hold at most 255 characters.
  Bytes out(2 + s.size());
  out[0] = 0x0F;
  out[1] = static_cast<std::uint8_t>(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) out[2 + i] = static_cast<std::uint8_t>(s[i]);
  return out;
}
// Characters without token or length, for REM, DATA and error lines, whose text runs up to a
// closing $9B that the fixture adds.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The expected listing: each line ended by $9B.
std::string lines(std::initializer_list<std::string> ls) {
  std::string out;
  for (const std::string& l : ls) {
    out += l;
    out.push_back('\x9B');
  }
  return out;
}

SavedListing list(const SavedBuilder& b, bool indent = false) {
  SavedListing l = listSavedProgram(b.build(), indent);
  // This does not stop the test, so the caller's comparison still runs and shows the text next to
  // the error. Programs that must be refused cannot go through here.
  EXPECT_TRUE(l.ok) << l.error;
  return l;
}

// Variables shared by the Atari BASIC fixtures: X0 A1 B2 I3 A$4 C(5.
SavedBuilder atariVars() {
  SavedBuilder b;
  // The tokens are $80 for X up to $85 for C(. The stored array name already contains its
  // parenthesis, so in the DIM case $85 $39 is listed as C( and the token $39 adds nothing, while
  // $3B after A$ does add one.
  b.var("X", kNumber)
      .var("A", kNumber)
      .var("B", kNumber)
      .var("I", kNumber)
      .var("A$", kString)
      .var("C(", kArray);
  return b;
}

TEST(SavedProgram, ListsAtariBasicStatementsAndOperands) {
  struct Case {
    const char* what;
    Bytes statement1;
    Bytes statement2;  // empty: a line of one statement
    const char* listed;
  };
  // The same byte means different things by position. In the "sign" case the first $36 is the
  // statement token of an implied LET, which is listed as nothing, and the second is the minus
  // sign, giving X=-1. A statement that ends in $1B is followed by the next one without a colon,
  // as in IF X THEN PRINT 1, while $14 is listed as the colon. Token $A0 is variable $A0-$80 = 32,
  // which has no entry and becomes V32.
  const Case cases[] = {
      {"string and variable",
       cat({{0x20}, str("A\"B"), {0x15, 0x80, 0x16}}),
       {},
       "10 PRINT \"A\"\"B\";X"},
      {"string with $9B",
       cat({{0x20},
            str("A\x9B"
                "B"),
            {0x16}}),
       {},
       "10 PRINT \"A B\""},
      {"IF THEN statement",
       {0x07, 0x80, 0x1B},
       cat({{0x20}, num("1"), {0x16}}),
       "10 IF X THEN PRINT 1"},
      {"IF THEN line", cat({{0x07, 0x80, 0x1B}, num("20"), {0x16}}), {}, "10 IF X THEN 20"},
      {"no operands inside a line", {0x12, 0x14}, {0x20, 0x16}, "10 CLR :PRINT"},
      {"no operands at the end", {0x15, 0x16}, {}, "10 END"},
      {"no operand bytes at all", {0x15}, {}, "10 END"},
      {"FOR",
       cat({{0x08, 0x83, 0x2D}, num("1"), {0x19}, num("10"), {0x16}}),
       {},
       "10 FOR I=1 TO 10"},
      {"FOR STEP",
       cat({{0x08, 0x83, 0x2D}, num("9"), {0x19}, num("1"), {0x1A, 0x36}, num("2"), {0x16}}),
       {},
       "10 FOR I=9 TO 1 STEP -2"},
      {"implied LET and AND", {0x36, 0x80, 0x2D, 0x81, 0x2A, 0x82, 0x16}, {}, "10 X=A AND B"},
      {"OR", {0x36, 0x80, 0x2D, 0x81, 0x29, 0x82, 0x16}, {}, "10 X=A OR B"},
      {"NOT", {0x36, 0x80, 0x2D, 0x28, 0x81, 0x16}, {}, "10 X= NOT A"},
      {"LET", cat({{0x06, 0x80, 0x2D}, num("1"), {0x16}}), {}, "10 LET X=1"},
      {"REM", cat({{0x00}, text("HI THERE"), {0x9B}}), {}, "10 REM HI THERE"},
      {"REM inner $9B",
       cat({{0x00},
            text("A\x9B"
                 "B"),
            {0x9B}}),
       {},
       "10 REM A B"},
      {"empty REM", {0x00, 0x9B}, {}, "10 REM "},
      {"DATA", cat({{0x01}, text("1,\"X\",2"), {0x9B}}), {}, "10 DATA 1,\"X\",2"},
      {"error line", cat({{0x37}, text("PRIMT X"), {0x9B}}), {}, "10 ERROR-   PRIMT X"},
      {"string function", {0x36, 0x84, 0x2E, 0x3D, 0x3A, 0x80, 0x2C, 0x16}, {}, "10 A$=STR$(X)"},
      {"DIM",
       cat({{0x14, 0x85, 0x39}, num("10"), {0x2C, 0x12, 0x84, 0x3B}, num("5"), {0x2C, 0x16}}),
       {},
       "10 DIM C(10),A$(5)"},
      {"array element",
       cat({{0x36, 0x85, 0x38}, num("2"), {0x12}, num("3"), {0x2C, 0x2D}, num("0"), {0x16}}),
       {},
       "10 C(2,3)=0"},
      {"ON GOTO",
       cat({{0x1E, 0x80, 0x17}, num("10"), {0x12}, num("20"), {0x16}}),
       {},
       "10 ON X GOTO 10,20"},
      {"ON GOSUB", cat({{0x1E, 0x80, 0x18}, num("10"), {0x16}}), {}, "10 ON X GOSUB 10"},
      {"GOSUB", cat({{0x0C}, num("100"), {0x16}}), {}, "10 GOSUB 100"},
      {"GO TO", cat({{0x0B}, num("100"), {0x16}}), {}, "10 GO TO 100"},
      {"function arguments",
       cat({{0x1F}, num("712"), {0x12, 0x46, 0x3A}, num("20"), {0x2C, 0x16}}),
       {},
       "10 POKE 712,PEEK(20)"},
      {"question mark", {0x28, 0x80, 0x16}, {}, "10 ? X"},
      {"sign", cat({{0x36, 0x80, 0x2D, 0x36}, num("1"), {0x16}}), {}, "10 X=-1"},
      {"string comparison",
       cat({{0x07, 0x84, 0x34}, str("Y"), {0x1B}, num("10"), {0x16}}),
       {},
       "10 IF A$=\"Y\" THEN 10"},
      {"comparisons",
       cat({{0x07, 0x80, 0x1D, 0x81, 0x2A, 0x82, 0x1E, 0x83, 0x1B}, num("5"), {0x16}}),
       {},
       "10 IF X<=A AND B<>I THEN 5"},
      {"number formats",
       cat({{0x20}, num("1.5E20"), {0x12}, num("0.001"), {0x15}, num("0"), {0x16}}),
       {},
       "10 PRINT 1.5E+20,1.0E-03;0"},
      {"variable beyond the table", {0x20, 0xA0, 0x16}, {}, "10 PRINT V32"},
      {"channel",
       cat({{0x20, 0x1C}, num("6"), {0x15}, str("HI"), {0x16}}),
       {},
       "10 PRINT #6;\"HI\""},
      // As the interpreter's SAVE writes PRINT #0,"C": the comma after the
      // channel is the plain comma token, listed once.
      {"channel and comma",
       cat({{0x20, 0x1C}, num("0"), {0x12}, str("C"), {0x16}}),
       {},
       "10 PRINT #0,\"C\""},
      {"arithmetic",
       cat({{0x36, 0x80, 0x2D, 0x2B, 0x81, 0x25, 0x82, 0x2C, 0x24}, num("2"), {0x23, 0x83, 0x16}}),
       {},
       "10 X=(A+B)*2^I"},
  };
  for (const Case& c : cases) {
    SavedBuilder b = atariVars();
    // An empty second statement must be left out, because line() would still give it an end byte
    // and so make a statement without a token.
    if (c.statement2.empty())
      b.line(10, {c.statement1});
    else
      b.line(10, {c.statement1, c.statement2});
    SavedListing l = list(b);
    EXPECT_EQ(l.text, lines({c.listed})) << c.what;
    // These fixtures use tokens of Atari BASIC alone, so none of them may mark the program as
    // Turbo-BASIC XL.
    EXPECT_FALSE(l.turboTokens) << c.what;
  }
}

TEST(SavedProgram, BlankRuleBetweenNameCharacters) {
  // A number after a variable (which no real line holds) still gets a blank,
  // and so does a variable after a name ending in '$', a name character.
  SavedBuilder b = atariVars();
  // The first statement ends in a variable token without a $14, and the listing separates the two
  // statements with a colon all the same. $3E is CHR$, whose last character counts as part of a
  // name, hence the blank before X.
  b.line(10, {cat({{0x20, 0x80}, num("1"), {0x81, 0x82}}), cat({{0x20, 0x3E, 0x80, 0x16}})});
  EXPECT_EQ(list(b).text, lines({"10 PRINT X 1 A B:PRINT CHR$ X"}));
}

TEST(SavedProgram, SeveralLinesAndTheImmediateLine) {
  SavedBuilder b = atariVars();
  // 32767 has to be listed although it is the last number before the immediate line's 32768.
  b.line(10, {{0x12, 0x16}}).line(20, {{0x15, 0x16}}).line(32767, {{0x26, 0x16}});
  EXPECT_EQ(list(b).text, lines({"10 CLR", "20 END", "32767 STOP"}));

  // Without an immediate line the listing ends when fewer than 3 bytes remain.
  SavedBuilder c = atariVars();
  // The two zero bytes are too short for a line number and a length byte, so they end the listing
  // without an error.
  c.line(10, {{0x12, 0x16}}).rawLine({0x00, 0x00}).noImmediateLine();
  EXPECT_EQ(list(c).text, lines({"10 CLR"}));

  // Nothing after the immediate line is listed.
  SavedBuilder d = atariVars();
  // The raw line has the number $8000 and lies in the statement table, before STMCUR. It is
  // therefore the line number that ends the listing here, not the pointer.
  d.line(10, {{0x12, 0x16}})
      .rawLine({0x00, 0x80, 0x05, 0x05, 0x15})
      .line(20, {{0x15, 0x16}})
      .noImmediateLine();
  EXPECT_EQ(list(d).text, lines({"10 CLR"}));
}

TEST(SavedProgram, LengthByteZeroFollowsTheStatementChain) {
  SavedBuilder b = atariVars();
  // 10 CLR :END with a length byte of 0; the END statement ends in $16.
  b.rawLine({10, 0, 0, 6, 0x12, 0x14, 9, 0x15, 0x16}).line(20, {{0x26, 0x16}});
  EXPECT_EQ(list(b).text, lines({"10 CLR :END", "20 STOP"}));

  // A chain that never reaches a statement ending in $16.
  SavedBuilder c = atariVars();
  // The statement that ends at 9 closes with $14, so the chain asks for another end byte. The
  // immediate line is left out so that no bytes follow which could be taken for one.
  c.rawLine({10, 0, 0, 6, 0x12, 0x14, 9, 0x15, 0x14}).noImmediateLine();
  SavedListing l = listSavedProgram(c.build(), false);
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.error, "a line runs past the end of the program");

  // A chain whose end bytes do not grow.
  SavedBuilder d = atariVars();
  // The second end byte is at offset 6 and holds 6 again. Following it would make no progress, so
  // it has to be refused.
  d.rawLine({10, 0, 0, 6, 0x12, 0x14, 6, 0x15, 0x16});
  l = listSavedProgram(d.build(), false);
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.error, "a line runs past the end of the program");
}

TEST(SavedProgram, VariableNames) {
  SavedBuilder b;
  b.var("A$", kNumber)       // 0: a number stored with a string's name
      .var("1X", kNumber)    // 1: begins with a digit
      .var("A", kNumber)     // 2: good
      .var("A", kNumber)     // 3: the same name again
      .var("S$", kString)    // 4: good
      .var("S$", kString)    // 5: again
      .var("T(", kArray)     // 6: good
      .var("T", kArray)      // 7: an array without its "("
      .var("A", kLabel)      // 8: a label may share a variable's name
      .var("A", kLabel)      // 9: but not another label's
      .var("V3", kNumber)    // 10: the name given to variable 3 is taken
      .var("Ab", kNumber)    // 11: lower case is not good
      .var("B_9", kNumber)   // 12: good
      .var("$", kString)     // 13: no longer than its suffix
      .unnamedVar(kString);  // 14: no name at all
  // A name that is not accepted is replaced by V and the variable's number, with $ added for a
  // string and ( for an array. Variable 5 becomes V5$ and variable 7 becomes V7(, while numbers
  // and labels get no suffix.
  SavedLayout layout;
  const Bytes bytes = b.build();
  ASSERT_TRUE(readSavedHeader(bytes, layout));
  // Replaced names count as taken for the variables after them: the second A becomes V3, so
  // variable 10, stored as V3, becomes V10. Labels are compared among themselves, which lets
  // variable 8 keep A.
  const std::vector<std::string> names =
      nameSavedVariables(bytes, layout, readVariableNames(bytes, layout));
  const std::vector<std::string> expected = {"V0", "V1", "A",   "V3",  "S$",  "V5$",  "T(",  "V7(",
                                             "A",  "V9", "V10", "V11", "B_9", "V13$", "V14$"};
  EXPECT_EQ(names, expected);
}

TEST(SavedProgram, ReadVariableNamesDropsAnUnfinishedLastName) {
  SavedBuilder b;
  // The marked bytes close the names A and BC. D and E have no marked byte after them, so they
  // form no name, and the third entry is called V2.
  b.rawNames({'A' | 0x80, 'B', 'C' | 0x80, 'D', 'E'})
      .unnamedVar(kNumber)
      .unnamedVar(kNumber)
      .unnamedVar(kNumber);
  const Bytes bytes = b.build();
  SavedLayout layout;
  ASSERT_TRUE(readSavedHeader(bytes, layout));
  EXPECT_EQ(readVariableNames(bytes, layout), (std::vector<std::string>{"A", "BC"}));
  EXPECT_EQ(nameSavedVariables(bytes, layout, readVariableNames(bytes, layout)),
            (std::vector<std::string>{"A", "BC", "V2"}));
}

TEST(SavedProgram, TurboBasicTokens) {
  struct Case {
    const char* what;
    Bytes statement;
    const char* listed;
    bool turbo;
  };
  // Hex constants take two digits up to 255 and four from 256 on, so 10 gives $0A and 256 gives
  // $0100; 1.5 has no hex form and is listed in decimal. The long variable token is $00 followed
  // by the number less 128, so $00 $05 is variable 133. The case with 1.5 still expects the Turbo
  // mark, as the mark comes from the token and not from the text.
  const Case cases[] = {
      {"hex word", cat({{0x38}, hexNum("53248"), {0x12}, hexNum("10"), {0x16}}),
       "10 DPOKE $D000,$0A", true},
      {"hex fraction", cat({{0x20}, hexNum("1.5"), {0x16}}), "10 PRINT 1.5", true},
      {"hex zero and 256", cat({{0x20}, hexNum("0"), {0x12}, hexNum("256"), {0x16}}),
       "10 PRINT $00,$0100", true},
      {"long variable", {0x20, 0x00, 0x05, 0x16}, "10 PRINT V133", true},
      {"DIV and MOD", cat({{0x36, 0x80, 0x2D, 0x81, 0x5D, 0x82, 0x61}, num("2"), {0x16}}),
       "10 X=A DIV B MOD 2", true},
      {"EXOR", {0x36, 0x80, 0x2D, 0x81, 0x5A, 0x82, 0x16}, "10 X=A EXOR B", true},
      {"Turbo function", cat({{0x36, 0x80, 0x2D, 0x55, 0x3A}, num("88"), {0x2C, 0x16}}),
       "10 X=DPEEK(88)", true},
      {"percent constant", {0x36, 0x80, 0x2D, 0x67, 0x16}, "10 X=%1", true},
      {"ampersand", cat({{0x36, 0x80, 0x2D, 0x81, 0x56}, num("15"), {0x16}}), "10 X=A&15", true},
      {"TIME$=", cat({{0x4E}, str("120000"), {0x16}}), "10 TIME$= \"120000\"", true},
      {"statement alone", {0x60, 0x16}, "10 CLS", true},
      {"dashes", {0x54, 0x16}, "10 ------------------------------", true},
      {"dashes inside a line", {0x54, 0x14}, "10 ------------------------------", true},
      // Turbo-BASIC XL keeps the text after "--" as REM does, and LIST shows
      // the dashes alone.
      {"dashes and the text after them",
       {0x54, ':', 'A', '=', '2', 0x9B},
       "10 ------------------------------",
       true},
      {"dashes at the start of a line", {0x54}, "10 ------------------------------", true},
      {"Atari tokens only", {0x26, 0x16}, "10 STOP", false},
  };
  for (const Case& c : cases) {
    SavedBuilder b = atariVars();
    b.line(10, {c.statement});
    SavedListing l = list(b);
    EXPECT_EQ(l.text, lines({c.listed})) << c.what;
    // The flag is checked in both directions: the last case has a plain STOP and must leave it
    // false.
    EXPECT_EQ(l.turboTokens, c.turbo) << c.what;
  }
}

TEST(SavedProgram, DashesAfterAStatementKeepNothingOfTheirText) {
  SavedBuilder b = atariVars();
  b.line(10, {cat({{0x36, 0x80, 0x2D}, num("1"), {0x14}}), {0x54, ':', 'X', '=', '2', 0x9B}});
  b.line(20, {{0x07, 0x80, 0x1B}, {0x54, 0x3A, 0x50, 0x9B}});
  EXPECT_EQ(list(b).text, lines({"10 X=1:------------------------------",
                                 "20 IF X THEN ------------------------------"}));
}

// Every variable token's name is marked where it begins in its line, so
// that it is read back as that variable whatever it spells.
TEST(SavedProgram, WhereTheNamesOfVariablesBegin) {
  SavedBuilder b;
  b.var("NEW", kNumber).var("L", kNumber).var("TO", kNumber).var("A$", kString);
  b.line(10, {{0x06, 0x80, 0x2D, 0x80, 0x25, 0x81, 0x16}})                   // LET NEW=NEW+L
      .line(20, {{0x36, 0x82, 0x2D, 0x81, 0x16}})                            // TO=L
      .line(30, {cat({{0x20}, str("X"), {0x15, 0x83, 0x15, 0x85, 0x16}})});  // PRINT "X";A$;V5
  const SavedListing l = list(b);
  EXPECT_EQ(l.text, lines({"10 LET NEW=NEW+L", "20 TO=L", "30 PRINT \"X\";A$;V5"}));
  const std::vector<std::vector<std::uint32_t>> starts = {{7, 11, 15}, {3, 6}, {13, 16}};
  EXPECT_EQ(l.nameStarts, starts);
}

// A SAVEd program read as a source file and parsed: its variables are
// variables whatever their names spell, a keyword (TO, SIN), a statement at
// the start of a statement (NEW=1) or a name that begins with NOT.
TEST(SavedProgram, VariablesAreReadBackAsVariables) {
  SavedBuilder b;
  b.var("TO", kNumber).var("SIN", kNumber).var("NOTE", kNumber).var("NEW", kNumber);
  b.line(10, {{0x06, 0x80, 0x2D, 0x81, 0x25, 0x82, 0x16}})      // LET TO=SIN+NOTE
      .line(20, {cat({{0x36, 0x83, 0x2D}, num("1"), {0x16}})})  // NEW=1
      .line(30, {{0x20, 0x82, 0x16}});                          // PRINT NOTE
  SourceText text = decodeSourceText(b.build());
  // The rest of the test depends on the bytes being recognized as a SAVEd program, since the name
  // positions come from the listing of one.
  ASSERT_TRUE(text.fromSaved);
  std::vector<std::unique_ptr<SourceFile>> files;
  files.push_back(std::make_unique<SourceFile>());
  SourceFile& file = *files.back();
  file.number = 1;
  file.name = "prog.bas";
  file.encoding = text.encoding;
  file.fromSaved = true;
  file.lines = text.lines;
  // The positions belong to file.lines and have to be handed over with them; they tell the parser
  // that TO or NEW is a variable here.
  file.savedNameStarts = text.savedNameStarts;
  std::vector<std::string> printed;
  Diagnostics diagnostics(&files);
  // Messages are collected instead of printed, so a clean parse leaves the vector empty. The sink
  // refers to the local vector, which has to outlive the parser.
  diagnostics.sink = [&printed](const std::string& line) { printed.push_back(line); };
  Parser parser(&file, &diagnostics, Dialect::AtariBasic, 0, false, nullptr, nullptr);
  const Program program = parser.parseProgram();
  EXPECT_TRUE(printed.empty()) << (printed.empty() ? std::string() : printed.front());
  // Stops the test on a wrong count, because the checks below index the three lines directly.
  ASSERT_EQ(program.lines.size(), 3u);
  EXPECT_EQ(test::dumpLine(program.lines[0], &program.variables),
            "LET target=TO value=(SIN + NOTE)");
  EXPECT_EQ(test::dumpLine(program.lines[1], &program.variables), "LET target=NEW value=1");
  // NOTE has to come back as one name and not as NOT applied to E.
  EXPECT_EQ(test::dumpLine(program.lines[2], &program.variables), "PRINT code=PRINT items=[NOTE]");
}

TEST(SavedProgram, LabelsProcAndExec) {
  SavedBuilder b;
  b.var("X", kNumber).var("DRAW", kLabel).var("X", kLabel);
  // Labels use the same token range as variables, and the kind in the value table tells them
  // apart. $80 would be the number X, while $82 is the label X.
  b.line(10, {{0x50, 0x81, 0x16}})     // EXEC DRAW
      .line(20, {{0x5C, 0x82, 0x16}})  // GO# X
      .line(30, {{0x5D, 0x82, 0x16}})  // # X
      .line(40, {{0x4F, 0x81, 0x16}})  // PROC DRAW
      .line(50, {{0x51, 0x16}});       // ENDPROC
  SavedListing l = list(b, true);
  EXPECT_EQ(l.text, lines({"10 EXEC DRAW", "20 GO# X", "30 # X", "40 PROC DRAW", "50 ENDPROC"}));
  EXPECT_TRUE(l.turboTokens);
}

// The Turbo-BASIC XL block structures of one program, listed both ways.
SavedBuilder blockProgram() {
  SavedBuilder b;
  b.var("X", kNumber).var("I", kNumber).var("P", kLabel);
  b.line(10, {cat({{0x08, 0x81, 0x2D}, num("1"), {0x19}, num("3"), {0x16}})})  // FOR I=1 TO 3
      .line(20, {{0x20, 0x81, 0x16}})                                          // PRINT I
      .line(30, {{0x09, 0x81, 0x16}})                                          // NEXT I
      .line(40, {{0x3C, 0x16}})                                                // REPEAT
      .line(50, {cat({{0x36, 0x80, 0x2D, 0x80, 0x25}, num("1"), {0x16}})})     // X=X+1
      .line(60, {cat({{0x3D, 0x80, 0x21}, num("5"), {0x16}})})                 // UNTIL X>5
      .line(70, {cat({{0x07, 0x80, 0x21}, num("5"), {0x16}})})                 // IF X>5 (block)
      .line(80, {{0x3E, 0x28, 0x80, 0x16}})                                    // WHILE NOT X
      .line(90, {{0x3F, 0x16}})                                                // WEND
      .line(100, {{0x40, 0x16}})                                               // ELSE
      .line(110, {{0x45, 0x16}})                                               // DO
      .line(120, {cat({{0x07, 0x80, 0x1B}, num("10"), {0x16}})})               // IF X THEN 10
      .line(130, {{0x46, 0x16}})                                               // LOOP
      .line(140, {{0x41, 0x16}})                                               // ENDIF
      .line(150, {{0x4F, 0x82, 0x16}})                                         // PROC P
      .line(160, {{0x54, 0x16}})                                               // --
      .line(170, {{0x51, 0x16}})                                               // ENDPROC
      .line(180, {{0x41, 0x16}})                                               // ENDIF too many
      .line(190, {{0x15, 0x16}});                                              // END
  return b;
}

TEST(SavedProgram, IndentationOfBlocks) {
  // Each line as the indented and as the flat listing show it.
  struct Listed {
    const char* indented;
    const char* flat;
  };
  static const Listed kLines[] = {
      {"10 FOR I=1 TO 3", "10 FOR I=1 TO 3"},
      {"20   PRINT I", "20 PRINT I"},
      {"30 NEXT I", "30 NEXT I"},
      {"40 REPEAT", "40 REPEAT"},
      {"50   X=X+1", "50 X=X+1"},
      {"60 UNTIL X>5", "60 UNTIL X>5"},
      {"70 IF X>5", "70 IF X>5"},
      {"80   WHILE NOT X", "80 WHILE  NOT X"},
      {"90   WEND", "90 WEND"},
      {"100 ELSE", "100 ELSE"},
      {"110   DO", "110 DO"},
      {"120     IF X THEN 10", "120 IF X THEN 10"},
      {"130   LOOP", "130 LOOP"},
      {"140 ENDIF", "140 ENDIF"},
      {"150 PROC P", "150 PROC P"},
      {"160   ------------------------------", "160 ------------------------------"},
      {"170 ENDPROC", "170 ENDPROC"},
      {"180 ENDIF", "180 ENDIF"},
      {"190 END", "190 END"},
  };
  std::string indentedText;
  std::string flatText;
  for (const Listed& l : kLines) {
    // Both texts are built from the same rows, so a line added to blockProgram needs one new row
    // with both of its forms.
    indentedText += lines({l.indented});
    flatText += lines({l.flat});
  }

  SavedListing indented = list(blockProgram(), true);
  EXPECT_EQ(indented.text, indentedText);
  EXPECT_TRUE(indented.turboTokens);

  SavedListing flat = list(blockProgram(), false);
  EXPECT_EQ(flat.text, flatText);
}

TEST(SavedProgram, IndentationWithinOneLine) {
  // FOR and NEXT on one line leave the level where it was.
  SavedBuilder b;
  b.var("I", kNumber);
  b.line(10, {cat({{0x08, 0x80, 0x2D}, num("1"), {0x19}, num("2"), {0x14}}), {0x09, 0x80, 0x16}})
      .line(20, {{0x3C, 0x16}})
      .line(30, {{0x20, 0x80, 0x16}})
      .line(40, {{0x3D, 0x80, 0x16}});
  EXPECT_EQ(list(b, true).text,
            lines({"10 FOR I=1 TO 2:NEXT I", "20 REPEAT", "30   PRINT I", "40 UNTIL I"}));
}

TEST(SavedProgram, HeaderChecks) {
  SavedBuilder b = atariVars();
  b.line(10, {{0x15, 0x16}});
  const Bytes good = b.build();
  SavedLayout layout;
  ASSERT_TRUE(readSavedHeader(good, layout));
  EXPECT_EQ(layout.nameTable, 14);
  EXPECT_EQ(layout.nameTableEnd, 14 + 8);
  EXPECT_EQ(layout.valueTable, 14 + 8);
  EXPECT_EQ(layout.statementTable, 14 + 8 + 48);
  EXPECT_EQ(layout.immediateLine, 14 + 8 + 48 + 6);
  EXPECT_EQ(layout.end, static_cast<std::int32_t>(good.size()));

  // Checks both ways in: the header reader says no, and the lister reports its general message and
  // gives no text.
  auto refused = [](Bytes bytes, const char* what) {
    SavedLayout l;
    EXPECT_FALSE(readSavedHeader(bytes, l)) << what;
    SavedListing listing = listSavedProgram(bytes, false);
    EXPECT_FALSE(listing.ok) << what;
    EXPECT_EQ(listing.error, "this is not a SAVEd BASIC program") << what;
    EXPECT_TRUE(listing.text.empty()) << what;
  };
  Bytes longer = good;
  // The size must match STARP exactly, so a single byte too many is refused just as one too few
  // is.
  longer.push_back(0);
  refused(longer, "one byte more than STARP says");
  refused(Bytes(good.begin(), good.end() - 1), "one byte fewer");
  Bytes lomem = good;
  lomem[0] = 1;
  refused(lomem, "LOMEM not 0");
  Bytes order = good;
  order[4] = 0xFF;  // VNTD below VNTP
  order[5] = 0x00;
  refused(order, "VNTD before VNTP");
  Bytes tables = good;
  // Exchanges the two bytes of VVTP with those of STMTAB, which leaves $0138 before $0108.
  std::swap(tables[6], tables[8]);  // VVTP beyond STMTAB
  std::swap(tables[7], tables[9]);
  refused(tables, "VVTP after STMTAB");
  refused(Bytes(good.begin(), good.begin() + 13), "shorter than a header");
  refused(Bytes{}, "empty");

  // A header of zeros describes an empty program: accepted, lists nothing.
  SavedListing empty = listSavedProgram(Bytes(14, 0), false);
  // All the pointers are equal, so the size works out as 0-0+14 = 14, which is the length of the
  // header alone.
  EXPECT_TRUE(empty.ok);
  EXPECT_TRUE(empty.text.empty());
}

// What is wrong with a file that begins with the two zero bytes of a SAVEd
// program but whose header does not describe it.
TEST(SavedProgram, HeaderFaults) {
  SavedBuilder b = atariVars();
  b.line(10, {{0x15, 0x16}});
  const Bytes good = b.build();
  // The expected messages are built from the real size, so they remain right if the fixture
  // changes.
  const std::string size = std::to_string(good.size());
  // Returns a changed copy, so each case starts from the same good program and differs in one
  // header word.
  auto withWord = [&good](std::size_t at, unsigned value) {
    Bytes bytes = good;
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    return bytes;
  };
  auto cut = [&good](std::size_t length) { return Bytes(good.begin(), good.begin() + length); };
  Bytes longer = good;
  // Trailing bytes are no fault here, although readSavedHeader refuses a file that is longer than
  // STARP says.
  longer.insert(longer.end(), 40, 0x1A);
  const Bytes vvtp = withWord(6, 0x0100 + 8 + 48 + 1);  // one past STMTAB

  struct Case {
    const char* what;
    Bytes bytes;
    std::string fault;
  };
  // Two zero bytes are enough to be taken for a SAVEd program, so the file of 2 bytes is reported
  // as cut short, while a single zero byte or a LOMEM other than zero gives no fault. The size in
  // a message follows from STARP: $FF00-$0100+14 = 65038.
  const Case cases[] = {
      {"the program", good, ""},
      {"more bytes than the program", longer, ""},
      {"no LOMEM of zero", withWord(0, 0x0700), ""},
      {"a listing", text("10 PRINT 1\n20 END\n"), ""},
      {"one zero byte", Bytes{0}, ""},
      {"empty", Bytes{}, ""},
      {"one byte short", cut(good.size() - 1),
       "it is cut short (the header gives " + size + " bytes, the file has " +
           std::to_string(good.size() - 1) + ")"},
      {"the header alone", cut(14),
       "it is cut short (the header gives " + size + " bytes, the file has 14)"},
      {"STARP far beyond the file", withWord(12, 0xFF00),
       "it is cut short (the header gives 65038 bytes, the file has " + size + ")"},
      {"a cut header", cut(13),
       "it is cut short (the header alone takes 14 bytes, the file has 13)"},
      {"LOMEM alone", cut(2), "it is cut short (the header alone takes 14 bytes, the file has 2)"},
      {"VNTD before VNTP", withWord(4, 0x00FF),
       "its header's pointers run backwards (VNTD $00FF lies before VNTP $0100)"},
      {"STMTAB before VVTP", vvtp,
       "its header's pointers run backwards (STMTAB $0138 lies before VVTP $0139)"},
      {"STARP before STMCUR", withWord(12, 0x0100),
       "its header's pointers run backwards (STARP $0100 lies before STMCUR $013E)"},
  };
  for (const Case& c : cases) EXPECT_EQ(savedHeaderFault(c.bytes), c.fault) << c.what;
}

TEST(SavedProgram, ReportsBrokenPrograms) {
  struct Case {
    const char* what;
    Bytes line;
    const char* error;
  };
  // A sound line would be {10, 0, 6, 6, 0x15, 0x16}, and each case spoils one thing in such a
  // line. In "statement without a token" the first statement ends at 5, and the 6 found there is
  // the end byte of a second one with no room for a token. Tokens 101 and 110 are the first values
  // past the statement and operator tables. A number needs six bytes after its token, and the case
  // has three.
  const Case cases[] = {
      {"line longer than the file",
       {10, 0, 200, 5, 0x15, 0x16},
       "a line runs past the end of the program"},
      {"line shorter than 4", {10, 0, 3, 5, 0x15, 0x16}, "a line runs past the end of the program"},
      {"line of exactly 4 bytes", {10, 0, 4, 4}, "a statement runs past the end of its line"},
      {"statement end not beyond its start",
       {10, 0, 6, 3, 0x15, 0x16},
       "a statement runs past the end of its line"},
      {"statement end past the line",
       {10, 0, 6, 7, 0x15, 0x16},
       "a statement runs past the end of its line"},
      {"statement without a token",
       {10, 0, 6, 5, 0x15, 6},
       "a statement runs past the end of its line"},
      {"statement token 101", {10, 0, 6, 6, 101, 0x16}, "statement token 101 is not one we know"},
      {"statement token 255", {10, 0, 6, 6, 255, 0x16}, "statement token 255 is not one we know"},
      {"operator token 12",
       {10, 0, 7, 7, 0x20, 0x0C, 0x16},
       "operator token 12 is not one we know"},
      {"operator token 110",
       {10, 0, 7, 7, 0x20, 0x6E, 0x16},
       "operator token 110 is not one we know"},
      {"long variable cut off", {10, 0, 6, 6, 0x20, 0x00}, "operator token 0 is not one we know"},
      {"number cut off",
       {10, 0, 9, 9, 0x20, 0x0E, 0x40, 0x01, 0x00},
       "a number runs past the end of its statement"},
      {"hex number cut off",
       {10, 0, 6, 6, 0x38, 0x0D},
       "a number runs past the end of its statement"},
      {"string without length",
       {10, 0, 6, 6, 0x20, 0x0F},
       "a string runs past the end of its statement"},
      {"string cut off",
       {10, 0, 8, 8, 0x20, 0x0F, 5, 'A'},
       "a string runs past the end of its statement"},
  };
  for (const Case& c : cases) {
    SavedBuilder b = atariVars();
    // A good line comes first, so the check for empty text shows that lines already listed are
    // dropped when a later one fails.
    b.line(5, {{0x12, 0x16}}).rawLine(c.line);
    SavedListing l = listSavedProgram(b.build(), false);
    EXPECT_FALSE(l.ok) << c.what;
    EXPECT_EQ(l.error, c.error) << c.what;
    EXPECT_TRUE(l.text.empty()) << c.what;
  }
}

TEST(SavedProgram, EveryTruncationOfAProgramIsHandled) {
  // Cutting a program anywhere and fixing STARP to match must never read
  // past the end: each cut lists or fails with a message.
  SavedBuilder b = blockProgram();
  // Adds a string, a decimal and a hex number, so that some cuts fall within each of these
  // operands.
  b.line(200, {cat({{0x20}, str("HELLO"), {0x15}, num("3.5"), {0x12}, hexNum("4096"), {0x16}})});
  const Bytes full = b.build();
  SavedLayout layout;
  ASSERT_TRUE(readSavedHeader(full, layout));
  // Cuts begin at the statement table, so the header and the tables before it stay whole.
  for (std::size_t size = static_cast<std::size_t>(layout.statementTable); size < full.size();
       ++size) {
    Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
    // Turns the file size back into an address, the reverse of p-$0100+14. Without this the header
    // check would refuse every cut and the lines would not be read at all.
    const unsigned starp = 0x0100 + static_cast<unsigned>(size) - 14;
    cut[12] = static_cast<std::uint8_t>(starp & 0xFF);
    cut[13] = static_cast<std::uint8_t>(starp >> 8);
    // A cut within the program lines leaves STMCUR beyond the new STARP, and pointers that run
    // backwards are refused, so STMCUR is lowered to STARP.
    const unsigned stmcur = std::min<unsigned>(starp, cut[10] | cut[11] << 8);
    cut[10] = static_cast<std::uint8_t>(stmcur & 0xFF);
    cut[11] = static_cast<std::uint8_t>(stmcur >> 8);
    SavedListing l = listSavedProgram(cut, true);
    // Either outcome is accepted, but a failure has to carry a message.
    EXPECT_TRUE(l.ok || !l.error.empty()) << size;
  }
}

TEST(SavedProgram, EveryChangedByteIsHandled) {
  // Each byte of the statement table set to values that matter to the
  // lister: each result is a listing or a message, never a read outside.
  SavedBuilder b = blockProgram();
  // Besides the string and the two numbers this line holds the long variable $00 $03, so a changed
  // byte can hit any of these operand forms.
  b.line(200, {cat({{0x20},
                    str("HI"),
                    {0x15, 0x00, 0x03, 0x12},
                    num("3.5"),
                    {0x12},
                    hexNum("4096"),
                    {0x16}})});
  b.line(210, {cat({{0x00}, text("REM"), {0x9B}})});
  const Bytes full = b.build();
  SavedLayout layout;
  ASSERT_TRUE(readSavedHeader(full, layout));
  // The values are chosen at the borders: the operand tokens $0D to $0F, the statement ends $14
  // and $16, THEN, the error line $37, the dashes $54, the last known and first unknown tokens of
  // both tables ($64 and $65, $6D and $6E), the first variable $80 and the end of text $9B.
  const std::uint8_t values[] = {0x00, 0x01, 0x03, 0x04, 0x0D, 0x0E, 0x0F, 0x14, 0x16, 0x1B,
                                 0x37, 0x54, 0x64, 0x65, 0x6D, 0x6E, 0x80, 0x9B, 0xFF};
  int listed = 0;
  // The size stays the same, so the header remains valid and the change reaches the lister. The
  // range runs to the end of the file and takes in the immediate line as well.
  for (std::size_t at = static_cast<std::size_t>(layout.statementTable); at < full.size(); ++at) {
    for (std::uint8_t v : values) {
      Bytes changed = full;
      changed[at] = v;
      SavedListing l = listSavedProgram(changed, true);
      EXPECT_TRUE(l.ok || !l.error.empty());
      listed += l.ok;
    }
  }
  // The check in the loop would also pass if every program were refused, so at least one must
  // still be listed.
  EXPECT_GT(listed, 0);
}

TEST(SavedProgram, TokenNameTables) {
  const auto& statements = statementTokenNames();
  // The token is the index itself, so 101 names cover tokens 0 to 100, and $64 is the last one.
  ASSERT_EQ(statements.size(), 101u);
  EXPECT_EQ(statements[0x28], "?");
  // The implied LET has an empty name, which is why its statement is listed as X=1 with no
  // keyword.
  EXPECT_EQ(statements[0x36], "");
  EXPECT_EQ(statements[0x37], "ERROR-  ");
  EXPECT_EQ(statements[0x38], "DPOKE");
  EXPECT_EQ(statements[0x4E], "TIME$=");
  EXPECT_EQ(statements[0x54], "--");
  EXPECT_EQ(statements[0x5D], "#");
  EXPECT_EQ(statements[0x64], "%GET");

  const auto& operators = operatorTokenNames();
  // The first operator name belongs to token $10, so 94 names reach up to $6D. Indexing needs the
  // token less $10, and smaller tokens must not be looked up here.
  ASSERT_EQ(operators.size(), 94u);
  auto op = [&](unsigned token) { return operators[token - 0x10]; };
  EXPECT_EQ(op(0x1B), "THEN");
  EXPECT_EQ(op(0x3C), ",");
  EXPECT_EQ(op(0x3D), "STR$");
  EXPECT_EQ(op(0x54), "STRIG");
  EXPECT_EQ(op(0x5A), "EXOR");
  EXPECT_EQ(op(0x5D), "DIV");
  EXPECT_EQ(op(0x61), "MOD");
  EXPECT_EQ(op(0x62), "EXEC");
  EXPECT_EQ(op(0x6A), "GO#");
  EXPECT_EQ(op(0x6D), "ERL");
  // Compares addresses: a second call has to return the same table and not a new one.
  EXPECT_EQ(&operators, &operatorTokenNames());
}

TEST(SavedProgram, ListingWordsAndBytes) {
  const std::string nameChars = "$0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
  // Covers each byte value. Zero is not found, since the search covers the characters of the
  // string and not its terminator, and values from 128 on are not in the list either.
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(isNameChar(static_cast<std::uint8_t>(c)),
              nameChars.find(static_cast<char>(c)) != std::string::npos)
        << c;

  struct Case {
    const char* line;
    const char* word;
    const char* result;
  };
  // A blank is added when the line's last character and the word's first are both name characters.
  // "A$" and "B" therefore get one, "X=" and "Y" do not, and "X " already ends in a blank and gets
  // no second one. An empty line or word adds nothing.
  const Case cases[] = {
      {"X", "Y", "X Y"}, {"X=", "Y", "X=Y"}, {"A$", "B", "A$ B"}, {"X", "=", "X="},
      {"", "Y", "Y"},    {"X", "", "X"},     {"1", "2", "1 2"},   {"X ", "Y", "X Y"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    appendListingWord(line, c.word);
    EXPECT_EQ(line, c.result);
  }
  std::string line;
  // $9B ends a line of the listing, so within a line it has to become a blank. Its neighbour $9C
  // passes through unchanged.
  appendListingByte(line, 0x9B);
  appendListingByte(line, 'A');
  appendListingByte(line, 0x9C);
  EXPECT_EQ(line, " A\x9C");
}

}  // namespace
}  // namespace kvl
