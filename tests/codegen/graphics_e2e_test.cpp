// The graphics and sound statements compiled at every level and run: the
// screen memory, the sound registers and the OS places they leave are
// compared with what Turbo-BASIC XL 1.5 leaves (the pictures' checksums
// were taken from the interpreter running the same lines), and their
// errors and values with what the interpreters report. Where the OS's own
// screen handler decides what is left, the program runs in atari800 too.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "codegen/dialect_shape.h"
#include "codegen/screen_case.h"
#include "codegen/screen_memory_cases.h"
#include "helpers/basic_memory.h"
#include "helpers/basic_run.h"
#include "helpers/machine_memory.h"
#include "helpers/test_names.h"

namespace kvl::test {
namespace {

// A picture: the statements that draw it and the checksum of the screen
// memory they leave, the first `bytes` bytes from SAVMSC: the sum of every
// byte times (its offset MOD 13 + 1), and the count of bytes that are not 0.
struct PictureCase {
  std::string name;
  std::string source;
  unsigned bytes;
  uint64_t sum;
  unsigned filled;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

const std::string kBox =
    "10 GRAPHICS 7+16:COLOR 1:PLOT 10,10:DRAWTO 60,10:DRAWTO 60,40:DRAWTO 10,40:DRAWTO 10,10\n"
    "20 PLOT 30,20:DRAWTO 40,30:COLOR 2:PAINT 20,20\n";

const std::vector<PictureCase>& pictures() {
  static const std::vector<PictureCase> all = {
      {"PLOT and DRAWTO",
       "10 GRAPHICS 7+16:COLOR 1:PLOT 5,5:DRAWTO 150,5:DRAWTO 150,90:COLOR 3:DRAWTO 5,5\n", 3840,
       90609, 221},
      // Elements are worked out in the places the coordinates go to.
      {"PLOT and DRAWTO of elements",
       "10 DIM P(4):P(1)=5:P(2)=5:P(3)=150:P(4)=90:GRAPHICS 7+16:COLOR 1:PLOT P(1),P(2)\n"
       "20 DRAWTO P(3),P(2):DRAWTO P(3),P(4):COLOR 3:DRAWTO P(1),P(2)\n",
       3840, 90609, 221},
      {"CIRCLE with a radius of 0", "10 GRAPHICS 7+16:COLOR 1:CIRCLE 20,20,0\n", 3840, 1284, 6},
      {"CIRCLE x,y,r", "10 GRAPHICS 7+16:COLOR 2:CIRCLE 80,50,30\n", 3840, 66138, 150},
      {"CIRCLE x,y,r,r draws the same", "10 GRAPHICS 7+16:COLOR 2:CIRCLE 80,50,30,30\n", 3840,
       66138, 150},
      {"CIRCLE partly off the screen",
       "10 GRAPHICS 7+16:COLOR 3:CIRCLE 5,5,20,12:CIRCLE 150,90,30\n", 3840, 59127, 72},
      {"CIRCLE in GRAPHICS 8, wider and taller",
       "10 GRAPHICS 8+16:COLOR 1:CIRCLE 160,96,45:CIRCLE 40,30,20,50\n", 7680, 121311, 368},
      {"PAINT inside an outline", kBox, 3840, 443560, 434},
      {"PAINT on a wall, off the screen, below it and with COLOR 0",
       kBox + "30 COLOR 3:PAINT 10,10:PAINT 200,10:PAINT 20,96:COLOR 0:PAINT 100,50\n", 3840,
       443560, 434},
      {"PAINT both sides of a diagonal in GRAPHICS 5",
       "10 GRAPHICS 5+16:COLOR 1:PLOT 0,0:DRAWTO 79,47:COLOR 2:PAINT 40,5:COLOR 3:PAINT 5,40\n",
       960, 1415138, 960},
      {"PAINT a circle in GRAPHICS 8",
       "10 GRAPHICS 8+16:COLOR 1:CIRCLE 160,96,45:PAINT 160,96:CIRCLE 30,30,20\n"
       "20 TEXT 24,26,\"*\"\n",
       7680, 1465739, 977},
      {"TEXT off byte boundaries and cut at the right edge",
       "10 GRAPHICS 7+16:COLOR 2:TEXT 3,10,\"Ab\":TEXT 150,40,\"XYZ\":TEXT 20,90,\"Q\"\n", 3840,
       25870, 45},
      // A row of 256 or more, or a column past the row, is no error: that
      // PAINT or that character does nothing.
      {"PAINT and TEXT with a row past 255 or a column past the row",
       "10 GRAPHICS 24:COLOR 1:PLOT 60,5:DRAWTO 80,5:DRAWTO 80,20:DRAWTO 60,20:DRAWTO 60,5\n"
       "20 PAINT 70,266:PAINT 326,10:TEXT 8,266,\"A\":TEXT 330,8,\"B\":TEXT 316,30,\"CD\"\n",
       7680, 16950, 42},
  };
  return all;
}

// PAINT from 0,0 on the empty screen of a mode with a text window: the
// full screen's rows filled, the window's memory after them untouched.
struct WindowModeFill {
  int mode;
  unsigned bytes;  // the full screen's bytes and the window's 160
  uint64_t sum;
  unsigned filled;
};

// With a text window the screen memory still holds every row of the full
// screen, and PAINT and TEXT work on all of them; the window's own memory
// (the 160 bytes after them) stays as it was.
std::vector<PictureCase> textWindowPictures() {
  std::vector<PictureCase> cases = {
      {"PAINT round a line's end through the rows a text window hides",
       "10 GRAPHICS 7:COLOR 1:PLOT 80,0:DRAWTO 80,79:COLOR 2:PAINT 10,10\n", 4000, 4530168, 3840},
      {"PAINT from a row the text window hides",
       "10 GRAPHICS 7:COLOR 1:PLOT 80,0:DRAWTO 80,79:COLOR 2:PAINT 30,85\n", 4000, 4530168, 3840},
      {"PAINT of a box across the hidden rows of GRAPHICS 8",
       "10 GRAPHICS 8:COLOR 1:PLOT 100,150:DRAWTO 200,150:DRAWTO 200,170:DRAWTO 100,170\n"
       "20 DRAWTO 100,150:PAINT 150,160\n",
       7840, 469161, 294},
      {"TEXT over the rows a text window hides, cut at the last",
       "10 GRAPHICS 7:COLOR 1:TEXT 10,76,\"AB\":TEXT 50,85,\"C\":TEXT 90,90,\"D\"\n", 4000, 16906,
       49},
      {"TEXT over the rows the window of GRAPHICS 1 hides",
       "10 GRAPHICS 1:COLOR 65:TEXT 0,18,\"I\":TEXT 10,22,\"J\"\n", 640, 3498, 16},
      {"PAINT from a row the window of GRAPHICS 2 hides", "10 GRAPHICS 2:COLOR 66:PAINT 5,11\n",
       400, 56406, 240},
  };
  static const WindowModeFill fills[] = {
      {1, 640, 218010, 480},    {2, 400, 107835, 240},     {3, 400, 141015, 240},
      {4, 640, 855270, 480},    {5, 1120, 570265, 960},    {6, 2080, 3422610, 1920},
      {7, 4000, 2283100, 3840}, {8, 7840, 13704975, 7680}, {12, 1120, 436085, 960},
      {13, 640, 218010, 480},   {14, 4000, 6849300, 3840}, {15, 7840, 4568325, 7680},
  };
  for (const WindowModeFill& f : fills) {
    const std::string mode = std::to_string(f.mode);
    cases.push_back({"PAINT fills every row of GRAPHICS " + mode,
                     "10 GRAPHICS " + mode + ":COLOR 1:PAINT 0,0\n", f.bytes, f.sum, f.filled});
  }
  return cases;
}

// The weighted sum and the count of bytes that are not 0 of the `bytes`
// bytes of memory from SAVMSC on, the checksum of a picture.
std::pair<uint64_t, unsigned> screenChecksum(const std::vector<uint8_t>& memory, unsigned bytes) {
  const unsigned screen = memory[88] | memory[89] << 8;
  uint64_t sum = 0;
  unsigned filled = 0;
  for (unsigned i = 0; i < bytes; ++i) {
    const uint8_t byte = memory[(screen + i) & 0xFFFF];
    sum += byte * (i % 13 + 1);
    filled += byte != 0;
  }
  return {sum, filled};
}

class Pictures : public ::testing::TestWithParam<PictureCase> {};

// The picture's checksum in the memory a run left.
void expectPicture(const PictureCase& c, const std::vector<uint8_t>& memory) {
  const auto [sum, filled] = screenChecksum(memory, c.bytes);
  EXPECT_EQ(sum, c.sum);
  EXPECT_EQ(filled, c.filled);
}

TEST_P(Pictures, LeaveTheInterpretersScreenMemory) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const PictureCase& c = GetParam();
  for (const char* level : {"-O0", "-O2"}) {
    SCOPED_TRACE(level);
    const BasicMemoryRun run = runBasicForMemory(c.source, "prog.tbas", {level});
    ASSERT_TRUE(run.finished) << run.err;
    expectPicture(c, run.memory);
  }
}

// Compiles the program as `file` (Turbo-BASIC XL unless it says otherwise)
// at -O0 and -O2, runs it in atari800 and hands the memory each run leaves
// to `check`.
void checkOnTheMachine(const std::string& source,
                       const std::function<void(const std::vector<uint8_t>&)>& check,
                       const char* file = "prog.tbas") {
  for (const char* level : {"-O0", "-O2"}) {
    SCOPED_TRACE(level);
    const MachineMemoryRun run = runOnMachineForMemory(source, file, {level});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.finished) << run.err;
    ASSERT_EQ(run.memory.size(), 0x10000u);
    check(run.memory);
  }
}

// The same on the machine, where the OS's own screen handler draws the
// outlines and lays out the screen memory and the window.
class PicturesOnTheMachine : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PicturesOnTheMachine, LeaveTheInterpretersScreenMemory) {
  KVL_SKIP_WITHOUT_MACHINE();
  const PictureCase& c = GetParam();
  checkOnTheMachine(c.source,
                    [&](const std::vector<uint8_t>& memory) { expectPicture(c, memory); });
}

