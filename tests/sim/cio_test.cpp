#include "sim/cio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helpers/test_files.h"
#include "sim/atari_sim.h"

namespace kvl::sim {
namespace {
namespace fs = std::filesystem;
using test::TempDir;

constexpr uint16_t kNameAt = 0x0600;
constexpr uint16_t kDataAt = 0x0700;
constexpr uint16_t kBufferAt = 0x0800;

class CioTest : public ::testing::Test {
 protected:
  std::unique_ptr<AtariSim> sim = std::make_unique<AtariSim>();

  static uint16_t iocb(int channel) { return static_cast<uint16_t>(0x340 + 16 * channel); }
  uint16_t count(int channel) const { return sim->peekWord(iocb(channel) + 8); }

  // Fills the IOCB and calls CIO as a program does (JSR CIOV); returns the
  // status, after checking that ICSTA, Y and the N flag agree.
  uint8_t cio(int channel, uint8_t command, uint16_t buffer = kBufferAt, uint16_t length = 0,
              std::optional<uint8_t> aux1 = std::nullopt, std::optional<uint8_t> aux2 = std::nullopt) {
    const uint16_t at = iocb(channel);
    sim->poke(at + 2, command);
    sim->pokeWord(at + 4, buffer);
    sim->pokeWord(at + 8, length);
    if (aux1) sim->poke(at + 10, *aux1);
    if (aux2) sim->poke(at + 11, *aux2);
    sim->cpu.x = static_cast<uint8_t>(16 * channel);
    sim->cpu.p = 0x26;  // Z set, N clear: CIO clears Z and sets N from the status
    sim->cpu.pc = 0xE456;
    EXPECT_TRUE(sim->cioTrap());
    const uint8_t status = sim->cpu.y;
    EXPECT_EQ(sim->peek(at + 3), status);
    EXPECT_EQ(sim->cpu.p & 0x82, status & 0x80);
    return status;
  }
  uint8_t open(int channel, const std::string& name, uint8_t aux1, uint8_t aux2 = 0) {
    put(kNameAt, name + "\x9b");
    return cio(channel, 3, kNameAt, 0, aux1, aux2);
  }
  uint8_t close(int channel) { return cio(channel, 12); }
  // PUT RECORD (9) or PUT CHARACTERS (11) of the text.
  uint8_t write(int channel, const std::string& text, uint8_t command = 9) {
    put(kDataAt, text);
    return cio(channel, command, kDataAt, static_cast<uint16_t>(text.size()));
  }
  void put(uint32_t address, const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) sim->poke(address + i, static_cast<uint8_t>(bytes[i]));
  }
  std::string bytesAt(uint32_t address, size_t n) const {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += static_cast<char>(sim->peek(address + i));
    return out;
  }
  // GET RECORD (5) or GET CHARACTERS (7) into the buffer; the bytes moved.
  std::string read(int channel, uint16_t length, uint8_t& status, uint8_t command = 5) {
    status = cio(channel, command, kBufferAt, length);
    return bytesAt(kBufferAt, count(channel));
  }
};

// ---------------------------------------------------------------------------
// OPEN and CLOSE

TEST_F(CioTest, ChannelZeroIsTheEditorUntilClosed) {
  EXPECT_EQ(open(0, "E:", 12), 129);
  EXPECT_EQ(sim->channels[0].kind, IocbChannel::Editor);
  EXPECT_EQ(close(0), 1);
  EXPECT_EQ(sim->channels[0].kind, IocbChannel::Closed);
  EXPECT_EQ(sim->peek(iocb(0)), 0xFF);
  EXPECT_EQ(sim->peekWord(iocb(0) + 6), 0xE4DB);
  EXPECT_EQ(open(0, "e:", 12), 1);
  EXPECT_EQ(sim->channels[0].kind, IocbChannel::Editor);
  EXPECT_EQ(sim->channels[0].aux1, 12);
  EXPECT_EQ(sim->peek(iocb(0)), 0);
  EXPECT_EQ(sim->peekWord(iocb(0) + 6), 0xE4EB);
  // OPEN and CLOSE leave ICBLL alone only for OPEN.
  sim->pokeWord(iocb(0) + 8, 0x1234);
  EXPECT_EQ(open(3, "P:", 8), 1);
  EXPECT_EQ(sim->peek(iocb(3)), 3);
  EXPECT_EQ(sim->channels[3].kind, IocbChannel::Printer);
}

TEST_F(CioTest, OpenOfNoDevice) {
  for (const std::string name : {"", " E:", "Z:", "1:", "\x9b"}) {
    sim->pokeWord(iocb(2) + 6, 0x1111);
    EXPECT_EQ(open(2, name, 4), 130) << name;
    EXPECT_EQ(sim->channels[2].kind, IocbChannel::Closed);
    EXPECT_EQ(sim->peekWord(iocb(2) + 6), 0xE4DB);
  }
  // A name ends before a 0, a blank or an EOL, and a device needs no colon.
  put(kNameAt, std::string("K\0X", 3));
  EXPECT_EQ(cio(2, 3, kNameAt, 0, 4), 1);
  EXPECT_EQ(sim->channels[2].kind, IocbChannel::Keyboard);
}

TEST_F(CioTest, NameIsReadAtSixteenBitAddressesAndCut) {
  // The name runs from $FFFE on into page 0.
  put(0xFFFE, "d:");
  put(0x0000, "ab\x9b");
  EXPECT_EQ(cio(1, 3, 0xFFFE, 0, 8), 1);
  EXPECT_EQ(sim->channels[1].name, "AB");
  close(1);
  // At most 64 bytes of the buffer make the name.
  put(kNameAt, "D:" + std::string(70, 'x') + "\x9b");
  EXPECT_EQ(cio(1, 3, kNameAt, 0, 8), 1);
  EXPECT_EQ(sim->channels[1].name, std::string(62, 'X'));
}

// ---------------------------------------------------------------------------
// E:, K: and P:

TEST_F(CioTest, PutsToTheEditor) {
  struct Case {
    uint8_t command;
    std::string text;
    std::string output;
    uint16_t count;
  };
  const std::vector<Case> cases = {
      {9, "AB", "AB\n", 2},           // the EOL is added
      {9, "A\x9b" "B", "A\n", 2},     // writing ends after an EOL
      {9, "AB\x9b", "AB\n\n", 3},     // the length runs out: an EOL more
      {9, "", "\n", 0},               // only an EOL
      {11, "AB", "AB", 2},            // no EOL added
      {11, "A\x9b", "A\n", 2},
  };
  for (const Case& c : cases) {
    sim->output.clear();
    EXPECT_EQ(write(0, c.text, c.command), 1);
    EXPECT_EQ(sim->output, c.output) << c.text;
    EXPECT_EQ(count(0), c.count) << c.text;
  }
  // PUT CHARACTERS without a length writes A.
  sim->output.clear();
  sim->cpu.a = 'Q';
  EXPECT_EQ(cio(0, 11, kDataAt, 0), 1);
  EXPECT_EQ(sim->output, "Q");
  EXPECT_EQ(count(0), 0);
}

TEST_F(CioTest, EditorOutputDrawsOnTheScreen) {
  write(0, "HI");
  const uint16_t screen = sim->peekWord(0x58);
  EXPECT_EQ(sim->peek(screen + 2), 'H' - 32);
  EXPECT_EQ(sim->peek(screen + 3), 'I' - 32);
  EXPECT_EQ(sim->peek(0x54), 1);  // the row after the EOL
}

TEST_F(CioTest, GetRecordFromTheEditorEchoesTheLine) {
  sim->input = "HELLO\n";
  sim->poke(os::CH, 0x12);
  uint8_t status = 0;
  EXPECT_EQ(read(0, 20, status), "HELLO\x9b");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count(0), 6);
  EXPECT_EQ(sim->output, "HELLO\n");
  EXPECT_EQ(sim->peek(os::CH), 0xFF);
}

