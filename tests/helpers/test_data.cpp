/*
 * Builds repeatable input for packing and compiling tests. The packing data joins a ROM, converted
 * text screens and freshly compiled programs through one capped append, then fills what is left
 * with pseudo-random bytes, so the size does not depend on which files exist. The BASIC listing is
 * made separately, by cycling through statement templates with computed jump targets.
 */
#include "helpers/test_data.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "driver/compile.h"
#include "helpers/shared_files.h"
#include "support/options.h"

namespace kvl::test {

namespace fs = std::filesystem;

namespace {

constexpr size_t kTypicalBytes = 65535;

std::vector<uint8_t> fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Directory order is unspecified, so the paths are sorted to keep the data repeatable. A directory
// that cannot be opened gives an empty list.
std::vector<fs::path> filesIn(const fs::path& dir, const std::vector<std::string>& extensions) {
  std::vector<fs::path> out;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error))
    if (std::find(extensions.begin(), extensions.end(), entry.path().extension().string()) !=
        extensions.end())
      out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

// A text screen of 24 lines of 40 characters in screen codes.
std::vector<uint8_t> screenCodes(const fs::path& screen) {
  std::ifstream in(screen);
  std::vector<uint8_t> out;
  std::string line;
  for (int row = 0; row < 24; ++row) {
    // Missing rows become blanks, so even an unreadable screen gives 960 bytes.
    if (!std::getline(in, line)) line.clear();
    line.resize(40, ' ');
    // 'A' (65) becomes 33, a space 0, and 'a' (97) stays. The unsigned type keeps bytes above 127
    // out of the first case.
    for (unsigned char c : line) out.push_back(c < 32 ? c + 64 : c < 96 ? c - 32 : c);
  }
  return out;
}

// The program compiled at `level`; empty when it does not compile.
std::vector<uint8_t> compiled(const fs::path& program, int level) {
  const fs::path out = fs::temp_directory_path() / ("kvl-typical-" + program.stem().string() + ".xex");
  Options options;
  options.input = program;
  options.output = out;
  options.optimizeLevel = level;
  const CompileResult result = compile(options, DiagnosticSink([](const std::string&) {}));
  std::vector<uint8_t> bytes = result.ok ? fileBytes(out) : std::vector<uint8_t>{};
  std::error_code error;
  // Each level uses the same file name, so the output is read and removed before the next call.
  fs::remove(out, error);
  return bytes;
}

// With 65000 bytes in `out`, a piece of 1000 adds only its first 535.
void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& piece) {
  out.insert(out.end(), piece.begin(), std::min(piece.end(), piece.begin() + (kTypicalBytes - std::min(kTypicalBytes, out.size()))));
}

}  // namespace

std::vector<uint8_t> randomBytes(size_t count, uint32_t seed) {
  std::vector<uint8_t> out(count);
  // The + 1 keeps seed 0 off state 0, which shifts and xors could never leave; its first byte is
  // then 0x40.
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  for (uint8_t& byte : out) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return out;
}

std::vector<uint8_t> typicalAtariData(const fs::path& shared) {
  std::vector<uint8_t> out;
  append(out, fileBytes(shared / kSharedRomPath));
  for (const fs::path& screen : filesIn(shared / "oracle", {".screen"})) append(out, screenCodes(screen));
  std::vector<fs::path> programs = filesIn(shared / "oracle", {".abas", ".tbas"});
  for (const fs::path& program : filesIn(shared / "bench", {".abas"})) programs.push_back(program);
  for (const int level : {2, 0})
    for (const fs::path& program : programs) append(out, compiled(program, level));
  // This piece alone is as long as the cap, so it fills whatever room the others left.
  append(out, randomBytes(kTypicalBytes, 1));
  return out;
}

std::string thousandLineProgram() {
  static const char* const shapes[] = {
      "X=X+1:Y=Y*2-X/3",
      "IF X>10 AND Y<>5 THEN PRINT \"HELLO\";X:GOTO %d",
      "FOR I=1 TO 100 STEP 2:A(I)=SIN(I)+SQR(I):NEXT I",
      "PRINT \"SCORE: \";S:POKE 752,1:Q=PEEK(53279)",
      "A$=B$(1,5):N=LEN(A$)+ASC(C$):REM KEEP GOING",
      "ON N GOSUB %d,%d:IF NOT N THEN X=-X",
      "DATA 1,2,3,HELLO,6.5,-7",
      "READ R:S=S+R*1.5E2-INT(RND(0)*10)",
  };
  const int lines = 1000;
  std::string text = "1 DIM A(100),A$(20),B$(20),C$(20)\n";
  char buf[256];
  for (int i = 1; i < lines; ++i) {
    const int target = ((i * 7) % (lines - 1) + 1) * 3;
    const int target2 = ((i * 13) % (lines - 1) + 1) * 3;
    std::snprintf(buf, sizeof buf, shapes[i % 8], target, target2);
    text += std::to_string(i * 3) + " " + buf + "\n";
  }
  return text;
}

}  // namespace kvl::test
