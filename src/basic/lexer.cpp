// The lexer's lines, numbers, constants, strings, symbols, the token window
// and the held messages. The word scanner is in lexer_words.cpp.
#include "basic/lexer.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "basic/charset.h"
#include "support/text.h"

namespace kvl {

namespace {

// Printable ASCII stays what it is in every conversion to ATASCII, so such a
// text needs none.
bool plainAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// The length of the well-formed UTF-8 sequence at the start of text, or 1.
std::size_t utf8Length(std::string_view text) {
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  std::size_t n = lead >= 0xF0 && lead <= 0xF7 ? 4 : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xC0 && lead <= 0xDF                           ? 2
                                                                           : 1;
  if (n > text.size()) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
  return n;
}

}  // namespace

Lexer::Lexer(const SourceFile* mainFileIn, Diagnostics* diagnosticsIn, Dialect dialectIn,
             int extensionsIn, bool noLineNumbersIn, const Charmap* charmapIn,
             const std::vector<LineRef>* lineList)
    : mainFile(mainFileIn),
      diagnostics(diagnosticsIn),
      dialect(dialectIn),
      extensions(extensionsIn),
      noLineNumbers(noLineNumbersIn),
      charmap(charmapIn),
      currentFile(mainFileIn) {
  if (lineList) {
    lines = lineList;
  } else {
    if (mainFile) {
      mainLines.reserve(mainFile->lines.size());
      for (std::size_t i = 0; i < mainFile->lines.size(); ++i)
        mainLines.push_back({mainFile, static_cast<std::uint32_t>(i + 1)});
    }
    lines = &mainLines;
  }
  nextLine();
  // The first token is read while the token before it is the default (end of
  // program) token in `current`.
  Token first;
  scanInto(first);
  currentSerial_ = scanCount_;
  current = std::move(first);
  releaseMessages();
  scanInto(next);
  nextSerial_ = scanCount_;
}

void Lexer::skipBlanks() {
  while (pos < lineText.size() && isBasicBlank(lineText[pos])) ++pos;
}

bool Lexer::nextLine() {
  for (;;) {
    if (nextLineIndex >= lines->size()) {
      endOfProgram = true;
      return false;
    }
    readLineAt(nextLineIndex++);
    pos = 0;
    atLineStart = true;
    atStatementStart = true;
    skipBlanks();
    if (pos < lineText.size()) return true;
  }
}

void Lexer::readLineAt(std::uint32_t index) {
  const LineRef& ref = (*lines)[index];
  currentFile = ref.file;
  currentLine = ref.line;
  if (ref.file && ref.line >= 1 && ref.line <= ref.file->lines.size())
    lineText.assign(ref.file->lines[ref.line - 1]);
  else
    lineText.clear();
  savedNames_ = ref.file && ref.line >= 1 && ref.line <= ref.file->savedNameStarts.size()
                    ? &ref.file->savedNameStarts[ref.line - 1]
                    : nullptr;
}

bool Lexer::savedVariableAt(std::size_t offset) const {
  return savedNames_ != nullptr &&
         std::binary_search(savedNames_->begin(), savedNames_->end(), offset);
}

// ---------------------------------------------------------------------------
// Held messages

void Lexer::hold(Severity severity, int code, SourcePos where, std::string text, LineFate fate) {
  held_.push_back({scanCount_, severity, code, where, std::move(text), fate});
}

void Lexer::releaseUpTo(std::uint32_t serial) {
  while (heldHead_ < held_.size() && held_[heldHead_].serial <= serial) {
    HeldMessage message = std::move(held_[heldHead_]);
    ++heldHead_;
    if (heldHead_ == held_.size()) {
      held_.clear();
      heldHead_ = 0;
    }
    // Reporting may end the compilation (an error that reaches the limit);
    // the queue is consistent by then.
    if (diagnostics)
      diagnostics->report(message.severity, message.code, message.where, std::move(message.text),
                          message.fate);
  }
}

void Lexer::releaseMessages() { releaseUpTo(currentSerial_); }

// ---------------------------------------------------------------------------
// The window

Token Lexer::scan() {
  Token token;
  scanInto(token);
  releaseUpTo(scanCount_);
  return token;
}

const Token& Lexer::advance(bool release) {
  // Each token moves one place down: two moves (three with a third token)
  // rather than the three of a swap per place, since this runs for every
  // token. A moved-from slot keeps a valid empty text, and scanInto reuses
  // the slot `next` as it is.
  previous_ = std::move(current);
  current = std::move(next);
  currentSerial_ = nextSerial_;
  if (hasThird) {
    next = std::move(third);
    nextSerial_ = thirdSerial_;
    hasThird = false;
  } else {
    scanInto(next);
    nextSerial_ = scanCount_;
  }
  // Most tokens hold no message: the queue is looked at only when it has one.
  if (release && heldHead_ < held_.size()) releaseMessages();
  return previous_;
}

// ---------------------------------------------------------------------------
// Reading a token

void Lexer::scanInto(Token& t) {
  ++scanCount_;
  t.kind = TokenKind::EndOfProgram;
  t.pos = SourcePos{};
  t.value = AtariFloat{};
  t.status = 0;
  t.text.clear();
  t.nameKind = VariableKind::Number;
  t.lineNumber = 0;
  t.notEntered = false;
  t.keyword = KeywordCode::Rem;
  t.symbol = TokenSymbol::Plus;
  t.savedVariable = false;

  if (endOfProgram) {
    t.pos = here();
    return;
  }
  skipBlanks();
  if (pos >= lineText.size()) {
    t.kind = TokenKind::EndOfLine;
    t.pos = here();
    nextLine();
    return;
  }
  const unsigned char c = peek(0);
  // A number begins with a digit, or with a '.' and a digit; at the start of
  // a line (where ENTER takes a sign in front of the line number) also with
  // a '+' or a '-' followed by either.
  const bool number = isDigit(c) || (c == '.' && isDigit(peek(1)));
  const bool signedLineNumber = atLineStart && (c == '+' || c == '-') &&
                                (isDigit(peek(1)) || (peek(1) == '.' && isDigit(peek(2))));
  if (noLineNumbers && atLineStart) {
    scanLineNumberMadeUp(t);
  } else if (atStatementStart && c == '.' && !(atLineStart && number)) {
    scanWord(t);
  } else if (number || signedLineNumber) {
    scanNumber(t);
  } else if (dialect == Dialect::TurboBasic && c == '$' && hexDigitValue(peek(1)) >= 0) {
    scanHex(t);
  } else if (dialect == Dialect::TurboBasic && c == '%' && peek(1) >= '0' && peek(1) <= '3' && !isNameChar(peek(2))) {
    turboWordsUsed.insert("%n");
    t.kind = TokenKind::Number;
    t.pos = here();
    t.value = atariFloatFromInt(peek(1) - '0');
    t.text.assign(lineText, pos, 2);
    pos += 2;
    atLineStart = false;
    atStatementStart = false;
  } else if (c == '"') {
    scanString(t);
  } else if (isLetter(c) || c == '#' || c == '?' || c == '_') {
    scanWord(t);
  } else if (atStatementStart &&
             (c == '%' || c == '*' || (c == '-' && (peek(1) == 'M' || peek(1) == '-')))) {
    scanWord(t);
  } else {
    scanSymbol(t);
  }
  noteToken(t);
}

void Lexer::noteToken(const Token& t) {
  if (t.kind == TokenKind::Keyword) {
    const Keyword* keyword = keywordByCode(static_cast<unsigned>(t.keyword));
    if (!keyword) return;
    if (keyword->family == KeywordFamily::Xmem) usesXmemWords = true;
    if (keyword->family == KeywordFamily::Modern) usesPmWords = true;
    if (dialect == Dialect::TurboBasic && keyword->turboOnly) turboWordsUsed.insert(std::string(keyword->name));
  } else if (dialect == Dialect::TurboBasic) {
    if (t.kind == TokenKind::Label) turboWordsUsed.insert("#label");
    else if (t.isSymbol(TokenSymbol::Ampersand)) turboWordsUsed.insert("&");
    else if (t.isSymbol(TokenSymbol::Exclamation)) turboWordsUsed.insert("!");
  }
}

// Turbo-BASIC XL's own functions that are written without a value (ERR,
// RND, TIME ...) are whole operands: the word after them is read as after a
// number (FOR I=ERR TO12 is FOR I=ERR TO 12, IF ERR THEN40 is THEN 40).
static bool isFunctionWithoutValue(KeywordCode code) {
  const Keyword* k = keywordByCode(static_cast<unsigned>(code));
  return k != nullptr && k->keywordClass == KeywordClass::Function &&
         k->family == KeywordFamily::Core && functionShape(code).minimum == 0;
}

bool Lexer::endsOperand(const Token& t) const {
  if (t.kind == TokenKind::Keyword)
    return dialect == Dialect::TurboBasic && isFunctionWithoutValue(t.keyword);
  return t.kind == TokenKind::Number || t.kind == TokenKind::String || t.kind == TokenKind::Name ||
         t.isSymbol(TokenSymbol::RightParen);
}

bool Lexer::available(const Keyword& keyword) const {
  return keywordAvailable(keyword, dialect, static_cast<unsigned>(extensions));
}

void Lexer::scanLineNumberMadeUp(Token& t) {
  t.kind = TokenKind::LineNumber;
  t.pos = here();
  std::uint32_t number = nextLineIndex;  // the line's place in the list, from 1
  if (number > 32767) {
    hold(Error, 44, t.pos, "a program without line numbers has at most 32767 lines",
         LineFate::Unrelated);
    number = 32767;
  }
  t.lineNumber = number;
  if (isDigit(peek(0))) {
    hold(Error, 44, t.pos,
         "a line begins with a number, and this program has none (--no-line-numbers)",
         LineFate::Unrelated);
    while (isDigit(peek(0))) ++pos;
  }
  atLineStart = false;
  atStatementStart = true;
}

void Lexer::scanNumber(Token& t) {
  t.pos = here();
  const std::size_t start = pos;
  // (A sign comes only in front of a line number.)
  const bool negative = peek(0) == '-';
  if (peek(0) == '+' || negative) ++pos;
  const std::optional<ParsedFloat> parsed =
      parseAtariFloat(std::string_view(lineText).substr(pos));
  // A digit or a '.' and a digit always begin a number; the guard keeps the
  // lexer moving should the reader ever refuse one.
  const std::size_t length = parsed && parsed->length > 0 ? parsed->length : 1;
  pos += length;
  t.text.assign(lineText, start, pos - start);
  const bool lineStart = atLineStart;
  atLineStart = false;
  atStatementStart = lineStart;
  if (lineStart) {
    t.kind = TokenKind::LineNumber;
    // ENTER rounds the number, as any whole-number argument is rounded: in
    // Atari BASIC 65535.5 up to 65536 goes round to 0, as in PEEK and TRAP.
    // A number it cannot make a line of (one below 0, -0.4 too, but not -0)
    // enters no line; the parser says so.
    const bool wraps = dialect == Dialect::AtariBasic;
    std::optional<std::uint16_t> word;
    if (parsed && parsed->status == 0 && !(negative && parsed->value[0] != 0))
      word = atariFloatToRoundedWord(parsed->value, wraps);
    if (!word || *word > 32767) {
      t.lineNumber = 0;
      t.notEntered = true;
      return;
    }
    t.lineNumber = *word;
    if (*word == 0 && wraps && !atariFloatToRoundedWord(parsed->value))
      hold(Warning, 230, t.pos,
           "line number " + t.text +
               " is line 0: Atari BASIC rounds it to 65536, which goes round to 0",
           LineFate::Unrelated);
    return;
  }
  t.kind = TokenKind::Number;
  if (parsed) {
    t.value = parsed->value;
    t.status = parsed->status;
  }
  if (t.status == 1)
    hold(Error, 11, t.pos, "constant is too large for the floating point range", LineFate::Refused);
}

void Lexer::scanHex(Token& t) {
  turboWordsUsed.insert("$hex");
  t.kind = TokenKind::Number;
  t.pos = here();
  atLineStart = false;
  atStatementStart = false;
  std::size_t p = pos + 1;
  std::uint32_t v = 0;  // kept within 16 bits, so it never wraps
  bool overflow = false;
  for (int digit; p < lineText.size() && (digit = hexDigitValue(lineText[p])) >= 0; ++p) {
    v = v * 16u + static_cast<std::uint32_t>(digit);
    if (v > 0xFFFFu) {
      overflow = true;
      v &= 0xFFFFu;
    }
  }
  t.text.assign(lineText, pos, p - pos);
  pos = p;
  if (overflow)
    hold(Error, 7, t.pos, "a hexadecimal constant goes up to $FFFF", LineFate::Refused);
  t.value = atariFloatFromInt(static_cast<std::int32_t>(v));
}

void Lexer::scanString(Token& t) {
  t.kind = TokenKind::String;
  t.pos = here();
  atLineStart = false;
  atStatementStart = false;
  const std::size_t size = lineText.size();
  std::size_t p = pos + 1;
  bool closed = false;
  while (p < size) {
    const void* found = std::memchr(lineText.data() + p, '"', size - p);
    const std::size_t quote =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - lineText.data()) : size;
    t.text.append(lineText, p, quote - p);
    if (quote == size) {
      p = size;
      break;
    }
    if (dialect == Dialect::TurboBasic && quote + 1 < size && lineText[quote + 1] == '"') {
      t.text.push_back('"');
      p = quote + 2;
      continue;
    }
    p = quote + 1;
    closed = true;
    break;
  }
  pos = p;
  if (!closed) hold(Warning, 48, t.pos, std::string(), LineFate::Unrelated);
  convertText(t.text, t.pos, true, false);
}

