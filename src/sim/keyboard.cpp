// The simulated keyboard: the key codes CH holds, the character of each
// key as the OS's keyboard handler gives it, and the handler's GET, which
// reads a code a program put into CH and the keys of the input text.

#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/atari_sim.h"
#include "sim/cio.h"

namespace kvl::sim {

namespace {

// What the keyboard table holds for a key that gives no character.
inline constexpr uint8_t kNoCharacter = 0x80;   // no key, HELP, CONTROL-1: the handler waits on
inline constexpr uint8_t kInverseKey = 0x81;    // toggles INVFLG
inline constexpr uint8_t kCapsKey = 0x82;       // caps lock on, or off when any lock is on
inline constexpr uint8_t kShiftCapsKey = 0x83;  // caps lock on
inline constexpr uint8_t kControlCapsKey = 0x84;  // control lock on
inline constexpr uint8_t kEndOfFileKey = 0x85;  // CONTROL-3: the handler's end of file

// SHFLOK: caps lock gives a letter in upper case, control lock (when caps
// lock is off) as a control character.
inline constexpr uint8_t kCapsLock = 0x40;
inline constexpr uint8_t kControlLock = 0x80;

inline constexpr uint8_t kNoKeyCode = 0xFF;  // CH when no key waits
inline constexpr size_t kKeysAlone = 64;     // codes without SHIFT and CONTROL

// The character of each key code: the keys alone, with SHIFT (+$40) and
// with CONTROL (+$80), as the OS's table has them; the codes with both
// give none.
constexpr std::array<uint8_t, 192> keyCharacters = {
    0x6C, 0x6A, 0x3B, 0x80, 0x80, 0x6B, 0x2B, 0x2A, 0x6F, 0x80, 0x70, 0x75, 0x9B, 0x69, 0x2D, 0x3D,
    0x76, 0x80, 0x63, 0x80, 0x80, 0x62, 0x78, 0x7A, 0x34, 0x80, 0x33, 0x36, 0x1B, 0x35, 0x32, 0x31,
    0x2C, 0x20, 0x2E, 0x6E, 0x80, 0x6D, 0x2F, 0x81, 0x72, 0x80, 0x65, 0x79, 0x7F, 0x74, 0x77, 0x71,
    0x39, 0x80, 0x30, 0x37, 0x7E, 0x38, 0x3C, 0x3E, 0x66, 0x68, 0x64, 0x80, 0x82, 0x67, 0x73, 0x61,
    0x4C, 0x4A, 0x3A, 0x80, 0x80, 0x4B, 0x5C, 0x5E, 0x4F, 0x80, 0x50, 0x55, 0x9B, 0x49, 0x5F, 0x7C,
    0x56, 0x80, 0x43, 0x80, 0x80, 0x42, 0x58, 0x5A, 0x24, 0x80, 0x23, 0x26, 0x1B, 0x25, 0x22, 0x21,
    0x5B, 0x20, 0x5D, 0x4E, 0x80, 0x4D, 0x3F, 0x80, 0x52, 0x80, 0x45, 0x59, 0x9F, 0x54, 0x57, 0x51,
    0x28, 0x80, 0x29, 0x27, 0x9C, 0x40, 0x7D, 0x9D, 0x46, 0x48, 0x44, 0x80, 0x83, 0x47, 0x53, 0x41,
    0x0C, 0x0A, 0x7B, 0x80, 0x80, 0x0B, 0x1E, 0x1F, 0x0F, 0x80, 0x10, 0x15, 0x9B, 0x09, 0x1C, 0x1D,
    0x16, 0x80, 0x03, 0x80, 0x80, 0x02, 0x18, 0x1A, 0x80, 0x80, 0x85, 0x80, 0x1B, 0x80, 0xFD, 0x80,
    0x00, 0x20, 0x60, 0x0E, 0x80, 0x0D, 0x80, 0x80, 0x12, 0x80, 0x05, 0x19, 0x9E, 0x14, 0x17, 0x11,
    0x80, 0x80, 0x80, 0x80, 0xFE, 0x80, 0x7D, 0xFF, 0x06, 0x08, 0x04, 0x80, 0x84, 0x07, 0x13, 0x01,
};

// The characters INVFLG leaves alone: the screen editor's controls (ESC,
// the cursor keys, clear, delete, insert, tab, bell, EOL and the rest),
// with or without bit 7.
bool isEditorControl(uint8_t c) {
  const uint8_t low = c & 0x7F;
  return (low >= 0x1B && low <= 0x1F) || low >= 0x7D;
}

}  // namespace

uint8_t AtariSim::keyCode(uint8_t c) {
  // The input text ends its lines with LF, which stands for RETURN (EOL).
  const uint8_t wanted = c == cio::kLineFeed ? cio::kEol : c;
  if (c != 0 && c < 0x80)
    for (size_t i = 0; i < kKeysAlone; ++i)
      if (keyCharacters[i] == wanted) return static_cast<uint8_t>(i);
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(keyCode(static_cast<uint8_t>(c + 32)) + 0x40);
  if (c >= 1 && c <= 26) return static_cast<uint8_t>(keyCode(static_cast<uint8_t>(c + 96)) + 0x80);
  return 33;
}

int AtariSim::nextInputCharacter() {
  if (inputPosition >= input.size()) return -1;
  const uint8_t c = static_cast<uint8_t>(input[inputPosition++]);
  poke(os::CH, kNoKeyCode);
  if (c == cio::kCtrlC) return -2;
  return c == cio::kLineFeed ? cio::kEol : c;
}

int AtariSim::readKeyCode(uint8_t code) {
  const uint8_t key = code < keyCharacters.size() ? keyCharacters[code] : kNoCharacter;
  const uint8_t lock = peek(os::SHFLOK);
  switch (key) {
    case kNoCharacter: return kNextKey;
    case kInverseKey: poke(os::INVFLG, peek(os::INVFLG) ^ 0x80); return kNextKey;
    case kCapsKey: poke(os::SHFLOK, lock == 0 ? kCapsLock : 0); return kNextKey;
    case kShiftCapsKey: poke(os::SHFLOK, kCapsLock); return kNextKey;
    case kControlCapsKey: poke(os::SHFLOK, kControlLock); return kNextKey;
    case kEndOfFileKey: return -1;
    default: break;
  }
  uint8_t c = key;
  if (c >= 'a' && c <= 'z') {
    if (lock & kCapsLock) c = static_cast<uint8_t>(c - 32);
    else if (lock & kControlLock) c &= 0x1F;
  }
  if (!isEditorControl(c)) c ^= peek(os::INVFLG);
  return c;
}

int AtariSim::keyboardGet() {
  // The tick shows the input's next key in CH; any other code the program
  // put there itself, and it is read first.
  const uint8_t code = peek(os::CH);
  const bool showsInput = inputPosition < input.size() &&
                          code == keyCode(static_cast<uint8_t>(input[inputPosition]));
  if (code != kNoKeyCode && !showsInput) {
    poke(os::CH, kNoKeyCode);
    const int c = readKeyCode(code);
    if (c != kNextKey) return c;
  }
  return nextInputCharacter();
}

}  // namespace kvl::sim
