/*
 * Translates assembly text line by line into calls on an Assembler that define labels and equates
 * and append instructions, data and addresses. Each line gets a fresh AsmParser whose cursor moves
 * left to right: parseLine settles what stands in the first column, statement picks an instruction
 * or directive, and the expression readers return an AsmExpr of the form label - label + constant.
 * Lines share nothing but the assembler and the diagnostics, so they must be parsed in source
 * order: sizes, origins and products are computed from the values labels have at that moment.
 */
#include "asm/asm_source.h"

#include <algorithm>
#include <array>
#include <utility>

#include "asm/memory_checks.h"
#include "support/source_file.h"
#include "support/text.h"

namespace kvl {

namespace {

// Deeper nesting of brackets and signs than this inside one expression is
// refused, so that a crafted line cannot exhaust the stack.
constexpr int kMaxNesting = 256;
constexpr uint32_t kMaxNumber = 0xFFFFFF;
// The 64 KB the 6502 addresses.
constexpr uint64_t kAddressSpace = 0x10000;
constexpr const char* kTooComplex = "expression too complex (only label + constant is allowed)";

// The first character of a name in the first column or of a statement word.
constexpr bool isNameStart(unsigned char c) {
  // The dot lets directives such as .BYTE be read as names. Digits are left out here and admitted
  // only after the first character.
  return isLetter(c) || c == '?' || c == '@' || c == '_' || c == '.';
}
// The name characters as a table: names make up most of the text.
constexpr std::array<bool, 256> kNameChars = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[c] = isNameStart(static_cast<unsigned char>(c)) || isDigit(static_cast<char>(c));
  return table;
}();
inline bool isNameChar(unsigned char c) { return kNameChars[c]; }
// The first character of a name inside an expression (not '.').
constexpr bool isLabelStart(unsigned char c) {
  return isLetter(c) || c == '?' || c == '@' || c == '_';
}

// The characters at which the search for a line's comment looks closer.
constexpr std::array<bool, 256> kCommentScanStops = [] {
  std::array<bool, 256> table{};
  table['"'] = table['\''] = table[';'] = true;
  return table;
}();

// The blanks between the parts of a statement, as a table: the runtime
// text indents nearly every line.
constexpr std::array<bool, 256> kBlanks = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = isAsciiSpace(static_cast<char>(c));
  return table;
}();
// The cast matters where char is signed: a byte of $80 or more would otherwise give a negative
// index.
inline bool isBlank(char c) { return kBlanks[static_cast<unsigned char>(c)]; }

// Compares a word against an upper-case text without regard to case.
bool equalsUpper(std::string_view word, std::string_view upperText) {
  // Equal lengths make the indexing below valid for both texts. Only the word is folded, so the
  // other text must already be in upper case.
  if (word.size() != upperText.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (toUpper(word[i]) != upperText[i]) return false;
  return true;
}

// A negative table entry marks a mode the instruction lacks. Zero must count as present, since $00
// is the opcode of BRK.
bool hasMode(Mnemonic m, AddressMode mode) {
  return opcodeTable[static_cast<size_t>(m)][static_cast<size_t>(mode)] >= 0;
}

}  // namespace

void assembleSource(const SourceFile& file, Assembler& assembler, Diagnostics& diagnostics) {
  const int number = static_cast<int>(file.number);
  // A line makes about one item (most make one or none, a data list more).
  assembler.reserveItems(assembler.itemCount() + file.lines.size());
  int lineNumber = 0;
  for (const std::string& line : file.lines) {
    // Counted for blank and comment lines too, so that reported positions match the source.
    ++lineNumber;
    AsmParser parser(line, number, lineNumber, assembler, diagnostics);
    parser.parseLine();
  }
}

// Does the same for text held in one piece, split at line feeds. The parser works on a view of the
// line and lives for one pass of the loop, so no line is copied here.
void assembleSourceText(std::string_view text, int fileNumber, Assembler& assembler,
                        Diagnostics& diagnostics) {
  int lineNumber = 0;
  LineReader lines(text, LineEnds::Lf);
  for (std::string_view line; lines.next(line);) {
    AsmParser parser(line, fileNumber, ++lineNumber, assembler, diagnostics);
    parser.parseLine();
  }
}

