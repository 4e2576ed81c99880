#include "sim/atari_sim.h"

#include <cstdio>

#include "support/files.h"
#include "support/paths.h"

namespace kvl::sim {

namespace {

// The PORTB bits that form the bank number, lowest first, per configuration.
struct MemoryLayout {
  std::string_view name;
  size_t banks;
  std::array<int8_t, 6> bankBits;  // -1 ends the list
};

constexpr std::array<MemoryLayout, 8> layouts = {{
    {"", 0, {-1, -1, -1, -1, -1, -1}},
    {"64", 0, {-1, -1, -1, -1, -1, -1}},
    {"130xe", 4, {2, 3, -1, -1, -1, -1}},
    {"192", 8, {2, 3, 6, -1, -1, -1}},
    {"rambo320", 16, {2, 3, 5, 6, -1, -1}},
    {"compy320", 16, {2, 3, 6, 7, -1, -1}},
    {"576", 32, {1, 2, 3, 5, 6, -1}},
    {"1088", 64, {1, 2, 3, 5, 6, 7}},
}};

constexpr size_t kBankSize = 16384;

std::string romSizeMessage(size_t size) {
  return "not an OS ROM (expected 16384 or 10240 bytes, got " + std::to_string(size) + ")";
}

const MemoryLayout& layoutOf(AtariSim::Memory kind) { return layouts[static_cast<size_t>(kind)]; }

}  // namespace

std::optional<AtariSim::Memory> AtariSim::memoryFromName(std::string_view name) {
  for (size_t i = 1; i < layouts.size(); ++i)
    if (layouts[i].name == name) return static_cast<Memory>(i);
  return std::nullopt;
}

size_t AtariSim::extendedMemorySize(Memory kind) { return layoutOf(kind).banks * kBankSize; }

// ---------------------------------------------------------------------------
// Construction

AtariSim::AtariSim() {
  // OS variables.
  pokeWord(os::DOSVEC, os::WARMSV);
  poke(os::RAMTOP, 0xC0);
  poke(os::LMARGN, 2);
  poke(os::RMARGN, 39);
  poke(os::ROWCRS, 0);
  pokeWord(os::COLCRS, 2);
  for (int i = 0; i < 8; ++i) poke(os::PADDL0 + i, 0xE4);
  for (int i = 0; i < 4; ++i) poke(os::STICK0 + i, 0x0F);
  for (int i = 0; i < 8; ++i) poke(os::PTRIG0 + i, 1);
  for (int i = 0; i < 4; ++i) poke(os::STRIG0 + i, 1);
  poke(os::CH, 0xFF);
  poke(os::SHFLOK, 0x40);  // caps lock, as the OS starts
  poke(os::CHBAS, 0xE0);
  pokeWord(os::MEMLO, 0x0700);

  cpu.ioReadHandler = [this](Cpu6502&, uint16_t address) { ioReadHook(address); };

  // A GRAPHICS 0 screen without a text window, as S: OPEN lays it out; no S:
  // channel is open, so `screen` keeps its initial description.
  openScreen(0, false);

  // Channel blocks: 0 is E:, the others closed.
  for (int n = 0; n < 8; ++n) {
    const uint16_t iocb = static_cast<uint16_t>(os::IOCB0 + 16 * n);
    poke(iocb + os::ICHID, n == 0 ? 0 : 0xFF);
    pokeWord(iocb + os::ICPTL, n == 0 ? os::devicePutVector : os::closedPutVector);
    if (n == 0) poke(iocb + os::ICAX1, 12);
  }
  channels[0].kind = IocbChannel::Editor;
  channels[0].aux1 = 12;

  // The tick: RTCLOK every 10000 instructions, then tickHook.
  cpu.tickClock = os::RTCLOK;
  cpu.tickInterval = 10000;
  cpu.nextTick = cpu.instructions + 10000;
  cpu.tickHandler = [this](Cpu6502&) { return tickHook(); };

  // The handler table and the traps at the OS entry points.
  poke(os::HATABS, 'K');
  pokeWord(os::HATABS + 1, os::KEYBDV);
  pokeWord(os::KEYBDV + 4, os::keyboardGetVector);
  bindTrap(os::CIOV, &AtariSim::cioTrap);
  bindTrap(os::keyboardGetVector + 1, &AtariSim::keyboardGetTrap);
  bindTrap(os::screenPutVector + 1, &AtariSim::screenPutTrap);
  bindTrap(os::devicePutVector + 1, &AtariSim::putByteTrap);
  bindTrap(os::closedPutVector + 1, &AtariSim::closedChannelTrap);
  bindTrap(os::WARMSV, &AtariSim::warmStartTrap);
  bindTrap(os::handlerReturn, &AtariSim::handlerReturnTrap);

  // Flat memory would let data loaded into $C000-$FFFF overwrite the OS ROM;
  // the machine starts with the ROM and the RAM under it kept apart.
  setMemory(Memory::Xl64);
}

void AtariSim::bindTrap(uint16_t address, bool (AtariSim::*trap)()) {
  cpu.setTrap(address, [this, trap](Cpu6502&) { return (this->*trap)(); });
}

// ---------------------------------------------------------------------------
// Memory

void AtariSim::setMemory(Memory kind) {
  memoryKind = kind;
  if (kind == Memory::Flat) {
    extendedMemory.clear();
    ramUnderRom.clear();
    cpu.setPortbHandler({});
    cpu.resetPages();
    return;
  }
  extendedMemory.assign(extendedMemorySize(kind), 0);
  ramUnderRom.assign(16384, 0);
  poke(os::PORTB, 0xFF);
  cpu.setPortbHandler([this](uint8_t value) { portbHook(value); });
  mapMemory(0xFF);
}

void AtariSim::portbHook(uint8_t value) { mapMemory(value); }

void AtariSim::mapMemory(uint8_t v) {
  cpu.resetPages();
  if (memoryKind == Memory::Flat) return;
  const MemoryLayout& layout = layoutOf(memoryKind);

  // Extended memory at $4000-$7FFF while bit 4 is clear.
  if (!(v & 0x10) && layout.banks > 0) {
    unsigned value = 0;
    for (int i = 0; i < 6 && layout.bankBits[i] >= 0; ++i)
      if (v & (1u << layout.bankBits[i])) value |= 1u << i;
    uint8_t* bank = extendedMemory.data() + value * kBankSize;  // bank value + 1
    for (int page = 0x40; page < 0x80; ++page) {
      cpu.readPages[page] = bank + (page - 0x40) * 256;
      cpu.writePages[page] = bank + (page - 0x40) * 256;
    }
  }

  // The self-test ROM at $5000-$57FF while bit 7 is clear and bit 0 set.
  bool selfTest = !(v & 0x80) && (v & 0x01);
  if (memoryKind == Memory::Compy320) selfTest = selfTest && (v & 0x30) == 0x30;
  if (memoryKind == Memory::Xe1088) selfTest = selfTest && (v & 0x10);
  if (selfTest) {
    for (int page = 0x50; page < 0x58; ++page) {
      cpu.readPages[page] = selfTestWindow.data() + (page - 0x50) * 256;
      cpu.writePages[page] = writeSink.data();
    }
  }

  // The OS ROM (bit 0 set) or the RAM under it; $D000-$D7FF stays I/O.
  for (int page = 0xC0; page < 0x100; ++page) {
    if (page >= 0xD0 && page < 0xD8) continue;
    if (v & 0x01) {
      cpu.writePages[page] = writeSink.data();
    } else {
      uint8_t* ram = ramUnderRom.data() + (page - 0xC0) * 256;
      cpu.readPages[page] = ram;
      cpu.writePages[page] = ram;
    }
  }
}

// ---------------------------------------------------------------------------
// OS ROM and traps

bool AtariSim::loadOsRom(const std::filesystem::path& path, std::string& error) {
  const std::optional<std::vector<uint8_t>> bytes = readFileBytes(path, error);
  if (!bytes) return false;
  std::string message;
  if (!setOsRom(*bytes, message)) {
    error = pathText(path) + ": " + message;
    return false;
  }
  return true;
}

bool AtariSim::setOsRom(const std::vector<uint8_t>& bytes, std::string& error) {
  if (bytes.size() == 16384) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (i >= 0x1000 && i < 0x1800) continue;  // $D000-$D7FF is I/O
      cpu.memory[0xC000 + i] = bytes[i];
    }
  } else if (bytes.size() == 10240) {
    for (size_t i = 0; i < bytes.size(); ++i) cpu.memory[0xD800 + i] = bytes[i];
  } else {
    error = romSizeMessage(bytes.size());
    return false;
  }
  trapKeyboardGet();
  return true;
}

