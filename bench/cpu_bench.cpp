// Speed of the simulator's processor: a long 6502 loop of loads, stores,
// arithmetic, shifts and branches, run one step() at a time as the run loop
// does. items_per_second is instructions per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/atari_sim.h"
#include "sim/cpu6502.h"

namespace {

using kvl::sim::Cpu6502;

// At $2000:
//   start: LDX #0
//   loop:  LDA $3000,X / CLC / ADC #3 / STA $3000,X / LSR A / EOR $80 /
//          STA $80 / INX / BNE loop / INC $81 / LDA ($82),Y / JMP start
const std::vector<uint8_t> kProgram = {
    0xA2, 0x00,              // $2000 LDX #0
    0xBD, 0x00, 0x30,        // $2002 LDA $3000,X
    0x18,                    //       CLC
    0x69, 0x03,              //       ADC #3
    0x9D, 0x00, 0x30,        //       STA $3000,X
    0x4A,                    //       LSR A
    0x45, 0x80,              //       EOR $80
    0x85, 0x80,              //       STA $80
    0xE8,                    //       INX
    0xD0, 0xEF,              //       BNE $2002
    0xE6, 0x81,              //       INC $81
    0xB1, 0x82,              //       LDA ($82),Y
    0x4C, 0x00, 0x20,        //       JMP $2000
};

std::unique_ptr<Cpu6502> makeCpu() {
  auto cpu = std::make_unique<Cpu6502>();
  for (size_t i = 0; i < kProgram.size(); ++i) cpu->memory[0x2000 + i] = kProgram[i];
  cpu->memory[0x82] = 0x00;
  cpu->memory[0x83] = 0x30;
  cpu->pc = 0x2000;
  return cpu;
}

void BM_CpuLoop(benchmark::State& state) {
  auto cpu = makeCpu();
  constexpr int kBatch = 1 << 20;
  for (auto _ : state) {
    int result = 0;
    for (int i = 0; i < kBatch; ++i) result |= cpu->step();
    if (result != 0) state.SkipWithError(cpu->message.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_CpuLoop)->Unit(benchmark::kMillisecond);

// The same loop on the processor of a simulated Atari: its traps, the I/O
// read hook and the PORTB handler are installed, and the outer loop reads
// VCOUNT ($D40B) through the hook.
void BM_AtariSimLoop(benchmark::State& state) {
  auto sim = std::make_unique<kvl::sim::AtariSim>();
  Cpu6502& cpu = sim->cpu;
  for (size_t i = 0; i < kProgram.size(); ++i) cpu.memory[0x2000 + i] = kProgram[i];
  const std::vector<uint8_t> tail = {0xAD, 0x0B, 0xD4, 0x4C, 0x00, 0x20};  // LDA $D40B / JMP $2000
  for (size_t i = 0; i < tail.size(); ++i) cpu.memory[0x2015 + i] = tail[i];
  cpu.pc = 0x2000;
  constexpr int kBatch = 1 << 20;
  for (auto _ : state) {
    int result = 0;
    for (int i = 0; i < kBatch; ++i) result |= cpu.step();
    if (result != 0) state.SkipWithError(cpu.message.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_AtariSimLoop)->Unit(benchmark::kMillisecond);

}  // namespace