TEST_F(CioTest, GetRecordLongerThanTheBuffer) {
  sim->input = "ABCDEFG\nXY\n";
  put(kBufferAt + 4, "zz");
  uint8_t status = 0;
  EXPECT_EQ(read(0, 4, status), "ABCD");
  EXPECT_EQ(status, 137);
  EXPECT_EQ(bytesAt(kBufferAt + 4, 2), "zz");  // nothing stored past the length
  // The whole line was consumed.
  EXPECT_EQ(read(0, 10, status), "XY\x9b");
  EXPECT_EQ(status, 1);
}

TEST_F(CioTest, EndOfInputAndCtrlC) {
  sim->input = "A\x03" "B";
  EXPECT_EQ(cio(0, 7, kBufferAt, 0), 1);
  EXPECT_EQ(sim->cpu.a, 'A');
  EXPECT_EQ(cio(0, 7, kBufferAt, 0), 128);
  EXPECT_EQ(cio(0, 7, kBufferAt, 0), 1);
  EXPECT_EQ(sim->cpu.a, 'B');
  EXPECT_EQ(cio(0, 7, kBufferAt, 0), 136);

  uint8_t status = 0;
  sim->input = "AB";
  sim->inputPosition = 0;
  EXPECT_EQ(read(0, 10, status), "AB");
  EXPECT_EQ(status, 136);
  sim->input = "AB\x03" "C";
  sim->inputPosition = 0;
  EXPECT_EQ(read(0, 10, status), "AB");
  EXPECT_EQ(status, 128);
  EXPECT_EQ(read(0, 5, status, 7), "C");
  EXPECT_EQ(status, 136);
}

