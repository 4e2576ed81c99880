// Running programs from tests on Windows: CreateProcessW with the standard
// streams on files, and a command line quoted as the C runtime splits it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// (after windows.h, which it needs)
#include <psapi.h>

#include <string>

#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "support/paths.h"

namespace kvl::test {

namespace fs = std::filesystem;

namespace {

std::wstring wide(const std::string& text) { return pathFromText(text).native(); }

// One argument as CommandLineToArgvW and the C runtime read it back:
// between quotes, a quote escaped, and the backslashes before a quote (or
// before the closing one) doubled.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

HANDLE inheritableFile(const fs::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

struct StartedProgram::Process {
  explicit Process(const fs::path& stdoutTo) : output(stdoutTo) {}
  CapturedOutput output;
  PROCESS_INFORMATION info{};
  bool started = false;
  bool waited = false;
  std::string startError;  // why it could not be started
};

StartedProgram::StartedProgram(const std::vector<std::string>& args, const fs::path& workDir,
                               const fs::path& stdoutTo)
    : process_(std::make_unique<Process>(stdoutTo)) {
  Process& p = *process_;
  if (args.empty()) return;

  std::wstring line;
  for (const std::string& argument : args) {
    if (!line.empty()) line += L' ';
    appendQuoted(line, wide(argument));
  }
  HANDLE in = inheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = inheritableFile(p.output.outPath, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = inheritableFile(p.output.errPath, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  const std::wstring application = wide(args[0]);
  // wine, busy, now and then fails to start a process with an internal
  // error; a moment later it starts it.
  for (int attempt = 0; attempt < 5 && !p.started; ++attempt) {
    if (attempt > 0) Sleep(200);
    std::wstring writable = line;
    p.started =
        CreateProcessW(application.c_str(), writable.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       workDir.empty() ? nullptr : workDir.c_str(), &startup, &p.info);
    if (!p.started && GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  if (!p.started)
    p.startError = "cannot start " + args[0] + ": Windows error " + std::to_string(GetLastError());
  for (HANDLE handle : {in, out, err})
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

StartedProgram::~StartedProgram() {
  Process& p = *process_;
  if (!p.started) return;
  if (!p.waited) WaitForSingleObject(p.info.hProcess, INFINITE);
  CloseHandle(p.info.hThread);
  CloseHandle(p.info.hProcess);
}

bool StartedProgram::running() {
  return process_->started && !process_->waited &&
         WaitForSingleObject(process_->info.hProcess, 0) == WAIT_TIMEOUT;
}

bool StartedProgram::pause() { return false; }

void StartedProgram::resume() {}

bool StartedProgram::signal(int) { return false; }

RunResult StartedProgram::wait() {
  Process& p = *process_;
  RunResult result;
  if (!p.started) {
    result.err = p.startError;
    return result;
  }
  if (!p.waited) {
    WaitForSingleObject(p.info.hProcess, INFINITE);
    p.waited = true;
  }
  DWORD code = 0;
  if (GetExitCodeProcess(p.info.hProcess, &code)) result.status = static_cast<int>(code);
  else result.err = "no exit status: Windows error " + std::to_string(GetLastError()) + "\n";
  p.output.readInto(result);
  return result;
}

bool signalsReachPrograms() { return false; }

bool shellScriptsRun() { return false; }

std::optional<Cc65Tools> findCc65Tools() { return std::nullopt; }

long peakMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<long>(counters.PeakWorkingSetSize);
}

}  // namespace kvl::test