void AtariSim::trapKeyboardGet() {
  const uint16_t vector = os::KEYBDV + 4;
  const uint16_t routine = static_cast<uint16_t>(cpu.read(vector) | (cpu.read(vector + 1) << 8));
  bindTrap(static_cast<uint16_t>(routine + 1), &AtariSim::keyboardGetTrap);
}

void AtariSim::setExitAddress(uint16_t address) { bindTrap(address, &AtariSim::exitTrap); }

bool AtariSim::exitTrap() {
  exited = true;
  return false;
}

bool AtariSim::warmStartTrap() {
  if (memoryKind == Memory::Flat || (peek(os::PORTB) & 0x01)) {
    exited = true;
    return false;
  }
  cpu.message = osRomSwitchedOffMessage(cpu.pc);
  return false;
}

// ---------------------------------------------------------------------------
// Hardware registers, schedules and the tick

uint8_t AtariSim::readTrigger(int index) const {
  uint8_t value = 1;
  for (const JoystickEvent& e : triggerSchedule)
    if (e.index == index && e.instruction <= cpu.instructions) value = e.value;
  return value;
}

std::array<uint8_t, 2> AtariSim::readSticks() const {
  std::array<uint8_t, 2> sticks = {15, 15};
  for (const JoystickEvent& e : stickSchedule)
    if (e.index < 2 && e.instruction <= cpu.instructions) sticks[e.index] = e.value;
  return sticks;
}

