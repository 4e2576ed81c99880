#pragma once
// The variable table: every variable gets an index the first time the parser
// meets it, and the parse tree refers to variables by that index only. A, A$
// and A( are three different variables. The table enforces the interpreters'
// limit on the number of variables (128 Atari BASIC, 256 Turbo-BASIC XL).

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/diagnostics.h"

namespace kvl {

enum class VariableKind : std::uint8_t {
  Number = 0,  // a numeric variable
  String = 1,  // a name ending in '$'
  Array = 2,   // a numeric array: a name directly followed by '('
};

struct VariableInfo {
  std::string name;  // upper case, without the '$' of a string
  VariableKind kind = VariableKind::Number;
  int index = 0;
  SourcePos pos;  // where the variable was first met
  bool assigned = false;
  bool read = false;
  bool dimensioned = false;
  SourcePos dimPos;  // where the last DIM or COM of it names it
};

struct VariableTable {
  std::map<std::pair<std::string, VariableKind>, int> byName;
  std::vector<VariableInfo> variables;
  int limit = 128;
  bool limitReported = false;

  // The index of the variable of that text and kind, added when new; -1 when
  // the table is full (error 4 reported once, at the first one refused).
  int add(const std::string& text, VariableKind kind, SourcePos pos, Diagnostics* diagnostics);
};

}  // namespace kvl
