// The parser's walk over the program: lines, statement lists, recovery,
// deferral of a line's messages with --quirks, REM @FLOAT, and the checks
// that need the whole program.

#include "basic/parser.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "basic/least_memory.h"
#include "basic/line_errors.h"
#include "basic/line_targets.h"
#include "support/atari_memory.h"
#include "support/text.h"

namespace kvl {

namespace {

// The blanks include the ATASCII tab ($7F) that a tab in a text file has
// become by the time the REM's text reaches the parser.
std::string_view trimBlanksAndTabs(std::string_view text) {
  while (!text.empty() && isBasicBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBasicBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Ends the deferral of --quirks however the parse is left (a fatal error, the
// error limit), so that later steps of the compilation report as usual.
struct DeferralGuard {
  Diagnostics* diagnostics;
  ~DeferralGuard() {
    if (diagnostics != nullptr) {
      diagnostics->deferring = false;
      diagnostics->deferred.clear();
    }
  }
};

// A DATA item that is the text of a number followed by at least one blank.
bool isNumberWithTrailingBlank(const std::string& item) {
  std::size_t e = item.size();
  while (e > 0 && item[e - 1] == ' ') --e;
  if (e == 0 || e == item.size()) return false;  // empty, all blanks, or no blank after
  std::size_t i = 0;
  while (i < e && item[i] == ' ') ++i;
  if (i < e && (item[i] == '+' || item[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < e && isDigit(item[i])) ++i, ++digits;
  if (i < e && item[i] == '.') {
    ++i;
    while (i < e && isDigit(item[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i == e) return true;
  if (item[i] != 'E') return false;
  ++i;
  if (i < e && (item[i] == '+' || item[i] == '-')) ++i;
  std::size_t expDigits = 0;
  while (i < e && isDigit(item[i])) ++i, ++expDigits;
  return expDigits > 0 && i == e;
}

// Every DATA, in the tail after THEN <line> too, where READ finds it; and
// whether a READ that can run reads a number.
void gatherDataAndReads(const std::vector<StmtPtr>& statements, std::vector<const Stmt*>& data,
                        bool& readsNumber) {
  forEachStatementInLineOrder(statements, [&](const Stmt& stmt) {
    if (stmt.kind == StmtKind::Data) data.push_back(&stmt);
  });
  forEachLiveStatement(statements, [&](const Stmt& stmt) {
    if (stmt.kind != StmtKind::Read) return;
    for (const auto& v : stmt.variables)
      if (v && !v->isString) readsNumber = true;
  });
}

}  // namespace

NestingGuard::NestingGuard(Parser& parser, SourcePos pos) : parser_(parser) {
  if (++parser_.nestingDepth > kMaxNestingDepth) {
    ok = false;
    parser_.diagnostics->unrelatedError(
        14, pos,
        "nested too deeply: at most " + std::to_string(kMaxNestingDepth) +
            " levels of brackets, signs, NOT and IF ... THEN IF in a line");
    // Nothing more of this line can be read sensibly; every open level sees
    // the end of the line and closes without further messages.
    parser_.skipLine();
  }
}

Parser::Parser(const SourceFile* mainFile, Diagnostics* diagnostics_, Dialect dialect_, int extensions,
               bool noLineNumbers_, const Charmap* charmap, const std::vector<LineRef>* lines)
    : diagnostics(diagnostics_),
      dialect(dialect_),
      noLineNumbers(noLineNumbers_),
      lexer(mainFile, diagnostics_, dialect_, extensions, noLineNumbers_, charmap, lines) {
  variableTable.limit = dialect_ == Dialect::TurboBasic ? 256 : 128;
}

const Token& Parser::advance() { return lexer.advance(); }

bool Parser::acceptSymbol(TokenSymbol symbol) {
  if (!lexer.current.isSymbol(symbol)) return false;
  advance();
  return true;
}

void Parser::skipStatement() {
  while (!lexer.current.isEnd() && !lexer.current.isSymbol(TokenSymbol::Colon)) advance();
}

void Parser::skipLine() {
  while (!lexer.current.isEnd()) advance();
}

Program Parser::parseProgram() {
  Program program;
  DeferralGuard guard{quirks ? diagnostics : nullptr};

  // 1. Every line; one kept of every number, the last. A number whose last
  // line holds only the number is taken out.
  while (lexer.current.kind != TokenKind::EndOfProgram) {
    if (lexer.current.kind == TokenKind::EndOfLine) {
      advance();
    } else {
      parseLine(program);
    }
  }
  std::erase_if(program.lines, [this](const BasicLine& line) { return numberTakenOut[line.number]; });
  numberTakenOut = {};

  // 2. What the lexer and the expression parser noted.
  program.usesXmemWords = lexer.usesXmemWords;
  program.usesPmWords = lexer.usesPmWords;
  program.readsNamePointers = readsNamePointers;
  program.readsStatementPointer = readsStatementPointer;
  program.floatDirectives = std::move(floatDirectives);
  floatDirectives.clear();

  // 3. Line order.
  for (std::size_t i = 1; i < parseOrder.size(); ++i) {
    const std::uint32_t n = parseOrder[i].first;
    const std::uint32_t p = parseOrder[i - 1].first;
    if (n > p) continue;
    std::string text = "line " + std::to_string(n);
    text += n == p ? " comes again" : " comes after line " + std::to_string(p);
    text += "; ENTER puts it in its place, the last one of a number counts";
    diagnostics->warning(230, parseOrder[i].second, std::move(text));
  }
  parseOrder = {};

  // 4. Sort; each number stands once already, its last line.
  std::sort(program.lines.begin(), program.lines.end(),
            [](const BasicLine& a, const BasicLine& b) { return a.number < b.number; });

  // 5. Jump targets.
  std::vector<bool> lineExists(32768, false);
  for (const BasicLine& line : program.lines) {
    if (line.number < lineExists.size()) lineExists[line.number] = true;
  }
  for (const BasicLine& line : program.lines) {
    checkJumpTargets(line.statements, lineExists, quirks, diagnostics);
  }

  // 6. The variables.
  program.variables = variableTable.variables;
  // What the DIM and COM statements of the lines kept give them.
  program.dims = collectDimRecords(program);

  // 7. The warnings that look at the whole program.
  warnDataBlanks(program);
  warnStatementWordNames(program);

  // 8. The DATA items, in the order READ meets them: the interpreters' READ
  // goes through every statement of every line, the body of an IF ... THEN
  // and the tail after THEN <line> included, whatever the IF decides.
  for (const BasicLine& line : program.lines) {
    forEachStatementInLineOrder(line.statements, [&program](const Stmt& stmt) {
      if (stmt.kind == StmtKind::Data)
        program.dataItems.insert(program.dataItems.end(), stmt.dataItems.begin(),
                                 stmt.dataItems.end());
    });
  }
  return program;
}

void Parser::parseLine(Program& program) {
  BasicLine line;
  line.pos = lexer.current.pos;

  if (lexer.current.kind != TokenKind::LineNumber) {
    const Token& first = lexer.current;
    if (first.isKeyword(KeywordCode::Rem)) {
      const std::string head = toUpper(trimBlanksAndTabs(first.text));
      if (head.starts_with("@FLOAT")) {
        parseFloatDirective(first.text, first.pos);
      } else if (!head.starts_with("@COMPILE")) {
        diagnostics->warning(230, first.pos,
                             "a REM without a line number is a command to the editor, and does nothing");
      }
    } else {
      diagnostics->unrelatedError(44, first.pos,
                                  dialect == Dialect::TurboBasic
                                      ? "line does not start with a number (--no-line-numbers is "
                                        "for a program written without them)"
                                      : "line does not start with a number");
    }
    skipLine();
    return;
  }

  // A number the interpreter enters no line by: the line is none of the
  // program's, and nothing of it is read.
  if (lexer.current.notEntered) {
    reportLineNotEntered(lexer.current);
    // What its tokens would be reported for (1E999) the interpreter never
    // reads either.
    diagnostics->deferring = true;
    skipLine();
    diagnostics->deferring = false;
    diagnostics->deferred.clear();
    if (lexer.current.kind == TokenKind::EndOfLine) advance();
    return;
  }

  // 2. The number. The lexer holds the messages of the tokens it has read
  // ahead until they become current, so with deferral switched on here every
  // message of this line's tokens lands in this line's deferral.
  line.number = lexer.current.lineNumber;
  weighedNumber = line.number;
  leastLineBytes = 0;
  lexer.advance(false);
  // Nothing after the number: ENTER deletes the line of that number. (In a
  // program written without numbers the lexer numbers only lines that hold
  // something, so an empty line there deletes nothing.)
  const bool takesOut = lexer.current.isEnd();
  if (quirks) diagnostics->deferring = true;
  const std::size_t firstMessage = diagnostics->all.size();
  lexer.releaseMessages();

  // 3. The statements.
  nestingDepth = 0;
  refusedFormInLine = false;
  lineCodeBytes = 0;
  parseStatementList(line);

  // 4.
  for (const auto& stmt : line.statements) {
    if (stmt && stmt->kind != StmtKind::Rem) {
      sawStatement = true;
      break;
    }
  }

  // 5. Lower case in Atari BASIC. The entry is used up, so that a file that
  // is included twice reports its line each time it is read.
  auto lower = lexer.lowerCaseWords.find(
      FileLineKey{static_cast<std::uint32_t>(line.pos.file), static_cast<std::uint32_t>(line.pos.line)});
  if (lower != lexer.lowerCaseWords.end()) {
    diagnostics->refusal(17, lower->second.pos,
                         "Atari BASIC takes no lower case in \"" + lower->second.word + "\"");
    lexer.lowerCaseWords.erase(lower);
  }

  // 6. The deferred messages; without --quirks, what of them --quirks takes.
  if (quirks) {
    finishDeferral(line);
  } else {
    countErrorsQuirksTakes(firstMessage);
  }

  // 7.
  if (lexer.current.kind == TokenKind::EndOfLine) advance();
  weighLine(line);
  line.nodes = std::move(nodes);
  keepLine(program, std::move(line), takesOut);
}

// The interpreter enters no line by the number and runs the others: error
// 44, or with --quirks a warning, and the line is left out as the
// interpreter leaves it out.
void Parser::reportLineNotEntered(const Token& number) {
  const std::string text = "line number must be a whole number in 0..32767";
  if (!quirks) {
    diagnostics->quirkError(44, number.pos, text);
    return;
  }
  diagnostics->warning(
      230, number.pos,
      text + "; the interpreter enters no line " + number.text + ", and it is left out");
}

void Parser::keepLine(Program& program, BasicLine line, bool takesOut) {
  parseOrder.emplace_back(line.number, line.pos);
  if (line.number >= numberTakenOut.size()) numberTakenOut.resize(line.number + 1, false);
  numberTakenOut[line.number] = takesOut;
  if (line.number >= placeOfNumber.size()) placeOfNumber.resize(line.number + 1, -1);
  std::int32_t& place = placeOfNumber[line.number];
  if (place >= 0) {
    program.lines[static_cast<std::size_t>(place)] = std::move(line);
    return;
  }
  place = static_cast<std::int32_t>(program.lines.size());
  program.lines.push_back(std::move(line));
}

// Fatal error 227: the program, `bytes` at least so far, cannot fit.
static void refuseProgramSize(Diagnostics* diagnostics, std::uint64_t bytes, SourcePos pos) {
  diagnostics->report(FatalError, 227, pos,
                      "the lines up to here take at least " + std::to_string(bytes) +
                          " bytes of memory for their code and DATA: more than the " +
                          programMemoryText(),
                      LineFate::Unrelated);
}

void Parser::weighLine(const BasicLine& line) {
  if (line.number >= leastBytesByNumber.size()) leastBytesByNumber.resize(line.number + 1, 0);
  std::uint32_t& bytes = leastBytesByNumber[line.number];
  leastProgramBytes -= bytes;
  bytes = leastBytesOfLine(line, lineCodeBytes);
  leastProgramBytes += bytes;
  leastLineBytes = 0;
  if (leastProgramBytes > kMaxProgramBytes)
    refuseProgramSize(diagnostics, leastProgramBytes, line.pos);
}

void Parser::charge(std::uint32_t bytes, SourcePos pos) {
  if (unweighed > 0 || bytes == 0) return;
  leastLineBytes += bytes;
  // The line replaces an earlier line of its number, and has code, so an
  // entry in the line map.
  const std::uint64_t earlier =
      weighedNumber < leastBytesByNumber.size() ? leastBytesByNumber[weighedNumber] : 0;
  const std::uint64_t total = leastProgramBytes - earlier + leastLineBytes + kLineMapEntryBytes;
  if (total > kMaxProgramBytes) refuseProgramSize(diagnostics, total, pos);
}

void Parser::chargeNode(const Expr& node) { charge(leastNodeBytes(node, intMode), node.pos); }

std::uint32_t Parser::settleStatement(const Stmt& stmt, std::uint64_t before) {
  const std::uint32_t least = leastCodeBytes(stmt, intMode);
  if (unweighed > 0) return least;
  const std::uint64_t counted = leastLineBytes - before;
  if (least > counted) charge(static_cast<std::uint32_t>(least - counted), stmt.pos);
  return least;
}

// The interpreter's error line (line_errors.h) becomes one statement that
// stops with error 17, announced by warning 230 with the text of the first
// report the interpreter refuses the line for; any other line has its
// messages reported as they were.
void Parser::finishDeferral(BasicLine& line) {
  diagnostics->deferring = false;
  std::vector<Diagnostic> held;
  held.swap(diagnostics->deferred);

  if (isInterpretersErrorLine(held)) {
    const Diagnostic& refusal = *firstRefusal(held);
    std::string text =
        refusal.message.empty() ? diagnosticDescription(refusal.code) : refusal.message;
    text += "; the interpreter keeps the line and stops with error 17 there";
    const SourcePos where = refusal.where;
    line.statements.clear();
    auto stmt = makeStmt(nodes);
    stmt->kind = StmtKind::ErrorLine;
    stmt->pos = line.pos;
    lineCodeBytes = leastCodeBytes(*stmt, intMode);
    line.statements.push_back(std::move(stmt));
    diagnostics->warning(230, where, std::move(text));
    return;
  }
  for (Diagnostic& d : held) {
    diagnostics->report(d.severity, d.code, d.where, std::move(d.message), d.fate);
  }
}

// The errors of a line that --quirks would keep as the interpreter's error
// line are all ones --quirks takes, those of parts the interpreter runs and
// the compiler does not compile too. Counted so for the note after the
// errors; the errors of the line are those reported from `firstMessage` on.
// Those of the fates --quirks takes anywhere were counted as they were
// reported.
void Parser::countErrorsQuirksTakes(std::size_t firstMessage) {
  const std::span<const Diagnostic> reported(diagnostics->all.begin() + firstMessage,
                                             diagnostics->all.end());
  if (!isInterpretersErrorLine(reported, refusedFormInLine)) return;
  for (const Diagnostic& d : reported) {
    if (d.severity == Severity::Error && d.fate == LineFate::NotCompiled)
      ++diagnostics->quirkErrors;
  }
}

void Parser::parseStatementList(BasicLine& line) { parseStatements(line.statements, true); }

void Parser::parseBody(std::vector<StmtPtr>& body) { parseStatements(body, false); }

// Statements separated by ':' up to the end of the line; only a line's own
// list begins with its first statement (which PROC and labels look at).
// Empty statements compile to nothing; the interpreter refuses them.
void Parser::parseStatements(std::vector<StmtPtr>& list, bool lineStart) {
  firstStatement = lineStart;
  while (!lexer.current.isEnd()) {
    if (lexer.current.isSymbol(TokenSymbol::Colon)) {
      if (lexer.current.isWrittenColon())
        reportRefusedForm(lexer.current.pos, "empty statement: a ':' with no statement before it");
      advance();
      firstStatement = false;
      continue;
    }
    const std::uint64_t before = leastLineBytes;
    readApartFromInterpreter = false;
    auto stmt = parseStatement();
    firstStatement = false;
    if (stmt) {
      const std::uint32_t least = settleStatement(*stmt, before);
      if (lineStart) lineCodeBytes += least;
      // Most lists hold a few statements: room for four at once spares the
      // growth from one to two to four.
      if (list.empty()) list.reserve(4);
      list.push_back(std::move(stmt));
    }
    if (lexer.current.isEnd()) break;
    if (lexer.current.isSymbol(TokenSymbol::Colon)) {
      takeColonAfterStatement();
      continue;
    }
    if (acceptTrailingRem()) continue;
    refuseHere(17, "expected ':' or end of line, found " + describeToken(lexer.current));
    skipLine();
    break;
  }
}

void Parser::takeColonAfterStatement() {
  const bool written = lexer.current.isWrittenColon();
  const SourcePos colon = lexer.current.pos;
  advance();
  if (written && lexer.current.isEnd())
    reportRefusedForm(colon, "empty statement: a ':' that ends the line");
}

void Parser::reportRefusedForm(SourcePos pos, std::string text) {
  refusedFormInLine = true;
  if (strict || quirks)
    diagnostics->report(Warning, 219, pos, std::move(text),
                        quirks ? LineFate::Refused : LineFate::Unrelated);
}

bool Parser::acceptTrailingRem() {
  if (!lexer.current.isKeyword(KeywordCode::Rem)) return false;
  // Both interpreters refuse it after every statement.
  reportRefusedForm(lexer.current.pos, "REM without a ':' in front of it");
  return true;
}

void Parser::parseFloatDirective(const std::string& text, SourcePos pos) {
  const std::string upper = toUpper(text);
  std::string_view rest(upper);
  while (!rest.empty() && isBasicBlank(rest.front())) rest.remove_prefix(1);
  if (!rest.starts_with("@FLOAT")) return;
  rest.remove_prefix(6);
  if (!rest.empty() && !isBasicBlank(rest.front())) return;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view piece = trimBlanksAndTabs(rest.substr(0, comma));
    if (!piece.empty()) floatDirectives.push_back(FloatDirective{std::string(piece), pos, !sawStatement});
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
}

ExprPtr Parser::parseExpression() {
  operatorCount = 0;
  return finishExpression(parseOr());
}

ExprPtr Parser::parseFirstOperand(std::vector<ExprPtr>& list, const std::string& what) {
  PendingOperators kept = std::move(pending);
  pending = PendingOperators{};
  auto operand = parseOr();
  if (pending.active) {
    if (!list.empty() && list.back() && !list.back()->isString) {
      list.back() = replayPending(std::move(list.back()));
    } else {
      diagnostics->notCompiled(99, operand ? operand->pos : lexer.current.pos,
                               "NOT behind an operator in the first " + what +
                                   ": the interpreter works on what stands before it there");
      operand.reset();
    }
    pending = PendingOperators{};
  }
  pending = std::move(kept);
  return operand;
}

// GOTO, GOSUB and ON ... GOTO/GOSUB to a line written as a number that the
// program does not have. (A TRAP to such a line is taken as a TRAP to no
// line, and RESTORE takes the DATA after the line it names.) What follows
// THEN <line> never runs, and what it names is no error.
void checkJumpTargets(const std::vector<StmtPtr>& statements, const std::vector<bool>& lineExists,
                      bool quirks, Diagnostics* diagnostics) {
  auto exists = [&](std::uint32_t n) { return n < lineExists.size() && lineExists[n]; };
  forEachLiveStatement(statements, [&](const Stmt& stmt) {
    forEachLineTarget(stmt, [&](const LineTarget& target) {
      const bool checked = target.use == LineUse::Goto || target.use == LineUse::Gosub;
      if (!checked || !target.line || exists(*target.line)) return;
      std::string text = "line " + std::to_string(*target.line) + " does not exist";
      if (!quirks) {
        diagnostics->quirkError(12, stmt.pos, std::move(text));
      } else if (target.chosen) {
        diagnostics->warning(230, stmt.pos, std::move(text));
      } else {
        diagnostics->warning(230, stmt.pos, text + "; it will fail when the jump is taken");
      }
    });
  });
}

void Parser::warnDataBlanks(const Program& program) {
  std::vector<const Stmt*> data;
  bool readsNumber = false;
  for (const BasicLine& line : program.lines) gatherDataAndReads(line.statements, data, readsNumber);
  if (!readsNumber) return;
  for (const Stmt* stmt : data) {
    for (const std::string& item : stmt->dataItems) {
      if (!isNumberWithTrailingBlank(item)) continue;
      diagnostics->warning(235, stmt->pos,
                           "DATA item \"" + item +
                               "\" has a blank after the number; READ of it as a number is error "
                               "8, in the interpreter too");
    }
  }
}

void Parser::warnStatementWordNames(const Program& program) {
  for (const StatementWordSplit& split : lexer.statementWordSplits) {
    std::string name = split.word;
    if (!name.empty() && name.back() == '$') name.pop_back();
    const bool known = std::any_of(program.variables.begin(), program.variables.end(),
                                   [&](const VariableInfo& v) { return v.name == name; });
    if (!known) continue;
    const Keyword* keyword = keywordByCode(static_cast<unsigned>(split.keyword));
    const std::string word = keyword != nullptr ? std::string(keyword->name) : std::string();
    const std::string rest = word.size() < split.word.size() ? split.word.substr(word.size()) : "";
    diagnostics->warning(236, split.pos,
                         split.word + " is read as " + word + " " + rest +
                             " here, as the interpreter reads it: a statement begins with the "
                             "statement word its text begins with, and " +
                             name + " elsewhere in the program is another variable");
  }
}

}  // namespace kvl
