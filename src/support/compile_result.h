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

struct CompileOutput {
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
