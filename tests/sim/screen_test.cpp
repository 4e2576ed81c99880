#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sim/atari_sim.h"

namespace kvl::sim {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  std::unique_ptr<AtariSim> sim = std::make_unique<AtariSim>();

  std::vector<uint8_t> bytes(uint16_t address, size_t count) const {
    std::vector<uint8_t> v;
    for (size_t i = 0; i < count; ++i) v.push_back(sim->peek(address + i));
    return v;
  }
  // An open S: screen of a mode, as OPEN would describe it.
  void openAs(int mode, bool window = false) {
    const GraphicsMode& g = graphicsModes[mode];
    sim->screen = {true, static_cast<uint8_t>(mode), g.width, window ? g.rowsWithWindow : g.rows, g.bitsPerPixel,
                   g.bytesPerLine, sim->openScreen(mode, window)};
  }
  void cursor(unsigned column, unsigned row) {
    sim->pokeWord(os::COLCRS, static_cast<uint16_t>(column));
    sim->poke(os::ROWCRS, static_cast<uint8_t>(row));
  }
  void oldCursor(unsigned column, unsigned row) {
    sim->pokeWord(os::OLDCOL, static_cast<uint16_t>(column));
    sim->poke(os::OLDROW, static_cast<uint8_t>(row));
  }
  void editorText(const std::string& text) {
    for (char c : text) sim->editorPut(static_cast<uint8_t>(c));
  }
};

// ---------------------------------------------------------------------------
// Setting up GRAPHICS modes

TEST_F(ScreenTest, Graphics0DisplayList) {
  EXPECT_EQ(sim->openScreen(0, false), 0xBC40);
  std::vector<uint8_t> expected = {0x70, 0x70, 0x70, 0x42, 0x40, 0xBC};
  for (int i = 0; i < 23; ++i) expected.push_back(0x02);
  for (uint8_t b : {0x41, 0x20, 0xBC}) expected.push_back(b);
  EXPECT_EQ(bytes(0xBC20, expected.size()), expected);
  EXPECT_EQ(sim->peekWord(os::SDLSTL), 0xBC20);
  EXPECT_EQ(sim->peekWord(os::MEMTOP), 0xBC1F);
  EXPECT_EQ(sim->peekWord(os::SAVMSC), 0xBC40);
  EXPECT_EQ(sim->peekWord(os::TXTMSC), 0xBF60);
  EXPECT_EQ(sim->peek(os::BOTSCR), 24);
  EXPECT_EQ(sim->peek(os::DINDEX), 0);
  EXPECT_EQ(bytes(os::COLOR0, 5), (std::vector<uint8_t>{0x28, 0xCA, 0x94, 0x46, 0x00}));
  EXPECT_EQ(sim->peek(os::SDMCTL), 0x22);
}

TEST_F(ScreenTest, Graphics8HasASecondLoadMemoryScanAt4K) {
  EXPECT_EQ(sim->openScreen(8, false), 0xA150);
  const uint16_t start = sim->peekWord(os::SDLSTL);
  const std::vector<uint8_t> list = bytes(start, 0xA100 - start);
  ASSERT_EQ(list.size(), 202u);  // the list ends at $A0FF
  EXPECT_EQ(start, 0xA036);
  EXPECT_EQ(std::vector<uint8_t>(list.begin(), list.begin() + 6),
            (std::vector<uint8_t>{0x70, 0x70, 0x70, 0x4F, 0x50, 0xA1}));
  EXPECT_EQ(std::vector<uint8_t>(list.begin() + 99, list.begin() + 102), (std::vector<uint8_t>{0x4F, 0x00, 0xB0}));
  EXPECT_EQ(std::vector<uint8_t>(list.end() - 3, list.end()), (std::vector<uint8_t>{0x41, 0x36, 0xA0}));
  EXPECT_EQ(sim->peekWord(os::MEMTOP), 0xA035);
}

TEST_F(ScreenTest, Graphics3WithTextWindow) {
  EXPECT_EQ(graphicsModes[3].rowsWithWindow, 20);
  EXPECT_EQ(graphicsModes[3].width, 40);
  const uint16_t address = sim->openScreen(3, true);
  EXPECT_EQ(address, 0xC000 - 400);
  EXPECT_EQ(sim->peekWord(os::TXTMSC), 0xBF60);
  EXPECT_EQ(sim->peek(os::BOTSCR), 4);
  const uint16_t start = sim->peekWord(os::SDLSTL);
  const std::vector<uint8_t> tail = bytes(static_cast<uint16_t>(address - 9), 9);
  EXPECT_EQ(tail, (std::vector<uint8_t>{0x42, 0x60, 0xBF, 0x02, 0x02, 0x02, 0x41, static_cast<uint8_t>(start),
                                         static_cast<uint8_t>(start >> 8)}));
}

