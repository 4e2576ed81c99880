// Single runtime routines on the simulated Atari.

#include "helpers/runtime_routines.h"

#include <map>
#include <sstream>
#include <vector>

#include "asm/asm_source.h"
#include "asm/assembler.h"
#include "runtime/runtime_text.h"
#include "support/diagnostics.h"
#include "support/source_file.h"

namespace kvl::test {

struct RuntimeRoutines::Labels {
  std::map<std::string, std::uint16_t> byName;  // upper-case names
};

namespace {

// Changes ASCII letters only, whatever the locale. Labels are stored and looked up through it, so
// their case does not matter to a test.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// The generator's choices of variant for the kind of program.
std::map<std::string, std::string> variantEquates(const RuntimeVariant& v) {
  // Each equate is paired with the label it stands for. romFp outweighs smallFpi: the small FPI is
  // chosen only when the ROM's arithmetic is not.
  std::map<std::string, std::string> e = {
      {"KVL_FMUL", v.romFp ? "ROMFMUL" : "FMUL"},
      {"KVL_FMULK", v.romFp ? "ROMFMUL" : "FMULK"},
      {"KVL_FDIV", v.romFp ? "ROMFDIV" : "FDIV"},
      {"KVL_IFP", v.romFp ? "ROMIFP" : "IFP"},
      {"KVL_FPI", v.romFp ? (v.turbo ? "RT_TB_ROM_FPI" : "ROMFPI")
                          : (v.smallFpi ? "RT_FPI_SMALL" : "FPI")},
      {"KVL_FPI_ROUND", v.turbo ? "RT_TB_FPI_ROUND" : "RT_FPI_ROUND"},
      {"KVL_FPS_LONG", v.turbo ? "RT_TB_FPS_THREE" : "RT_FPS_FAIL"},
      {"KVL_PRINT_STRING", v.turbo ? "RT_PRINT_CIO" : "RT_PRINT_DIRECT"},
  };
  for (const char* name : {"LOG", "LOG10", "EXP", "EXP10", "PLYEVL", "REDRNG"}) {
    const std::string n(name);
    std::string target = v.romFp ? "ROM" + n : "RT_" + n;
    // Matches EXP and EXP10, and comes after the ROM choice so that it wins: with turbo and romFp
    // both set, KVL_LOG is ROMLOG but KVL_EXP is RT_TB_EXP.
    if (v.turbo && n.rfind("EXP", 0) == 0) target = "RT_TB_" + n;
    e["KVL_" + n] = target;
  }
  return e;
}

SourceFile runtimeSource() {
  SourceFile file;
  file.number = 1;
  file.name = "runtime.asm";
  std::istringstream in{std::string(runtimeText())};
  std::string line;
  while (std::getline(in, line)) file.lines.push_back(line);
  return file;
}

}  // namespace

// Works in stages: load the ROM, assemble the runtime text, define what it left undefined, copy
// the bytes into the machine, then record the label addresses. A failure of the ROM or the
// assembly sets error_ and returns early, which leaves labels_ null, so address() finds nothing
// and call() reports a missing label.
RuntimeRoutines::RuntimeRoutines(const std::filesystem::path& rom, RuntimeVariant variant)
    : sim_(std::make_unique<sim::AtariSim>()), variant_(variant) {
  std::string romError;
  if (!sim_->loadOsRom(rom, romError)) {
    error_ = romError;
    return;
  }
  Diagnostics diagnostics;
  std::string messages;
  // The messages are gathered rather than printed, so that error_ can show them if the assembly
  // fails.
  diagnostics.sink = [&messages](const std::string& line) { messages += line + "\n"; };
  Assembler assembler(diagnostics);
  assembler.org(kOrigin, SourcePos{});
  const SourceFile source = runtimeSource();
  assembleSource(source, assembler, diagnostics);

  // Every label the generator would define: its chosen variants, the
  // dialect's numbers, and 0 for the tables a program would bring.
  const auto equates = variantEquates(variant);
  // The ids are gathered before the first equate is defined, so the label list is not being walked
  // while the loop below calls into the assembler.
  std::vector<int32_t> undefined;
  for (size_t id = 0; id < assembler.labels().size(); ++id)
    if (assembler.labels()[id].kind == AsmLabelKind::Undefined)
      undefined.push_back(static_cast<int32_t>(id));
  for (const int32_t id : undefined) {
    const std::string name = upper(assembler.labels()[id].name);
    // A name that matches none of the cases below keeps this 0.
    AsmExpr value = AsmExpr::number(0);
    if (auto it = equates.find(name); it != equates.end())
      value = AsmExpr::of(assembler.label(it->second));
    else if (name == "KVL_SIN_END")
      value = AsmExpr::number(variant.turbo ? 4 : 3);
    else if (name == "KVL_DIM_SLACK")
      value = AsmExpr::number(variant.turbo ? 0 : 1);
    else if (name == "KVL_FPS_LONG_AT")
      value = AsmExpr::number(variant.turbo ? 2 : 3);
    assembler.defineEquate(id, value, SourcePos{});
  }
  MemoryImage image;
  if (!assembler.assemble(image) || diagnostics.errors != 0) {
    error_ = "the runtime does not assemble alone:\n" + messages;
    return;
  }
  // Only bytes the assembly used are copied, and none from $C000 up, where the OS ROM has its
  // place; the rest of the machine's memory stays as it was.
  for (uint32_t a = kOrigin; a < 0xC000; ++a)
    if (image.isUsed(a)) sim_->poke(a, image.bytes[a]);

  auto labels = std::make_shared<Labels>();
  for (const AsmLabel& label : assembler.labels()) {
    if (label.kind == AsmLabelKind::Undefined) continue;
    const auto id = assembler.findLabel(label.name);
    if (!id) continue;
    if (const auto value = assembler.labelValue(*id))
      labels->byName[upper(label.name)] = static_cast<std::uint16_t>(*value);
  }
  // Set last, so labels_ is non-null only when the runtime was assembled and loaded.
  labels_ = labels;
}

std::optional<std::uint16_t> RuntimeRoutines::address(std::string_view label) const {
  if (!labels_) return std::nullopt;
  const auto it = labels_->byName.find(upper(label));
  if (it == labels_->byName.end()) return std::nullopt;
  return it->second;
}

RoutineCall RuntimeRoutines::call(std::string_view label, std::uint8_t a, std::uint8_t x,
                                  std::uint8_t y, std::uint64_t limit) {
  const auto at = address(label);
  if (!at) {
    RoutineCall none;
    none.message = "no label " + std::string(label);
    return none;
  }
  return callAt(*at, a, x, y, limit);
}

// Sets all registers afresh but leaves memory alone, so operands put in place with setNumber() or
// poke() beforehand are there for the routine. When the run does not succeed, `returned` is false
// and the message says why; the registers and flags are still those at the point where it stopped.
RoutineCall RuntimeRoutines::callAt(std::uint16_t address, std::uint8_t a, std::uint8_t x,
                                    std::uint8_t y, std::uint64_t limit) {
  sim::Cpu6502& cpu = sim_->cpu;
  cpu.a = a;
  cpu.x = x;
  cpu.y = y;
  // The stack starts out empty on each call, whatever an earlier call left on it.
  cpu.s = 0xFF;
  cpu.p = 0x24;  // interrupts off, decimal clear
  // The count is taken as a difference, so instructions run by earlier calls do not matter: 1000
  // before and 1450 after give 450.
  const std::uint64_t before = cpu.instructions;
  const sim::SimResult result = sim_->run(address, limit);
  RoutineCall done;
  done.returned = result.ok;
  done.message = result.message;
  done.carry = (cpu.p & sim::Cpu6502::flagC) != 0;
  done.decimal = (cpu.p & sim::Cpu6502::flagD) != 0;
  done.a = cpu.a;
  done.x = cpu.x;
  done.y = cpu.y;
  done.instructions = cpu.instructions - before;
  return done;
}

FpBytes RuntimeRoutines::number(std::uint16_t at) const {
  FpBytes value{};
  // Byte 0 is at the lowest address: a number at $D4 takes up $D4 to $D9.
  for (size_t i = 0; i < value.size(); ++i) value[i] = sim_->peek(at + i);
  return value;
}

void RuntimeRoutines::setNumber(std::uint16_t at, const FpBytes& value) {
  for (size_t i = 0; i < value.size(); ++i) sim_->poke(at + i, value[i]);
}

FpBytes RuntimeRoutines::number(std::string_view label) const {
  return number(address(label).value_or(0));
}

void RuntimeRoutines::setNumber(std::string_view label, const FpBytes& value) {
  setNumber(address(label).value_or(0), value);
}

}  // namespace kvl::test
