#pragma once
// The 6502 decoder that a scrambled executable loads first: called through
// INITAD between the segments it has to restore, it walks a table of blocks
// and decodes them in place, optionally showing that it works on the
// screen. It stands masked in the file behind a 24-byte first stage that
// unmasks it on the first call.
//
// In memory, from the decoder's address: the first stage, the decoder, the
// table's 3-byte exit instruction (a JMP into the program, or RTS), then the
// table's 4-byte entries and a closing 0.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kvl {

// Shared with the encoder: the LFSR's feedback mask (its low byte is zero,
// so that the decoder only XORs the high byte), the key of level "1" when
// none is given, and the first stage's mask byte when the key gives 0.
inline constexpr uint16_t kScrambleFeedback = 0xB400;
inline constexpr uint8_t kScrambleDefaultKey = 0xA5;
inline constexpr uint8_t kScrambleFallbackMask = 0x5A;
inline constexpr size_t kFirstStageBytes = 24;

// One step of the scrambler's LFSR: shift right, and feed back when a 1 was
// shifted out.
inline uint16_t scrambleStep(uint16_t state) {
  const bool out = (state & 1) != 0;
  state = static_cast<uint16_t>(state >> 1);
  return out ? static_cast<uint16_t>(state ^ kScrambleFeedback) : state;
}

// The decoder proper for one origin, effect (0-14) and level (0 the XOR
// chain, 1 the LFSR), with its labels resolved.
class Decoder {
 public:
  struct Label {
    std::string name;
    size_t offset;
  };
  struct Fixup {
    size_t offset;  // of the operand's first byte
    std::string label;
    uint16_t addend;
    bool isBranch;
  };

  Decoder(uint16_t origin, int effect, int level, uint16_t key);

  // Defines the name at the current end of the code.
  void label(const std::string& name);
  // The opcode and two bytes for the label's address plus the addend.
  void emitAbsolute(uint8_t opcode, const std::string& name, uint16_t addend = 0);
  // The opcode and one byte for the distance to the label.
  void emitBranch(uint8_t opcode, const std::string& name);

  uint16_t origin;
  std::vector<uint8_t> code;
  std::vector<Label> labels;
  std::vector<Fixup> fixups;
  bool branchesFit = true;

 private:
  void bytes(std::initializer_list<uint8_t> values);
  void emitTableWalk();
  void emitByteDecoding(int level, uint16_t key);
  void emitByteEffect(int effect);
  void emitPageEnd(int effect, int level, uint16_t key);
  void resolve();
};

// The first stage for a decoder whose first stage starts at `address`,
// followed by the masked decoder (which must be shorter than 256 bytes).
std::vector<uint8_t> buildFirstStage(uint16_t address, int effect, int level, uint16_t key);

}  // namespace kvl
