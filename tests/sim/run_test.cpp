/*
 * Checks the simulator at two levels. The RunTest cases put machine code or segments straight into
 * an AtariSim and look at the result, the registers and memory after run or runXex. The
 * RunInSimulator cases assemble source text with assemble(), pass the segments through SimStep to
 * runInSimulator, and compare the text printed and the diagnostics. Most of those programs print
 * through the shared PRINT routine, so the output shows which path the 6502 code took. Files and
 * ROMs are made in temporary directories, which some tests also make the current directory.
 */
#include "sim/run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "asm/asm_source.h"
#include "helpers/shared_files.h"
#include "helpers/test_files.h"
#include "sim/atari_sim.h"
#include "sim/cio.h"
#include "support/source_file.h"
#include "support/support_files.h"
#include "support/text.h"

namespace kvl::sim {
namespace {
namespace fs = std::filesystem;

// Equates every test program starts with.
const std::string kPrologue =
    "CIOV   = $E456\n"
    "ICCOM  = $342\n"
    "ICSTA  = $343\n"
    "ICBAL  = $344\n"
    "ICBLL  = $348\n"
    "ICAX1  = $34A\n"
    "ICAX2  = $34B\n"
    "RTCLOK = $12\n"
    "PORTB  = $D301\n"
    "CONSOL = $D01F\n"
    "TRIG0  = $D010\n"
    "PAL    = $D014\n"
    "PORTA  = $D300\n";

// A print routine: PRINT writes the record at (A low, Y high) with X bytes
// to E: through CIO.
const std::string kPrint =
    "PRINT  STA ICBAL\n"
    "       STY ICBAL+1\n"
    "       STX ICBLL\n"
    "       LDA #0\n"
    "       STA ICBLL+1\n"
    "       LDA #9\n"
    "       STA ICCOM\n"
    "       LDX #0\n"
    "       JMP CIOV\n";

// An assembled test program: its assembler and the segments of its image.
struct Program {
  Diagnostics diagnostics;
  // Takes the diagnostics when it is constructed, so they must be declared before it.
  Assembler assembler{diagnostics};
  std::vector<Segment> segments;
};

// Assembles the prologue and body and returns the result on the heap, so the diagnostics given to
// the assembler keep their address. An assembly error fails the calling test through the
// expectations here.
std::unique_ptr<Program> assemble(const std::string& body) {
  auto program = std::make_unique<Program>();
  program->diagnostics.sink = nullptr;
  SourceFile file;
  file.number = 1;
  file.name = "test.asm";
  const std::string source = kPrologue + body;
  LineReader lines(source, LineEnds::Lf);
  for (std::string_view line; lines.next(line);) file.lines.emplace_back(line);
  assembleSource(file, program->assembler, program->diagnostics);
  auto image = std::make_unique<MemoryImage>();
  // EXPECT is used because the ASSERT macros return without a value, which a function with a
  // result does not allow.
  EXPECT_TRUE(program->assembler.assemble(*image));
  EXPECT_EQ(program->diagnostics.errors, 0);
  program->segments = collectSegments(*image);
  return program;
}

// A two-byte segment, low byte first as the 6502 reads addresses: $2800 is stored as $00, $28. The
// tests use it to set INITAD and RUNAD.
Segment wordSegment(uint16_t address, uint16_t value) {
  return Segment{address, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}, false};
}

// The shared OS ROM when it is there, else an image of zeros: enough for
// every program here that does not calculate, and no warning either way.
fs::path testRom() {
  if (const fs::path rom = test::sharedRom(); !rom.empty()) return rom;
  // Made once, removed when the test program ends.
  struct ZeroRom {
    // The process number keeps test programs that run at the same time from sharing, and deleting,
    // one another's file.
    fs::path path = fs::temp_directory_path() / ("kvl-run-zero-rom-" + std::to_string(getpid()) + ".rom");
    ZeroRom() { std::ofstream(path, std::ios::binary) << std::string(16384, '\0'); }
    ~ZeroRom() {
      std::error_code ec;
      fs::remove(path, ec);
    }
  };
  // Built on the first call that gets here, so no file is written when the shared ROM exists.
  static const ZeroRom zeros;
  return zeros.path;
}

// A fresh directory for one test, which it may run in: the current
// directory is restored when it goes.
class TempDir : public test::TempDir {
 public:
  TempDir() : test::TempDir("kvl-run") {}
  // This body runs before the base class destructor, so the process has left the directory before
  // the base class goes.
  ~TempDir() {
    std::error_code ec;
    fs::current_path(saved_, ec);
  }

 private:
  fs::path saved_ = fs::current_path();
};

using test::readFile;

// One --sim step with its own diagnostics; the ROM is the shared one unless
// the test sets another.
struct SimStep {
  Options options;
  Diagnostics diagnostics;
  CompileResult result;

