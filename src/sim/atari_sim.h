#pragma once
// The simulated Atari XL/XE that compiled programs run on. It wraps one
// Cpu6502 and supplies what a program meets of the machine: OS variables set
// once at construction, a device handler table, traps at the OS entry points
// (so no OS code runs), an optional OS ROM image for its floating-point
// package, extended memory with PORTB banking and the RAM under the ROM, the
// hardware registers the runtime reads, a periodic tick standing for the
// vertical blank, and scripted keys, console keys, triggers and sticks.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/cpu6502.h"
#include "sim/screen.h"
#include "support/options.h"

namespace kvl {
struct Segment;
}

namespace kvl::sim {

// OS variables and entry points (Atari names).
namespace os {
inline constexpr uint16_t DOSVEC = 0x0A;  // word
inline constexpr uint16_t RTCLOK = 0x12;  // 3 bytes, highest first
inline constexpr uint16_t PADDL0 = 0x270;
inline constexpr uint16_t STICK0 = 0x278;
inline constexpr uint16_t PTRIG0 = 0x27C;
inline constexpr uint16_t STRIG0 = 0x284;
inline constexpr uint16_t INVFLG = 0x2B6;  // $80: the keys give inverse characters
inline constexpr uint16_t SHFLOK = 0x2BE;  // $40 caps lock, $80 control lock
inline constexpr uint16_t RUNAD = 0x2E0;
inline constexpr uint16_t INITAD = 0x2E2;
inline constexpr uint16_t MEMLO = 0x2E7;  // word
inline constexpr uint16_t CHBAS = 0x2F4;
inline constexpr uint16_t CH = 0x2FC;
inline constexpr uint16_t HATABS = 0x31A;
inline constexpr uint16_t IOCB0 = 0x340;  // 16 bytes a channel
inline constexpr uint16_t ICHID = 0;      // offsets in an IOCB
inline constexpr uint16_t ICCOM = 2;
inline constexpr uint16_t ICSTA = 3;
inline constexpr uint16_t ICBAL = 4;
inline constexpr uint16_t ICPTL = 6;
inline constexpr uint16_t ICBLL = 8;
inline constexpr uint16_t ICAX1 = 10;
inline constexpr uint16_t ICAX2 = 11;
inline constexpr uint16_t ICAX3 = 12;
inline constexpr uint16_t ICAX4 = 13;
inline constexpr uint16_t ICAX5 = 14;
inline constexpr uint16_t TRIG0 = 0xD010;
inline constexpr uint16_t PAL = 0xD014;
inline constexpr uint16_t CONSOL = 0xD01F;
inline constexpr uint16_t RANDOM = 0xD20A;
inline constexpr uint16_t PORTA = 0xD300;
inline constexpr uint16_t PORTB = 0xD301;
inline constexpr uint16_t VCOUNT = 0xD40B;
inline constexpr uint16_t KEYBDV = 0xE420;  // the K: handler table
inline constexpr uint16_t CIOV = 0xE456;
inline constexpr uint16_t WARMSV = 0xE474;
// The put-byte vectors (minus 1) that the channel blocks hold.
inline constexpr uint16_t closedPutVector = 0xE4DB;
inline constexpr uint16_t screenPutVector = 0xE4E7;
inline constexpr uint16_t devicePutVector = 0xE4EB;
inline constexpr uint16_t keyboardGetVector = 0xE4EF;  // the word at $E424 at construction
// Where a handler of the program's own returns to CIO (a trap).
inline constexpr uint16_t handlerReturn = 0xE4F4;
}  // namespace os

// One CIO channel.
struct IocbChannel {
  enum Kind : uint8_t {
    Closed = 0, Editor = 1, Screen = 2, Keyboard = 3, Printer = 4, File = 5,
    Handler = 6,  // opened through a handler the program put into HATABS
  };
  uint8_t kind = Closed;
  uint16_t handler = 0;       // a Handler channel: the address of the handler's vector table
  std::string name;           // a file's name after the device's colon, upper case
  uint64_t position = 0;      // offset of the next read or write in the file
  uint8_t aux1 = 0;           // ICAX1 at OPEN (bit 2 read, bit 3 write)
  bool translateEol = false;  // H: files: LF and EOL change places both ways
};

// The outcome of a simulated run.
struct SimResult {
  bool ok = false;
  std::string output;
  std::string message;
  uint64_t instructions = 0;
};

class AtariSim {
 public:
  // The memory configurations of --sim-mem.
  enum class Memory : uint8_t {
    Flat = 0,  // 64 KB of plain RAM, PORTB ignored
    Xl64 = 1,
    Xe130 = 2,
    Xe192 = 3,
    Rambo320 = 4,
    Compy320 = 5,
    Xe576 = 6,
    Xe1088 = 7,
  };
  // The configuration of a --sim-mem name ("64", "130xe", "192", "rambo320",
  // "compy320", "576", "1088"), matched exactly; none for any other text.
  static std::optional<Memory> memoryFromName(std::string_view name);
  // Bytes of extended memory of a configuration (16384 per bank).
  static size_t extendedMemorySize(Memory kind);

