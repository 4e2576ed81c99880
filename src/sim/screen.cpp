// The simulated screen: GRAPHICS modes laid out in memory as S: OPEN lays
// them out, pixels and characters, the S: put and get at the cursor, DRAWTO
// and FILL, and the text form of the screen (the E: device's output, and
// the S: device's in GRAPHICS 0, are the screen editor's, editor.cpp).
// Every address comes from guest-controlled variables and wraps at 16 bits.

#include <algorithm>
#include <array>

#include "sim/atari_sim.h"

namespace kvl::sim {

namespace {

constexpr uint8_t kEol = 155;
constexpr uint8_t kClear = 125;

bool hasSecondLms(int mode) { return (mode >= 8 && mode <= 11) || mode == 15; }

bool listBelowPage(int mode) { return (mode >= 7 && mode <= 11) || mode == 14 || mode == 15; }

unsigned pixelBits(const ScreenState& s) {
  return s.bitsPerPixel == 1 || s.bitsPerPixel == 2 || s.bitsPerPixel == 4 ? s.bitsPerPixel : 8;
}

// The display list of a GRAPHICS mode under a RAMTOP, where it goes and
// where the screen memory and the text window go.
struct DisplayList {
  std::array<uint8_t, 256> bytes{};
  size_t size = 0;
  uint16_t start = 0;
  uint16_t screen = 0;
  uint16_t textWindow = 0;
};

DisplayList displayListFor(int mode, bool window, uint8_t ramtop) {
  const GraphicsMode& g = graphicsModes[mode];
  const uint32_t top = ramtop * 256u;
  const unsigned extra = hasSecondLms(mode) ? 16 : 0;
  DisplayList d;
  const uint16_t address = static_cast<uint16_t>(top - extra - g.allocation * 40u);
  const uint16_t textWindow = static_cast<uint16_t>(top - 160);
  d.screen = address;
  d.textWindow = textWindow;

  // The display list, from its start; its last byte lies at `end`.
  std::array<uint8_t, 256>& list = d.bytes;
  size_t n = 0;
  for (int i = 0; i < 3; ++i) list[n++] = 0x70;
  list[n++] = static_cast<uint8_t>(g.anticCode | 0x40);
  list[n++] = static_cast<uint8_t>(address);
  list[n++] = static_cast<uint8_t>(address >> 8);
  if (hasSecondLms(mode)) {
    for (int i = 0; i < 93; ++i) list[n++] = g.anticCode;
    list[n++] = static_cast<uint8_t>(g.anticCode | 0x40);
    list[n++] = 0;
    list[n++] = static_cast<uint8_t>(ramtop - 16);
  }
  const int lines = window ? g.linesWithWindow : g.lines;
  for (int i = 0; i < lines; ++i) list[n++] = g.anticCode;
  if (window) {
    list[n++] = 0x42;
    list[n++] = static_cast<uint8_t>(textWindow);
    list[n++] = static_cast<uint8_t>(textWindow >> 8);
    for (int i = 0; i < 3; ++i) list[n++] = 0x02;
  }
  n += 3;  // $41 and the list's start
  const uint16_t end = listBelowPage(mode) ? static_cast<uint16_t>(((address - 1) & 0xFF00) - 1)
                                           : static_cast<uint16_t>(address - 1);
  const uint16_t start = static_cast<uint16_t>(end - n + 1);
  list[n - 3] = 0x41;
  list[n - 2] = static_cast<uint8_t>(start);
  list[n - 1] = static_cast<uint8_t>(start >> 8);
  d.size = n;
  d.start = start;
  return d;
}

}  // namespace

uint16_t AtariSim::displayListStart(int mode, bool window) const {
  return displayListFor(mode & 15, window, peek(os::RAMTOP)).start;
}

uint16_t AtariSim::openScreen(int mode, bool window) {
  mode &= 15;
  const DisplayList list = displayListFor(mode, window, peek(os::RAMTOP));
  const uint16_t start = list.start;
  const uint16_t address = list.screen;
  const uint16_t textWindow = list.textWindow;
  for (size_t i = 0; i < list.size; ++i) poke(start + i, list.bytes[i]);

  pokeWord(os::SDLSTL, start);
  pokeWord(os::MEMTOP, static_cast<uint16_t>(start - 1));
  pokeWord(os::SAVMSC, address);
  pokeWord(os::TXTMSC, textWindow);
  poke(os::BOTSCR, window ? 4 : 24);
  poke(os::DINDEX, static_cast<uint8_t>(mode));
  static constexpr uint8_t colors[4] = {0x28, 0xCA, 0x94, 0x46};
  for (int i = 0; i < 4; ++i) poke(os::COLOR0 + i, colors[i]);
  poke(os::COLOR0 + 4, mode == 11 ? 6 : 0);
  const uint8_t priority = mode == 9 ? 0x40 : mode == 10 ? 0x80 : mode == 11 ? 0xC0 : 0;
  poke(os::GPRIOR, static_cast<uint8_t>((peek(os::GPRIOR) & 0x3F) | priority));
  poke(os::SDMCTL, 0x22);
  // The editor starts afresh: every row a logical line of its own, a tab
  // stop every eight columns from column 7.
  for (unsigned i = 0; i < 3; ++i) poke(os::LOGMAP + i, 0xFF);
  for (unsigned i = 0; i < 15; ++i) poke(os::TABMAP + i, 0x01);
  return address;
}

uint8_t AtariSim::locate(unsigned x, unsigned y) const {
  const unsigned bits = pixelBits(screen);
  const uint32_t line = screen.address + y * screen.bytesPerLine;
  if (bits == 8) return internalToAtascii(peek(line + x));
  const unsigned perByte = 8 / bits;
  const unsigned shift = bits * (perByte - 1 - x % perByte);
  return static_cast<uint8_t>((peek(line + x / perByte) >> shift) & ((1u << bits) - 1));
}

void AtariSim::plot(unsigned x, unsigned y, uint8_t value) {
  const unsigned bits = pixelBits(screen);
  const uint32_t line = screen.address + y * screen.bytesPerLine;
  if (bits == 8) {
    poke(line + x, atasciiToInternal(value));
    return;
  }
  const unsigned perByte = 8 / bits;
  const unsigned shift = bits * (perByte - 1 - x % perByte);
  const unsigned mask = ((1u << bits) - 1) << shift;
  const uint32_t at = line + x / perByte;
  poke(at, static_cast<uint8_t>((peek(at) & ~mask) | ((value << shift) & mask)));
}

bool AtariSim::cursorInside(unsigned column, unsigned row) const {
  // The rows of the whole screen: the OS lets a text window cover the last
  // ones but still draws there.
  return screen.open && column < screen.width && row < graphicsModes[screen.mode & 15].rows;
}

uint8_t AtariSim::cursorOutside() {
  // As the OS does, the column goes back to the left edge (the left margin
  // in GRAPHICS 0); the row stays.
  pokeWord(os::COLCRS, screen.mode == 0 ? peek(os::LMARGN) : 0);
  return 141;
}

void AtariSim::keepLastPoint(unsigned column, unsigned row) {
  poke(os::OLDROW, static_cast<uint8_t>(row));
  pokeWord(os::OLDCOL, static_cast<uint16_t>(column));
}

void AtariSim::stepCursor(unsigned column, unsigned row) {
  if (++column >= screen.width) {
    column = 0;
    ++row;
  }
  pokeWord(os::COLCRS, static_cast<uint16_t>(column));
  poke(os::ROWCRS, static_cast<uint8_t>(row));
}

void AtariSim::stepTextCursor(unsigned column, unsigned row) {
  // Reading never scrolls: after the last cell the row is the one below
  // the screen, where the next put or get fails.
  if (++column > peek(os::RMARGN)) {
    column = peek(os::LMARGN);
    ++row;
  }
  pokeWord(os::COLCRS, static_cast<uint16_t>(column));
  poke(os::ROWCRS, static_cast<uint8_t>(row));
}

void AtariSim::clearScreenMemory() {
  // Up to the top of RAM, the text window included; the count wraps with
  // the addresses.
  const uint32_t top = peek(os::RAMTOP) * 256u;
  const uint16_t bytes = static_cast<uint16_t>(top - screen.address);
  for (uint32_t i = 0; i < bytes; ++i) poke(screen.address + i, 0);
}

uint8_t AtariSim::screenPut(uint8_t c) {
  if (screen.open && screen.mode == 0) return textScreenPut(c);
  if (c == kEol) {
    if (screen.open && !cursorInside(peekWord(os::COLCRS), peek(os::ROWCRS))) return cursorOutside();
    if (screen.open) keepLastPoint(peekWord(os::COLCRS), peek(os::ROWCRS));
    pokeWord(os::COLCRS, 0);
    poke(os::ROWCRS, static_cast<uint8_t>(peek(os::ROWCRS) + 1));
    return 1;
  }
  if (c == kClear) {
    // The clear-screen character clears in every mode, as the OS's screen
    // handler does, and puts the cursor home.
    if (!screen.open) return 141;
    clearScreenMemory();
    poke(os::ROWCRS, 0);
    pokeWord(os::COLCRS, screen.mode == 0 ? peek(os::LMARGN) : 0);
    return 1;
  }
  unsigned column = peekWord(os::COLCRS);
  unsigned row = peek(os::ROWCRS);
  if (!cursorInside(column, row)) return screen.open ? cursorOutside() : 141;
  plot(column, row, c);
  keepLastPoint(column, row);
  stepCursor(column, row);
  return 1;
}

int AtariSim::screenGet() {
  unsigned column = peekWord(os::COLCRS);
  unsigned row = peek(os::ROWCRS);
  if (!cursorInside(column, row)) {
    if (screen.open) cursorOutside();
    return -3;
  }
  const uint8_t value = locate(column, row);
  if (screen.mode == 0)
    stepTextCursor(column, row);
  else
    stepCursor(column, row);
  return value;
}

uint8_t AtariSim::drawLine(bool fill) {
  const unsigned toColumn = peekWord(os::COLCRS);
  const unsigned toRow = peek(os::ROWCRS);
  if (!cursorInside(toColumn, toRow)) return 141;
  unsigned x = peekWord(os::OLDCOL);
  unsigned y = peek(os::OLDROW);
  const unsigned dx = toColumn > x ? toColumn - x : x - toColumn;
  const unsigned dy = toRow > y ? toRow - y : y - toRow;
  const int stepX = toColumn > x ? 1 : -1;
  const int stepY = toRow > y ? 1 : -1;
  const unsigned n = std::max(dx, dy);
  unsigned rowAccumulator = n / 2;
  unsigned columnAccumulator = n / 2;
  const uint8_t color = peek(os::ATACHR);
  const uint8_t fillColor = peek(os::FILDAT);
  for (unsigned i = 0; i < n; ++i) {
    rowAccumulator += dy;
    if (rowAccumulator >= n) {
      rowAccumulator -= n;
      y += stepY;
    }
    columnAccumulator += dx;
    if (columnAccumulator >= n) {
      columnAccumulator -= n;
      x += stepX;
    }
    plot(x, y, color);
    if (fill) {
      // Right of the point up to the next pixel that is not 0, wrapping
      // from the last column to column 0, at most a line's width.
      unsigned fx = x;
      for (unsigned k = 0; k < screen.width; ++k) {
        fx = fx + 1 >= screen.width ? 0 : fx + 1;
        if (locate(fx, y) != 0) break;
        plot(fx, y, fillColor);
      }
    }
  }
  poke(os::OLDROW, static_cast<uint8_t>(toRow));
  pokeWord(os::OLDCOL, static_cast<uint16_t>(toColumn));
  return 1;
}

std::string AtariSim::screenText() const {
  std::string text;
  const uint16_t base = peekWord(os::SAVMSC);
  for (unsigned r = 0; r < 24; ++r) {
    std::string line;
    for (unsigned c = 0; c < 40; ++c) line += static_cast<char>(internalToAtascii(peek(base + r * 40 + c)));
    const size_t last = line.find_last_not_of(' ');
    line.erase(last == std::string::npos ? 0 : last + 1);
    text += line;
    text += '\n';
  }
  return text;
}

bool AtariSim::screenPutTrap() {
  cpu.y = screenPut(cpu.a);
  return true;
}

}  // namespace kvl::sim
