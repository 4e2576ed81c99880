// Packing and unpacking 64 KB with ZX02 (--pack, --unpack): data an Atari
// program packs (the OS ROM with its character set, text screens, compiled
// programs) and random bytes. The counters give the stream's length;
// bytes_per_second is input bytes packed, or output bytes unpacked.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "asm/zx02.h"
#include "helpers/test_data.h"

namespace {

const std::vector<uint8_t>& typical() {
  static const std::vector<uint8_t> data = kvl::test::typicalAtariData(KVL_SHARED_DIR);
  return data;
}

const std::vector<uint8_t>& random() {
  static const std::vector<uint8_t> data = kvl::test::randomBytes(65535, 1);
  return data;
}

void pack(benchmark::State& state, const std::vector<uint8_t>& data) {
  size_t length = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> stream = kvl::zx02Compress(data);
    length = stream.size();
    benchmark::DoNotOptimize(stream.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["stream"] = static_cast<double>(length);
}

void unpack(benchmark::State& state, const std::vector<uint8_t>& data) {
  const std::vector<uint8_t> stream = kvl::zx02Compress(data);
  for (auto _ : state) {
    auto bytes = kvl::zx02Decompress(stream.data(), stream.size(), data.size());
    benchmark::DoNotOptimize(bytes->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["stream"] = static_cast<double>(stream.size());
}

void BM_PackTypical(benchmark::State& state) { pack(state, typical()); }
void BM_PackRandom(benchmark::State& state) { pack(state, random()); }
void BM_UnpackTypical(benchmark::State& state) { unpack(state, typical()); }
void BM_UnpackRandom(benchmark::State& state) { unpack(state, random()); }

}  // namespace

BENCHMARK(BM_PackTypical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackTypical)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnpackRandom)->Unit(benchmark::kMicrosecond);