  SimStep() {
    diagnostics.sink = nullptr;
    options.sim = true;
    options.output = "out.xex";
    // Naming a ROM here keeps the ordinary tests from depending on the search and its warnings;
    // the tests of the search clear it again.
    options.rom = testRom();
  }
  // Runs the program the way --sim would. The end address is passed only if the source defines
  // kvl_end, and the assembler's run address goes along as the start address that a RUNAD segment
  // overrides.
  void run(const Program& program) {
    std::optional<uint16_t> end;
    if (const std::optional<int32_t> id = program.assembler.findLabel("kvl_end"))
      if (const std::optional<int32_t> value = program.assembler.labelValue(*id))
        end = static_cast<uint16_t>(*value);
    runInSimulator(options, program.segments, program.assembler.runAddress(), end, result,
                   diagnostics);
  }
  // Every diagnostic as "severity code text".
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const Diagnostic& d : diagnostics.all) {
      // Messages of the simulator step belong to no source line, so file and line must both be 0.
      EXPECT_EQ(d.where.file, 0);
      EXPECT_EQ(d.where.line, 0);
      out.push_back(std::to_string(d.severity) + " " + std::to_string(d.code) + " " + d.message);
    }
    return out;
  }
  // What the run put to the editor, with no message at all.
  void expectPrinted(const std::string& text) const {
    EXPECT_EQ(result.stdoutText, text);
    EXPECT_TRUE(messages().empty());
  }
};

using Messages = std::vector<std::string>;

// ---------------------------------------------------------------------------
// AtariSim::run and runXex

class RunTest : public ::testing::Test {
 protected:
  std::unique_ptr<AtariSim> sim = std::make_unique<AtariSim>();
  void load(uint16_t address, const std::vector<uint8_t>& bytes) {
    // The mask wraps an address past $FFFF to $0000, as on the processor.
    for (size_t i = 0; i < bytes.size(); ++i) sim->cpu.memory[(address + i) & 0xFFFF] = bytes[i];
  }
};

TEST_F(RunTest, RoutineThatReturnsFinishes) {
  load(0x2000, {0xA9, 0x05, 0x60});  // LDA #5; RTS
  // The run puts a return address on the stack for the routine, and the final RTS takes it off
  // again, so the pointer must end where it began.
  const uint8_t s = sim->cpu.s;
  const SimResult r = sim->run(0x2000, 100);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.message, "");
  // LDA and RTS count; arriving at the return trap adds nothing.
  EXPECT_EQ(r.instructions, 2u);
  EXPECT_EQ(sim->cpu.a, 5);
  EXPECT_EQ(sim->cpu.s, s);
}

TEST_F(RunTest, ExitTrapFinishesAndRestoresTheStack) {
  // JSR $3000 where the exit trap sits: the stack holds one more return.
  load(0x2000, {0x20, 0x00, 0x30});
  // The JSR leaves two bytes on the stack that no RTS removes, so run itself has to put the stack
  // pointer back.
  sim->setExitAddress(0x3000);
  const uint8_t s = sim->cpu.s;
  const SimResult r = sim->run(0x2000, 100);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(sim->exited);
  EXPECT_EQ(sim->cpu.s, s);
  EXPECT_EQ(r.message, "");
}

TEST_F(RunTest, WarmStartThroughDosvecFinishes) {
  // The test stores nothing at $000A, so the jump relies on the vector the simulator sets up
  // there.
  load(0x2000, {0x6C, 0x0A, 0x00});  // JMP ($000A)
  const SimResult r = sim->run(0x2000, 100);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(sim->exited);
}

TEST_F(RunTest, StopsAtTheLimitAndOnFaults) {
  struct Case {
    std::vector<uint8_t> code;
    uint64_t limit;
    std::string message;
  };
  // The address in a limit message is that of the next instruction: after NOP, JMP and NOP, three
  // steps, it is $2001. For BRK and an illegal opcode it is the address of the opcode itself. A
  // limit of 0 runs nothing and stops at the start address.
  const std::vector<Case> cases = {
      {{0x4C, 0x00, 0x20}, 1000, "instruction limit reached at $2000"},
      {{0xEA, 0x4C, 0x00, 0x20}, 3, "instruction limit reached at $2001"},
      {{0xEA, 0x00}, 100, "BRK at $2001"},
      {{0x02}, 100, "illegal opcode $02 at $2000"},
      {{0xEA}, 0, "instruction limit reached at $2000"},
  };
  for (const Case& c : cases) {
    // A new machine for each case, so nothing left by one fault can affect the next.
    auto machine = std::make_unique<AtariSim>();
    for (size_t i = 0; i < c.code.size(); ++i) machine->cpu.memory[0x2000 + i] = c.code[i];
    const SimResult r = machine->run(0x2000, c.limit);
    EXPECT_FALSE(r.ok) << c.message;
    EXPECT_EQ(r.message, c.message);
  }
  // The limit counts this call's steps only.
  load(0x2000, {0x4C, 0x00, 0x20});
  EXPECT_EQ(sim->run(0x2000, 1000).instructions, 1000u);
  // The count in the result runs on over both calls, 1000 + 500, although this call was limited to
  // 500.
  EXPECT_EQ(sim->run(0x2000, 500).instructions, 1500u);
}

