#pragma once
// The 6502 assembler source language: one statement per line, address labels
// in the first column, equates, the directives ORG, RUN, INI/INIT, the data
// lists (.BYTE, .WORD), reserved space (.DS) and the documented instructions,
// with expressions of the form label + constant - label. What a source file
// says is appended to an Assembler; operands stay symbolic until assembly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asm/assembler.h"
#include "support/diagnostics.h"

namespace kvl {

struct SourceFile;

// Parses every line of the file in order and appends what it says. Syntax
// faults are error 220 at their line and column, one per line; the lines
// before and after a fault are appended all the same.
void assembleSource(const SourceFile& file, Assembler& assembler, Diagnostics& diagnostics);
// The same for a text split at its LF line ends (a final LF ends the last
// line) and read where it lies, for the compiler's own texts: the messages
// name file number `fileNumber`, lines counted from 1 as in assembleSource.
// The caller reserves the items' room, knowing what follows.
void assembleSourceText(std::string_view text, int fileNumber, Assembler& assembler,
                        Diagnostics& diagnostics);

// The cursor over one line, made afresh for every line.
class AsmParser {
 public:
  AsmParser(std::string_view line, int file, int lineNumber, Assembler& assembler,
            Diagnostics& diagnostics);

  // Parses the whole line: the comment, the first column and the statement.
  void parseLine();

  // The length of the line's text before its comment: a double quote opens a
  // string that the next one closes, outside strings a quote takes the next
  // character (and a closing quote after it) as a character constant, and the
  // first semicolon ends the text. The parser reads strings and character
  // constants alike, so that a semicolon it meets between its tokens is
  // where the comment begins; only a message that quotes the rest of the
  // statement needs the length itself.
  static size_t codeLength(std::string_view line);

  // Whether the cursor stands at the end of the line or at its comment.
  bool atCodeEnd() const { return position >= text.size() || text[position] == ';'; }
  // The same after the blanks.
  bool atEnd();
  bool accept(char c);
  bool matchWord(std::string_view upperWord);
  std::string_view readName();
  static bool isReserved(std::string_view word);
  std::optional<AsmExpr> expression();
  std::optional<AsmExpr> primary();
  std::optional<AsmExpr> number();
  std::optional<AsmExpr> combine(const AsmExpr& a, char op, const AsmExpr& b);
  std::optional<int32_t> constant(std::string_view subject);
  void equate(std::string_view name, int column);
  bool expectRegister(char reg);
  bool expectCloseParen();
  // Error 220 at the parser's column, only for the first fault of the line.
  void error(std::string message);

  std::string_view text;  // the whole line, comment and all
  size_t position = 0;
  int file = 0;
  int line = 0;
  Assembler* assembler;
  Diagnostics* diagnostics;
  int32_t starLabel = -1;
  bool errorReported = false;

 private:
  enum class Directive : uint8_t { None, Org, Run, Init, Byte, Word, Reserve };
  static Directive directiveOf(std::string_view word);

  void errorAt(int column, std::string message);
  void skipWhite();
  bool acceptEquateSign();
  void statement();
  // Error 220 for text after a complete statement.
  void expectLineEnd();
  // Fatal error 227 at the column when a data list that began at
  // `listStart`, with `more` bytes about to be added, reaches past $FFFF
  // (or is longer than 64 KB itself): a list of a million elements is
  // refused at the first that does not fit, before the rest is read.
  void refuseUnlessFits(uint32_t listStart, uint32_t more, int column);
  bool byteList(const SourcePos& pos);
  bool wordList(const SourcePos& pos);
  bool instructionOperand(Mnemonic mnemonic, const SourcePos& pos);
  std::optional<AsmExpr> term();
  // The operator at the cursor when it is `first` or `second`, taken; else
  // 0. Terms join by + and -, primaries into terms by * and /, left to right.
  char acceptOperator(char first, char second);
  // A constant from 0 to $FFFF; out of range is an error.
  std::optional<uint16_t> constant16(std::string_view subject);
  // '<' or '>' in front of an operand: its low or high byte.
  OperandPart operandPart();
  std::optional<int32_t> valueNow(const AsmExpr& e) const;
  SourcePos at(int column) const { return SourcePos{file, line, column}; }

  int depth = 0;  // nesting of brackets and signs inside one expression
};

}  // namespace kvl