// Every mode, with and without the window: the display list shows as many
// lines as the mode has rows, starts with an LMS at the screen memory and
// jumps back to its start; the memory fits below RAMTOP.
TEST_F(ScreenTest, EveryModeBuildsAConsistentDisplayList) {
  for (int mode = 0; mode < 16; ++mode) {
    for (bool window : {false, true}) {
      if (mode == 0 && window) continue;
      sim = std::make_unique<AtariSim>();
      const GraphicsMode& g = graphicsModes[mode];
      const uint16_t address = sim->openScreen(mode, window);
      const uint16_t start = sim->peekWord(os::SDLSTL);
      const std::string what = "mode " + std::to_string(mode) + (window ? " window" : "");
      ASSERT_LT(start, address) << what;
      const bool secondLms = (mode >= 8 && mode <= 11) || mode == 15;
      EXPECT_EQ(address + g.allocation * 40 + (secondLms ? 16 : 0), 0xC000) << what;
      EXPECT_LE(g.bytesPerLine * g.rows, g.allocation * 40) << what;
      EXPECT_EQ(g.bitsPerPixel == 8 ? g.width : g.width * g.bitsPerPixel / 8, g.bytesPerLine) << what;
      // Walk the list.
      std::vector<uint8_t> list = bytes(start, 256);
      ASSERT_EQ(std::vector<uint8_t>(list.begin(), list.begin() + 3), (std::vector<uint8_t>(3, 0x70))) << what;
      ASSERT_EQ(list[3], g.anticCode | 0x40) << what;
      EXPECT_EQ(list[4] | (list[5] << 8), address) << what;
      unsigned modeLines = 0, textLines = 0;
      size_t i = 3;
      for (;;) {
        const uint8_t op = list[i];
        if (op == 0x41) break;
        if ((op & 0x0F) == g.anticCode)
          ++modeLines;
        else if ((op & 0x0F) == 2)
          ++textLines;
        else
          ADD_FAILURE() << what << ": unexpected $" << std::hex << int(op);
        i += (op & 0x40) ? 3 : 1;
        ASSERT_LT(i, 250u) << what;
      }
      EXPECT_EQ(list[i + 1] | (list[i + 2] << 8), start) << what;
      EXPECT_LT(start + i + 2, address) << what;
      EXPECT_EQ(modeLines, window ? g.rowsWithWindow : g.rows) << what;
      EXPECT_EQ(textLines, window ? 4u : 0u) << what;
      EXPECT_EQ(sim->peekWord(os::MEMTOP), start - 1) << what;
      EXPECT_EQ(sim->peek(os::DINDEX), mode) << what;
      EXPECT_EQ(sim->peek(os::BOTSCR), window ? 4 : 24) << what;
      EXPECT_EQ(sim->peek(os::COLOR0 + 4), mode == 11 ? 6 : 0) << what;
      EXPECT_EQ(sim->peek(os::GPRIOR) >> 6, mode >= 9 && mode <= 11 ? mode - 8 : 0) << what;
    }
  }
}

