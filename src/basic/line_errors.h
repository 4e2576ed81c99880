#pragma once
// Which errors of a line the interpreter's own syntax check makes too. The
// interpreter checks each line as it is entered; a line it refuses is kept
// as it was written and stops the program with error 17 when it runs. With
// --quirks such a line compiles to that; without, its errors are ones that
// --quirks takes.

#include <string_view>

#include "support/diagnostics.h"
#include "support/dialect.h"

namespace kvl {

// The texts that tell errors of one code apart, where the interpreter
// refuses the one and runs the other. The reporters build their messages
// with them.
inline constexpr std::string_view kDimensionedTwiceText = " is DIMensioned twice";
inline constexpr std::string_view kNeedsBracketsText = " needs a value in brackets";
inline constexpr std::string_view kNotBehindOperatorText = "NOT behind an operator: ";

// The texts of errors in lines that Turbo-BASIC XL takes and runs and Atari
// BASIC refuses; the compiler compiles them in neither dialect.
// A function's name without its brackets, or a NOT with nothing after it,
// that Turbo-BASIC XL reads as a variable of that name ("... reads SIN" and
// this).
inline constexpr std::string_view kReadAsVariableText = " here as a variable of that name";

// Whether the interpreter of `dialect` refuses a line with this error when
// the line is entered (and so keeps it as a line that stops with error 17).
bool interpreterRefusesLine(const Diagnostic& error, Dialect dialect);

}  // namespace kvl
