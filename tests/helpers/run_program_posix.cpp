// Running programs from tests on a POSIX system: posix_spawn and waitpid.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "helpers/run_program.h"
#include "helpers/test_files.h"

extern char** environ;

namespace kvl::test {

namespace fs = std::filesystem;

struct StartedProgram::Process {
  explicit Process(const fs::path& stdoutTo) : output(stdoutTo) {}
  CapturedOutput output;
  pid_t pid = 0;       // 0: not started
  int waitStatus = 0;  // as waitpid gives it, once it has ended
  bool ended = false;
};

StartedProgram::StartedProgram(const std::vector<std::string>& args, const fs::path& workDir,
                               const fs::path& stdoutTo)
    : process_(std::make_unique<Process>(stdoutTo)) {
  Process& p = *process_;
  // Without arguments pid stays 0, and wait() then gives an untouched result with status -1.
  if (args.empty()) return;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const int flags = O_WRONLY | O_CREAT | O_TRUNC;
  posix_spawn_file_actions_addopen(&actions, 1, p.output.outPath.c_str(), flags, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, p.output.errPath.c_str(), flags, 0644);
  // The folder changes after the opens, so a relative stdoutTo is found from the test's own
  // folder, but a relative args[0] from workDir.
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  std::vector<char*> argv;
  // The pointers lead into args, which outlives the spawn call; the list has to end with a null
  // pointer.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) p.pid = pid;
  posix_spawn_file_actions_destroy(&actions);
}

StartedProgram::~StartedProgram() {
  // A held program would never end by itself, so it is continued before the wait.
  if (process_->pid != 0 && !process_->ended) {
    resume();
    wait();
  }
}

bool StartedProgram::running() {
  Process& p = *process_;
  if (p.pid == 0 || p.ended) return false;
  // With WNOHANG waitpid gives 0 while the program runs. Once it gives the pid, the program is
  // reaped and its status cannot be fetched again, so the status is kept and `ended` stops later
  // calls from asking.
  if (waitpid(p.pid, &p.waitStatus, WNOHANG) == p.pid) p.ended = true;
  return !p.ended;
}

bool StartedProgram::pause() {
  Process& p = *process_;
  if (!running() || kill(p.pid, SIGSTOP) != 0) return false;
  // kill only sends the signal: the program stands still once waitpid sees
  // it stopped.
  int status = 0;
  // WUNTRACED reports a stop as well as an end. If the program ended before the signal took hold,
  // this call has reaped it, and the status is stored for wait().
  if (waitpid(p.pid, &status, WUNTRACED) != p.pid) return false;
  if (WIFSTOPPED(status)) return true;
  p.waitStatus = status;
  p.ended = true;
  return false;
}

void StartedProgram::resume() {
  if (running()) kill(process_->pid, SIGCONT);
}

// running() comes first because a reaped pid may already belong to another process.
bool StartedProgram::signal(int number) { return running() && kill(process_->pid, number) == 0; }

RunResult StartedProgram::wait() {
  Process& p = *process_;
  RunResult result;
  if (p.pid == 0) return result;
  if (!p.ended) {
    if (waitpid(p.pid, &p.waitStatus, 0) != p.pid) return result;
    p.ended = true;
  }
  // Only one of the two applies: exit code 3 gives status 3 and signal 0, while an end by SIGTERM
  // leaves status at -1 and sets signal to 15.
  if (WIFEXITED(p.waitStatus)) result.status = WEXITSTATUS(p.waitStatus);
  if (WIFSIGNALED(p.waitStatus)) result.signal = WTERMSIG(p.waitStatus);
  p.output.readInto(result);
  return result;
}

bool signalsReachPrograms() { return true; }

bool shellScriptsRun() { return true; }

std::optional<Cc65Tools> findCc65Tools() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
    const std::string ca65 = std::string(dir) + "/ca65";
    const std::string ld65 = std::string(dir) + "/ld65";
    if (access(ca65.c_str(), X_OK) == 0 && access(ld65.c_str(), X_OK) == 0)
      return Cc65Tools{ca65, ld65};
  }
  return std::nullopt;
}

long peakMemory() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux counts ru_maxrss in kilobytes: 2048 becomes 2097152 bytes.
  return usage.ru_maxrss * 1024L;
}

}  // namespace kvl::test