TEST_F(RunTest, RoutineReturningWithTheRomSwitchedOffDoesNotFinish) {
  // Clearing bit 0 of PORTB switches the OS ROM off. The RTS then goes to $FFF0, inside the ROM
  // area, and that must be reported as a fault instead of being taken for a normal return.
  sim->setMemory(AtariSim::Memory::Xe130);
  // LDA #$FE; STA PORTB; RTS
  load(0x2000, {0xA9, 0xFE, 0x8D, 0x01, 0xD3, 0x60});
  const SimResult r = sim->run(0x2000, 100);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "the OS is called at $FFF0 while its ROM is switched off");
}

TEST_F(RunTest, TickAdvancesTheClockWithCarries) {
  // The clock is three bytes with the lowest at $14. From $00 $01 $FF one tick gives $00 $02 $00,
  // which shows the carry into $13 and none into $12.
  sim->poke(0x12, 0x00);
  sim->poke(0x13, 0x01);
  sim->poke(0x14, 0xFF);
  sim->input = "a";
  load(0x2000, {0x4C, 0x00, 0x20});
  // Each JMP to itself is one instruction, so the run ends exactly at the tick due at 10000.
  sim->run(0x2000, 10000);
  EXPECT_EQ(sim->peek(0x12), 0x00);
  EXPECT_EQ(sim->peek(0x13), 0x02);
  EXPECT_EQ(sim->peek(0x14), 0x00);
  // The tick handler ran: the key of "a" waits in CH.
  EXPECT_EQ(sim->peek(os::CH), 63);
  EXPECT_EQ(sim->cpu.nextTick, 20000u);
  // The total is now 19999, one short of the next tick at 20000; the single step that follows
  // brings it.
  sim->run(0x2000, 9999);
  EXPECT_EQ(sim->peek(0x14), 0x00);
  sim->run(0x2000, 1);
  EXPECT_EQ(sim->peek(0x14), 0x01);
}

TEST_F(RunTest, OutputWithoutEndStopsTheRun) {
  // A program that prints for ever stops once E: and P: hold the most the
  // simulator keeps.
  sim->output.reserve(cio::kMaxOutputBytes + 16);
  // Filled to the limit beforehand, so the first character the program prints is the one too many.
  // The reserve above leaves room for it without moving 16 MiB.
  sim->output.resize(cio::kMaxOutputBytes);
  // The code takes 2 + 2 + 3 bytes, so the call returns to $2007, the address in the message.
  load(0x2000, {0xA9, 'A', 0xA2, 0x00, 0x20, 0xEC, 0xE4, 0x4C, 0x00, 0x20});  // LDA #'A'; LDX #0; JSR $E4EC; JMP
  const SimResult r = sim->run(0x2000, 1000);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "output limit reached at $2007: more than 16 MiB written to E: and P:");
  // A routine whose last byte goes out through JMP to the vector returns to
  // $FFF0 in that same step: the limit still stops it, it did not finish.
  sim->output.resize(cio::kMaxOutputBytes);
  load(0x2100, {0xA9, 'A', 0xA2, 0x00, 0x4C, 0xEC, 0xE4});  // LDA #'A'; LDX #0; JMP $E4EC
  const SimResult tail = sim->run(0x2100, 1000);
  EXPECT_FALSE(tail.ok);
  EXPECT_EQ(tail.message, "output limit reached at $FFF0: more than 16 MiB written to E: and P:");
  sim->output.clear();
  sim->output.shrink_to_fit();
}

TEST_F(RunTest, RunXexLoadsSegmentsRunsInitsAndStarts) {
  // Two INIT routines and the program; the run address comes from RUNAD.
  std::vector<Segment> segments = {
      {0x2800, {0xE6, 0x80, 0x60}, false},  // INC $80; RTS
      wordSegment(os::INITAD, 0x2800),
      {0x2900, {0xE6, 0x81, 0x60}, false},  // INC $81; RTS
      wordSegment(os::INITAD, 0x2900),
      {0x3000, {0xA5, 0x80, 0x18, 0x65, 0x81, 0x85, 0x82, 0x60}, false},  // LDA $80; CLC; ADC $81; STA $82; RTS
      wordSegment(os::RUNAD, 0x3000),
  };
  // Each INIT routine runs as soon as the segment that sets INITAD is loaded. Both counters are
  // then 1 when the program adds them, which gives the 2 in $82.
  const SimResult r = sim->runXex(segments, std::nullopt, 1000);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(sim->peek(0x82), 2);
  // Two instructions for each INIT routine and five for the program.
  EXPECT_EQ(r.instructions, 2u + 2u + 5u);
  // If the address stayed, a later segment that does not touch INITAD would call the old routine
  // again, and the sum in $82 would be too large.
  EXPECT_EQ(sim->peekWord(os::INITAD), 0);  // cleared before each segment
}

