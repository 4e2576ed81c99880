// Lexing and parsing generated programs of ordinary statements: 1,000 lines,
// and the most lines of the same mix that fit in memory. The parse refuses a
// program as soon as its lines pass the memory a program can have (fatal
// error 227), so a larger one would measure the refusal, not the parse.
// items_per_second is lines per second, tokens_per_second tokens.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "basic/lexer.h"
#include "basic/parser.h"
#include "support/diagnostics.h"
#include "support/source_file.h"

namespace {

using namespace kvl;

// More lines than fit in memory whatever the mix: the search for the
// largest program that fits starts below it.
constexpr int kMostLinesTried = 10000;

// A mix of the statements and expressions of ordinary programs, every jump
// to a line that exists.
std::unique_ptr<SourceFile> makeProgram(int lines) {
  static const char* const shapes[] = {
      " X=X+1:Y=Y*2-X/3:Z=(X+Y)*(X-Y)",
      " IF X>10 AND Y<>5 THEN PRINT \"HELLO\";X,Y:GOTO %d",
      " FOR I=1 TO 100 STEP 2:A(I)=SIN(I)*COS(I)+SQR(ABS(I)):NEXT I",
      " PRINT \"SCORE: \";S;\" LIVES: \";L:POKE 752,1:Q=PEEK(53279)",
      " A$=B$(1,5):N=LEN(A$)+ASC(C$)-VAL(\"123\"):REM KEEP GOING",
      " ON N GOSUB %d,%d:IF NOT N THEN X=-X",
      " DATA 1,2,3,4,5,HELLO,6.5,-7",
      " READ R:S=S+R*1.5E2-INT(RND(0)*10)",
  };
  auto file = std::make_unique<SourceFile>();
  file->number = 1;
  file->name = "bench.bas";
  char buf[256];
  for (int i = 0; i < lines; ++i) {
    const int number = (i + 1) * 3;
    const int target = ((i * 7) % lines + 1) * 3;
    const int target2 = ((i * 13) % lines + 1) * 3;
    const char* shape = shapes[i % 8];
    std::string text = std::to_string(number);
    std::snprintf(buf, sizeof buf, shape, target, target2);
    text += buf;
    file->lines.push_back(std::move(text));
  }
  return file;
}

// One generated program with the diagnostics its parses report to.
struct GeneratedProgram {
  std::vector<std::unique_ptr<SourceFile>> files;
  Diagnostics diagnostics{&files};
  int lines = 0;

  explicit GeneratedProgram(int lineCount) : lines(lineCount) {
    files.push_back(makeProgram(lineCount));
    diagnostics.sink = nullptr;
  }

  // Parses the program once; an empty text when it parsed cleanly into all
  // its lines, else what went wrong.
  std::string parse() {
    try {
      Parser parser(files[0].get(), &diagnostics, Dialect::AtariBasic, 0, false, nullptr, nullptr);
      Program program = parser.parseProgram();
      benchmark::DoNotOptimize(program.lines.data());
      if (diagnostics.errors != 0) return "the generated program did not parse cleanly";
      if (program.lines.size() != static_cast<std::size_t>(lines))
        return "the generated program lost lines";
      return {};
    } catch (const CompilationAborted&) {
      return "the parse was stopped by a fatal error (a program that does not fit?)";
    }
  }

  // The tokens the lexer reads, the ends of lines included.
  std::size_t tokens() {
    Lexer lexer(files[0].get(), &diagnostics, Dialect::AtariBasic, 0, false, nullptr, nullptr);
    std::size_t count = 0;
    while (lexer.current.kind != TokenKind::EndOfProgram) {
      lexer.advance();
      ++count;
    }
    return count;
  }
};

bool fits(int lines) { return GeneratedProgram(lines).parse().empty(); }

// The most lines of the mix that the parse takes: each line more costs
// memory, so the lines that fit are all counts up to some largest one.
int largestThatFits() {
  static const int largest = [] {
    int low = 0, high = kMostLinesTried;  // low fits (or is 0), high does not
    if (fits(high)) return high;
    while (high - low > 1) {
      const int middle = low + (high - low) / 2;
      (fits(middle) ? low : high) = middle;
    }
    return low;
  }();
  return largest;
}

// Argument: the number of lines, 0 for the largest that fits.
void BM_LexAndParse(benchmark::State& state) {
  const int lines = state.range(0) != 0 ? static_cast<int>(state.range(0)) : largestThatFits();
  if (lines == 0) {
    state.SkipWithError("not even one generated line fits in memory");
    return;
  }
  GeneratedProgram program(lines);
  const std::size_t tokens = program.tokens();
  for (auto _ : state) {
    const std::string failure = program.parse();
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
  }
  if (state.range(0) == 0) state.SetLabel("the largest that fits");
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["lines"] = lines;
  state.counters["tokens"] = static_cast<double>(tokens);
  state.counters["tokens_per_second"] = benchmark::Counter(
      static_cast<double>(tokens) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LexAndParse)->Arg(1000)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
