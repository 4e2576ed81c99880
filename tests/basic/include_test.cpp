// INCLUDE: recognising the directive and expanding the program into one flat
// list of lines.

#include "basic/include.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers/input_files_test.h"
#include "support/files.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

TEST(ParseIncludeLine, Directives) {
  struct Case {
    const char* line;
    bool skipNumber;
    bool directive;
    const char* name;
    int column;
    const char* error;
  };
  const Case cases[] = {
      {"INCLUDE \"LIB>UTIL.BAS\"", false, true, "LIB>UTIL.BAS", 9, ""},
      {"  include\t\"a.bas\"  \t", false, true, "a.bas", 11, ""},
      {"\x7FInClUdE\"x\"", false, true, "x", 9, ""},
      {"10 INCLUDE \"a.bas\"", true, true, "a.bas", 12, ""},
      {"10 INCLUDE \"a.bas\"", false, false, "", 0, ""},
      {"INCLUDE \"", false, true, "", 9, "the name of the file has no closing quote"},
      {"INCLUDE \"abc", false, true, "", 9, "the name of the file has no closing quote"},
      {"INCLUDE \"\"", false, true, "", 9, "INCLUDE needs the name of a file"},
      {"INCLUDE \"\" : PRINT", false, true, "", 9, "INCLUDE needs the name of a file"},
      {"INCLUDE \"a.bas\": PRINT", false, true, "a.bas", 9, "INCLUDE stands alone on its line"},
      {"INCLUDE A.BAS", false, false, "", 0, ""},
      {"INCLUDEX \"a\"", false, false, "", 0, ""},
      {"INCLUDE", false, false, "", 0, ""},
      {"INCLUDE   ", false, false, "", 0, ""},
      {"INCLUD", false, false, "", 0, ""},
      {"PRINT \"INCLUDE\"", false, false, "", 0, ""},
      {"", true, false, "", 0, ""},
  };
  for (const Case& c : cases) {
    const std::optional<IncludeDirective> d = parseIncludeLine(c.line, c.skipNumber);
    ASSERT_EQ(d.has_value(), c.directive) << c.line;
    if (!d) continue;
    EXPECT_EQ(d->name, c.name) << c.line;
    EXPECT_EQ(d->column, static_cast<uint32_t>(c.column)) << c.line;
    EXPECT_EQ(d->error, c.error) << c.line;
  }
}

TEST(IncludeMode, ChosenInOrder) {
  EXPECT_EQ(chooseIncludeMode(true, true, true, false), IncludeMode::Ignore);
  EXPECT_EQ(chooseIncludeMode(false, true, true, true), IncludeMode::Expand);
  EXPECT_EQ(chooseIncludeMode(false, true, false, true), IncludeMode::Ignore);
  EXPECT_EQ(chooseIncludeMode(false, false, true, false), IncludeMode::Refuse);
  EXPECT_EQ(chooseIncludeMode(false, false, false, false), IncludeMode::Refuse);
}

// Files written for one test, loaded and expanded.
class IncludeFiles : public test::InputFilesTest {
 protected:
  // Loads the program and expands it; the list as "file:line" texts, the
  // file given by its name without the directory.
  std::vector<std::string> expand(const fs::path& program, IncludeMode mode) {
    std::string error;
    const SourceFile* file = inputs.load(program, SourcePos{}, error);
    EXPECT_NE(file, nullptr) << error;
    if (!file) return {};
    IncludeExpander expander(inputs, diagnostics, mode);
    expander.expandLines(*file, 0);
    std::vector<std::string> out;
    for (const LineRef& ref : expander.lines)
      out.push_back(ref.file->path.filename().string() + ":" + std::to_string(ref.line));
    return out;
  }

  // The printed lines with the directory taken out of the texts.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    const std::string prefix = (dir_.path() / "").string();
    for (std::string line : printed) {
      for (std::size_t at; (at = line.find(prefix)) != std::string::npos;)
        line.erase(at, prefix.size());
      out.push_back(line);
    }
    return out;
  }
};

TEST_F(IncludeFiles, ExpandsInPlace) {
  const fs::path program = write("prog.bas", "PRINT 1\nINCLUDE \"lib.bas\"\nPRINT 3\n");
  write("lib.bas", "PRINT 21\r\nPRINT 22\r\n");
  EXPECT_EQ(expand(program, IncludeMode::Expand),
            (std::vector<std::string>{"prog.bas:1", "lib.bas:1", "lib.bas:2", "prog.bas:3"}));
  EXPECT_TRUE(printed.empty());
  ASSERT_EQ(inputs.files.size(), 2u);
  const SourcePos from = inputs.files[1]->includedFrom;
  EXPECT_EQ(from.file, 1);
  EXPECT_EQ(from.line, 2);
  EXPECT_EQ(from.column, 9);
}