void Lexer::convertText(std::string& text, SourcePos where, bool screenCodesAllowed,
                        bool silent) {
  if (currentFile && currentFile->encoding == SourceEncoding::Text && !plainAscii(text)) {
    int unmapped = 0;
    text = utf8ToAtascii(text, &unmapped, charmap);
    if (unmapped != 0 && !silent)
      hold(Warning, 210, where,
           "a character ATASCII does not have is a '?' in the program (--charmap says where "
           "the program's character set keeps it)",
           LineFate::Unrelated);
  }
  if (screenCodesAllowed && charmap && charmap->screenCodes) text = toScreenCodes(text);
}

std::optional<Lexer::SymbolAt> Lexer::symbolAt(std::size_t offset) const {
  const auto at = [this](std::size_t i) {
    return i < lineText.size() ? static_cast<unsigned char>(lineText[i])
                               : static_cast<unsigned char>(0);
  };
  const unsigned char c = at(offset);
  const unsigned char following = at(offset + 1);
  switch (c) {
    case '+': return SymbolAt{TokenSymbol::Plus, 1};
    case '-': return SymbolAt{TokenSymbol::Minus, 1};
    case '*': return SymbolAt{TokenSymbol::Star, 1};
    case '/': return SymbolAt{TokenSymbol::Slash, 1};
    case '^': return SymbolAt{TokenSymbol::Caret, 1};
    case '=': return SymbolAt{TokenSymbol::Equal, 1};
    case '&': return SymbolAt{TokenSymbol::Ampersand, 1};
    case '!': return SymbolAt{TokenSymbol::Exclamation, 1};
    case '(': return SymbolAt{TokenSymbol::LeftParen, 1};
    case ')': return SymbolAt{TokenSymbol::RightParen, 1};
    case ',': return SymbolAt{TokenSymbol::Comma, 1};
    case ';': return SymbolAt{TokenSymbol::Semicolon, 1};
    case ':': return SymbolAt{TokenSymbol::Colon, 1};
    case '#': return SymbolAt{TokenSymbol::Hash, 1};
    case '<':
      if (following == '>') return SymbolAt{TokenSymbol::NotEqual, 2};
      if (following == '=') return SymbolAt{TokenSymbol::LessEqual, 2};
      return SymbolAt{TokenSymbol::Less, 1};
    case '>':
      if (following == '=') return SymbolAt{TokenSymbol::GreaterEqual, 2};
      if (following == '<') return SymbolAt{TokenSymbol::NotEqual, 2};
      return SymbolAt{TokenSymbol::Greater, 1};
    default: return std::nullopt;
  }
}

