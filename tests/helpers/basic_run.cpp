// Running BASIC programs end to end in tests.

#include "helpers/basic_run.h"

#include <sstream>
#include <string_view>

#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "support/text.h"

namespace kvl::test {

// Cuts blanks and CRs from the end of each line first, so that a row of blanks counts as empty
// when the last rows are dropped. "A  \n\nB \n  \n" gives "A\n\nB\n": the empty row between stays.
std::string trimScreen(const std::string& screen) {
  std::vector<std::string> lines;
  std::istringstream in(screen);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::string withoutMargin(const std::string& screen) {
  std::string out;
  LineReader lines(screen, LineEnds::Lf);
  for (std::string_view line; lines.next(line);) {
    // Takes two blanks at most, so deeper indentation survives: four blanks before a word become
    // two. A line with fewer than two, such as an emptied row, passes unchanged.
    if (line.starts_with("  ")) line.remove_prefix(2);
    out.append(line) += '\n';
  }
  return out;
}

// Does not look at the status: both paths are set even if the compile failed, so callers check
// compiled.status before reading them. The output names are fixed, so a second compile into the
// same folder uses the same two files.
CompiledWithLabels compileWithLabels(const std::filesystem::path& dir, const std::string& source,
                                     const std::string& name,
                                     const std::vector<std::string>& options) {
  CompiledWithLabels out;
  const std::filesystem::path program = dir / name;
  writeFile(program, source);
  out.xex = dir / "prog.xex";
  out.lab = dir / "prog.lab";
  std::vector<std::string> words = {program.string(), "-o", out.xex.string(), "--lab",
                                    out.lab.string()};
  words.insert(words.end(), options.begin(), options.end());
  out.compiled = runKorvale(words, dir);
  return out;
}

BasicRun runBasic(const std::string& source, const std::string& name,
                  const std::vector<std::string>& options, const std::filesystem::path& dir) {
  // Declared at function level because the source and executable must last until korvale has
  // returned.
  TempDir temp("kvl-basic");
  const std::filesystem::path where = dir.empty() ? temp.path() : dir;
  const std::filesystem::path program = where / name;
  writeFile(program, source);
  BasicRun run;
  const std::filesystem::path xex = where / "prog.xex";
  std::vector<std::string> words = {program.string(), "-o", xex.string(), "--sim",
                                    "--sim-screen", "--sim-limit", "200000000"};
  const std::filesystem::path rom = sharedRom();
  // Without a ROM the program is still run, just without --rom, whereas runBasicForMemory gives
  // up.
  if (!rom.empty()) {
    words.push_back("--rom");
    words.push_back(rom.string());
  }
  words.insert(words.end(), options.begin(), options.end());
  const RunResult result = runKorvale(words, where);
  run.status = result.status;
  // The screen is all of korvale's standard output, so whatever an extra option prints there ends
  // up in it too.
  run.screen = trimScreen(result.out);
  run.err = result.err;
  return run;
}

}  // namespace kvl::test
