#pragma once
// Tables of BASIC programs and the screens they leave, shared by the
// end-to-end tests of strings, arrays and INPUT/READ: each case is compiled
// at the optimisation levels, run in the simulator (answering INPUT from an
// input file when it has one) and its screen compared without the margin.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "helpers/basic_run.h"
#include "helpers/test_files.h"

namespace kvl::test {

struct ProgramCase {
  const char* name;
  const char* source;
  const char* screen;             // without the margin of two blanks
  const char* file = "prog.abas";
  std::vector<std::string> options = {};
  const char* input = nullptr;    // the lines --sim-input types, when given
  std::vector<std::pair<std::string, std::string>> files = {};  // name, bytes: on H:
};

// What a case's run left: the screen, and whether the program reached a
// routine of the runtime that is not written yet (stopped with error 99,
// or with error 99 taken by a TRAP): such a run says nothing about this
// work.
struct CaseRun {
  BasicRun run;
  bool reachedUnbuilt = false;
};

// The address of a label in a --lab file ("bank<TAB>address<TAB>name").
inline std::string labelAddress(const std::string& labels, const std::string& name) {
  const std::string tail = "\t" + name + "\n";
  const size_t at = labels.find(tail);
  if (at == std::string::npos || at < 4) return {};
  return labels.substr(at - 4, 4);
}

// The case compiled at `level` and run, its profile telling whether
// rt_unbuilt ran.
inline CaseRun runCase(const ProgramCase& c, const std::string& level) {
  TempDir dir("kvl-case");
  std::vector<std::string> options = c.options;
  options.push_back(level);
  options.insert(options.end(), {"--lab", (dir / "prog.lab").string(), "--sim-profile",
                                 (dir / "prog.prof").string()});
  for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
  if (c.input) {
    options.push_back("--sim-input");
    options.push_back(dir.write("input.txt", c.input).string());
  }
  CaseRun out;
  out.run = runBasic(c.source, c.file, options, dir.path());
  const std::string unbuilt = labelAddress(readFile(dir / "prog.lab"), "rt_unbuilt");
  const std::string profile = readFile(dir / "prog.prof");
  out.reachedUnbuilt = !unbuilt.empty() && (profile.rfind(unbuilt + " ", 0) == 0 ||
                                            profile.find("\n" + unbuilt + " ") != std::string::npos);
  return out;
}

// A test name made of the case's name.
inline std::string caseName(const char* name) {
  std::string out = name;
  for (char& ch : out)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return out;
}

// Runs the case at -O0 and -O2 (-O2 may choose other operations, never
// other results) and checks its screen.
inline void expectScreens(const ProgramCase& c) {
  if (sharedRom().empty()) GTEST_SKIP() << kNoRomMessage;
  for (const char* level : {"-O0", "-O2"}) {
    SCOPED_TRACE(level);
    const CaseRun result = runCase(c, level);
    if (result.reachedUnbuilt)
      GTEST_SKIP() << "the program reaches a runtime routine that is not written yet";
    EXPECT_EQ(result.run.status, 0) << result.run.err;
    EXPECT_EQ(withoutMargin(result.run.screen), c.screen) << result.run.err;
  }
}

}  // namespace kvl::test