TEST_F(CioTest, BuffersWrapAtSixteenBits) {
  sim->input = "ABC\n";
  EXPECT_EQ(cio(0, 5, 0xFFFE, 4), 1);
  EXPECT_EQ(sim->peek(0xFFFE), 'A');
  EXPECT_EQ(sim->peek(0xFFFF), 'B');
  EXPECT_EQ(sim->peek(0x0000), 'C');
  EXPECT_EQ(sim->peek(0x0001), 155);
  sim->output.clear();
  EXPECT_EQ(cio(0, 11, 0xFFFF, 3), 1);
  EXPECT_EQ(sim->output, "BC\n");
}

TEST_F(CioTest, KeyboardAndPrinter) {
  EXPECT_EQ(open(1, "K:", 4), 1);
  EXPECT_EQ(sim->peekWord(iocb(1) + 6), 0xE4EB);
  sim->input = "x\n";
  EXPECT_EQ(cio(1, 7, kBufferAt, 0), 1);
  EXPECT_EQ(sim->cpu.a, 'x');
  EXPECT_EQ(cio(1, 7, kBufferAt, 0), 1);
  EXPECT_EQ(sim->cpu.a, 155);
  // CIO refuses a write to a channel opened for reading, K: too.
  EXPECT_EQ(write(1, "A", 11), 135);
  EXPECT_EQ(count(1), 0);
  EXPECT_TRUE(sim->output.empty());  // K: does not echo
  // Opened for writing, K: answers a PUT as the OS's keyboard does.
  EXPECT_EQ(close(1), 1);
  EXPECT_EQ(open(1, "K:", 8), 1);
  EXPECT_EQ(write(1, "A", 11), 146);
  EXPECT_EQ(count(1), 1);  // the byte that failed counts
  EXPECT_EQ(write(1, "A"), 146);
  // Its put-byte routine sets no status: Y stays as the caller set it.
  for (const uint8_t y : {0x01, 0x5C, 0x92}) {
    sim->cpu.x = 0x10;
    sim->cpu.y = y;
    sim->cpu.a = 'A';
    EXPECT_TRUE(sim->putByteTrap());
    EXPECT_EQ(sim->cpu.y, y);
  }
  EXPECT_TRUE(sim->output.empty());

  EXPECT_EQ(open(2, "P:", 8), 1);
  EXPECT_EQ(write(2, "HI"), 1);
  EXPECT_EQ(sim->output, "HI\n");
  EXPECT_EQ(cio(2, 7, kBufferAt, 0), 136);
}

TEST_F(CioTest, ClosedAndOtherCommands) {
  struct Case {
    int channel;
    uint8_t command;
    uint8_t aux1;
    uint8_t status;
  };
  // Channel 2 is closed, channel 0 is E:. Reading and writing a closed
  // channel is 133 whatever its ICAX1 holds, as the OS answers.
  const std::vector<Case> cases = {
      {2, 5, 4, 133}, {2, 5, 8, 133}, {2, 7, 4, 133}, {2, 7, 0, 133},   {2, 9, 8, 133},
      {2, 9, 4, 133}, {2, 11, 8, 133}, {2, 11, 0, 133}, {2, 17, 0, 133}, {2, 18, 0, 133},
      {2, 0, 0, 133}, {2, 4, 0, 133},  {2, 13, 0, 1},   {2, 36, 0, 1},   {2, 37, 0, 1},
      {2, 38, 0, 1},  {2, 12, 0, 1},   {0, 4, 0, 1},    {0, 13, 0, 1},   {0, 17, 0, 1},
  };
  for (const Case& c : cases) {
    const uint8_t status = cio(c.channel, c.command, kBufferAt, 5, c.aux1);
    EXPECT_EQ(status, c.status) << "channel " << c.channel << " command " << int(c.command);
    // Commands 0 to 11 (but OPEN) report their count, here 0; others leave it.
    EXPECT_EQ(count(c.channel), c.command <= 11 ? 0 : 5) << int(c.command);
  }
}

TEST_F(CioTest, PointAndNoteOnAnyChannel) {
  sim->poke(iocb(2) + 12, 0x34);
  sim->poke(iocb(2) + 13, 0x12);
  sim->poke(iocb(2) + 14, 0x56);
  EXPECT_EQ(cio(2, 37), 1);
  EXPECT_EQ(sim->channels[2].position, 0x123456u);
  sim->channels[2].position = 0xABCDEF;
  EXPECT_EQ(cio(2, 38), 1);
  EXPECT_EQ(sim->peek(iocb(2) + 12), 0xCD);
  EXPECT_EQ(sim->peek(iocb(2) + 13), 0xAB);
  EXPECT_EQ(sim->peek(iocb(2) + 14), 0xEF);
}

// ---------------------------------------------------------------------------
// S:

TEST_F(CioTest, ScreenOpenSetsUpTheMode) {
  for (uint32_t a = 0xB000; a < 0xC000; ++a) sim->poke(a, 0xAA);
  EXPECT_EQ(open(6, "S:", 12 + 16, 3), 1);
  EXPECT_EQ(sim->peekWord(iocb(6) + 6), 0xE4E7);
  const ScreenState& s = sim->screen;
  EXPECT_TRUE(s.open);
  EXPECT_EQ(s.mode, 3);
  EXPECT_EQ(s.width, 40);
  EXPECT_EQ(s.rows, 20);
  EXPECT_EQ(s.bitsPerPixel, 2);
  EXPECT_EQ(s.bytesPerLine, 10);
  EXPECT_EQ(s.address, 0xC000 - 400);
  EXPECT_EQ(sim->peekWord(0x58), s.address);
  EXPECT_EQ(sim->peek(0x2BF), 4);  // the text window
  for (uint32_t a = s.address; a < 0xC000; ++a) ASSERT_EQ(sim->peek(a), 0) << a;
  EXPECT_EQ(sim->peekWord(0x55), 0);
  EXPECT_EQ(sim->peek(0x54), 0);
  EXPECT_EQ(sim->peek(0x290), 0);
  EXPECT_EQ(sim->peekWord(0x291), 2);
  close(6);
  EXPECT_TRUE(sim->screen.open);  // CLOSE leaves the screen

  // Mode 0 takes only the low four bits: no window, memory cleared, and the
  // cursor at the left margin.
  for (uint32_t a = 0xB000; a < 0xC000; ++a) sim->poke(a, 0xAA);
  EXPECT_EQ(open(6, "S:", 0x3C, 0), 1);
  EXPECT_EQ(sim->screen.rows, 24);
  EXPECT_EQ(sim->peek(0x2BF), 24);
  EXPECT_EQ(sim->peek(0xBC40), 0);
  EXPECT_EQ(sim->peekWord(0x55), 2);
  close(6);

  // Bit 5 keeps the memory; modes 9 to 11 have no window.
  for (uint32_t a = 0xA000; a < 0xC000; ++a) sim->poke(a, 0xAA);
  EXPECT_EQ(open(6, "S:", 0x3C, 9), 1);
  EXPECT_EQ(sim->screen.rows, 192);
  EXPECT_EQ(sim->peek(sim->screen.address), 0xAA);
  EXPECT_EQ(sim->peek(0xBFFF), 0xAA);
}

TEST_F(CioTest, ScreenOpenBelowATinyRamtopStaysInMemory) {
  // RAMTOP 0: the screen lies at the top of the address space and the
  // clearing wraps with it.
  sim->poke(0x6A, 0);
  EXPECT_EQ(open(6, "S:", 12, 0), 1);
  EXPECT_EQ(sim->screen.address, 0x10000 - 960);
  EXPECT_EQ(sim->peek(0xFFFF), 0);
}

TEST_F(CioTest, ScreenPutGetAndAccess) {
  EXPECT_EQ(open(6, "S:", 8, 0), 1);  // write only
  EXPECT_EQ(cio(6, 7, kBufferAt, 0), 131);
  EXPECT_EQ(write(6, "AB", 11), 1);
  EXPECT_EQ(sim->locate(2, 0), 'A');
  EXPECT_EQ(sim->locate(3, 0), 'B');
  close(6);

  EXPECT_EQ(open(6, "S:", 4, 0), 1);  // read only
  EXPECT_EQ(write(6, "AB", 11), 135);
  sim->plot(2, 0, 'Z');
  EXPECT_EQ(cio(6, 7, kBufferAt, 0), 1);
  EXPECT_EQ(sim->cpu.a, 'Z');
  sim->poke(0x54, 30);  // the cursor below the screen
  EXPECT_EQ(cio(6, 7, kBufferAt, 0), 141);
  uint8_t status = 0;
  EXPECT_EQ(read(6, 2, status, 7), "");
  EXPECT_EQ(status, 136);
  close(6);

  // What the IOCB's ICAX1 holds at the call counts, not what OPEN gave.
  EXPECT_EQ(open(6, "S:", 12, 0), 1);
  sim->poke(iocb(6) + 10, 0);
  EXPECT_EQ(cio(6, 7, kBufferAt, 0), 131);
  EXPECT_EQ(write(6, "AB", 11), 135);
  sim->poke(iocb(6) + 10, 8);
  EXPECT_EQ(write(6, "AB", 11), 1);
}

TEST_F(CioTest, DrawToAndFill) {
  EXPECT_EQ(open(6, "S:", 12, 3), 1);
  sim->poke(0x5A, 0);       // OLDROW
  sim->pokeWord(0x5B, 0);   // OLDCOL
  sim->pokeWord(0x55, 3);   // COLCRS
  sim->poke(0x54, 1);       // ROWCRS
  sim->poke(0x2FB, 1);      // ATACHR
  EXPECT_EQ(cio(6, 17), 1);
  EXPECT_EQ(sim->locate(0, 0), 0);
  EXPECT_EQ(sim->locate(1, 0), 1);
  EXPECT_EQ(sim->locate(2, 1), 1);
  EXPECT_EQ(sim->locate(3, 1), 1);

  // FILL down column 5 to the border at column 8.
  sim->plot(8, 2, 3);
  sim->plot(8, 3, 3);
  sim->poke(0x5A, 1);
  sim->pokeWord(0x5B, 5);
  sim->pokeWord(0x55, 5);
  sim->poke(0x54, 3);
  sim->poke(0x2FD, 2);  // FILDAT
  EXPECT_EQ(cio(6, 18), 1);
  for (unsigned y = 2; y <= 3; ++y) {
    EXPECT_EQ(sim->locate(5, y), 1);
    EXPECT_EQ(sim->locate(6, y), 2);
    EXPECT_EQ(sim->locate(7, y), 2);
    EXPECT_EQ(sim->locate(8, y), 3);
    EXPECT_EQ(sim->locate(9, y), 0);
  }
  sim->poke(0x54, 50);
  EXPECT_EQ(cio(6, 17), 141);
}