TEST_F(RunTest, RunXexWithoutRunAddressFinishesAfterItsInits) {
  std::vector<Segment> segments = {
      {0x2800, {0xE6, 0x80, 0x60}, false},
      wordSegment(os::INITAD, 0x2800),
      {0x2900, {0xE6, 0x80, 0xEA, 0x60}, false},
      wordSegment(os::INITAD, 0x2900),
  };
  // With neither RUNAD nor a default address there is nothing to start. That is a success, and the
  // five instructions are those of the two routines, 2 + 3.
  const SimResult r = sim->runXex(segments, std::nullopt, 1000);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.instructions, 5u);
  EXPECT_EQ(sim->peek(0x80), 2);
}

TEST_F(RunTest, RunXexUsesTheDefaultRunAddressOnlyWithoutRunad) {
  // Two routines in one segment: $3000 counts in $80 and $3003 counts in $81, so memory shows
  // which address was started.
  std::vector<Segment> segments = {{0x3000, {0xE6, 0x80, 0x60, 0xE6, 0x81, 0x60}, false}};
  EXPECT_TRUE(sim->runXex(segments, uint16_t{0x3003}, 100).ok);
  EXPECT_EQ(sim->peek(0x80), 0);
  EXPECT_EQ(sim->peek(0x81), 1);
  segments.push_back(wordSegment(os::RUNAD, 0x3000));
  // Memory is kept from the first run. $81 staying at 1 shows that the default address was not
  // used this time, although it was passed again.
  EXPECT_TRUE(sim->runXex(segments, uint16_t{0x3003}, 100).ok);
  EXPECT_EQ(sim->peek(0x80), 1);
  EXPECT_EQ(sim->peek(0x81), 1);
}

TEST_F(RunTest, FailingInitStopsTheLoad) {
  std::vector<Segment> segments = {
      {0x2800, {0x4C, 0x00, 0x30}, false},  // JMP $3000
      {0x3000, {0x00}, false},              // BRK
      wordSegment(os::INITAD, 0x2800),
      {0x4000, {0x55}, false},
      wordSegment(os::RUNAD, 0x4000),
  };
  const SimResult r = sim->runXex(segments, std::nullopt, 1000);
  EXPECT_FALSE(r.ok);
  // Names both the routine that was called and the place where it stopped, which differ here
  // because the routine jumps away.
  EXPECT_EQ(r.message, "INITAD $2800: BRK at $3000");
  EXPECT_EQ(sim->peek(0x4000), 0);  // not loaded
}

TEST_F(RunTest, ProgramEndingInsideAnInitStopsTheLoad) {
  // The INIT routine jumps to the exit address instead of returning. That ends the whole program,
  // so the result is good but the segment after it must not be loaded.
  sim->setExitAddress(0x3000);
  std::vector<Segment> segments = {
      {0x2800, {0x4C, 0x00, 0x30}, false},
      wordSegment(os::INITAD, 0x2800),
      {0x4000, {0x55}, false},
  };
  const SimResult r = sim->runXex(segments, std::nullopt, 1000);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(sim->peek(0x4000), 0);
}

TEST_F(RunTest, RunXexCallsBeforeRunAndCopiesWrappingSegments) {
  // A segment at $FFFF wraps to $0000; the before-run function sees the
  // processor before the program starts.
  std::vector<Segment> segments = {{0xFFFF, {0x11, 0x22}, false}, {0x3000, {0xA5, 0x00, 0x60}, false},
                                   wordSegment(os::RUNAD, 0x3000)};
  bool called = false;
  // No segment sets INITAD, so no instruction can have run before the function is called.
  const SimResult r = sim->runXex(segments, std::nullopt, 100, [&](Cpu6502& cpu) {
    called = true;
    EXPECT_EQ(cpu.instructions, 0u);
  });
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(called);
  EXPECT_EQ(sim->cpu.memory[0xFFFF], 0x11);
  // The program loads A from $0000, so $22 shows that the second byte of the wrapped segment
  // landed there.
  EXPECT_EQ(sim->cpu.a, 0x22);
}

// ---------------------------------------------------------------------------
// runInSimulator: end to end with our own assembler

TEST(RunInSimulator, PrintsWhatTheProgramPutsToTheEditor) {
  auto program = assemble(
      "       ORG $2000\n"
      "START  LDA #<MSG\n"
      "       LDY #>MSG\n"
      "       LDX #5\n"
      "       JSR PRINT\n"
      "       RTS\n" +
      kPrint +
      "MSG    .BYTE \"HELLO\"\n"
      "       RUN START\n");
  SimStep step;
  step.run(*program);
  // The five bytes hold no end of line; CIO adds one when a put record reaches its length without
  // finding it.
  step.expectPrinted("HELLO\n");
}

