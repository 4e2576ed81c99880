#pragma once
// Running BASIC programs end to end in tests: the program written to a file,
// compiled by korvale and run in the built-in simulator with the OS ROM of
// ../shared (whose floating-point package the runtime calls), the screen it
// leaves read back.

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/run_program.h"
#include "helpers/shared_files.h"  // the OS ROM the runs need

namespace kvl::test {

struct BasicRun {
  int status = -1;               // korvale's exit status
  std::string screen;            // the GRAPHICS 0 screen, trailing blanks and empty rows cut
  std::string err;               // korvale's standard error
};

// Compiles `source` (LF line ends) as `name` (its extension chooses the
// dialect: .abas Atari BASIC, .tbas Turbo-BASIC XL) with the extra options,
// runs it with --sim --sim-screen and returns what it left. The files go
// into a temporary directory, or into `dir` when one is given (the
// executable is then dir/prog.xex).
BasicRun runBasic(const std::string& source, const std::string& name = "prog.tbas",
                  const std::vector<std::string>& options = {},
                  const std::filesystem::path& dir = {});

// A program compiled into `dir` with its label file, for a run that looks
// at the memory it leaves: the source written as `name`, then prog.xex and
// prog.lab beside it.
struct CompiledWithLabels {
  RunResult compiled;  // korvale's run
  std::filesystem::path xex;
  std::filesystem::path lab;
};
CompiledWithLabels compileWithLabels(const std::filesystem::path& dir, const std::string& source,
                                     const std::string& name,
                                     const std::vector<std::string>& options);

// The screen text with every line's trailing blanks removed and the empty
// lines at the end dropped.
std::string trimScreen(const std::string& screen);

// The lines of a screen, each without the two blanks of the left margin.
std::string withoutMargin(const std::string& screen);

}  // namespace kvl::test
