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
#include "basic/source_file.h"
#include "driver/diagnostics.h"

namespace kvl::test {

struct ParseSettings {
  int dialect = 0;  // 0 Atari BASIC, 1 Turbo-BASIC XL
  bool quirks = false;
  bool strict = false;
  bool noLineNumbers = false;
  int extensions = 0;
  int maxErrors = 0;
};

// One parse of a program text (lines separated by '\n'), file "prog.bas".
struct ParseRun {
  std::vector<std::unique_ptr<SourceFile>> files;
  std::vector<std::string> printed;
  std::unique_ptr<Diagnostics> diagnostics;
  std::unique_ptr<Parser> parser;
  Program program;
  bool aborted = false;

  explicit ParseRun(const std::string& text, ParseSettings settings = {}) {
    auto file = std::make_unique<SourceFile>();
    file->number = 1;
    file->path = "prog.bas";
    file->name = "prog.bas";
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) file->lines.push_back(line);
    files.push_back(std::move(file));
    diagnostics = std::make_unique<Diagnostics>(&files);
    diagnostics->sink = [this](const std::string& s) { printed.push_back(s); };
    diagnostics->maxErrors = settings.maxErrors;
    parser = std::make_unique<Parser>(files[0].get(), diagnostics.get(), settings.dialect,
                                      settings.extensions, settings.noLineNumbers, nullptr, nullptr);
    parser->quirks = settings.quirks;
    parser->strict = settings.strict;
    try {
      program = parser->parseProgram();
    } catch (const CompilationAborted&) {
      aborted = true;
    }
  }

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
    case ExprKind::Number: return formatAtariFloat(e->value);
    case ExprKind::String: return "\"" + e->text + "\"";
    case ExprKind::Variable: {
      std::string s = e->text;
      if (!e->args.empty()) {
        s += "(";
        for (std::size_t i = 0; i < e->args.size(); ++i) s += (i ? "," : "") + dump(e->args[i].get());
        s += ")";
      }
      return s;
    }
    case ExprKind::Unary:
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

inline std::string dump(const std::unique_ptr<Expr>& e) { return dump(e.get()); }

}  // namespace kvl::test
