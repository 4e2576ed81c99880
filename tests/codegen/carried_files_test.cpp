// The handler of the files carried with --file, reached as a program
// reaches it: through CIO, which the simulator carries out for a handler
// the program put into HATABS by calling its routines through its vector
// table. Without a handler under the letter before, names not carried get
// 170; with one, they reach it with A and X as CIO gave them.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codegen/runtime_harness.h"
#include "helpers/basic_run.h"

namespace kvl::test {
namespace {

constexpr uint16_t kCiov = 0xE456;
constexpr uint16_t kNameAt = 0x0600;
constexpr uint16_t kBufferAt = 0x0640;
constexpr uint16_t kHatabs = 0x031A;

struct Cio {
  int status = 0;
  uint16_t count = 0;
  uint8_t a = 0;
};

class CarriedFileHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  }

  // Compiles a program carrying the files and installs the handler, after
  // `before` has prepared the machine (a handler of its own in HATABS).
  void build(const std::vector<std::pair<std::string, std::string>>& files,
             const std::function<void(RuntimeHarness&)>& before = {}) {
    std::vector<std::string> options;
    for (const auto& [name, bytes] : files) {
      options.push_back("--file");
      options.push_back("H:" + name + "=" + data_.write(name + ".bin", bytes).string());
    }
    h_ = std::make_unique<RuntimeHarness>("10 PRINT\n", "prog.tbas", options);
    ASSERT_TRUE(h_->ok()) << h_->problem();
    if (before) before(*h_);
    ASSERT_TRUE(h_->call("rt_files_install").returned);
  }

  // One CIO call on a channel.
  Cio cio(int channel, uint8_t command, uint16_t buffer, uint16_t length, uint8_t aux1 = 0,
          uint8_t a = 0) {
    sim::AtariSim& sim = h_->sim();
    const uint16_t iocb = static_cast<uint16_t>(0x340 + 16 * channel);
    sim.poke(iocb + 2, command);
    sim.pokeWord(iocb + 4, buffer);
    sim.pokeWord(iocb + 8, length);
    if (command == 3) sim.poke(iocb + 10, aux1);
    sim.cpu.x = static_cast<uint8_t>(16 * channel);
    sim.cpu.a = a;
    const CallResult call = h_->call(kCiov);
    EXPECT_TRUE(call.returned);
    return {sim.cpu.y, sim.peekWord(iocb + 8), sim.cpu.a};
  }

  int open(int channel, const std::string& name, uint8_t aux1 = 4) {
    for (size_t i = 0; i < name.size(); ++i) h_->sim().poke(kNameAt + i, static_cast<uint8_t>(name[i]));
    h_->sim().poke(kNameAt + name.size(), 0x9B);
    return cio(channel, 3, kNameAt, 0, aux1).status;
  }

  // GET CHARACTERS of one byte at a time until an error: the bytes read.
  std::string readAll(int channel, int& status) {
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
      const Cio got = cio(channel, 7, kBufferAt, 1);
      status = got.status;
      if (got.status != 1) break;
      bytes += static_cast<char>(h_->sim().peek(kBufferAt));
    }
    return bytes;
  }

  TempDir data_{"kvl-handler"};
  std::unique_ptr<RuntimeHarness> h_;
};

TEST_F(CarriedFileHandler, NamesAreFoundAsTheyAreCarried) {
  build({{"DEF.MIC", "MUSIC"}, {"TUNE.DAT", ""}});
  struct Case {
    const char* name;
    int status;
  };
  const Case cases[] = {
      {"H:def.mic", 1},   {"H:DEF.MIC", 1},  {"H1:DEF.MIC", 1}, {"H:DEF.MIC MORE", 1},
      {"H:DEF.MICX", 170}, {"H:DEF", 170},    {"H:TUNE.DAT", 1}, {"H:OTHER.TXT", 170},
      {"H:De.MIC", 170},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(open(1, c.name), c.status);
    cio(1, 12, 0, 0);
  }
}

TEST_F(CarriedFileHandler, ReadsEveryByteThenTheEnd) {
  build({{"DEF.MIC", "MUSIC"}, {"EMPTY", ""}});
  ASSERT_EQ(open(1, "H:DEF.MIC"), 1);
  int status = 0;
  EXPECT_EQ(readAll(1, status), "MUSIC");
  EXPECT_EQ(status, 136);
  cio(1, 12, 0, 0);
  ASSERT_EQ(open(2, "H:EMPTY"), 1);
  EXPECT_EQ(readAll(2, status), "");
  EXPECT_EQ(status, 136);
}

