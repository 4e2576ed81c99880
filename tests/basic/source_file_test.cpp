/*
 * Checks how the bytes of a program, plain text, ATASCII or SAVEd tokens, become lines, and how
 * files and INCLUDE names are found on the host and inside disk images. The decoding tests feed
 * literal bytes, or small tokenised programs built by makeSaved, to decodeSourceText and compare
 * the resulting SourceText. The loading and INCLUDE tests work in a temporary directory owned by
 * their fixture, writing host files or ATR images there before InputFiles or resolveInclude looks
 * for them. An InputFiles object gathers state through a test, so the order of its loads decides
 * file numbers and which images are already held.
 */
#include "basic/input_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "helpers/disk_images.h"
#include "helpers/test_files.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

// Goes through the view's own length, so a NUL in the middle survives as long as the caller passes
// a std::string; a plain literal would end at its first NUL.
std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

SourceText decode(std::string_view text) { return decodeSourceText(bytesOf(text)); }

// ---------------------------------------------------------------------------
// Decoding text

struct DecodeCase {
  // Printed with a failed check, since the loop runs through the whole table and the source line
  // alone would not tell which row failed.
  const char* what;
  // A std::string rather than a char pointer, so that the NUL row can give its length:
  // std::string("A\0B\n", 4) holds four bytes.
  std::string in;
  SourceEncoding encoding;
  std::vector<std::string> lines;
};

// Each row fixes both the encoding and the lines, because the two are separate results: bytes may
// be reported as Atascii and still be split at LF, as in "A\x01\n".
TEST(DecodeSourceText, Cases) {
  using enum SourceEncoding;
  // Literals are broken after \x9B where a hex digit follows, since a hex escape takes in as many
  // digits as it can: "\x9B20" would be one oversized escape, not $9B and "20". Rows in pairs show
  // what tips a choice. Three $9B against one CR and one LF make $9B the line end, while one $9B
  // against one LF leaves it to LF. A lone CR beside a CR LF ends a line in clean text but stays
  // in the line once a $01 is present.
  const DecodeCase cases[] = {
      {"empty file", "", Text, {}},
      {"ATASCII", "10 PRINT\x9B" "20 END\x9B", Atascii, {"10 PRINT", "20 END"}},
      {"ATASCII without a final end", "10 PRINT\x9B" "20 END\x9B" "30 REM", Atascii,
       {"10 PRINT", "20 END", "30 REM"}},
      {"ATASCII empty lines", "\x9B\x9B" "A", Atascii, {"", "", "A"}},
      {"UTF-8 box drawing with LF", "A\xE2\x94\x9B\nB\xE2\x94\x9B\n", Text,
       {"A\xE2\x94\x9B", "B\xE2\x94\x9B"}},
      {"UTF-8 box drawing without line end", "\xE2\x94\x9B", Text, {"\xE2\x94\x9B"}},
      {"CR LF mode keeps a lone LF", "A\r\nB\nC\r\n", Text, {"A", "B\nC"}},
      {"CR LF mode keeps a lone CR in dirty text", "A\x01\rB\r\nC", Atascii, {"A\x01\rB", "C"}},
      {"mixed mode for clean text", "A\rB\r\nC", Text, {"A", "B", "C"}},
      {"LF only", "A\nB\n", Text, {"A", "B"}},
      {"CR only", "A\rB\r", Text, {"A", "B"}},
      {"LF CR is two line ends", "A\n\rB", Text, {"A", "", "B"}},
      {"empty lines kept", "A\n\nB\n", Text, {"A", "", "B"}},
      {"a lone line end", "\n", Text, {""}},
      {"LF text with a high byte", "A\nB\n\x80\n", Atascii, {"A", "B", "\x80"}},
      {"byte-order mark dropped", "\xEF\xBB\xBF" "A\nB", Text, {"A", "B"}},
      {"byte-order mark only", "\xEF\xBB\xBF", Text, {}},
      {"cut byte-order mark", "\xEF\xBB", Atascii, {"\xEF\xBB"}},
      {"more $9B than CR and LF", "A\rB\x9B" "C\nD\x9B" "E\x9B", Atascii, {"A\rB", "C\nD", "E"}},
      {"as many $9B as LF", "A\x9B\nB", Atascii, {"A\x9B", "B"}},
      {"box drawing $9B not counted", "A\xE2\x94\x9B\x9B\nB\n", Atascii,
       {"A\xE2\x94\x9B\x9B", "B"}},
      // In well-formed UTF-8 a $9B is no line end, whatever the character:
      // the ESC of a listing, U+241B; a Czech e with caron, U+011B; a
      // four-byte emoji, U+1F61B; U+26C0, with the $9B in the middle.
      {"ESC of a listing", "10 DATA \xE2\x90\x9B\xE2\x90\x9B\n", Text,
       {"10 DATA \xE2\x90\x9B\xE2\x90\x9B"}},
      {"two-byte character ending in $9B", "\xC4\x9B\xC4\x9B\n", Text, {"\xC4\x9B\xC4\x9B"}},
      {"four-byte character ending in $9B", "\xF0\x9F\x98\x9B\xF0\x9F\x98\x9B\n", Text,
       {"\xF0\x9F\x98\x9B\xF0\x9F\x98\x9B"}},
      {"private-use character ending in $9B", "\xEE\x83\x9B\xEE\x83\x9B\n", Text,
       {"\xEE\x83\x9B\xEE\x83\x9B"}},
      {"$9B inside a character", "\xE2\x9B\x80\xE2\x9B\x80\n", Text, {"\xE2\x9B\x80\xE2\x9B\x80"}},
      // In a text that is not UTF-8 all through, a $9B is a line end, also
      // where it ends what reads as a character: an ATASCII line may end in
      // an inverse letter ($C9 and the $9B read as U+025B), and its line end
      // counts even where LF bytes come near the count.
      {"$9B after a cut sequence", "A\xE2\x9B" "B\x9B", Atascii, {"A\xE2", "B"}},
      {"ATASCII lines ending in inverse letters",
       "10 REM \xC8\xC9\x9B" "20 REM \xC8\xC9\x9B" "30 ? \"\x0A\"\x9B", Atascii,
       {"10 REM \xC8\xC9", "20 REM \xC8\xC9", "30 ? \"\x0A\""}},
      {"four-byte character", "\xF0\x9F\x98\x80\n", Text, {"\xF0\x9F\x98\x80"}},
      {"cut multi-byte character", "A\xC3", Atascii, {"A\xC3"}},
      {"control byte", "A\x01\n", Atascii, {"A\x01"}},
      {"tab and DEL are clean", "A\tB\x7F\n", Text, {"A\tB\x7F"}},
      {"NUL bytes", std::string("A\0B\n", 4), Atascii, {std::string("A\0B", 3)}},
  };
  for (const DecodeCase& c : cases) {
    const SourceText t = decode(c.in);
    EXPECT_EQ(t.encoding, c.encoding) << c.what;
    EXPECT_EQ(t.lines, c.lines) << c.what;
    // None of the rows is a SAVEd program or a near miss of one, so both signs of that must stay
    // unset.
    EXPECT_FALSE(t.fromSaved) << c.what;
    EXPECT_TRUE(t.savedError.empty()) << c.what;
  }
}