INSTANTIATE_TEST_SUITE_P(Graphics, Pictures, ::testing::ValuesIn(pictures()),
                         NameOfCase());
INSTANTIATE_TEST_SUITE_P(TextWindows, Pictures, ::testing::ValuesIn(textWindowPictures()),
                         NameOfCase());
INSTANTIATE_TEST_SUITE_P(TextWindows, PicturesOnTheMachine,
                         ::testing::ValuesIn(textWindowPictures()), NameOfCase());

// Bytes the statements leave in memory: the sound registers, the colour
// shadows, the cursor.
struct RegisterCase {
  const char* name;
  const char* source;
  std::vector<std::pair<unsigned, unsigned>> bytes;  // address, value
};

void PrintTo(const RegisterCase& c, std::ostream* os) { *os << c.name; }

const std::vector<RegisterCase>& registerCases() {
  static const std::vector<RegisterCase> all = {
      // Pair 1 is voices 3 and 4; the low voice's control stays.
      {"DSOUND of pair 1", "10 POKE 53765,77:DSOUND 1,1000,10,8\n",
       {{0xD204, 0xE8}, {0xD206, 0x03}, {0xD207, 0xA8}, {0xD205, 77}, {0xD208, 0x78},
        {0xD20F, 3}}},
      {"SOUND after DSOUND", "10 DSOUND 0,1000,10,8:SOUND 2,100,12,15\n",
       {{0xD204, 100}, {0xD205, 0xCF}, {0xD208, 0}, {0xD20F, 3}}},
      {"SOUND alone silences every voice", "10 SOUND 1,9,9,9:DSOUND 1,300,8,8:SOUND\n",
       {{0xD202, 0}, {0xD203, 0}, {0xD204, 0}, {0xD206, 0}, {0xD207, 0}}},
      {"SETCOLOR of the background", "10 SETCOLOR 4,1,2:SETCOLOR 0,17,3\n",
       {{0x2C8, 0x12}, {0x2C4, 0x13}}},
      {"SOUND of elements and functions",
       "10 DIM V(3):V(1)=1:V(2)=10:POKE 1536,123\n"
       "20 SOUND V(1),PEEK(1536),V(2),LEN(\"ABCDE\")\n",
       {{0xD202, 123}, {0xD203, 0xA5}}},
      {"POSITION of a PEEK and an element",
       "10 DIM V(2):V(2)=7:POKE 1536,44:GRAPHICS 8+16:POSITION PEEK(1536)*7,V(2)\n",
       {{0x55, 308 & 255}, {0x56, 1}, {0x54, 7}}},
      {"POSITION sets both bytes of the column",
       "10 GRAPHICS 8+16:POSITION 300,150\n", {{0x55, 300 & 255}, {0x56, 1}, {0x54, 150}}},
  };
  return all;
}

