// The data that --embed puts into the banks and under the ROM, loaded as
// the executable loads (pieces in LBUFF, each moved into place by an INIT
// call) and read back by the program itself; too few banks, a --code-only
// program without its data, the data file and the code file loaded one
// after the other, and --patch on an embedded file.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "asm/xex.h"
#include "helpers/basic_memory.h"
#include "helpers/basic_run.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "sim/atari_sim.h"

namespace kvl::test {
namespace {

constexpr uint16_t kRowcrs = 0x54;  // the OS's cursor row

// 300 bytes, more than two pieces of 124, none like its neighbour.
std::string blockBytes() {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>((i * 7 + 3) & 255));
  return bytes;
}

// Counts the bytes of the block at ADDRESS in BANK that differ from what
// the file holds, and prints the count with the block's last byte.
std::string checkBlock(int line, int bank, const std::string& address) {
  const std::string b = std::to_string(bank);
  const std::string n = std::to_string(line);
  const std::string next = std::to_string(line + 1);
  return n + " S=0:FOR I=0 TO 299:IF XPEEK(" + b + "," + address +
         "+I)<>((I*7+3) MOD 256) THEN S=S+1\n" +
         next + " NEXT I:PRINT \"" + b + " \";S;\" \";XPEEK(" + b + "," + address + "+299)\n";
}

class BankLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
    block_ = dir_.write("block.bin", blockBytes()).string();
  }

  TempDir dir_{"kvl-loader"};
  std::string block_;
};

TEST_F(BankLoader, PutsEveryByteWhereEmbedSays) {
  const std::string source = checkBlock(10, 2, "$4100") + checkBlock(20, 4, "$7ED4") +
                             checkBlock(30, 0, "$C800");
  const BasicRun run =
      runBasic(source, "prog.tbas",
               {"--xmem", "--sim-mem", "130xe", "--embed", block_ + "@2:$4100", "--embed",
                block_ + "@4:$7ED4", "--embed", block_ + "@$C800"});
  EXPECT_EQ(run.status, 0) << run.err;
  // (299 * 7 + 3) AND 255 = 48: the last byte of each block.
  EXPECT_EQ(withoutMargin(run.screen), "2 0 48\n4 0 48\n0 0 48\n") << run.err;
}

// The message of a program that does not run is one line: the cursor is
// on the line below it (a record whose length ran out on its own EOL
// would end in a second one).
TEST_F(BankLoader, StopsBeforeTheProgramWhenBanksAreMissing) {
  const BasicMemoryRun run =
      runBasicForMemory("10 PRINT \"RAN\"\n", "prog.tbas",
                        {"--xmem", "--sim-mem", "130xe", "--embed", block_ + "@5:$4000"});
  EXPECT_EQ(withoutMargin(run.screen), "5 BANKS OF EXTENDED MEMORY NEEDED\n") << run.err;
  ASSERT_FALSE(run.memory.empty()) << run.err;
  EXPECT_EQ(run.memory[kRowcrs], 1);
}

TEST_F(BankLoader, CodeOnlyProgramChecksItsData) {
  const BasicMemoryRun run = runBasicForMemory(
      "10 PRINT \"RAN\"\n", "prog.tbas",
      {"--xmem", "--sim-mem", "130xe", "--code-only", "--embed", block_ + "@2:$4100"});
  EXPECT_EQ(withoutMargin(run.screen), "THE DATA FILE IS NOT LOADED\n") << run.err;
  ASSERT_FALSE(run.memory.empty()) << run.err;
  EXPECT_EQ(run.memory[kRowcrs], 1);
}