TEST(RunInSimulator, RunsAnXexFileThroughItsRunadAndInitad) {
  // The XEX bytes as the writer makes them: the INIT routine prints first,
  // then the program at RUNAD; the assembler's own run address is not used.
  auto program = assemble(
      "       ORG $2000\n"
      "MAIN   LDA #<TWO\n"
      "       LDY #>TWO\n"
      "       LDX #3\n"
      "       JMP PRINT\n"
      "FIRST  LDA #<ONE\n"
      "       LDY #>ONE\n"
      "       LDX #3\n"
      "       JMP PRINT\n"
      "WRONG  BRK\n" +
      kPrint +
      "ONE    .BYTE \"ONE\"\n"
      "TWO    .BYTE \"TWO\"\n"
      "       RUN WRONG\n");
  XexStart start;
  start.hasRun = true;
  start.runAddress = static_cast<uint16_t>(*program->assembler.labelValue(*program->assembler.findLabel("MAIN")));
  start.hasInit = true;
  start.initAddress = static_cast<uint16_t>(*program->assembler.labelValue(*program->assembler.findLabel("FIRST")));
  std::string error;
  // Writing and parsing the file turns the two start addresses into ordinary INITAD and RUNAD
  // segments, and these replace the assembler's segments below.
  const auto segments = parseXex(buildXex(program->segments, start), error);
  ASSERT_TRUE(segments) << error;
  program->segments = *segments;
  SimStep step;
  step.run(*program);
  step.expectPrinted("ONE\nTWO\n");
}

TEST(RunInSimulator, GetRecordReadsTheSimInputFile) {
  TempDir dir;
  // The second line must stay unread: a get record takes one line.
  dir.write("keys.txt", "WORLD\nREST\n");
  // CIO leaves the number of bytes read in ICBLL, 6 for WORLD and its end of line. Printing 6
  // bytes from MSG gives the four of "GOT " and runs on into BUF for "WO". The last PRINT allows
  // 20 bytes but stops at the end of line in BUF.
  auto program = assemble(
      "       ORG $2000\n"
      "START  LDX #0\n"
      "       LDA #5\n"
      "       STA ICCOM\n"
      "       LDA #<BUF\n"
      "       STA ICBAL\n"
      "       LDA #>BUF\n"
      "       STA ICBAL+1\n"
      "       LDA #20\n"
      "       STA ICBLL\n"
      "       LDA #0\n"
      "       STA ICBLL+1\n"
      "       JSR CIOV\n"
      "       LDX ICBLL\n"
      "       LDA #<MSG\n"
      "       LDY #>MSG\n"
      "       JSR PRINT\n"
      "       LDA #<BUF\n"
      "       LDY #>BUF\n"
      "       LDX #20\n"
      "       JSR PRINT\n"
      "       RTS\n" +
      kPrint +
      "MSG    .BYTE \"GOT \"\n"
      "BUF    .DS 20\n"
      "       RUN START\n");
  SimStep step;
  step.options.simInput = dir.path() / "keys.txt";
  step.run(*program);
  // The echo of the line, six bytes from "GOT " on (the count of the line),
  // then the line read.
  step.expectPrinted("WORLD\nGOT WO\nWORLD\n");
}

TEST(RunInSimulator, UnreadableSimInputIsError201AndTheRunGoesOn) {
  // Command 7 with length 0 asks for a single character, so the program really does try to read
  // the missing input.
  auto program = assemble(
      "       ORG $2000\n"
      "START  LDX #0\n"
      "       LDA #7\n"
      "       STA ICCOM\n"
      "       LDA #0\n"
      "       STA ICBLL\n"
      "       STA ICBLL+1\n"
      "       JSR CIOV\n"
      "       STY $80\n"
      "       RTS\n"
      "       RUN START\n");
  SimStep step;
  step.options.simInput = "/nonexistent/keys.txt";
  step.run(*program);
  const Messages m = step.messages();
  // Stops the test here if there is no message, since m[0] on an empty list would be undefined.
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m[0], "2 201 cannot open file '/nonexistent/keys.txt'");
  // A run that stopped early would add error 213, so a single message shows that the program went
  // on to its RTS.
  EXPECT_EQ(m.size(), 1u);
}

TEST(RunInSimulator, EndsAtKvlEndAndThroughDosvec) {
  // kvl_end is reached while the routine would never return.
  auto atEnd = assemble(
      "       ORG $2000\n"
      "START  JSR kvl_end\n"
      "LOOP   JMP LOOP\n"
      "kvl_end JMP kvl_end\n"
      "       RUN START\n");
  SimStep step;
  step.run(*atEnd);
  EXPECT_TRUE(step.messages().empty());

  // This source has no kvl_end, so no end address is passed and the jump through $000A has to end
  // the run.
  auto viaDos = assemble(
      "       ORG $2000\n"
      "START  JMP ($A)\n"
      "       RUN START\n");
  SimStep dos;
  dos.run(*viaDos);
  EXPECT_TRUE(dos.messages().empty());
}

