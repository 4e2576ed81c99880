// Executables that carry a SAVEd BASIC program.

#include "helpers/basic_xex.h"

#include "asm/xex.h"

namespace kvl::test {

std::vector<uint8_t> basicLoaderXex(const std::vector<uint8_t>& saved, uint16_t lomem,
                                    const std::vector<uint8_t>& beforeJump) {
  // The SAVE form: seven words less LOMEM, then memory from VNTP up to STARP.
  uint16_t pointers[7];
  for (int i = 0; i < 7; ++i)
    pointers[i] = static_cast<uint16_t>(lomem + (saved[2 * i] | (saved[2 * i + 1] << 8)));
  Segment tables;
  tables.address = pointers[1];
  tables.bytes.assign(saved.begin() + 14, saved.end());

  // LDX #13 / LDA table,X / STA $80,X / DEX / BPL / ... / JMP $A000, then the table.
  Segment loader;
  loader.address = kLoaderAddress;
  const uint16_t copy = static_cast<uint16_t>(kLoaderAddress + beforeJump.size());
  loader.bytes = beforeJump;
  const uint16_t table = static_cast<uint16_t>(copy + 13);
  const std::vector<uint8_t> code = {0xA2, 0x0D,
                                     0xBD, static_cast<uint8_t>(table), static_cast<uint8_t>(table >> 8),
                                     0x95, 0x80,
                                     0xCA,
                                     0x10, 0xF8,
                                     0x4C, 0x00, 0xA0};
  loader.bytes.insert(loader.bytes.end(), code.begin(), code.end());
  for (const uint16_t pointer : pointers) {
    loader.bytes.push_back(static_cast<uint8_t>(pointer));
    loader.bytes.push_back(static_cast<uint8_t>(pointer >> 8));
  }
  XexStart start;
  start.runAddress = kLoaderAddress;
  start.hasRun = true;
  return buildXex({tables, loader}, start);
}

}  // namespace kvl::test
