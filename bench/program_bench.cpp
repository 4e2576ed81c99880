// Whole BASIC compilations: a generated program of 1,000 lines that fits in
// memory, compiled with the runtime text (the median time of a compilation),
// listings of 16 MiB of DATA and of PRINT lines that cannot fit in memory,
// and the benchmark programs of ../shared/bench compiled at -O0 and -O2 and
// run in the built-in simulator (the instructions they take; RTCLOK ticks
// every 10,000 instructions there, so the jiffies they print are their
// instructions in ten thousands).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "asm/xex.h"
#include "driver/command_line.h"
#include "driver/compile.h"
#include "helpers/test_data.h"
#include "sim/atari_sim.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using namespace kvl;

const fs::path kShared = KVL_SHARED_DIR;

// A directory of its own for the files of one benchmark.
fs::path workDirectory(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("kvl-bench-" + name);
  fs::create_directories(dir);
  return dir;
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The options of a command line that compiles `input` to `output`.
std::optional<Options> basicOptions(const fs::path& input, const fs::path& output,
                                    const std::vector<std::string>& extra) {
  std::vector<std::string> words = {input.string(), "-o", output.string()};
  words.insert(words.end(), extra.begin(), extra.end());
  Options options;
  std::string error;
  if (!parseCommandLine(words, options, error)) return std::nullopt;
  options.inputKind.value = InputKind::Basic;
  return options;
}

// Compiles; when the compilation fails, ends the benchmark with the first
// error it reported and returns false.
bool compiled(benchmark::State& state, const Options& options) {
  std::string firstError;
  const CompileResult result = compile(options, [&firstError](const std::string& line) {
    if (firstError.empty() && line.find("error KVL") != std::string::npos) firstError = line;
  });
  if (result.ok) return true;
  state.SkipWithError(("the program did not compile: " + firstError).c_str());
  return false;
}

void BM_CompileThousandLines(benchmark::State& state) {
  const fs::path dir = workDirectory("compile");
  const fs::path input = dir / "big.abas";
  const fs::path output = dir / "big.xex";
  writeText(input, test::thousandLineProgram());
  const std::optional<Options> options = basicOptions(input, output, {});
  if (!options) {
    state.SkipWithError("the options do not parse");
    return;
  }
  for (auto _ : state)
    if (!compiled(state, *options)) return;
  state.counters["lines"] = 1000;
  std::error_code ec;
  state.counters["xex_bytes"] = static_cast<double>(fs::file_size(output, ec));
}
BENCHMARK(BM_CompileThousandLines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// A listing of as many numbered lines as fit in the largest input, 16 MiB
// (and in the 32767 line numbers), each made by `line` from its number.
template <typename LineText>
std::string largestListing(LineText line) {
  std::string text;
  for (int number = 1; number <= 32767; ++number) {
    const std::string next = line(number);
    if (text.size() + next.size() > kMaxHostFileBytes) break;
    text += next;
  }
  return text;
}

// Lines of some 500 bytes: DATA of numbers, or PRINT statements of a text
// and a sum.
std::string dataLine(int number) {
  std::string line = std::to_string(number) + " DATA ";
  for (int k = 0; line.size() < 500; ++k) line += std::to_string((number * 31 + k * 7) % 100000) + ",";
  return line + "0\n";
}
std::string printLine(int number) {
  std::string line = std::to_string(number) + " PRINT ";
  for (int k = 0; line.size() < 480; ++k)
    line += "\"TEXT " + std::to_string(k) + "\";X+" + std::to_string(k) + ":PRINT ";
  return line + "\"END\"\n";
}

// A listing of 16 MiB whose lines cannot all fit in memory, compiled on the
// way to error 227: how long that takes. Its peak memory is that of the
// process running only this benchmark, for instance
//   /usr/bin/time -v build/bench/program_bench --benchmark_filter=HugeListing/data
void BM_CompileHugeListing(benchmark::State& state, std::string (*line)(int), const char* name) {
  const fs::path dir = workDirectory(std::string("huge-") + name);
  const fs::path input = dir / (std::string(name) + ".abas");
  const std::string listing = largestListing(line);
  writeText(input, listing);
  const std::optional<Options> options = basicOptions(input, dir / "huge.xex", {});
  if (!options) {
    state.SkipWithError("the options do not parse");
    return;
  }
  CompileResult result;
  for (auto _ : state) {
    result = compile(*options, DiagnosticSink{});
    benchmark::DoNotOptimize(result.errors);
  }
  state.counters["source_bytes"] = static_cast<double>(listing.size());
  state.counters["refused"] = result.ok ? 0 : 1;
}
BENCHMARK_CAPTURE(BM_CompileHugeListing, data, dataLine, "data")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_CompileHugeListing, print, printLine, "print")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The labels of a --lab file: "bank<TAB>address<TAB>name" lines.
std::map<std::string, uint16_t> readLabels(const std::string& text) {
  std::map<std::string, uint16_t> labels;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t first = line.find('\t');
    const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second != first + 5) continue;
    labels[line.substr(second + 1)] =
        static_cast<uint16_t>(std::stoul(line.substr(first + 1, 4), nullptr, 16));
  }
  return labels;
}

