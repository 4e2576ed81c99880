/*
 * Exercises a simulated Atari from its start-up state through its hardware registers, banked
 * memory, OS ROM images, program end and frame tick. Most tests assemble a few 6502 bytes at $2000
 * and step the processor, so that reads and writes take the same path as a running program's.
 * Expected state is then checked through peek or directly in cpu.memory, extendedMemory and
 * ramUnderRom, which keep main memory or ROM, the extra banks and the hidden RAM apart.
 * Configuration such as setMemory has to come before the PORTB writes that depend on it.
 */
#include "sim/atari_sim.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "helpers/shared_files.h"
#include "helpers/test_files.h"

namespace kvl::sim {
namespace {

// Neither class can be copied or moved, so a fresh machine has to be a new object. That is why the
// fixture holds a pointer and tests replace it with make_unique instead of assigning to the
// machine.
static_assert(!std::is_copy_constructible_v<Cpu6502> && !std::is_move_constructible_v<Cpu6502>);
static_assert(!std::is_copy_assignable_v<Cpu6502> && !std::is_move_assignable_v<Cpu6502>);
static_assert(!std::is_copy_constructible_v<AtariSim> && !std::is_move_constructible_v<AtariSim>);
static_assert(!std::is_copy_assignable_v<AtariSim> && !std::is_move_assignable_v<AtariSim>);

class AtariSimTest : public ::testing::Test {
 protected:
  std::unique_ptr<AtariSim> sim = std::make_unique<AtariSim>();

  // Stores straight into cpu.memory, past the handling of banks, ROM and I/O that a program's
  // store goes through. Addresses wrap at 64 KB.
  void load(uint16_t address, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) sim->cpu.memory[(address + i) & 0xFFFF] = bytes[i];
  }
  // Runs code placed at $2000 for a number of steps; returns the last result.
  int runAt2000(const std::vector<uint8_t>& code, int steps) {
    load(0x2000, code);
    // Only pc is set here; the stack pointer and the other registers carry over from earlier calls
    // in the same test.
    sim->cpu.pc = 0x2000;
    int result = 0;
    // A step result of 0 means carry on, so the loop ends early at the first other value, such as
    // Cpu6502::Stopped.
    for (int i = 0; i < steps && result == 0; ++i) result = sim->cpu.step();
    return result;
  }
  // Reads an address the way a program does (LDA abs).
  uint8_t readByProgram(uint16_t address) {
    // The operand goes low byte first: $D20A becomes AD 0A D2. Exactly one instruction runs, so
    // each call moves the instruction count by one, which the schedule and VCOUNT tests rely on.
    EXPECT_EQ(runAt2000({0xAD, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)}, 1), 0);
    return sim->cpu.a;
  }
  void writeByProgram(uint16_t address, uint8_t value) {
    // A is set directly rather than by an LDA, so that the write, too, costs a single instruction.
    sim->cpu.a = value;
    EXPECT_EQ(runAt2000({0x8D, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)}, 1), 0);
  }
  // Calls a routine as JSR would, until it returns to the trap at $FFF0.
  int callRoutine(uint16_t address, int limit = 1000000) {
    // RTS adds one to the address it pulls, so $FFEF is pushed, high byte first, to land on $FFF0.
    sim->cpu.push(0xFF);
    sim->cpu.push(0xEF);
    sim->cpu.pc = address;
    sim->cpu.message.clear();
    int result = 0;
    // A routine that does not return within the limit gives 0, which callers can tell from the
    // Stopped that the trap at $FFF0 produces.
    for (int i = 0; i < limit && result == 0; ++i) result = sim->cpu.step();
    return result;
  }
};

// ---------------------------------------------------------------------------
// Construction

