// --scramble from the outside: assembler and BASIC programs scrambled with
// every effect and level, run by --sim from the scrambled segments, and a few
// in the real emulator: each shows what the plain program shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "asm/scrambler.h"
#include "asm/xex.h"
#include "helpers/basic_run.h"
#include "helpers/label_file.h"
#include "helpers/printing_program.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "support/options.h"
#include "support/text.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;
using test::RunResult;

const std::string kHello = test::printingProgram("SCRAMBLED HELLO");

const char* kBasic =
    "10 PRINT \"SCRAMBLED \";6*7\n20 PRINT \"A\";1,2.5;-3/4\n30 PRINT \"DONE\"\n";

const fs::path kRunXex = test::sharedEmulatorScript();

// The effects with both levels: level "2" for the odd ones, "1" for the rest.
std::vector<std::string> levelFor(int effect) {
  return {"--scramble-fx", kScrambleEffects[effect], "--scramble-level", effect % 2 ? "2" : "1"};
}

TEST(Scramble, AssemblerProgramRunsWithEveryEffectAndLevel) {
  const test::TempDir dir("kvl-scramble");
  test::writeFile(dir / "hello.asm", kHello);
  ASSERT_EQ(test::runKorvale({"hello.asm", "-o", "plain.xex"}, dir.path()).status, 0);
  const std::vector<uint8_t> plain = test::readBytes(dir / "plain.xex");
  for (const char* level : {"1", "2"})
    for (const char* effect : kScrambleEffects) {
      SCOPED_TRACE(std::string(level) + " " + effect);
      const RunResult r = test::runKorvale({"hello.asm", "--sim", "-v", "--scramble-fx", effect,
                                            "--scramble-level", level, "-o", "s.xex"},
                                           dir.path());
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, "SCRAMBLED HELLO\n");
      const std::vector<uint8_t> scrambled = test::readBytes(dir / "s.xex");
      EXPECT_NE(scrambled, plain);
      // The program's text is not in the file.
      const std::string file(scrambled.begin(), scrambled.end());
      EXPECT_EQ(file.find("SCRAMBLED"), std::string::npos);
      // The size line counts the plain program, the file is the scrambled one.
      EXPECT_TRUE(r.hasLine("wrote s.xex (" + std::to_string(scrambled.size()) +
                            " bytes, 1 segment(s), 47 bytes of program)"))
          << r.err;
      const std::regex report(std::string("scrambled 47 bytes \\(level ") + level + ", key \\$" +
                              (level[0] == '2' ? "[0-9A-F]{4}" : "A5") +
                              "\\), decoder at \\$0600 \\([0-9]+ bytes\\), file " +
                              std::to_string(scrambled.size() - plain.size()) + " bytes longer");
      bool reported = false;
      for (const std::string& line : r.errLines()) reported |= std::regex_match(line, report);
      EXPECT_TRUE(reported) << r.err;
    }
}

// The names of the files in the folder, sorted.
std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Scramble, KeysAreChecked) {
  const test::TempDir dir("kvl-scramble");
  test::writeFile(dir / "hello.asm", kHello);
  // A refused key writes nothing: neither the output the command names nor
  // the one it would make of the input's name (hello.xex), nor anything else.
  RunResult r = test::runKorvale({"hello.asm", "--scramble-key", "$100"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.hasLine("Korvale: error KVL200: --scramble-key for --scramble-level 1 is a byte from $01 to $FF"))
      << r.err;
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"hello.asm"});
  r = test::runKorvale({"hello.asm", "--scramble-level", "2", "--scramble-key", "0", "-o", "named.xex"},
                       dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.hasLine("Korvale: error KVL200: --scramble-key must not be 0 with --scramble-level 2"))
      << r.err;
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"hello.asm"});
  // A given key gives the same file each time.
  ASSERT_EQ(test::runKorvale({"hello.asm", "--scramble-level", "2", "--scramble-key", "$1234", "-o", "a.xex"}, dir.path()).status, 0);
  ASSERT_EQ(test::runKorvale({"hello.asm", "--scramble-level", "2", "--scramble-key", "$1234", "-o", "b.xex"}, dir.path()).status, 0);
  EXPECT_EQ(test::readBytes(dir / "a.xex"), test::readBytes(dir / "b.xex"));
}

TEST(Scramble, BasicProgramShowsTheSameScreenWithEveryEffect) {
  if (test::sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(test::kNoRomMessage);
  const test::BasicRun plain = test::runBasic(kBasic, "prog.abas");
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_NE(plain.screen.find("SCRAMBLED 42"), std::string::npos) << plain.screen;
  ASSERT_NE(plain.screen.find("DONE"), std::string::npos) << plain.screen;
  for (int effect = 0; effect < static_cast<int>(kScrambleEffects.size()); ++effect) {
    SCOPED_TRACE(kScrambleEffects[effect]);
    const test::BasicRun scrambled = test::runBasic(kBasic, "prog.abas", levelFor(effect));
    ASSERT_EQ(scrambled.status, 0) << scrambled.err;
    EXPECT_EQ(scrambled.screen, plain.screen);
  }
}

// The decoder's place from the -v line: its first address and its end.
std::pair<uint32_t, uint32_t> decoderPlace(const std::string& err) {
  const std::regex line(R"(decoder at \$([0-9A-F]{4}) \(([0-9]+) bytes\))");
  std::smatch m;
  if (!std::regex_search(err, m, line)) return {0, 0};
  const uint32_t first = static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
  return {first, first + static_cast<uint32_t>(std::stoul(m[2]))};
}

struct KeptCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<AddressRange> kept;
  std::string source;
};

