// Running programs in the simulated Atari: a routine until it returns or the
// program ends (AtariSim::run), an executable loaded segment by segment with
// its INIT routines and then started (AtariSim::runXex), and the --sim step
// of a compilation (runInSimulator).

#include "sim/run.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "sim/atari_sim.h"
#include "sim/cio.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/support_files.h"
#include "support/text.h"

namespace kvl::sim {
namespace fs = std::filesystem;

namespace {

// Whether a segment loads a byte at the address (segments wrap at $FFFF).
bool covers(const Segment& segment, uint16_t address) {
  return static_cast<uint16_t>(address - segment.address) < segment.bytes.size() ||
         segment.bytes.size() > 0xFFFF;
}

}  // namespace

SimResult AtariSim::run(uint16_t address, uint64_t limit) {
  exited = false;
  const uint8_t savedS = cpu.s;
  // An RTS from the routine lands on the processor's return trap at $FFF0.
  cpu.push(static_cast<uint8_t>((Cpu6502::kReturnTrapAddress - 1) >> 8));
  cpu.push(static_cast<uint8_t>(Cpu6502::kReturnTrapAddress - 1));
  cpu.pc = address;
  cpu.message.clear();

  int stop = Cpu6502::Continue;
  bool stoppedByStep = false;  // the processor stopped, not the run loop
  for (uint64_t steps = 0;; ++steps) {
    if (steps == limit) {
      cpu.message = "instruction limit reached at " + formatAddress(cpu.pc);
      break;
    }
    stop = cpu.step();
    if (stop != Cpu6502::Continue) {
      stoppedByStep = true;
      break;
    }
    if (cpu.tickInterval != 0 && cpu.instructions >= cpu.nextTick) [[unlikely]] {
      cpu.nextTick = cpu.instructions + cpu.tickInterval;
      // The counter's third byte is the lowest.
      for (int i = 2; i >= 0; --i) {
        uint8_t& b = cpu.memory[static_cast<uint16_t>(cpu.tickClock + i)];
        if (++b != 0) break;
      }
      if (cpu.tickHandler && !cpu.tickHandler(cpu)) {
        if (cpu.message.empty()) cpu.message = "stopped by the tick at " + formatAddress(cpu.pc);
        stop = Cpu6502::Stopped;
        break;
      }
    }
    if (output.size() > cio::kMaxOutputBytes) [[unlikely]] {
      cpu.message = "output limit reached at " + formatAddress(cpu.pc) +
                    ": more than 16 MiB written to E: and P:";
      stop = Cpu6502::Stopped;
      break;
    }
  }

  SimResult result;
  // The routine returned when the return trap itself stopped the processor
  // (with the ROM switched off the trap does not fire there); a stop of the
  // loop itself that happens to leave PC at $FFF0 (a routine that ended with
  // JMP CIOV, say) is no return.
  const bool returned = stoppedByStep && stop == Cpu6502::Stopped &&
                        cpu.pc == Cpu6502::kReturnTrapAddress &&
                        cpu.readPages[0xFF] == cpu.memory.data() + 0xFF00;
  if (exited) {
    cpu.s = savedS;
    result.ok = true;
  } else if (returned) {
    result.ok = true;
  } else {
    result.message = cpu.message;
  }
  result.instructions = cpu.instructions;
  return result;
}

SimResult AtariSim::runXex(const std::vector<Segment>& segments, std::optional<uint16_t> defaultRunAddress,
                           uint64_t limit, const std::function<void(Cpu6502&)>& beforeRun,
                           LimitScope scope) {
  SimResult result;
  const uint64_t startCount = cpu.instructions;
  // The instructions the next run may take.
  const auto budget = [&]() -> uint64_t {
    if (scope == LimitScope::EachRun) return limit;
    const uint64_t used = cpu.instructions - startCount;
    return used >= limit ? 0 : limit - used;
  };
  const auto finish = [&]() -> SimResult {
    result.output = output;
    result.instructions = cpu.instructions;
    return result;
  };

  std::optional<uint16_t> runAddress;
  for (const Segment& segment : segments) {
    pokeWord(os::INITAD, 0);
    for (size_t i = 0; i < segment.bytes.size(); ++i) poke(segment.address + i, segment.bytes[i]);
    if (covers(segment, os::RUNAD) || covers(segment, os::RUNAD + 1)) runAddress = peekWord(os::RUNAD);
    if (covers(segment, os::INITAD) || covers(segment, os::INITAD + 1)) {
      const uint16_t init = peekWord(os::INITAD);
      const SimResult initRun = run(init, budget());
      if (exited) {
        result.ok = true;
        return finish();
      }
      if (!initRun.ok) {
        result.message = "INITAD " + formatAddress(init) + ": " + initRun.message;
        return finish();
      }
    }
  }
  if (!runAddress) runAddress = defaultRunAddress;
  if (beforeRun) beforeRun(cpu);
  if (runAddress) {
    const SimResult programRun = run(*runAddress, budget());
    result.ok = programRun.ok;
    result.message = programRun.message;
  } else {
    result.ok = true;
  }
  return finish();
}

// ---------------------------------------------------------------------------
// --sim

namespace {

// The OS ROM, for the floating-point package: --rom, else the first one the
// support-file search finds. Warns when there is none or when it is AltirraOS.
void loadRom(const Options& options, AtariSim& sim, Diagnostics& diagnostics) {
  const SourcePos nowhere{};
  std::optional<fs::path> rom;
  if (!options.rom.empty()) {
    rom = options.rom;
  } else {
    rom = findOsRom();
    if (!rom)
      diagnostics.warning(
          212, nowhere,
          "--sim without an OS ROM: floating point routines will not work (pass --rom)");
    else if (rom->filename() == "altirraos-xl.rom")
      diagnostics.warning(212, nowhere,
                          "--sim: no Atari OS ROM found, using AltirraOS (" + pathText(*rom) +
                              "); a number may differ in its last digit (pass --rom)");
  }
  if (!rom) return;
  std::string error;
  if (!sim.loadOsRom(*rom, error))
    diagnostics.warning(212, nowhere, error);
  else if (options.verbose)
    writeStderr("simulator: OS ROM " + pathText(*rom) + "\n");
}

// The keys, the schedules, the machine and the host directory.
void setUp(const Options& options, AtariSim& sim, Diagnostics& diagnostics) {
  if (!options.simInput.empty()) {
    std::string error;
    if (std::optional<std::string> text = readTextFile(options.simInput, error)) {
      sim.input = std::move(*text);
      sim.inputPosition = 0;
    } else {
      diagnostics.unrelatedError(201, SourcePos{}, error);
    }
  }
  sim.consoleSchedule = options.simConsole;
  sim.triggerSchedule = options.simTrig;
  sim.stickSchedule = options.simStick;
  sim.ntsc = options.simNtsc;
  if (!options.simMem.empty())
    if (const std::optional<AtariSim::Memory> kind = AtariSim::memoryFromName(options.simMem))
      sim.setMemory(*kind);
  const fs::path outputDirectory = options.output.parent_path();
  sim.hostDirectory = outputDirectory.empty() ? fs::path(".") : outputDirectory;
}

// --sim-profile: one line "ADDR COUNT" for every address that ran. A profile
// that cannot be written is no error, but a warning says so.
void writeProfile(const fs::path& path, const std::vector<uint64_t>& profile,
                  Diagnostics& diagnostics) {
  std::string text;
  for (size_t address = 0; address < profile.size(); ++address) {
    if (profile[address] == 0) continue;
    text += hexDigits(static_cast<uint32_t>(address), 4) + ' ' + std::to_string(profile[address]) + '\n';
  }
  std::string error;
  if (!writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()), error))
    diagnostics.warning(212, SourcePos{},
                        "--sim-profile: " + error + "; the profile was not written");
}

}  // namespace

void runInSimulator(const Options& options, const std::vector<Segment>& segments,
                    std::optional<uint16_t> runAddress, std::optional<uint16_t> endAddress,
                    CompileResult& result, Diagnostics& diagnostics) {
  const auto sim = std::make_unique<AtariSim>();
  loadRom(options, *sim, diagnostics);
  setUp(options, *sim, diagnostics);
  if (endAddress) sim->setExitAddress(*endAddress);

  std::vector<uint64_t> profile;
  if (!options.simProfile.empty()) {
    profile.assign(65536, 0);
    sim->cpu.profile = &profile;
  }
  const SimResult run = sim->runXex(segments, runAddress, options.simLimit);
  if (!options.simProfile.empty()) {
    writeProfile(options.simProfile, profile, diagnostics);
    sim->cpu.profile = nullptr;
  }

  result.stdoutText = options.simScreen ? sim->screenText() : run.output;
  if (options.verbose) writeStderr("simulator: " + std::to_string(run.instructions) + " instructions\n");
  if (!run.ok) diagnostics.unrelatedError(213, SourcePos{}, run.message);
}

}  // namespace kvl::sim