// The case's bytes in the memory a run left.
void expectBytes(const RegisterCase& c, const std::vector<uint8_t>& memory) {
  for (const auto& [address, value] : c.bytes)
    EXPECT_EQ(memory[address], value) << std::hex << address;
}

class Registers : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(Registers, HoldWhatTheStatementsWrote) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const RegisterCase& c = GetParam();
  for (const char* level : {"-O0", "-O2"}) {
    SCOPED_TRACE(level);
    const BasicMemoryRun run = runBasicForMemory(c.source, "prog.tbas", {level});
    ASSERT_TRUE(run.finished) << run.err;
    expectBytes(c, run.memory);
  }
}

INSTANTIATE_TEST_SUITE_P(Sound, Registers, ::testing::ValuesIn(registerCases()),
                         NameOfCase());

// The compilations each dialect's sound and range cases run under.
const std::vector<std::vector<std::string>> kLevelsAndInt = {
    {"-O0"}, {"-O2"}, {"--int", "-O0"}, {"--int"}};

// The dialect and the options of one run, for its trace.
std::string runName(bool turbo, const std::vector<std::string>& options) {
  std::string name = turbo ? "Turbo-BASIC XL" : "Atari BASIC";
  for (const std::string& option : options) name += " " + option;
  return name;
}

// What SOUND and DSOUND leave in POKEY in each dialect: Atari BASIC (as
// Altirra BASIC) adds the volume to the distortion times 16, in one byte,
// where Turbo-BASIC XL ORs them; a voice or pair of 256 or more is error 3
// before anything is written.
struct SoundRegisterCase {
  const char* name;
  const char* source;
  std::vector<std::pair<unsigned, unsigned>> bytes;  // Atari BASIC's; none: Turbo-BASIC XL only
  std::vector<std::pair<unsigned, unsigned>> turboBytes;
};

void PrintTo(const SoundRegisterCase& c, std::ostream* os) { *os << c.name; }

