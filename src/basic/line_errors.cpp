// Which errors of a line the interpreter's own syntax check makes too, by
// what each interpreter does when such a line is ENTERed.

#include "basic/line_errors.h"

namespace kvl {

namespace {

// The texts of the errors of lines that Turbo-BASIC XL takes and runs, and
// what it does there. Atari BASIC refuses each of these lines as it is
// entered.
constexpr std::string_view kTurboBasicTakes[] = {
    // INPUT A, and READ A, read A alone; DIM A(3), stops with error 9.
    kVariableAfterCommaText,
    // GET #1,A,B reads a byte into each variable, %GET six bytes; a ','
    // after the last one changes nothing.
    kOneVariableText,
    // GET #1,A$ writes over memory.
    kGetIntoStringText,
    // PUT #1,1,2 and %PUT #1,1,2 put each value.
    kOneValueText,
    // %PUT 1 writes to the screen, %GET A reads from the keyboard.
    kPercentNeedsChannelText,
    // TEXT 1,2,3 draws the number as STR$ writes it.
    kTextOfNumberText,
    // EXIT X leaves the loop, whatever X is.
    kExitValueText,
};

// The errors of lines the interpreter takes and runs: the compiler reads
// them its own way or does not compile them.
bool interpreterTakesLine(std::string_view text, Dialect dialect) {
  // Turbo-BASIC XL computes a NOT behind an operator, losing what stood
  // before it (--quirks compiles that).
  if (text.starts_with(kNotBehindOperatorText)) return true;
  // Both take USR with more than its nine values; empty brackets they refuse.
  if (text.starts_with("USR takes ") && !text.ends_with(", not 0")) return true;
  if (dialect != Dialect::TurboBasic) return false;
  for (const std::string_view taken : kTurboBasicTakes)
    if (text.find(taken) != std::string_view::npos) return true;
  return false;
}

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
bool codeRefusesLine(int code, std::string_view text) {
  switch (code) {
    case 5:
    case 7:
    case 8:
    case 11:
    case 17:
    case 40:
    case 41:
    case 42:
    case 43:
    case 49: return true;
    case 9: return text.find(kDimensionedTwiceText) == std::string_view::npos;
    default: return false;
  }
}

}  // namespace

// Of the codes that refuse a line, the texts of lines the interpreter takes
// all the same.
bool interpreterRefusesLine(const Diagnostic& error, Dialect dialect) {
  const std::string_view text = error.message;
  return codeRefusesLine(error.code, text) && !interpreterTakesLine(text, dialect);
}

}  // namespace kvl
