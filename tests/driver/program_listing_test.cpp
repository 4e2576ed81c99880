// --save and --list.

#include "driver/program_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/input_files_test.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

// Checks how a program is written back to disk, as its saved bytes or as a text listing, by
// comparing whole output files and the exact error texts. The fixture registers source files in
// the shared inputs, turns them into line references and reads back what writeList produced.
// Messages gather in printed across calls, so a test clears it before it expects a fresh one.
// Earlier file pointers stay in use while more files are added, so the tests rely on inputs
// keeping those addresses stable.
class ListingFiles : public test::InputFilesTest {
 protected:
  const SourceFile* add(std::vector<std::string> lines,
                        SourceEncoding encoding = SourceEncoding::Text) {
    SourceText text;
    text.lines = std::move(lines);
    text.encoding = encoding;
    // The name follows the count of files so far: the first is file1.bas, the next file2.bas.
    const std::string name = "file" + std::to_string(inputs.files.size() + 1) + ".bas";
    return inputs.addFile(name, name, std::move(text), SourcePos{});
  }

  static std::vector<LineRef> all(const SourceFile* file) {
    std::vector<LineRef> refs;
    // Line references count from 1, so the last valid number equals the size of lines.
    for (std::uint32_t n = 1; n <= file->lines.size(); ++n) refs.push_back({file, n});
    return refs;
  }

  // The listing of the lines with the options; the file's bytes.
  std::string list(const std::vector<LineRef>& lines, Options options,
                   const Charmap* charmap = nullptr) {
    // options is a by-value copy, so the caller's own list path stays unset between calls.
    options.list = dir_ / "out.lst";
    writeList(options, lines, charmap, diagnostics);
    // The streamed front() is evaluated only when the check fails, so an empty printed is never
    // read.
    EXPECT_TRUE(printed.empty()) << printed.front();
    return test::readFile(options.list);
  }
};

TEST_F(ListingFiles, SaveWritesTheSavedBytes) {
  SourceFile* program = inputs.addFile("p.bas", "p.bas", SourceText{}, SourcePos{});
  Options options;
  writeSaved(options, *program, diagnostics);  // no --save: nothing
  EXPECT_TRUE(printed.empty());

  options.save = dir_ / "copy.bas";
  writeSaved(options, *program, diagnostics);
  EXPECT_EQ(printed, std::vector<std::string>{
                         "Korvale: error KVL201: --save needs a SAVEd program, or an XEX with one "
                         "in it; this one is a listing"});
  // The refusal comes before the output is opened, so not even an empty file is left behind.
  EXPECT_FALSE(fs::exists(options.save));

  printed.clear();
  program->savedProgram = {0x00, 0x9B, 0x0A, 0x0D, 0xFF};
  writeSaved(options, *program, diagnostics);
  EXPECT_TRUE(printed.empty());
  // The length 5 is needed: without it the string would end at the leading zero byte. The other
  // bytes show that line-end values pass through untranslated.
  EXPECT_EQ(test::readFile(options.save), std::string("\x00\x9B\x0A\x0D\xFF", 5));

  options.save = dir_ / "no" / "such" / "dir.bas";
  writeSaved(options, *program, diagnostics);
  EXPECT_EQ(printed, std::vector<std::string>{"Korvale: error KVL201: " + options.save.string() +
                                              ": cannot write it"});
}

TEST_F(ListingFiles, EncodingsOfTheListing) {
  const SourceFile* text = add({"10 PRINT \"\xC3\xA1\"", "20 END"});
  const SourceFile* atascii = add({"30 PRINT \"\xC8I\x7F\"", "40 END"}, SourceEncoding::Atascii);
  std::vector<LineRef> lines = all(text);
  for (const LineRef& ref : all(atascii)) lines.push_back(ref);

  Options options;
  EXPECT_EQ(list(lines, options), "10 PRINT \"\xC3\xA1\"\n20 END\n" +
                                      atasciiToUtf8("30 PRINT \"\xC8I\x7F\"") + "\n40 END\n");

  options.listAtascii = true;
  Charmap charmap;
  // The key is the code point, not a byte of the source: UTF-8 C3 A1 decodes to $E1, which the
  // listing then writes as $01.
  charmap.codes[0xE1] = 0x01;
  // The literals are split after \x9B because a hex escape takes every hex digit that follows, and
  // would swallow the 20 of the next line.
  EXPECT_EQ(list(lines, options, &charmap),
            std::string("10 PRINT \"\x01\"\x9B" "20 END\x9B" "30 PRINT \"\xC8I\x7F\"\x9B"
                        "40 END\x9B"));
  // Without the map the letter has no ATASCII byte.
  EXPECT_EQ(list(all(text), options), "10 PRINT \"?\"\x9B" "20 END\x9B");
}

TEST_F(ListingFiles, NumbersForAProgramWithoutThem) {
  const SourceFile* program = add({"REM @COMPILE --modern --NO-LINE-NUMBERS  --xmem "
                                   "--no-line-numbers",
                                   "PRINT 1", "", " \t ", "PRINT 2",
                                   "PRINT \"--no-line-numbers\""});
  const SourceFile* lib = add({"PRINT 3"});
  std::vector<LineRef> lines = all(program);
  lines.insert(lines.begin() + 2, {lib, 1});
  lines.push_back({lib, 7});  // past the file's end: an empty text
  lines.push_back({lib, 1});
  Options options;
  options.noLineNumbers = true;
  // Blank entries are left out but still use up a number: positions 4 and 5 are the empty and the
  // whitespace line, so PRINT 2 gets 6, and the reference past the end takes 8.
  EXPECT_EQ(list(lines, options),
            "1 REM @COMPILE --modern --xmem --no-line-numbers\n"
            "2 PRINT 1\n"
            "3 PRINT 3\n"
            "6 PRINT 2\n"
            "7 PRINT \"--no-line-numbers\"\n"
            "9 PRINT 3\n");

  // With numbers every entry is written, empty ones too.
  Options numbered;
  EXPECT_EQ(list({{program, 2}, {program, 3}, {lib, 9}}, numbered), "PRINT 1\n\n\n");
}

TEST_F(ListingFiles, FailedWritesAreErrors) {
  const SourceFile* program = add({"10 PRINT"});
  Options options;
  writeList(options, all(program), nullptr, diagnostics);  // no --list: nothing
  EXPECT_TRUE(printed.empty());

  options.list = dir_ / "no" / "such" / "dir.lst";
  writeList(options, all(program), nullptr, diagnostics);
  EXPECT_EQ(printed, std::vector<std::string>{"Korvale: error KVL201: " + options.list.string() +
                                              ": cannot write the listing"});

  // A device that takes the open but not the bytes: a full disk.
  if (fs::exists("/dev/full")) {
    printed.clear();
    options.list = "/dev/full";
    writeList(options, all(program), nullptr, diagnostics);
    EXPECT_EQ(printed, std::vector<std::string>{
                           "Korvale: error KVL201: /dev/full: cannot write the listing"});
    printed.clear();
    options.save = "/dev/full";
    // Only savedProgram is filled, which is enough to get past the check for a SAVEd program and
    // reach the write itself.
    SourceFile saved;
    saved.savedProgram = {1, 2, 3};
    writeSaved(options, saved, diagnostics);
    EXPECT_EQ(printed,
              std::vector<std::string>{"Korvale: error KVL201: /dev/full: cannot write it"});
  }
}

}  // namespace
}  // namespace kvl
