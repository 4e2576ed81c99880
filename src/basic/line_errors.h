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
// A ',' that ends the variables of INPUT, READ or DIM.
inline constexpr std::string_view kVariableAfterCommaText = " needs a variable after the ','";
// GET and %GET with more variables, or a ',' after the one.
inline constexpr std::string_view kOneVariableText = " reads into one variable only";
// GET and %GET into a string.
inline constexpr std::string_view kGetIntoStringText =
    " reads into a numeric variable, not a string";
// PUT with a channel, and %PUT, with more values.
inline constexpr std::string_view kOneValueText = " puts one value only";
// %PUT and %GET without a channel.
inline constexpr std::string_view kPercentNeedsChannelText = " needs #channel";
// TEXT with a number where its string goes.
inline constexpr std::string_view kTextOfNumberText = "TEXT draws a string, not a number";
// EXIT with a number after it.
inline constexpr std::string_view kExitValueText = "EXIT takes no value";

// Whether the interpreter of `dialect` refuses a line with this error when
// the line is entered (and so keeps it as a line that stops with error 17).
bool interpreterRefusesLine(const Diagnostic& error, Dialect dialect);

}  // namespace kvl
