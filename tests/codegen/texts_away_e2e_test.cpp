// A program's long texts kept away from its code (under the ROM, in the
// banks, packed, or packed and away) run the same as when they stay in the
// program: printed, compared two at a time in one statement, assigned and
// measured; a text given to ADR stays where the program can point at it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/basic_memory.h"
#include "helpers/basic_run.h"
#include "helpers/test_files.h"

namespace kvl::test {
namespace {

// Sixteen long texts with pairs enough to be worth packing, two compared
// in one statement, one given to ADR.
std::string program() {
  const char* const words[] = {"THE QUICK BROWN FOX", "JUMPS OVER THE LAZY DOG",
                               "THE LAZY DOG SLEEPS", "OVER AND OVER AGAIN"};
  std::string source;
  for (int i = 0; i < 16; ++i)
    source += std::to_string(10 * (i + 1)) + " PRINT \"" + words[i % 4] + " " + std::to_string(i) +
              "\"\n";
  source +=
      "200 IF \"THE QUICK BROWN FOX\"<>\"THE QUICK BROWN FOX\" THEN PRINT \"WRONG\"\n"
      "210 IF \"THE QUICK BROWN FOX\"<\"THE QUICK BROWN FOY\" THEN PRINT \"ORDERED\"\n"
      "220 DIM A$(40):A$=\"JUMPS OVER THE LAZY DOG\":A$(24)=\" TWICE AGAIN\":PRINT A$\n"
      "230 PRINT PEEK(ADR(\"ADDRESS KEPT HERE\"));\" \";LEN(\"LONG TEXT WITH A LENGTH\")\n";
  return source;
}

struct TextPlacement {
  const char* name;
  std::vector<std::string> options;
  std::string verboseLine;  // a line -v must write
};

// A failing case shows its name.
void PrintTo(const TextPlacement& c, std::ostream* os) { *os << c.name; }

class TextsAway : public ::testing::TestWithParam<TextPlacement> {};

TEST_P(TextsAway, RunAsTheyDoInTheProgram) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const BasicRun plain = runBasic(program(), "prog.tbas", {"--sim-mem", "130xe"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_NE(plain.screen.find("ORDERED"), std::string::npos) << plain.screen;
  ASSERT_NE(plain.screen.find("65 23"), std::string::npos) << plain.screen;
  for (const char* level : {"-O0", "-O2"}) {
    SCOPED_TRACE(level);
    std::vector<std::string> options = GetParam().options;
    options.insert(options.end(), {"-v", "--sim-mem", "130xe", level});
    const BasicRun run = runBasic(program(), "prog.tbas", options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.screen, plain.screen);
    EXPECT_NE(run.err.find(GetParam().verboseLine), std::string::npos) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, TextsAway,
    ::testing::Values(
        TextPlacement{"under_the_ROM", {"--text-under-rom"}, "texts under the ROM: $E400-$E"},
        TextPlacement{"in_banks", {"--text-in-banks"}, "texts in bank 1: $4000-$4"},
        TextPlacement{"packed", {"--pack-text"}, "texts packed: 21, 454 -> 178 bytes"},
        TextPlacement{"packed_under_the_ROM",
                      {"--pack-text", "--text-under-rom"},
                      "texts left in the program: 0 bytes"},
        TextPlacement{"packed_in_two_banks",
                      {"--pack-text", "--text-in-banks=2"},
                      "texts in bank 1: $4000-$4"},
        TextPlacement{"whole_numbers_packed_under_the_ROM",
                      {"--int", "--pack-text", "--text-under-rom"},
                      "texts under the ROM: $E400-$E"}),
    [](const ::testing::TestParamInfo<TextPlacement>& info) { return info.param.name; });

// An embedded file under the ROM keeps its place: the texts go round it,
// and its bytes are still there when the texts have been fetched.
TEST(TextsAwayAndEmbed, TextsGoRoundAnEmbeddedFile) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  TempDir dir("kvl-texts");
  const auto font = dir.write("font.bin", std::string(1024, '\x5A'));
  const BasicRun run = runBasic(
      "10 PRINT \"A TEXT UNDER THE ROM\"\n20 PRINT XPEEK(0,$E400);\" \";XPEEK(0,$E7FF)\n",
      "prog.tbas", {"--xmem", "--text-under-rom", "-v", "--embed", font.string() + "@$E400"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(withoutMargin(run.screen), "A TEXT UNDER THE ROM\n90 90\n");
  EXPECT_NE(run.err.find("texts under the ROM: $E800-$E813 (20 bytes)"), std::string::npos)
      << run.err;
}

// More texts than the RAM under the ROM holds: each area takes what fits
// in its order, the rest stay in the program and are counted; a text from
// the first area and one left in the program both print.
TEST(TextsAwayAndEmbed, TextsThatFindNoRoomStayInTheProgram) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  auto text = [](int i) {
    const std::string number = std::to_string(1000 + i);
    return std::string(246, static_cast<char>('A' + i % 26)) + number;
  };
  std::string source = "10 DIM A$(250):A$=\"" + text(0) + "\":PRINT A$(246)\n";
  source += "20 A$=\"" + text(59) + "\":PRINT A$(246):END\n";
  for (int i = 1; i < 59; ++i)
    source += std::to_string(100 + i) + " PRINT \"" + text(i) + "\"\n";
  const BasicRun run = runBasic(source, "prog.tbas", {"--text-under-rom", "-v"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(withoutMargin(run.screen), "A1000\nH1059\n");
  for (const char* line :
       {"texts under the ROM: $E400-$FF57 (7000 bytes)\n",
        "texts under the ROM: $D800-$DFCF (2000 bytes)\n",
        "texts under the ROM: $C000-$CF9F (4000 bytes)\n",
        "texts left in the program: 2000 bytes\n"})
    EXPECT_NE(run.err.find(line), std::string::npos) << line << run.err;
}

// Texts whose common start is more frequent the shorter it is, so that
// the pairs chain into one sixteen deep (A..Q), the deepest the unpacker
// takes on its stack: packed, they print as they do plain.
TEST(TextsAwayAndEmbed, PairsSixteenDeepUnpack) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTU";
  std::vector<std::string> texts;
  for (size_t length = 2; length <= letters.size(); ++length)
    texts.push_back(letters.substr(0, length) +
                    std::string("abcdefgh").substr(0, length < 8 ? 8 - length : 0));
  for (int j = 10; j < 40; ++j) texts.push_back(letters + std::to_string(j));
  std::string source;
  for (size_t i = 0; i < texts.size(); ++i)
    source += std::to_string(10 * (i + 1)) + " PRINT \"" + texts[i] + "\"\n";
  // Characters of 128 and up go as an escape and the byte itself.
  source += "1000 DIM A$(40):A$=\"" + letters + "\xC8\xC8X\":PRINT ASC(A$(22));\" \";LEN(A$)\n";
  const BasicRun plain = runBasic(source, "prog.tbas");
  ASSERT_EQ(plain.status, 0) << plain.err;
  const BasicMemoryRun packed = runBasicForMemory(source, "prog.tbas", {"--pack-text", "-v"});
  ASSERT_TRUE(packed.finished) << packed.err;
  EXPECT_EQ(packed.screen, trimScreen(plain.screen));
  EXPECT_NE(packed.screen.find("200 24"), std::string::npos) << packed.screen;
  EXPECT_NE(packed.err.find("texts packed: 51,"), std::string::npos) << packed.err;
  // The sixteenth pair: the fifteenth and Q.
  const uint16_t dictionary = packed.labels.at("kvl_textdict");
  EXPECT_EQ(packed.memory[dictionary + 30], 142);
  EXPECT_EQ(packed.memory[dictionary + 31], 'Q');
}

// Texts in banks on a machine without them: the program says how many
// banks it needs and does not run.
TEST(TextsAwayAndEmbed, TextsInBanksNeedTheBanks) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const BasicRun run = runBasic("10 PRINT \"A TEXT IN A BANK\"\n", "prog.tbas",
                                {"--text-in-banks"});
  EXPECT_EQ(withoutMargin(run.screen), "1 BANKS OF EXTENDED MEMORY NEEDED\n") << run.err;
}

}  // namespace
}  // namespace kvl::test
