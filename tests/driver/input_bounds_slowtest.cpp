// Inputs as large as an input may be, each of which used to take gigabytes
// and many seconds before it was refused: listings of 16 MiB of DATA and of
// PRINT lines, one line of 16 MiB holding a list of millions of items,
// INCLUDE of many files, and a large file carried many times. Each is
// refused now at once, its time and the memory it took printed.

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
Compiled compileWith(const std::vector<std::string>& words, InputKind kind = InputKind::Basic) {
  Options options;
  std::string error;
  EXPECT_TRUE(parseCommandLine(words, options, error)) << error;
  options.inputKind.value = kind;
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

void expectWithin(const char* what, const Compiled& compiled, double seconds, long bytes) {
  std::printf("%s: %.3f s, %ld MB more memory\n", what, compiled.seconds,
              compiled.grownBytes >> 20);
  if (kBounded) {
    EXPECT_LT(compiled.seconds, seconds) << what;
    EXPECT_LT(compiled.grownBytes, bytes) << what;
  }
}

void expectBounded(const char* what, const Compiled& compiled, double seconds,
                   long bytes = 1L << 30) {
  EXPECT_FALSE(compiled.result.ok);
  expectWithin(what, compiled, seconds, bytes);
}

// One line of as many items as 16 MiB hold: `head`, then `item` again and
// again, each after `separator`, then `tail`.
std::string largestLine(const std::string& head, const std::string& item,
                        const std::string& separator, const std::string& tail) {
  std::string text = head + item;
  text.reserve(kMaxHostFileBytes);
  while (text.size() + separator.size() + item.size() + tail.size() + 1 <= kMaxHostFileBytes)
    text += separator + item;
  return text + tail + "\n";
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

// One line of 16 MiB, a list of millions of items. Each row is a test of its
// own, so that under ctest it has a process of its own and the peak memory
// is its own.
struct LongLine {
  const char* what;
  const char* name;
  const char* head;
  const char* item;
  const char* separator;
  const char* tail;
  const char* message;  // none: the program compiles
};

void PrintTo(const LongLine& row, std::ostream* os) { *os << row.what; }

class OneLineOfSixteenMegabytes : public ::testing::TestWithParam<LongLine> {
 protected:
  const TempDir dir{"kvl-bounds"};
};

TEST_P(OneLineOfSixteenMegabytes, IsRefusedAtOnce) {
  const LongLine& row = GetParam();
  const fs::path file =
      dir.write(row.name, largestLine(row.head, row.item, row.separator, row.tail));
  const bool assembler = std::string(row.name).ends_with(".asm");
  const Compiled compiled = compileWith({file.string(), "-o", (dir / "prog.xex").string()},
                                        assembler ? InputKind::Assembler : InputKind::Basic);
  // Arguments past the one SIN takes and lone ';' are read to the end of
  // the line, token by token.
  const bool readToTheEnd = row.message == nullptr || row.message[0] == 'e';
  expectWithin(row.what, compiled, readToTheEnd ? 10.0 : 1.0, 200L << 20);
  if (row.message == nullptr) {
    EXPECT_TRUE(compiled.result.ok) << compiled.messages;
  } else {
    EXPECT_FALSE(compiled.result.ok);
    EXPECT_NE(compiled.messages.find(row.message), std::string::npos) << compiled.messages;
  }
}

const char* const kBasicRefusal = "fatal error KVL227: the lines up to here take at least ";

INSTANTIATE_TEST_SUITE_P(
    Lists, OneLineOfSixteenMegabytes,
    ::testing::Values(
        LongLine{"READ A,A,...", "read.bas", "10 READ ", "A", ",", "", kBasicRefusal},
        LongLine{"INPUT B,B,...", "input.bas", "10 INPUT ", "B", ",", "", kBasicRefusal},
        LongLine{"PRINT ,,,,...", "print.bas", "10 PRINT ", ",", "", "", kBasicRefusal},
        // The 256th target is error 14.
        LongLine{"ON X GOTO 10,10,...", "on.bas", "10 ON X GOTO ", "10", ",", "",
                 "error KVL014: ON takes at most 255 targets"},
        LongLine{"X=1:X=1:...", "lets.bas", "10 ", "X=1", ":", "", kBasicRefusal},
        LongLine{"PRINT A+A+A;A+A+A;...", "sums.bas", "10 PRINT ", "A+A+A", ";", "", kBasicRefusal},
        LongLine{"PRINT X*1*1;X*1*1;...", "products.bas", "10 PRINT ", "X*1*1", ";", "",
                 kBasicRefusal},
        LongLine{"X=SIN(1,1,...)", "sin.bas", "10 X=SIN(", "1", ",", ")",
                 "error KVL017: SIN takes 1 value(s), not 83886"},
        LongLine{"PRINT ;;;;...", "semicolons.bas", "10 PRINT ", ";", "", "", nullptr},
        LongLine{".byte 1,1,...", "bytes.asm", " ORG $2000\n .byte ", "1", ",", "",
                 "fatal error KVL227: the code reaches $10001 with this"},
        LongLine{".word 1,1,...", "words.asm", " ORG $2000\n .word ", "1", ",", "",
                 "fatal error KVL227: the code reaches $10002 with this"}));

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