TEST_F(AtariSimTest, SetsTheOsVariablesAndChannelBlocks) {
  const AtariSim& m = *sim;
  EXPECT_EQ(m.peekWord(0x0A), 0xE474);  // DOSVEC
  EXPECT_EQ(m.peek(0x6A), 0xC0);        // RAMTOP
  EXPECT_EQ(m.peek(0x52), 2);
  EXPECT_EQ(m.peek(0x53), 39);
  EXPECT_EQ(m.peek(0x54), 0);
  EXPECT_EQ(m.peekWord(0x55), 2);
  // The paddle, stick and trigger shadows start at their values for controllers at rest: 15 for a
  // centred stick and 1 for a trigger that is not pressed.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m.peek(0x270 + i), 0xE4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.peek(0x278 + i), 0x0F);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m.peek(0x27C + i), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.peek(0x284 + i), 1);
  EXPECT_EQ(m.peek(0x2FC), 0xFF);
  EXPECT_EQ(m.peek(0x2F4), 0xE0);
  EXPECT_EQ(m.peekWord(0x2E7), 0x0700);
  // The GRAPHICS 0 screen in memory, but no S: screen open.
  EXPECT_EQ(m.peekWord(0x58), 0xBC40);
  // The addresses stack downwards from RAMTOP: $C000 less 40 * 24 = 960 bytes is $BC40 for the
  // screen, the display list starts 32 bytes below it, and MEMTOP is the byte before the list.
  EXPECT_EQ(m.peekWord(0x230), 0xBC20);
  EXPECT_EQ(m.peekWord(0x2E5), 0xBC1F);
  EXPECT_FALSE(m.screen.open);
  EXPECT_EQ(m.screen.address, 0xBC40);
  EXPECT_EQ(m.screen.width, 40);
  EXPECT_EQ(m.screen.rows, 24);
  // IOCB 0 is E:, the others closed.
  EXPECT_EQ(m.peek(0x340), 0);
  EXPECT_EQ(m.peek(0x34A), 12);
  // Put vectors hold the routine's address less one, because the OS reaches them by pushing the
  // vector and executing RTS. $E4EB therefore leads to the trap at $E4EC, and the closed channels'
  // $E4DB to $E4DC.
  EXPECT_EQ(m.peekWord(0x346), 0xE4EB);
  for (int n = 1; n < 8; ++n) {
    EXPECT_EQ(m.peek(0x340 + 16 * n), 0xFF);
    EXPECT_EQ(m.peekWord(0x346 + 16 * n), 0xE4DB);
    EXPECT_EQ(m.channels[n].kind, IocbChannel::Closed);
  }
  EXPECT_EQ(m.channels[0].kind, IocbChannel::Editor);
  EXPECT_EQ(m.channels[0].aux1, 12);
  // HATABS and the K: handler table.
  EXPECT_EQ(m.peek(0x31A), 'K');
  // A HATABS entry is the device letter followed by the address of its handler table. The GET
  // vector is at offset 4 of the table, hence $E424, and its $E4EF leads to the trap at $E4F0.
  EXPECT_EQ(m.peekWord(0x31B), 0xE420);
  EXPECT_EQ(m.peekWord(0xE424), 0xE4EF);
  for (uint16_t trap : {0xE456, 0xE4F0, 0xE4E8, 0xE4EC, 0xE4DC, 0xE474, 0xFFF0})
    EXPECT_TRUE(m.cpu.traps.contains(trap)) << std::hex << trap;
  // The tick.
  EXPECT_EQ(m.cpu.tickClock, 0x12);
  // The tick is counted in instructions, not in cycles or host time, which keeps runs repeatable.
  EXPECT_EQ(m.cpu.tickInterval, 10000u);
  EXPECT_EQ(m.cpu.nextTick, 10000u);
  EXPECT_TRUE(static_cast<bool>(m.cpu.tickHandler));
  // The fixed seed is what makes the RANDOM sequence below predictable.
  EXPECT_EQ(m.randomState, 46499u);
  EXPECT_FALSE(m.exited);
  EXPECT_TRUE(m.files.empty());
}

TEST_F(AtariSimTest, ClosedChannelVectorAnswers133) {
  // JSR through the closed channels' put vector: the trap returns Y = 133.
  ASSERT_EQ(runAt2000({0x20, 0xDC, 0xE4, 0xEA}, 2), 0);
  EXPECT_EQ(sim->cpu.y, 133);
  // The first step is the JSR and the second runs the trap, which also returns; pc is left on the
  // NOP, not yet executed.
  EXPECT_EQ(sim->cpu.pc, 0x2003);
}

// ---------------------------------------------------------------------------
// Hardware registers

TEST_F(AtariSimTest, RandomGivesTheSameSequenceOnEveryMachine) {
  const std::vector<uint8_t> expected = {0xD1, 0xC6, 0x2F, 0xFB, 0xA8, 0x13};
  for (int machine = 0; machine < 2; ++machine) {
    // A second machine has to start the sequence again, which would fail if the generator's state
    // were shared between machines or seeded from the clock.
    sim = std::make_unique<AtariSim>();
    std::vector<uint8_t> got;
    for (size_t i = 0; i < expected.size(); ++i) got.push_back(readByProgram(0xD20A));
    EXPECT_EQ(got, expected);
  }
}