TEST(RunInSimulator, LimitIsError213AndVerboseReportsTheCount) {
  auto program = assemble(
      "       ORG $2000\n"
      "START  JMP START\n"
      "       RUN START\n");
  SimStep step;
  step.options.simLimit = 1000;
  step.options.verbose = true;
  testing::internal::CaptureStderr();
  step.run(*program);
  const std::string err = testing::internal::GetCapturedStderr();
  // Searched for instead of compared as a whole, because the verbose output holds more than one
  // line.
  EXPECT_NE(err.find("simulator: 1000 instructions\n"), std::string::npos) << err;
  EXPECT_NE(err.find("simulator: OS ROM " + testRom().string() + "\n"), std::string::npos) << err;
  // Reaching the limit is an error, but the instruction count is still reported.
  EXPECT_EQ(step.messages(), (Messages{"2 213 instruction limit reached at $2000"}));
}

TEST(RunInSimulator, FailingInitIsError213) {
  auto program = assemble(
      "       ORG $2800\n"
      "ENTRY  JMP $3000\n"
      "       ORG $3000\n"
      "       BRK\n");
  // Added after the assembled segments, so the BRK at $3000 is already loaded when the INIT
  // routine jumps to it.
  program->segments.push_back(wordSegment(os::INITAD, 0x2800));
  SimStep step;
  step.run(*program);
  EXPECT_EQ(step.messages(), (Messages{"2 213 INITAD $2800: BRK at $3000"}));
}

TEST(RunInSimulator, RomWarnings) {
  TempDir dir;
  dir.write("short.rom", "12345");
  auto program = assemble(
      "       ORG $2000\n"
      "START  RTS\n"
      "       RUN START\n");
  struct Case {
    fs::path rom;
    std::string message;
  };
  const std::vector<Case> cases = {
      {dir.path() / "short.rom",
       "1 212 " + (dir.path() / "short.rom").string() + ": not an OS ROM (expected 16384 or 10240 bytes, got 5)"},
      {dir.path() / "missing.rom",
       "1 212 cannot open file '" + (dir.path() / "missing.rom").string() + "'"},
  };
  for (const Case& c : cases) {
    SimStep step;
    step.options.rom = c.rom;
    step.run(*program);
    // The program is a lone RTS that needs no ROM, so the warning must be the only message and the
    // run still ends well.
    EXPECT_EQ(step.messages(), Messages{c.message});
    EXPECT_TRUE(step.result.stdoutText.empty());
  }
  // Under --werror the warning counts as an error.
  SimStep strict;
  strict.options.rom = dir.path() / "missing.rom";
  // The same missing file as above, a warning with severity 1 there, must now raise the error
  // count.
  strict.diagnostics.warningsAsErrors = true;
  strict.run(*program);
  EXPECT_EQ(strict.diagnostics.errors, 1);
}

TEST(RunInSimulator, RomFoundBySearch) {
  auto program = assemble(
      "       ORG $2000\n"
      "START  RTS\n"
      "       RUN START\n");
  TempDir dir;
  const fs::path deep = dir.path() / "a" / "b" / "c" / "d" / "e";
  fs::create_directories(deep);
  fs::current_path(deep);
  // Runs the search first from the deep directory. A ROM found outside the temporary tree would
  // change every message expected below.
  if (findSupportFile({"atari800/ATARIXL.ROM", "ATARIXL.ROM", "atari800/atariosa.rom", "altirraos-xl.rom",
                       "external/roms/altirra/altirraos-xl.rom"}))
    GTEST_SKIP() << "an OS ROM lies beside the test program; the search cannot come up empty here";

  SimStep none;
  // SimStep has set a ROM, and the search takes place only when none is named.
  none.options.rom.clear();
  none.run(*program);
  EXPECT_EQ(none.messages(),
            Messages{"1 212 --sim without an OS ROM: floating point routines will not work (pass --rom)"});

  // Three levels above the current directory, so the search has to climb. The content does not
  // matter here; 16384 bytes is one of the two accepted sizes.
  dir.write("a/b/altirraos-xl.rom", std::string(16384, '\0'));
  SimStep altirra;
  altirra.options.rom.clear();
  altirra.run(*program);
  // Used only in the failure text. The message itself must show the tidied path, without the
  // \"..\" steps.
  const fs::path found = deep / ".." / ".." / ".." / "altirraos-xl.rom";
  EXPECT_EQ(altirra.messages(), Messages{"1 212 --sim: no Atari OS ROM found, using AltirraOS (" +
                                         (dir.path() / "a" / "b" / "altirraos-xl.rom").string() +
                                         "); a number may differ in its last digit (pass --rom)"})
      << found;

  // The AltirraOS file is still there, yet the Atari ROM must be chosen: it is the nearer one and
  // its name comes first, and using it gives no warning.
  dir.write("a/b/c/d/ATARIXL.ROM", std::string(16384, '\0'));
  SimStep xl;
  xl.options.rom.clear();
  xl.run(*program);
  EXPECT_TRUE(xl.messages().empty());
}