// Bytes $1A (Ctrl-Z) from the last line end, or in place of it, to the end
// of the file fill the last block of a file sent by XMODEM or written by an
// old PC editor; ENTER leaves them out, and so does the decoder.
struct PaddingCase {
  const char* what;
  std::string in;
  SourceEncoding encoding;
  std::vector<std::string> lines;
  // Zero when nothing was left out; line and column are then zero too, which no real position is,
  // as both count from 1.
  std::size_t padding;  // the bytes left out
  int line;             // where the first of them stands
  // Counts on past the text of the line: in "20 END\x1A\x1A" the six characters take columns 1 to
  // 6, so the padding starts at column 7.
  int column;
};

TEST(DecodeSourceText, CtrlZPaddingAtTheEndIsLeftOut) {
  using enum SourceEncoding;
  // The row with 117 bytes fills up one XMODEM block: "10 PRINT 1\n" is 11 bytes, and 11 + 117 =
  // 128. The last two rows have a $9B after the $1A bytes, so these belong to a line and nothing
  // is left out.
  const PaddingCase cases[] = {
      {"after LF", "10 PRINT 1\n\x1A\x1A\x1A", Text, {"10 PRINT 1"}, 3, 2, 1},
      {"after CR LF", "10 PRINT 1\r\n20 END\r\n\x1A", Text, {"10 PRINT 1", "20 END"}, 1, 3, 1},
      {"after CR", "10 PRINT 1\r\x1A\x1A", Text, {"10 PRINT 1"}, 2, 2, 1},
      {"after $9B", "10 PRINT 1\x9B\x1A\x1A", Atascii, {"10 PRINT 1"}, 2, 2, 1},
      {"in place of the last line end", "10 PRINT 1\n20 END\x1A\x1A", Text,
       {"10 PRINT 1", "20 END"}, 2, 2, 7},
      {"in place of the last $9B", "10 PRINT 1\x9B" "20 END\x1A", Atascii,
       {"10 PRINT 1", "20 END"}, 1, 2, 7},
      {"a whole block of it", "10 PRINT 1\n" + std::string(117, '\x1A'), Text, {"10 PRINT 1"},
       117, 2, 1},
      {"only padding", "\x1A\x1A\x1A", Text, {}, 3, 1, 1},
      {"after a byte-order mark", "\xEF\xBB\xBF" "10 PRINT 1\n\x1A", Text, {"10 PRINT 1"}, 1, 2, 1},
      // A $1A inside a line is the ATASCII character and stays.
      {"inside a line", "10 PRINT \"\x1A\"\n\x1A", Atascii, {"10 PRINT \"\x1A\""}, 1, 2, 1},
      {"before the last line end", "10 PRINT \"\x1A\x1A\"\x9B", Atascii,
       {"10 PRINT \"\x1A\x1A\""}, 0, 0, 0},
      {"a line of them before a line end", "10 PRINT 1\x9B\x1A\x1A\x9B", Atascii,
       {"10 PRINT 1", "\x1A\x1A"}, 0, 0, 0},
  };
  for (const PaddingCase& c : cases) {
    const SourceText t = decode(c.in);
    EXPECT_EQ(t.encoding, c.encoding) << c.what;
    EXPECT_EQ(t.lines, c.lines) << c.what;
    EXPECT_EQ(t.ctrlZPadding, c.padding) << c.what;
    EXPECT_EQ(t.ctrlZPaddingAt.line, c.line) << c.what;
    EXPECT_EQ(t.ctrlZPaddingAt.column, c.column) << c.what;
    // The size is that of the whole input, with byte-order mark and padding: the first row has 11
    // bytes of text and 3 of padding, and byteCount is 14.
    EXPECT_EQ(t.byteCount, c.in.size()) << c.what;
  }
}