TEST_F(AtariSimTest, GtiaRegistersAndMirrors) {
  struct Read {
    uint16_t address;
    uint8_t pal;
    uint8_t ntsc;
  };
  // The last three rows are mirrors: the registers repeat every 32 bytes, so $D034 answers as
  // $D014, $D0FF as $D01F and $D0F0 as $D010. Only $D014, which tells the TV system, differs
  // between PAL and NTSC.
  const std::vector<Read> reads = {
      {0xD000, 0, 0},   {0xD00F, 0, 0},   {0xD010, 1, 1},  {0xD011, 1, 1},   {0xD012, 1, 1},
      {0xD013, 0, 0},   {0xD014, 1, 15},  {0xD015, 15, 15}, {0xD01E, 15, 15}, {0xD01F, 7, 7},
      {0xD034, 1, 15},  {0xD0FF, 7, 7},   {0xD0F0, 1, 1},
  };
  for (bool ntsc : {false, true}) {
    sim = std::make_unique<AtariSim>();
    sim->ntsc = ntsc;
    for (const Read& r : reads)
      EXPECT_EQ(readByProgram(r.address), ntsc ? r.ntsc : r.pal) << std::hex << r.address << " ntsc " << ntsc;
  }
}

TEST_F(AtariSimTest, SchedulesTakeTheLastEntryDue) {
  // The later entry in the list wins, not the later instruction.
  sim->triggerSchedule = {{1000, 0, 0}, {500, 0, 1}, {0, 1, 0}};
  sim->cpu.instructions = 999;
  EXPECT_EQ(readByProgram(0xD010), 1);  // the read sees count 1000
  EXPECT_EQ(sim->readTrigger(0), 1);
  EXPECT_EQ(sim->readTrigger(1), 0);
  sim->triggerSchedule = {{500, 0, 1}, {1000, 0, 0}};
  EXPECT_EQ(sim->readTrigger(0), 0);
  sim->cpu.instructions = 10;
  EXPECT_EQ(sim->readTrigger(0), 1);  // nothing due yet

  // Console entries have only a count and a value. At 150 just the first is due; at 5000 both are,
  // and the last one is taken.
  sim->consoleSchedule = {{100, 6}, {200, 3}};
  sim->cpu.instructions = 150;
  EXPECT_EQ(readByProgram(0xD01F), 6);
  sim->cpu.instructions = 5000;
  EXPECT_EQ(readByProgram(0xD01F), 3);
}

TEST_F(AtariSimTest, PortaReadsTheSticks) {
  EXPECT_EQ(readByProgram(0xD300), 255);
  // Stick 0 fills the low four bits and stick 1 the high four. A stick with no entry due reads 15,
  // so scheduling only stick 1 as 11 gives 11 * 16 + 15 = 191.
  sim->stickSchedule = {{0, 0, 14}, {0, 1, 7}};
  EXPECT_EQ(readByProgram(0xD300), 7 * 16 + 14);
  EXPECT_EQ(readByProgram(0xD304), 7 * 16 + 14);  // a mirror
  sim->stickSchedule = {{0, 1, 11}};
  EXPECT_EQ(readByProgram(0xD3FC), 11 * 16 + 15);
  // Other PIA addresses keep what was written.
  writeByProgram(0xD302, 0x3C);
  EXPECT_EQ(readByProgram(0xD302), 0x3C);
}

TEST_F(AtariSimTest, VcountFollowsTheInstructionCount) {
  sim->cpu.instructions = 4999;  // the read sees 5000
  // A frame is 10000 instructions and starts at VCOUNT 124. PAL has 156 counts to a frame, so
  // halfway through it has moved on by 78: (78 + 124) % 156 = 46.
  EXPECT_EQ(readByProgram(0xD40B), (5000 * 156 / 10000 + 124) % 156);
  sim->ntsc = true;
  sim->cpu.instructions = 19999;
  EXPECT_EQ(readByProgram(0xD40B), 124);
  sim->cpu.instructions = 12499;
  // Count 12500 is 2500 into the second frame. NTSC has 131 counts, and 2500 * 131 / 10000
  // truncates to 32, giving (32 + 124) % 131 = 25.
  EXPECT_EQ(readByProgram(0xD40B), (2500 * 131 / 10000 + 124) % 131);
}

// ---------------------------------------------------------------------------
// Memory configurations

TEST(AtariSimMemory, NamesMatchExactly) {
  EXPECT_EQ(AtariSim::memoryFromName("64"), AtariSim::Memory::Xl64);
  EXPECT_EQ(AtariSim::memoryFromName("130xe"), AtariSim::Memory::Xe130);
  EXPECT_EQ(AtariSim::memoryFromName("192"), AtariSim::Memory::Xe192);
  EXPECT_EQ(AtariSim::memoryFromName("rambo320"), AtariSim::Memory::Rambo320);
  EXPECT_EQ(AtariSim::memoryFromName("compy320"), AtariSim::Memory::Compy320);
  EXPECT_EQ(AtariSim::memoryFromName("576"), AtariSim::Memory::Xe576);
  EXPECT_EQ(AtariSim::memoryFromName("1088"), AtariSim::Memory::Xe1088);
  // Case matters, and an unknown name gives an empty result instead of a default. A bare "320" is
  // refused although two configurations have that size.
  EXPECT_FALSE(AtariSim::memoryFromName("130XE"));
  EXPECT_FALSE(AtariSim::memoryFromName(""));
  EXPECT_FALSE(AtariSim::memoryFromName("320"));
}

