#pragma once
// The lexer: reads the program line by line from the flat list of LineRefs and
// cuts each line into tokens the way the Atari interpreters read a line (a
// statement word at the front of a longer word, abbreviations with '.', word
// operators right after an operand, REM and DATA taking the rest of the line,
// the Turbo-BASIC XL constants, labels and words with signs). It also holds
// the parser's token window (current, next and, after splitNot, third) and
// records facts that are reported after the parse.
//
// Messages and the look-ahead. The lexer always reads one or two tokens ahead
// of the parser, so a message about a token is not reported when the token is
// scanned: it is held with the token and reported when the token becomes
// `current`, through advance() (or releaseMessages()). That way a message
// lands in the deferral of the line the token belongs to. The parser, at the
// start of a line:
//
//     lexer.advance(false);          // take the line number, hold the rest
//     diagnostics->deferring = true; // --quirks
//     lexer.releaseMessages();       // the first statement token's messages
//
// (or simply sets `deferring` before advancing past the line number). The
// messages of the next line's number are released only when that number
// becomes current, after the parser has stopped deferring for the line before.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basic/atari_float.h"
#include "basic/keywords.h"
#include "basic/variables.h"
#include "support/dialect.h"
#include "support/diagnostics.h"
#include "support/source_file.h"
#include "support/text.h"

namespace kvl {

struct Charmap;

enum class TokenKind : std::uint8_t {
  EndOfProgram = 0,
  EndOfLine = 1,
  LineNumber = 2,
  Number = 3,  // a number constant
  String = 4,  // a string constant
  Name = 5,    // a variable
  Keyword = 6,
  Symbol = 7,
  Label = 8,   // #NAME
};

// The symbol of a symbol token; 0 to 12 are also the operators of Expr nodes.
enum class TokenSymbol : std::uint8_t {
  Plus = 0,          // +
  Minus = 1,         // -
  Star = 2,          // *
  Slash = 3,         // /
  Caret = 4,         // ^
  Equal = 5,         // =
  NotEqual = 6,      // <> (also ><)
  Less = 7,          // <
  Greater = 8,       // >
  LessEqual = 9,     // <=
  GreaterEqual = 10, // >=
  Ampersand = 11,    // &
  Exclamation = 12,  // !
  LeftParen = 13,    // (
  RightParen = 14,   // )
  Comma = 15,        // ,
  Semicolon = 16,    // ;
  Colon = 17,        // :
  Hash = 18,         // #
};

// One token, copied by value.
//  text: a number's or line number's characters as written ($1F, %2, 1E5,
//  007); a string's bytes after conversion, without the quotes; a name in
//  upper case with its '$'; a label's name in upper case without '#'; for
//  REM and DATA the rest of the line; for a keyword read as a whole word or
//  at the front of a word, its table name; for an abbreviation the letters
//  as written and the '.'; for GO# the letters as written and '#'; empty for
//  the words with signs, "--", "?", symbols and the ends of line and program.
struct Token {
  TokenKind kind = TokenKind::EndOfProgram;
  SourcePos pos;                                 // where the token begins
  AtariFloat value{};                            // number constants
  int status = 0;                                // number constants: 0 in range, 1 too large, 2 too small
  std::string text;
  VariableKind nameKind = VariableKind::Number;  // names: String for '$', Array when '(' follows
  std::uint32_t lineNumber = 0;                  // line-number tokens
  bool notEntered = false;                       // line-number tokens: no line can be entered by it
  KeywordCode keyword = KeywordCode::Rem;        // keyword tokens
  TokenSymbol symbol = TokenSymbol::Plus;        // symbol tokens
  bool savedVariable = false;                    // names: a SAVEd program's variable token

  bool isKeyword(KeywordCode code) const { return kind == TokenKind::Keyword && keyword == code; }
  bool isSymbol(TokenSymbol s) const { return kind == TokenKind::Symbol && symbol == s; }
  bool isEnd() const { return kind == TokenKind::EndOfLine || kind == TokenKind::EndOfProgram; }
  // A ':' written in the line, not the one that stands for a character no
  // token begins with (error 49), whose text is that character.
  bool isWrittenColon() const { return isSymbol(TokenSymbol::Colon) && text.empty(); }
};

// A statement word cut off the front of a longer word at the start of a
// statement (PRINTX is PRINT X).
struct StatementWordSplit {
  SourcePos pos;        // of the word
  std::string word;     // the whole word in upper case, with its '$'
  KeywordCode keyword;  // the statement word
};

// The first word with a lower-case letter on a line (Atari BASIC only).
struct LowerCaseWord {
  SourcePos pos;     // of the word
  std::string word;  // as written
};

// A line of one source file: the file's number and the line's number in it.
// Lines of INCLUDE files share their numbers with the program's own lines, so
// a line number alone does not name a line.
using FileLineKey = std::pair<std::uint32_t, std::uint32_t>;

class Lexer {
 public:
  // Without a line list, the lines are those of the main file, 1 to n. A
  // list given is read where it is, not copied, and outlives the lexer.
  // Reads the first line that is not blank, then `current` and `next`. The
  // messages of `current` are reported at once.
  Lexer(const SourceFile* mainFile, Diagnostics* diagnostics, Dialect dialect, int extensions,
        bool noLineNumbers, const Charmap* charmap, const std::vector<LineRef>* lines);

