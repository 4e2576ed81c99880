#pragma once
// What a compilation hands back to main, and what the BASIC branch of a
// compilation hands on to the layout and the executable writer.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kvl {

// A block of data placed outside main memory.
struct BankData {
  uint16_t address = 0;        // where it goes
  std::vector<uint8_t> bytes;
  int bank = 0;                // 0 the RAM under the OS ROM, 1 to 64 an extended-memory bank
};

// The labels of a compiled program that the layout, the checks after the
// assembly, the memory report, the executable writer and the simulator
// read: ids of the Assembler's labels, -1 where the program has none.
struct ProgramLabels {
  int32_t heap = -1;                // the heap's first byte
  int32_t heapTop = -1;             // the heap's end, which the layout fixes
  int32_t imageEnd = -1;            // the end of what the OS keeps a screen above
  int32_t pmStrips = -1;            // the player/missile block's part ANTIC reads
  int32_t pmStripsSize = -1;        // its size in bytes, a value
  int32_t bankLoader = -1;          // the INIT routine that puts a piece of bank data in place
  int32_t bankCheck = -1;           // the INIT routine that looks for the banks first
  int32_t banksMessage = -1;        // the text for a machine with too few banks
  int32_t banksMessageLength = -1;  // its length, a value (0 without one)
  int32_t xmRoutinesEnd = -1;       // the byte after the last extended-memory section
  int32_t programEnd = -1;          // where every program ends
};

struct CompileOutput {
  ProgramLabels labels;
  bool movesMemTop = false;           // the program POKEs 106
  std::vector<BankData> bankData;
  uint64_t textBytesInProgram = 0;    // text bytes left in main memory
  uint64_t packedTexts = 0;           // texts packed by --pack-text
  uint64_t packedTextBytes = 0;       // their bytes before packing
  uint64_t packedBytes = 0;           // after packing, with the dictionary
};

struct CompileResult {
  bool ok = false;                    // no error was counted
  int errors = 0;
  int warnings = 0;
  std::string stdoutText;             // what the simulated program printed
  std::string stderrText;             // the --memory / --memory-map report
  std::filesystem::path runTarget;    // the disk image --run boots; empty: the executable
};

}  // namespace kvl
