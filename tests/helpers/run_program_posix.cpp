// Running programs from tests on a POSIX system: posix_spawn and waitpid.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "helpers/run_program.h"
#include "helpers/test_files.h"

extern char** environ;

namespace kvl::test {

namespace fs = std::filesystem;

RunResult runProgram(const std::vector<std::string>& args, const fs::path& workDir,
                     const fs::path& stdoutTo) {
  RunResult result;
  if (args.empty()) return result;
  // The captured output goes to files of its own, outside the work folder.
  const TempDir logs("kvl-run");
  const fs::path outPath = stdoutTo.empty() ? logs / "stdout.txt" : stdoutTo;
  const fs::path errPath = logs / "stderr.txt";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const int flags = O_WRONLY | O_CREAT | O_TRUNC;
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), flags, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), flags, 0644);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return result;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (stdoutTo.empty()) result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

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
  return usage.ru_maxrss * 1024L;
}

}  // namespace kvl::test
