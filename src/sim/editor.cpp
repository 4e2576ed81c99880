// The screen editor's output (E:) onto the simulated screen, carried out as
// the OS's editor does it: logical lines of up to three 40-column rows
// written within the margins, the cursor controls, tab stops, deleting and
// inserting lines and characters, scrolling by logical lines, and ESC.
// The S: device's output in GRAPHICS 0 goes the same way, every byte but
// the line end and the clear character drawn.
//
// The editor keeps its state where the OS keeps it, so that a program that
// PEEKs or POKEs it finds it there: the cursor (ROWCRS/COLCRS on the full
// screen, TXTROW/TXTCOL in the text window), the margins LMARGN and RMARGN,
// LOGMAP (a bit for each row that starts a logical line, row 0 in the
// highest bit of the first byte), TABMAP (a bit for each of the 120
// columns of a logical line, set where a tab stop is), ESCFLG (bit 7 after
// ESC) and DSPFLG (not 0: control characters are drawn). Nothing is ever
// written outside the rows of the screen or the window.

#include <algorithm>
#include <array>

#include "sim/atari_sim.h"
#include "sim/cio.h"

namespace kvl::sim {

namespace {

// The editor's control characters.
constexpr uint8_t kEscape = 27;
constexpr uint8_t kCursorUp = 28;
constexpr uint8_t kCursorDown = 29;
constexpr uint8_t kCursorLeft = 30;
constexpr uint8_t kCursorRight = 31;
constexpr uint8_t kClear = 125;
constexpr uint8_t kBackspace = 126;
constexpr uint8_t kTab = 127;
constexpr uint8_t kDeleteLine = 156;
constexpr uint8_t kInsertLine = 157;
constexpr uint8_t kClearTab = 158;
constexpr uint8_t kSetTab = 159;
constexpr uint8_t kBell = 253;
constexpr uint8_t kDeleteCharacter = 254;
constexpr uint8_t kInsertCharacter = 255;

constexpr unsigned kLineWidth = 40;    // bytes of a text row
constexpr unsigned kLogicalRows = 3;   // rows a logical line takes at most
constexpr unsigned kTabPositions = kLogicalRows * kLineWidth;

// The rows the editor writes on (the full screen or the text window) with
// the cursor that goes with them. The cursor is worked on in a copy and
// stored once at the end.
class Editor {
 public:
  Editor(AtariSim& sim, bool textWindow)
      : sim_(sim),
        base_(sim.peekWord(textWindow ? os::TXTMSC : os::SAVMSC)),
        lines_(textWindow ? 4 : 24),
        rowAddress_(textWindow ? os::TXTROW : os::ROWCRS),
        columnAddress_(textWindow ? os::TXTCOL : os::COLCRS),
        left_(sim.peek(os::LMARGN)),
        right_(sim.peek(os::RMARGN)),
        row_(sim.peek(rowAddress_)),
        column_(sim.peekWord(columnAddress_)) {}

  uint8_t put(uint8_t c);
  uint8_t putOnScreen(uint8_t c);

 private:
  AtariSim& sim_;
  const uint16_t base_;
  const unsigned lines_;
  const uint16_t rowAddress_;
  const uint16_t columnAddress_;
  const unsigned left_;
  const unsigned right_;
  unsigned row_;
  unsigned column_;

  bool inside() const { return row_ < lines_ && column_ < kLineWidth; }
  void store() {
    sim_.poke(rowAddress_, static_cast<uint8_t>(row_));
    sim_.pokeWord(columnAddress_, static_cast<uint16_t>(column_));
  }

  uint32_t cellAddress(unsigned row, unsigned column) const { return base_ + row * kLineWidth + column; }
  void copyRow(unsigned from, unsigned to);
  void clearRow(unsigned row);

  bool startsLine(unsigned row) const;
  void markStart(unsigned row, bool start);
  unsigned lineStart(unsigned row) const;
  unsigned lineRows(unsigned start) const;

  void deleteRows(unsigned first, unsigned count);
  void insertRow(unsigned at, bool start);
  unsigned scroll();
  void newLine();
  void advance();