TEST(RunInSimulator, ProfileListsExecutedAddressesInOrder) {
  TempDir dir;
  // LDX #3 makes DEX and BNE run three times each. LAST runs at the end but lies at $1F00, below
  // the rest, so it shows that the list is sorted by address and not by time.
  auto program = assemble(
      "       ORG $2000\n"
      "START  LDX #3\n"
      "LOOP   DEX\n"
      "       BNE LOOP\n"
      "       JMP LAST\n"
      "       ORG $1F00\n"
      "LAST   RTS\n"
      "       RUN START\n");
  SimStep step;
  step.options.simProfile = dir.path() / "profile.txt";
  step.run(*program);
  EXPECT_EQ(readFile(dir.path() / "profile.txt"),
            "1F00 1\n"
            "2000 1\n"
            "2002 3\n"
            "2003 3\n"
            "2005 1\n");
  // A profile that cannot be written (a missing folder, a directory) is no
  // error, but the run says that it was not written.
  for (const std::filesystem::path& path :
       {dir.path() / "no" / "such" / "dir" / "profile.txt", dir.path()}) {
    // The directories are missing in the first path, and the second is itself a directory; both
    // must give a warning and leave the error count at 0.
    SimStep unwritable;
    unwritable.options.simProfile = path;
    unwritable.run(*program);
    EXPECT_EQ(unwritable.diagnostics.errors, 0);
    EXPECT_EQ(unwritable.messages(),
              std::vector<std::string>{"1 212 --sim-profile: cannot write file '" + path.string() +
                                       "'; the profile was not written"});
  }
}

TEST(RunInSimulator, ScreenInsteadOfOutput) {
  auto program = assemble(
      "       ORG $2000\n"
      "START  LDA #<MSG\n"
      "       LDY #>MSG\n"
      "       LDX #2\n"
      "       JSR PRINT\n"
      "       RTS\n" +
      kPrint +
      "MSG    .BYTE \"HI\"\n"
      "       RUN START\n");
  SimStep step;
  step.options.simScreen = true;
  step.run(*program);
  // The editor starts at its left margin, two columns in. The other 23 rows are empty, and
  // trailing blanks are left out of every row.
  std::string expected = "  HI\n";
  for (int i = 1; i < 24; ++i) expected += "\n";
  EXPECT_EQ(step.result.stdoutText, expected);
}

TEST(RunInSimulator, HostDirectoryIsTheOutputDirectory) {
  TempDir dir;
  dir.write("build/data.txt", "FROM BUILD\n");
  dir.write("data.txt", "FROM HERE\n");
  // Uses the control block at offset $10, since the one at 0 belongs to the editor. It opens the
  // file for reading (command 3, mode 4), gets one record of at most 40 bytes and prints it up to
  // its end of line.
  auto program = assemble(
      "       ORG $2000\n"
      "START  LDX #$10\n"
      "       LDA #3\n"
      "       STA ICCOM+$10\n"
      "       LDA #<NAME\n"
      "       STA ICBAL+$10\n"
      "       LDA #>NAME\n"
      "       STA ICBAL+$11\n"
      "       LDA #4\n"
      "       STA ICAX1+$10\n"
      "       JSR CIOV\n"
      "       LDX #$10\n"
      "       LDA #5\n"
      "       STA ICCOM+$10\n"
      "       LDA #<BUF\n"
      "       STA ICBAL+$10\n"
      "       LDA #>BUF\n"
      "       STA ICBAL+$11\n"
      "       LDA #40\n"
      "       STA ICBLL+$10\n"
      "       LDA #0\n"
      "       STA ICBLL+$11\n"
      "       JSR CIOV\n"
      "       LDA #<BUF\n"
      "       LDY #>BUF\n"
      "       LDX #40\n"
      "       JMP PRINT\n" +
      kPrint +
      "NAME   .BYTE \"H:DATA.TXT\",$9B\n"
      "BUF    .DS 40\n"
      "       RUN START\n");
  // With a plain file name as output, the H: folder is the current directory.
  fs::current_path(dir.path());
  SimStep here;
  here.options.output = "out.xex";
  here.run(*program);
  EXPECT_EQ(here.result.stdoutText, "FROM HERE\n");
  SimStep build;
  // The current directory has not changed; the folder of the output alone now selects the other
  // data.txt. The name in the program is in capitals while the file's is in lower case.
  build.options.output = "build/out.xex";
  build.run(*program);
  EXPECT_EQ(build.result.stdoutText, "FROM BUILD\n");
}

