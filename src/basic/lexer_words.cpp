// The word scanner of the lexer: statement words (also at the front of a
// longer word and abbreviated with '.'), word operators, clause words and
// the words after ON's value right after an operand, "?", GO TO with blanks,
// GO#, labels, the Turbo-BASIC XL words with signs, names (statement words,
// word operators and clause words standing alone where a value or a
// variable is read, and every variable of a SAVEd program, among them), the
// texts of REM and DATA, and the splitting of names that begin with NOT.
#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "basic/lexer.h"

#include "support/text.h"

namespace kvl {

namespace {

bool allLetters(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

// The entries a word can begin with, by first letter and longest first, so
// that the first available entry that is a prefix of a word is the longest.
// Entries whose names hold signs or blanks can never be the front of a run
// of name characters and are left out.
struct PrefixTables {
  std::array<std::vector<const Keyword*>, 26> statements;
  // Word operators, clause words and the words after ON's value.
  std::array<std::vector<const Keyword*>, 26> operators;
};

// The statement words that follow ON's value: like TO and THEN, found at the
// front of a longer word right after an operand (ONA+1GOTO10).
bool followsOnsValue(KeywordCode code) {
  return code == KeywordCode::Goto || code == KeywordCode::Gosub || code == KeywordCode::Exec;
}

const PrefixTables& prefixTables() {
  static const PrefixTables tables = [] {
    PrefixTables t;
    for (const Keyword& keyword : keywordTable()) {
      if (!allLetters(keyword.name)) continue;
      const std::size_t letter = static_cast<std::size_t>(keyword.name[0] - 'A');
      if (keyword.keywordClass == KeywordClass::Statement)
        t.statements[letter].push_back(&keyword);
      if (keyword.keywordClass == KeywordClass::WordOperator ||
          keyword.keywordClass == KeywordClass::ClauseWord || followsOnsValue(keyword.code))
        t.operators[letter].push_back(&keyword);
    }
    auto longestFirst = [](const Keyword* a, const Keyword* b) {
      return a->name.size() > b->name.size();
    };
    for (auto& list : t.statements) std::stable_sort(list.begin(), list.end(), longestFirst);
    for (auto& list : t.operators) std::stable_sort(list.begin(), list.end(), longestFirst);
    return t;
  }();
  return tables;
}

bool isRestOfLineWord(KeywordCode code) {
  return code == KeywordCode::Rem || code == KeywordCode::Data;
}

// The statement words whose statement reads a value or a variable right
// after the word (not a channel, a procedure's name, a text or nothing).
constexpr KeywordCode kWordsBeforeAnOperand[] = {
    KeywordCode::Input,    KeywordCode::Color,   KeywordCode::Let,       KeywordCode::If,
    KeywordCode::For,      KeywordCode::Next,    KeywordCode::Goto,      KeywordCode::GoTo,
    KeywordCode::Gosub,    KeywordCode::Trap,    KeywordCode::Com,       KeywordCode::Dim,
    KeywordCode::On,       KeywordCode::Poke,    KeywordCode::Print,     KeywordCode::Lprint,
    KeywordCode::Read,     KeywordCode::Restore, KeywordCode::Get,       KeywordCode::Put,
    KeywordCode::Graphics, KeywordCode::Plot,    KeywordCode::Position,  KeywordCode::Drawto,
    KeywordCode::Setcolor, KeywordCode::Locate,  KeywordCode::Sound,     KeywordCode::Xio,
    KeywordCode::Dpoke,    KeywordCode::Move,    KeywordCode::MinusMove, KeywordCode::Until,
    KeywordCode::While,    KeywordCode::Fillto,  KeywordCode::Pause,     KeywordCode::Fcolor,
    KeywordCode::Text,     KeywordCode::Paint,   KeywordCode::Dsound,    KeywordCode::Circle,
    KeywordCode::List,
};

bool operandFollowsStatementWord(KeywordCode code) {
  return std::find(std::begin(kWordsBeforeAnOperand), std::end(kWordsBeforeAnOperand), code) !=
         std::end(kWordsBeforeAnOperand);
}

}  // namespace

void Lexer::scanWord(Token& t) {
  const unsigned char c = peek(0);
  const bool s = atStatementStart;
  atLineStart = false;
  atStatementStart = false;
  t.pos = here();

  // "?" is PRINT.
  if (c == '?') {
    t.kind = TokenKind::Keyword;
    t.keyword = KeywordCode::Print;
    ++pos;
    return;
  }
  if (c == '#') {
    scanLabelOrHash(t, s);
    return;
  }
  // The Turbo-BASIC XL statement words with signs.
  if (s && (c == '*' || c == '%' || c == '-')) {
    if (!scanSignWord(t)) scanSymbol(t);
    return;
  }

  // A SAVEd program's variable is that variable whatever its name spells.
  const bool savedVariable = savedVariableAt(pos);
  const Word word = readWord(s);
  noteLowerCase(word, t.pos);
  if (!savedVariable && (scanGoSharp(t, word) || scanGoTo(t, word) || scanAbbreviation(t, word) ||
                         scanKeywordPrefix(t, word) || scanWholeKeyword(t, word)))
    return;
  if (word.text.empty()) {
    // Nothing of the rules above took the character: read it as a symbol so
    // that the lexer always moves on.
    scanSymbol(t);
    return;
  }
  // A name.
  if (!savedVariable && !word.string && word.upper.size() > 3 && word.upper.starts_with("NOT") &&
      isDigit(word.upper[3]))
    noteNumberAfterNot(word);
  t.kind = TokenKind::Name;
  t.savedVariable = savedVariable;
  t.text.assign(word.upper);
  t.nameKind = word.string          ? VariableKind::String
               : word.after == '(' ? VariableKind::Array
                                   : VariableKind::Number;
  pos = word.end;
}

Lexer::Word Lexer::readWord(bool statementStart) {
  // A run of name characters, and a '$' right after it, upper-cased into
  // work_ on the way.
  const std::size_t size = lineText.size();
  Word word;
  word.start = pos;
  word.end = pos;
  work_.clear();
  while (word.end < size && isNameChar(static_cast<unsigned char>(lineText[word.end]))) {
    const char ch = lineText[word.end++];
    const bool lower = ch >= 'a' && ch <= 'z';
    word.lowerCase = word.lowerCase || lower;
    work_.push_back(lower ? static_cast<char>(ch - 'a' + 'A') : ch);
  }
  if (word.end < size && lineText[word.end] == '$') {
    ++word.end;
    word.string = true;
    work_.push_back('$');
  }
  word.text = std::string_view(lineText.data() + word.start, word.end - word.start);
  word.after = word.end < size ? static_cast<unsigned char>(lineText[word.end]) : 0;
  word.upper = work_;
  word.statementStart = statementStart;
  word.afterOperand = endsOperand(current);
  return word;
}

void Lexer::scanLabelOrHash(Token& t, bool statementStart) {
  bool allowed = statementStart;
  if (current.kind == TokenKind::Keyword) {
    const KeywordCode k = current.keyword;
    allowed = allowed || k == KeywordCode::Trap || k == KeywordCode::Restore ||
              k == KeywordCode::Proc || k == KeywordCode::Exec || k == KeywordCode::GoSharp;
  }
  const std::size_t size = lineText.size();
  std::size_t p = pos + 1;
  while (p < size && lineText[p] == ' ') ++p;
  const unsigned char first = p < size ? static_cast<unsigned char>(lineText[p]) : 0;
  if (allowed && (isLetter(first) || first == '_')) {
    std::size_t end = p + 1;
    while (end < size && isNameChar(static_cast<unsigned char>(lineText[end]))) ++end;
    t.kind = TokenKind::Label;
    t.text = toUpper(std::string_view(lineText).substr(p, end - p));
    pos = end;
  } else {
    t.kind = TokenKind::Symbol;
    t.symbol = TokenSymbol::Hash;
    ++pos;
  }
}

void Lexer::noteLowerCase(const Word& word, SourcePos where) {
  if (!word.lowerCase) return;
  if (dialect == Dialect::TurboBasic)
    turboWordsUsed.insert("lower case");
  else
    lowerCaseWords.try_emplace(
        FileLineKey{currentFile != nullptr ? currentFile->number : 0u, currentLine},
        LowerCaseWord{where, std::string(word.text)});
}

bool Lexer::scanGoSharp(Token& t, const Word& word) {
  if (word.string || word.after != '#' || word.text.size() >= 16) return false;
  char buffer[17];
  word.text.copy(buffer, word.text.size());
  buffer[word.text.size()] = '#';
  const std::optional<KeywordCode> code = findKeyword(std::string_view(buffer, word.text.size() + 1));
  if (!code) return false;
  t.kind = TokenKind::Keyword;
  t.keyword = *code;
  t.text.assign(buffer, word.text.size() + 1);
  pos = word.end + 1;
  return true;
}

// GO TO written with blanks.
bool Lexer::scanGoTo(Token& t, const Word& word) {
  if (word.string || !(word.statementStart || word.afterOperand) || word.upper != "GO")
    return false;
  const std::size_t size = lineText.size();
  std::size_t p = word.end;
  while (p < size && lineText[p] == ' ') ++p;
  if (p == word.end || p + 1 >= size || toUpper(lineText[p]) != 'T') return false;
  // TO, or its abbreviation T. (GO T.10 is GO TO 10).
  const char second = toUpper(lineText[p + 1]);
  if (second != 'O' && second != '.') return false;
  const unsigned char follow = p + 2 < size ? static_cast<unsigned char>(lineText[p + 2]) : 0;
  if (second == 'O' && isNameChar(follow) && !isDigit(follow)) return false;
  t.kind = TokenKind::Keyword;
  t.keyword = KeywordCode::GoTo;
  t.text = "GO TO";
  pos = p + 2;
  return true;
}

// The first statement in table order, of the language itself and available,
// whose name is letters only, begins with the letters given and is at least
// `atLeast` long; null when none. (The names with signs or a blank, TRACE-
// and GO TO, come after TRACE and GOTO, which take their abbreviations.)
const Keyword* Lexer::firstStatementStartingWith(std::string_view letters,
                                                 std::size_t atLeast) const {
  for (const Keyword& keyword : keywordTable())
    if (keyword.keywordClass == KeywordClass::Statement && keyword.family == KeywordFamily::Core &&
        available(keyword) && keyword.name.size() >= atLeast && keyword.name.starts_with(letters) &&
        allLetters(keyword.name))
      return &keyword;
  return nullptr;
}

// An abbreviation: the first statement in table order that begins with the
// letters given. The whole name followed by '.' is no abbreviation (the '.'
// stays for the next token), except in Turbo-BASIC XL, which takes the
// longest statement the letters fit with the '.' counted as one more letter:
// there the whole name abbreviates the first longer statement of letters
// that begins with it (END. is ENDIF), when there is one.
bool Lexer::scanAbbreviation(Token& t, const Word& word) {
  if (!word.statementStart || word.after != '.') return false;
  // A '.' right after a digit is the point of a number written against the
  // word: PRINT5. is PRINT 5., as PRINTX is PRINT X.
  if (!word.upper.empty() && isDigit(word.upper.back())) return false;
  const Keyword* found =
      word.string ? nullptr : firstStatementStartingWith(word.upper, word.upper.size());
  if (found && found->name.size() == word.upper.size() && dialect == Dialect::TurboBasic) {
    if (const Keyword* longer = firstStatementStartingWith(word.upper, word.upper.size() + 1))
      found = longer;
  }
  // Turbo-BASIC XL's statement TIME$= (the '=' is part of its name) is the
  // first statement that begins with TI: TI., TIM., TIME. and TIME$. stand
  // for it.
  if (!found && dialect == Dialect::TurboBasic && word.upper.size() >= 2 &&
      std::string_view("TIME$").starts_with(word.upper)) {
    t.kind = TokenKind::Keyword;
    t.keyword = KeywordCode::TimeS;
    t.text.assign(word.text);
    t.text.push_back('.');
    pos = word.end + 1;
    return true;
  }
  if (word.string) return false;
  if (!found) {
    pos = word.end + 1;
    hold(Error, 17, t.pos, "no statement starts with \"" + std::string(word.text) + "\"",
         LineFate::Refused);
    t.kind = TokenKind::Keyword;
    t.keyword = KeywordCode::Rem;
    return true;
  }
  if (found->name.size() == word.upper.size()) return false;
  t.kind = TokenKind::Keyword;
  t.keyword = found->code;
  t.text.assign(word.text);
  t.text.push_back('.');
  pos = word.end + 1;
  if (isRestOfLineWord(found->code)) scanRestOfLine(found->code, t);
  return true;
}

bool Lexer::beginsWithWordAfterOperand(std::string_view letters) const {
  if (letters.empty() || !isLetter(static_cast<unsigned char>(letters[0]))) return false;
  const std::size_t letter = static_cast<std::size_t>(toUpper(letters[0]) - 'A');
  for (const Keyword* keyword : prefixTables().operators[letter])
    if (letters.starts_with(keyword->name) && available(*keyword)) return true;
  return false;
}

// A statement word at the front of the word (start of a statement), or a
// word operator or clause word at its front (right after an operand).
bool Lexer::scanKeywordPrefix(Token& t, const Word& word) {
  const bool s = word.statementStart;
  if (!(s || word.afterOperand) || word.upper.empty() || !isLetter(word.upper[0])) return false;
  const PrefixTables& tables = prefixTables();
  const std::size_t letter = static_cast<std::size_t>(word.upper[0] - 'A');
  const std::vector<const Keyword*>& candidates =
      s ? tables.statements[letter] : tables.operators[letter];
  const auto fits = [&](const Keyword* keyword) {
    return keyword->name.size() <= word.upper.size() && word.upper.starts_with(keyword->name) &&
           available(*keyword);
  };
  const auto found = std::find_if(candidates.begin(), candidates.end(), fits);
  if (found == candidates.end() || (*found)->name.size() == word.upper.size()) return false;
  const Keyword& keyword = **found;
  const std::size_t length = keyword.name.size();
  if (s && isLetter(word.text[length]) && !isRestOfLineWord(keyword.code))
    statementWordSplits.push_back({t.pos, std::string(word.upper), keyword.code});
  t.kind = TokenKind::Keyword;
  t.keyword = keyword.code;
  t.text.assign(keyword.name);
  pos = word.start + length;
  if (keyword.code == KeywordCode::Then) atStatementStart = true;
  // The interpreter upper-cases the word it finds the statement in, so what
  // is written against REM or DATA is upper case in its text (datax=1 is
  // DATA X=1).
  if (isRestOfLineWord(keyword.code)) scanRestOfLine(keyword.code, t, word.end - pos);
  return true;
}

// A keyword standing alone, of any class. The empty word is none: findKeyword
// gives REM for it, but only a '.' at the start of a statement (taken as an
// abbreviation above) is REM; anything else that leaves the word empty (a
// '_' in Atari BASIC, where it is no name character) is read as a symbol.
bool Lexer::scanWholeKeyword(Token& t, const Word& word) {
  if (word.text.empty()) return false;
  const std::optional<KeywordCode> code = findKeyword(word.text);
  if (!code) return false;
  const Keyword* keyword = keywordByCode(static_cast<unsigned>(*code));
  if (!keyword || !available(*keyword) || statementWordIsName(*keyword, word) ||
      operatorWordIsName(*keyword, word))
    return false;
  t.kind = TokenKind::Keyword;
  t.keyword = *code;
  t.text.assign(keyword->name);
  pos = word.end;
  if (*code == KeywordCode::Then) atStatementStart = true;
  if (isRestOfLineWord(*code)) scanRestOfLine(*code, t);
  return true;
}

// Where the interpreters read a value or a variable (after LET, inside an
// expression, right after a statement word whose statement reads one), a
// statement word of theirs standing alone is the variable of that name:
// LET NEW=5, PRINT DIM*NEW, FOR END=1 TO 2, READ STOP, A=REM+1. Turbo-BASIC
// XL refuses GOTO, GOSUB and EXEC there, which it reads after ON's value.
bool Lexer::statementWordIsName(const Keyword& keyword, const Word& word) const {
  if (word.statementStart || keyword.keywordClass != KeywordClass::Statement ||
      keyword.family != KeywordFamily::Core)
    return false;
  if (dialect == Dialect::TurboBasic && followsOnsValue(keyword.code)) return false;
  return operandFollows(current);
}

// AND, OR, DIV, MOD, EXOR, TO, STEP and THEN standing alone where a value or
// a variable is read are the variable of that name (A=AND*2, FOR TO=1 TO 2,
// READ STEP, IF THEN=1 THEN 20), and so at the start of a statement where an
// assignment follows (AND=5). Atari BASIC reads them so at every such place;
// Turbo-BASIC XL only where the word is followed, with no blank between, by
// the end of the line, ':', ';', '^' or a comparison, and refuses the word
// elsewhere (TO+1, TO(1), AND =5). NOT is the operator where a value is
// read, and is left to the parser. As a name, the word makes the word after
// it one that follows an operand: AND ANDX is AND AND X, FOR I=TO TO3 is
// FOR I=TO TO 3.
bool Lexer::operatorWordIsName(const Keyword& keyword, const Word& word) const {
  const bool operatorWord = keyword.keywordClass == KeywordClass::ClauseWord ||
                            (keyword.keywordClass == KeywordClass::WordOperator &&
                             keyword.code != KeywordCode::Not);
  if (!operatorWord) return false;
  if (dialect == Dialect::TurboBasic && !turboReadsAsName(word)) return false;
  return word.statementStart ? assignmentFollows(word) : operandFollows(current);
}

bool Lexer::assignmentFollows(const Word& word) const {
  std::size_t p = word.end;
  while (p < lineText.size() && isBasicBlank(lineText[p])) ++p;
  return p < lineText.size() && (lineText[p] == '=' || lineText[p] == '(');
}

bool Lexer::turboReadsAsName(const Word& word) const {
  if (word.end >= lineText.size()) return true;
  const std::optional<SymbolAt> follower = symbolAt(word.end);
  return follower && endsTurboWordVariable(follower->symbol);
}

bool Lexer::operandFollows(const Token& before) const {
  if (before.kind == TokenKind::Symbol)
    return before.symbol != TokenSymbol::RightParen && before.symbol != TokenSymbol::Colon;
  if (before.kind != TokenKind::Keyword) return false;
  const Keyword* keyword = keywordByCode(static_cast<unsigned>(before.keyword));
  if (keyword == nullptr) return false;
  switch (keyword->keywordClass) {
    case KeywordClass::WordOperator:
      return true;
    case KeywordClass::ClauseWord:
      return before.keyword != KeywordCode::Then;
    case KeywordClass::Statement:
      return operandFollowsStatementWord(before.keyword);
    case KeywordClass::Function:
      return false;
  }
  return false;
}

bool Lexer::scanSignWord(Token& t) {
  const std::size_t size = lineText.size();
  if (peek(0) == '-' && peek(1) == '-') {
    // The line of dashes takes the rest of its line, as REM does: Turbo-BASIC
    // XL keeps what follows the dashes but never runs it, and LIST shows the
    // dashes alone, so nothing of it is kept here.
    pos = size;
    t.kind = TokenKind::Keyword;
    t.keyword = KeywordCode::DashDash;
    return true;
  }
  std::size_t end = pos + 1;
  while (end < size && (isLetter(static_cast<unsigned char>(lineText[end])) || lineText[end] == '-'))
    ++end;
  for (std::size_t length = end - pos; length >= 2; --length) {
    if (const auto code = findKeyword(std::string_view(lineText.data() + pos, length))) {
      t.kind = TokenKind::Keyword;
      t.keyword = *code;
      pos += length;
      return true;
    }
  }
  return false;
}

void Lexer::scanRestOfLine(KeywordCode code, Token& t, std::size_t upperCased) {
  std::size_t from = pos;
  if (code == KeywordCode::Data)
    while (from < lineText.size() && lineText[from] == ' ') ++from;
  t.text.assign(lineText, from, std::string::npos);
  for (std::size_t i = 0; i < upperCased && i < t.text.size(); ++i) t.text[i] = toUpper(t.text[i]);
  pos = lineText.size();
  convertText(t.text, t.pos, false, code == KeywordCode::Rem);
}

void Lexer::noteNumberAfterNot(const Word& word) {
  const std::size_t start = word.start + 3;
  const std::optional<ParsedFloat> parsed =
      parseAtariFloat(std::string_view(lineText).substr(start));
  if (!parsed || start + parsed->length == word.end) return;
  numberAfterNot_.held = true;
  numberAfterNot_.serial = scanCount_;
  numberAfterNot_.lineIndex = nextLineIndex - 1;
  numberAfterNot_.end = start + parsed->length;
  numberAfterNot_.number = *parsed;
  numberAfterNot_.text.assign(lineText, start, parsed->length);
}

// The interpreters read NOT1THEN10, where a value is expected, as NOT, the
// number 1 and what follows it: the window drops what was read after the
// name and the line is read again from the end of the number.
bool Lexer::splitNumberAfterNot() {
  numberAfterNot_.held = false;
  while (held_.size() > heldHead_ && held_.back().serial > currentSerial_) held_.pop_back();
  if (held_.size() == heldHead_) {
    held_.clear();
    heldHead_ = 0;
  }
  readLineAt(numberAfterNot_.lineIndex);
  nextLineIndex = numberAfterNot_.lineIndex + 1;
  pos = numberAfterNot_.end;
  atLineStart = false;
  atStatementStart = false;
  endOfProgram = false;

  Token number = current;
  number.kind = TokenKind::Number;
  number.pos.column += 3;
  number.value = numberAfterNot_.number.value;
  number.status = numberAfterNot_.number.status;
  number.nameKind = VariableKind::Number;
  number.text = numberAfterNot_.text;
  current.kind = TokenKind::Keyword;
  current.keyword = KeywordCode::Not;
  current.text = "NOT";
  current.nameKind = VariableKind::Number;
  next = std::move(number);
  nextSerial_ = currentSerial_;
  return true;
}

bool Lexer::splitNot() {
  if (hasThird || current.savedVariable) return false;
  std::string_view text;
  const bool fromNote = current.isKeyword(KeywordCode::Note);
  if (fromNote)
    text = "NOTE";
  else if (current.kind == TokenKind::Name && current.nameKind != VariableKind::String)
    text = current.text;
  else
    return false;
  if (text.size() < 4 || !text.starts_with("NOT")) return false;
  const std::string_view rest = text.substr(3);

  Token restToken = current;
  restToken.pos.column += 3;
  const unsigned char first = static_cast<unsigned char>(rest[0]);
  if (isDigit(first) && !fromNote && numberAfterNot_.held &&
      numberAfterNot_.serial == currentSerial_)
    return splitNumberAfterNot();
  if (isDigit(first)) {
    const std::optional<ParsedFloat> parsed = parseAtariFloat(rest);
    if (!parsed || parsed->length != rest.size()) return false;
    restToken.kind = TokenKind::Number;
    restToken.value = parsed->value;
    restToken.status = parsed->status;
    restToken.nameKind = VariableKind::Number;
    restToken.text.assign(rest);
  } else {
    if (!isLetter(first)) return false;
    restToken.kind = TokenKind::Name;
    restToken.text.assign(rest);
    if (fromNote)
      restToken.nameKind =
          next.isSymbol(TokenSymbol::LeftParen) ? VariableKind::Array : VariableKind::Number;
    if (const auto code = findKeyword(rest)) {
      const Keyword* keyword = keywordByCode(static_cast<unsigned>(*code));
      if (keyword && keyword->keywordClass == KeywordClass::Function && available(*keyword)) {
        restToken.kind = TokenKind::Keyword;
        restToken.keyword = *code;
        restToken.nameKind = VariableKind::Number;
        restToken.text.assign(keyword->name);
        // A function found here is used like one that was scanned.
        noteToken(restToken);
      }
    }
  }

  Token notToken = std::move(current);
  notToken.kind = TokenKind::Keyword;
  notToken.keyword = KeywordCode::Not;
  notToken.text = "NOT";
  notToken.nameKind = VariableKind::Number;
  current = std::move(notToken);
  third = std::move(next);
  thirdSerial_ = nextSerial_;
  hasThird = true;
  next = std::move(restToken);
  nextSerial_ = currentSerial_;
  return true;
}

}  // namespace kvl