TEST_F(CarriedFileHandler, RecordsAndBlocksThroughCio) {
  build({{"TEXT.TXT", std::string("ONE\x9BTWO\x9B", 8)}});
  ASSERT_EQ(open(1, "H:TEXT.TXT"), 1);
  Cio line = cio(1, 5, kBufferAt, 40);
  EXPECT_EQ(line.status, 1);
  EXPECT_EQ(line.count, 4);
  EXPECT_EQ(h_->sim().peek(kBufferAt), 'O');
  Cio block = cio(1, 7, kBufferAt, 10);  // four bytes left, then the end
  EXPECT_EQ(block.status, 136);
  EXPECT_EQ(block.count, 4);
  EXPECT_EQ(h_->sim().peek(kBufferAt + 2), 'O');
}

TEST_F(CarriedFileHandler, TwoChannelsReadIndependently) {
  build({{"A.DAT", "abc"}, {"B.DAT", "XYZ"}});
  ASSERT_EQ(open(1, "H:A.DAT"), 1);
  ASSERT_EQ(open(2, "H:B.DAT"), 1);
  std::string mixed;
  for (int i = 0; i < 3; ++i)
    for (int channel : {1, 2}) {
      ASSERT_EQ(cio(channel, 7, kBufferAt, 1).status, 1);
      mixed += static_cast<char>(h_->sim().peek(kBufferAt));
    }
  EXPECT_EQ(mixed, "aXbYcZ");
}

TEST_F(CarriedFileHandler, WritingIsRefused) {
  build({{"DEF.MIC", "MUSIC"}});
  EXPECT_EQ(open(1, "H:DEF.MIC", 8), 135);
  EXPECT_EQ(open(1, "H:DEF.MIC", 12), 135);
  ASSERT_EQ(open(1, "H:DEF.MIC", 4), 1);
  EXPECT_EQ(cio(1, 11, kBufferAt, 1).status, 135);
  EXPECT_EQ(cio(1, 13, 0, 0).status, 1);  // STATUS of a carried file
  EXPECT_EQ(cio(1, 12, 0, 0).status, 1);
  EXPECT_EQ(cio(1, 7, kBufferAt, 1).status, 133);  // closed again
}

// A handler that was under the letter before gets every other name, and
// every call on a channel it opened, with A and X as CIO gave them: here one
// that notes them at $0700/$0701 and answers 77 (OPEN, GET) or 1.
TEST_F(CarriedFileHandler, OtherNamesGoToTheHandlerBefore) {
  build({{"DEF.MIC", "MUSIC"}}, [](RuntimeHarness& h) {
    sim::AtariSim& sim = h.sim();
    const uint16_t table = 0x0680, code = 0x0690;
    // STA $0700 / STX $0701 / LDA #$5A / LDY #77 / RTS
    const std::vector<uint8_t> routine = {0x8D, 0x00, 0x07, 0x8E, 0x01, 0x07,
                                          0xA9, 0x5A, 0xA0, 77,   0x60};
    for (size_t i = 0; i < routine.size(); ++i) sim.poke(code + i, routine[i]);
    for (int i = 0; i < 6; ++i) sim.pokeWord(table + 2 * i, code - 1);
    sim.poke(kHatabs + 3, 'H');
    sim.pokeWord(kHatabs + 4, table);
  });
  EXPECT_EQ(h_->sim().peekWord(kHatabs + 4), h_->address("rt_fh_table"));
  EXPECT_EQ(h_->word(h_->address("rt_fh_orig")), 0x0680);
  EXPECT_EQ(open(3, "H:OTHER.TXT"), 77);
  EXPECT_EQ(h_->sim().peek(0x0701), 0x30);  // X: the channel block of #3
  ASSERT_EQ(open(1, "H:DEF.MIC"), 1);         // the carried file is still ours
  int status = 0;
  EXPECT_EQ(readAll(1, status), "MUSIC");
}