// Where each mode's screen memory and display list lie with RAMTOP $C0: the
// list ends just below the screen memory, or for the large modes at the end
// of the page below the screen memory's page.
TEST_F(ScreenTest, EveryModePlacesItsDisplayListExactly) {
  struct Placement {
    int mode;
    bool window;
    uint16_t address;
    uint16_t start;
    uint16_t end;  // the list's last byte
  };
  const std::vector<Placement> cases = {
      {0, false, 0xBC40, 0xBC20, 0xBC3F},  {1, false, 0xBD80, 0xBD60, 0xBD7F},
      {1, true, 0xBD80, 0xBD5E, 0xBD7F},   {2, false, 0xBE70, 0xBE5C, 0xBE6F},
      {2, true, 0xBE70, 0xBE58, 0xBE6F},   {3, false, 0xBE70, 0xBE50, 0xBE6F},
      {3, true, 0xBE70, 0xBE4E, 0xBE6F},   {4, false, 0xBD80, 0xBD48, 0xBD7F},
      {4, true, 0xBD80, 0xBD4A, 0xBD7F},   {5, false, 0xBBA0, 0xBB68, 0xBB9F},
      {5, true, 0xBBA0, 0xBB6A, 0xBB9F},   {6, false, 0xB7E0, 0xB778, 0xB7DF},
      {6, true, 0xB7E0, 0xB782, 0xB7DF},   {7, false, 0xB060, 0xAF98, 0xAFFF},
      {7, true, 0xB060, 0xAFA2, 0xAFFF},   {8, false, 0xA150, 0xA036, 0xA0FF},
      {8, true, 0xA150, 0xA050, 0xA0FF},   {9, false, 0xA150, 0xA036, 0xA0FF},
      {10, false, 0xA150, 0xA036, 0xA0FF}, {11, false, 0xA150, 0xA036, 0xA0FF},
      {12, false, 0xBBA0, 0xBB80, 0xBB9F}, {12, true, 0xBBA0, 0xBB7E, 0xBB9F},
      {13, false, 0xBD80, 0xBD6C, 0xBD7F}, {13, true, 0xBD80, 0xBD68, 0xBD7F},
      {14, false, 0xB060, 0xAF38, 0xAFFF}, {14, true, 0xB060, 0xAF52, 0xAFFF},
      {15, false, 0xA150, 0xA036, 0xA0FF}, {15, true, 0xA150, 0xA050, 0xA0FF},
  };
  for (const Placement& c : cases) {
    sim = std::make_unique<AtariSim>();
    const std::string what = "mode " + std::to_string(c.mode) + (c.window ? " window" : "");
    const GraphicsMode& g = graphicsModes[c.mode];
    EXPECT_EQ(sim->openScreen(c.mode, c.window), c.address) << what;
    EXPECT_EQ(sim->peekWord(os::SAVMSC), c.address) << what;
    EXPECT_EQ(sim->peekWord(os::SDLSTL), c.start) << what;
    EXPECT_EQ(sim->peekWord(os::MEMTOP), c.start - 1) << what;
    EXPECT_EQ(bytes(c.end - 2, 3), (std::vector<uint8_t>{0x41, static_cast<uint8_t>(c.start),
                                                         static_cast<uint8_t>(c.start >> 8)}))
        << what;
    // The large modes switch their screen memory at the next 4K boundary
    // after 94 lines.
    if (g.allocation == 196) {
      const std::vector<uint8_t> lms = bytes(c.start + 6 + 93, 4);
      EXPECT_EQ(lms, (std::vector<uint8_t>{static_cast<uint8_t>(g.anticCode | 0x40), 0x00, 0xB0, g.anticCode}))
          << what;
      EXPECT_EQ(sim->peek(c.start + 6 + 92), g.anticCode) << what;
    }
  }
}

TEST_F(ScreenTest, LowRamtopWrapsWithinMemory) {
  sim->poke(os::RAMTOP, 0x10);
  const uint16_t address = sim->openScreen(8, true);
  EXPECT_EQ(address, static_cast<uint16_t>(0x1000 - 16 - 196 * 40));
  EXPECT_EQ(sim->peekWord(os::SAVMSC), address);
  EXPECT_EQ(sim->peekWord(os::TXTMSC), 0x1000 - 160);
  sim->poke(os::RAMTOP, 0x00);
  sim->openScreen(0, false);
  EXPECT_EQ(sim->peekWord(os::SAVMSC), 0x10000 - 960);
  EXPECT_EQ(sim->peekWord(os::TXTMSC), 0x10000 - 160);
  // Drawing and reading near the top of memory wrap to its start.
  openAs(7);
  sim->screen.address = 0xFFF0;
  sim->plot(159, 95, 3);
  EXPECT_EQ(sim->locate(159, 95), 3);
  EXPECT_EQ(sim->peek(static_cast<uint16_t>(0xFFF0 + 95 * 40 + 39)), 0x03);
  sim->pokeWord(os::SAVMSC, 0xFFF8);
  const std::string text = sim->screenText();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 24);
}

// ---------------------------------------------------------------------------
// Pixels and characters