void Lexer::scanSymbol(Token& t) {
  t.kind = TokenKind::Symbol;
  t.pos = here();
  atLineStart = false;
  const unsigned char c = peek(0);
  if (const std::optional<SymbolAt> symbol = symbolAt(pos)) {
    t.symbol = symbol->symbol;
    pos += symbol->length;
    atStatementStart = c == ':';
    return;
  }
  // Any other character: reported, and read as a ':' so that the parser
  // stops the statement there. A character of a text file is its whole
  // UTF-8 sequence; one of an ATASCII file is shown as its code point.
  std::size_t length = 1;
  std::string shown;
  if (currentFile && currentFile->encoding == SourceEncoding::Atascii) {
    shown = atasciiToUtf8(std::string_view(lineText).substr(pos, 1));
  } else {
    length = utf8Length(std::string_view(lineText).substr(pos));
    shown.assign(lineText, pos, length);
  }
  hold(Error, 49, t.pos, unexpectedCharacterMessage(shown), LineFate::Refused);
  t.symbol = TokenSymbol::Colon;
  t.text = std::move(shown);
  pos += length;
  atStatementStart = false;
}

// ---------------------------------------------------------------------------

bool endsTurboWordVariable(TokenSymbol symbol) {
  switch (symbol) {
    case TokenSymbol::Colon:
    case TokenSymbol::Semicolon:
    case TokenSymbol::Caret:
    case TokenSymbol::Equal:
    case TokenSymbol::NotEqual:
    case TokenSymbol::Less:
    case TokenSymbol::Greater:
    case TokenSymbol::LessEqual:
    case TokenSymbol::GreaterEqual: return true;
    default: return false;
  }
}