// ---------------------------------------------------------------------------
// D: and H:

TEST_F(CioTest, DiskFilesComeFromTheHostOnceAndStayInMemory) {
  TempDir dir;
  dir.write("data.txt", "HELLO");
  sim->hostDirectory = dir.path();
  uint8_t status = 0;
  EXPECT_EQ(open(1, "D:DATA.TXT", 4), 1);
  EXPECT_EQ(sim->peekWord(iocb(1) + 6), 0xE4EB);
  EXPECT_EQ(sim->channels[1].kind, IocbChannel::File);
  EXPECT_EQ(sim->channels[1].name, "DATA.TXT");
  EXPECT_EQ(read(1, 10, status, 7), "HELLO");
  EXPECT_EQ(status, 136);
  close(1);

  EXPECT_EQ(open(1, "D:DATA.TXT", 8), 1);  // emptied
  EXPECT_EQ(write(1, "NEW", 11), 1);
  close(1);
  EXPECT_EQ(sim->files.at("DATA.TXT"), "NEW");
  EXPECT_EQ(test::readFile(dir / "data.txt"), "HELLO");  // nothing goes back to the host

  EXPECT_EQ(open(1, "D:DATA.TXT", 9), 1);  // append
  EXPECT_EQ(sim->channels[1].position, 3u);
  EXPECT_EQ(write(1, "!", 11), 1);
  close(1);
  EXPECT_EQ(open(1, "D:DATA.TXT", 4), 1);  // the copy in memory
  EXPECT_EQ(read(1, 10, status, 7), "NEW!");
  close(1);

  // Update: POINT, overwrite, NOTE.
  EXPECT_EQ(open(1, "D:DATA.TXT", 12), 1);
  sim->poke(iocb(1) + 12, 0);
  sim->poke(iocb(1) + 13, 0);
  sim->poke(iocb(1) + 14, 1);
  EXPECT_EQ(cio(1, 37), 1);
  EXPECT_EQ(write(1, "AB", 11), 1);
  EXPECT_EQ(cio(1, 38), 1);
  EXPECT_EQ(sim->peek(iocb(1) + 14), 3);
  EXPECT_EQ(cio(1, 7, kBufferAt, 0), 1);
  EXPECT_EQ(sim->cpu.a, '!');
  EXPECT_EQ(sim->files.at("DATA.TXT"), "NAB!");
  // Past the end a byte is appended.
  sim->channels[1].position = 100;
  EXPECT_EQ(write(1, "Z", 11), 1);
  EXPECT_EQ(sim->files.at("DATA.TXT"), "NAB!Z");
  EXPECT_EQ(cio(1, 7, kBufferAt, 0), 136);
}