TEST_F(ScreenTest, PlotAndLocateInEveryPixelSize) {
  struct PlotCase {
    int mode;
    unsigned x, y;
    uint8_t value;
    unsigned offset;  // from the screen address
    uint8_t byte;     // that byte afterwards (from zero)
    uint8_t read;
  };
  const std::vector<PlotCase> cases = {
      {0, 0, 0, 'A', 0, 0x21, 'A'},       {0, 39, 23, 0xA1, 23 * 40 + 39, 0x81, 0xA1},
      {0, 1, 0, 0x1B, 1, 0x5B, 0x1B},     {0, 2, 0, 'a', 2, 0x61, 'a'},
      {1, 19, 1, '0', 20 + 19, 0x10, '0'}, {8, 0, 0, 1, 0, 0x80, 1},
      {8, 7, 0, 1, 0, 0x01, 1},           {8, 9, 1, 0xFF, 41, 0x40, 1},
      {7, 1, 0, 3, 0, 0x30, 3},           {7, 3, 2, 2, 80, 0x02, 2},
      {3, 5, 1, 1, 11, 0x10, 1},          {9, 1, 0, 0x0F, 0, 0x0F, 15},
      {9, 0, 0, 0xA5, 0, 0x50, 5},        {14, 8, 191, 1, 191 * 20 + 1, 0x80, 1},
  };
  for (const PlotCase& c : cases) {
    sim = std::make_unique<AtariSim>();
    openAs(c.mode);
    const uint16_t at = static_cast<uint16_t>(sim->screen.address + c.offset);
    sim->poke(at, 0);
    sim->plot(c.x, c.y, c.value);
    EXPECT_EQ(sim->peek(at), c.byte) << "mode " << c.mode << " x " << c.x;
    EXPECT_EQ(sim->locate(c.x, c.y), c.read) << "mode " << c.mode << " x " << c.x;
  }
  // Plotting replaces only the pixel's bits.
  openAs(7);
  sim->poke(sim->screen.address, 0xFF);
  sim->plot(2, 0, 1);
  EXPECT_EQ(sim->peek(sim->screen.address), 0xF7);
}

TEST_F(ScreenTest, ClearScreenCharacterClearsEveryMode) {
  EXPECT_EQ(sim->screenPut(125), 141);  // no S: screen yet
  for (int mode : {0, 3, 8}) {
    SCOPED_TRACE(mode);
    openAs(mode);
    sim->plot(1, 1, 1);
    sim->poke(sim->peekWord(0x294), 0x21);  // the text window's first byte
    cursor(3, 2);
    sim->poke(os::OLDROW, 7);
    EXPECT_EQ(sim->screenPut(125), 1);
    EXPECT_EQ(sim->locate(1, 1), mode == 0 ? ' ' : 0);
    EXPECT_EQ(sim->peek(sim->peekWord(0x294)), 0);  // up to the top of RAM
    EXPECT_EQ(sim->peek(os::ROWCRS), 0);
    EXPECT_EQ(sim->peekWord(os::COLCRS), mode == 0 ? sim->peek(0x52) : 0);
    EXPECT_EQ(sim->peek(os::OLDROW), 7);  // the last point stays
  }
}

TEST_F(ScreenTest, ScreenPutAtTheCursor) {
  // Without an S: screen only EOL works.
  EXPECT_EQ(sim->screenPut('A'), 141);
  cursor(5, 3);
  EXPECT_EQ(sim->screenPut(155), 1);
  EXPECT_EQ(sim->peekWord(os::COLCRS), 0);
  EXPECT_EQ(sim->peek(os::ROWCRS), 4);

  openAs(2);  // 20 x 12 characters
  cursor(19, 0);
  EXPECT_EQ(sim->screenPut('X'), 1);
  EXPECT_EQ(sim->peek(sim->screen.address + 19), 'X' - 32);
  EXPECT_EQ(sim->peek(os::OLDROW), 0);
  EXPECT_EQ(sim->peekWord(os::OLDCOL), 19);
  EXPECT_EQ(sim->peekWord(os::COLCRS), 0);  // from the last column to the next row
  EXPECT_EQ(sim->peek(os::ROWCRS), 1);
  // A line end: the cursor it started at is where DRAWTO starts.
  cursor(7, 4);
  EXPECT_EQ(sim->screenPut(155), 1);
  EXPECT_EQ(sim->peek(os::OLDROW), 4);
  EXPECT_EQ(sim->peekWord(os::OLDCOL), 7);
  EXPECT_EQ(sim->peekWord(os::COLCRS), 0);
  EXPECT_EQ(sim->peek(os::ROWCRS), 5);
  cursor(20, 5);
  EXPECT_EQ(sim->screenPut('X'), 141);
  EXPECT_EQ(sim->peekWord(os::COLCRS), 0);  // the column goes back, the row stays
  EXPECT_EQ(sim->peek(os::ROWCRS), 5);
  cursor(0, 12);
  EXPECT_EQ(sim->screenPut('X'), 141);
  cursor(300, 1);
  EXPECT_EQ(sim->screenPut('X'), 141);

  // The put vector: Y = the status, A and P as they were.
  cursor(3, 3);
  sim->cpu.a = 'Q';
  sim->cpu.p = 0xE3;
  sim->cpu.memory[0x2000] = 0x20;  // JSR $E4E8
  sim->cpu.memory[0x2001] = 0xE8;
  sim->cpu.memory[0x2002] = 0xE4;
  sim->cpu.pc = 0x2000;
  ASSERT_EQ(sim->cpu.step(), 0);
  ASSERT_EQ(sim->cpu.step(), 0);
  EXPECT_EQ(sim->cpu.pc, 0x2003);
  EXPECT_EQ(sim->cpu.y, 1);
  EXPECT_EQ(sim->cpu.a, 'Q');
  EXPECT_EQ(sim->cpu.p, 0xE3);
  EXPECT_EQ(sim->locate(3, 3), 'Q');
}