  // A machine with its OS variables, channels, handler table and traps. Its
  // memory starts as "64": the RAM under the OS ROM is kept apart from the
  // ROM, so data a program loads there does not overwrite the ROM's
  // floating-point package.
  AtariSim();
  // The processor's page tables and traps point into the machine.
  AtariSim(const AtariSim&) = delete;
  AtariSim& operator=(const AtariSim&) = delete;
  AtariSim(AtariSim&&) = delete;
  AtariSim& operator=(AtariSim&&) = delete;

  ScreenState screen;
  Cpu6502 cpu;
  std::array<IocbChannel, 8> channels;
  std::map<std::string, std::string> files;  // simulated disk files by name
  std::filesystem::path hostDirectory;       // where D: and H: files are read from
  std::string output;                        // everything written to E: and P:
  std::string input;                         // the --sim-input text
  std::vector<ConsoleKeyEvent> consoleSchedule;
  std::vector<JoystickEvent> triggerSchedule;
  std::vector<JoystickEvent> stickSchedule;
  bool ntsc = false;
  uint32_t randomState = 46499;  // 17-bit shift register behind RANDOM
  Memory memoryKind = Memory::Flat;
  std::vector<uint8_t> extendedMemory;  // bank n at (n - 1) * 16384
  std::vector<uint8_t> ramUnderRom;     // 16384 bytes for $C000-$FFFF ($D000-$D7FF unused)
  std::array<uint8_t, 2048> selfTestWindow{};  // what $5000-$57FF shows with the self-test ROM on
  std::array<uint8_t, 256> writeSink{};        // where writes to ROM go
  uint64_t inputPosition = 0;  // the next character of input
  bool exited = false;         // the program reached its end

  // Byte and word access to main memory for the machine's own work; every
  // address wraps at 16 bits.
  uint8_t peek(uint32_t address) const { return cpu.memory[address & 0xFFFF]; }
  void poke(uint32_t address, uint8_t value) { cpu.memory[address & 0xFFFF] = value; }
  uint16_t peekWord(uint32_t address) const {
    return static_cast<uint16_t>(peek(address) | (peek(address + 1) << 8));
  }
  void pokeWord(uint32_t address, uint16_t value) {
    poke(address, static_cast<uint8_t>(value));
    poke(address + 1, static_cast<uint8_t>(value >> 8));
  }

  // --- Memory, ROM and the machine's traps (atari_sim.cpp) ---

  // Gives the machine a memory configuration: fresh zeroed banks and RAM
  // under the ROM, PORTB = $FF and the PORTB handler installed (Flat: plain
  // 64 KB, PORTB ignored).
  void setMemory(Memory kind);
  // Rebuilds both page tables for a PORTB value.
  void mapMemory(uint8_t portb);
  // Reads an OS ROM image file; on failure the machine is unchanged and
  // `error` holds readFileBytes's message, or "PATH: " and setOsRom's.
  bool loadOsRom(const std::filesystem::path& path, std::string& error);
  // Copies a 16384-byte image to $C000-$FFFF (leaving out $D000-$D7FF) or a
  // 10240-byte image to $D800-$FFFF, and binds the K: GET trap at the ROM's
  // own routine as well.
  bool setOsRom(const std::vector<uint8_t>& bytes, std::string& error);
  // Binds the exit trap at the address: reaching it ends the program.
  void setExitAddress(uint16_t address);
  // Binds the K: GET trap at one more than the word at $E424.
  void trapKeyboardGet();

  // The value a trigger (0 or 1) reads now: 1 without a scheduled entry.
  uint8_t readTrigger(int index) const;
  // Sticks 0 and 1 now: 15 without a scheduled entry.
  std::array<uint8_t, 2> readSticks() const;
  // CONSOL now: 7 without a scheduled entry.
  uint8_t readConsole() const;
  // The keyboard code that CH holds for a character (keyboard.cpp).
  static uint8_t keyCode(uint8_t c);

  void portbHook(uint8_t value);
  void ioReadHook(uint16_t address);
  bool tickHook();
  bool exitTrap();
  bool warmStartTrap();

  // --- The screen (screen.cpp) ---