TEST(RunInSimulator, SchedulesAndMachineOptions) {
  // Waits for START on CONSOL, then for trigger 0, then reads the sticks and
  // PAL, and stores what it saw.
  auto program = assemble(
      "       ORG $2000\n"
      "START  LDA CONSOL\n"
      "       CMP #6\n"
      "       BNE START\n"
      "WAIT   LDA TRIG0\n"
      "       BNE WAIT\n"
      "       LDA PORTA\n"
      "       CMP #$EF\n"
      "       BEQ STICKS\n"
      "       BRK\n"
      "STICKS LDA PAL\n"
      "       STA $81\n"
      "       LDA #<MSG\n"
      "       LDY #>MSG\n"
      "       LDX #1\n"
      "       LDA $81\n"
      "       CMP #15\n"
      "       BEQ NTSC\n"
      "       LDA #<MSG+1\n"
      "       JMP PRINT\n"
      "NTSC   LDA #<MSG\n"
      "       JMP PRINT\n" +
      kPrint +
      "MSG    .BYTE \"NP\"\n"
      "       RUN START\n");
  SimStep step;
  step.options.simLimit = 100000;
  step.options.simConsole = {{5000, 6}};
  step.options.simTrig = {{20000, 0, 0}};
  // Stick 1 fills the upper half of PORTA. Its value 14 with the idle 15 of stick 0 below gives
  // the $EF the program compares with.
  step.options.simStick = {{0, 1, 14}};
  step.run(*program);
  EXPECT_EQ(step.diagnostics.errors, 0);
  EXPECT_EQ(step.result.stdoutText, "P\n");

  SimStep ntsc;
  // Everything is set from the start here, so what differs in the output is the PAL register: 15
  // selects N, and any other value P.
  ntsc.options.simLimit = 100000;
  ntsc.options.simConsole = {{0, 6}};
  ntsc.options.simTrig = {{0, 0, 0}};
  ntsc.options.simStick = {{0, 1, 14}};
  ntsc.options.simNtsc = true;
  ntsc.run(*program);
  EXPECT_EQ(ntsc.result.stdoutText, "N\n");

  // Without the console key the program never gets going.
  SimStep waiting;
  waiting.options.simLimit = 5000;
  waiting.run(*program);
  // The program stays in its first loop until the limit of 5000, which counts as the one error.
  EXPECT_EQ(waiting.diagnostics.errors, 1);
}

TEST(RunInSimulator, SimMemGivesExtendedMemory) {
  // Bank 1 at $4000 with PORTB $E3; main memory there again with $FF. The
  // program prints "B" when the bank holds its own byte.
  auto program = assemble(
      "       ORG $2000\n"
      "START  LDA #1\n"
      "       STA $4000\n"
      "       LDA #$E3\n"
      "       STA PORTB\n"
      "       LDA #2\n"
      "       STA $4000\n"
      "       LDA #$FF\n"
      "       STA PORTB\n"
      "       LDA $4000\n"
      "       CMP #1\n"
      "       BNE FLAT\n"
      "       LDA #<MSG\n"
      "       JMP OUT\n"
      "FLAT   LDA #<MSG+1\n"
      "OUT    LDY #>MSG\n"
      "       LDX #1\n"
      "       JMP PRINT\n" +
      kPrint +
      "MSG    .BYTE \"BF\"\n"
      "       RUN START\n");
  SimStep banked;
  banked.options.simMem = "130xe";
  banked.run(*program);
  EXPECT_EQ(banked.result.stdoutText, "B\n");
  SimStep plain;
  // Without extended memory both stores reach the same byte, so the 2 replaces the 1 and F is
  // printed.
  plain.run(*program);
  EXPECT_EQ(plain.result.stdoutText, "F\n");
}

TEST(RunInSimulator, FloatingPointThroughTheOsRom) {
  // The ROM of zeros that testRom() falls back on holds no floating point code, so this test needs
  // the shared one.
  if (test::sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(test::kNoRomMessage);
  // IFP of 1234, then FASC: INBUFF points at the digits, the last with bit 7.
  auto program = assemble(
      "FR0    = $D4\n"
      "INBUFF = $F3\n"
      "IFP    = $D9AA\n"
      "FASC   = $D8E6\n"
      "       ORG $2000\n"
      "START  LDA #<1234\n"
      "       STA FR0\n"
      "       LDA #>1234\n"
      "       STA FR0+1\n"
      "       JSR IFP\n"
      "       JSR FASC\n"
      "       LDY #0\n"
      "COPY   LDA (INBUFF),Y\n"
      "       PHA\n"
      "       AND #$7F\n"
      "       STA BUF,Y\n"
      "       INY\n"
      "       PLA\n"
      "       BPL COPY\n"
      "       TYA\n"
      "       TAX\n"
      "       LDA #<BUF\n"
      "       LDY #>BUF\n"
      "       JMP PRINT\n" +
      kPrint +
      "BUF    .DS 20\n"
      "       RUN START\n");
  SimStep step;
  step.run(*program);
  EXPECT_EQ(step.result.stdoutText, "1234\n");
  EXPECT_EQ(step.diagnostics.errors, 0);
}

}  // namespace
}  // namespace kvl::sim
