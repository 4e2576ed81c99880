// Running a BASIC program and keeping the memory it leaves.

#include "helpers/basic_memory.h"

#include <memory>
#include <utility>

#include "asm/xex.h"
#include "helpers/basic_run.h"
#include "helpers/label_file.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "sim/atari_sim.h"

namespace kvl::test {

namespace {

// The same budget that runBasic gives through --sim-limit, so a program that ends in one helper
// does not run out of instructions in the other.
constexpr std::uint64_t kInstructionLimit = 200000000;

}  // namespace

// Labels are looked up with the prefix, so "A" finds var_A. The size check covers a run that
// returned early: labels may be filled while memory is still empty.
std::optional<std::array<std::uint8_t, 6>> BasicMemoryRun::variable(const std::string& name) const {
  auto found = labels.find("var_" + name);
  if (found == labels.end() || memory.size() < 0x10000) return std::nullopt;
  std::array<std::uint8_t, 6> bytes{};
  // The mask wraps at the top of memory: for a label at $FFFD the fourth byte comes from $0000.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = memory[(found->second + i) & 0xFFFF];
  return bytes;
}

BasicMemoryRun runBasicForMemory(const std::string& source, const std::string& name,
                                 const std::vector<std::string>& options,
                                 const std::string& keys) {
  TempDir dir("kvl-memory");
  const CompiledWithLabels program = compileWithLabels(dir, source, name, options);
  BasicMemoryRun run;
  run.status = program.compiled.status;
  run.err = program.compiled.err;
  if (run.status != 0) return run;
  std::string error;
  std::optional<std::map<std::string, std::uint16_t>> labels =
      readLabFile(readFile(program.lab), error);
  if (!labels) {
    run.err += "the label file: " + error;
    return run;
  }
  run.labels = std::move(*labels);

  const std::optional<std::vector<Segment>> segments = parseXex(readBytes(program.xex), error);
  const auto sim = std::make_unique<sim::AtariSim>();
  // Status stays 0 on this return although nothing ran, so a test has to look at finished or
  // memory as well.
  if (!segments || sharedRom().empty() || !sim->loadOsRom(sharedRom(), error)) {
    run.err += error;
    return run;
  }
  sim->hostDirectory = dir.path();
  sim->input = keys;
  auto end = run.labels.find("kvl_end");
  if (end != run.labels.end()) sim->setExitAddress(end->second);
  const sim::SimResult result = sim->runXex(*segments, std::nullopt, kInstructionLimit);
  // A run that is ok but did not exit leaves finished false and adds nothing to err.
  run.finished = result.ok && sim->exited;
  if (!result.ok) run.err += result.message;
  run.screen = trimScreen(sim->screenText());
  // Kept after a failed run too, so memory alone does not show that the program ended.
  run.memory.assign(sim->cpu.memory.begin(), sim->cpu.memory.end());
  run.files = sim->files;
  return run;
}

}  // namespace kvl::test
