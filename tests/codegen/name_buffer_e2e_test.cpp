// The name a statement hands to CIO, compiled at -O0 and -O2 and run in the
// simulator: behind its EOL nothing stands of a longer name or of a
// directory line the buffer held before. A DOS reads on past the EOL where
// it looks for a second name: DOS 2.5 renames Q.BAK after the two RENAMEs
// of the first case to what the earlier name left there, ME.BAK. The
// simulator's handlers read no second name, so the test reads the bytes
// the last call was given, at the buffer address in its channel's IOCB.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "helpers/basic_memory.h"
#include "helpers/shared_files.h"
#include "helpers/test_names.h"

namespace kvl::test {
namespace {

// As far as any name reaches in the buffer: 39 characters and the EOL.
constexpr size_t kNameReach = 40;
constexpr char kEol = '\x9b';

struct NameCase {
  const char* name;
  std::string source;  // the last statement that hands a name hands `given`
  int channel;         // the channel it used
  std::string given;   // the name before its EOL
  const char* file = "prog.tbas";
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

const NameCase kCases[] = {
    {"RENAME of one name after a RENAME of a longer one",
     "10 RENAME \"D2:LONGNAME.BAK,XY.Z\":RENAME \"D2:Q.BAK\"\n", 7, "D2:Q.BAK"},
    {"DELETE after OPEN of a longer name",
     "10 OPEN #1,8,0,\"D:LONGNAME.DAT\":CLOSE #1:DELETE \"D:Q\"\n", 7, "D:Q"},
    {"LOCK after DELETE of a longer name", "10 DELETE \"D:LONGNAME.DAT\":LOCK \"D:Q\"\n", 7,
     "D:Q"},
    {"UNLOCK after LOCK of a longer name", "10 LOCK \"D:LONGNAME.DAT\":UNLOCK \"D:Q\"\n", 7,
     "D:Q"},
    {"OPEN after UNLOCK of a longer name",
     "10 UNLOCK \"D:LONGNAME.DAT\":OPEN #1,8,0,\"D:Q\":CLOSE #1\n", 1, "D:Q"},
    {"DIR after RENAME of a longer name", "10 RENAME \"D:LONGNAME.BAK,XY.Z\":DIR \"D:Q\"\n", 7,
     "D:Q"},
    {"RENAME after DIR, whose lines were read into the buffer",
     "10 OPEN #1,8,0,\"H:*.*\":? #1;\"  LONGNAME BAK 002\":CLOSE #1\n"
     "20 DIR \"H:*.*\":RENAME \"H:Q,R\"\n",
     7, "H:Q,R"},
    {"BLOAD after RENAME of a longer name",
     "10 RENAME \"D:LONGNAME.BAK,XY.Z\":TRAP 20:BLOAD \"D:Q\"\n20 END\n", 1, "D:Q"},
    {"XIO after XIO of a longer name",
     "10 XIO 33,#2,0,0,\"D:LONGNAME.DAT\":XIO 32,#2,0,0,\"D:Q,R\"\n", 2, "D:Q,R",
     "prog.abas"},
    {"OPEN after OPEN of a longer name, Atari BASIC",
     "10 OPEN #1,8,0,\"D:LONGNAME.DAT\":CLOSE #1:OPEN #3,8,0,\"D:Q\":CLOSE #3\n", 3, "D:Q",
     "prog.abas"},
};

class NameBuffer : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameBuffer, HoldsNothingOfAnEarlierNameBehindTheEol) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const NameCase& c = GetParam();
  for (const char* level : {"-O0", "-O2"}) {
    SCOPED_TRACE(level);
    const BasicMemoryRun run = runBasicForMemory(c.source, c.file, {level});
    ASSERT_TRUE(run.finished) << run.err;
    const uint16_t iocbBuffer = static_cast<uint16_t>(0x344 + 16 * c.channel);
    const size_t at = run.memory[iocbBuffer] | (run.memory[iocbBuffer + 1] << 8);
    const std::string held(reinterpret_cast<const char*>(&run.memory[at]), kNameReach);
    EXPECT_EQ(held, c.given + kEol + std::string(kNameReach - c.given.size() - 1, '\0'));
  }
}

INSTANTIATE_TEST_SUITE_P(Statements, NameBuffer, ::testing::ValuesIn(kCases), NameOfCase());

}  // namespace
}  // namespace kvl::test
