#pragma once
// The one reporter of a compilation: every problem found anywhere is reported
// here, counted, kept, printed through a sink and, for fatal errors or when the
// error limit is reached, ends the compilation by throwing CompilationAborted.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvl {

// A place in a source text: file number (from 1), line and column (from 1,
// counting bytes); 0 where unknown.
struct SourcePos {
  int file = 0;
  int line = 0;
  int column = 0;
  bool operator==(const SourcePos&) const = default;
};

enum Severity : int { Note = 0, Warning = 1, Error = 2, FatalError = 3 };

// What the interpreter does with a line that holds the problem reported. The
// place that finds the problem knows; --quirks decides by it what becomes of
// the line, and the note after the errors whether --quirks compiles the
// program as the interpreter runs it.
enum class LineFate : std::uint8_t {
  // Nothing the interpreter does: the compiler's own options and limits, a
  // line the interpreter cannot hold at all (too long, too many variables).
  Unrelated = 0,
  // The interpreter refuses the line as it is entered and keeps it as it was
  // written: the line stops the program with error 17 where it runs.
  Refused,
  // The interpreter takes the line and runs it, failing (if at all) where
  // the place is reached; --quirks compiles what it does.
  RunsAsQuirk,
  // The interpreter takes the line and runs it; the compiler does not
  // compile what it does there, with --quirks neither.
  NotCompiled,
};

struct Diagnostic {
  Severity severity = Error;
  int code = 0;
  SourcePos where;
  std::string message;
  LineFate fate = LineFate::Unrelated;
};

// Thrown after a fatal error or when the error count reaches the limit; it
// carries nothing, the cause has already been printed and recorded.
struct CompilationAborted {};

struct SourceFile;

using DiagnosticSink = std::function<void(const std::string&)>;

// Writes the line and one line feed to standard error.
void printToStderr(const std::string& line);

// The line of an error that belongs to no source (the command line, a run,
// a failure of the machine): "Korvale: error KVL001: TEXT" for code 1, as
// Diagnostics prints it, without a line feed.
std::string programErrorLine(int code, const std::string& text);

// The standard text of a code; "error" for a code not in the table.
std::string diagnosticDescription(int code);

class Diagnostics {
 public:
  explicit Diagnostics(const std::vector<std::unique_ptr<SourceFile>>* sources = nullptr);

  // Every error names what the interpreter does with its line: `report`
  // takes the fate, and each of the error calls below stands for one.
  void report(Severity severity, int code, const SourcePos& where, std::string text, LineFate fate);
  // An error of the compiler's own, nothing the interpreter does: its
  // options, files and limits, the assembler, a line the interpreter cannot
  // hold at all.
  void unrelatedError(int code, SourcePos where, std::string text = {});
  void warning(int code, SourcePos where, std::string text = {});
  void note(SourcePos where, std::string text);
  // An error that --quirks reports as warning 230 instead, since the
  // interpreter runs the program (failing, if at all, where the place is
  // reached); also counted in quirkErrors.
  void quirkError(int code, SourcePos where, std::string text = {});
  // An error in a line the interpreter refuses as it is entered: --quirks
  // keeps the line as one that stops with error 17; counted in quirkErrors.
  void refusal(int code, SourcePos where, std::string text = {});
  // An error in a line the interpreter takes and runs, where the compiler
  // does not compile what it does.
  void notCompiled(int code, SourcePos where, std::string text = {});

  std::string format(const Diagnostic& d) const;
  void emit(const Diagnostic& d) const;

  const std::vector<std::unique_ptr<SourceFile>>* sources = nullptr;
  DiagnosticSink sink = printToStderr;
  int maxErrors = 0;
  bool warningsAsErrors = false;
  int errors = 0;
  int warnings = 0;
  // The errors --quirks takes: those of lines the interpreter refuses as
  // they are entered, and those it runs (LineFate Refused and RunsAsQuirk).
  int quirkErrors = 0;
  std::vector<Diagnostic> all;
  bool deferring = false;
  std::vector<Diagnostic> deferred;

 private:
  const SourceFile* fileAt(int number) const;
};

}  // namespace kvl