TEST_F(ScreenTest, ReadingAtTheCursor) {
  EXPECT_EQ(sim->screenGet(), -3);
  openAs(5);  // 80 x 48, 2 bits
  sim->plot(79, 4, 2);
  cursor(79, 4);
  sim->pokeWord(os::OLDCOL, 7);
  sim->poke(os::OLDROW, 3);
  EXPECT_EQ(sim->screenGet(), 2);
  // Reading leaves the last point where DRAWTO starts as it was.
  EXPECT_EQ(sim->peekWord(os::OLDCOL), 7);
  EXPECT_EQ(sim->peek(os::OLDROW), 3);
  EXPECT_EQ(sim->peekWord(os::COLCRS), 0);
  EXPECT_EQ(sim->peek(os::ROWCRS), 5);
  EXPECT_EQ(sim->screenGet(), 0);
  cursor(0, 48);
  EXPECT_EQ(sim->screenGet(), -3);
}

// ---------------------------------------------------------------------------
// S: output and reading in GRAPHICS 0: the screen editor's rows

// Rows 0 to 23 of a GRAPHICS 0 screen marked A to X in column 0.
void markRows(AtariSim& sim) {
  for (unsigned row = 0; row < 24; ++row) sim.poke(sim.screen.address + 40 * row, 0x21 + row);
}

TEST_F(ScreenTest, Graphics0PutAtTheLastCellScrollsTheScreen) {
  openAs(0);
  markRows(*sim);
  cursor(39, 23);
  EXPECT_EQ(sim->screenPut('*'), 1);
  EXPECT_EQ(sim->locate(0, 0), 'B');  // every row one up
  EXPECT_EQ(sim->locate(0, 22), 'X');
  EXPECT_EQ(sim->locate(39, 22), '*');
  EXPECT_EQ(bytes(sim->screen.address + 23 * 40, 40), std::vector<uint8_t>(40, 0));
  EXPECT_EQ(sim->peek(os::ROWCRS), 23);
  EXPECT_EQ(sim->peekWord(os::COLCRS), 2);  // the left margin
  EXPECT_EQ(sim->peek(os::OLDROW), 23);     // the cell drawn, as it was before the scroll
  EXPECT_EQ(sim->peekWord(os::OLDCOL), 39);
  EXPECT_EQ(sim->peek(os::LOGMAP + 2), 0xFE);  // the new row goes on with the line above
}

