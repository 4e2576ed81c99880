#include "asm/xex.h"

#include "asm/assembler.h"

namespace kvl {

namespace {

constexpr uint32_t kRunad = 0x02E0;
constexpr uint32_t kInitad = 0x02E2;
constexpr uint32_t kStubSize = 49;
constexpr uint32_t kStubLimit = 0xC000;  // the stub must end at $BFFF or below

void appendWord(std::vector<uint8_t>& out, uint32_t word) {
  out.push_back(static_cast<uint8_t>(word & 0xFF));
  out.push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
}

uint32_t readWord(const std::vector<uint8_t>& data, size_t at) {
  return static_cast<uint32_t>(data[at]) | (static_cast<uint32_t>(data[at + 1]) << 8);
}

// The start-up stub placed at `t`: it saves DOSVEC, points DOSVEC at its own
// second half and returns to the loader; when DOS later jumps through DOSVEC
// the second half restores it, pushes DOSVEC - 1 as the return address and
// jumps to the program.
std::vector<uint8_t> dosvecStub(uint32_t t, uint32_t run) {
  const uint32_t s = t + 47;
  const uint32_t entry = t + 19;
  std::vector<uint8_t> stub;
  stub.reserve(kStubSize);
  auto op = [&stub](uint8_t b) { stub.push_back(b); };
  auto abs = [&stub](uint8_t opcode, uint32_t address) {
    stub.push_back(opcode);
    appendWord(stub, address);
  };
  op(0xA5), op(0x0A);                 // LDA $0A
  abs(0x8D, s);                       // STA S
  op(0xA5), op(0x0B);                 // LDA $0B
  abs(0x8D, s + 1);                   // STA S+1
  op(0xA9), op(entry & 0xFF);         // LDA #<entry
  op(0x85), op(0x0A);                 // STA $0A
  op(0xA9), op((entry >> 8) & 0xFF);  // LDA #>entry
  op(0x85), op(0x0B);                 // STA $0B
  op(0x60);                           // RTS
  abs(0xAD, s);                       // LDA S
  op(0x85), op(0x0A);                 // STA $0A
  abs(0xAD, s + 1);                   // LDA S+1
  op(0x85), op(0x0B);                 // STA $0B
  abs(0xAD, s);                       // LDA S
  op(0x38);                           // SEC
  op(0xE9), op(0x01);                 // SBC #1
  op(0xAA);                           // TAX
  abs(0xAD, s + 1);                   // LDA S+1
  op(0xE9), op(0x00);                 // SBC #0
  op(0x48);                           // PHA
  op(0x8A);                           // TXA
  op(0x48);                           // PHA
  abs(0x4C, run);                     // JMP run
  op(0x00), op(0x00);                 // the saved DOSVEC
  return stub;
}

}  // namespace

std::vector<Segment> collectSegments(const MemoryImage& image) {
  std::vector<Segment> segments;
  uint32_t address = 0;
  while (address < 0x10000) {
    // Skip whole unused words quickly.
    if ((address & 63) == 0 && image.used[address >> 6] == 0) {
      address += 64;
      continue;
    }
    if (!image.isUsed(address)) {
      ++address;
      continue;
    }
    uint32_t end = address;
    while (end < 0x10000 && image.isUsed(end)) ++end;
    Segment segment;
    segment.address = static_cast<uint16_t>(address);
    segment.bytes.assign(image.bytes.begin() + address, image.bytes.begin() + end);
    segments.push_back(std::move(segment));
    address = end;
  }
  return segments;
}

std::vector<uint8_t> buildXex(const std::vector<Segment>& segments, const XexStart& start) {
  std::vector<uint8_t> out;
  size_t total = 0;
  for (const Segment& s : segments) total += s.bytes.size() + 4;
  out.reserve(total + 14);
  auto header = [&out] {
    if (out.empty()) appendWord(out, 0xFFFF);
  };
  for (const Segment& s : segments) {
    if (s.bytes.empty()) continue;
    header();
    appendWord(out, s.address);
    appendWord(out, (s.address + s.bytes.size() - 1) & 0xFFFF);
    out.insert(out.end(), s.bytes.begin(), s.bytes.end());
  }
  if (start.hasInit) {
    header();
    appendWord(out, kInitad);
    appendWord(out, kInitad + 1);
    appendWord(out, start.initAddress);
  }
  if (start.hasRun) {
    header();
    appendWord(out, kRunad);
    appendWord(out, kRunad + 1);
    appendWord(out, start.runAddress);
  }
  return out;
}

std::optional<std::vector<Segment>> parseXex(const std::vector<uint8_t>& xex, std::string& error) {
  const size_t size = xex.size();
  if (size < 2 || readWord(xex, 0) != 0xFFFF) {
    error = "missing $FFFF header";
    return std::nullopt;
  }
  std::vector<Segment> segments;
  size_t p = 2;
  while (p < size) {
    if (size - p < 2) {
      error = "truncated segment header";
      return std::nullopt;
    }
    uint32_t first = readWord(xex, p);
    size_t h = p + 2;
    if (first == 0xFFFF) {
      // A repeated header is skipped once; a second one in a row is an address.
      if (size - p < 4) {
        error = "truncated segment header";
        return std::nullopt;
      }
      first = readWord(xex, p + 2);
      h = p + 4;
    }
    if (size - h < 2) {
      error = "invalid segment end address";
      return std::nullopt;
    }
    const uint32_t last = readWord(xex, h);
    if (last < first) {
      error = "invalid segment end address";
      return std::nullopt;
    }
    const size_t length = last - first + 1;
    const size_t data = h + 2;
    if (size - data < length) {
      error = "truncated segment data";
      return std::nullopt;
    }
    Segment segment;
    segment.address = static_cast<uint16_t>(first);
    segment.bytes.assign(xex.begin() + static_cast<std::ptrdiff_t>(data),
                         xex.begin() + static_cast<std::ptrdiff_t>(data + length));
    segments.push_back(std::move(segment));
    p = data + length;
  }
  return segments;
}

std::vector<uint8_t> wrapForDosvec(const std::vector<uint8_t>& xex) {
  std::string error;
  std::optional<std::vector<Segment>> parsed = parseXex(xex, error);
  if (!parsed) return xex;

  std::vector<Segment> kept;
  kept.reserve(parsed->size() + 2);
  bool haveRun = false;
  uint32_t run = 0;
  uint32_t t = 0;
  for (Segment& s : *parsed) {
    const uint32_t first = s.address;
    const uint32_t last = first + static_cast<uint32_t>(s.bytes.size()) - 1;
    if (first <= kInitad + 1 && last >= kInitad) {
      kept.push_back(std::move(s));
    } else if (first == kRunad && s.bytes.size() == 2) {
      run = s.bytes[0] | (static_cast<uint32_t>(s.bytes[1]) << 8);
      haveRun = true;
    } else {
      if (last + 1 > t) t = last + 1;
      kept.push_back(std::move(s));
    }
  }
  // Without a program segment the stub would land at $0000, on top of the
  // zero page and DOSVEC itself; such a file is left as it is.
  if (!haveRun || t == 0 || t + kStubSize > kStubLimit) return xex;

  Segment stub;
  stub.address = static_cast<uint16_t>(t);
  stub.bytes = dosvecStub(t, run);
  kept.push_back(std::move(stub));
  Segment init;
  init.address = static_cast<uint16_t>(kInitad);
  appendWord(init.bytes, t);
  kept.push_back(std::move(init));
  return buildXex(kept, XexStart{});
}

}  // namespace kvl
