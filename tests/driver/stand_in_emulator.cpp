// A stand-in for atari800 in the Windows check of --run: it writes what it
// was started with into command-line.txt beside itself and ends. Lines:
//   the command line as Windows passed it (UTF-8)
//   the directory it runs in
//   "opens" or "does not open": whether its last argument opens as a file
//     through the ANSI code page, as a program that knows no wide names
//     (the emulator) would open it
// It waits a second first, so that a caller that waited for it is seen, and
// writes a line to its standard output, which must not reach the caller's.
// The file is written under another name and renamed, so that a reader
// never finds half of it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string text(static_cast<std::size_t>(length - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  Sleep(1000);
  std::fputs("stand-in emulator\n", stdout);
  std::fflush(stdout);
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  const std::wstring directory = self.substr(0, self.find_last_of(L'\\') + 1);

  std::wstring current(32768, L'\0');
  current.resize(GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data()));

  bool opens = false;
  if (argc > 1) {
    // argv is in the ANSI code page here: this program has no manifest.
    if (std::FILE* file = std::fopen(argv[argc - 1], "rb")) {
      opens = true;
      std::fclose(file);
    }
  }
  const std::string report = utf8(GetCommandLineW()) + "\n" + utf8(current.c_str()) + "\n" +
                             (opens ? "opens" : "does not open") + "\n";
  const std::wstring partial = directory + L"command-line.tmp";
  const std::wstring done = directory + L"command-line.txt";
  std::FILE* out = _wfopen(partial.c_str(), L"wb");
  if (!out) return 1;
  std::fwrite(report.data(), 1, report.size(), out);
  std::fclose(out);
  return MoveFileExW(partial.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
