/*
 * Runs the parser over a program text held in memory and turns the resulting tree into strings
 * that a test can compare whole. Making a ParseRun does the entire parse: its constructor connects
 * source file, diagnostics and parser, so a test picks its ParseSettings beforehand and only reads
 * fields afterwards. For the tree, dumpLine goes through dumpStmt, which calls itself for nested
 * statements and dump for expressions. A missing expression is written as text, so a tree left
 * incomplete by a syntax error can still be printed.
 */
#pragma once
// Test support for the parser tests: parses a program held in a string and
// keeps every printed diagnostic line, and writes expressions and statements
// as short texts for comparison.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "basic/atari_float.h"
#include "basic/keywords.h"
#include "basic/parser.h"
#include "support/diagnostics.h"
#include "support/source_file.h"

namespace kvl::test {

struct ParseSettings {
  Dialect dialect = Dialect::AtariBasic;
  bool quirks = false;
  bool strict = false;
  bool werror = false;
  bool noLineNumbers = false;
  int extensions = 0;
  // Handed on to Diagnostics. With 2, a program with an error in each of three lines ends as
  // aborted with two errors counted.
  int maxErrors = 0;
};

// The settings of a plain parse in each dialect.
inline ParseSettings atari() { return ParseSettings{}; }
inline ParseSettings turbo() {
  ParseSettings s;
  s.dialect = Dialect::TurboBasic;
  return s;
}

// One parse of a program text (lines separated by '\n'), file "prog.bas".
struct ParseRun {
  // Diagnostics is given the address of this vector, the parser a raw pointer into it, and the
  // sink captures `this`, so a ParseRun must stay where it was built and not be moved. The order
  // of the members matters too: they are destroyed from last to first, so the parser goes before
  // the diagnostics and both before the files.
  std::vector<std::unique_ptr<SourceFile>> files;
  std::vector<std::string> printed;
  std::unique_ptr<Diagnostics> diagnostics;
  std::unique_ptr<Parser> parser;
  Program program;
  // Set when parseProgram throws CompilationAborted. The assignment to `program` has then not
  // happened, so it is still empty, while `printed` keeps what was reported up to there.
  bool aborted = false;

  explicit ParseRun(const std::string& text, ParseSettings settings = {}) {
    auto file = std::make_unique<SourceFile>();
    file->number = 1;
    file->path = "prog.bas";
    file->name = "prog.bas";
    std::string line;
    // getline drops the '\n' and adds no line for one at the very end: "10 GOTO 30\n30\n" gives
    // two lines. Blank lines in between are kept, so the line numbers in messages match the text.
    std::istringstream in(text);
    while (std::getline(in, line)) file->lines.push_back(line);
    // `file` is null after the move, hence files[0] below. The SourceFile itself stays at its
    // address on the heap.
    files.push_back(std::move(file));
    diagnostics = std::make_unique<Diagnostics>(&files);
    // Set before the parser is made, so that a message given during its construction is caught as
    // well.
    diagnostics->sink = [this](const std::string& s) { printed.push_back(s); };
    diagnostics->maxErrors = settings.maxErrors;
    diagnostics->warningsAsErrors = settings.werror;
    parser = std::make_unique<Parser>(files[0].get(), diagnostics.get(), settings.dialect,
                                      settings.extensions, settings.noLineNumbers, nullptr, nullptr);
    // These two are fields and not constructor arguments, so they have to be set before
    // parseProgram runs.
    parser->quirks = settings.quirks;
    parser->strict = settings.strict;
    try {
      program = parser->parseProgram();
    } catch (const CompilationAborted&) {
      aborted = true;
    }
  }