const std::vector<SoundRegisterCase>& soundRegisterCases() {
  static const std::vector<SoundRegisterCase> all = {
      {"SOUND's control byte",
       "10 SOUND 0,70,3,20:D=15:L=255:SOUND 1,71,D,L:SOUND 2,72,17,1:SOUND 3,73,10,8\n",
       {{0xD200, 70}, {0xD201, 68}, {0xD203, 239}, {0xD205, 17}, {0xD207, 0xA8}},
       {{0xD200, 70}, {0xD201, 52}, {0xD203, 255}, {0xD205, 17}, {0xD207, 0xA8}}},
      {"a voice of 256 or more leaves POKEY as it was",
       "10 SOUND 0,10,2,2:SOUND 1,20,4,4:POKE 53768,120:POKE 53775,7\n"
       "20 TRAP 30:SOUND 256,99,12,12\n30 V=257:TRAP 40:SOUND V,98,12,12\n"
       "40 TRAP 50:SOUND V+2,97,12,12\n50 END\n",
       {{0xD200, 10}, {0xD201, 34}, {0xD202, 20}, {0xD203, 68}, {0xD206, 0}, {0xD207, 0},
        {0xD208, 120}, {0xD20F, 7}},
       {{0xD200, 10}, {0xD201, 34}, {0xD202, 20}, {0xD203, 68}, {0xD206, 0}, {0xD207, 0},
        {0xD208, 120}, {0xD20F, 7}}},
      {"a pair of 256 or more leaves POKEY as it was",
       "10 SOUND 0,10,2,2:TRAP 20:DSOUND 256,1000,10,8\n20 V=257:TRAP 30:DSOUND V,1000,10,8\n"
       "30 END\n",
       {},
       {{0xD200, 10}, {0xD201, 34}, {0xD202, 0}, {0xD203, 0}, {0xD206, 0}, {0xD207, 0},
        {0xD208, 0}}},
  };
  return all;
}

class SoundRegisters : public ::testing::TestWithParam<SoundRegisterCase> {};

