#include "asm/scramble_decoder.h"

namespace kvl {

namespace {

// The OS shadow of the display DMA control, and the hardware the effects
// write: display DMA, the playfield colour behind text, the background and
// border colour, and the character set's page.
constexpr uint16_t kSdmctl = 0x022F;
constexpr uint16_t kDmactl = 0xD400;
constexpr uint16_t kColpf2 = 0xD018;
constexpr uint16_t kColbk = 0xD01A;
constexpr uint16_t kChbase = 0xD409;

// 6502 opcodes the decoder uses.
constexpr uint8_t kLdaImmediate = 0xA9;
constexpr uint8_t kLdaAbsolute = 0xAD;
constexpr uint8_t kLdaAbsoluteX = 0xBD;
constexpr uint8_t kLdaAbsoluteY = 0xB9;
constexpr uint8_t kLdxImmediate = 0xA2;
constexpr uint8_t kLdyAbsoluteX = 0xBC;
constexpr uint8_t kStaAbsolute = 0x8D;
constexpr uint8_t kStaAbsoluteY = 0x99;
constexpr uint8_t kStxAbsolute = 0x8E;
constexpr uint8_t kStyAbsolute = 0x8C;
constexpr uint8_t kEorImmediate = 0x49;
constexpr uint8_t kEorAbsolute = 0x4D;
constexpr uint8_t kAndImmediate = 0x29;
constexpr uint8_t kAdcImmediate = 0x69;
constexpr uint8_t kLsrAbsolute = 0x4E;
constexpr uint8_t kRorAbsolute = 0x6E;
constexpr uint8_t kIncAbsolute = 0xEE;
constexpr uint8_t kDecAbsolute = 0xCE;
constexpr uint8_t kTax = 0xAA;
constexpr uint8_t kTxa = 0x8A;
constexpr uint8_t kIny = 0xC8;
constexpr uint8_t kClc = 0x18;
constexpr uint8_t kBeq = 0xF0;
constexpr uint8_t kBne = 0xD0;
constexpr uint8_t kBcc = 0x90;

uint8_t lo(uint16_t value) { return static_cast<uint8_t>(value & 0xFF); }
uint8_t hi(uint16_t value) { return static_cast<uint8_t>(value >> 8); }

// The effects that keep the screen off while the decoder works.
bool screenOff(int effect) { return effect == 11 || effect == 12 || effect == 13; }

}  // namespace

Decoder::Decoder(uint16_t origin_, int effect, int level, uint16_t key) : origin(origin_) {
  const bool blank = screenOff(effect);
  if (blank) {
    bytes({kLdaAbsolute, lo(kSdmctl), hi(kSdmctl)});
    emitAbsolute(kStaAbsolute, "exit", 1);  // saved into the LDA at exit
  }
  bytes({kLdaImmediate, 0x00});
  if (blank) {
    bytes({kStaAbsolute, lo(kSdmctl), hi(kSdmctl)});
    bytes({kStaAbsolute, lo(kDmactl), hi(kDmactl)});
  }
  emitTableWalk();
  emitByteDecoding(level, key);
  emitByteEffect(effect);
  emitPageEnd(effect, level, key);
  label("exit");
  if (blank) {
    bytes({kLdaImmediate, 0x00});  // the SDMCTL value saved at the start
    bytes({kStaAbsolute, lo(kSdmctl), hi(kSdmctl)});
    bytes({kStaAbsolute, lo(kDmactl), hi(kDmactl)});
  }
  resolve();
}

// The table entry at the index: passes, pointer and the first pass's index.
void Decoder::emitTableWalk() {
  label("next");
  emitAbsolute(kStaAbsolute, "idx", 1);
  label("idx");
  bytes({kLdxImmediate, 0x00});
  emitAbsolute(kLdaAbsoluteX, "tab");
  emitBranch(kBeq, "exit");  // 0 ends the table
  emitAbsolute(kStaAbsolute, "cnt");
  emitAbsolute(kLdaAbsoluteX, "tab", 1);
  emitAbsolute(kStaAbsolute, "src", 1);
  emitAbsolute(kStaAbsolute, "dst", 1);
  emitAbsolute(kLdaAbsoluteX, "tab", 2);
  emitAbsolute(kStaAbsolute, "src", 2);
  emitAbsolute(kStaAbsolute, "dst", 2);
  emitAbsolute(kLdyAbsoluteX, "tab", 3);
}

// One byte: read, decode, store. X keeps the encoded byte.
void Decoder::emitByteDecoding(int level, uint16_t key) {
  if (level == 0) {
    bytes({kLdaImmediate, lo(key)});  // the chain restarts at every block
    emitAbsolute(kStaAbsolute, "prv", 1);
  }
  label("src");
  bytes({kLdaAbsoluteY, 0x00, 0x00});
  bytes({kTax});
  if (level == 1) {
    emitAbsolute(kLsrAbsolute, "sthi");
    emitAbsolute(kRorAbsolute, "stlo");
    emitBranch(kBcc, "lskip");
    emitAbsolute(kLdaAbsolute, "sthi");
    bytes({kEorImmediate, hi(kScrambleFeedback)});
    emitAbsolute(kStaAbsolute, "sthi");
    label("lskip");
    bytes({kTxa});
    emitAbsolute(kEorAbsolute, "stlo");
    label("dst");
    bytes({kStaAbsoluteY, 0x00, 0x00});
  } else {
    label("prv");
    bytes({kEorImmediate, 0x00});  // the previous encoded byte
    label("dst");
    bytes({kStaAbsoluteY, 0x00, 0x00});
    emitAbsolute(kStxAbsolute, "prv", 1);
  }
}

// After each byte: A the decoded byte, X the encoded one, Y the index.
void Decoder::emitByteEffect(int effect) {
  auto store = [this](uint8_t opcode, uint16_t address) { bytes({opcode, lo(address), hi(address)}); };
  switch (effect) {
    case 1: store(kStxAbsolute, kColbk), store(kStxAbsolute, kColpf2); break;
    case 2: case 12: store(kStxAbsolute, kColbk); break;
    case 3: bytes({kAndImmediate, 0x0F}), store(kStaAbsolute, kColbk), store(kStaAbsolute, kColpf2); break;
    case 4: bytes({kAndImmediate, 0x0F}), store(kStaAbsolute, kColbk); break;
    case 5: store(kStyAbsolute, kColbk), store(kStyAbsolute, kColpf2); break;
    case 6: store(kStyAbsolute, kColbk); break;
    case 9: store(kStxAbsolute, kChbase); break;
    case 10:
      store(kStxAbsolute, kChbase), store(kStxAbsolute, kColbk), store(kStxAbsolute, kColpf2);
      break;
    case 13: case 14:
      bytes({kTxa, kAndImmediate, 0x07});
      emitBranch(kBne, "skip");
      store(kIncAbsolute, kColbk);
      label("skip");
      break;
    default: break;  // 0 none, 7 and 8 per page, 11 the screen is off
  }
}

// The rest of the page and of the block, then the next entry; the data the
// decoder keeps.
void Decoder::emitPageEnd(int effect, int level, uint16_t key) {
  bytes({kIny});
  emitBranch(kBne, "src");
  emitAbsolute(kIncAbsolute, "src", 2);
  emitAbsolute(kIncAbsolute, "dst", 2);
  if (effect == 7 || effect == 8) bytes({kStxAbsolute, lo(kColbk), hi(kColbk)});
  if (effect == 7) bytes({kStxAbsolute, lo(kColpf2), hi(kColpf2)});
  emitAbsolute(kDecAbsolute, "cnt");
  emitBranch(kBne, "src");
  emitAbsolute(kLdaAbsolute, "idx", 1);
  bytes({kClc, kAdcImmediate, 0x04});
  emitBranch(kBne, "next");  // at most 60 entries: never 0
  label("cnt");
  bytes({0x00});  // passes left
  if (level == 1) {
    label("stlo");  // the LFSR state, kept from call to call
    bytes({lo(key)});
    label("sthi");
    bytes({hi(key)});
  }
}

void Decoder::label(const std::string& name) { labels.push_back({name, code.size()}); }

void Decoder::emitAbsolute(uint8_t opcode, const std::string& name, uint16_t addend) {
  code.push_back(opcode);
  fixups.push_back({code.size(), name, addend, false});
  code.push_back(0);
  code.push_back(0);
}

void Decoder::emitBranch(uint8_t opcode, const std::string& name) {
  code.push_back(opcode);
  fixups.push_back({code.size(), name, 0, true});
  code.push_back(0);
}

void Decoder::bytes(std::initializer_list<uint8_t> values) {
  for (const uint8_t value : values) code.push_back(value);
}

// "tab" follows the code and the table's exit instruction. Each operand is
// filled from the last definition of its label (one never defined is 0).
void Decoder::resolve() {
  labels.push_back({"tab", code.size() + 3});
  for (const Fixup& fixup : fixups) {
    size_t target = 0;
    for (const Label& defined : labels)
      if (defined.name == fixup.label) target = defined.offset;
    if (fixup.isBranch) {
      const long distance = static_cast<long>(target) - static_cast<long>(fixup.offset);
      if (distance < -127 || distance > 128) branchesFit = false;
      code[fixup.offset] = static_cast<uint8_t>(distance - 1);
    } else {
      const uint16_t value = static_cast<uint16_t>(origin + target + fixup.addend);
      code[fixup.offset] = lo(value);
      code[fixup.offset + 1] = hi(value);
    }
  }
}

std::vector<uint8_t> buildFirstStage(uint16_t a, int effect, int level, uint16_t key) {
  const Decoder decoder(static_cast<uint16_t>(a + kFirstStageBytes), effect, level, key);
  const uint8_t n = static_cast<uint8_t>(decoder.code.size());
  uint16_t state = key;
  for (int i = 0; i < 8; ++i) state = scrambleStep(state);
  uint8_t mask = static_cast<uint8_t>(hi(state) ^ lo(state));
  if (mask == 0) mask = kScrambleFallbackMask;

  const uint16_t maskByte = static_cast<uint16_t>(a + 23);  // the LDX operand
  const uint16_t before = static_cast<uint16_t>(a + 22);
  std::vector<uint8_t> out = {
      0xAD, lo(maskByte), hi(maskByte),  // LDA a+23: the mask byte
      0xF0, 0x13,                        // BEQ a+24: 0, the decoder is unmasked
      0xA0, n,                           // LDY #n
      0xB9, lo(maskByte), hi(maskByte),  // LDA a+23,Y: decoder byte Y - 1
      0x59, lo(before), hi(before),      // EOR a+22,Y: the masked byte before it
      0x99, lo(maskByte), hi(maskByte),  // STA a+23,Y
      0x88,                              // DEY
      0xD0, 0xF4,                        // BNE a+7: from the last byte down
      0x8C, lo(maskByte), hi(maskByte),  // STY a+23: the mask byte becomes 0
      0xA2, mask,                        // LDX #mask, falling into the decoder
  };
  uint8_t previous = mask;
  for (const uint8_t byte : decoder.code) {
    previous = static_cast<uint8_t>(byte ^ previous);
    out.push_back(previous);
  }
  return out;
}

}  // namespace kvl
