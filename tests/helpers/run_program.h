#pragma once
// Running programs from tests: the korvale program and the external tools
// that cross-check it, with fixed arguments (no shell).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helpers/test_files.h"

namespace kvl::test {

struct RunResult {
  int status = -1;  // the exit status; -1 when it could not be run or did not exit
  int signal = 0;   // the signal that ended it (POSIX systems); 0 when none did
  std::string out;  // standard output
  std::string err;  // standard error

  // The lines written to standard error.
  std::vector<std::string> errLines() const;
  bool hasLine(const std::string& line) const;
};

// Runs args[0] (a path, not looked up) with the other words as arguments and
// waits for it. Standard input is /dev/null; standard output and error are
// captured. `workDir`, when given, is the directory it runs in; `stdoutTo`,
// when given, is a file that receives standard output instead (`out` stays
// empty).
RunResult runProgram(const std::vector<std::string>& args,
                     const std::filesystem::path& workDir = {},
                     const std::filesystem::path& stdoutTo = {});

// Where a started program's standard output and error go: files of their
// own, outside the work folder, or standard output to `stdoutTo` when given.
struct CapturedOutput {
  explicit CapturedOutput(const std::filesystem::path& stdoutTo);
  // Puts what the program wrote into the result: its standard output only
  // when it was captured here.
  void readInto(RunResult& result) const;

  TempDir logs{"kvl-run"};
  std::filesystem::path outPath;
  std::filesystem::path errPath;
  bool outCaptured;
};

// A program started as runProgram starts it, and not waited for yet: a test
// may look at it and stop it while it runs. Going away, it waits for the
// program to end.
class StartedProgram {
 public:
  explicit StartedProgram(const std::vector<std::string>& args,
                          const std::filesystem::path& workDir = {},
                          const std::filesystem::path& stdoutTo = {});
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  // Whether it has not ended yet; does not wait.
  bool running();
  // Holds it where it stands and returns once it stands still (SIGSTOP);
  // false when it has ended, or where programs cannot be held (Windows).
  bool pause();
  // Lets a held program go on.
  void resume();
  // Sends it a signal (SIGINT, SIGTERM); false where there are none.
  bool signal(int number);
  // Waits for it to end: its status, or the signal that ended it, and what
  // it wrote.
  RunResult wait();

 private:
  struct Process;
  std::unique_ptr<Process> process_;
};

// Whether a test can hold a program it started and send it signals
// (StartedProgram::pause and signal): not on Windows.
bool signalsReachPrograms();
inline constexpr const char* kNoSignals = "programs cannot be held or sent signals here";

// Starts all the programs at once, each as runProgram would in `workDir`,
// and waits for every one: their results in the same order.
std::vector<RunResult> runTogether(const std::vector<std::vector<std::string>>& programs,
                                   const std::filesystem::path& workDir = {});

// runProgram on the korvale program built with the tests.
RunResult runKorvale(const std::vector<std::string>& words,
                     const std::filesystem::path& workDir = {},
                     const std::filesystem::path& stdoutTo = {});

// Whether a shell script runs as a program here (the tests' fake emulators,
// the atari800 runner under ../shared): not on Windows, where the Windows
// check's stand-in emulator covers --run instead.
bool shellScriptsRun();
inline constexpr const char* kNoShellScripts = "shell scripts do not run as programs here";

// The most memory this process has held so far, in bytes.
long peakMemory();

// ca65 and ld65 of the cc65 suite, looked for together in /usr/bin and
// /usr/local/bin only.
struct Cc65Tools {
  std::string ca65;
  std::string ld65;
};
std::optional<Cc65Tools> findCc65Tools();

}  // namespace kvl::test
