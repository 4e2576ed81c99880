// cpu-image-run FILE START: runs a raw 64 KB memory image on a bare Cpu6502.
// The image is loaded at $0000 and run from START (hexadecimal) until an
// instruction leaves PC where it was (a JMP * or a branch to itself) or 200
// million instructions have run. BRK does what the 6502 does: it pushes its
// address + 2 and P with B set, sets I and jumps through $FFFE. Prints
// "pc=XXXX instructions=N". Meant for processor test images.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "sim/cpu6502.h"

namespace {

constexpr uint64_t kLimit = 200000000;

bool parseHex(std::string text, uint16_t& value) {
  if (!text.empty() && text[0] == '$') text.erase(0, 1);
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
  if (text.empty() || text.size() > 4) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 16);
  if (*end != '\0') return false;
  value = static_cast<uint16_t>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  uint16_t start = 0;
  if (argc != 3 || !parseHex(argv[2], start)) {
    std::fprintf(stderr, "usage: cpu-image-run FILE START (START in hexadecimal)\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cpu-image-run: cannot open %s\n", argv[1]);
    return 1;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() > 65536) {
    std::fprintf(stderr, "cpu-image-run: %s is larger than 64 KB\n", argv[1]);
    return 1;
  }

  auto cpu = std::make_unique<kvl::sim::Cpu6502>();
  cpu->setTrap(kvl::sim::Cpu6502::kReturnTrapAddress, {});  // a bare processor
  for (size_t i = 0; i < bytes.size(); ++i) cpu->memory[i] = static_cast<uint8_t>(bytes[i]);
  cpu->pc = start;

  while (cpu->instructions < kLimit) {
    const uint16_t before = cpu->pc;
    const int result = cpu->step();
    if (result == kvl::sim::Cpu6502::Break) {
      const uint16_t ret = static_cast<uint16_t>(cpu->pc + 2);
      cpu->push(static_cast<uint8_t>(ret >> 8));
      cpu->push(static_cast<uint8_t>(ret));
      cpu->push(cpu->p | kvl::sim::Cpu6502::flagB | kvl::sim::Cpu6502::flagU);
      cpu->p |= kvl::sim::Cpu6502::flagI;
      cpu->pc = static_cast<uint16_t>(cpu->memory[0xFFFE] | (cpu->memory[0xFFFF] << 8));
    } else if (result != kvl::sim::Cpu6502::Continue) {
      std::fprintf(stderr, "cpu-image-run: %s\n", cpu->message.c_str());
      break;
    }
    if (cpu->pc == before) break;
  }
  std::printf("pc=%04X instructions=%llu\n", cpu->pc, static_cast<unsigned long long>(cpu->instructions));
  return 0;
}