// Keeps pointers to the assembler and the diagnostics, so both must outlive the parser.
AsmParser::AsmParser(std::string_view lineText, int fileNumber, int lineNumber,
                     Assembler& assembler_, Diagnostics& diagnostics_)
    : text(lineText),
      file(fileNumber),
      line(lineNumber),
      assembler(&assembler_),
      diagnostics(&diagnostics_) {}

// Finds the first semicolon outside quotes. In "LDA #';' ; x" the quote at index 5 jumps to 7, the
// closing quote moves on to 8, and the semicolon at 9 is the result.
size_t AsmParser::codeLength(std::string_view line) {
  const size_t n = line.size();
  size_t i = 0;
  while (i < n) {
    const char c = line[i];
    if (!kCommentScanStops[static_cast<unsigned char>(c)]) {
      ++i;
    } else if (c == '"') {
      ++i;
      while (i < n && line[i] != '"') ++i;
      if (i < n) ++i;  // the closing quote
    } else if (c == '\'') {
      // A character constant: the character after the quote, whatever it
      // is, and the closing quote the expression reader skips as well.
      i += 2;
      if (i < n && line[i] == '\'') ++i;
    } else {
      return i;  // the semicolon
    }
  }
  // A lone apostrophe as the last character moves i to n + 1, so the length is returned rather
  // than i. An unclosed string also runs to the end, semicolons included.
  return n;
}

void AsmParser::skipWhite() {
  while (position < text.size() && isBlank(text[position])) ++position;
}

// Moves the cursor past blanks even when the answer is no, so callers can then look at the
// character under it directly.
bool AsmParser::atEnd() {
  skipWhite();
  return atCodeEnd();
}

// Consumes the character only on a match, but the blanks before it in either case.
bool AsmParser::accept(char c) {
  skipWhite();
  if (position < text.size() && text[position] == c) {
    ++position;
    return true;
  }
  return false;
}

