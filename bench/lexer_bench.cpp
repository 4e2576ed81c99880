// Speed of the lexer: a generated program of 10,000 lines with a mix of
// statements, numbers, strings, hexadecimal constants, word operators, REM and
// DATA, read token by token through the parser's window. items_per_second is
// lines per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basic/lexer.h"
#include "support/diagnostics.h"
#include "support/source_file.h"

namespace {

using namespace kvl;

// Sets both the length of the program and the lines counted per iteration, so the reported rate
// stays right when it changes.
constexpr int kLines = 10000;

// Cycles through eight line shapes, so each occurs 1,250 times; line numbers run from 1 to 10000.
std::vector<std::string> generateProgram(Dialect dialect) {
  static const char* const kAtariLines[] = {
      " PRINT \"HELLO WORLD\";X;Y$:GOTO 100",
      " FOR I=1TO10STEP2:A(I)=I*2+SIN(I)/3:NEXT I",
      " IF A>B AND C<>D THEN PRINT A:REM A COMMENT THAT RUNS TO THE END",
      " DATA 1,2,3,4.5,HELLO,1E5",
      " POKE 712,PEEK(710):X=USR(1536,ADR(B$)):SETCOLOR 2,0,0",
      " GOSUB 1000:ON X GOTO 10,20,30:GO TO 40",
      " PR.\"SCORE: \";SCORE:POS.10,5:? #6;\"LEVEL\"",
      " LETTER=ASC(B$(I,I))-64:IF LETTER<0 OR LETTER>25 THEN 300",
  };
  static const char* const kTurboLines[] = {
      " PRINT \"HELLO \"\"WORLD\"\"\";X;Y$:GO# #LOOP",
      " FOR I=1TO10STEP2:A(I)=I*2+SIN(I)/3:NEXT I",
      " IF A>B AND C<>D:PRINT A:ELSE:-- :ENDIF",
      " DATA 1,2,3,4.5,HELLO,1E5",
      " DPOKE $D400,%1:X=DPEEK($58)&$FF!$100:MOVE 0,1,2",
      " #LOOP:REPEAT:X=X+1 DIV 2:UNTIL X MOD 3=0",
      " PROC DRAW:CIRCLE 80,40,20:EXEC DRAW:ENDPROC",
      " WHILE NOT K:K=PEEK(764):WEND:*F-:TRACE",
  };
  const char* const* pick = dialect == Dialect::TurboBasic ? kTurboLines : kAtariLines;
  std::vector<std::string> lines;
  lines.reserve(kLines);
  // Both tables must keep at least eight entries, since the index runs from 0 to 7 for either
  // dialect.
  for (int i = 0; i < kLines; ++i) lines.push_back(std::to_string(i + 1) + pick[i % 8]);
  return lines;
}

// The benchmark argument is the numeric value of the Dialect.
void lexProgram(benchmark::State& state) {
  const auto dialect = static_cast<Dialect>(state.range(0));
  std::vector<std::unique_ptr<SourceFile>> files;
  auto file = std::make_unique<SourceFile>();
  file->number = 1;
  file->name = "bench.bas";
  file->lines = generateProgram(dialect);
  files.push_back(std::move(file));
  // Diagnostics keeps the address of the file list, which is declared first and therefore outlives
  // it.
  Diagnostics diagnostics(&files);
  diagnostics.sink = nullptr;
  std::size_t tokens = 0;
  for (auto _ : state) {
    // A new lexer starts again at the first line, and its constructor already leaves a token in
    // current.
    Lexer lexer(files[0].get(), &diagnostics, dialect, 0, false, nullptr, nullptr);
    // With n tokens before the end marker the loop advances n times, so the marker itself is not
    // counted.
    while (lexer.current.kind != TokenKind::EndOfProgram) {
      lexer.advance();
      ++tokens;
    }
    benchmark::DoNotOptimize(lexer.current);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  // The count has grown over all iterations; dividing gives the tokens of one pass.
  state.counters["tokens"] =
      benchmark::Counter(static_cast<double>(tokens) / static_cast<double>(state.iterations()));
  state.counters["errors"] = diagnostics.errors;
}

}  // namespace

BENCHMARK(lexProgram)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