struct CleanCase {
  std::string in;
  bool clean;
};

// The rows sit on both sides of each limit: $C1 is refused as a lead byte and $C2 taken, $F4 is
// taken and $F5 refused, and a sequence must have all its continuation bytes. The value it encodes
// does not matter: F4 BF BF BF is accepted though it would stand for $13FFFF, beyond the last
// Unicode character.
TEST(IsCleanText, Cases) {
  const CleanCase cases[] = {
      {"", true},
      {"\t\r\n !~\x7F", true},
      {"\x08", false},
      {"\x0B", false},
      {"\x0C", false},
      {"\x1F", false},
      {"\x80", false},
      {"\xC1\x80", false},
      {"\xC2\x80", true},
      {"\xDF\xBF", true},
      {"\xC2", false},
      {"\xC2" "A", false},
      {"\xE0\x80\x80", true},   // overlong forms are not looked for
      {"\xED\xA0\x80", true},   // nor surrogates
      {"\xE2\x94", false},
      {"\xF4\xBF\xBF\xBF", true},
      {"\xF0\x9F\x98", false},
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
  };
  for (const CleanCase& c : cases) {
    // PrintToString escapes the control and high bytes, which would be unreadable in the failure
    // message if written raw.
    EXPECT_EQ(isCleanText(bytesOf(c.in)), c.clean) << testing::PrintToString(c.in);
  }
}

// ---------------------------------------------------------------------------
// SAVEd programs

// Builds a SAVEd program without variables. Each statement is given as its
// statement token and operand tokens; the end bytes, line lengths, header and
// immediate line are filled in.
struct SavedLineSpec {
  // Stored in the file with the low byte first; bit 15 must be clear, as $8000 is the number
  // makeSaved gives the immediate line.
  std::uint16_t number;
  // The last token of each statement must be given by the caller as well; makeSaved adds none.
  std::vector<std::vector<std::uint8_t>> statements;
};

