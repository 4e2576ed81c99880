// Which errors of a line the interpreter's own syntax check makes too, by
// what each interpreter does when such a line is ENTERed.

#include "basic/line_errors.h"

namespace kvl {

namespace {

// The errors 17 of lines the interpreter takes and runs: the compiler reads
// them its own way or does not compile them.
bool interpreterRunsSyntaxError(std::string_view text, Dialect dialect) {
  // Turbo-BASIC XL reads a function's name without brackets as a variable
  // (A=SIN is A=SIN, a variable of that name); Atari BASIC refuses it.
  if (dialect == Dialect::TurboBasic && text.ends_with(kNeedsBracketsText)) return true;
  // Turbo-BASIC XL computes a NOT behind an operator, losing what stood
  // before it (--quirks compiles that).
  if (text.starts_with(kNotBehindOperatorText)) return true;
  // Both take USR with more than its nine values; empty brackets they refuse.
  return text.starts_with("USR takes ") && !text.ends_with(", not 0");
}

}  // namespace

// By code, what a line with that error is to the interpreter:
// - refused as it is entered, and kept: a broken statement or expression
//   (17, 40, 41, 43, a character no statement takes, 49), a string where a
//   number goes or the other way round (42), INPUT with nothing to read
//   into (8), a third subscript or a DIM of a number or of a string with
//   two sizes (9, 5), a number past the floating point range (11) and
//   Turbo-BASIC XL's hexadecimal number past $FFFF (7);
// - taken and run: a second DIM of a name (error 9 when it runs), jumps to
//   lines that do not exist or are no line numbers (12, 44: they fail when
//   they are reached), and what the compiler does not compile (99);
// - never a line: a line too long or nested too deeply (14; Turbo-BASIC
//   XL's ENTER stops there), a line number past 32767 (44), too many
//   variables (4) and a program too large (227);
// - the compiler's own: the options (44 with --no-line-numbers, 219 with
//   --strict).
bool interpreterRefusesLine(const Diagnostic& error, Dialect dialect) {
  const std::string_view text = error.message;
  switch (error.code) {
    case 5:
    case 7:
    case 8:
    case 11:
    case 40:
    case 41:
    case 42:
    case 43:
    case 49: return true;
    case 9: return text.find(kDimensionedTwiceText) == std::string_view::npos;
    case 17: return !interpreterRunsSyntaxError(text, dialect);
    default: return false;
  }
}

}  // namespace kvl
