// Instructions the runtime's FMUL and FDIV take against the OS ROM's, in
// the simulator: 1,000 random operand pairs (ten random digits, exponents
// that keep the results in range, either sign), each routine called on
// the same pairs. The counter instructions_per_call is what counts; the
// runtime's benchmarks also show times_fewer_than_rom. Two more pairs of
// runs show where the tables pay: a divisor that stays the same (a loop
// that divides by 7), and multipliers of one or two digits (B x 2, X x 10).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "helpers/runtime_routines.h"

namespace {

using kvl::test::FpBytes;
using kvl::test::RuntimeRoutines;

constexpr int kPairs = 1000;

enum class Operands { Random, SameDivisor, ShortMultiplier };

std::uint8_t bcd(int v) { return static_cast<std::uint8_t>((v / 10) << 4 | (v % 10)); }

FpBytes randomNumber(std::mt19937& rng) {
  FpBytes n{};
  n[0] = static_cast<std::uint8_t>(0x3C + rng() % 9) | (rng() % 2 ? 0x80 : 0);
  n[1] = bcd(1 + static_cast<int>(rng() % 99));
  for (int i = 2; i <= 5; ++i) n[i] = bcd(static_cast<int>(rng() % 100));
  return n;
}

struct Pair {
  FpBytes fr0, fr1;
};

std::vector<Pair> pairs(Operands kind) {
  std::mt19937 rng(16);
  std::vector<Pair> all;
  const FpBytes seven = {0x40, 0x07, 0, 0, 0, 0};
  for (int i = 0; i < kPairs; ++i) {
    Pair p{randomNumber(rng), randomNumber(rng)};
    if (kind == Operands::SameDivisor) p.fr1 = seven;
    if (kind == Operands::ShortMultiplier) p.fr1 = {0x40, bcd(2 + static_cast<int>(rng() % 98)), 0, 0, 0, 0};
    all.push_back(p);
  }
  return all;
}

RuntimeRoutines& routines() {
  static RuntimeRoutines r(std::filesystem::path(KVL_SHARED_DIR) / "roms" / "altirraos-xl.rom");
  return r;
}

// Instructions of all pairs through the routine at the label.
std::uint64_t instructions(const char* label, Operands kind) {
  RuntimeRoutines& r = routines();
  std::uint64_t total = 0;
  for (const Pair& p : pairs(kind)) {
    r.setNumber(RuntimeRoutines::kFr0, p.fr0);
    r.setNumber(RuntimeRoutines::kFr1, p.fr1);
    total += r.call(label).instructions;
  }
  return total;
}

void measure(benchmark::State& state, const char* label, const char* romLabel, Operands kind) {
  if (!routines().ready()) {
    state.SkipWithError(routines().error().c_str());
    return;
  }
  std::uint64_t total = 0;
  for (auto _ : state) total = instructions(label, kind);
  state.counters["instructions_per_call"] = static_cast<double>(total) / kPairs;
  if (romLabel) {
    const std::uint64_t rom = instructions(romLabel, kind);
    state.counters["times_fewer_than_rom"] = static_cast<double>(rom) / static_cast<double>(total);
  }
}

void BM_Fdiv(benchmark::State& s) { measure(s, "FDIV", "ROMFDIV", Operands::Random); }
void BM_RomFdiv(benchmark::State& s) { measure(s, "ROMFDIV", nullptr, Operands::Random); }
void BM_Fmul(benchmark::State& s) { measure(s, "FMUL", "ROMFMUL", Operands::Random); }
void BM_RomFmul(benchmark::State& s) { measure(s, "ROMFMUL", nullptr, Operands::Random); }
void BM_FdivBySeven(benchmark::State& s) { measure(s, "FDIV", "ROMFDIV", Operands::SameDivisor); }
void BM_FmulShort(benchmark::State& s) { measure(s, "FMUL", "ROMFMUL", Operands::ShortMultiplier); }

BENCHMARK(BM_Fdiv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RomFdiv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fmul)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RomFmul)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FdivBySeven)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmulShort)->Unit(benchmark::kMillisecond);

}  // namespace