TEST_F(CioTest, HostFilesTranslateLineEnds) {
  TempDir dir;
  dir.write("lines.txt", "A\nB\n");
  sim->hostDirectory = dir.path();
  uint8_t status = 0;
  EXPECT_EQ(open(1, "H:LINES.TXT", 4), 1);
  EXPECT_TRUE(sim->channels[1].translateEol);
  EXPECT_EQ(read(1, 10, status), "A\x9b");
  close(1);
  // D: passes the same bytes unchanged.
  EXPECT_EQ(open(1, "D:LINES.TXT", 4), 1);
  EXPECT_FALSE(sim->channels[1].translateEol);
  EXPECT_EQ(read(1, 10, status, 7), "A\nB\n");
  close(1);

  EXPECT_EQ(open(2, "H:OUT", 8), 1);
  EXPECT_EQ(write(2, "X"), 1);
  close(2);
  EXPECT_EQ(sim->files.at("OUT"), "X\n");
  EXPECT_FALSE(fs::exists(dir.path() / "OUT"));
  EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

TEST_F(CioTest, HostFilesGiveBackEveryByteWritten) {
  // Every byte value, LF and EOL among them, written through H: and read
  // back through H:, by PUT CHARACTERS and GET CHARACTERS.
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(open(1, "H:ALL.DAT", 8), 1);
  EXPECT_EQ(write(1, all, 11), 1);
  close(1);
  EXPECT_EQ(sim->files.at("ALL.DAT").size(), 256u);
  EXPECT_EQ(sim->files.at("ALL.DAT")[10], '\x9b');   // kept as host text
  EXPECT_EQ(sim->files.at("ALL.DAT")[155], '\n');
  uint8_t status = 0;
  EXPECT_EQ(open(1, "H:ALL.DAT", 4), 1);
  EXPECT_EQ(read(1, 256, status, 7), all);
  EXPECT_EQ(status, 1);
  close(1);
}

TEST_F(CioTest, MissingFilesByOpenMode) {
  struct Case {
    uint8_t aux1;
    uint8_t status;
    bool created;
  };
  const std::vector<Case> cases = {
      {4, 170, false}, {12, 170, false}, {0x14, 170, false}, {8, 1, true},
      {9, 1, true},    {6, 1, false},    {13, 1, false},
  };
  for (const Case& c : cases) {
    auto machine = std::make_unique<AtariSim>();
    sim.swap(machine);
    EXPECT_EQ(open(1, "D:NONE", c.aux1), c.status) << int(c.aux1);
    EXPECT_EQ(sim->files.count("NONE"), c.created ? 1u : 0u) << int(c.aux1);
    if (c.status == 170) {
      // The channel stays taken until CLOSE, as the OS leaves it.
      EXPECT_EQ(sim->channels[1].kind, IocbChannel::File);
      EXPECT_EQ(sim->peek(iocb(1)), 1);
      EXPECT_EQ(open(1, "D:NONE", c.aux1), 129);
      EXPECT_EQ(cio(1, 7, kBufferAt, 0), 136);
      close(1);
      EXPECT_EQ(sim->channels[1].kind, IocbChannel::Closed);
      EXPECT_EQ(sim->peekWord(iocb(1) + 6), 0xE4DB);
    } else {
      // A missing file reads as empty.
      EXPECT_EQ(cio(1, 7, kBufferAt, 0), 136);
    }
  }
}

TEST_F(CioTest, FileOpenedForReadingRefusesWrites) {
  sim->files["RO"] = "abc";
  EXPECT_EQ(open(1, "D:RO", 4), 1);
  EXPECT_EQ(write(1, "X"), 135);
  EXPECT_EQ(write(1, "X", 11), 135);
  // The put-byte vector, which the interpreters' PUT calls, takes the
  // byte and writes nothing, as the machine's H: does.
  sim->cpu.x = 0x10;
  sim->cpu.a = 'X';
  EXPECT_TRUE(sim->putByteTrap());
  EXPECT_EQ(sim->cpu.y, 1);
  EXPECT_EQ(sim->files.at("RO"), "abc");
}

TEST_F(CioTest, CioRefusesWritesToEveryChannelOpenedForReading) {
  EXPECT_EQ(open(1, "E:", 4), 1);
  EXPECT_EQ(write(1, "X", 11), 135);
  EXPECT_EQ(write(1, "X"), 135);
  EXPECT_EQ(count(1), 0);
  EXPECT_TRUE(sim->output.empty());
  EXPECT_EQ(open(2, "P:", 4), 1);
  EXPECT_EQ(write(2, "X"), 135);
  EXPECT_EQ(open(3, "S:", 4, 0), 1);
  EXPECT_EQ(write(3, "X"), 135);
  // The put-byte vector writes as the interpreters' PUT does.
  sim->cpu.x = 0x10;
  sim->cpu.a = 'Q';
  EXPECT_TRUE(sim->putByteTrap());
  EXPECT_EQ(sim->cpu.y, 1);
  EXPECT_EQ(sim->output, "Q");
}

TEST_F(CioTest, HostNamesNeverLeaveTheHostDirectory) {
  TempDir dir;
  dir.write("secret", "SECRET");
  dir.write("host/inside.txt", "INSIDE");
  dir.write("host/sub/file", "SUB");
  const bool links = test::makeSymlink("../secret", dir.path() / "host" / "link") &&
                     test::makeSymlink("inside.txt", dir.path() / "host" / "alias");
  sim->hostDirectory = dir.path() / "host";
  const std::vector<std::string> outside = {"D:../SECRET", "D:..", "D:.", "D:SUB/FILE", "D:SUB", "D:/ETC/PASSWD",
                                            "D:..\\SECRET", "H:LINK", "D:" + (dir.path() / "secret").string()};
  for (const std::string& name : outside) {
    EXPECT_EQ(open(1, name, 4), 170) << name;
    close(1);
  }
  uint8_t status = 0;
  if (links) {
    EXPECT_EQ(open(1, "D:ALIAS", 4), 1);
    EXPECT_EQ(read(1, 10, status, 7), "INSIDE");
    close(1);
  }
  EXPECT_EQ(open(1, "D:Inside.Txt", 4), 1);
  EXPECT_EQ(read(1, 10, status, 7), "INSIDE");
  close(1);
  // Without a host directory nothing is looked up.
  sim->hostDirectory.clear();
  sim->files.clear();
  EXPECT_EQ(open(1, "D:INSIDE.TXT", 4), 170);
}

TEST(HostFiles, PlainNamesAndTheChoiceAmongSeveral) {
  EXPECT_TRUE(isPlainHostName("DATA.TXT"));
  EXPECT_TRUE(isPlainHostName("..."));
  for (const std::string& name : std::vector<std::string>{"", ".", "..", "A/B", "A\\B", std::string("A\0B", 3)})
    EXPECT_FALSE(isPlainHostName(name)) << name;

  TempDir dir;
  dir.write("data.txt", "1");
  dir.write("DATA.TXT", "2");
  dir.write("Data.txt", "3");
  dir.write("DATA.TXTX", "4");
  const auto found = findHostFile(dir.path(), "data.TXT");
  ASSERT_TRUE(found);
  // The least of the names that match; a file system that ignores case
  // (Windows) kept the first name for all three.
  const bool keepsCase = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()) == 4;
  EXPECT_EQ(found->filename(), keepsCase ? "DATA.TXT" : "data.txt");
  EXPECT_FALSE(findHostFile(dir.path(), "DATA.TX"));
  EXPECT_FALSE(findHostFile(dir.path() / "missing", "DATA.TXT"));
}

