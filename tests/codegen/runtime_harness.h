#pragma once
// A compiled program's runtime driven routine by routine: a BASIC program is
// compiled by korvale (with its label file), loaded into a simulated Atari
// with the OS ROM of ../shared (when it is there; without it the image can
// still be read, but the ROM's routines are missing), and single runtime
// routines are then called
// with the registers and operands a test sets up. rt_error is caught, so a
// routine that raises an error hands back its number instead of ending the
// program.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "asm/xex.h"
#include "basic/atari_float.h"
#include "helpers/basic_run.h"
#include "helpers/hex_bytes.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "sim/atari_sim.h"

namespace kvl::test {

// The OS ROM's floating-point entries.
inline constexpr uint16_t kRomFadd = 0xDA66;
inline constexpr uint16_t kRomFsub = 0xDA60;
inline constexpr uint16_t kRomFmul = 0xDADB;
inline constexpr uint16_t kRomFdiv = 0xDB28;
inline constexpr uint16_t kRomIfp = 0xD9AA;
inline constexpr uint16_t kRomFpi = 0xD9D2;
inline constexpr uint16_t kFr0 = 0xD4;
inline constexpr uint16_t kFr1 = 0xE0;

// What one call of a routine did.
struct CallResult {
  bool returned = false;  // it came back with RTS
  int error = 0;          // the error it raised through rt_error, 0 for none
  bool carry = false;     // the carry it returned with
  bool decimal = false;   // the decimal flag it returned with
};

class RuntimeHarness {
 public:
  // Compiles `source` as `name` with the options; `ok()` tells whether that
  // and the loading worked, `problem()` what went wrong.
  RuntimeHarness(const std::string& source, const std::string& name,
                 const std::vector<std::string>& options) {
    TempDir dir("kvl-harness");
    const std::filesystem::path program = dir.write(name, source);
    std::vector<std::string> words = {program.string(), "-o", (dir / "prog.xex").string(),
                                      "--lab", (dir / "prog.lab").string()};
    words.insert(words.end(), options.begin(), options.end());
    const RunResult run = runKorvale(words, dir.path());
    messages_ = run.err;
    if (run.status != 0) {
      problem_ = "korvale failed: " + run.err;
      return;
    }
    readLabels(readFile(dir / "prog.lab"));
    const std::string xex = readFile(dir / "prog.xex");
    std::string error;
    const auto segments = parseXex(std::vector<uint8_t>(xex.begin(), xex.end()), error);
    if (!segments) {
      problem_ = "the executable does not read back: " + error;
      return;
    }
    if (!sharedRom().empty() && !sim_.loadOsRom(sharedRom(), error)) {
      problem_ = error;
      return;
    }
    for (const Segment& segment : *segments)
      for (size_t i = 0; i < segment.bytes.size(); ++i)
        sim_.poke(segment.address + i, segment.bytes[i]);
    const uint16_t errorEntry = address("rt_error");
    sim_.cpu.setTrap(errorEntry, [this](sim::Cpu6502& cpu) {
      raised_ = cpu.a;
      return false;
    });
    ok_ = errorEntry != 0;
    if (!ok_) problem_ = "the label file names no rt_error";
  }

  bool ok() const { return ok_; }
  // What korvale printed on its standard error.
  const std::string& messages() const { return messages_; }
  const std::string& problem() const { return problem_; }
  sim::AtariSim& sim() { return sim_; }

  // The address of a label of the label file, 0 when it has none.
  uint16_t address(const std::string& label) const {
    const auto it = labels_.find(label);
    return it == labels_.end() ? 0 : it->second;
  }

  // Calls the routine at `entry` as a JSR would, on a fresh stack.
  CallResult call(uint16_t entry) {
    raised_ = 0;
    sim_.cpu.s = 0xFF;
    sim_.cpu.p = 0x24;
    const sim::SimResult run = sim_.run(entry, 2000000);
    CallResult result;
    result.returned = run.ok;
    result.error = raised_;
    result.carry = (sim_.cpu.p & sim::Cpu6502::flagC) != 0;
    result.decimal = (sim_.cpu.p & sim::Cpu6502::flagD) != 0;
    return result;
  }
  CallResult call(const std::string& routine) { return call(address(routine)); }

  // Six bytes of memory, and six bytes into memory.
  AtariFloat read6(uint16_t at) const {
    AtariFloat f;
    for (size_t i = 0; i < 6; ++i) f[i] = sim_.peek(at + i);
    return f;
  }
  void write6(uint16_t at, const AtariFloat& f) {
    for (size_t i = 0; i < 6; ++i) sim_.poke(at + i, f[i]);
  }
  uint16_t word(uint16_t at) const { return sim_.peekWord(at); }

  // The byte code the next operation reads its operands from.
  void setOperands(uint16_t at, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) sim_.poke(at + i, bytes[i]);
    sim_.pokeWord(address("rt_pc"), at);
  }

 private:
  void readLabels(const std::string& text) {
    // Lines "bank<TAB>address<TAB>name", the address four hexadecimal digits.
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      const size_t first = line.find('\t');
      const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
      if (second != first + 5) continue;
      labels_[line.substr(second + 1)] =
          static_cast<uint16_t>(std::stoul(line.substr(first + 1, 4), nullptr, 16));
    }
  }

  sim::AtariSim sim_;
  std::map<std::string, uint16_t> labels_;
  bool ok_ = false;
  std::string problem_;
  std::string messages_;
  int raised_ = 0;
};


}  // namespace kvl::test