  uint8_t write(uint8_t c, bool lastPoint);
  void draw(uint8_t c);
  void clear();
  void backspace();
  void tab();
  bool tabStop() const;
  void setTabStop(bool on);
  void deleteLine();
  void insertLine();
  size_t cellsToLineEnd(std::array<uint32_t, kTabPositions>& cells) const;
  void deleteCharacter();
  void insertCharacter();
};

// ---------------------------------------------------------------------------
// Rows and logical lines

void Editor::copyRow(unsigned from, unsigned to) {
  for (unsigned c = 0; c < kLineWidth; ++c) sim_.poke(cellAddress(to, c), sim_.peek(cellAddress(from, c)));
}

void Editor::clearRow(unsigned row) {
  for (unsigned c = 0; c < kLineWidth; ++c) sim_.poke(cellAddress(row, c), 0);
}

bool Editor::startsLine(unsigned row) const {
  return sim_.peek(os::LOGMAP + row / 8) & (0x80 >> row % 8);
}

void Editor::markStart(unsigned row, bool start) {
  const uint16_t at = static_cast<uint16_t>(os::LOGMAP + row / 8);
  const uint8_t bit = static_cast<uint8_t>(0x80 >> row % 8);
  sim_.poke(at, static_cast<uint8_t>(start ? sim_.peek(at) | bit : sim_.peek(at) & ~bit));
}

// The first row of the logical line that holds the row.
unsigned Editor::lineStart(unsigned row) const {
  for (unsigned up = 1; up < kLogicalRows && row > 0 && !startsLine(row); ++up) --row;
  return row;
}

// The rows of the logical line that starts at `start`.
unsigned Editor::lineRows(unsigned start) const {
  unsigned rows = 1;
  while (rows < kLogicalRows && start + rows < lines_ && !startsLine(start + rows)) ++rows;
  return rows;
}

// Takes `count` rows out from `first` on: the rows below move up, and the
// rows freed at the bottom are empty lines of their own.
void Editor::deleteRows(unsigned first, unsigned count) {
  for (unsigned r = first; r + count < lines_; ++r) {
    copyRow(r + count, r);
    markStart(r, startsLine(r + count));
  }
  for (unsigned r = std::max(first, lines_ - count); r < lines_; ++r) {
    clearRow(r);
    markStart(r, true);
  }
}

// Opens an empty row at `at`; the rows below move down and the bottom one
// is lost.
void Editor::insertRow(unsigned at, bool start) {
  for (unsigned r = lines_ - 1; r > at; --r) {
    copyRow(r - 1, r);
    markStart(r, startsLine(r - 1));
  }
  clearRow(at);
  markStart(at, start);
}

// Scrolls the top logical line away; returns the rows it had.
unsigned Editor::scroll() {
  const unsigned rows = lineRows(0);
  deleteRows(0, rows);
  return rows;
}

// The line end: the left margin of the next row (not the next logical
// line), scrolling at the bottom.
void Editor::newLine() {
  column_ = left_;
  if (row_ + 1 < lines_) {
    ++row_;
    return;
  }
  const unsigned gone = scroll();
  row_ = row_ + 1 > gone ? row_ + 1 - gone : 0;
}

// The cursor after a character: one column on, past the right margin to
// the left margin of the next row. A logical line that ends there grows by
// a row inserted under it (the lines below move down) until it has three;
// then the next row starts a new logical line.
void Editor::advance() {
  if (++column_ <= right_) return;
  column_ = left_;
  if (row_ + 1 < lines_ && !startsLine(row_ + 1)) {
    ++row_;
    return;
  }
  const unsigned rows = row_ - lineStart(row_) + 1;
  if (row_ + 1 >= lines_) {
    const unsigned gone = scroll();
    row_ = row_ >= gone ? row_ - gone : 0;
  }
  ++row_;
  if (rows < kLogicalRows) insertRow(row_, false);
}

// ---------------------------------------------------------------------------
// The characters

void Editor::draw(uint8_t c) {
  sim_.poke(cellAddress(row_, column_), atasciiToInternal(c));
  advance();
}

void Editor::clear() {
  for (unsigned r = 0; r < lines_; ++r) {
    clearRow(r);
    markStart(r, true);
  }
  row_ = 0;
  column_ = left_;
}

// One column back, blanking it; from the left margin to the end of the row
// above within the logical line; nothing at the start of a logical line.
void Editor::backspace() {
  if (column_ > left_) {
    --column_;
  } else if (row_ > 0 && !startsLine(row_)) {
    --row_;
    column_ = right_;
  } else {
    return;
  }
  if (column_ < kLineWidth) sim_.poke(cellAddress(row_, column_), 0);
}

// The tab stop of the cursor's column of its logical line.
bool Editor::tabStop() const {
  const unsigned position = (row_ - lineStart(row_)) * kLineWidth + column_;
  return position < kTabPositions && (sim_.peek(os::TABMAP + position / 8) & (0x80 >> position % 8));
}

void Editor::setTabStop(bool on) {
  const unsigned position = (row_ - lineStart(row_)) * kLineWidth + column_;
  if (position >= kTabPositions) return;
  const uint16_t at = static_cast<uint16_t>(os::TABMAP + position / 8);
  const uint8_t bit = static_cast<uint8_t>(0x80 >> position % 8);
  sim_.poke(at, static_cast<uint8_t>(on ? sim_.peek(at) | bit : sim_.peek(at) & ~bit));
}

// On to the next tab stop of the logical line; the search goes to the end
// of each row whatever the right margin, and stops at the left margin of
// the next logical line when the line has no stop left.
void Editor::tab() {
  for (unsigned step = 0; step <= kTabPositions; ++step) {
    if (++column_ >= kLineWidth) {
      newLine();
      if (startsLine(row_)) return;
    }
    if (tabStop()) return;
  }
}

void Editor::deleteLine() {
  const unsigned start = lineStart(row_);
  deleteRows(start, lineRows(start));
  row_ = start;
  column_ = left_;
}

// An empty row of its own at the cursor.
void Editor::insertLine() {
  insertRow(row_, true);
  column_ = left_;
}

// The cells from the cursor to the end of its logical line, in order, each
// row's within the margins.
size_t Editor::cellsToLineEnd(std::array<uint32_t, kTabPositions>& cells) const {
  const unsigned start = lineStart(row_);
  const unsigned end = start + lineRows(start);
  const unsigned right = std::min(right_, kLineWidth - 1);
  size_t count = 0;
  for (unsigned r = row_; r < end; ++r)
    for (unsigned c = r == row_ ? column_ : left_; c <= right; ++c) cells[count++] = cellAddress(r, c);
  return count;
}

void Editor::deleteCharacter() {
  std::array<uint32_t, kTabPositions> cells;
  const size_t count = cellsToLineEnd(cells);
  if (count == 0) return;
  for (size_t i = 0; i + 1 < count; ++i) sim_.poke(cells[i], sim_.peek(cells[i + 1]));
  sim_.poke(cells[count - 1], 0);
}

// A blank at the cursor, the rest of the logical line one cell on. A line
// whose last cell holds a character first grows by a row while it has
// fewer than three; else that character is lost.
void Editor::insertCharacter() {
  const unsigned start = lineStart(row_);
  const unsigned rows = lineRows(start);
  const unsigned last = start + rows - 1;
  if (rows < kLogicalRows && right_ < kLineWidth && sim_.peek(cellAddress(last, right_)) != 0) {
    if (last + 1 < lines_) {
      insertRow(last + 1, false);
    } else if (start > 0) {
      const unsigned gone = scroll();
      row_ -= gone;
      insertRow(last + 1 - gone, false);
    }
  }
  std::array<uint32_t, kTabPositions> cells;
  const size_t count = cellsToLineEnd(cells);
  if (count == 0) return;
  for (size_t i = count - 1; i > 0; --i) sim_.poke(cells[i], sim_.peek(cells[i - 1]));
  sim_.poke(cells[0], 0);
}

// A character drawn, or the line end, at the cursor: off the screen 141,
// and the column goes back to the left margin. With `lastPoint` the cursor
// it starts at becomes OLDROW/OLDCOL (the S: device's way).
uint8_t Editor::write(uint8_t c, bool lastPoint) {
  if (!inside()) {
    column_ = left_;
    store();
    return cio::kCursorOutside;
  }
  if (lastPoint) {
    sim_.poke(os::OLDROW, static_cast<uint8_t>(row_));
    sim_.pokeWord(os::OLDCOL, static_cast<uint16_t>(column_));
  }
  if (c == cio::kEol)
    newLine();
  else
    draw(c);
  store();
  return cio::kDone;
}

// Whether the editor carries the byte out rather than drawing it.
bool isControl(uint8_t c) {
  return (c >= kEscape && c <= kCursorRight) || c == kClear || c == kBackspace || c == kTab ||
         (c >= kDeleteLine && c <= kSetTab) || c >= kBell;
}

// One byte. A character drawn and the line end need the cursor on the
// screen (else 141, and the cursor goes back to the left margin); the
// controls carry on wherever the cursor is, leaving alone what they would
// change off the screen.
uint8_t Editor::put(uint8_t c) {
  const bool escaped = sim_.peek(os::ESCFLG) & 0x80;
  sim_.poke(os::ESCFLG, 0);
  const bool drawn = escaped || sim_.peek(os::DSPFLG) != 0 || !isControl(c);
  if (c == cio::kEol || drawn) return write(c, false);
  switch (c) {
    case kEscape: sim_.poke(os::ESCFLG, 0x80); break;
    case kCursorUp: row_ = row_ == 0 ? lines_ - 1 : row_ - 1; break;
    case kCursorDown: row_ = row_ + 1 >= lines_ ? 0 : row_ + 1; break;
    case kCursorLeft: column_ = column_ <= left_ ? right_ : column_ - 1; break;
    case kCursorRight: column_ = column_ >= right_ ? left_ : column_ + 1; break;
    case kClear: clear(); break;
    case kBell: break;
    default:
      if (!inside()) break;
      switch (c) {
        case kBackspace: backspace(); break;
        case kTab: tab(); break;
        case kDeleteLine: deleteLine(); break;
        case kInsertLine: insertLine(); break;
        case kClearTab: setTabStop(false); break;
        case kSetTab: setTabStop(true); break;
        case kDeleteCharacter: deleteCharacter(); break;
        case kInsertCharacter: insertCharacter(); break;
        default: break;
      }
  }
  store();
  return cio::kDone;
}

// The S: device's put in GRAPHICS 0: the OS's screen handler draws there
// as its editor does (within the margins, a logical line growing by a row
// at its end, the screen scrolled by its top logical line at the bottom),
// but every byte other than the line end and the clear character is drawn,
// whatever ESCFLG and DSPFLG say. A byte drawn and the line end leave the
// cursor they started at in OLDROW/OLDCOL, where DRAWTO starts.
uint8_t Editor::putOnScreen(uint8_t c) {
  if (c != kClear) return write(c, true);
  clear();
  store();
  return cio::kDone;
}

}  // namespace

uint8_t AtariSim::textScreenPut(uint8_t c) { return Editor(*this, false).putOnScreen(c); }

uint8_t AtariSim::editorPut(uint8_t c) {
  // The full screen without an S: screen or in GRAPHICS 0, the text window
  // when there is one. A graphics screen without a window has no room for
  // text: the editor opens a GRAPHICS 0 screen first, as the OS's does.
  if (screen.open && screen.mode != 0 && peek(os::BOTSCR) != 4) openEditorScreen();
  const bool textWindow = screen.open && screen.mode != 0;
  return Editor(*this, textWindow).put(c);
}

void AtariSim::openEditorScreen() {
  // The S: channel that opened the graphics mode stays open and now draws
  // on this screen as text.
  const GraphicsMode& g = graphicsModes[0];
  screen = {true, 0, g.width, g.rows, g.bitsPerPixel, g.bytesPerLine, openScreen(0, false)};
  clearScreenMemory();
  poke(os::ROWCRS, 0);
  pokeWord(os::COLCRS, peek(os::LMARGN));
  poke(os::TXTROW, 0);
  pokeWord(os::TXTCOL, peek(os::LMARGN));
}

}  // namespace kvl::sim