TEST_F(CioTest, SimulatedFilesHaveLimits) {
  for (size_t i = 0; i < cio::kMaxFiles; ++i) sim->files[std::to_string(i) + "F"] = "";
  EXPECT_EQ(open(1, "D:ONEMORE", 8), 169);
  EXPECT_EQ(open(1, "D:1F", 8), 1);
  close(1);
  sim->files.clear();
  sim->files["BIG"] = std::string(cio::kMaxFileBytes, 'x');
  EXPECT_EQ(open(1, "D:BIG", 9), 1);
  EXPECT_EQ(write(1, "X", 11), 162);
  EXPECT_EQ(sim->files["BIG"].size(), cio::kMaxFileBytes);
}

// ---------------------------------------------------------------------------
// The vector traps and CIO with the ROM switched off

TEST_F(CioTest, PutByteAndClosedChannelVectors) {
  sim->cpu.p = 0xC3;
  sim->cpu.x = 0;
  sim->cpu.a = 'Q';
  EXPECT_TRUE(sim->putByteTrap());
  EXPECT_EQ(sim->cpu.y, 1);
  EXPECT_EQ(sim->output, "Q");
  sim->cpu.x = 0x30;  // closed
  EXPECT_TRUE(sim->putByteTrap());
  EXPECT_EQ(sim->cpu.y, 133);
  sim->cpu.y = 0;
  EXPECT_TRUE(sim->closedChannelTrap());
  EXPECT_EQ(sim->cpu.y, 133);
  EXPECT_EQ(sim->cpu.p, 0xC3);
}

TEST_F(CioTest, KeyboardGetVector) {
  sim->input = "a\n\x03";
  sim->poke(os::CH, 0x3F);
  sim->cpu.p = 0x81;
  EXPECT_TRUE(sim->keyboardGetTrap());
  EXPECT_EQ(sim->cpu.a, 'a');
  EXPECT_EQ(sim->cpu.y, 1);
  EXPECT_EQ(sim->peek(os::CH), 0xFF);
  EXPECT_TRUE(sim->keyboardGetTrap());
  EXPECT_EQ(sim->cpu.a, 155);
  EXPECT_TRUE(sim->keyboardGetTrap());
  EXPECT_EQ(sim->cpu.y, 128);
  EXPECT_EQ(sim->cpu.a, 155);  // unchanged
  EXPECT_TRUE(sim->keyboardGetTrap());
  EXPECT_EQ(sim->cpu.y, 136);
  EXPECT_EQ(sim->cpu.p, 0x81);
  EXPECT_EQ(sim->inputPosition, 3u);
}

// A key code the program put into CH itself, read as the OS's keyboard
// handler reads it (as atari800 shows it): the character with the lock and
// the inverse; a toggle, or a key of no character, is taken and the handler
// goes on to the next key, the input's.
struct KeyInChCase {
  const char* name;
  uint8_t ch, inverse, lock;
  const char* input;
  uint8_t status, a;  // a: the character, when the status is 1
  uint8_t inverseAfter, lockAfter;
  uint64_t inputPositionAfter;
};

