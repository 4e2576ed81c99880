#pragma once
// What the interpreter makes of a line, told by the reports of its errors.
// The interpreter checks each line as it is entered; a line it refuses is
// kept as it was written and stops the program with error 17 when it runs.
// Every report says what the interpreter does with its line (its LineFate,
// given where the error is found); the verdict of the line follows from
// those alone, never from the texts.

#include <span>
#include <string_view>

#include "support/diagnostics.h"

namespace kvl {

// The texts that several report sites share.
// A ',' that ends the variables of INPUT, READ or DIM.
inline constexpr std::string_view kVariableAfterCommaText = " needs a variable after the ','";

// The first of the reports whose line the interpreter refuses as it is
// entered (fate Refused); null when there is none.
const Diagnostic* firstRefusal(std::span<const Diagnostic> reports);

// Whether a line with these reports is the interpreter's error line, which
// --quirks keeps as a line that stops with error 17: a part of it is one
// the interpreter refuses (a report of fate Refused, or `refusedUnreported`,
// a form it refuses that nothing reported), whatever else the line holds,
// unless an error of it has nothing to do with the interpreter (the
// compiler's own options and limits): that line is reported as it is.
bool isInterpretersErrorLine(std::span<const Diagnostic> reports, bool refusedUnreported = false);

}  // namespace kvl