  // Puts '\n' after each line, the last included: expected texts end in '\n', and a parse without
  // messages gives "".
  std::string messages() const {
    std::string all;
    for (const auto& s : printed) all += s + "\n";
    return all;
  }
};

inline std::string keywordText(KeywordCode code) {
  const Keyword* k = keywordByCode(static_cast<unsigned>(code));
  return k ? std::string(k->name) : "?";
}

// The table is indexed by the number of the symbol, so it must keep the order of TokenSymbol. A
// new symbol needs its text at its own place and the bound 19 raised with it.
inline std::string symbolText(TokenSymbol s) {
  static const char* const names[] = {"+", "-", "*", "/", "^", "=", "<>", "<", ">", "<=",
                                      ">=", "&", "!", "(", ")", ",", ";", ":", "#"};
  const auto i = static_cast<unsigned>(s);
  return i < 19 ? names[i] : "?";
}

// Number: its value; string: in double quotes; variable: the name with its
// subscripts; unary and binary operators in brackets; a function with its
// arguments in brackets. Null is "null".
inline std::string dump(const Expr* e) {
  if (e == nullptr) return "null";
  switch (e->kind) {
    // Written from the value, not from numberText, so two spellings of the same number compare
    // equal.
    case ExprKind::Number: return formatAtariFloat(e->value);
    case ExprKind::String: return "\"" + e->text + "\"";
    case ExprKind::Variable: {
      std::string s = e->text;
      // Without subscripts the name stands alone, whereas a function keeps its brackets even when
      // it has no arguments, as in "USR()".
      if (!e->args.empty()) {
        s += "(";
        for (std::size_t i = 0; i < e->args.size(); ++i) s += (i ? "," : "") + dump(e->args[i].get());
        s += ")";
      }
      return s;
    }
    case ExprKind::Unary:
      // wordOperator decides which field names the operator: `keyword` for words such as NOT, with
      // a blank after it, else `symbol`. So "(NOT B)" but "(-X)".
      return "(" + (e->wordOperator ? keywordText(e->keyword) + " " : symbolText(e->symbol)) +
             dump(e->left.get()) + ")";
    case ExprKind::Binary:
      return "(" + dump(e->left.get()) + " " +
             (e->wordOperator ? keywordText(e->keyword) : symbolText(e->symbol)) + " " +
             dump(e->right.get()) + ")";
    case ExprKind::Function: {
      std::string s = keywordText(e->keyword) + "(";
      for (std::size_t i = 0; i < e->args.size(); ++i) s += (i ? "," : "") + dump(e->args[i].get());
      return s + ")";
    }
  }
  return "?";
}

inline std::string dump(const ExprPtr& e) { return dump(e.get()); }

// The name of every statement kind, by its number.
inline const char* kindName(StmtKind kind) {
  // Indexed by the number of the kind. The assertion below catches a missing or surplus name but
  // not two in the wrong order, so a new kind's name must go in at the place it has in StmtKind.
  static const char* const names[] = {
      "REM",      "PRINT",    "LET",        "DIM",      "POKE",     "INPUT",    "READ",
      "DATA",     "RESTORE",  "DEG",        "RAD",      "TRAP",     "ON",       "REPEAT",
      "UNTIL",    "WHILE",    "WEND",       "DO",       "LOOP",     "EXIT",     "BLOCKIF",
      "ELSE",     "ENDIF",    "LABEL",      "GO#",      "PROC",     "ENDPROC",  "EXEC",
      "CLR",      "RUN",      "BYE",        "OPEN",     "CLOSE",    "GET",      "PUT",
      "XIO",      "STATUS",   "NOTE",       "POINT",    "BGET",     "BPUT",     "DPOKE",
      "MOVE",     "-MOVE",    "PAUSE",      "TIME$=",   "ERRORLINE", "CLS",     "%PUT",
      "%GET",     "DIR",      "DELETE",     "RENAME",   "LOCK",     "UNLOCK",   "BLOAD",
      "BRUN",     "EDITOR",   "TRACE",      "*F",       "*B",       "GRAPHICS", "COLOR",
      "PLOT",     "DRAWTO",   "POSITION",   "LOCATE",   "SETCOLOR", "SOUND",    "DSOUND",
      "FCOLOR",   "FILLTO",   "CIRCLE",     "PAINT",    "TEXT",     "XPOKE",    "XDPOKE",
      "XMOVE",    "XFILL",    "XPUT",       "XBGET",    "XBPUT",    "XBANK",    "XANTIC",
      "XPRINT",   "XUNPACK",  "PMGRAPHICS", "PMCREATE", "PMSHAPE",  "PMCLEAR",  "PMMOVE",
      "PMHPOS",   "PMVPOS",   "PMWIDTH",    "PMCOLOR",  "PMPRIORITY", "HITCLR", "PMWAIT",
      "GOTO",     "GOSUB",    "RETURN",     "IF",       "FOR",      "NEXT",     "POP",
      "END",      "STOP"};
  constexpr auto kKinds = static_cast<std::size_t>(StmtKind::KindCount);
  static_assert(sizeof names / sizeof names[0] == kKinds);
  const auto i = static_cast<std::size_t>(kind);
  return i < kKinds ? names[i] : "?";
}

inline std::string dumpList(const std::vector<ExprPtr>& list) {
  std::string s = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) s += ",";
    s += dump(list[i]);
  }
  return s + "]";
}

