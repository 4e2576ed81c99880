/*
 * Turns each report into a count, a stored record and a printed line. The short calls such as
 * warning and refusal pick a severity and a fate and go through report, which, unless it defers
 * the problem, appends it to all and passes it to emit; emit sends what format builds to the sink.
 * CompilationAborted is thrown last, so counts, record and output are complete when it is caught.
 * The list of source files is only pointed to and must outlive the object.
 */
#include "support/diagnostics.h"

#include <cstdio>
#include <utility>

#include "support/source_file.h"
#include "support/text.h"

namespace kvl {
namespace {

struct CodeText {
  int code;
  const char* text;
};

// Codes 2 to 30 are the run-time error numbers of the two interpreters; the
// others are the compiler's own.
constexpr CodeText kCodeTexts[] = {
    {2, "memory insufficient"},
    {3, "value error"},
    {4, "too many variables"},
    {5, "string length error"},
    {6, "out of DATA"},
    {7, "number greater than 32767"},
    {8, "INPUT statement error"},
    {9, "array or string DIM error"},
    {11, "floating point overflow or underflow"},
    {12, "line not found"},
    {13, "NEXT without FOR"},
    {14, "line too long"},
    {16, "RETURN without GOSUB"},
    {17, "syntax error"},
    {18, "invalid string character"},
    {20, "device number error"},
    {23, "loop end without its opening statement"},
    {24, "loop is never closed"},
    {25, "ELSE or ENDIF without IF"},
    {26, "PROC/ENDPROC error"},
    {27, "procedure not declared"},
    {28, "label not declared"},
    {29, "nesting too deep"},
    {30, "EXIT outside a loop"},
    {40, "bad expression"},
    {41, "unmatched parentheses"},
    {42, "string and number mixed"},
    {43, "missing THEN"},
    {44, "line number error"},
    {45, "line number used twice"},
    {46, "label defined twice"},
    {47, "procedure defined twice"},
    {48, "missing double quote in string"},
    {49, "unexpected character"},
    {50, "Turbo-BASIC XL statement in an Atari BASIC program"},
    {51, "editor command has no meaning in a compiled program"},
    {52, "division by zero in a constant expression"},
    {53, "constant does not fit and is truncated"},
    {54, "variable is never used"},
    {55, "statement can never be reached"},
    {56, "program in the bank window of XBANK"},
    {57, "INCLUDE error"},
    {99, "not implemented yet"},
    {200, "invalid command line"},
    {201, "cannot open file"},
    {202, "cannot write file"},
    {203, "input file is too large"},
    {206, "invalid source encoding"},
    {207, "too many errors, stopping"},
    {210, "non-ASCII character in text source"},
    {211, "unknown error"},
    {212, "OS ROM with the floating point package not found"},
    {213, "the simulated program did not finish"},
    {219, "the original interpreter does not accept this"},
    {220, "assembler syntax error"},
    {221, "undefined label"},
    {222, "label defined twice"},
    {223, "value out of range"},
    {224, "addressing mode not supported by the instruction"},
    {225, "code overlaps previously generated code"},
    {226, "code without an origin address"},
    {227, "code goes past $FFFF"},
    {229, "the file system on the disk image is damaged"},
    {230, "reproducing a quirk of the original"},
    {231, "REM lines hold data; they are kept in memory"},
    {232, "options in the program (REM @COMPILE)"},
    {233, "a fraction lost before a product (--int)"},
    {234, "a write into the 6502 stack"},
    {235, "a blank after a number in DATA"},
    {236, "a name that begins with a statement word"},
};
// Adding or removing a code means changing this count too, or the build stops here.
static_assert(sizeof(kCodeTexts) / sizeof(kCodeTexts[0]) == 70);

const char* severityWord(Severity s) {
  switch (s) {
    case Note: return "note";
    case Warning: return "warning";
    case FatalError: return "fatal error";
    default: return "error";
  }
}

}  // namespace

void printToStderr(const std::string& line) { writeStderr(line + '\n'); }

std::string diagnosticDescription(int code) {
  // A linear search, so the table needs no order; of two entries with the same code the first
  // would win.
  for (const CodeText& entry : kCodeTexts)
    if (entry.code == code) return entry.text;
  return "error";
}

Diagnostics::Diagnostics(const std::vector<std::unique_ptr<SourceFile>>* sourceList)
    : sources(sourceList) {}

void Diagnostics::report(Severity severity, int code, const SourcePos& where, std::string text,
                         LineFate fate) {
  // A deferred report is kept as it came: not counted or printed, a warning not yet raised to an
  // error, an empty text left empty. A fatal error is not held back, so it throws even while
  // deferring.
  if (deferring && severity != FatalError) {
    deferred.push_back({severity, code, where, std::move(text), fate});
    return;
  }
  // Raised before the counting, so such a warning counts towards maxErrors. One that came through
  // warning() has the fate Unrelated and stays out of quirkErrors.
  if (severity == Warning && warningsAsErrors) severity = Error;
  if (text.empty()) text = diagnosticDescription(code);
  if (severity == Error || severity == FatalError)
    ++errors;
  else if (severity == Warning)
    ++warnings;
  // Counted before the report may end the compilation at --max-errors.
  if (severity == Error && (fate == LineFate::Refused || fate == LineFate::RunsAsQuirk))
    ++quirkErrors;
  all.push_back({severity, code, where, std::move(text), fate});
  emit(all.back());
  if (severity == FatalError) throw CompilationAborted{};
  // A maxErrors of 0 sets no limit. With 3, the third error is printed, then the 207 line, then
  // comes the throw; the 207 entry is not counted, so errors stays at 3.
  if (severity == Error && maxErrors > 0 && errors >= maxErrors) {
    all.push_back({FatalError, 207, SourcePos{}, "too many errors, stopping"});
    emit(all.back());
    throw CompilationAborted{};
  }
}

void Diagnostics::unrelatedError(int code, SourcePos where, std::string text) {
  report(Error, code, where, std::move(text), LineFate::Unrelated);
}

void Diagnostics::warning(int code, SourcePos where, std::string text) {
  report(Warning, code, where, std::move(text), LineFate::Unrelated);
}

void Diagnostics::quirkError(int code, SourcePos where, std::string text) {
  report(Error, code, where, std::move(text), LineFate::RunsAsQuirk);
}

void Diagnostics::refusal(int code, SourcePos where, std::string text) {
  report(Error, code, where, std::move(text), LineFate::Refused);
}

void Diagnostics::notCompiled(int code, SourcePos where, std::string text) {
  report(Error, code, where, std::move(text), LineFate::NotCompiled);
}

void Diagnostics::note(SourcePos where, std::string text) {
  // Code 211 goes into the record but is not printed, since format leaves out the code of a note.
  report(Note, 211, where, std::move(text), LineFate::Unrelated);
}

const SourceFile* Diagnostics::fileAt(int number) const {
  // File numbers start at 1, so file 2 is element 1. Number 0 (unknown), a number past the end or
  // a missing list gives null, which callers must check for.
  if (!sources || number < 1 || static_cast<size_t>(number) > sources->size()) return nullptr;
  return (*sources)[number - 1].get();
}

std::string Diagnostics::format(const Diagnostic& d) const {
  std::string line;
  if (const SourceFile* file = fileAt(d.where.file)) {
    line = file->name;
    if (d.where.line != 0) {
      line += '(' + std::to_string(d.where.line);
      if (d.where.column != 0) line += ',' + std::to_string(d.where.column);
      line += ')';
    }
  } else {
    line = "Korvale";
  }
  line += ": ";
  line += severityWord(d.severity);
  if (d.severity != Note) {
    // Room for any 32-bit int: 4 characters of prefix, up to 11 for the number and the closing
    // zero.
    char code[16];
    std::snprintf(code, sizeof code, " KVL%03d", d.code);
    line += code;
  }
  line += ": ";
  line += d.message;
  return line;
}

std::string programErrorLine(int code, const std::string& text) {
  // A temporary Diagnostics has no sources, so format falls back to the program's name as the
  // place; nothing is counted or sent to a sink.
  return Diagnostics().format({Error, code, SourcePos{}, text});
}

void Diagnostics::emit(const Diagnostic& d) const {
  // An empty sink silences the output only; report still counts and stores.
  if (!sink) return;
  sink(format(d));
  if (d.severity == Note) return;
  // Follow the INCLUDE chain outwards, one note per level. The bound on the
  // walk guards against a chain that loops back on itself.
  const SourceFile* file = fileAt(d.where.file);
  for (size_t steps = 0; file && sources && steps <= sources->size(); ++steps) {
    const SourcePos from = file->includedFrom;
    // File 0 means no INCLUDE brought this file in, so the chain ends here.
    if (from.file == 0) break;
    sink(format({Note, 211, from, "included from here"}));
    if (static_cast<size_t>(from.file) > sources->size()) break;
    file = fileAt(from.file);
  }
}

}  // namespace kvl