  Lexer(const Lexer&) = delete;
  Lexer& operator=(const Lexer&) = delete;

  // The next token out of the line text, its messages reported at once (and
  // any still held before them). After the last line, an end of program at
  // every call. The token window does not use this; it uses advance().
  Token scan();

  // Moves the window: `next` becomes `current`, and `third` (when
  // `hasThird`) or a newly scanned token becomes `next`. Gives the token that
  // was current; the reference stays valid until the next advance() (copy it
  // to keep it longer). The token slots are reused and a move hands a text's
  // buffer on, so the window seldom allocates once its texts have grown.
  // With releaseMessages, the held messages of the new `current` (and of
  // every token before it) are reported.
  const Token& advance(bool releaseMessages = true);
  // Whether the letters begin with a word operator, a clause word or a word
  // after ON's value that is available in the dialect: one the lexer finds
  // at the front of a longer word right after an operand (TO in TO12).
  bool beginsWithWordAfterOperand(std::string_view letters) const;

  // Reports the held messages of `current` and of every token before it;
  // those of `next` and `third` stay held.
  void releaseMessages();

  // Reads a `current` name (not a string name) or the keyword NOTE that
  // begins with NOT as NOT followed by the rest; false when that does not
  // apply. Reports nothing.
  bool splitNot();

  // Fields, in this order.
  const SourceFile* mainFile = nullptr;
  Diagnostics* diagnostics = nullptr;
  Dialect dialect = Dialect::AtariBasic;
  int extensions = 0;   // bit 0: --xmem; bit 1: --modern
  bool noLineNumbers = false;
  const Charmap* charmap = nullptr;
  const std::vector<LineRef>* lines = nullptr;  // the given list, or mainLines
  std::vector<LineRef> mainLines;               // the main file's lines, without a list
  const SourceFile* currentFile = nullptr;
  std::uint32_t currentLine = 0;
  std::string lineText;           // a copy of the current line
  std::uint32_t nextLineIndex = 0;
  std::size_t pos = 0;            // offset of the next character in lineText
  bool atLineStart = true;
  bool atStatementStart = true;
  bool endOfProgram = false;
  std::set<std::string> turboWordsUsed;  // Turbo-BASIC XL dialect only
  bool usesXmemWords = false;
  bool usesPmWords = false;
  std::map<FileLineKey, LowerCaseWord> lowerCaseWords;  // by (file number, line in that file)
  std::vector<StatementWordSplit> statementWordSplits;
  Token current;
  Token next;
  bool hasThird = false;
  Token third;

 private:
  // A message about a token, held until the token becomes current.
  struct HeldMessage {
    std::uint32_t serial;
    Severity severity;
    int code;
    SourcePos where;
    std::string text;
    LineFate fate;
  };

  bool nextLine();
  // Makes line `index` of the list the current line (its file, number and
  // text); `pos` is left to the caller.
  void readLineAt(std::uint32_t index);
  // A variable token of a SAVEd program is listed at this offset of the line.
  bool savedVariableAt(std::size_t offset) const;
  void skipBlanks();
  unsigned char peek(std::size_t distance) const {
    const std::size_t at = pos + distance;
    return at < lineText.size() ? static_cast<unsigned char>(lineText[at]) : 0;
  }
  bool isNameChar(unsigned char c) const {
    return isLetter(static_cast<char>(c)) || isDigit(static_cast<char>(c)) ||
           (c == '_' && dialect == Dialect::TurboBasic);
  }
  SourcePos here() const {
    return SourcePos{currentFile ? static_cast<int>(currentFile->number) : 0,
                     static_cast<int>(currentLine), static_cast<int>(pos + 1)};
  }