  // Sets up a GRAPHICS mode in memory as S: OPEN does: the display list and
  // the OS screen variables, the editor's logical lines and tab stops
  // afresh; returns the screen memory's address.
  uint16_t openScreen(int mode, bool window);
  // Where openScreen would put the mode's display list under RAMTOP now.
  uint16_t displayListStart(int mode, bool window) const;
  // The value at a position of the current screen (ATASCII in a character
  // mode, else the pixel's bits); plot sets it. Neither checks bounds.
  uint8_t locate(unsigned x, unsigned y) const;
  void plot(unsigned x, unsigned y, uint8_t value);
  // Clears the screen memory from its start up to the top of RAM.
  void clearScreenMemory();
  // S: put at the cursor; returns a CIO status (1 or 141). The
  // clear-screen character (125) clears the screen in every mode; in
  // GRAPHICS 0 the put is textScreenPut's.
  uint8_t screenPut(uint8_t c);
  // S: get at the cursor: the value, or -3 without a screen or with the
  // cursor outside it.
  int screenGet();
  // S: put on an open GRAPHICS 0 screen, carried out by the screen editor
  // as the OS does it (editor.cpp): margins, logical lines, scrolling.
  uint8_t textScreenPut(uint8_t c);
  // The E: device's output onto the screen (full screen or text window),
  // carried out as the OS's screen editor does (editor.cpp); returns a CIO
  // status (1, or 141 for the cursor off the screen).
  uint8_t editorPut(uint8_t c);
  // The GRAPHICS 0 screen the editor opens to print on when a graphics
  // mode without a text window is shown.
  void openEditorScreen();
  // DRAWTO (and FILL with fill) from OLDCOL/OLDROW to the cursor; returns a
  // CIO status (1 or 141).
  uint8_t drawLine(bool fill);
  // The 24 x 40 text screen at SAVMSC, trailing blanks removed, one line
  // each ending in "\n".
  std::string screenText() const;
  // The put vector of S: channels: Y = screenPut(A).
  bool screenPutTrap();

  // --- CIO devices and running programs ---

  bool cioTrap();
  int getByte(IocbChannel& channel);
  uint8_t putByte(IocbChannel& channel, uint8_t value);
  bool putByteTrap();
  bool closedChannelTrap();
  bool keyboardGetTrap();
  // A CIO call for a handler the program installed in HATABS (cio_handlers.cpp):
  // false when the call is not one; else the handler's routine is entered and
  // handlerReturnTrap carries the call on when it returns.
  bool handlerCio();
  bool handlerReturnTrap();
  SimResult run(uint16_t address, uint64_t limit);
  // How runXex applies its limit: to each INIT routine and the program
  // alone, or to all of them together.
  enum class LimitScope : uint8_t { EachRun, WholeLoad };
  SimResult runXex(const std::vector<Segment>& segments, std::optional<uint16_t> defaultRunAddress,
                   uint64_t limit, const std::function<void(Cpu6502&)>& beforeRun = {},
                   LimitScope scope = LimitScope::EachRun);

  // --- The keyboard (keyboard.cpp) ---

  // The K: handler's GET: a key code the program put into CH itself is
  // read first, as the OS reads it (a key that gives no character is taken
  // and the handler waits for the next, the input's); else the next
  // character of the input, consumed, with CH back to $FF. Returns the
  // character, -1 at the end of the input or for CONTROL-3 (the handler's
  // end of file), -2 for a Ctrl-C of the input.
  int keyboardGet();
  // The next character of the input as keyboardGet returns it (LF as EOL);
  // E: reads its lines this way.
  int nextInputCharacter();
  // What the OS's keyboard handler makes of a key code: the character
  // (with the caps or control lock of SHFLOK and the inverse of INVFLG),
  // -1 for CONTROL-3, or kNextKey for a key that gives none: the inverse
  // and CAPS keys change INVFLG and SHFLOK, the others (HELP, CONTROL-1,
  // codes of no key, SHIFT and CONTROL together) do nothing.
  int readKeyCode(uint8_t code);
  static constexpr int kNextKey = -4;

 private:
  // The CIO call a program's handler is working on.
  struct HandlerCall {
    bool active = false;
    int channel = 0;
    uint8_t command = 0;
    uint16_t table = 0;    // the handler's vector table
    uint8_t slot = 0;      // its HATABS offset, for ICHID
    uint16_t buffer = 0;
    uint16_t length = 0;
    uint16_t count = 0;    // bytes moved so far
    uint8_t byte = 0;      // PUT CHARACTERS of length 0: the byte in A
  };
  HandlerCall handlerCall;
  void enterHandler(uint8_t offset, uint8_t a);
  bool finishHandlerCall(uint8_t status);
  bool nextHandlerByte(uint8_t status);

  void bindTrap(uint16_t address, bool (AtariSim::*trap)());
  bool cursorInside(unsigned column, unsigned row) const;
  // S: put or get with the cursor off an open screen: the column put back,
  // status 141.
  uint8_t cursorOutside();
  // After S: put or a line end at the cursor: the position becomes
  // OLDCOL/OLDROW, where DRAWTO starts. Reading leaves them, as the OS does.
  void keepLastPoint(unsigned column, unsigned row);
  // After S: put or get at the cursor outside GRAPHICS 0: the cursor moves
  // one on, to the next row after the last column.
  void stepCursor(unsigned column, unsigned row);
  // After S: get in GRAPHICS 0: the cursor moves one on, past the right
  // margin to the left margin of the next row; OLDCOL/OLDROW stay.
  void stepTextCursor(unsigned column, unsigned row);
};

}  // namespace kvl::sim