TEST_F(ScreenTest, Graphics0PutKeepsToTheMarginsAndTheLogicalLines) {
  openAs(0);
  markRows(*sim);
  sim->poke(os::LMARGN, 5);
  sim->poke(os::RMARGN, 30);
  cursor(30, 10);
  EXPECT_EQ(sim->screenPut('*'), 1);
  EXPECT_EQ(sim->peekWord(os::COLCRS), 5);
  EXPECT_EQ(sim->peek(os::ROWCRS), 11);
  EXPECT_EQ(sim->locate(0, 11), ' ');  // a row put in under the line, the rest moved down
  EXPECT_EQ(sim->locate(0, 12), 'L');
  EXPECT_EQ(sim->peek(os::LOGMAP + 1), 0xEF);

  // A line end: the left margin of the next row; the cursor it started at
  // is the last point.
  cursor(12, 14);
  EXPECT_EQ(sim->screenPut(155), 1);
  EXPECT_EQ(sim->peekWord(os::COLCRS), 5);
  EXPECT_EQ(sim->peek(os::ROWCRS), 15);
  EXPECT_EQ(sim->peekWord(os::OLDCOL), 12);
  EXPECT_EQ(sim->peek(os::OLDROW), 14);
  cursor(9, 23);
  EXPECT_EQ(sim->screenPut(155), 1);  // scrolls
  EXPECT_EQ(sim->peek(os::ROWCRS), 23);
  EXPECT_EQ(sim->locate(0, 22), 'W');

  // Control characters are drawn; the clear character clears and makes
  // every row a logical line of its own again.
  EXPECT_EQ(sim->screenPut(28), 1);
  EXPECT_EQ(sim->locate(5, 23), 28);
  EXPECT_EQ(sim->screenPut(125), 1);
  EXPECT_EQ(sim->locate(0, 0), ' ');
  EXPECT_EQ(bytes(os::LOGMAP, 3), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(sim->peekWord(os::COLCRS), 5);
  EXPECT_EQ(sim->peek(os::ROWCRS), 0);
}

TEST_F(ScreenTest, Graphics0ReadingKeepsToTheMarginsAndNeverScrolls) {
  openAs(0);
  markRows(*sim);
  oldCursor(3, 3);
  sim->poke(os::RMARGN, 30);
  sim->plot(30, 5, 'B');
  cursor(30, 5);
  EXPECT_EQ(sim->screenGet(), 'B');
  EXPECT_EQ(sim->peekWord(os::COLCRS), 2);
  EXPECT_EQ(sim->peek(os::ROWCRS), 6);
  sim->plot(39, 23, 'C');
  cursor(39, 23);
  EXPECT_EQ(sim->screenGet(), 'C');
  EXPECT_EQ(sim->peekWord(os::COLCRS), 2);
  EXPECT_EQ(sim->peek(os::ROWCRS), 24);  // below the screen
  EXPECT_EQ(sim->locate(0, 0), 'A');
  EXPECT_EQ(sim->peekWord(os::OLDCOL), 3);  // the last point stays
  EXPECT_EQ(sim->peek(os::OLDROW), 3);
  EXPECT_EQ(sim->screenGet(), -3);
}

// ---------------------------------------------------------------------------
// E: output

TEST_F(ScreenTest, EditorOutputKeepsToTheMarginsAndScrolls) {
  const uint16_t base = 0xBC40;
  editorText(std::string(38, 'A'));  // columns 2 to 39, then down
  EXPECT_EQ(sim->peek(os::ROWCRS), 1);
  EXPECT_EQ(sim->peekWord(os::COLCRS), 2);
  editorText("B");  // the 39th character: column 2 of the next line
  EXPECT_EQ(sim->peek(base + 2), 'A' - 32);
  EXPECT_EQ(sim->peek(base + 39), 'A' - 32);
  EXPECT_EQ(sim->peek(base + 40 + 2), 'B' - 32);
  EXPECT_EQ(sim->peek(base + 0), 0);
  EXPECT_EQ(sim->peek(base + 1), 0);
  EXPECT_EQ(sim->peek(os::ROWCRS), 1);
  EXPECT_EQ(sim->peekWord(os::COLCRS), 3);
  // EOL moves down to the left margin.
  sim->editorPut(155);
  EXPECT_EQ(sim->peek(os::ROWCRS), 2);
  EXPECT_EQ(sim->peekWord(os::COLCRS), 2);
  // From the bottom line the screen scrolls by its top logical line: the
  // A's and the B that ran on from them go together.
  for (int i = 0; i < 21; ++i) editorText("L\x9b");
  EXPECT_EQ(sim->peek(os::ROWCRS), 23);
  EXPECT_EQ(sim->peek(base + 22 * 40 + 2), 'L' - 32);
  editorText("Z\x9b");
  EXPECT_EQ(sim->peek(os::ROWCRS), 22);
  EXPECT_EQ(sim->peek(base + 0 * 40 + 2), 'L' - 32);
  EXPECT_EQ(sim->peek(base + 21 * 40 + 2), 'Z' - 32);
  EXPECT_EQ(sim->peek(base + 22 * 40 + 2), 0);
  EXPECT_EQ(sim->peek(base + 23 * 40 + 2), 0);
  // The clear character empties the screen and goes home.
  sim->editorPut(125);
  EXPECT_EQ(sim->peek(os::ROWCRS), 0);
  EXPECT_EQ(sim->peekWord(os::COLCRS), 2);
  for (unsigned i = 0; i < 960; ++i) ASSERT_EQ(sim->peek(base + i), 0) << i;
  EXPECT_EQ(sim->screenText(), std::string(24, '\n'));
}

TEST_F(ScreenTest, EditorOutputUsesTheTextWindow) {
  openAs(3, true);
  sim->poke(os::TXTROW, 0);
  sim->pokeWord(os::TXTCOL, 2);
  const std::vector<uint8_t> before = bytes(sim->screen.address, 200);  // 20 rows of 10 bytes
  editorText("HI\x9b");
  EXPECT_EQ(sim->peek(0xBF60 + 2), 'H' - 32);
  EXPECT_EQ(sim->peek(0xBF60 + 3), 'I' - 32);
  EXPECT_EQ(sim->peek(os::TXTROW), 1);
  EXPECT_EQ(sim->peekWord(os::TXTCOL), 2);
  EXPECT_EQ(sim->peek(os::ROWCRS), 0);
  editorText("2\x9b" "3\x9b" "4\x9b");  // the fourth line scrolls the window
  EXPECT_EQ(sim->peek(os::TXTROW), 3);
  EXPECT_EQ(sim->peek(0xBF60 + 2), '2' - 32);
  EXPECT_EQ(sim->peek(0xBF60 + 80 + 2), '4' - 32);
  EXPECT_EQ(sim->peek(0xBF60 + 120 + 2), 0);
  EXPECT_EQ(bytes(sim->screen.address, 200), before);
}

TEST_F(ScreenTest, EditorOutputWithoutAWindowOpensGraphics0) {
  // A graphics mode without a text window has no room for text: the first
  // byte opens a GRAPHICS 0 screen, cleared, the cursor at its top left.
  openAs(8);
  sim->pokeWord(0xBD00, 0xFFFF);  // pixels of the picture where the text screen goes
  sim->poke(os::LMARGN, 3);
  cursor(20, 50);
  editorText("HELLO\x9bWORLD");
  EXPECT_TRUE(sim->screen.open);
  EXPECT_EQ(sim->screen.mode, 0);
  EXPECT_EQ(sim->screen.rows, 24);
  EXPECT_EQ(sim->screen.address, 0xBC40);
  EXPECT_EQ(sim->peekWord(os::SAVMSC), 0xBC40);
  EXPECT_EQ(sim->peekWord(os::SDLSTL), 0xBC20);
  EXPECT_EQ(sim->peek(os::DINDEX), 0);
  EXPECT_EQ(sim->peek(os::BOTSCR), 24);
  EXPECT_EQ(sim->peekWord(0xBD00), 0);
  EXPECT_EQ(sim->screenText().substr(0, 18), "   HELLO\n   WORLD\n");
  EXPECT_EQ(sim->peek(os::ROWCRS), 1);
  EXPECT_EQ(sim->peekWord(os::COLCRS), 8);
  // The S: channel's output now lands on it as text.
  EXPECT_EQ(sim->screenPut('!'), 1);
  EXPECT_EQ(sim->peek(0xBC40 + 40 + 8), '!' - 32);
}

// Whatever the program left in the editor's variables (margins past the
// screen, a cursor far off, a torn LOGMAP), E: output changes nothing but
// the rows it writes on and the editor's own variables.
TEST_F(ScreenTest, EditorOutputStaysOnItsRows) {
  std::mt19937 random(30);
  for (int round = 0; round < 200; ++round) {
    sim = std::make_unique<AtariSim>();
    const bool window = round % 2 == 1;
    if (window) openAs(3, true);
    const uint16_t base = window ? 0xBF60 : 0xBC40;
    const unsigned rows = window ? 4 : 24;
    const uint16_t rowAddress = window ? os::TXTROW : os::ROWCRS;
    const uint16_t columnAddress = window ? os::TXTCOL : os::COLCRS;
    const auto byte = [&] { return static_cast<uint8_t>(random()); };
    const auto small = [&](unsigned limit) { return static_cast<uint8_t>(random() % limit); };
    sim->poke(os::LMARGN, round % 4 == 0 ? byte() : small(40));
    sim->poke(os::RMARGN, round % 4 == 0 ? byte() : small(40));
    sim->poke(rowAddress, round % 3 == 0 ? byte() : small(rows));
    sim->pokeWord(columnAddress, round % 3 == 0 ? static_cast<uint16_t>(random()) : small(40));
    for (unsigned i = 0; i < 3; ++i) sim->poke(os::LOGMAP + i, byte());
    for (unsigned i = 0; i < 15; ++i) sim->poke(os::TABMAP + i, byte());
    sim->poke(os::DSPFLG, round % 5 == 0 ? 1 : 0);
    std::vector<uint8_t> before(sim->cpu.memory.begin(), sim->cpu.memory.end());
    for (int i = 0; i < 300; ++i) {
      // Mostly the editor's control characters, some text and line ends.
      static constexpr uint8_t controls[] = {27, 28, 29, 30, 31, 125, 126, 127, 155, 156,
                                             157, 158, 159, 253, 254, 255, 'A', 'B'};
      const uint8_t c = random() % 4 == 0 ? byte() : controls[random() % std::size(controls)];
      const uint8_t status = sim->editorPut(c);
      ASSERT_TRUE(status == 1 || status == 141) << int{status};
    }
    const auto editorOwns = [&](unsigned at) {
      return (at >= base && at < base + rows * 40u) || at == rowAddress || at == columnAddress ||
             at == columnAddress + 1u || (at >= os::ESCFLG && at < os::LOGMAP + 3u);
    };
    for (unsigned at = 0; at < 0x10000; ++at) {
      if (editorOwns(at)) continue;
      ASSERT_EQ(sim->cpu.memory[at], before[at]) << "round " << round << " at " << at;
    }
  }
}

// ---------------------------------------------------------------------------
// DRAWTO and FILL

TEST_F(ScreenTest, DrawtoSetsThePointsAfterTheStart) {
  openAs(3);
  sim->poke(os::ATACHR, 1);
  oldCursor(0, 0);
  cursor(3, 1);
  EXPECT_EQ(sim->drawLine(false), 1);
  std::vector<std::pair<unsigned, unsigned>> set;
  for (unsigned y = 0; y < 24; ++y)
    for (unsigned x = 0; x < 40; ++x)
      if (sim->locate(x, y)) set.push_back({x, y});
  EXPECT_EQ(set, (std::vector<std::pair<unsigned, unsigned>>{{1, 0}, {2, 1}, {3, 1}}));
  EXPECT_EQ(sim->peekWord(os::OLDCOL), 3);
  EXPECT_EQ(sim->peek(os::OLDROW), 1);
  // Back up and left, steeper than diagonal.
  oldCursor(10, 10);
  cursor(8, 4);
  EXPECT_EQ(sim->drawLine(false), 1);
  set.clear();
  for (unsigned y = 4; y < 24; ++y)
    for (unsigned x = 0; x < 40; ++x)
      if (sim->locate(x, y)) set.push_back({x, y});
  EXPECT_EQ(set, (std::vector<std::pair<unsigned, unsigned>>{{8, 4}, {8, 5}, {9, 6}, {9, 7}, {9, 8}, {10, 9}}));
  // No distance: nothing drawn.
  oldCursor(20, 20);
  cursor(20, 20);
  EXPECT_EQ(sim->drawLine(false), 1);
  EXPECT_EQ(sim->locate(20, 20), 0);
  // The cursor outside the screen, or no screen.
  cursor(40, 0);
  EXPECT_EQ(sim->drawLine(false), 141);
  sim = std::make_unique<AtariSim>();
  EXPECT_EQ(sim->drawLine(true), 141);
}

TEST_F(ScreenTest, FillRunsRightToTheNextSetPixel) {
  openAs(3);
  sim->poke(os::ATACHR, 1);
  sim->poke(os::FILDAT, 2);
  for (unsigned y = 1; y <= 3; ++y) sim->plot(6, y, 3);  // a wall at column 6, rows 1-3
  oldCursor(2, 0);
  cursor(2, 4);
  EXPECT_EQ(sim->drawLine(true), 1);
  for (unsigned y = 1; y <= 3; ++y) {
    EXPECT_EQ(sim->locate(2, y), 1) << y;
    for (unsigned x = 3; x < 6; ++x) EXPECT_EQ(sim->locate(x, y), 2) << x << "," << y;
    EXPECT_EQ(sim->locate(6, y), 3);
    EXPECT_EQ(sim->locate(7, y), 0);
  }
  // Row 4 has no wall: the fill wraps to column 0 and stops at the line.
  for (unsigned x = 3; x < 40; ++x) EXPECT_EQ(sim->locate(x, 4), 2) << x;
  EXPECT_EQ(sim->locate(0, 4), 2);
  EXPECT_EQ(sim->locate(1, 4), 2);
  EXPECT_EQ(sim->locate(2, 4), 1);
  EXPECT_EQ(sim->locate(3, 0), 0);  // the start point's row is not filled

  // In a character mode a blank reads as 32: nothing is filled.
  sim = std::make_unique<AtariSim>();
  openAs(0);
  sim->poke(os::ATACHR, 'X');
  sim->poke(os::FILDAT, 'F');
  oldCursor(0, 0);
  cursor(0, 2);
  EXPECT_EQ(sim->drawLine(true), 1);
  EXPECT_EQ(sim->locate(0, 1), 'X');
  EXPECT_EQ(sim->locate(1, 1), ' ');
}

// ---------------------------------------------------------------------------
// The text screen

TEST_F(ScreenTest, ScreenTextConvertsAndTrims) {
  sim->poke(0xBC40, 0xA1);  // inverse A
  std::string expected = "\xC1\n";
  expected += std::string(23, '\n');
  EXPECT_EQ(sim->screenText(), expected);
  editorText("\x7dHELLO \x9b" "a" "\x9b");
  sim->poke(0xBC40 + 80 + 10, 0x80);  // an inverse blank is kept
  EXPECT_EQ(sim->screenText(), "  HELLO\n  a\n" + std::string(10, ' ') + "\xA0\n" + std::string(21, '\n'));
}

}  // namespace
}  // namespace kvl::sim