// The data file and then the code file, loaded as DOS would load them one
// after the other: the code file's check finds the data and the program
// reads it.
TEST_F(BankLoader, DataFileThenCodeFile) {
  const std::string source = checkBlock(10, 2, "$4100") + checkBlock(20, 0, "$E800");
  const auto program = dir_.write("prog.tbas", source);
  std::vector<Segment> segments;
  for (const char* part : {"--data-only", "--code-only"}) {
    const auto xex = dir_ / (std::string(part + 2) + ".xex");
    const auto lab = dir_ / (std::string(part + 2) + ".lab");
    const RunResult compiled =
        runKorvale({program.string(), part, "-o", xex.string(), "--lab", lab.string(), "--xmem",
                    "--embed", block_ + "@2:$4100", "--embed", block_ + "@$E800"});
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    std::string error;
    const std::optional<std::vector<Segment>> parsed = parseXex(readBytes(xex), error);
    ASSERT_TRUE(parsed) << error;
    segments.insert(segments.end(), parsed->begin(), parsed->end());
  }
  auto sim = std::make_unique<sim::AtariSim>();
  std::string error;
  ASSERT_TRUE(sim->loadOsRom(sharedRom(), error)) << error;
  sim->setMemory(sim::AtariSim::Memory::Xe130);
  // The program ends at kvl_end, as the code file's label file says.
  const std::string labels = readFile(dir_ / "code-only.lab");
  const size_t end = labels.find("\tkvl_end\n");
  ASSERT_NE(end, std::string::npos);
  const size_t start = labels.rfind('\t', end - 1) + 1;
  const std::string address = labels.substr(start, end - start);
  sim->setExitAddress(static_cast<uint16_t>(std::stoul(address, nullptr, 16)));
  const sim::SimResult result = sim->runXex(segments, std::nullopt, 50000000);
  EXPECT_TRUE(result.ok && sim->exited) << result.message;
  EXPECT_EQ(withoutMargin(trimScreen(sim->screenText())), "2 0 48\n0 0 48\n");
}

// --patch reaches the bytes of a plain embedded file, and only those named.
TEST_F(BankLoader, PatchWritesIntoTheEmbeddedFile) {
  const BasicRun run = runBasic(
      "10 PRINT PEEK($5000);\" \";PEEK($5001);\" \";PEEK($5002);\" \";PEEK($5003)\n", "prog.tbas",
      {"--embed", block_ + "@$5000", "--patch", "$5001=9,200"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(withoutMargin(run.screen), "3 9 200 24\n") << run.err;
}

// An embedded executable loads before the program: its INIT routines run
// as it loads, its run address is left out, so the program runs after it.
TEST_F(BankLoader, EmbeddedExecutableRunsItsInitNotItsRun) {
  static const char kXex[] =
      "\xFF\xFF"
      "\x00\x50\x02\x50\x01\x02\x03"                  // $5000: 1 2 3
      "\x00\x06\x05\x06\xA9\x2A\x8D\x00\x51\x60"  // $0600: LDA #42, STA $5100, RTS
      "\xE2\x02\xE3\x02\x00\x06"                      // INIT $0600
      "\xE0\x02\xE1\x02\x00\x06";                     // RUN $0600
  const std::string xex(kXex, sizeof kXex - 1);
  const auto engine = dir_.write("engine.xex", xex);
  const BasicRun run = runBasic(
      "10 PRINT PEEK($5000);\" \";PEEK($5002);\" \";PEEK($5100)\n", "prog.tbas",
      {"--embed", engine.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(withoutMargin(run.screen), "1 3 42\n") << run.err;
}

// XUNPACK of what --pack writes, from a bank to the RAM under the ROM and
// from under the ROM into a bank, gives back the file's bytes (the file
// itself lies under the ROM too, to compare with).
TEST_F(BankLoader, XunpackGivesBackWhatPackPacked) {
  std::string text;
  for (int i = 0; text.size() < 600; ++i)
    text += "THE RAIN IN SPAIN " + std::to_string(i % 7) + " ";
  text.resize(600);
  const auto raw = dir_.write("text.bin", text);
  const auto packed = dir_ / "text.zx2";
  const RunResult pack = runKorvale({raw.string(), "--pack", "-o", packed.string()});
  ASSERT_EQ(pack.status, 0) << pack.err;
  const BasicRun run = runBasic(
      "10 XUNPACK 1,$4000,0,$C100:XUNPACK 0,$D800,2,$4100:S=0:T=0\n"
      "20 FOR I=0 TO 599:S=S+(XPEEK(0,$C100+I)<>XPEEK(0,$C800+I))\n"
      "30 T=T+(XPEEK(2,$4100+I)<>XPEEK(0,$C800+I)):NEXT I:PRINT S;\" \";T\n",
      "prog.tbas",
      {"--xmem", "--sim-mem", "130xe", "--embed", packed.string() + "@1:$4000", "--embed",
       packed.string() + "@$D800", "--embed", raw.string() + "@$C800"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(withoutMargin(run.screen), "0 0\n") << run.err;
}

}  // namespace
}  // namespace kvl::test