// PUT RECORD through the handler before, one that appends each byte it is
// given at $0700 (the count at $06FF): the record ends at its EOL, or with
// an EOL of CIO's when its length runs out first, even right after one.
TEST_F(CarriedFileHandler, RecordsEndAsTheOsEndsThem) {
  build({{"DEF.MIC", "MUSIC"}}, [](RuntimeHarness& h) {
    sim::AtariSim& sim = h.sim();
    const uint16_t table = 0x0680, code = 0x0690, put = 0x06A0;
    const std::vector<uint8_t> done = {0xA0, 0x01, 0x60};  // LDY #1 / RTS
    // LDX $06FF / STA $0700,X / INC $06FF / LDY #1 / RTS
    const std::vector<uint8_t> append = {0xAE, 0xFF, 0x06, 0x9D, 0x00, 0x07,
                                         0xEE, 0xFF, 0x06, 0xA0, 0x01, 0x60};
    for (size_t i = 0; i < done.size(); ++i) sim.poke(code + i, done[i]);
    for (size_t i = 0; i < append.size(); ++i) sim.poke(put + i, append[i]);
    for (int i = 0; i < 6; ++i) sim.pokeWord(table + 2 * i, code - 1);
    sim.pokeWord(table + 6, put - 1);
    sim.poke(kHatabs + 3, 'H');
    sim.pokeWord(kHatabs + 4, table);
  });
  ASSERT_EQ(open(3, "H:OTHER.TXT", 8), 1);
  struct Case {
    std::string record;
    std::string written;
    uint16_t count;
  };
  const Case cases[] = {
      {"AB", "AB\x9B", 2},
      {"A\x9B" "B", "A\x9B", 2},
      {"AB\x9B", "AB\x9B\x9B", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    sim::AtariSim& sim = h_->sim();
    sim.poke(0x06FF, 0);
    for (size_t i = 0; i < c.record.size(); ++i)
      sim.poke(kBufferAt + i, static_cast<uint8_t>(c.record[i]));
    const Cio put = cio(3, 9, kBufferAt, static_cast<uint16_t>(c.record.size()));
    EXPECT_EQ(put.status, 1);
    EXPECT_EQ(put.count, c.count);
    std::string written;
    for (int i = 0; i < sim.peek(0x06FF); ++i) written += static_cast<char>(sim.peek(0x0700 + i));
    EXPECT_EQ(written, c.written);
  }
}

TEST_F(CarriedFileHandler, AFreeEntryTakesTheLetterWhenNoneHeldIt) {
  build({{"DEF.MIC", "MUSIC"}});
  bool found = false;
  for (int i = 0; i < 12; ++i) {
    const uint16_t entry = static_cast<uint16_t>(kHatabs + 3 * i);
    if (h_->sim().peek(entry) == 'H') {
      found = true;
      EXPECT_EQ(h_->sim().peekWord(entry + 1), h_->address("rt_fh_table"));
    }
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(h_->word(h_->address("rt_fh_orig")), 0);
  // The vector table ends with a JMP to rt_fh_init, kept at every level.
  const uint16_t table = h_->address("rt_fh_table");
  EXPECT_EQ(h_->sim().peek(table + 12), 0x4C);
  EXPECT_EQ(h_->word(table + 13), h_->address("rt_fh_init"));
  EXPECT_EQ(h_->sim().peek(h_->address("rt_fh_init")), 0x60);
}

// The vector table's last three bytes are a JMP the OS may call, laid down
// as data: no level's passes shorten it or leave its target out.
TEST(CarriedFileTable, EndsWithAJmpToItsInitAtEveryLevel) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  TempDir data("kvl-handler-table");
  const std::string file = data.write("def.bin", "MUSIC").string();
  for (const char* level : {"-O0", "-O1", "-O2"}) {
    SCOPED_TRACE(level);
    RuntimeHarness h("10 PRINT\n", "prog.tbas", {"--file", "H:DEF.MIC=" + file, level});
    ASSERT_TRUE(h.ok()) << h.problem();
    const uint16_t table = h.address("rt_fh_table");
    EXPECT_EQ(h.sim().peek(table + 12), 0x4C);
    EXPECT_EQ(h.word(table + 13), h.address("rt_fh_init"));
    EXPECT_EQ(h.sim().peek(h.address("rt_fh_init")), 0x60);
  }
}

// A program that reads a carried file with OPEN and INPUT, as it would read
// a file on a device; the end of the file and writing give their errors.
TEST(CarriedFileProgram, ReadsTheFileThroughOpenAndInput) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  TempDir data("kvl-carried");
  const std::string file = data.write("data.txt", "LINE ONE\x9bLINE TWO\x9b").string();
  for (const char* level : {"-O0", "-O2"}) {
    SCOPED_TRACE(level);
    const BasicRun run = runBasic(
        "10 DIM A$(20):OPEN #1,4,0,\"H:data.txt\":INPUT #1,A$:PRINT A$:INPUT #1,A$:PRINT A$\n"
        "20 TRAP 40:INPUT #1,A$\n30 END\n40 PRINT \"END \";PEEK(195):CLOSE #1\n"
        "50 TRAP 70:OPEN #2,8,0,\"H:DATA.TXT\"\n60 END\n70 PRINT \"WRITE \";PEEK(195)\n",
        "prog.tbas", {"--file", "H:DATA.TXT=" + file, level});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(withoutMargin(run.screen), "LINE ONE\nLINE TWO\nEND 136\nWRITE 135\n") << run.err;
  }
}

}  // namespace
}  // namespace kvl::test