TEST_F(AtariSimTest, BanksFollowThePortbBitsOfEachConfiguration) {
  struct BankCase {
    AtariSim::Memory kind;
    size_t banks;
    uint8_t portb;
    // The bank comes from PORTB bits that differ by configuration, lowest bit first. For $A7,
    // Rambo320 takes bits 2, 3, 5 and 6 as 1 + 4 = 5, bank 6; Compy320 takes bits 2, 3, 6 and 7 as
    // 1 + 8 = 9, bank 10; Xe1088 takes bits 1, 2, 3, 5, 6 and 7 as 1 + 2 + 8 + 32 = 43, bank 44.
    size_t bank;  // from 1
  };
  // $A7: bits 0, 1, 2, 5 and 7 set, bit 4 clear.
  const std::vector<BankCase> cases = {
      {AtariSim::Memory::Xe130, 4, 0xE3, 1},     {AtariSim::Memory::Xe130, 4, 0xEF, 4},
      {AtariSim::Memory::Xe130, 4, 0xA7, 2},     {AtariSim::Memory::Xe192, 8, 0xA7, 2},
      {AtariSim::Memory::Xe192, 8, 0xC3, 5},     {AtariSim::Memory::Rambo320, 16, 0xA7, 6},
      {AtariSim::Memory::Compy320, 16, 0xA7, 10}, {AtariSim::Memory::Xe576, 32, 0xA7, 12},
      {AtariSim::Memory::Xe1088, 64, 0xA7, 44},  {AtariSim::Memory::Xe1088, 64, 0x61, 25},
  };
  for (const BankCase& c : cases) {
    sim = std::make_unique<AtariSim>();
    sim->setMemory(c.kind);
    ASSERT_EQ(sim->extendedMemory.size(), c.banks * 16384);
    EXPECT_EQ(sim->peek(0xD301), 0xFF);
    writeByProgram(0xD301, c.portb);
    // The two writes fall near the start and on the last byte of the $4000-$7FFF window. The test
    // code at $2000 is outside it, so switching banks does not pull the code away from the
    // processor.
    writeByProgram(0x4123, 0x5E);
    writeByProgram(0x7FFF, 0x6F);
    const size_t base = (c.bank - 1) * 16384;
    EXPECT_EQ(sim->extendedMemory[base + 0x0123], 0x5E) << static_cast<int>(c.kind) << " " << int(c.portb);
    EXPECT_EQ(sim->extendedMemory[base + 0x3FFF], 0x6F);
    // Main memory behind the window must be untouched, or the read after bit 4 is set again would
    // not give 0.
    EXPECT_EQ(sim->cpu.memory[0x4123], 0);
    EXPECT_EQ(readByProgram(0x4123), 0x5E);
    // Bit 4 set: main memory again.
    writeByProgram(0xD301, static_cast<uint8_t>(c.portb | 0x10));
    EXPECT_EQ(readByProgram(0x4123), 0);
  }
}

TEST_F(AtariSimTest, Xe130BankOneAndMainMemory) {
  sim->setMemory(AtariSim::Memory::Xe130);
  sim->cpu.memory[0x4000] = 0x11;
  writeByProgram(0xD301, 0xE3);
  EXPECT_EQ(readByProgram(0x4000), 0x00);
  writeByProgram(0x4000, 0x22);
  EXPECT_EQ(sim->extendedMemory[0], 0x22);
  // $F3 differs from $E3 only in bit 4, so the bank bits stay the same and just the access to the
  // bank is switched off.
  writeByProgram(0xD301, 0xF3);
  EXPECT_EQ(readByProgram(0x4000), 0x11);
  // A machine without banks ignores bit 4.
  sim = std::make_unique<AtariSim>();
  sim->cpu.memory[0x4000] = 0x33;
  writeByProgram(0xD301, 0xE3);
  EXPECT_EQ(readByProgram(0x4000), 0x33);
}

