#pragma once
// The least memory a parsed line takes on the Atari once it is compiled. The
// parser adds it up line by line to refuse, as soon as it can tell, a program
// whose lines and DATA could never fit in memory, before it builds the rest of
// it. Every count is a floor: never more than the code generator makes.

#include <cstdint>

#include "basic/parse_tree.h"

namespace kvl {

// The bytes of the operations the statement is sure to make, those of the
// statements in its body (IF ... THEN) included: one for each statement that
// always makes one, one for each item a PRINT prints and for its line end;
// nothing for a statement that may make none.
std::uint32_t leastCodeBytes(const Stmt& stmt);

// The bytes the line's DATA takes: each item of the DATA standing directly in
// the line as a length byte and at most 254 bytes of text, and the line's
// entry in the table of the lines that carry DATA.
std::uint32_t leastDataBytes(const BasicLine& line);

// The code of the line's statements, its entry in the line map when that
// code is not empty, and its DATA.
std::uint32_t leastBytesOfLine(const BasicLine& line);

}  // namespace kvl
