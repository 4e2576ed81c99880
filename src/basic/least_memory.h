#pragma once
// The least memory a parsed line takes on the Atari once it is compiled. The
// parser adds it up while it reads a line, node by node and item by item, to
// refuse, as soon as it can tell, a program whose lines and DATA could never
// fit in memory, before it builds the rest of it: a line of a million items
// is refused after the first few thousand. Every count is a floor: never
// more than the code generator makes, at any optimisation level and with
// --int (`intMode`), where some operators with a constant operand make no
// code at all.

#include <cstdint>

#include "basic/parse_tree.h"

namespace kvl {

// What one expression node makes by itself, its operands not counted: a
// byte that names a variable (its slot or address), the call of a function
// (INT of a whole number makes none with --int), and the operation of an
// operator. With --int, + and - of two constants and * and / with a
// constant operand may be worked out while compiling; so an operator there
// counts only when its operands rule that out.
std::uint32_t leastNodeBytes(const Expr& node, bool intMode);

// The nodes of a whole expression.
std::uint32_t leastExprBytes(const Expr& expr, bool intMode);

// What one item of a list makes besides its expressions: the operation that
// reads into a READ or INPUT variable, the word of an ON target in the
// table of targets, the operations that make room for a DIM variable, the
// operation that puts one value of PUT.
std::uint32_t leastListItemBytes(StmtKind kind);

// What one PRINT item makes besides its expression: the operation that
// prints its value or switches to its channel, and the tab of a ','. A ';'
// makes nothing.
std::uint32_t leastPrintItemBytes(const PrintItem& item);

// The bytes of the code the statement is sure to make, its expressions,
// items and the statements of its body (IF ... THEN) included. A statement
// that only marks a place (REM, DATA, a label, PROC) makes nothing; REPEAT,
// DO and ENDIF make nothing either, but a program that compiles closes
// each with an UNTIL, a LOOP or opens it with an IF, whose code has room
// for one byte of theirs.
std::uint32_t leastCodeBytes(const Stmt& stmt, bool intMode);

// The bytes the line's DATA takes: each item of its DATA (in IF bodies and
// the tails after THEN <line> too)
// as a length byte and at most 254 bytes of text, and the line's
// entry in the table of the lines that carry DATA.
std::uint32_t leastDataBytes(const BasicLine& line);

// The code of the line's statements, its entry in the line map when that
// code is not empty, and its DATA.
std::uint32_t leastBytesOfLine(const BasicLine& line, bool intMode);
// The same for a line whose statements' code has been summed already.
std::uint32_t leastBytesOfLine(const BasicLine& line, std::uint32_t codeBytes);

// The entry in the line map of a line whose code is not empty.
inline constexpr std::uint32_t kLineMapEntryBytes = 2;

}  // namespace kvl