TEST_F(AtariSimTest, RamUnderTheRom) {
  sim->setMemory(AtariSim::Memory::Xe130);
  sim->cpu.memory[0xE000] = 0xAA;  // the ROM image
  writeByProgram(0xE000, 0x01);    // ROM on: the write goes nowhere
  EXPECT_EQ(readByProgram(0xE000), 0xAA);
  // Clearing bit 0 of PORTB switches the ROM off. The 0 read next shows that the earlier write of
  // 1 did not reach the hidden RAM either.
  writeByProgram(0xD301, 0xFE);
  EXPECT_EQ(readByProgram(0xE000), 0x00);
  writeByProgram(0xE000, 0x77);
  writeByProgram(0xC000, 0x78);
  writeByProgram(0xFFFF, 0x79);
  EXPECT_EQ(readByProgram(0xE000), 0x77);
  // ramUnderRom is indexed from $C000, so $E000 is at $2000 and $FFFF at $3FFF, while cpu.memory
  // keeps the ROM image.
  EXPECT_EQ(sim->ramUnderRom[0x2000], 0x77);
  EXPECT_EQ(sim->ramUnderRom[0x0000], 0x78);
  EXPECT_EQ(sim->ramUnderRom[0x3FFF], 0x79);
  EXPECT_EQ(sim->cpu.memory[0xE000], 0xAA);
  // $D000-$D7FF stays I/O.
  writeByProgram(0xD402, 0x12);
  EXPECT_EQ(sim->cpu.memory[0xD402], 0x12);
  // Calling the OS with its ROM switched off stops.
  EXPECT_EQ(runAt2000({0x20, 0x56, 0xE4}, 2), Cpu6502::Stopped);
  EXPECT_EQ(sim->cpu.message, "the OS is called at $E456 while its ROM is switched off");
  // The stopped JSR left its return address on the stack, as the trap did not return.
  sim->cpu.s = 0xFF;
  writeByProgram(0xD301, 0xFF);
  EXPECT_EQ(readByProgram(0xE000), 0xAA);
}

TEST_F(AtariSimTest, SelfTestWindow) {
  struct SelfTestCase {
    AtariSim::Memory kind;
    uint8_t portb;
    bool shown;
  };
  // The window needs bit 7 clear and bit 0 set, so $7E hides it by switching the ROM off. Where
  // bit 7 also selects banks, bank access takes precedence: $6F (bit 4 clear) hides it on Xe1088
  // but not on Xe130, and $5F (bit 5 clear) hides it on Compy320.
  const std::vector<SelfTestCase> cases = {
      {AtariSim::Memory::Xl64, 0x7F, true},      {AtariSim::Memory::Xl64, 0xFF, false},
      {AtariSim::Memory::Xl64, 0x7E, false},     {AtariSim::Memory::Xe130, 0x7F, true},
      {AtariSim::Memory::Xe130, 0x6F, true},     {AtariSim::Memory::Compy320, 0x7F, true},
      {AtariSim::Memory::Compy320, 0x5F, false}, {AtariSim::Memory::Xe1088, 0x7F, true},
      {AtariSim::Memory::Xe1088, 0x6F, false},
  };
  for (const SelfTestCase& c : cases) {
    sim = std::make_unique<AtariSim>();
    sim->setMemory(c.kind);
    sim->cpu.memory[0x5000] = 0xAA;
    sim->cpu.memory[0x57FF] = 0xAB;
    writeByProgram(0xD301, c.portb);
    if (c.shown) {
      EXPECT_EQ(readByProgram(0x5000), 0) << int(c.portb);
      EXPECT_EQ(readByProgram(0x57FF), 0);
      writeByProgram(0x5000, 0x55);
      // The window is read-only: the write changes neither what is read there nor the main memory
      // behind it.
      EXPECT_EQ(readByProgram(0x5000), 0);
      EXPECT_EQ(sim->cpu.memory[0x5000], 0xAA);
    } else if (c.portb & 0x10) {
      // With bit 4 clear and the window hidden, $5000 belongs to an extended bank, so the
      // comparison with main memory holds only when bit 4 is set.
      EXPECT_EQ(readByProgram(0x5000), 0xAA) << int(c.portb);
    }
    EXPECT_EQ(readByProgram(0x5800), 0);
  }
}

TEST_F(AtariSimTest, StartsWithTheRomKeptApartFromTheRamUnderIt) {
  // Without a configuration the machine is a 64 KB XL: PORTB is $FF, writes
  // to the ROM area do not reach the ROM, and a loader that switches the ROM
  // off to put data there leaves the floating-point package alone.
  EXPECT_EQ(sim->memoryKind, AtariSim::Memory::Xl64);
  EXPECT_EQ(sim->peek(0xD301), 0xFF);
  sim->cpu.memory[0xD800] = 0xD8;
  writeByProgram(0xD800, 0x00);
  EXPECT_EQ(sim->cpu.memory[0xD800], 0xD8);
  // LDA #$FE / STA $D301 / LDA #$42 / STA $D800 / LDA #$FF / STA $D301
  ASSERT_EQ(runAt2000({0xA9, 0xFE, 0x8D, 0x01, 0xD3, 0xA9, 0x42, 0x8D, 0x00, 0xD8, 0xA9, 0xFF, 0x8D, 0x01, 0xD3},
                      6),
            0);
  EXPECT_EQ(sim->cpu.memory[0xD800], 0xD8);
  EXPECT_EQ(sim->ramUnderRom[0x1800], 0x42);
  EXPECT_EQ(readByProgram(0xD800), 0xD8);
}