TEST_F(IncludeFiles, FanOutIsBoundedInsteadOfGrowingExponentially) {
  // Each level includes the next one eight times: 8^16 inclusions unbounded.
  const auto levelName = [](int level) { return std::string("L").append(std::to_string(level)).append(".BAS"); };
  for (int level = 0; level < 16; ++level) {
    std::string text;
    for (int k = 0; k < 8; ++k) text.append("INCLUDE \"").append(levelName(level + 1)).append("\"\n");
    write(levelName(level), text);
  }
  write("L16.BAS", "PRINT 1\n");
  const auto start = std::chrono::steady_clock::now();
  expand(dir_ / "L0.BAS", IncludeMode::Expand);
  // Each inclusion is checked against the 16 files it is included from: the
  // system is asked about each of them once, not for every inclusion (which
  // took minutes where a query is slow, as under wine).
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0);
  EXPECT_EQ(diagnostics.errors, 1);
  ASSERT_FALSE(printed.empty());
  EXPECT_NE(printed.front().find("error KVL057: more than 4096 INCLUDE files in one program"),
            std::string::npos)
      << printed.front();
  EXPECT_LE(inputs.files.size(), kMaxInclusions + 1);
}

TEST_F(IncludeFiles, NestedFilesAndTheSearch) {
  // Without an extension the name is tried with .TBAS, .BAS and .LST; an
  // Atari path separator '>' names a directory; a nested file is searched
  // beside the file that includes it.
  const fs::path program = write("prog.bas", "INCLUDE \"LIB>UTIL\"\nINCLUDE \"D:LIB>UTIL\"\nEND\n");
  write("LIB/UTIL.BAS", "PRINT 1\nINCLUDE \"INNER.LST\"\n");
  write("LIB/INNER.LST", "PRINT 2\n");
  EXPECT_EQ(expand(program, IncludeMode::Expand),
            (std::vector<std::string>{"UTIL.BAS:1", "INNER.LST:1", "UTIL.BAS:1", "INNER.LST:1",
                                      "prog.bas:3"}));
  EXPECT_TRUE(printed.empty());
  // A file included twice is registered twice.
  EXPECT_EQ(inputs.files.size(), 5u);
}

TEST_F(IncludeFiles, RefuseAndIgnore) {
  const fs::path program = write("prog.bas", "10 PRINT 1\n20 INCLUDE \"lib.bas\"\n30 END\n");
  write("lib.bas", "PRINT 2\n");
  EXPECT_EQ(expand(program, IncludeMode::Refuse),
            (std::vector<std::string>{"prog.bas:1", "prog.bas:3"}));
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                "prog.bas(2,12): error KVL057: INCLUDE needs --modern and a Turbo-BASIC XL "
                "program without line numbers (--no-line-numbers): with them, two files would "
                "bring the same numbers"}));
  printed.clear();
  EXPECT_EQ(expand(program, IncludeMode::Ignore),
            (std::vector<std::string>{"prog.bas:1", "prog.bas:2", "prog.bas:3"}));
  EXPECT_TRUE(printed.empty());
}

TEST_F(IncludeFiles, MalformedAndMissing) {
  const fs::path program = write("prog.bas",
                                 "INCLUDE \"\n"
                                 "  INCLUDE \"\"\n"
                                 "INCLUDE \"lib.bas\" : PRINT\n"
                                 "INCLUDE \"nothere.bas\"\n"
                                 "INCLUDE \"nothere\"\n"
                                 "PRINT 6\n");
  write("lib.bas", "PRINT 2\n");
  EXPECT_EQ(expand(program, IncludeMode::Expand), (std::vector<std::string>{"prog.bas:6"}));
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                "prog.bas(1,9): error KVL057: the name of the file has no closing quote",
                "prog.bas(2,11): error KVL057: INCLUDE needs the name of a file",
                "prog.bas(3,9): error KVL057: INCLUDE stands alone on its line",
                "prog.bas(4,9): error KVL057: INCLUDE file not found: nothere.bas",
                "prog.bas(5,9): error KVL057: INCLUDE file not found: nothere"}));
}