uint8_t AtariSim::readConsole() const {
  uint8_t value = 7;
  for (const ConsoleKeyEvent& e : consoleSchedule)
    if (e.instruction <= cpu.instructions) value = e.keys;
  return value;
}

void AtariSim::ioReadHook(uint16_t address) {
  uint8_t value;
  if (address == os::RANDOM) {
    // A 17-bit shift register, eight steps per read; bits 9-16 are read.
    uint32_t state = randomState;
    for (int i = 0; i < 8; ++i) state = ((state << 1) & 0x1FFFE) | (((state >> 16) ^ (state >> 13)) & 1);
    randomState = state;
    value = static_cast<uint8_t>(state >> 9);
  } else if ((address & 0xFF00) == 0xD000) {
    const unsigned reg = address & 0x1F;
    if (reg < 0x10) value = 0;
    else if (reg <= 0x11) value = readTrigger(static_cast<int>(reg - 0x10));
    else if (reg == 0x12) value = 1;
    else if (reg == 0x13) value = 0;
    else if (reg == 0x14) value = ntsc ? 15 : 1;
    else if (reg < 0x1F) value = 15;
    else value = readConsole();
  } else if ((address & 0xFF00) == 0xD300 && (address & 3) == 0) {
    if (stickSchedule.empty()) {
      value = 255;
    } else {
      const auto sticks = readSticks();
      value = static_cast<uint8_t>(sticks[1] * 16 + sticks[0]);
    }
  } else if (address == os::VCOUNT) {
    const uint64_t lines = ntsc ? 131 : 156;
    value = static_cast<uint8_t>(((cpu.instructions % 10000) * lines / 10000 + 124) % lines);
  } else {
    return;  // keeps the byte last written there
  }
  cpu.memory[address] = value;
}

bool AtariSim::tickHook() {
  const auto sticks = readSticks();
  for (int i = 0; i < 2; ++i) {
    const uint8_t s = sticks[i];
    const uint8_t t = readTrigger(i);
    poke(os::STICK0 + i, s);
    poke(os::STICK0 + 2 + i, s);
    poke(os::STRIG0 + i, t);
    poke(os::STRIG0 + 2 + i, t);
    poke(os::PTRIG0 + 2 * i, (s >> 2) & 1);
    poke(os::PTRIG0 + 4 + 2 * i, (s >> 2) & 1);
    poke(os::PTRIG0 + 2 * i + 1, (s >> 3) & 1);
    poke(os::PTRIG0 + 5 + 2 * i, (s >> 3) & 1);
  }
  if (inputPosition < input.size() && peek(os::CH) == 0xFF)
    poke(os::CH, keyCode(static_cast<uint8_t>(input[inputPosition])));
  return true;
}

// CIO devices (cio.cpp) and running programs (run.cpp) are in files of their own.

}  // namespace kvl::sim
