// Lexing and parsing a generated program of 10,000 lines.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "basic/parser.h"
#include "support/diagnostics.h"
#include "support/source_file.h"

namespace {

using namespace kvl;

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

void BM_LexAndParse10000Lines(benchmark::State& state) {
  std::vector<std::unique_ptr<SourceFile>> files;
  files.push_back(makeProgram(10000));
  Diagnostics diagnostics(&files);
  diagnostics.sink = nullptr;
  for (auto _ : state) {
    Parser parser(files[0].get(), &diagnostics, Dialect::AtariBasic, 0, false, nullptr, nullptr);
    Program program = parser.parseProgram();
    benchmark::DoNotOptimize(program.lines.data());
    if (diagnostics.errors != 0 || program.lines.size() != 10000) {
      state.SkipWithError("the generated program did not parse cleanly");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LexAndParse10000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