TEST_P(SoundRegisters, HoldWhatEachInterpreterWrites) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const SoundRegisterCase& c = GetParam();
  for (const bool turbo : {false, true}) {
    if (!turbo && c.bytes.empty()) continue;
    for (const std::vector<std::string>& options : kLevelsAndInt) {
      SCOPED_TRACE(runName(turbo, options));
      const BasicMemoryRun run =
          runBasicForMemory(c.source, turbo ? "prog.tbas" : "prog.abas", options);
      ASSERT_TRUE(run.finished) << run.err;
      for (const auto& [address, value] : turbo ? c.turboBytes : c.bytes)
        EXPECT_EQ(run.memory[address], value) << std::hex << address;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundRegisters, ::testing::ValuesIn(soundRegisterCases()),
                         NameOfCase());

// A voice, pair, register or port of 256 or more, after SETCOLOR 0,1,2
// and SETCOLOR 4,0,0, under a TRAP to a line that shows the error and
// the two colour shadows. Both interpreters say 3 for SOUND's voice;
// Turbo-BASIC XL also for DSOUND's pair, SETCOLOR's register and the
// port of STICK, STRIG, PADDLE and PTRIG, and leaves the colours as they
// were, where Atari BASIC takes their low byte. The screens are those of
// Altirra BASIC and Turbo-BASIC XL.
struct RangeCase {
  const char* name;
  const char* statement;
  const char* screen;  // Atari BASIC's; none: Turbo-BASIC XL only
  const char* turboScreen;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

const char* const kRangeError = "3 18 0\nDONE\n";

const std::vector<RangeCase>& rangeCases() {
  static const std::vector<RangeCase> all = {
      {"SOUND to voice 256", "SOUND 256,100,10,8", kRangeError, kRangeError},
      {"SOUND to voice 257 in a variable", "V=257:SOUND V,100,10,8", kRangeError, kRangeError},
      {"SOUND to voice 259 worked out", "V=250:SOUND V+9,100,10,8", kRangeError, kRangeError},
      {"SETCOLOR of register 256", "SETCOLOR 256,3,4", "OK\n0 52 0\nDONE\n", kRangeError},
      {"SETCOLOR of register 260 in a variable", "R=260:SETCOLOR R,1,2", "OK\n0 18 18\nDONE\n",
       kRangeError},
      {"STICK of 256", "? STICK(256)=STICK(0)", "1\nOK\n0 18 0\nDONE\n", kRangeError},
      {"STRIG of 257 in a variable", "V=257:? STRIG(V)=STRIG(1)", "1\nOK\n0 18 0\nDONE\n",
       kRangeError},
      {"PADDLE of 263", "? PADDLE(263)=PADDLE(7)", "1\nOK\n0 18 0\nDONE\n", kRangeError},
      {"PTRIG of 256 in a variable", "V=256:? PTRIG(V)=PTRIG(0)", "1\nOK\n0 18 0\nDONE\n",
       kRangeError},
      {"DSOUND to pair 256", "DSOUND 256,1000,10,8", nullptr, kRangeError},
      {"DSOUND to pair 257 in a variable", "V=257:DSOUND V,1000,10,8", nullptr, kRangeError},
  };
  return all;
}

class Ranges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(Ranges, Past255AreTheInterpretersErrors) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const RangeCase& c = GetParam();
  const std::string source = std::string("10 SETCOLOR 0,1,2:SETCOLOR 4,0,0:TRAP 30\n20 ") +
                             c.statement +
                             ":? \"OK\"\n30 ? PEEK(195);\" \";PEEK(708);\" \";PEEK(712):? \"DONE\"\n";
  for (const bool turbo : {false, true}) {
    if (!turbo && !c.screen) continue;
    for (const std::vector<std::string>& options : kLevelsAndInt) {
      SCOPED_TRACE(runName(turbo, options));
      const BasicRun run = runBasic(source, turbo ? "prog.tbas" : "prog.abas", options);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(withoutMargin(run.screen), turbo ? c.turboScreen : c.screen) << run.err;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SoundAndPorts, Ranges, ::testing::ValuesIn(rangeCases()), NameOfCase());

// The cursor and window places CLS and CLS #n leave, as Turbo-BASIC XL
// leaves them: CLS is CLS #0, the cursor of the graphics screen at 0,0 and
// the window cleared, or in a mode without one the editor's GRAPHICS 0.
const unsigned kCursorPlaces[] = {
    0x52,                 // LMARGN
    0x54,  0x55,  0x56,   // ROWCRS, COLCRS
    0x5A,  0x5B,  0x5C,   // OLDROW, OLDCOL
    0x290, 0x291, 0x292,  // TXTROW, TXTCOL
    0x2BF, 0x57,          // BOTSCR, DINDEX
};

std::vector<std::pair<unsigned, unsigned>> cursorPlaces(std::vector<unsigned> values) {
  std::vector<std::pair<unsigned, unsigned>> bytes;
  for (size_t i = 0; i < values.size(); ++i) bytes.emplace_back(kCursorPlaces[i], values[i]);
  return bytes;
}

const std::vector<RegisterCase>& clsCases() {
  static const std::vector<RegisterCase> all = {
      {"CLS in GRAPHICS 0 with a margin", "10 GRAPHICS 0:POKE 82,5:POSITION 7,7:? \"X\";:CLS\n",
       cursorPlaces({5, 0, 5, 0, 7, 7, 0, 0, 0, 0, 24, 0})},
      {"CLS in GRAPHICS 3 with a window", "10 GRAPHICS 3:COLOR 1:PLOT 10,5:CLS\n",
       cursorPlaces({2, 0, 0, 0, 5, 10, 0, 0, 2, 0, 4, 3})},
      {"CLS after printing in the window of GRAPHICS 3",
       "10 GRAPHICS 3:COLOR 1:PLOT 10,5:? \"AB\";:CLS\n",
       cursorPlaces({2, 0, 0, 0, 5, 10, 0, 0, 2, 0, 4, 3})},
      {"CLS after a PLOT past column 255 in GRAPHICS 8",
       "10 GRAPHICS 8:COLOR 1:PLOT 300,150:? \"AB\";:CLS\n",
       cursorPlaces({2, 0, 0, 0, 150, 44, 1, 0, 2, 0, 4, 8})},
      {"CLS #0 after a PLOT past column 255 in GRAPHICS 8",
       "10 GRAPHICS 8:COLOR 1:PLOT 300,150:? \"AB\";:CLS #0\n",
       cursorPlaces({2, 0, 0, 0, 150, 44, 1, 0, 2, 0, 4, 8})},
      {"CLS in GRAPHICS 2 with a window", "10 GRAPHICS 2:POSITION 7,7:? #6;\"X\";:? \"AB\";:CLS\n",
       cursorPlaces({2, 0, 0, 0, 7, 7, 0, 0, 2, 0, 4, 2})},
      {"CLS in GRAPHICS 3 without a window", "10 GRAPHICS 3+16:COLOR 1:PLOT 10,5:CLS\n",
       cursorPlaces({2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 24, 0})},
      {"CLS #6 in GRAPHICS 3 with a window", "10 GRAPHICS 3:COLOR 1:PLOT 10,5:CLS #6\n",
       cursorPlaces({2, 0, 0, 0, 5, 10, 0, 0, 2, 0, 4, 3})},
      {"CLS #6 in GRAPHICS 3 without a window", "10 GRAPHICS 3+16:COLOR 1:PLOT 10,5:CLS #6\n",
       cursorPlaces({2, 0, 0, 0, 5, 10, 0, 0, 0, 0, 24, 3})},
  };
  return all;
}

// A row of 256 or more, after POSITION 5,6 in GRAPHICS 7+16 with the point
// of PLOT 0,0 on the screen, under a TRAP: the error comes before the OS
// sees the row, so nothing else is drawn and the row stays 6. Atari BASIC
// (Altirra BASIC) says 7 from 32768 on and leaves the column at 5; Turbo-
// BASIC XL says 3 and has put the column down first.
struct RowCase {
  const char* name;
  const char* statements;
  unsigned error;        // Atari BASIC's
  unsigned turboError;   // Turbo-BASIC XL's
  unsigned turboColumn;  // COLCRS in Turbo-BASIC XL afterwards
  bool turboOnly = false;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

const std::vector<RowCase>& rowCases() {
  static const std::vector<RowCase> all = {
      {"PLOT to row 256", "PLOT 5,256", 3, 3, 5},
      {"DRAWTO to row 300", "DRAWTO 10,300", 3, 3, 10},
      {"POSITION to row 257 fails before its PUT", "POSITION 3,257:PUT #6,1", 3, 3, 3},
      {"LOCATE at row 300", "LOCATE 1,300,V", 3, 3, 1},
      {"PLOT off the screen in both ways", "PLOT 500,256", 3, 3, 500},
      {"a row that rounds to 256", "PLOT 9,255.6", 3, 3, 9},
      {"a row in a variable", "Y=256:PLOT 9,Y", 3, 3, 9},
      {"a row worked out", "Y=250:DRAWTO 9,Y*2", 3, 3, 9},
      {"a row of 32768", "DRAWTO 9,32768", 7, 3, 9},
      {"a row of 65535", "LOCATE 9,65535,V", 7, 3, 9},
      {"FILLTO to row 300", "FILLTO 10,300", 0, 3, 10, true},
  };
  return all;
}

// On the machine, where the OS's own screen handler clears and keeps
// OLDROW and OLDCOL (the simulator's S: keeps neither).
class RegistersOnTheMachine : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(RegistersOnTheMachine, HoldWhatTheInterpreterLeaves) {
  KVL_SKIP_WITHOUT_MACHINE();
  const RegisterCase& c = GetParam();
  checkOnTheMachine(c.source, [&](const std::vector<uint8_t>& memory) { expectBytes(c, memory); });
}

INSTANTIATE_TEST_SUITE_P(Cls, RegistersOnTheMachine, ::testing::ValuesIn(clsCases()), NameOfCase());

class Rows : public ::testing::TestWithParam<RowCase> {};

TEST_P(Rows, Past255AreAnErrorAndDrawNothing) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const RowCase& c = GetParam();
  const std::string source =
      std::string("10 GRAPHICS 7+16:COLOR 1:PLOT 0,0:POSITION 5,6:TRAP 30\n20 ") + c.statements +
      "\n30 POKE 1536,PEEK(195):POKE 1537,PEEK(84):POKE 1538,PEEK(85):POKE 1539,PEEK(86)\n";
  for (const bool turbo : {false, true}) {
    if (c.turboOnly && !turbo) continue;
    for (const char* level : {"-O0", "-O2"}) {
      SCOPED_TRACE(std::string(turbo ? "Turbo-BASIC XL " : "Atari BASIC ") + level);
      const BasicMemoryRun run =
          runBasicForMemory(source, turbo ? "prog.tbas" : "prog.abas", {level});
      ASSERT_TRUE(run.finished) << run.err;
      EXPECT_EQ(run.memory[1536], turbo ? c.turboError : c.error);
      EXPECT_EQ(run.memory[1537], 6u);
      EXPECT_EQ(run.memory[1538] | run.memory[1539] << 8, turbo ? c.turboColumn : 5u);
      // The point of PLOT 0,0 alone: 1 times $40.
      EXPECT_EQ(screenChecksum(run.memory, 3840), (std::pair<uint64_t, unsigned>{0x40, 1}));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Graphics, Rows, ::testing::ValuesIn(rowCases()), NameOfCase());

// Rows past 255 where the OS's own line drawing shows what the low byte of
// the row would do: DRAWTO 500,44 from the middle of GRAPHICS 7 and FILLTO
// 500,44 run on across the rows and into the text window. On the machine
// the error comes first there too, and the memory from SAVMSC to RAMTOP
// holds the first point alone, as the interpreters leave it.
struct MachineRowCase {
  const char* name;
  const char* source;
  bool turboOnly;
  uint64_t sum;
  unsigned filled;
};

void PrintTo(const MachineRowCase& c, std::ostream* os) { *os << c.name; }

class RowsOnTheMachine : public ::testing::TestWithParam<MachineRowCase> {};

TEST_P(RowsOnTheMachine, StopBeforeTheOsDraws) {
  KVL_SKIP_WITHOUT_MACHINE();
  const MachineRowCase& c = GetParam();
  for (const bool turbo : {false, true}) {
    if (c.turboOnly && !turbo) continue;
    SCOPED_TRACE(turbo ? "Turbo-BASIC XL" : "Atari BASIC");
    checkOnTheMachine(
        c.source,
        [&](const std::vector<uint8_t>& memory) {
          EXPECT_EQ(memory[1536], 3u);
          const unsigned screenBytes = memory[106] * 256u - (memory[88] | memory[89] << 8);
          EXPECT_EQ(screenBytes, 4000u);
          EXPECT_EQ(screenChecksum(memory, screenBytes),
                    (std::pair<uint64_t, unsigned>{c.sum, c.filled}));
        },
        turbo ? "prog.tbas" : "prog.abas");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Graphics, RowsOnTheMachine,
    ::testing::Values(
        MachineRowCase{"DRAWTO past the bottom and the right edge",
                       "10 GRAPHICS 7:COLOR 1:TRAP 20:PLOT 100,70:DRAWTO 500,300\n"
                       "20 POKE 1536,PEEK(195)\n",
                       false, 320, 1},
        MachineRowCase{"FILLTO past the bottom and the right edge",
                       "10 GRAPHICS 7:COLOR 1:FCOLOR 2:TRAP 20:PLOT 10,10:FILLTO 500,300\n"
                       "20 POKE 1536,PEEK(195)\n",
                       true, 52, 1}),
    NameOfCase());

// Errors and values the graphics words report.
class GraphicsScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(GraphicsScreens, ShowWhatTheInterpreterShows) { expectScreenAtEveryLevel(GetParam()); }

// SETCOLOR with a luminance past 15: Atari BASIC adds it to the hue times
// 16 (in one byte), Turbo-BASIC XL ORs in its low four bits; a colour-
// cycling loop runs the luminance on past 15.
INSTANTIATE_TEST_SUITE_P(
    Setcolor, GraphicsScreens,
    ::testing::ValuesIn(dialectScreenCases({
        {"SETCOLOR with a luminance past 15",
         "10 SETCOLOR 2,15,17:A=PEEK(710):FOR L=0 TO 40:SETCOLOR 0,3,L:NEXT L:B=PEEK(708)\n"
         "20 H=2:L=300:SETCOLOR 3,H,L:C=PEEK(711):SETCOLOR 1,1,17:D=PEEK(709)\n"
         "30 SETCOLOR 4,2,17:E=PEEK(712):SETCOLOR 1,0,255:F=PEEK(709)\n"
         "40 SETCOLOR 1,1,65535:G=PEEK(709):SETCOLOR 3,1000,1000:I=PEEK(711)\n"
         "50 ? A;\" \";B;\" \";C;\" \";D;\" \";E;\" \";F;\" \";G;\" \";I\n",
         "1 88 76 33 49 255 15 104\n", {}, true, false, "241 56 44 17 33 15 31 136\n"},
    })),
    screenCaseName);

// ERR(L) prints the error a statement of line L raised.
const char* const kErr = "900 ? PEEK(195);\" \";:RETURN\n";

INSTANTIATE_TEST_SUITE_P(
    Graphics, GraphicsScreens,
    ::testing::Values(
        ScreenCase{"text windows and their absence",
                   "10 GRAPHICS 8+16:A=PEEK(703):GRAPHICS 7:B=PEEK(703):GRAPHICS 0:? A;\" \";B\n",
                   "24 4\n", "prog.abas"},
        // DINDEX times 100 plus BOTSCR after GRAPHICS M and GRAPHICS M+16.
        ScreenCase{"every mode with and without a text window",
                   "10 DIM A(31):FOR M=0 TO 15:GRAPHICS M:A(M)=PEEK(87)*100+PEEK(703)\n"
                   "20 GRAPHICS M+16:A(M+16)=PEEK(87)*100+PEEK(703):NEXT M:GRAPHICS 0\n"
                   "30 FOR M=0 TO 31:? A(M);\" \";:IF M MOD 8=7 THEN ?\n40 NEXT M\n",
                   "24 104 204 304 404 504 604 704\n804 924 1024 1124 1204 1304 1404 1504\n\n"
                   "24 124 224 324 424 524 624 724\n824 924 1024 1124 1224 1324 1424 1524\n",
                   "prog.tbas"},
        ScreenCase{"GRAPHICS 32 keeps the screen memory",
                   "10 GRAPHICS 5+16:COLOR 2:PLOT 3,3:GRAPHICS 5+16+32:LOCATE 3,3,A\n"
                   "20 GRAPHICS 5+16:LOCATE 3,3,B:GRAPHICS 0:? A;\" \";B\n",
                   "2 0\n", "prog.abas"},
        ScreenCase{"errors of the ranges",
                   std::string("10 GRAPHICS 8+16:TRAP 15:PLOT 400,10\n"
                               "15 E=PEEK(195):GRAPHICS 0:? E;\" \";\n"
                               "20 TRAP 30:SOUND 4,1,1,1\n"
                               "30 GOSUB 900:TRAP 40:A=STICK(4)\n"
                               "40 GOSUB 900:TRAP 50:SETCOLOR 5,1,1\n"
                               "50 GOSUB 900:TRAP 60:A=PTRIG(8)\n"
                               "60 GOSUB 900:TRAP 70:DSOUND 2,1,1,1\n"
                               "70 GOSUB 900:TRAP 80:CIRCLE 50,50,256\n"
                               "80 GOSUB 900:TRAP 90:CIRCLE 50,50,5,256\n"
                               "90 GOSUB 900:? :? \"DONE\":END\n") +
                       kErr,
                   "141 3 3 3 3 3 3 3\nDONE\n", "prog.tbas"},
        // Eighty columns to keep below the top row, three bytes each, and
        // about 150 bytes left between the heap and MEMTOP.
        ScreenCase{"PAINT out of memory",
                   "10 GRAPHICS 7+16:COLOR 1:FOR X=0 TO 158 STEP 2:PLOT X,1:DRAWTO X,95:NEXT X\n"
                   "20 F=FRE(0):DIM X$(F-150):COLOR 2:TRAP 40:PAINT 1,0:E=0:GOTO 50\n"
                   "40 E=PEEK(195)\n50 GRAPHICS 0:? E;\" \";F>1000\n",
                   "2 1\n", "prog.tbas"},
        ScreenCase{"the game ports read their shadows",
                   "10 POKE 631,77:POKE 638,1:POKE 634,5:POKE 647,0\n"
                   "20 ? PADDLE(7);\" \";PTRIG(2);\" \";STICK(2);\" \";STRIG(3)\n",
                   "77 1 5 0\n", "prog.abas"},
        ScreenCase{"PLOT after an XIO took the channel's rights, then LOCATE",
                   "10 GRAPHICS 5+16:COLOR 1:XIO 17,#6,0,0,\"S:\":PLOT 3,3:A=PEEK(DPEEK(88)+60)\n"
                   "20 TRAP 30:LOCATE 3,3,V:V=-1\n"
                   "30 GRAPHICS 0:? A;\" \";PEEK(195)\n",
                   "1 131\n", "prog.tbas"},
        ScreenCase{"CLS #6 clears a graphics screen",
                   "10 GRAPHICS 5+16:COLOR 2:PLOT 10,10:CLS #6:LOCATE 10,10,W\n"
                   "20 X=PEEK(84)+PEEK(85):GRAPHICS 0:? W;\" \";X\n",
                   "0 21\n", "prog.tbas"},
        // The OS's screen handler keeps the last point drawn or the start of
        // a line end as the start of DRAWTO; reading does not move it.
        ScreenCase{"LOCATE leaves where DRAWTO starts, a line end sets it",
                   "10 GRAPHICS 3+16:COLOR 1:PLOT 0,0:LOCATE 10,10,A:R1=PEEK(90):C1=PEEK(91):DRAWTO 5,0\n"
                   "20 POSITION 4,4:PRINT #6;\"\":R2=PEEK(90):C2=PEEK(91):S=PEEK(88)+256*PEEK(89)\n"
                   "30 B=PEEK(S)*1000+PEEK(S+1):GRAPHICS 0:? R1;\" \";C1;\" \";R2;\" \";C2;\" \";B\n",
                   "0 0 4 4 85080\n", "prog.abas"},
        ScreenCase{"LOCATE leaves where DRAWTO starts, a line end sets it (Turbo-BASIC XL)",
                   "10 GRAPHICS 3+16:COLOR 1:PLOT 0,0:LOCATE 10,10,A:R1=PEEK(90):C1=PEEK(91):DRAWTO 5,0\n"
                   "20 POSITION 4,4:PRINT #6;\"\":R2=PEEK(90):C2=PEEK(91):S=PEEK(88)+256*PEEK(89)\n"
                   "30 B=PEEK(S)*1000+PEEK(S+1):GRAPHICS 0:? R1;\" \";C1;\" \";R2;\" \";C2;\" \";B\n",
                   "0 0 4 4 85080\n", "prog.tbas"},
        // The point PUT after CLS lands at 0,0; the PLOT before it stays.
        ScreenCase{"CLS with a text window homes the graphics cursor",
                   "10 GRAPHICS 3:COLOR 1:PLOT 10,5:CLS:PUT #6,2:A=DPEEK(88)\n"
                   "20 B=PEEK(A)*1000+PEEK(A+52):C=PEEK(84)*1000+DPEEK(85)\n"
                   "30 D=PEEK(90)*1000+DPEEK(91):GRAPHICS 0:? B;\" \";C;\" \";D\n",
                   "128004 1 0\n", "prog.tbas"},
        ScreenCase{"a circle leaves the cursor at 0,0",
                   "10 GRAPHICS 5+16:COLOR 1:PLOT 20,20:CIRCLE 40,20,10\n"
                   "20 A=PEEK(84)+PEEK(85)+PEEK(86):GRAPHICS 0:? A\n",
                   "0\n", "prog.tbas"},
        ScreenCase{"TEXT at x = 0 and x = 3 gives the same letters",
                   "10 DIM S(2):GRAPHICS 8+16:COLOR 1:TEXT 0,0,\"AB\":TEXT 3,8,\"AB\":A=DPEEK(88)\n"
                   "20 FOR R=0 TO 7:S(0)=S(0)+PEEK(A+R*40)*256+PEEK(A+R*40+1)\n"
                   "30 S(1)=S(1)+PEEK(A+R*40+320)*2048+PEEK(A+R*40+321)*8+INT(PEEK(A+R*40+322)/32)\n"
                   "40 NEXT R:GRAPHICS 0:? S(0);\" \";S(1)\n",
                   "132774 132774\n", "prog.tbas"},
        ScreenCase{"TEXT in GRAPHICS 0 writes the character COLOR names",
                   "10 GRAPHICS 0:COLOR 42:TEXT 1,1,\"I\":A=DPEEK(88)+120\n"
                   "20 B=PEEK(A+41):C=PEEK(A+44):GRAPHICS 0:? B;\" \";C\n",
                   "0 10\n", "prog.tbas"}),
    screenCaseName);

// A GRAPHICS whose screen would land on the program's memory.
INSTANTIATE_TEST_SUITE_P(ScreenMemory, GraphicsScreens, ::testing::ValuesIn(screenMemoryCases()),
                         screenCaseName);

// The texts of the program lie where GRAPHICS 8 goes at -O1 and -O2 (at
// -O0 the whole runtime leaves them no room below the screen).
TEST(ScreenMemory, TextsWhereGraphics8GoesMakeItError147) {
  if (sharedRom().empty()) GTEST_SKIP() << kNoRomMessage;
  const std::string source = textsWhereGraphics8Goes();
  for (const char* level : {"-O1", "-O2"}) {
    for (bool basicScreen : {false, true}) {
      SCOPED_TRACE(std::string(level) + (basicScreen ? " --basic-screen" : ""));
      std::vector<std::string> options = {level};
      if (basicScreen) options.push_back("--basic-screen");
      const BasicRun run = runBasic(source, "prog.abas", options);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(withoutMargin(run.screen), kTextsWhereGraphics8GoesScreen) << run.err;
    }
  }
}

}  // namespace
}  // namespace kvl::test