// A statement as its kind's name followed by every field that differs from
// its default, in the order of the fields:
//   text="..." code=NAME #=channel items=[x; y, _, #ch;] target=.. value=..
//   dim=[A(10) S$(5)] vars=[..] data=[a|b] prompt=.. ; jump=.. line=N
//   lines=[..] targets=[..] gosub exec go# on label if=.. {body} tail={..} addr=..
//   name=.. names=[..] values=[..] var=I start=.. limit=.. step=..
// Variable names come from `vars` when given, else their index.
inline std::string dumpStmt(const Stmt& st, const std::vector<VariableInfo>* vars = nullptr) {
  // Falls back to the index, as in "v3", when there is no table or the index lies outside it. The
  // '$' is added from the variable's kind.
  auto varName = [&](std::int32_t index) {
    if (vars && index >= 0 && static_cast<std::size_t>(index) < vars->size()) {
      const VariableInfo& v = (*vars)[static_cast<std::size_t>(index)];
      return v.name + (v.kind == VariableKind::String ? "$" : "");
    }
    return "v" + std::to_string(index);
  };
  std::string s = kindName(st.kind);
  if (!st.text.empty()) s += " text=\"" + st.text + "\"";
  // Rem is the value taken as unset, so a statement whose code really is Rem shows no code either.
  if (st.code != KeywordCode::Rem) s += " code=" + keywordText(st.code);
  if (st.channel) s += " #=" + dump(st.channel);
  if (!st.printItems.empty()) {
    s += " items=[";
    for (std::size_t i = 0; i < st.printItems.size(); ++i) {
      const PrintItem& item = st.printItems[i];
      // A channel goes before an expression, and "_" marks an item that has neither, such as a
      // lone ','. Separator 0 adds nothing: PRINT A B;C, gives items=[A B; C,].
      s += (i ? " " : "") + (item.channel ? "#" + dump(item.channel)
                             : item.expr  ? dump(item.expr)
                                          : std::string("_"));
      if (item.separator == 1) s += ";";
      if (item.separator == 2) s += ",";
    }
    s += "]";
  }
  if (st.target) s += " target=" + dump(st.target);
  if (st.value) s += " value=" + dump(st.value);
  if (!st.dimItems.empty()) {
    s += " dim=[";
    for (std::size_t i = 0; i < st.dimItems.size(); ++i) {
      const DimItem& d = st.dimItems[i];
      // The first size is written even when it is missing, as "A(null)"; the second only when
      // there is one.
      s += (i ? " " : "") + varName(d.varIndex) + "(" + dump(d.size1);
      if (d.size2) s += "," + dump(d.size2);
      s += ")";
    }
    s += "]";
  }
  if (!st.variables.empty()) s += " vars=" + dumpList(st.variables);
  if (!st.dataItems.empty()) {
    s += " data=[";
    // An empty item still shows by its '|': the items 1, 2 and an empty one give data=[1|2|].
    for (std::size_t i = 0; i < st.dataItems.size(); ++i) s += (i ? "|" : "") + st.dataItems[i];
    s += "]";
  }
  if (st.prompt) s += " prompt=" + dump(st.prompt);
  if (st.promptSemicolon) s += " ;";
  if (st.jumpTarget) s += " jump=" + dump(st.jumpTarget);
  if (st.lineIsConstant || st.line != 0) {
    s += " line=" + std::to_string(st.line) + (st.lineIsConstant ? "" : "?");
  }
  if (!st.onLines.empty()) {
    s += " lines=[";
    for (std::size_t i = 0; i < st.onLines.size(); ++i) {
      s += (i ? "," : "") + std::to_string(st.onLines[i]);
    }
    s += "]";
  }
  if (!st.onTargets.empty()) s += " targets=" + dumpList(st.onTargets);
  if (st.onGosub) s += " gosub";
  if (st.onExec) s += " exec";
  if (st.onGoLabel) s += " go#";
  if (st.switchOn) s += " on";
  if (st.labelForm) s += " label";
  if (st.condition) s += " if=" + dump(st.condition);
  // Appends to `s` directly and passes `vars` on, so nested statements name their variables in the
  // same way. A null statement is written as "null".
  auto list = [&](const std::vector<StmtPtr>& statements) {
    s += "{";
    for (std::size_t i = 0; i < statements.size(); ++i) {
      s +=
          (i ? " : " : "") + (statements[i] ? dumpStmt(*statements[i], vars) : std::string("null"));
    }
    s += "}";
  };
  if (!st.body.empty()) {
    s += " ";
    list(st.body);
  }
  if (!st.tail.empty()) {
    s += " tail=";
    list(st.tail);
  }
  if (st.address) s += " addr=" + dump(st.address);
  if (!st.name.empty()) s += " name=" + st.name;
  if (!st.names.empty()) {
    s += " names=[";
    for (std::size_t i = 0; i < st.names.size(); ++i) s += (i ? "," : "") + st.names[i];
    s += "]";
  }
  if (!st.values.empty()) s += " values=" + dumpList(st.values);
  // Index 0 is the program's first variable, so only a negative index means that there is none.
  if (st.loopVariable >= 0) s += " var=" + varName(st.loopVariable);
  if (st.forStart) s += " start=" + dump(st.forStart);
  if (st.forLimit) s += " limit=" + dump(st.forLimit);
  if (st.forStep) s += " step=" + dump(st.forStep);
  return s;
}

// The statements of a line, separated by " : ".
inline std::string dumpLine(const BasicLine& line, const std::vector<VariableInfo>* vars = nullptr) {
  std::string s;
  for (std::size_t i = 0; i < line.statements.size(); ++i) {
    // The statements of the line itself are dereferenced unchecked and must not be null, unlike
    // those in a body or tail.
    s += (i ? " : " : "") + dumpStmt(*line.statements[i], vars);
  }
  return s;
}

}  // namespace kvl::test
