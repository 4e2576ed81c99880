// Running a compiled BASIC program in atari800 and keeping its memory.

#include "helpers/machine_memory.h"

#include <optional>

#include "helpers/basic_run.h"
#include "helpers/label_file.h"
#include "helpers/test_files.h"
#include "sim/screen.h"
#include "support/text.h"

namespace kvl::test {

// Compiles a BASIC program, runs it in the emulator up to the address of rt_end_loop, and turns a
// memory dump into screen text. runOnMachineForMemory gets that address from the label file of the
// same compilation, so the two must belong together. Its memory field can go straight to
// screenOfMemory, which answers an empty dump with empty text.
std::string screenOfMemory(std::vector<std::uint8_t> memory) {
  if (memory.size() != 0x10000) return {};
  const auto word = [&](unsigned at) { return memory[at] | memory[at + 1] << 8; };
  const unsigned cursor = word(0x5E);
  const std::uint8_t under = memory[0x5D];
  // Only a cell that holds the saved byte with bit 7 flipped is restored: with 0x21 saved, 0xA1
  // becomes 0x21, and other contents stay.
  if (memory[cursor] == (under ^ 0x80)) memory[cursor] = under;
  const unsigned screen = word(0x58);
  std::string text;
  for (unsigned row = 0; row < 24; ++row) {
    for (unsigned column = 0; column < 40; ++column)
      text +=
          static_cast<char>(sim::internalToAtascii(memory[(screen + row * 40 + column) & 0xFFFF]));
    text += '\n';
  }
  return trimScreen(text);
}

std::string whyNoMachine() {
  if (!std::filesystem::exists(sharedEmulatorScript()))
    return sharedEmulatorScript().string() + " is absent";
  return {};
}

MachineMemoryRun runOnMachineForMemory(const std::string& source, const std::string& name,
                                       const std::vector<std::string>& options, unsigned frames,
                                       const std::vector<std::string>& machine) {
  TempDir dir("kvl-machine");
  const CompiledWithLabels program = compileWithLabels(dir, source, name, options);
  MachineMemoryRun run;
  run.status = program.compiled.status;
  run.err = program.compiled.err;
  if (run.status != 0) return run;
  // Without this address the emulator has no stopping point, so the run ends here with status 0
  // but finished false.
  const std::optional<std::uint32_t> end = labelInLabFile(readFile(program.lab), "rt_end_loop");
  if (!end) {
    run.err += "the label file names no rt_end_loop";
    return run;
  }
  std::vector<std::string> emulator = {sharedEmulatorScript().string(),
                                       program.xex.string(),
                                       std::to_string(frames),
                                       "-until-pc",
                                       formatAddress(*end),
                                       "-mem",
                                       (dir / "memory").string()};
  // The caller's options come last, after the script's positional arguments and the options set
  // here.
  emulator.insert(emulator.end(), machine.begin(), machine.end());
  const RunResult real = runProgram(emulator, dir.path());
  run.err += real.err;
  run.finished = real.status == 0;
  run.screen = trimScreen(real.out);
  // The dump is read whatever the exit status, so memory may be filled while finished is false.
  if (std::filesystem::exists(dir / "memory")) run.memory = readBytes(dir / "memory");
  // A dump of another size is dropped, which leaves memory either empty or exactly 65536 bytes.
  if (run.memory.size() != 0x10000) run.memory.clear();
  return run;
}

}  // namespace kvl::test
