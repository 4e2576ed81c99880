// Running a BASIC program and keeping the memory it leaves.

#include "helpers/basic_memory.h"

#include <memory>
#include <sstream>

#include "asm/xex.h"
#include "helpers/basic_run.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "sim/atari_sim.h"

namespace kvl::test {

namespace {

constexpr std::uint64_t kInstructionLimit = 200000000;

// The label file of --lab: after two lines of heading, one
// "BANK<tab>ADDRESS<tab>NAME" line a label, the address in hexadecimal.
std::map<std::string, std::uint16_t> readLabels(const std::string& text) {
  std::map<std::string, std::uint16_t> labels;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t first = line.find('\t');
    const size_t second = line.find('\t', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string address = line.substr(first + 1, second - first - 1);
    if (address.empty() || address.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
      continue;
    labels[line.substr(second + 1)] = static_cast<std::uint16_t>(std::stoul(address, nullptr, 16));
  }
  return labels;
}

}  // namespace

std::optional<std::array<std::uint8_t, 6>> BasicMemoryRun::variable(const std::string& name) const {
  auto found = labels.find("var_" + name);
  if (found == labels.end() || memory.size() < 0x10000) return std::nullopt;
  std::array<std::uint8_t, 6> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = memory[(found->second + i) & 0xFFFF];
  return bytes;
}

BasicMemoryRun runBasicForMemory(const std::string& source, const std::string& name,
                                 const std::vector<std::string>& options) {
  TempDir dir("kvl-memory");
  const std::filesystem::path program = dir.write(name, source);
  const std::filesystem::path xex = dir / "prog.xex";
  const std::filesystem::path lab = dir / "prog.lab";
  std::vector<std::string> words = {program.string(), "-o", xex.string(), "--lab", lab.string()};
  words.insert(words.end(), options.begin(), options.end());
  const RunResult compiled = runKorvale(words, dir.path());
  BasicMemoryRun run;
  run.status = compiled.status;
  run.err = compiled.err;
  if (compiled.status != 0) return run;
  run.labels = readLabels(readFile(lab));

  std::string error;
  const std::optional<std::vector<Segment>> segments = parseXex(readBytes(xex), error);
  const auto sim = std::make_unique<sim::AtariSim>();
  if (!segments || sharedRom().empty() || !sim->loadOsRom(sharedRom(), error)) {
    run.err += error;
    return run;
  }
  sim->hostDirectory = dir.path();
  auto end = run.labels.find("kvl_end");
  if (end != run.labels.end()) sim->setExitAddress(end->second);
  const sim::SimResult result = sim->runXex(*segments, std::nullopt, kInstructionLimit);
  run.finished = result.ok && sim->exited;
  if (!result.ok) run.err += result.message;
  run.screen = trimScreen(sim->screenText());
  run.memory.assign(sim->cpu.memory.begin(), sim->cpu.memory.end());
  run.files = sim->files;
  return run;
}

}  // namespace kvl::test