TEST_F(AtariSimTest, FlatMemoryIgnoresPortb) {
  sim->setMemory(AtariSim::Memory::Flat);
  // Flat has no ROM layer at all: the ROM area is writable, and PORTB only keeps the byte written
  // to it.
  EXPECT_TRUE(sim->ramUnderRom.empty());
  writeByProgram(0xE000, 0x12);
  EXPECT_EQ(sim->cpu.memory[0xE000], 0x12);
  writeByProgram(0xD301, 0xFE);
  EXPECT_EQ(readByProgram(0xE000), 0x12);
  EXPECT_EQ(readByProgram(0xD301), 0xFE);
}

// ---------------------------------------------------------------------------
// OS ROM images

std::vector<uint8_t> syntheticRom(size_t size) {
  std::vector<uint8_t> rom(size);
  // The multiplier is odd, so any 256 consecutive offsets hold 256 different values (1, 8, 15 and
  // so on), and an image copied a few bytes off would show up.
  for (size_t i = 0; i < size; ++i) rom[i] = static_cast<uint8_t>(i * 7 + 1);
  return rom;
}


TEST_F(AtariSimTest, FullRomImageLeavesTheIoAreaOut) {
  std::vector<uint8_t> rom = syntheticRom(16384);
  rom[0x2424] = 0x00;  // the K: GET vector at $E424: $F100, the routine at $F101
  rom[0x2425] = 0xF1;
  // The marker shows that the 2 KB at $D000 are skipped, not overwritten or cleared. The rest of
  // the image keeps its offsets, so $D800 still comes from $1800.
  sim->cpu.memory[0xD000] = 0x5A;
  std::string error;
  ASSERT_TRUE(sim->setOsRom(rom, error)) << error;
  EXPECT_EQ(sim->cpu.memory[0xC000], rom[0]);
  EXPECT_EQ(sim->cpu.memory[0xCFFF], rom[0x0FFF]);
  EXPECT_EQ(sim->cpu.memory[0xD000], 0x5A);
  EXPECT_EQ(sim->cpu.memory[0xD7FF], 0);
  EXPECT_EQ(sim->cpu.memory[0xD800], rom[0x1800]);
  EXPECT_EQ(sim->cpu.memory[0xFFFF], rom[0x3FFF]);
  // A trap is added at the image's own K: GET routine, one past the vector, and the built-in traps
  // stay in place beside it.
  EXPECT_TRUE(sim->cpu.traps.contains(0xF101));
  EXPECT_TRUE(sim->cpu.traps.contains(0xE4F0));
  EXPECT_TRUE(sim->cpu.traps.contains(0xE456));
}

TEST_F(AtariSimTest, FloatingPointRomImage) {
  std::vector<uint8_t> rom = syntheticRom(10240);
  // An image of 10240 bytes starts at $D800, so offsets are taken from there. The fill below shows
  // that loading it leaves $C000-$D7FF alone.
  rom[0xE424 - 0xD800] = 0x80;  // K: GET at $E581
  rom[0xE425 - 0xD800] = 0xE5;
  for (uint16_t a = 0xC000; a < 0xD800; ++a) sim->cpu.memory[a] = 0x3C;
  std::string error;
  ASSERT_TRUE(sim->setOsRom(rom, error)) << error;
  EXPECT_EQ(sim->cpu.memory[0xC000], 0x3C);
  EXPECT_EQ(sim->cpu.memory[0xD7FF], 0x3C);
  EXPECT_EQ(sim->cpu.memory[0xD800], rom[0]);
  EXPECT_EQ(sim->cpu.memory[0xFFFF], rom[10239]);
  EXPECT_TRUE(sim->cpu.traps.contains(0xE581));
  EXPECT_TRUE(sim->cpu.traps.contains(0xE4F0));
  EXPECT_TRUE(sim->cpu.traps.contains(0xE456));
}

