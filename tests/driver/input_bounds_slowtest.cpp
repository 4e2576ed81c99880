// Inputs as large as an input may be, each of which used to take gigabytes
// and many seconds before it was refused: listings of 16 MiB of DATA and of
// PRINT lines, INCLUDE of many files, and a large file carried many times.
// Each is refused now at once, its time and the memory it took printed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/compile.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "support/files.h"

namespace kvl::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The bounds hold for a plain build; under the address sanitizer every step
// is many times slower and freed memory is kept back, and the Windows build
// runs under wine, so there the figures are only printed.
#if defined(__SANITIZE_ADDRESS__) || defined(_WIN32)
constexpr bool kBounded = false;
#else
constexpr bool kBounded = true;
#endif

struct Compiled {
  CompileResult result;
  std::string messages;
  double seconds = 0;
  long grownBytes = 0;  // what the process's peak memory grew by
};

// Compiles the program with the options in this process.
Compiled compileWith(const std::vector<std::string>& words) {
  Options options;
  std::string error;
  EXPECT_TRUE(parseCommandLine(words, options, error)) << error;
  options.inputKind.value = InputKind::Basic;
  Compiled compiled;
  const long before = peakMemory();
  const auto start = Clock::now();
  compiled.result = compile(options, [&compiled](const std::string& line) {
    compiled.messages += line + "\n";
  });
  compiled.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  compiled.grownBytes = peakMemory() - before;
  return compiled;
}

void expectBounded(const char* what, const Compiled& compiled, double seconds) {
  std::printf("%s: %.3f s, %ld MB more memory\n", what, compiled.seconds,
              compiled.grownBytes >> 20);
  EXPECT_FALSE(compiled.result.ok);
  if (kBounded) {
    EXPECT_LT(compiled.seconds, seconds) << what;
    EXPECT_LT(compiled.grownBytes, 1L << 30) << what;
  }
}

// A listing of numbered lines of some 500 bytes, as many as 16 MiB hold.
std::string largestListing(bool data) {
  std::string text;
  for (int number = 1; number <= 32767; ++number) {
    std::string line = std::to_string(number) + (data ? " DATA " : " PRINT ");
    for (int k = 0; line.size() < 480; ++k)
      line += data ? std::to_string((number * 31 + k * 7) % 100000) + ","
                   : "\"TEXT " + std::to_string(k) + "\";X+" + std::to_string(k) + ":PRINT ";
    line += data ? "0\n" : "\"END\"\n";
    if (text.size() + line.size() > kMaxHostFileBytes) break;
    text += line;
  }
  return text;
}

class InputBounds : public ::testing::Test {
 protected:
  std::string path(const std::string& name) { return (dir / name).string(); }
  const TempDir dir{"kvl-bounds"};
};

TEST_F(InputBounds, IncludeOfMoreThanAnInputHolds) {
  // 4096 inclusions of 20 KB of blank lines (80 MiB): refused at the
  // inclusion that passes 16 MiB. The 16 MiB before it are 16 million
  // lines, which take some 800 MB, as one input of as many blank lines does.
  std::string program;
  for (int i = 0; i < 4096; ++i) program += "INCLUDE \"blank.bas\"\n";
  dir.write("prog.tbas", program);
  dir.write("blank.bas", std::string(20 * 1024, '\n'));
  const Compiled blank = compileWith(
      {path("prog.tbas"), "-o", path("prog.xex"), "--modern", "--no-line-numbers"});
  expectBounded("4096 INCLUDE of 20 KB of blank lines", blank, 15.0);
  EXPECT_NE(blank.messages.find("error KVL057: cannot include '"), std::string::npos)
      << blank.messages;

  // 300 inclusions of one DATA line of 100 KB.
  program.clear();
  for (int i = 0; i < 300; ++i) program += "INCLUDE \"data.bas\"\n";
  dir.write("data.tbas", program);
  std::string data = "DATA 0";
  while (data.size() < 100 * 1024 - 7) data += ",12345";
  dir.write("data.bas", data + "\n");
  const Compiled lines = compileWith(
      {path("data.tbas"), "-o", path("prog.xex"), "--modern", "--no-line-numbers"});
  expectBounded("300 INCLUDE of a DATA line of 100 KB", lines, 3.0);
  EXPECT_NE(lines.messages.find("error KVL057: cannot include '"), std::string::npos)
      << lines.messages;
}

TEST_F(InputBounds, ListingsThatCannotFitInMemory) {
  for (const bool data : {true, false}) {
    const std::string name = data ? "data.bas" : "print.bas";
    dir.write(name, largestListing(data));
    const Compiled compiled = compileWith({path(name), "-o", path("prog.xex")});
    expectBounded(data ? "16 MiB of DATA lines" : "16 MiB of PRINT lines", compiled, 3.0);
    EXPECT_NE(compiled.messages.find("fatal error KVL227: the lines up to here take at least "),
              std::string::npos)
        << compiled.messages;
  }
}

TEST_F(InputBounds, AFileOfSixteenMegabytesCarriedThreeHundredTimes) {
  dir.write("prog.bas", "10 PRINT 1\n");
  fs::resize_file(dir.write("big.dat", std::string()), kMaxHostFileBytes);
  std::vector<std::string> words = {path("prog.bas"), "-o", path("prog.xex")};
  for (int i = 0; i < 300; ++i)
    words.insert(words.end(), {"--file", "H:F" + std::to_string(i) + "=" + path("big.dat")});
  const Compiled compiled = compileWith(words);
  expectBounded("a file of 16 MiB carried 300 times", compiled, 3.0);
  EXPECT_NE(compiled.messages.find("error KVL201: --file: '"), std::string::npos)
      << compiled.messages;
}

}  // namespace
}  // namespace kvl::test
