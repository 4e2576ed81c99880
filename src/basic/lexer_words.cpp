// The word scanner of the lexer: statement words (also at the front of a
// longer word and abbreviated with '.'), word operators and clause words
// right after an operand, "?", GO TO with blanks, GO#, labels, the
// Turbo-BASIC XL words with signs, names, the texts of REM and DATA, and the
// splitting of names that begin with NOT.
#include <algorithm>
#include <array>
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
  std::array<std::vector<const Keyword*>, 26> operators;  // word operators and clause words
};

const PrefixTables& prefixTables() {
  static const PrefixTables tables = [] {
    PrefixTables t;
    for (const Keyword& keyword : keywordTable()) {
      if (!allLetters(keyword.name)) continue;
      const std::size_t letter = static_cast<std::size_t>(keyword.name[0] - 'A');
      if (keyword.keywordClass == KeywordClass::Statement)
        t.statements[letter].push_back(&keyword);
      else if (keyword.keywordClass == KeywordClass::WordOperator ||
               keyword.keywordClass == KeywordClass::ClauseWord)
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

}  // namespace

void Lexer::scanWord(Token& t) {
  const std::size_t size = lineText.size();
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

  // A label, or the symbol '#'.
  if (c == '#') {
    bool allowed = s;
    if (current.kind == TokenKind::Keyword) {
      const KeywordCode k = current.keyword;
      allowed = allowed || k == KeywordCode::Trap || k == KeywordCode::Restore ||
                k == KeywordCode::Proc || k == KeywordCode::Exec || k == KeywordCode::GoSharp;
    }
    std::size_t p = pos + 1;
    while (p < size && lineText[p] == ' ') ++p;
    const unsigned char first = p < size ? static_cast<unsigned char>(lineText[p]) : 0;
    if (allowed && (isLetter(first) || first == '_')) {
      std::size_t end = p + 1;
      while (end < size && isNameChar(static_cast<unsigned char>(lineText[end]))) ++end;
      t.kind = TokenKind::Label;
      t.text.assign(lineText, p, end - p);
      for (char& ch : t.text) ch = toUpper(ch);
      pos = end;
    } else {
      t.kind = TokenKind::Symbol;
      t.symbol = TokenSymbol::Hash;
      ++pos;
    }
    return;
  }

  // The Turbo-BASIC XL statement words with signs.
  if (s && (c == '*' || c == '%' || c == '-')) {
    if (scanSignWord(t)) return;
    scanSymbol(t);
    return;
  }

  // The word: a run of name characters, and a '$' right after it.
  const std::size_t start = pos;
  std::size_t end = pos;
  while (end < size && isNameChar(static_cast<unsigned char>(lineText[end]))) ++end;
  bool stringWord = false;
  if (end < size && lineText[end] == '$') {
    ++end;
    stringWord = true;
  }
  const std::string_view word(lineText.data() + start, end - start);
  const unsigned char after = end < size ? static_cast<unsigned char>(lineText[end]) : 0;

  // Lower case.
  for (unsigned char ch : word) {
    if (ch >= 'a' && ch <= 'z') {
      if (dialect == Dialect::TurboBasic)
        turboWordsUsed.insert("lower case");
      else
        lowerCaseWords.try_emplace(
            FileLineKey{currentFile != nullptr ? currentFile->number : 0u, currentLine},
            LowerCaseWord{t.pos, std::string(word)});
      break;
    }
  }

  // GO#.
  if (!stringWord && after == '#' && word.size() < 16) {
    char buffer[17];
    word.copy(buffer, word.size());
    buffer[word.size()] = '#';
    if (const auto code = findKeyword(std::string_view(buffer, word.size() + 1))) {
      t.kind = TokenKind::Keyword;
      t.keyword = *code;
      t.text.assign(buffer, word.size() + 1);
      pos = end + 1;
      return;
    }
  }

  const bool afterOperand = endsOperand(current);

  // GO TO written with blanks.
  if (!stringWord && (s || afterOperand) && word.size() == 2 && toUpper(word[0]) == 'G' &&
      toUpper(word[1]) == 'O') {
    std::size_t p = end;
    while (p < size && lineText[p] == ' ') ++p;
    if (p > end && p + 1 < size && toUpper(lineText[p]) == 'T' && toUpper(lineText[p + 1]) == 'O') {
      const unsigned char follow = p + 2 < size ? static_cast<unsigned char>(lineText[p + 2]) : 0;
      if (!(isNameChar(follow) && !isDigit(follow))) {
        t.kind = TokenKind::Keyword;
        t.keyword = KeywordCode::GoTo;
        t.text = "GO TO";
        pos = p + 2;
        return;
      }
    }
  }

  work_.assign(word);
  for (char& ch : work_) ch = toUpper(ch);
  const std::string_view upperWord(work_);

  // An abbreviation: the first statement in table order that begins with the
  // letters given.
  if (!stringWord && s && after == '.') {
    const Keyword* found = nullptr;
    for (const Keyword& keyword : keywordTable()) {
      if (keyword.keywordClass == KeywordClass::Statement &&
          keyword.family == KeywordFamily::Core && available(keyword) &&
          keyword.name.size() >= upperWord.size() && keyword.name.starts_with(upperWord)) {
        found = &keyword;
        break;
      }
    }
    if (!found) {
      pos = end + 1;
      hold(Error, 17, t.pos, "no statement starts with \"" + std::string(word) + "\"");
      t.kind = TokenKind::Keyword;
      t.keyword = KeywordCode::Rem;
      return;
    }
    if (found->name.size() > upperWord.size()) {
      t.kind = TokenKind::Keyword;
      t.keyword = found->code;
      t.text.assign(word);
      t.text.push_back('.');
      pos = end + 1;
      if (isRestOfLineWord(found->code)) scanRestOfLine(found->code, t);
      return;
    }
    // The whole name followed by '.': no abbreviation; the '.' stays.
  }

  // A statement word at the front of the word (start of a statement), or a
  // word operator or clause word at its front (right after an operand).
  if ((s || afterOperand) && !upperWord.empty() && isLetter(upperWord[0])) {
    const PrefixTables& tables = prefixTables();
    const std::size_t letter = static_cast<std::size_t>(upperWord[0] - 'A');
    const std::vector<const Keyword*>& candidates =
        s ? tables.statements[letter] : tables.operators[letter];
    const Keyword* found = nullptr;
    for (const Keyword* keyword : candidates) {
      if (keyword->name.size() <= upperWord.size() && upperWord.starts_with(keyword->name) &&
          available(*keyword)) {
        found = keyword;
        break;
      }
    }
    if (found && found->name.size() < upperWord.size()) {
      const std::size_t length = found->name.size();
      if (s && isLetter(static_cast<unsigned char>(word[length])) &&
          !isRestOfLineWord(found->code))
        statementWordSplits.push_back({t.pos, std::string(upperWord), found->code});
      t.kind = TokenKind::Keyword;
      t.keyword = found->code;
      t.text.assign(found->name);
      pos = start + length;
      if (found->code == KeywordCode::Then) atStatementStart = true;
      if (isRestOfLineWord(found->code)) scanRestOfLine(found->code, t);
      return;
    }
  }

  // A keyword standing alone, of any class.
  if (const auto code = findKeyword(word)) {
    const Keyword* keyword = keywordByCode(static_cast<unsigned>(*code));
    if (keyword && available(*keyword)) {
      t.kind = TokenKind::Keyword;
      t.keyword = *code;
      t.text.assign(keyword->name);
      pos = end;
      if (*code == KeywordCode::Then) atStatementStart = true;
      if (isRestOfLineWord(*code)) scanRestOfLine(*code, t);
      return;
    }
  }

  if (word.empty()) {
    // Nothing of the rules above took the character: read it as a symbol so
    // that the lexer always moves on.
    scanSymbol(t);
    return;
  }

  // A name.
  t.kind = TokenKind::Name;
  t.text.assign(upperWord);
  t.nameKind = stringWord ? VariableKind::String
               : after == '(' ? VariableKind::Array
                              : VariableKind::Number;
  pos = end;
}

bool Lexer::scanSignWord(Token& t) {
  const std::size_t size = lineText.size();
  if (peek(0) == '-' && peek(1) == '-') {
    while (pos < size && lineText[pos] == '-') ++pos;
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

void Lexer::scanRestOfLine(KeywordCode code, Token& t) {
  std::size_t from = pos;
  if (code == KeywordCode::Data)
    while (from < lineText.size() && lineText[from] == ' ') ++from;
  t.text.assign(lineText, from, std::string::npos);
  pos = lineText.size();
  convertText(t.text, t.pos, false, code == KeywordCode::Rem);
}

bool Lexer::splitNot() {
  if (hasThird) return false;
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