TEST_F(AtariSimTest, RomImagesOfOtherSizesAreRefused) {
  std::string error;
  EXPECT_FALSE(sim->setOsRom(syntheticRom(8192), error));
  EXPECT_EQ(error, "not an OS ROM (expected 16384 or 10240 bytes, got 8192)");
  // A refused image leaves memory as it was. setOsRom reports only the size, while loadOsRom puts
  // the file's path in front of the same message.
  EXPECT_EQ(sim->cpu.memory[0xE000], 0);

  test::TempDir dir("kvl-sim");
  const auto small = dir.write("small.rom", std::vector<uint8_t>{1, 2, 3, 4, 5});
  EXPECT_FALSE(sim->loadOsRom(small, error));
  EXPECT_EQ(error, small.string() + ": not an OS ROM (expected 16384 or 10240 bytes, got 5)");
  const auto missing = dir.path() / "missing.rom";
  EXPECT_FALSE(sim->loadOsRom(missing, error));
  EXPECT_EQ(error, "cannot open file '" + missing.string() + "'");
  EXPECT_FALSE(sim->loadOsRom(dir.path(), error));
  EXPECT_EQ(error, "'" + dir.path().string() + "' is a directory, not a file");
  EXPECT_EQ(sim->cpu.memory[0xE000], 0);

  // A file that cannot be opened is "cannot open file", whatever its size.
  const auto locked = dir.write("locked.rom", std::vector<uint8_t>{1, 2, 3});
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  // Some accounts, such as root, can open the file despite its permissions, so the check runs only
  // where opening really fails.
  if (!std::ifstream(locked, std::ios::binary)) {
    EXPECT_FALSE(sim->loadOsRom(locked, error));
    EXPECT_EQ(error, "cannot open file '" + locked.string() + "'");
  }
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);

  const auto good = dir.write("good.rom", syntheticRom(10240));
  ASSERT_TRUE(sim->loadOsRom(good, error)) << error;
  EXPECT_EQ(sim->cpu.memory[0xD801], syntheticRom(10240)[1]);
}

// The floating-point package of a real OS ROM runs on the processor
// (decimal mode throughout).
TEST_F(AtariSimTest, RunsTheFloatingPointPackageOfAnOsRom) {
  const std::filesystem::path rom = test::sharedRom();
  if (rom.empty()) KVL_SKIP_WITHOUT_SHARED(test::kNoRomMessage);
  std::string error;
  ASSERT_TRUE(sim->loadOsRom(rom, error)) << error;
  constexpr uint16_t FR0 = 0xD4, FR1 = 0xE0, IFP = 0xD9AA, FPI = 0xD9D2, FADD = 0xDA66, FASC = 0xD8E6;
  auto fr0 = [this] {
    std::vector<uint8_t> v;
    for (int i = 0; i < 6; ++i) v.push_back(sim->peek(FR0 + i));
    return v;
  };
  // FR0 takes the integer in its first two bytes, low byte first, which is the form IFP expects.
  sim->pokeWord(FR0, 1234);
  ASSERT_EQ(callRoutine(IFP), Cpu6502::Stopped) << sim->cpu.message;
  // Stopped alone could also mean a failure on the way; pc at $FFF0 shows that the routine
  // returned.
  EXPECT_EQ(sim->cpu.pc, 0xFFF0);
  // The number is in BCD with an exponent of 100 offset by 64: $41 means one power of 100, so
  // 12.34 * 100 = 1234.
  EXPECT_EQ(fr0(), (std::vector<uint8_t>{0x41, 0x12, 0x34, 0, 0, 0}));
  // FADD adds FR1 to FR0, so copying the number first makes the sum 2 * 1234 = 2468.
  for (int i = 0; i < 6; ++i) sim->poke(FR1 + i, sim->peek(FR0 + i));
  ASSERT_EQ(callRoutine(FADD), Cpu6502::Stopped) << sim->cpu.message;
  EXPECT_EQ(fr0(), (std::vector<uint8_t>{0x41, 0x24, 0x68, 0, 0, 0}));
  ASSERT_EQ(callRoutine(FASC), Cpu6502::Stopped) << sim->cpu.message;
  std::string text;
  // $F3 points at the text FASC produced, whose last character is marked by bit 7. The limit of 20
  // ends the loop if no mark turns up.
  for (uint16_t a = sim->peekWord(0xF3); text.size() < 20; ++a) {
    text += static_cast<char>(sim->peek(a) & 0x7F);
    if (sim->peek(a) & 0x80) break;
  }
  EXPECT_EQ(text, "2468");
  ASSERT_EQ(callRoutine(FPI), Cpu6502::Stopped) << sim->cpu.message;
  EXPECT_EQ(sim->peekWord(FR0), 2468);
}

// ---------------------------------------------------------------------------
// Ending the program