TEST_F(IncludeFiles, RecursionIsRefusedWithNotes) {
  const fs::path self = write("self.bas", "PRINT 1\nINCLUDE \"self.bas\"\n");
  EXPECT_EQ(expand(self, IncludeMode::Expand), (std::vector<std::string>{"self.bas:1"}));
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "self.bas(2,9): error KVL057: recursive INCLUDE of self.bas"}));

  printed.clear();
  const fs::path a = write("a.bas", "INCLUDE \"b.bas\"\nPRINT 2\n");
  write("b.bas", "PRINT 1\nINCLUDE \"a.bas\"\n");
  EXPECT_EQ(expand(a, IncludeMode::Expand),
            (std::vector<std::string>{"b.bas:1", "a.bas:2"}));
  // The program was named by its full path; B finds it beside itself.
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "b.bas(2,9): error KVL057: recursive INCLUDE of a.bas",
                            "a.bas(1,9): note: included from here"}));
}

TEST_F(IncludeFiles, RecursionThroughAnotherNameOfTheFile) {
  // The program named through "sub/.." is the same file as the one found
  // beside the included file.
  write("sub/x.bas", "");
  const fs::path a = write("a.bas", "INCLUDE \"b.bas\"\n");
  write("b.bas", "INCLUDE \"a.bas\"\n");
  const fs::path roundabout = dir_ / "sub" / ".." / "a.bas";
  EXPECT_TRUE(expand(roundabout, IncludeMode::Expand).empty());
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_NE(printed[0].find("error KVL057: recursive INCLUDE of "), std::string::npos);
  (void)a;
}

TEST_F(IncludeFiles, NestingDepth) {
  // f0 (the program) includes f1, ... up to f17: files down to depth 16 are
  // loaded, the directive inside f16 is refused.
  for (int i = 0; i < 17; ++i) {
    std::string text = "PRINT ";
    text += std::to_string(i);
    text += "\nINCLUDE \"f";
    text += std::to_string(i + 1);
    text += ".bas\"\n";
    std::string name = "f";
    name += std::to_string(i);
    name += ".bas";
    write(name, text);
  }
  write("f17.bas", "PRINT 17\n");
  const std::vector<std::string> lines = expand(dir_ / "f0.bas", IncludeMode::Expand);
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines.back(), "f16.bas:1");
  EXPECT_EQ(inputs.files.size(), 17u);
  const std::vector<std::string> m = messages();
  ASSERT_EQ(m.size(), 17u);  // the error and one note per level
  EXPECT_EQ(m[0], "f16.bas(2,9): error KVL057: INCLUDE nesting deeper than 16 levels");
  EXPECT_EQ(m[1], "f15.bas(2,9): note: included from here");
  EXPECT_EQ(m[16], "f0.bas(2,9): note: included from here");
}

TEST_F(IncludeFiles, FileThatCannotBeReadIsError201) {
  // Found, but too large to be read: the loader's message, at the directive.
  const fs::path program = write("prog.bas", "PRINT 1\n  INCLUDE \"big.bas\"\nPRINT 3\n");
  const fs::path big = write("big.bas", "");
  fs::resize_file(big, 16u * 1024u * 1024u + 1u);  // sparse: nothing is written
  EXPECT_EQ(expand(program, IncludeMode::Expand),
            (std::vector<std::string>{"prog.bas:1", "prog.bas:3"}));
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "prog.bas(2,11): error KVL201: cannot read file 'big.bas': it is larger than 16 MiB"}));
  EXPECT_EQ(inputs.files.size(), 1u);
}

TEST_F(IncludeFiles, TheExpandedProgramIsBoundedAsOneInputIs) {
  // The program and what it includes may come to 16 MiB, blank lines and
  // line ends counted, as one input may: here a file that fills the rest
  // exactly and an empty file fit, a file of one blank line does not.
  const std::string directives = "INCLUDE \"fill.bas\"\nINCLUDE \"none.bas\"\n";
  const std::string refused = "INCLUDE \"blank.bas\"\n";
  const std::string after = "PRINT 4\n";
  const fs::path program = write("prog.bas", directives + refused + after);
  const std::size_t programBytes = directives.size() + refused.size() + after.size();
  std::string fill = "REM ";
  fill.append(kMaxHostFileBytes - programBytes - fill.size() - 1, 'x').append("\n");
  write("fill.bas", fill);
  write("none.bas", "");
  write("blank.bas", "\n");
  EXPECT_EQ(expand(program, IncludeMode::Expand),
            (std::vector<std::string>{"fill.bas:1", "prog.bas:4"}));
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "prog.bas(3,9): error KVL057: cannot include 'blank.bas': the program "
                            "with its INCLUDE files would be larger than 16 MiB"}));
}

