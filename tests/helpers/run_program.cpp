/*
 * Runs programs to their end on top of StartedProgram and hands back what they left as a
 * RunResult. runKorvale puts the path of the built binary before the words and passes them to
 * runProgram, which starts one program and waits for it at once; runTogether starts a whole list
 * before it waits for the first. CapturedOutput settles where the streams go before the start, and
 * its files are read back after the end.
 */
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

CapturedOutput::CapturedOutput(const fs::path& stdoutTo)
    : outPath(stdoutTo.empty() ? logs / "stdout.txt" : stdoutTo),
      errPath(logs / "stderr.txt"),
      outCaptured(stdoutTo.empty()) {}

void CapturedOutput::readInto(RunResult& result) const {
  if (outCaptured) result.out = readFile(outPath);
  // Appended, so that a message already in result.err stays in front of the program's own.
  result.err += readFile(errPath);
}

RunResult runProgram(const std::vector<std::string>& args, const fs::path& workDir,
                     const fs::path& stdoutTo) {
  return StartedProgram(args, workDir, stdoutTo).wait();
}

std::vector<RunResult> runTogether(const std::vector<std::vector<std::string>>& programs,
                                   const fs::path& workDir) {
  std::vector<std::unique_ptr<StartedProgram>> started;
  for (const std::vector<std::string>& args : programs)
    started.push_back(std::make_unique<StartedProgram>(args, workDir));
  std::vector<RunResult> results;
  for (const auto& program : started) results.push_back(program->wait());
  return results;
}

RunResult runKorvale(const std::vector<std::string>& words, const fs::path& workDir,
                     const fs::path& stdoutTo) {
  std::vector<std::string> args{KVL_BINARY};
  args.insert(args.end(), words.begin(), words.end());
  return runProgram(args, workDir, stdoutTo);
}

}  // namespace kvl::test