TEST_F(AtariSimTest, JumpThroughDosvecEndsTheProgram) {
  EXPECT_EQ(runAt2000({0x6C, 0x0A, 0x00}, 5), Cpu6502::Stopped);  // JMP (DOSVEC)
  // exited separates a program that ended normally from one that stopped on an error, as both give
  // Stopped.
  EXPECT_TRUE(sim->exited);
}

TEST_F(AtariSimTest, WarmStartWithTheRomOffIsAStop) {
  sim->setMemory(AtariSim::Memory::Xe130);
  sim->poke(0xD301, 0xFE);
  sim->cpu.pc = 0xE474;
  // With the ROM off, the trap's false result and the unset exited flag make this an error, not a
  // normal end.
  EXPECT_FALSE(sim->warmStartTrap());
  EXPECT_FALSE(sim->exited);
  EXPECT_EQ(sim->cpu.message, "the OS is called at $E474 while its ROM is switched off");
}

TEST_F(AtariSimTest, ExitAddressEndsTheProgram) {
  sim->setExitAddress(0x2100);
  EXPECT_EQ(runAt2000({0x4C, 0x00, 0x21}, 5), Cpu6502::Stopped);
  EXPECT_TRUE(sim->exited);
  // pc still points at the exit address, so nothing placed there has been executed.
  EXPECT_EQ(sim->cpu.pc, 0x2100);
}

// ---------------------------------------------------------------------------
// The tick and the keyboard

TEST(AtariSimKeys, KeyCodes) {
  // Bit 6 of a code stands for SHIFT and bit 7 for CONTROL: 'Z' is 23 + 64 and character 26 is 23
  // + 128. Characters without a code of their own here, such as '!' or 155, get 33, the code of
  // the space bar.
  const std::vector<std::pair<uint8_t, uint8_t>> codes = {
      {'l', 0},   {'j', 1},     {';', 2},   {'a', 63},  {'A', 127}, {'Z', 23 + 64}, {'z', 23},
      {10, 12},   {27, 28},     {' ', 33},  {'1', 31},  {'0', 50},  {0x7F, 44},     {0x7E, 52},
      {1, 63 + 128}, {26, 23 + 128}, {'!', 33}, {0, 33},  {155, 33}, {'>', 55},
  };
  for (auto [c, code] : codes) EXPECT_EQ(AtariSim::keyCode(c), code) << int(c);
}

TEST_F(AtariSimTest, TickPutsTheNextKeyIntoCh) {
  sim->input = "AB";
  EXPECT_TRUE(sim->tickHook());
  EXPECT_EQ(sim->peek(0x2FC), 0x7F);
  EXPECT_TRUE(sim->tickHook());
  EXPECT_EQ(sim->peek(0x2FC), 0x7F);  // not consumed by the tick
  // The tick only shows the key; inputPosition moves on when something reads it, so repeated ticks
  // offer the same 'A'.
  EXPECT_EQ(sim->inputPosition, 0u);
  sim->poke(0x2FC, 0xFF);
  sim->inputPosition = 2;
  EXPECT_TRUE(sim->tickHook());
  EXPECT_EQ(sim->peek(0x2FC), 0xFF);  // nothing left
  sim->inputPosition = 1;
  sim->poke(0x2FC, 0x21);
  EXPECT_TRUE(sim->tickHook());
  EXPECT_EQ(sim->peek(0x2FC), 0x21);  // CH is not $FF: left alone
}

TEST_F(AtariSimTest, TickCopiesSticksAndTriggersIntoTheShadows) {
  sim->stickSchedule = {{0, 0, 11}, {0, 1, 7}};
  sim->triggerSchedule = {{0, 1, 0}};
  EXPECT_TRUE(sim->tickHook());
  EXPECT_EQ(sim->peek(0x278), 11);
  // Two sticks and two triggers are simulated, and the shadows for numbers 2 and 3 repeat those
  // for 0 and 1.
  EXPECT_EQ(sim->peek(0x27A), 11);
  EXPECT_EQ(sim->peek(0x279), 7);
  EXPECT_EQ(sim->peek(0x27B), 7);
  EXPECT_EQ(sim->peek(0x284), 1);
  EXPECT_EQ(sim->peek(0x286), 1);
  EXPECT_EQ(sim->peek(0x285), 0);
  EXPECT_EQ(sim->peek(0x287), 0);
  // PTRIG: bits 2 and 3 of each stick.
  const std::vector<uint8_t> ptrig = {0, 1, 1, 0, 0, 1, 1, 0};
  // Stick 0 at 11 (binary 1011) gives 0 and 1, stick 1 at 7 (0111) gives 1 and 0, and the second
  // four entries repeat these.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(sim->peek(0x27C + i), ptrig[i]) << i;
}

}  // namespace
}  // namespace kvl::sim