std::string describeToken(const Token& token) {
  switch (token.kind) {
    case TokenKind::EndOfProgram: return "end of program";
    case TokenKind::EndOfLine: return "end of line";
    case TokenKind::LineNumber: return "line number " + std::to_string(token.lineNumber);
    case TokenKind::Number: return "number " + formatAtariFloat(token.value);
    case TokenKind::String: return "a string";
    case TokenKind::Name: return "variable " + token.text;
    case TokenKind::Keyword: {
      const Keyword* keyword = keywordByCode(static_cast<unsigned>(token.keyword));
      return keyword ? std::string(keyword->name) : std::string("a keyword");
    }
    case TokenKind::Label: return "label #" + token.text;
    case TokenKind::Symbol: {
      static constexpr const char* kSymbols[] = {
          "'+'", "'-'", "'*'", "'/'", "'^'", "'='", "'<>'", "'<'", "'>'", "'<='",
          "'>='", "'&'", "'!'", "'('", "')'", "','", "';'", "':'", "'#'"};
      const unsigned s = static_cast<unsigned>(token.symbol);
      return s < std::size(kSymbols) ? kSymbols[s] : "a symbol";
    }
  }
  return "a token";
}

std::string unexpectedCharacterMessage(std::string_view shown) {
  return "unexpected character '" + std::string(shown) + "'";
}

}  // namespace kvl