  void scanInto(Token& token);
  void scanLineNumberMadeUp(Token& token);
  void scanNumber(Token& token);
  void scanHex(Token& token);
  void scanString(Token& token);
  void scanSymbol(Token& token);
  // The symbol that begins at `offset` of the line, and its length in
  // characters; none for a character that begins no symbol.
  struct SymbolAt {
    TokenSymbol symbol;
    std::size_t length;
  };
  std::optional<SymbolAt> symbolAt(std::size_t offset) const;
  void scanWord(Token& token);
  // The word the word scanner reads: where it lies in lineText, its text as
  // written and upper-cased (in work_), and what stands around it.
  struct Word {
    std::string_view text;   // with its '$'
    std::string_view upper;
    std::size_t start = 0;
    std::size_t end = 0;
    bool string = false;       // it ends in '$'
    bool lowerCase = false;    // it holds a lower-case letter
    unsigned char after = 0;   // the character after it, 0 at the end of the line
    bool statementStart = false;
    bool afterOperand = false; // the token before ends an operand
  };
  Word readWord(bool statementStart);
  // The steps of scanWord; each that returns bool made the token when true.
  void scanLabelOrHash(Token& token, bool statementStart);
  void noteLowerCase(const Word& word, SourcePos where);
  bool scanGoSharp(Token& token, const Word& word);
  bool scanGoTo(Token& token, const Word& word);
  bool scanAbbreviation(Token& token, const Word& word);
  const Keyword* firstStatementStartingWith(std::string_view letters, std::size_t atLeast) const;
  bool scanKeywordPrefix(Token& token, const Word& word);
  bool scanWholeKeyword(Token& token, const Word& word);
  // A statement word standing alone where a value or a variable is read is
  // a name.
  bool statementWordIsName(const Keyword& keyword, const Word& word) const;
  // A value or a variable is read right after this token.
  bool operandFollows(const Token& before) const;
  // A word operator or clause word standing alone where a value or a
  // variable is read is a name (A=AND*2, FOR TO=1 TO 2, READ STEP).
  bool operatorWordIsName(const Keyword& keyword, const Word& word) const;
  // What follows the word (after blanks) may make it the target of an
  // assignment: '=' or '('.
  bool assignmentFollows(const Word& word) const;
  // Turbo-BASIC XL reads the word as a variable of its name here: see
  // endsTurboWordVariable.
  bool turboReadsAsName(const Word& word) const;
  bool scanSignWord(Token& token);
  // The rest of the line as the token's text, its first `upperCased`
  // characters upper-cased.
  void scanRestOfLine(KeywordCode code, Token& token, std::size_t upperCased = 0);
  // A name that begins with NOT and a digit whose number does not end the
  // name (NOT1THEN10, NOT1.5): where the number ends, for splitNot.
  void noteNumberAfterNot(const Word& word);
  bool splitNumberAfterNot();
  void convertText(std::string& text, SourcePos where, bool screenCodesAllowed, bool silent);
  void noteToken(const Token& token);
  bool endsOperand(const Token& token) const;
  bool available(const Keyword& keyword) const;

  void hold(Severity severity, int code, SourcePos where, std::string text, LineFate fate);
  void releaseUpTo(std::uint32_t serial);

  std::uint32_t scanCount_ = 0;      // serial of the token being scanned
  std::uint32_t currentSerial_ = 0;
  std::uint32_t nextSerial_ = 0;
  std::uint32_t thirdSerial_ = 0;
  std::vector<HeldMessage> held_;    // in the order reported, oldest from heldHead_
  std::size_t heldHead_ = 0;
  std::string work_;                 // scratch for upper-cased words
  Token previous_;                   // the token advance() moved out of `current`
  // The last name scanned that begins with NOT and a digit whose number does
  // not end the name: the name's serial, its line in the list, where the
  // number ends in that line, and the number. splitNot reads such a name as
  // NOT and the number, and goes on reading the line after the number.
  struct NumberAfterNot {
    bool held = false;
    std::uint32_t serial = 0;
    std::uint32_t lineIndex = 0;
    std::size_t end = 0;
    ParsedFloat number;
    std::string text;
  };
  NumberAfterNot numberAfterNot_;
  // Where the current line (of a SAVEd program's listing) has its variables'
  // names; null for a line of a listing.
  const std::vector<std::uint32_t>* savedNames_ = nullptr;
};

// Turbo-BASIC XL reads a word that spells a function, NOT, a word operator
// or a clause word as a variable of that name only where the word is
// followed, with no blank between, by the end of the line or by one of these
// symbols: ':', ';', '^' or a comparison.
bool endsTurboWordVariable(TokenSymbol symbol);

// The words for a token in messages ("end of line", "variable X", "'+'" ...).
std::string describeToken(const Token& token);

// Error 49's text for a character no token begins with.
std::string unexpectedCharacterMessage(std::string_view shown);

}  // namespace kvl