// Matches whole words only: "X" is found in "X ;" but not in "X1", because a name character after
// the word refuses it. On failure only blanks have been consumed.
bool AsmParser::matchWord(std::string_view upperWord) {
  skipWhite();
  const size_t n = upperWord.size();
  if (text.size() - position < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (toUpper(text[position + i]) != upperWord[i]) return false;
  if (position + n < text.size() && isNameChar(static_cast<unsigned char>(text[position + n])))
    return false;
  position += n;
  return true;
}

// Returns a view into the line, empty when no name character follows. It doesn't test the first
// character, so a digit passes; callers that need a proper name check that beforehand.
std::string_view AsmParser::readName() {
  skipWhite();
  const size_t start = position;
  while (position < text.size() && isNameChar(static_cast<unsigned char>(text[position])))
    ++position;
  return text.substr(start, position - start);
}

// Switching on the length leaves only words of the same size to compare. Synonyms share one value:
// DB, DTA, .BY and .BYTE all give Byte.
AsmParser::Directive AsmParser::directiveOf(std::string_view w) {
  switch (w.size()) {
    case 2:
      if (equalsUpper(w, "DB")) return Directive::Byte;
      if (equalsUpper(w, "DW")) return Directive::Word;
      if (equalsUpper(w, "DS")) return Directive::Reserve;
      break;
    case 3:
      if (equalsUpper(w, "ORG")) return Directive::Org;
      if (equalsUpper(w, "RUN")) return Directive::Run;
      if (equalsUpper(w, "INI")) return Directive::Init;
      if (equalsUpper(w, "DTA")) return Directive::Byte;
      if (equalsUpper(w, ".BY")) return Directive::Byte;
      if (equalsUpper(w, ".WO")) return Directive::Word;
      if (equalsUpper(w, ".DS")) return Directive::Reserve;
      break;
    case 4:
      if (equalsUpper(w, "INIT")) return Directive::Init;
      if (equalsUpper(w, ".RES")) return Directive::Reserve;
      break;
    case 5:
      if (equalsUpper(w, ".BYTE")) return Directive::Byte;
      if (equalsUpper(w, ".WORD")) return Directive::Word;
      break;
    default:
      break;
  }
  return Directive::None;
}

bool AsmParser::isReserved(std::string_view word) {
  return findMnemonic(word).has_value() || directiveOf(word) != Directive::None;
}

// Keeps the first error of a line and drops later ones, which are often its consequences.
// Functions that return false or an empty optional have already reported, so their callers just
// stop. Columns count from 1.
void AsmParser::errorAt(int column, std::string message) {
  if (errorReported) return;
  errorReported = true;
  diagnostics->unrelatedError(220, at(column), std::move(message));
}

void AsmParser::error(std::string message) {
  errorAt(static_cast<int>(position) + 1, std::move(message));
}

// EQU must be a whole word, so a name such as EQUAL after a label isn't taken for it.
bool AsmParser::acceptEquateSign() {
  skipWhite();
  if (position >= text.size()) return false;
  if (text[position] == '=') {
    ++position;
    return true;
  }
  return toUpper(text[position]) == 'E' && matchWord("EQU");
}

void AsmParser::parseLine() {
  size_t first = 0;
  while (first < text.size() && isBlank(text[first])) ++first;
  if (first == text.size() || text[first] == ';') return;  // empty, blanks or only a comment
  position = first;

  // Only text in the first column can become a label. An indented line goes straight to statement,
  // which still accepts an equate.
  if (first == 0) {
    if (!isNameStart(static_cast<unsigned char>(text[0]))) {
      errorAt(1, "expected a label or a statement");
      return;
    }
    const std::string_view name = readName();
    const size_t nameEnd = position;
    // The colon settles it without the reserved-word test below, so even the name of an
    // instruction can be a label this way.
    if (accept(':')) {
      assembler->defineLabel(assembler->label(name), at(1));
      statement();
      return;
    }
    if (acceptEquateSign()) {
      equate(name, 1);
      return;
    }
    // A reserved word is a statement unless another reserved word follows,
    // which makes the first one a label.
    if (isReserved(name)) {
      skipWhite();
      // "ASL A" is a statement because A isn't reserved, while in "INC LDA #1" the second reserved
      // word turns INC into a label.
      const bool nextReserved = isReserved(readName());
      if (!nextReserved) {
        // Goes back to the start of the line, because statement reads the word again itself.
        position = 0;
        statement();
        return;
      }
    }
    assembler->defineLabel(assembler->label(name), at(1));
    // The look at the next word may have moved the cursor past it; statement must begin right
    // after the label.
    position = nameEnd;
  }
  statement();
}

// Reads what follows a label or the indentation. Nothing at all is valid, so a label can stand
// alone on its line.
void AsmParser::statement() {
  if (atEnd()) return;
  if (!isNameStart(static_cast<unsigned char>(text[position]))) {
    error("expected a statement");
    return;
  }
  const int column = static_cast<int>(position) + 1;
  const std::string_view word = readName();
  if (acceptEquateSign()) {
    equate(word, column);
    return;
  }
  const SourcePos pos = at(column);

  // No directive has the name of an instruction, and most statements are
  // instructions: the mnemonics are looked up first.
  if (const std::optional<Mnemonic> m = findMnemonic(word)) {
    if (instructionOperand(*m, pos)) expectLineEnd();
    return;
  }
  bool done = false;
  switch (directiveOf(word)) {
    case Directive::Org: {
      // The origin must have its value now, so a label without one yet is refused. RUN and INIT
      // below pass their expression on unevaluated and may name a later label.
      std::optional<uint16_t> v = constant16("ORG address");
      if (!v) return;
      assembler->org(*v, pos);
      done = true;
      break;
    }
    case Directive::Run: {
      std::optional<AsmExpr> e = expression();
      if (!e) return;
      assembler->setRunAddress(*e, pos);
      done = true;
      break;
    }
    case Directive::Init: {
      std::optional<AsmExpr> e = expression();
      if (!e) return;
      assembler->setInitAddress(*e, pos);
      done = true;
      break;
    }
    case Directive::Byte:
      done = byteList(pos);
      break;
    case Directive::Word:
      done = wordList(pos);
      break;
    case Directive::Reserve: {
      // Also needs its value at once, from 0 to 65535; a negative size is refused, not wrapped.
      std::optional<uint16_t> v = constant16("reserved size");
      if (!v) return;
      AsmItem item;
      item.kind = AsmItemKind::Reserve;
      item.operand = AsmExpr::number(*v);
      item.pos = pos;
      assembler->add(std::move(item));
      done = true;
      break;
    }
    case Directive::None:
      errorAt(column, "unknown instruction or directive '" + std::string(word) + "'");
      return;
  }
  if (done) expectLineEnd();
}

void AsmParser::expectLineEnd() {
  if (errorReported || atEnd()) return;
  // The message leaves out the comment: "ORG $2000 5 ; x" reports '5 '. Taking the larger value
  // keeps the length below from wrapping should the cursor lie past the end that codeLength finds.
  const size_t end = std::max(codeLength(text), position);
  error("unexpected text '" + std::string(text.substr(position, end - position)) + "'");
}

// Here `more` counts bytes collected but not yet handed to the assembler. A reach of exactly
// $10000 still fits, as its last byte lies at $FFFF; one byte further is fatal error 227.
void AsmParser::refuseUnlessFits(uint32_t listStart, uint32_t more, int column) {
  const uint64_t reach = uint64_t{assembler->appendState().address} + more;
  if (reach <= kAddressSpace) return;
  // A list that begins past the end already leaves the report to the item
  // before it, as long as it is not itself longer than memory.
  if (listStart > kAddressSpace && reach - listStart <= kAddressSpace) return;
  diagnostics->report(FatalError, 227, at(column),
                      addressSpaceFullText(static_cast<int64_t>(reach)), LineFate::Unrelated);
}

// Each element is a quoted text or an expression with an optional < or >. After a trailing comma
// the loop runs again and expression reports what is missing.
bool AsmParser::byteList(const SourcePos& pos) {
  const uint32_t listStart = assembler->appendState().address;
  std::vector<uint8_t> data;
  for (;;) {
    skipWhite();
    const int column = static_cast<int>(position) + 1;
    if (position < text.size() && text[position] == '"') {
      ++position;
      data.clear();
      for (;;) {
        if (position >= text.size()) {
          error("missing '\"'");
          return false;
        }
        const char c = text[position++];
        if (c == '"') {
          // A doubled quote stands for one: "A""B" gives the three bytes A, quote and B.
          if (position < text.size() && text[position] == '"') {
            data.push_back('"');
            ++position;
            continue;
          }
          break;
        }
        data.push_back(static_cast<uint8_t>(c));
        // Tested while the text is being collected, so an oversized string is caught before all of
        // it has been gathered.
        refuseUnlessFits(listStart, static_cast<uint32_t>(data.size()), column);
      }
      assembler->bytes(data, pos);
    } else {
      const OperandPart part = operandPart();
      std::optional<AsmExpr> e = expression();
      if (!e) return false;
      assembler->byte(*e, part, pos);
      // The byte is already in the assembler, hence zero more.
      refuseUnlessFits(listStart, 0, column);
    }
    if (!accept(',')) return true;
  }
}

// Read ahead of the expression and kept beside it, so it applies to the whole sum: with TABLE at
// $20FF, <TABLE+1 is the low byte of $2100, which is 0.
OperandPart AsmParser::operandPart() {
  if (accept('<')) return OperandPart::Low;
  if (accept('>')) return OperandPart::High;
  return OperandPart::Whole;
}

bool AsmParser::wordList(const SourcePos& pos) {
  const uint32_t listStart = assembler->appendState().address;
  for (;;) {
    skipWhite();
    const int column = static_cast<int>(position) + 1;
    std::optional<AsmExpr> e = expression();
    if (!e) return false;
    assembler->word(*e, pos);
    refuseUnlessFits(listStart, 0, column);
    if (!accept(',')) return true;
  }
}

// Tries the forms in a fixed order: no operand, branch target, immediate, parentheses, then plain
// address. False means the error has been reported.
bool AsmParser::instructionOperand(Mnemonic m, const SourcePos& pos) {
  const std::string_view name = mnemonicNames[static_cast<size_t>(m)];

  // No operand, or the accumulator written as A or @. The operand's first
  // character picks the form; the cursor stays on it from here on.
  bool none = atEnd();
  // A counts as the accumulator only when nothing follows. In "LDA A+1" the word matches but the
  // line goes on, so the cursor returns and A is read as a label.
  if (!none && (toUpper(text[position]) == 'A' || text[position] == '@')) {
    const size_t start = position;
    if ((matchWord("A") || accept('@')) && atEnd())
      none = true;
    else
      position = start;
  }
  if (none) {
    AddressMode mode;
    // An instruction written bare may still mean the accumulator: ASL has no implied form and
    // falls through to the next test.
    if (hasMode(m, AddressMode::Implied)) {
      mode = AddressMode::Implied;
    } else if (hasMode(m, AddressMode::Accumulator)) {
      mode = AddressMode::Accumulator;
    } else {
      error(std::string(name) + " needs an operand");
      return false;
    }
    assembler->instruction(m, mode, AsmExpr{}, OperandPart::Whole, pos, true);
    return true;
  }

  // Branches take their target as a plain expression, so they are handled before any other operand
  // syntax is considered.
  if (hasMode(m, AddressMode::Relative)) {
    std::optional<AsmExpr> e = expression();
    if (!e) return false;
    assembler->branch(m, *e, pos);
    return true;
  }

  if (text[position] == '#') {
    ++position;
    const OperandPart part = operandPart();
    std::optional<AsmExpr> e = expression();
    if (!e) return false;
    assembler->instruction(m, AddressMode::Immediate, *e, part, pos, true);
    return true;
  }

  // Z: asks for the zero-page form, A: forbids the zero-page choice: a name
  // of that one letter directly followed by ':'.
  bool zeroPage = false;
  bool absolute = false;
  if (position + 1 < text.size() && text[position + 1] == ':') {
    const char prefix = toUpper(text[position]);
    if (prefix == 'Z' || prefix == 'A') {
      position += 2;
      zeroPage = prefix == 'Z';
      absolute = !zeroPage;
    }
  }

  AddressMode mode;
  std::optional<AsmExpr> e;
  // Parentheses always mean indirection here; grouping inside expressions uses square brackets.
  // The place of the comma tells (e,X) from (e),Y.
  if (accept('(')) {
    e = expression();
    if (!e) return false;
    if (accept(',')) {
      if (!expectRegister('X') || !expectCloseParen()) return false;
      mode = AddressMode::IndirectX;
    } else {
      if (!expectCloseParen()) return false;
      if (accept(',')) {
        if (!expectRegister('Y')) return false;
        mode = AddressMode::IndirectY;
      } else {
        mode = AddressMode::Indirect;
      }
    }
  } else {
    e = expression();
    if (!e) return false;
    if (accept(',')) {
      if (matchWord("X")) {
        mode = zeroPage ? AddressMode::ZeroPageX : AddressMode::AbsoluteX;
      } else if (matchWord("Y")) {
        mode = zeroPage ? AddressMode::ZeroPageY : AddressMode::AbsoluteY;
      } else {
        error("expected register X or Y");
        return false;
      }
    } else {
      mode = zeroPage ? AddressMode::ZeroPage : AddressMode::Absolute;
    }
  }
  // Without a prefix the absolute form is requested and the last argument permits the zero-page
  // choice. "STA A:$80" passes false and so forbids it.
  assembler->instruction(m, mode, *e, OperandPart::Whole, pos, !absolute);
  return true;
}

bool AsmParser::expectRegister(char reg) {
  const char word[2] = {reg, '\0'};
  if (matchWord(std::string_view(word, 1))) return true;
  error(std::string("expected register ") + reg);
  return false;
}

bool AsmParser::expectCloseParen() {
  if (accept(')')) return true;
  error("expected ')'");
  return false;
}

// Tests the end of the line before defining anything, so a line with trailing text leaves the name
// without this value.
void AsmParser::equate(std::string_view name, int column) {
  std::optional<AsmExpr> e = expression();
  if (!e) return;
  if (!atEnd()) {
    error("unexpected text after the expression");
    return;
  }
  assembler->defineEquate(assembler->label(name), *e, at(column));
}

// Gives no value as soon as one of the labels has none yet. A negative label index means that part
// is absent; the sum is formed in 64 bits and then wrapped to 32.
std::optional<int32_t> AsmParser::valueNow(const AsmExpr& e) const {
  int64_t v = e.constant;
  if (e.label >= 0) {
    std::optional<int32_t> l = assembler->labelValue(e.label);
    if (!l) return std::nullopt;
    v += *l;
  }
  if (e.minusLabel >= 0) {
    std::optional<int32_t> m = assembler->labelValue(e.minusLabel);
    if (!m) return std::nullopt;
    v -= *m;
  }
  return wrap32(v);
}

// The subject opens the message, as in "ORG address must be a constant". That message is only for
// a missing label value; a malformed expression has reported its own error.
std::optional<int32_t> AsmParser::constant(std::string_view subject) {
  std::optional<AsmExpr> e = expression();
  if (!e) return std::nullopt;
  std::optional<int32_t> v = valueNow(*e);
  if (!v) error(std::string(subject) + " must be a constant");
  return v;
}

std::optional<uint16_t> AsmParser::constant16(std::string_view subject) {
  std::optional<int32_t> v = constant(subject);
  if (!v) return std::nullopt;
  if (*v < 0 || *v > 0xFFFF) {
    error(std::string(subject) + " out of range");
    return std::nullopt;
  }
  return static_cast<uint16_t>(*v);
}

char AsmParser::acceptOperator(char first, char second) {
  skipWhite();
  if (position >= text.size()) return 0;
  const char op = text[position];
  if (op != first && op != second) return 0;
  ++position;
  return op;
}

// Combines from left to right, so 10-2-3 is 5, and leaves * and / to term, so 2+3*4 is 14.
std::optional<AsmExpr> AsmParser::expression() {
  std::optional<AsmExpr> a = term();
  while (a) {
    const char op = acceptOperator('+', '-');
    if (op == 0) break;
    std::optional<AsmExpr> b = term();
    if (!b) return std::nullopt;
    a = combine(*a, op, *b);
  }
  return a;
}

// An asterisk met here stands between two operands and multiplies; primary takes one in an
// operand's place as the current address.
std::optional<AsmExpr> AsmParser::term() {
  std::optional<AsmExpr> a = primary();
  while (a) {
    const char op = acceptOperator('*', '/');
    if (op == 0) break;
    std::optional<AsmExpr> b = primary();
    if (!b) return std::nullopt;
    a = combine(*a, op, *b);
  }
  return a;
}

std::optional<AsmExpr> AsmParser::primary() {
  skipWhite();
  if (atCodeEnd()) {
    error("expected an expression");
    return std::nullopt;
  }
  const unsigned char c = static_cast<unsigned char>(text[position]);
  if (isDigit(c) || c == '$' || c == '%') return number();
  if (c == '\'') {
    ++position;
    if (position >= text.size()) {
      error("expected a character after '");
      return std::nullopt;
    }
    const auto value = static_cast<unsigned char>(text[position++]);
    // The closing quote is optional. Blanks aren't skipped after the opening one, so ' ' is the
    // value 32.
    if (position < text.size() && text[position] == '\'') ++position;
    return AsmExpr::number(value);
  }
  if (c == '*') {
    // One unnamed label serves the whole line, defined where the first asterisk is read. Both
    // words of ".WORD *,*" therefore get the same address.
    if (starLabel < 0) {
      starLabel = assembler->newLabel("");
      assembler->defineLabel(starLabel, at(static_cast<int>(position) + 1));
    }
    ++position;
    return AsmExpr::of(starLabel);
  }
  // The name need not be defined yet; the expression just refers to its label.
  if (isLabelStart(c)) return AsmExpr::of(assembler->label(readName()));
  if (c == '[' || c == '-') {
    // Brackets and minus signs both recurse through here, so one counter limits them together.
    if (depth >= kMaxNesting) {
      error("expression nested too deeply");
      return std::nullopt;
    }
    ++position;
    ++depth;
    std::optional<AsmExpr> result;
    if (c == '[') {
      result = expression();
      if (result && !accept(']')) {
        error("expected ']'");
        result.reset();
      }
    } else {
      std::optional<AsmExpr> p = primary();
      // Minus applies to the next primary only, so -2*3 is (-2)*3. For a label the difference from
      // zero stays symbolic.
      if (p) result = combine(AsmExpr::number(0), '-', *p);
    }
    // Reached on failure as well, since the branches above clear the result instead of returning.
    --depth;
    return result;
  }
  error(std::string("unexpected '") + static_cast<char>(c) + "' in expression");
  return std::nullopt;
}

std::optional<AsmExpr> AsmParser::number() {
  const char c = text[position];
  uint32_t value = 0;
  if (c == '$' || c == '%') {
    const uint32_t base = c == '$' ? 16 : 2;
    ++position;
    // Tells a bare $ or % from a real zero such as $0. Reading stops at the first character that
    // isn't a digit of the base: %102 gives 2 and leaves the last 2 unread.
    size_t digits = 0;
    for (; position < text.size(); ++position, ++digits) {
      const unsigned char d = static_cast<unsigned char>(text[position]);
      const int v = base == 16 ? hexDigitValue(d) : (d == '0' || d == '1' ? d - '0' : -1);
      if (v < 0) break;
      value = value * base + static_cast<uint32_t>(v);
      // Tested after each digit, so the value never exceeds $FFFFFF * 16 + 15, which fits in 32
      // bits.
      if (value > kMaxNumber) {
        error("number too large");
        return std::nullopt;
      }
    }
    if (digits == 0) {
      error("expected digits");
      return std::nullopt;
    }
  } else {
    // Checked digit by digit, so the value never grows past $FFFFFF * 10 + 9.
    for (; position < text.size() && isDigit(static_cast<unsigned char>(text[position]));
         ++position) {
      value = value * 10 + static_cast<uint32_t>(text[position] - '0');
      if (value > kMaxNumber) {
        error("number too large");
        return std::nullopt;
      }
    }
  }
  return AsmExpr::number(static_cast<int32_t>(value));
}

// Keeps the result symbolic while it fits one added label, one subtracted label and a constant:
// END-START+2 needs no values yet. Other combinations are computed at once, so A+B or TABLE*2
// works only if the labels already have values.
std::optional<AsmExpr> AsmParser::combine(const AsmExpr& a, char op, const AsmExpr& b) {
  if (op == '+') {
    if (a.isNumber())
      return AsmExpr{b.label, wrap32(int64_t{a.constant} + b.constant), b.minusLabel};
    if (b.isNumber())
      return AsmExpr{a.label, wrap32(int64_t{a.constant} + b.constant), a.minusLabel};
  } else if (op == '-') {
    if (b.isNumber())
      return AsmExpr{a.label, wrap32(int64_t{a.constant} - b.constant), a.minusLabel};
    // An AsmExpr has room for one subtracted label, so neither side may already hold one.
    if (a.minusLabel < 0 && b.minusLabel < 0) {
      const int32_t constant = wrap32(int64_t{a.constant} - b.constant);
      // The same label cancels out even without a value: A+5-A is 5.
      if (a.label == b.label) return AsmExpr::number(constant);
      return AsmExpr{a.label, constant, b.label};
    }
  }
  // Anything else is evaluated now from the labels' present values.
  const std::optional<int32_t> va = valueNow(a);
  const std::optional<int32_t> vb = valueNow(b);
  if (!va || !vb) {
    error(kTooComplex);
    return std::nullopt;
  }
  const int64_t x = *va;
  const int64_t y = *vb;
  switch (op) {
    case '+':
      return AsmExpr::number(wrap32(x + y));
    case '-':
      return AsmExpr::number(wrap32(x - y));
    case '*':
      return AsmExpr::number(wrap32(x * y));
    default:
      // The remaining operator is division, which drops the fraction toward zero: -7/2 is -3.
      if (y == 0) {
        error("division by zero");
        return std::nullopt;
      }
      // In 64 bits INT_MIN / -1 is 2^31, which wraps back to INT_MIN.
      return AsmExpr::number(wrap32(x / y));
  }
}

}  // namespace kvl