// The decoder keeps out of the memory the program is told to keep free
// (page 6 reserved; page 6 embedded and a range right after the program),
// and out of every segment: the scrambled program shows what the plain one
// shows. Where no such place is left, nothing is written.
TEST(Scramble, TheDecoderKeepsOutOfReservedAndEmbeddedMemory) {
  if (test::sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(test::kNoRomMessage);
  const test::TempDir dir("kvl-scramble-kept");
  dir.write("page6.bin", std::string(256, '\x63'));
  const std::string pageSix = "10 PRINT PEEK(1536);\" \";PEEK(1537);\" \";PEEK(1791)\n";
  // The sum of $2000-$3FFF: the program, and the range after it.
  const std::string program =
      "10 S=0:FOR A=8192 TO 16383:S=S+PEEK(A):NEXT A\n"
      "20 PRINT PEEK(1536);\" \";PEEK(1791);\" \";S\n";

  // Where the heap begins, right after the program, with the options given.
  auto heapOf = [&](const std::string& source, const std::vector<std::string>& options) {
    std::vector<std::string> words = options;
    words.insert(words.end(), {"--lab", "prog.lab"});
    const test::BasicRun plain = test::runBasic(source, "prog.abas", words, dir.path());
    EXPECT_EQ(plain.status, 0) << plain.err;
    const std::optional<uint32_t> heap =
        test::labelInLabFile(test::readFile(dir / "prog.lab"), "kvl_heap");
    EXPECT_TRUE(heap);
    EXPECT_LT(heap.value_or(0xFFFF), 0x3000u);
    return static_cast<uint16_t>(heap.value_or(0));
  };
  const uint16_t afterProgram = heapOf(program, {"--embed", "page6.bin@$0600"});

  const std::vector<KeptCase> cases = {
      {"page 6 reserved", {"--reserve", "$0600-$06FF"}, {{0x0600, 0x06FF}}, pageSix},
      {"page 6 embedded, a range right after the program",
       {"--embed", "page6.bin@$0600", "--reserve", formatAddress(afterProgram) + "-$3FFF"},
       {{0x0600, 0x06FF}, {afterProgram, 0x3FFF}},
       program},
  };
  for (const KeptCase& c : cases) {
    SCOPED_TRACE(c.name);
    const test::BasicRun plain = test::runBasic(c.source, "prog.abas", c.options, dir.path());
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::string error;
    const std::optional<std::vector<Segment>> segments =
        parseXex(test::readBytes(dir / "prog.xex"), error);
    ASSERT_TRUE(segments) << error;

    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--scramble", "-v"});
    const test::BasicRun scrambled = test::runBasic(c.source, "prog.abas", options, dir.path());
    ASSERT_EQ(scrambled.status, 0) << scrambled.err;
    EXPECT_EQ(scrambled.screen, plain.screen);

    const auto [first, end] = decoderPlace(scrambled.err);
    ASSERT_LT(first, end) << scrambled.err;
    const std::string place = formatAddress(first) + "-" + formatAddress(end - 1);
    for (const AddressRange& range : c.kept)
      EXPECT_FALSE(first <= range.last && range.first < end) << place;
    for (const Segment& segment : *segments) {
      if (segment.address == 0x02E0 || segment.address == 0x02E2) continue;
      EXPECT_FALSE(first < segment.address + segment.bytes.size() && segment.address < end)
          << place << " over the segment at " << formatAddress(segment.address);
    }
  }

  // Page 6 and everything from the program's end up to $BC00 kept free.
  const uint16_t heap = heapOf(pageSix, {"--reserve", "$0600-$06FF"});
  const test::RunResult none = test::runKorvale(
      {"prog.abas", "--reserve", "$0600-$06FF", "--reserve", formatAddress(heap) + "-$BBFF",
       "--scramble", "-o", "none.xex"},
      dir.path());
  EXPECT_EQ(none.status, 1);
  const std::regex noRoom(
      R"(Korvale: error KVL200: --scramble: no room for the decoder \(\d+ bytes with its table\): )"
      R"(page 6 is reserved \(\$0600-\$06FF\), and after the program's end at \$[0-9A-F]{4} the )"
      R"(reserved memory leaves no gap for it below \$BC00\n)");
  EXPECT_TRUE(std::regex_search(none.err, noRoom)) << none.err;
  EXPECT_FALSE(fs::exists(dir / "none.xex"));
}

TEST(Scramble, RealEmulatorRunsScrambledPrograms) {
  if (!test::shellScriptsRun()) GTEST_SKIP() << test::kNoShellScripts;
  if (!fs::exists(kRunXex)) KVL_SKIP_WITHOUT_SHARED(kRunXex << " is absent");
  if (test::sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(test::kNoRomMessage);
  for (const int effect : {0, 5, 11, 13}) {
    SCOPED_TRACE(kScrambleEffects[effect]);
    const test::TempDir dir("kvl-scramble-emu");
    const test::BasicRun simulated = test::runBasic(kBasic, "prog.abas", levelFor(effect), dir.path());
    ASSERT_EQ(simulated.status, 0) << simulated.err;
    const RunResult real =
        test::runProgram({kRunXex.string(), (dir / "prog.xex").string(), "900", "-until", "DONE"}, dir.path());
    ASSERT_EQ(real.status, 0) << real.err;
    EXPECT_EQ(test::trimScreen(real.out), simulated.screen);
  }
}

}  // namespace
}  // namespace kvl
