#pragma once
// The simulated screen exists only as the OS lays it out in memory: a display
// list and screen memory below RAMTOP, and the OS variables that describe
// them. This header holds the screen's description and the GRAPHICS table;
// the operations on it are members of AtariSim (screen.cpp).

#include <array>
#include <cstdint>

namespace kvl::sim {

// OS variables of the screen and the editor (Atari names).
namespace os {
inline constexpr uint16_t APPMHI = 0x0E;  // word: no screen goes below it
inline constexpr uint16_t LMARGN = 0x52;
inline constexpr uint16_t RMARGN = 0x53;
inline constexpr uint16_t ROWCRS = 0x54;
inline constexpr uint16_t COLCRS = 0x55;  // word
inline constexpr uint16_t DINDEX = 0x57;
inline constexpr uint16_t SAVMSC = 0x58;  // word
inline constexpr uint16_t OLDROW = 0x5A;
inline constexpr uint16_t OLDCOL = 0x5B;  // word
inline constexpr uint16_t RAMTOP = 0x6A;
inline constexpr uint16_t SDMCTL = 0x22F;
inline constexpr uint16_t SDLSTL = 0x230;  // word
inline constexpr uint16_t GPRIOR = 0x26F;
inline constexpr uint16_t TXTROW = 0x290;
inline constexpr uint16_t TXTCOL = 0x291;  // word
inline constexpr uint16_t TXTMSC = 0x294;  // word
inline constexpr uint16_t ESCFLG = 0x2A2;  // bit 7: ESC came, the next byte is drawn
inline constexpr uint16_t TABMAP = 0x2A3;  // 15 bytes: the tab stops of a logical line
inline constexpr uint16_t LOGMAP = 0x2B2;  // 3 bytes: the rows that start logical lines
inline constexpr uint16_t BOTSCR = 0x2BF;
inline constexpr uint16_t COLOR0 = 0x2C4;  // COLOR0 to COLOR4
inline constexpr uint16_t MEMTOP = 0x2E5;  // word
inline constexpr uint16_t ATACHR = 0x2FB;
inline constexpr uint16_t FILDAT = 0x2FD;
inline constexpr uint16_t DSPFLG = 0x2FE;  // not 0: the editor draws control characters
}  // namespace os

// The screen that an S: OPEN set up.
struct ScreenState {
  bool open = false;
  uint8_t mode = 0;           // GRAPHICS 0 to 15
  uint16_t width = 40;        // pixels (or characters) per line
  uint8_t rows = 24;          // lines of pixels (or characters)
  uint8_t bitsPerPixel = 8;   // 1, 2 or 4; 8 means a character mode
  uint16_t bytesPerLine = 40;
  uint16_t address = 0xBC40;  // start of the screen memory
};

// One line of the GRAPHICS table.
struct GraphicsMode {
  uint16_t width;
  uint16_t bytesPerLine;
  uint8_t rows;
  uint8_t rowsWithWindow;
  uint8_t bitsPerPixel;
  uint8_t allocation;  // screen memory below RAMTOP, in 40-byte units
  uint8_t anticCode;   // the ANTIC code of a mode line
  uint8_t lines;       // plain mode lines in the display list
  uint8_t linesWithWindow;
};

inline constexpr std::array<GraphicsMode, 16> graphicsModes = {{
    {40, 40, 24, 24, 8, 24, 2, 23, 19},       // 0
    {20, 20, 24, 20, 8, 16, 6, 23, 19},       // 1
    {20, 20, 12, 10, 8, 10, 7, 11, 9},        // 2
    {40, 10, 24, 20, 2, 10, 8, 23, 19},       // 3
    {80, 10, 48, 40, 1, 16, 9, 47, 39},       // 4
    {80, 20, 48, 40, 2, 28, 10, 47, 39},      // 5
    {160, 20, 96, 80, 1, 52, 11, 95, 79},     // 6
    {160, 40, 96, 80, 2, 100, 13, 95, 79},    // 7
    {320, 40, 192, 160, 1, 196, 15, 97, 65},  // 8
    {80, 40, 192, 160, 4, 196, 15, 97, 65},   // 9
    {80, 40, 192, 160, 4, 196, 15, 97, 65},   // 10
    {80, 40, 192, 160, 4, 196, 15, 97, 65},   // 11
    {40, 40, 24, 20, 8, 28, 4, 23, 19},       // 12
    {40, 40, 12, 10, 8, 16, 5, 11, 9},        // 13
    {160, 20, 192, 160, 1, 100, 12, 191, 159},  // 14
    {160, 40, 192, 160, 2, 196, 14, 97, 65},  // 15
}};

// ATASCII to the internal (screen) code and back; bit 7 (inverse) passes.
constexpr uint8_t atasciiToInternal(uint8_t c) {
  const uint8_t low = c & 0x7F;
  const uint8_t code = low < 32 ? low + 64 : low < 96 ? low - 32 : low;
  return static_cast<uint8_t>((c & 0x80) | code);
}
constexpr uint8_t internalToAtascii(uint8_t c) {
  const uint8_t low = c & 0x7F;
  const uint8_t code = low < 64 ? low + 32 : low < 96 ? low - 64 : low;
  return static_cast<uint8_t>((c & 0x80) | code);
}

}  // namespace kvl::sim