// The number printed after "JIFFIES ", or -1.
double printedJiffies(const std::string& output) {
  const size_t at = output.rfind("JIFFIES ");
  if (at == std::string::npos) return -1;
  return std::stod(output.substr(at + 8));
}

// Compiles a program of ../shared/bench at a level (with --int when `mode`
// is "--int") and runs it to its end in the simulator with the ROM of
// ../shared/roms.
void BM_RunBenchProgram(benchmark::State& state, const char* program, const char* level,
                        const char* mode = "") {
  const fs::path source = kShared / "bench" / program;
  const fs::path rom = kShared / "roms" / "altirraos-xl.rom";
  if (!fs::exists(source) || !fs::exists(rom)) {
    state.SkipWithError("../shared/bench or ../shared/roms is absent");
    return;
  }
  const fs::path dir = workDirectory(std::string(program) + level + mode);
  std::vector<std::string> extra = {level, "--lab", (dir / "prog.lab").string()};
  if (*mode) extra.push_back(mode);
  const std::optional<Options> options = basicOptions(source, dir / "prog.xex", extra);
  if (!options) {
    state.SkipWithError("the options do not parse");
    return;
  }
  if (!compiled(state, *options)) return;
  const std::string xex = readText(dir / "prog.xex");
  std::string error;
  const auto segments = parseXex(std::vector<uint8_t>(xex.begin(), xex.end()), error);
  const std::map<std::string, uint16_t> labels = readLabels(readText(dir / "prog.lab"));
  if (!segments || !labels.count("kvl_end")) {
    state.SkipWithError("the executable does not read back");
    return;
  }
  double instructions = 0;
  std::string output;
  bool finished = false;
  for (auto _ : state) {
    sim::AtariSim machine;
    if (!machine.loadOsRom(rom, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    machine.setExitAddress(labels.at("kvl_end"));
    const sim::SimResult run = machine.runXex(*segments, std::nullopt, 2000000000);
    instructions = static_cast<double>(run.instructions);
    output = run.output;
    finished = run.ok;
  }
  state.counters["instructions"] = instructions;
  state.counters["jiffies_printed"] = printedJiffies(output);
  state.counters["ran_to_the_end"] = finished && printedJiffies(output) >= 0 ? 1 : 0;
  state.counters["xex_bytes"] = static_cast<double>(xex.size());
}
BENCHMARK_CAPTURE(BM_RunBenchProgram, loops_O0, "loops.abas", "-O0")->Iterations(1);
BENCHMARK_CAPTURE(BM_RunBenchProgram, loops_O2, "loops.abas", "-O2")->Iterations(1);
BENCHMARK_CAPTURE(BM_RunBenchProgram, sieve_O0, "sieve.abas", "-O0")->Iterations(1);
BENCHMARK_CAPTURE(BM_RunBenchProgram, sieve_O2, "sieve.abas", "-O2")->Iterations(1);
BENCHMARK_CAPTURE(BM_RunBenchProgram, loops_O2_int, "loops.abas", "-O2", "--int")->Iterations(1);
BENCHMARK_CAPTURE(BM_RunBenchProgram, sieve_O2_int, "sieve.abas", "-O2", "--int")->Iterations(1);

}  // namespace