TEST_F(IncludeFiles, AProgramPastTheBoundReadsNoMoreFiles) {
  // 4096 inclusions of a file of 1 MiB would be 4 GiB: the inclusion that
  // passes 16 MiB is refused before its file is read, once, and the
  // directives after it are left out without a word.
  const fs::path program = write("prog.bas", [] {
    std::string text;
    for (int i = 0; i < 4096; ++i) text += "INCLUDE \"big.bas\"\n";
    return text;
  }());
  write("big.bas", "REM " + std::string(1024 * 1024 - 5, 'x') + "\n");
  const std::size_t fitting = (kMaxHostFileBytes - fs::file_size(program)) / (1024 * 1024);
  EXPECT_EQ(expand(program, IncludeMode::Expand).size(), fitting);
  EXPECT_EQ(inputs.files.size(), fitting + 1);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], "prog.bas(" + std::to_string(fitting + 1) +
                               ",9): error KVL057: cannot include 'big.bas': the program with its "
                               "INCLUDE files would be larger than 16 MiB");
}

TEST_F(IncludeFiles, SavedProgramIsRefused) {
  // The smallest SAVEd program: the header, no variables, the immediate line.
  std::string saved = {0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 6, 1, 6, 1};
  saved += std::string{0x00, static_cast<char>(0x80), 0x06, 0x06, 0x19, 0x16};
  const fs::path program = write("prog.bas", "PRINT 1\nINCLUDE \"lib.sav\"\nPRINT 3\n");
  write("lib.sav", saved);
  EXPECT_EQ(expand(program, IncludeMode::Expand),
            (std::vector<std::string>{"prog.bas:1", "prog.bas:3"}));
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "prog.bas(2,9): error KVL057: lib.sav is a SAVEd program; INCLUDE "
                            "takes a listing (--list writes one)"}));
  // It stays registered.
  EXPECT_EQ(inputs.files.size(), 2u);
}

TEST_F(IncludeFiles, SavedProgramThatCannotBeListedIsRefused) {
  // The header of a SAVEd program, but its one line runs past the end.
  const std::string broken = {0,    0, 0, 1, 0, 1, 0,    1, 0,    1,    6,    1,    12,
                              1,    10, 0, 3, 0x16, 0x16, 0x16, 0x00, static_cast<char>(0x80),
                              0x06, 0x06, 0x19, 0x16};
  const fs::path program = write("prog.bas", "INCLUDE \"broken.sav\"\nPRINT 2\n");
  write("broken.sav", broken);
  EXPECT_EQ(expand(program, IncludeMode::Expand), (std::vector<std::string>{"prog.bas:2"}));
  ASSERT_EQ(inputs.files.size(), 2u);
  EXPECT_FALSE(inputs.files[1]->fromSaved);
  EXPECT_FALSE(inputs.files[1]->savedError.empty());
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "prog.bas(1,9): error KVL057: broken.sav is a SAVEd program; INCLUDE "
                            "takes a listing (--list writes one)"}));
}

TEST_F(IncludeFiles, SavedProgramCutShortIsRefused) {
  // The header of the smallest SAVEd program, its immediate line cut off.
  const std::string cut = {0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 6, 1, 6, 1, 0x00, static_cast<char>(0x80)};
  const fs::path program = write("prog.bas", "INCLUDE \"cut.sav\"\nPRINT 2\n");
  write("cut.sav", cut);
  EXPECT_EQ(expand(program, IncludeMode::Expand), (std::vector<std::string>{"prog.bas:2"}));
  ASSERT_EQ(inputs.files.size(), 2u);
  EXPECT_EQ(inputs.files[1]->savedError,
            "it is cut short (the header gives 20 bytes, the file has 16)");
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "prog.bas(1,9): error KVL057: cut.sav is a SAVEd program; INCLUDE "
                            "takes a listing (--list writes one)"}));
}

TEST_F(IncludeFiles, CtrlZPaddingIsNotedInEachFile) {
  // Each file whose lines go into the program says once where its padding
  // began; the lines hold none of it.
  const fs::path program = write("prog.bas", "PRINT 1\r\nINCLUDE \"lib.bas\"\r\nPRINT 3\x1A\x1A");
  write("lib.bas", "PRINT 21\nPRINT 22\n" + std::string(110, '\x1A'));
  EXPECT_EQ(expand(program, IncludeMode::Expand),
            (std::vector<std::string>{"prog.bas:1", "lib.bas:1", "lib.bas:2", "prog.bas:3"}));
  EXPECT_EQ(inputs.files[0]->lines.back(), "PRINT 3");
  EXPECT_EQ(inputs.files[1]->lines.back(), "PRINT 22");
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                "prog.bas(3,8): note: 2 byte(s) $1A (Ctrl-Z) that pad the end of the file are "
                "left out",
                "lib.bas(3,1): note: 110 byte(s) $1A (Ctrl-Z) that pad the end of the file are "
                "left out"}));
}

}  // namespace
}  // namespace kvl
