// --pack and --unpack from the outside: korvale on files in a fresh folder,
// its messages, its -v lines and the files it writes (none after an error).

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "helpers/run_program.h"
#include "helpers/test_data.h"
#include "helpers/test_files.h"
#include "runtime/runtime_text.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using test::RunResult;

// Each test gets a fixture of its own and with it a new folder. A test writes its inputs there,
// runs korvale on plain file names, then looks at the exit status, the messages and the folder.
class PackDriver : public ::testing::Test {
 protected:
  // The folder goes along with the arguments so that relative names in them, for input and output
  // alike, mean files inside it.
  RunResult korvale(const std::vector<std::string>& args) { return test::runKorvale(args, dir.path()); }
  void write(const std::string& name, const Bytes& bytes) {
    // Building the string from two iterators keeps zero bytes, which the packed headers contain;
    // building it from a C string would end at the first.
    test::writeFile(dir / name, std::string(bytes.begin(), bytes.end()));
  }
  // Names only, without folders or contents. The directory iterator promises no order, so a set is
  // what makes two listings comparable.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.insert(entry.path().filename().string());
    return names;
  }
  const test::TempDir dir{"kvl-pack"};
};

TEST_F(PackDriver, PackThenUnpackGivesTheFileBack) {
  // Text that ZX02 packs shorter, whatever ../shared holds: the runtime's.
  const std::string_view text = runtimeText();
  const Bytes data(text.begin(), text.end());
  // Stops the test here if the text is too short, because the next line would otherwise copy from
  // beyond its end.
  ASSERT_GE(data.size(), 5000u);
  write("data.bin", Bytes(data.begin(), data.begin() + 5000));
  RunResult r = korvale({"--pack", "data.bin", "-o", "data.zx2", "-v"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes packed = test::readBytes(dir / "data.zx2");
  // The header alone takes 4 bytes, so anything useful is longer; the check also guards the read
  // of the first byte.
  ASSERT_GT(packed.size(), 4u);
  // The first header byte is the format: 2 for ZX02, 0 for stored.
  EXPECT_EQ(packed[0], 2);
  // The -v line goes to the error stream, and standard output stays empty.
  EXPECT_EQ(r.err, "packed data.bin: 5000 -> " + std::to_string(packed.size()) + " bytes (ZX02)\n");
  EXPECT_EQ(r.out, "");

  // Uses --output where the first run used -o, so both spellings are covered.
  r = korvale({"--unpack", "data.zx2", "--output", "back.bin", "-v"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "unpacked data.zx2: " + std::to_string(packed.size()) + " -> 5000 bytes\n");
  EXPECT_EQ(test::readBytes(dir / "back.bin"), Bytes(data.begin(), data.begin() + 5000));
}

TEST_F(PackDriver, WhatZx02CannotShortenIsStored) {
  // The same arguments have to give the same bytes on every call, since the last check makes them
  // again to compare.
  write("noise.bin", test::randomBytes(300, 5));
  const RunResult r = korvale({"--pack", "noise.bin", "-o", "noise.zx2", "-v"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Stored data grows by the 4 bytes of the header: 300 becomes 304.
  EXPECT_EQ(r.err, "packed noise.bin: 300 -> 304 bytes (stored: ZX02 is no shorter)\n");
  const Bytes packed = test::readBytes(dir / "noise.zx2");
  // Format 0, width 0, then the unpacked length with its low byte first: $2C is 44, and 44 + 1 *
  // 256 = 300.
  EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 4), (Bytes{0, 0, 0x2C, 0x01}));
  EXPECT_EQ(Bytes(packed.begin() + 4, packed.end()), test::randomBytes(300, 5));
}

TEST_F(PackDriver, Failures) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  // Every case has to end with one error line and no new file. The file missing.bin is named here
  // but not written below, which is what makes its case fail.
  const std::vector<Case> cases = {
      {"both", {"--pack", "--unpack", "data.bin", "-o", "x"},
       "Korvale: error KVL200: --pack and --unpack: one of the two"},
      // The driver's default output (data.xex) does not count.
      {"no -o", {"--pack", "data.bin"}, "Korvale: error KVL200: --pack needs -o with the file to write"},
      {"no -o to unpack", {"--unpack", "data.bin"},
       "Korvale: error KVL200: --unpack needs -o with the file to write"},
      {"missing input", {"--pack", "missing.bin", "-o", "x"},
       "Korvale: error KVL201: cannot open file 'missing.bin'"},
      {"empty input", {"--pack", "empty.bin", "-o", "x"},
       "Korvale: error KVL200: empty.bin: there is nothing to pack"},
      {"too large", {"--pack", "large.bin", "-o", "x"},
       "Korvale: error KVL200: large.bin: 65536 bytes: packed data is 65535 bytes at most"},
      {"not a container", {"--unpack", "empty.bin", "-o", "x"},
       "Korvale: error KVL200: empty.bin: too short to be packed data: the header alone is 4 bytes"},
      {"damaged", {"--unpack", "damaged.zx2", "-o", "x"},
       "Korvale: error KVL200: damaged.zx2: the ZX02 stream is damaged"},
      {"stored with a width", {"--unpack", "width.zx2", "-o", "x"},
       "Korvale: error KVL200: width.zx2: not packed data this compiler reads (format 0, width 1): "
       "stored and ZX02 without a width are"},
      {"unwritable output", {"--pack", "data.bin", "-o", "no/such/dir/x"},
       "Korvale: error KVL202: no/such/dir/x: cannot write file 'no/such/dir/x'"},
      {"output is the input", {"--pack", "data.bin", "-o", "data.bin"},
       "Korvale: error KVL202: -o data.bin is the input: writing it would destroy the program being "
       "read (give -o with another name)"},
  };
  write("data.bin", Bytes(100, 'A'));
  write("empty.bin", {});
  // One byte more than the 65535 that the two length bytes of the header can hold.
  write("large.bin", Bytes(65536, 1));
  // The header is valid, ZX02 with 10 bytes to unpack, so the error has to come from the two
  // stream bytes after it.
  write("damaged.zx2", {2, 0, 10, 0, 0x40, 'A'});
  // The length and the one stored byte agree; only the width of 1 in the second byte makes this
  // unreadable.
  write("width.zx2", {0, 1, 1, 0, 'A'});
  // Taken after the inputs are written, so that only names korvale adds or removes make a
  // difference.
  const std::set<std::string> before = files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = korvale(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errLines(), std::vector<std::string>{c.message});
    // The folder is shared by all cases, so this also keeps an output left by one case from
    // reaching the next.
    EXPECT_EQ(files(), before);
  }
}

}  // namespace
}  // namespace kvl