TEST_F(CioTest, KeyboardGetVectorReadsAKeyCodeInCh) {
  const std::vector<KeyInChCase> cases = {
      {"a", 63, 0, 0, "", 1, 'a', 0, 0, 0},
      {"a with caps lock", 63, 0, 0x40, "", 1, 'A', 0, 0x40, 0},
      {"a with control lock", 63, 0, 0x80, "", 1, 1, 0, 0x80, 0},
      {"a with both locks", 63, 0, 0xC0, "", 1, 'A', 0, 0xC0, 0},
      {"SHIFT-a with control lock", 127, 0, 0x80, "", 1, 'A', 0, 0x80, 0},
      {"a, inverse", 63, 0x80, 0, "", 1, 0xE1, 0x80, 0, 0},
      {"a, INVFLG 64", 63, 0x40, 0, "", 1, '!', 0x40, 0, 0},
      {"RETURN, inverse", 12, 0x80, 0, "", 1, 155, 0x80, 0, 0},
      {"CONTROL-> (insert), inverse", 183, 0x80, 0, "", 1, 0xFF, 0x80, 0, 0},
      {"CONTROL-2", 158, 0, 0, "", 1, 0xFD, 0, 0, 0},
      {"a before the input's key", 63, 0, 0, "1", 1, 'a', 0, 0, 0},
      {"the input's own key", 31, 0, 0, "1", 1, '1', 0, 0, 1},
      {"inverse, then the input", 39, 0, 0x40, "1", 1, '1', 0x80, 0x40, 1},
      {"inverse off", 39, 0x80, 0x40, "", 136, 0, 0, 0x40, 0},
      {"CAPS with no lock", 60, 0, 0, "", 136, 0, 0, 0x40, 0},
      {"CAPS with caps lock", 60, 0, 0x40, "", 136, 0, 0, 0, 0},
      {"CAPS with control lock", 60, 0, 0x80, "", 136, 0, 0, 0, 0},
      {"SHIFT-CAPS", 124, 0, 0, "", 136, 0, 0, 0x40, 0},
      {"CONTROL-CAPS", 188, 0, 0x40, "", 136, 0, 0, 0x80, 0},
      {"CONTROL-3: the end of file at once", 154, 0, 0x40, "1", 136, 0, 0, 0x40, 0},
      {"HELP, then the input", 17, 0, 0x40, "1", 1, '1', 0, 0x40, 1},
      {"CONTROL-1, then the input", 159, 0, 0x40, "1", 1, '1', 0, 0x40, 1},
      {"SHIFT-CONTROL-l, then the input", 192, 0, 0x40, "1", 1, '1', 0, 0x40, 1},
      {"HELP and no input", 17, 0, 0x40, "", 136, 0, 0, 0x40, 0},
  };
  for (const KeyInChCase& c : cases) {
    SCOPED_TRACE(c.name);
    sim = std::make_unique<AtariSim>();
    sim->input = c.input;
    sim->poke(os::CH, c.ch);
    sim->poke(os::INVFLG, c.inverse);
    sim->poke(os::SHFLOK, c.lock);
    sim->cpu.a = 0;
    EXPECT_TRUE(sim->keyboardGetTrap());
    EXPECT_EQ(sim->cpu.y, c.status);
    EXPECT_EQ(sim->cpu.a, c.a);
    EXPECT_EQ(sim->peek(os::CH), 0xFF);
    EXPECT_EQ(sim->peek(os::INVFLG), c.inverseAfter);
    EXPECT_EQ(sim->peek(os::SHFLOK), c.lockAfter);
    EXPECT_EQ(sim->inputPosition, c.inputPositionAfter);
  }
}

// GET from a K: channel reads a code in CH the same way; the machine starts
// with caps lock on, as the OS does.
TEST_F(CioTest, KeyboardChannelReadsAKeyCodeInCh) {
  EXPECT_EQ(open(1, "K:", 4), 1);
  sim->input = "x";
  sim->poke(os::CH, 63);
  EXPECT_EQ(cio(1, 7, kBufferAt, 0), 1);
  EXPECT_EQ(sim->cpu.a, 'A');
  EXPECT_EQ(sim->peek(os::CH), 0xFF);
  sim->poke(os::CH, 154);
  EXPECT_EQ(cio(1, 7, kBufferAt, 0), 136);
  EXPECT_EQ(cio(1, 7, kBufferAt, 0), 1);
  EXPECT_EQ(sim->cpu.a, 'x');
}

TEST_F(CioTest, ThroughTheProcessor) {
  // LDX #0; LDA #11; STA ICCOM; LDA #0; STA ICBLL; STA ICBLL+1; LDA #'Z';
  // JSR CIOV; STY $80; RTS
  const std::vector<uint8_t> code = {0xA2, 0x00, 0xA9, 0x0B, 0x8D, 0x42, 0x03, 0xA9, 0x00, 0x8D, 0x48, 0x03,
                                     0x8D, 0x49, 0x03, 0xA9, 'Z',  0x20, 0x56, 0xE4, 0x84, 0x80, 0x60};
  for (size_t i = 0; i < code.size(); ++i) sim->cpu.memory[0x2000 + i] = code[i];
  const SimResult r = sim->run(0x2000, 100);
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(sim->output, "Z");
  EXPECT_EQ(sim->peek(0x80), 1);
}

TEST_F(CioTest, CioWithTheRomSwitchedOffStops) {
  sim->setMemory(AtariSim::Memory::Xe130);
  sim->cpu.write(0xD301, 0xFE);
  sim->cpu.pc = 0xE456;
  EXPECT_FALSE(sim->cioTrap());
  EXPECT_EQ(sim->cpu.message, "the OS is called at $E456 while its ROM is switched off");
}

}  // namespace
}  // namespace kvl::sim
