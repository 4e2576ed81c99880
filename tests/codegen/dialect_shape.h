#pragma once
// A program whose screen was watched in the interpreters, as cases of each
// dialect: Atari BASIC and Turbo-BASIC XL (unless it is Turbo-BASIC XL's
// alone), and --int when asked. Tables of such shapes are shared by the
// simulator's tests and the runs in atari800.

#include <deque>
#include <string>
#include <vector>

#include "codegen/screen_case.h"

namespace kvl::test {

// Ends a program: where TRAP went, the error and its line.
inline const char* const kTrappedError =
    "PRINT \"ERROR \";PEEK(195);\" AT \";PEEK(186)+256*PEEK(187):PRINT \"DONE\"\n";
// The same without DONE, for a program that shows more after it.
inline const char* const kTrappedErrorOnly =
    "PRINT \"ERROR \";PEEK(195);\" AT \";PEEK(186)+256*PEEK(187)";

struct DialectShape {
  const char* name;
  std::string source;
  const char* screen;
  std::vector<std::string> options = {};
  bool withInt = false;               // also compiled with --int
  bool turboOnly = false;             // Turbo-BASIC XL only
  const char* turboScreen = nullptr;  // Turbo-BASIC XL's, where it is another
};

// Every shape as a screen case of each dialect (and of --int), named after
// the shape and the dialect.
inline std::vector<ScreenCase> dialectScreenCases(const std::vector<DialectShape>& shapes) {
  static std::deque<std::string> names;  // (the cases point into it)
  std::vector<ScreenCase> cases;
  auto add = [&cases](const DialectShape& shape, const char* suffix, const char* screen,
                      const char* file, std::vector<std::string> options) {
    names.push_back(std::string(shape.name) + suffix);
    cases.push_back({names.back().c_str(), shape.source, screen, file, std::move(options)});
  };
  for (const DialectShape& shape : shapes) {
    const char* turboScreen = shape.turboScreen ? shape.turboScreen : shape.screen;
    if (!shape.turboOnly) add(shape, ", Atari BASIC", shape.screen, "prog.abas", shape.options);
    add(shape, ", Turbo-BASIC XL", turboScreen, "prog.tbas", shape.options);
    if (shape.withInt) {
      std::vector<std::string> options = shape.options;
      options.push_back("--int");
      add(shape, ", --int", shape.screen, "prog.abas", options);
    }
  }
  return cases;
}

}  // namespace kvl::test
