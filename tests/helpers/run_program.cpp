#include "helpers/run_program.h"

#include <sstream>

namespace kvl::test {

namespace fs = std::filesystem;

std::vector<std::string> RunResult::errLines() const {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool RunResult::hasLine(const std::string& line) const {
  for (const std::string& l : errLines())
    if (l == line) return true;
  return false;
}

RunResult runKorvale(const std::vector<std::string>& words, const fs::path& workDir,
                     const fs::path& stdoutTo) {
  std::vector<std::string> args{KVL_BINARY};
  args.insert(args.end(), words.begin(), words.end());
  return runProgram(args, workDir, stdoutTo);
}

}  // namespace kvl::test