std::vector<std::uint8_t> makeSaved(const std::vector<SavedLineSpec>& lines) {
  std::vector<std::uint8_t> table;
  for (const SavedLineSpec& line : lines) {
    std::vector<std::uint8_t> body{static_cast<std::uint8_t>(line.number & 0xFF),
                                   static_cast<std::uint8_t>(line.number >> 8), 0};
    for (const auto& statement : line.statements) {
      // Holds the place of the end offset, which is known only when the tokens have been added.
      body.push_back(0);
      const std::size_t endAt = body.size() - 1;
      body.insert(body.end(), statement.begin(), statement.end());
      // The offset counts from the start of the line, not of the statement, so that of the last
      // statement equals the line length set below.
      body[endAt] = static_cast<std::uint8_t>(body.size());
    }
    body[2] = static_cast<std::uint8_t>(body.size());
    table.insert(table.end(), body.begin(), body.end());
  }
  // The header's pointers are addresses, and this is where the data after the header begins. A
  // pointer p therefore stands for file offset 14 + p - base.
  const std::uint16_t base = 0x0100;
  // Taken before the immediate line is added, so that it points at that line; starp is taken after
  // it and marks the end of the program. For two CLR lines the table has 12 bytes, which gives
  // $010C and $010F and a file of 14 + 15 = 29 bytes.
  const auto stmcur = static_cast<std::uint16_t>(base + table.size());
  // Line number $8000 with the low byte first, then the length 3, which covers just these three
  // bytes: the line has no statement.
  table.insert(table.end(), {0x00, 0x80, 0x03});  // the immediate line
  const auto starp = static_cast<std::uint16_t>(base + table.size());
  std::vector<std::uint8_t> file;
  // Seven words make the 14-byte header. With no variables there is nothing between the first
  // tables, so the four pointers up to STMTAB, at byte 8, are the same; STMCUR follows at byte 10
  // and STARP at byte 12.
  for (const std::uint16_t word : {std::uint16_t{0}, base, base, base, base, stmcur, starp}) {
    file.push_back(static_cast<std::uint8_t>(word & 0xFF));
    file.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  file.insert(file.end(), table.begin(), table.end());
  return file;
}

// The first four are statement tokens and open a statement; the other three come after them, among
// the operands.
constexpr std::uint8_t kPrint = 0x20;
constexpr std::uint8_t kClr = 0x12;
// REPEAT and UNTIL belong to Turbo-BASIC XL and are not in Atari BASIC, so their presence is what
// sets turboTokens.
constexpr std::uint8_t kRepeat = 0x3C;
constexpr std::uint8_t kUntil = 0x3D;
// Followed by a length byte and that many characters, whereas kNumber is followed by the six bytes
// of a floating-point value.
constexpr std::uint8_t kString = 0x0F;
constexpr std::uint8_t kNumber = 0x0E;
constexpr std::uint8_t kEndLine = 0x16;

// "\n\r" gives 20 0F 02 0A 0D 16: four bytes around the text. With the three bytes that open a
// line and the end offset, the line takes 8 more than the text, so the text may have at most 247
// characters.
std::vector<std::uint8_t> printString(std::string_view text) {
  std::vector<std::uint8_t> s;
  s.reserve(text.size() + 4);
  s.push_back(kPrint);
  s.push_back(kString);
  s.push_back(static_cast<std::uint8_t>(text.size()));
  for (const char c : text) s.push_back(static_cast<std::uint8_t>(c));
  s.push_back(kEndLine);
  return s;
}

TEST(DecodeSourceText, SavedProgramIsSplitAtEndOfLineOnly) {
  // Strings full of CR and LF bytes must not cut the listing into pieces:
  // they outnumber the $9B line ends, which as text would make LF the line end.
  const std::string first = "A\nB\rC\r\nD\n";
  const std::string second = "\r\r\n\n";
  const auto bytes = makeSaved({{10, {printString(first)}}, {20, {printString(second)}}});
  const SourceText t = decodeSourceText(bytes);
  EXPECT_TRUE(t.fromSaved);
  EXPECT_FALSE(t.turboTokens);
  EXPECT_EQ(t.encoding, SourceEncoding::Atascii);
  // The program is kept byte for byte beside its listing, not rebuilt from the lines.
  EXPECT_EQ(t.savedProgram, bytes);
  EXPECT_TRUE(t.savedError.empty());
  // Between them the strings hold five LF and four CR against two line ends, yet exactly two lines
  // must come out, with these bytes still in place.
  const std::vector<std::string> expected{"10 PRINT \"" + first + "\"", "20 PRINT \"" + second + "\""};
  EXPECT_EQ(t.lines, expected);
}

TEST(DecodeSourceText, SavedProgramWithTurboTokensIsListedIndented) {
  // The number 1 in Atari's BCD format: $40 is the exponent for a units digit, $01 the first pair
  // of digits, and the remaining four bytes are zero.
  const std::vector<std::uint8_t> one{kNumber, 0x40, 0x01, 0, 0, 0, 0, kEndLine};
  std::vector<std::uint8_t> until{kUntil};
  until.insert(until.end(), one.begin(), one.end());
  const auto bytes = makeSaved({{10, {{kRepeat, kEndLine}}}, {20, {{kClr, kEndLine}}}, {30, {until}}});
  const SourceText t = decodeSourceText(bytes);
  EXPECT_TRUE(t.fromSaved);
  EXPECT_TRUE(t.turboTokens);
  EXPECT_EQ(t.encoding, SourceEncoding::Atascii);
  // The body of the loop is set in by two blanks, and UNTIL steps back to the column of its
  // REPEAT.
  const std::vector<std::string> expected{"10 REPEAT", "20   CLR", "30 UNTIL 1"};
  EXPECT_EQ(t.lines, expected);
}

TEST(DecodeSourceText, BytesThatAreNotQuiteSavedAreText) {
  // A file that begins as a SAVEd program but is not quite one is read as
  // text, and savedError says why it is no program: the caller refuses it
  // with that one message rather than with the errors of its text.
  const auto program = makeSaved({{10, {{kClr, kEndLine}}}});
  const std::size_t size = program.size();
  // Changes one header word in a copy, so each case starts from the same valid program. The offset
  // is in bytes: word 5, STMCUR, is at 10.
  auto header = [&](std::size_t at, std::uint16_t value) {
    auto bytes = program;
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string savedError;
  };
  // The program has 14 + 6 + 3 = 23 bytes, so the first case reports 23 against 22. The second
  // stops before the header is complete and no size can be quoted from it. The third puts STMCUR
  // one below the $0100 that makeSaved uses as its base.
  const Case cases[] = {
      {"the file ends before STARP", {program.begin(), program.end() - 1},
       "it is cut short (the header gives " + std::to_string(size) + " bytes, the file has " +
           std::to_string(size - 1) + ")"},
      {"the file ends inside the header", {program.begin(), program.begin() + 9},
       "it is cut short (the header alone takes 14 bytes, the file has 9)"},
      {"STMCUR before STMTAB", header(10, 0x00FF),
       "its header's pointers run backwards (STMCUR $00FF lies before STMTAB $0100)"},
  };
  for (const Case& c : cases) {
    const SourceText t = decodeSourceText(c.bytes);
    EXPECT_FALSE(t.fromSaved) << c.what;
    EXPECT_EQ(t.savedError, c.savedError) << c.what;
    EXPECT_TRUE(t.savedProgram.empty()) << c.what;
    EXPECT_EQ(t.encoding, SourceEncoding::Atascii) << c.what;  // the header is no clean text
    // The refusal does not discard the input: its bytes still come back as lines.
    EXPECT_FALSE(t.lines.empty()) << c.what;
  }
}

TEST(DecodeSourceText, BytesAfterTheEndOfASavedProgramAreIgnored) {
  // As LOAD does: a file longer than its header says holds the program up
  // to STARP, and the rest is not looked at.
  const auto program = makeSaved({{10, {{kClr, kEndLine}}}, {20, {{kClr, kEndLine}}}});
  for (const std::size_t extra : {std::size_t{1}, std::size_t{16}, std::size_t{600}}) {
    SCOPED_TRACE(extra);
    auto bytes = program;
    // The filler differs from byte to byte and wraps round at 256, so the longest run takes in
    // every byte value, line ends included.
    for (std::size_t i = 0; i < extra; ++i) bytes.push_back(static_cast<std::uint8_t>(0xA5 + i));
    const SourceText t = decodeSourceText(bytes);
    EXPECT_TRUE(t.fromSaved);
    // Cut back to STARP, so it equals the program without its tail; the bytes cut off are merely
    // counted.
    EXPECT_EQ(t.savedProgram, program);
    EXPECT_EQ(t.savedBytesIgnored, extra);
    EXPECT_EQ(t.lines, (std::vector<std::string>{"10 CLR", "20 CLR"}));
  }
  const SourceText exact = decodeSourceText(program);
  EXPECT_TRUE(exact.fromSaved);
  EXPECT_EQ(exact.savedBytesIgnored, 0u);

  // What lies before STARP must be a program that can be listed; otherwise
  // the bytes are read as text, as any other file that is not SAVEd.
  auto broken = makeSaved({{10, {{0x65, kEndLine}}}});
  // This one byte past STARP changes the outcome: the same program at its exact length sets
  // savedError, as the next test shows, while here the message must stay empty.
  broken.push_back(0);
  const SourceText t = decodeSourceText(broken);
  EXPECT_FALSE(t.fromSaved);
  EXPECT_TRUE(t.savedError.empty());
  EXPECT_EQ(t.savedBytesIgnored, 0u);
  // Nor is a file whose first bytes are zeros a program: SAVE always writes
  // the immediate line before STARP.
  std::vector<std::uint8_t> zeros(14, 0);
  // After 14 zeros all header pointers are equal, which leaves no room for the three bytes of the
  // immediate line. The LF lies beyond the header.
  zeros.push_back('\n');
  EXPECT_FALSE(decodeSourceText(zeros).fromSaved);
}

TEST(DecodeSourceText, SavedProgramThatCannotBeListedIsDecodedAsText) {
  // $65 is decimal 101, the number the message below quotes. The frame around it is valid, so it
  // is the listing that fails and not the check of the header.
  const auto bytes = makeSaved({{10, {{0x65, kEndLine}}}});
  const SourceText t = decodeSourceText(bytes);
  EXPECT_FALSE(t.fromSaved);
  EXPECT_TRUE(t.savedProgram.empty());
  EXPECT_EQ(t.savedError, "statement token 101 is not one we know");
  EXPECT_EQ(t.encoding, SourceEncoding::Atascii);
  EXPECT_FALSE(t.lines.empty());
}

// ---------------------------------------------------------------------------
// Paths into images

struct SplitCase {
  const char* in;
  bool split;
  // Null, like inner, in rows that expect no split; the loop moves on before either is compared.
  const char* image;
  const char* inner;
};

// The split comes after the first ".atr" in either case that has a colon right behind it, and both
// parts keep their spelling: "a.atr:b.atr:c" gives "a.atr" and "b.atr:c". An empty inner path is
// no split, but an image called just ".atr" is accepted.
TEST(SplitImagePath, Cases) {
  const SplitCase cases[] = {
      {"games.atr:SNAKE.BAS", true, "games.atr", "SNAKE.BAS"},
      {"Disks\\GAMES.ATR:SNAKE.BAS", true, "Disks\\GAMES.ATR", "SNAKE.BAS"},
      {"x.ATR:prog", true, "x.ATR", "prog"},
      {"a.atr:b.atr:c", true, "a.atr", "b.atr:c"},
      {"d/x.AtR:D1:SUB>F", true, "d/x.AtR", "D1:SUB>F"},
      {".atr:x", true, ".atr", "x"},
      {"games.atr:", false, nullptr, nullptr},
      {"game.atr", false, nullptr, nullptr},
      {".atr:", false, nullptr, nullptr},
      {"a.at:r", false, nullptr, nullptr},
      {"games.atrx:A", false, nullptr, nullptr},
      {"", false, nullptr, nullptr},
  };
  for (const SplitCase& c : cases) {
    const auto r = splitImagePath(c.in);
    // ASSERT rather than EXPECT, because the lines below read the result and the expected strings,
    // which are there only if both sides agree. A mismatch ends the whole test.
    ASSERT_EQ(r.has_value(), c.split) << c.in;
    if (!r) continue;
    EXPECT_EQ(r->imagePath, c.image) << c.in;
    EXPECT_EQ(r->innerPath, c.inner) << c.in;
  }
}

// ---------------------------------------------------------------------------
// Files on the host

// A fresh directory for each test, and files written into it.
class HostFiles : public testing::Test {
 protected:
  fs::path write(const fs::path& relative, std::string_view content) {
    return temp_.write(relative, std::string(content));
  }
  // Must stay above dir_: members are initialised in the order they are declared, and dir_ asks
  // temp_ for its path. GoogleTest builds a new fixture object for each test, which is what makes
  // the directory fresh.
  test::TempDir temp_{"kvl-source-file"};
  const fs::path dir_ = temp_.path();
};

using InputFilesTest = HostFiles;

TEST_F(InputFilesTest, LoadsAndNumbersHostFiles) {
  const fs::path path = write("prog.bas", "10 PRINT\r\n20 END\r\n");
  InputFiles inputs;
  std::string error;
  SourceFile* first = inputs.load(path, {}, error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(first->number, 1u);
  EXPECT_EQ(first->path, path);
  EXPECT_EQ(first->name, path.string());
  EXPECT_EQ(first->encoding, SourceEncoding::Text);
  EXPECT_EQ(first->lines, (std::vector<std::string>{"10 PRINT", "20 END"}));
  // File numbers start at 1, so 0 says that no file included this one.
  EXPECT_EQ(first->includedFrom.file, 0);

  // Loading the same path again gives a second entry with its own number and including position;
  // the first is not reused. The pointer to the first must still hold afterwards, as the checks at
  // the end compare it with files[0].
  SourceFile* second = inputs.load(path, SourcePos{1, 2, 4}, error);
  ASSERT_NE(second, nullptr) << error;
  EXPECT_NE(second, first);
  EXPECT_EQ(second->number, 2u);
  EXPECT_EQ(second->includedFrom.file, 1);
  EXPECT_EQ(second->includedFrom.line, 2);
  EXPECT_EQ(second->includedFrom.column, 4);
  ASSERT_EQ(inputs.files.size(), 2u);
  EXPECT_EQ(inputs.files[0].get(), first);
  EXPECT_EQ(inputs.files[1].get(), second);
}

TEST_F(InputFilesTest, LoadsSavedProgram) {
  const auto bytes = makeSaved({{10, {printString("\n\r")}}});
  // Built from the iterator range because the program contains NUL bytes, at which a C string
  // would end.
  const fs::path path = write("prog.sav", std::string(bytes.begin(), bytes.end()));
  InputFiles inputs;
  std::string error;
  SourceFile* file = inputs.load(path, {}, error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_TRUE(file->fromSaved);
  EXPECT_EQ(file->savedProgram, bytes);
  EXPECT_EQ(file->lines, (std::vector<std::string>{"10 PRINT \"\n\r\""}));
}

TEST_F(InputFilesTest, HostFileErrors) {
  InputFiles inputs;
  std::string error;
  const fs::path missing = dir_ / "missing.bas";
  EXPECT_EQ(inputs.load(missing, {}, error), nullptr);
  EXPECT_EQ(error, "cannot open file '" + missing.string() + "'");

  EXPECT_EQ(inputs.load(dir_, {}, error), nullptr);
  EXPECT_EQ(error, "'" + dir_.string() + "' is a directory, not a file");
  // A failed load leaves no entry behind, so the next file to load would still get number 1.
  EXPECT_TRUE(inputs.files.empty());
}

TEST_F(InputFilesTest, SizeLimit) {
  const fs::path limit = write("limit.bas", "");
  // Growing an empty file fills it with zero bytes, which spares the test from building 16 MiB of
  // text.
  fs::resize_file(limit, 16u * 1024u * 1024u);
  const fs::path over = write("over.bas", "");
  fs::resize_file(over, 16u * 1024u * 1024u + 1u);
  InputFiles inputs;
  std::string error;
  SourceFile* file = inputs.load(limit, {}, error);
  ASSERT_NE(file, nullptr) << error;
  // Zero bytes contain no line end, so a file of exactly the limit is accepted and comes back as
  // one line of 16,777,216 characters.
  ASSERT_EQ(file->lines.size(), 1u);
  EXPECT_EQ(file->lines[0].size(), 16u * 1024u * 1024u);

  EXPECT_EQ(inputs.load(over, {}, error), nullptr);
  EXPECT_EQ(error, "cannot read file '" + over.string() + "': it is larger than 16 MiB");
  EXPECT_EQ(inputs.files.size(), 1u);
}

TEST_F(InputFilesTest, ImageMembersFailClearly) {
  InputFiles inputs;
  std::string error;
  const std::string missing = (dir_ / "none.atr").string() + ":PROG.BAS";
  EXPECT_EQ(inputs.load(missing, {}, error), nullptr);
  // Just the image name is looked for, which leaves the rest of the message free to change.
  EXPECT_NE(error.find("none.atr"), std::string::npos) << error;

  // A file that exists but is far too short to be a disk: the failure comes from reading the
  // image, not from opening it.
  const fs::path image = write("games.ATR", std::string(16, '\0'));
  EXPECT_EQ(inputs.load(image.string() + ":SNAKE.BAS", {}, error), nullptr);
  // rfind with position 0 can match only at the very start, so this checks that the message begins
  // with the image path.
  EXPECT_EQ(error.rfind(image.string() + ": ", 0), 0u) << error;
  EXPECT_TRUE(inputs.files.empty());
  EXPECT_TRUE(inputs.images.empty());
}

TEST(InputFiles, AddFileTakesOverTheText) {
  InputFiles inputs;
  SourceText text;
  text.encoding = SourceEncoding::Atascii;
  text.lines = {"10 END"};
  text.fromSaved = true;
  text.turboTokens = true;
  text.savedProgram = {1, 2, 3};
  text.savedError = "x";
  // Takes number 1, so that the file under test must get 2 and a fixed number would be noticed.
  inputs.addFile("runtime.asm", "runtime.asm", SourceText{}, {});
  // Path and name differ on purpose: the name is what the user wrote and must not be derived from
  // the path.
  SourceFile* file = inputs.addFile("a/b.bas", "b as written", std::move(text), SourcePos{1, 5, 3});
  EXPECT_EQ(file->number, 2u);
  EXPECT_EQ(file->path, fs::path("a/b.bas"));
  EXPECT_EQ(file->name, "b as written");
  EXPECT_EQ(file->encoding, SourceEncoding::Atascii);
  EXPECT_EQ(file->lines, std::vector<std::string>{"10 END"});
  EXPECT_TRUE(file->fromSaved);
  EXPECT_TRUE(file->turboTokens);
  EXPECT_EQ(file->savedProgram, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(file->savedError, "x");
  EXPECT_EQ(file->includedFrom.line, 5);
}

TEST_F(InputFilesTest, MembersOfOneImageShareIt) {
  output::DiskImage disk = test::formatDos2(720, 128, true);
  ASSERT_TRUE(test::makeDirectory(disk, "GAMES"));
  ASSERT_TRUE(test::putFile(disk, "GAMES>SNAKE.BAS", "10 PRINT\n"));
  ASSERT_TRUE(test::putFile(disk, "README", "20 END\x9B"));
  const std::string image = test::writeAtr(dir_ / "games.atr", disk).string();
  InputFiles inputs;
  std::string error;
  // The D1: is passed over when the member is looked up but stays in the name, which repeats the
  // path as it was given.
  const SourceFile* snake = inputs.load(image + ":D1:GAMES>SNAKE.BAS", {}, error);
  ASSERT_NE(snake, nullptr) << error;
  EXPECT_EQ(snake->name, image + ":D1:GAMES>SNAKE.BAS");
  EXPECT_EQ(snake->lines, std::vector<std::string>{"10 PRINT"});
  const SourceFile* readme = inputs.load(image + ":README", {}, error);
  ASSERT_NE(readme, nullptr) << error;
  EXPECT_EQ(readme->encoding, SourceEncoding::Atascii);
  EXPECT_EQ(inputs.images.size(), 1u);
  // The image is read once: a change to the file is not seen.
  fs::remove(image);
  // With the file gone from the host, this load can succeed only from the image held in
  // inputs.images.
  EXPECT_NE(inputs.load(image + ":README", {}, error), nullptr) << error;

  EXPECT_EQ(inputs.load(image + ":GAMES>NONE.BAS", {}, error), nullptr);
  // The message gives the last part of the member path, without the directory GAMES that was found
  // on the way.
  EXPECT_EQ(error, image + ": file not found on the disk: NONE.BAS");
  const std::string blank = test::writeAtr(dir_ / "blank.atr", test::blankDisk(720)).string();
  EXPECT_EQ(inputs.load(blank + ":X", {}, error), nullptr);
  EXPECT_EQ(error, blank + ": unknown file system (supported: Atari DOS 2.x, MyDOS, WolfDOS, "
                           "SpartaDOS, BW-DOS, LiteDOS)");
  EXPECT_EQ(inputs.images.size(), 1u);  // a failed image is not kept
}

// ---------------------------------------------------------------------------
// INCLUDE search

using ResolveIncludeTest = HostFiles;

// Fills in just what identifies an including file. Nothing is read, so the path need not exist,
// and several tests use one that does not.
SourceFile includerAt(const fs::path& path) {
  SourceFile file;
  file.number = 1;
  file.path = path;
  file.name = path.string();
  return file;
}

TEST_F(ResolveIncludeTest, DeviceAndAtariSeparators) {
  const fs::path util = write("LIB/UTIL.BAS", "10 REM");
  const SourceFile includer = includerAt(dir_ / "main.bas");
  InputFiles inputs;
  for (const char* name : {"D1:LIB>UTIL", "D:LIB>UTIL.BAS", "LIB\\UTIL", "H:LIB/UTIL"}) {
    const auto found = resolveInclude(inputs, name, includer, {});
    ASSERT_TRUE(found.has_value()) << name;
    EXPECT_EQ(*found, util.lexically_normal()) << name;
  }
  // Once the device is taken off, nothing is left to look for, and the directory itself must not
  // be returned.
  EXPECT_FALSE(resolveInclude(inputs, "D:", includer, {}));
  EXPECT_FALSE(resolveInclude(inputs, "H1:", includer, {}));
  EXPECT_FALSE(resolveInclude(inputs, "", includer, {}));
}

// The files are created from the least preferred to the most, so each new one has to win over all
// those before it: the bare name, then .TBAS, .BAS and .LST. Using one InputFiles throughout also
// shows that an earlier answer is not remembered.
TEST_F(ResolveIncludeTest, CandidateOrder) {
  const SourceFile includer = includerAt(dir_ / "main.bas");
  InputFiles inputs;
  write("UTIL.LST", "");
  EXPECT_EQ(resolveInclude(inputs, "UTIL", includer, {}), dir_ / "UTIL.LST");
  write("UTIL.BAS", "");
  EXPECT_EQ(resolveInclude(inputs, "UTIL", includer, {}), dir_ / "UTIL.BAS");
  write("UTIL.TBAS", "");
  EXPECT_EQ(resolveInclude(inputs, "UTIL", includer, {}), dir_ / "UTIL.TBAS");
  write("UTIL", "");
  EXPECT_EQ(resolveInclude(inputs, "UTIL", includer, {}), dir_ / "UTIL");
}

TEST_F(ResolveIncludeTest, NameWithExtensionIsTriedAlone) {
  const SourceFile includer = includerAt(dir_ / "main.bas");
  InputFiles inputs;
  // The one file present is what adding .BAS to "UTIL.INC" would give, so the lookup fails only if
  // no extension is added.
  write("UTIL.INC.BAS", "");
  EXPECT_FALSE(resolveInclude(inputs, "UTIL.INC", includer, {}));
  // A leading dot is no extension.
  write(".hidden.BAS", "");
  EXPECT_EQ(resolveInclude(inputs, ".hidden", includer, {}), dir_ / ".hidden.BAS");
  // A directory with a dot does not give the file an extension.
  write("v1.2/LIB.BAS", "");
  EXPECT_EQ(resolveInclude(inputs, "v1.2/LIB", includer, {}), dir_ / "v1.2/LIB.BAS");
}

TEST_F(ResolveIncludeTest, DirectoriesAreNotFiles) {
  // The directory has the exact name, which is tried first; it must be passed over for the next
  // candidate rather than end the search.
  fs::create_directories(dir_ / "UTIL");
  write("UTIL.BAS", "");
  const SourceFile includer = includerAt(dir_ / "main.bas");
  InputFiles inputs;
  EXPECT_EQ(resolveInclude(inputs, "UTIL", includer, {}), dir_ / "UTIL.BAS");
}

TEST_F(ResolveIncludeTest, FurtherPlacesAndNormalForm) {
  write("src/main.bas", "");
  const fs::path lib = write("lib/EXTRA.BAS", "");
  const SourceFile includer = includerAt(dir_ / "src" / ".." / "src" / "main.bas");
  InputFiles inputs;
  // The file lies in lib while the includer is in src, so without the further directory it must
  // not be found.
  EXPECT_FALSE(resolveInclude(inputs, "EXTRA", includer, {}));
  const auto found = resolveInclude(inputs, "EXTRA", includer, {dir_ / "src" / ".." / "lib"});
  ASSERT_TRUE(found);
  // The place was given as src/../lib, but the result has the .. resolved, so one file has one
  // path however it was reached.
  EXPECT_EQ(*found, lib);
  EXPECT_EQ(resolveInclude(inputs, "../lib/EXTRA", includer, {}), lib);
}

TEST_F(ResolveIncludeTest, MemberOfAnImageFindsFilesBesideTheImage) {
  const fs::path util = write("UTIL.BAS", "");
  // No such image is written: the search falls back to the directory the image path names.
  const SourceFile includer = includerAt((dir_ / "games.atr").string() + ":MAIN.BAS");
  InputFiles inputs;
  EXPECT_EQ(resolveInclude(inputs, "D:UTIL", includer, {}), util);
}

TEST_F(ResolveIncludeTest, MemberOfAnImageFindsFilesInsideTheImage) {
  output::DiskImage disk = test::formatSparta(720);
  ASSERT_TRUE(test::makeDirectory(disk, "SRC"));
  ASSERT_TRUE(test::makeDirectory(disk, "SRC>LIB"));
  ASSERT_TRUE(test::putFile(disk, "SRC>MAIN.BAS", ""));
  ASSERT_TRUE(test::putFile(disk, "SRC>LIB>UTIL.LST", ""));
  ASSERT_TRUE(test::putFile(disk, "SRC>WORDS", ""));
  const std::string image = test::writeAtr(dir_ / "disk.atr", disk).string();
  write("BESIDE.BAS", "");
  const SourceFile includer = includerAt(image + ":SRC>MAIN.BAS");
  InputFiles inputs;
  // The name is taken from SRC, the directory of the including member, and the extensions are
  // tried inside the image as on the host. The result is the image path, a colon and the member
  // path, the form that InputFiles::load accepts.
  EXPECT_EQ(resolveInclude(inputs, "D1:LIB>UTIL", includer, {}), fs::path(image + ":SRC>LIB>UTIL.LST"));
  EXPECT_EQ(resolveInclude(inputs, "WORDS", includer, {}), fs::path(image + ":SRC>WORDS"));
  // Not in the image: beside it on the host.
  EXPECT_EQ(resolveInclude(inputs, "BESIDE", includer, {}), dir_ / "BESIDE.BAS");
  EXPECT_FALSE(resolveInclude(inputs, "NOWHERE", includer, {}));
}

}  // namespace
}  // namespace kvl
