// The compile pipeline called directly: the checks of the outputs against the
// files a compilation reads and against each other, the order of the steps
// and where they stop, and the counts of the result.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/compile.h"
#include "helpers/test_data.h"
#include "helpers/test_files.h"

namespace kvl {
namespace {
namespace fs = std::filesystem;

const char* kProgram = " ORG $2000\nSTART RTS\n RUN START\n";

class Compile : public ::testing::Test {
 protected:
  fs::path file(const std::string& name, const std::string& text) { return dir.write(name, text); }

  Options assemblerOptions(const fs::path& input) {
    Options options;
    options.input = input;
    options.inputKind = {InputKind::Assembler, true};
    options.output = dir / "out.xex";
    return options;
  }

  // Runs the compilation, collecting its diagnostic lines.
  CompileResult run(const Options& options) {
    lines.clear();
    return compile(options, [this](const std::string& line) { lines.push_back(line); });
  }

  std::string all() const {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

  const test::TempDir dir{"kvl-compile"};
  std::vector<std::string> lines;
};

TEST_F(Compile, AssemblesAndWritesTheExecutable) {
  Options options = assemblerOptions(file("prog.asm", kProgram));
  const CompileResult result = run(options);
  EXPECT_TRUE(result.ok) << all();
  EXPECT_EQ(result.errors, 0);
  EXPECT_TRUE(fs::exists(dir / "out.xex"));
  EXPECT_TRUE(lines.empty()) << all();
}

// The program of the compile benchmark compiles, so the benchmark times a
// whole compilation, not one that stops at a memory limit.
TEST_F(Compile, TheBenchmarksThousandLinesFit) {
  Options options;
  options.input = file("big.abas", test::thousandLineProgram());
  options.output = dir / "big.xex";
  const CompileResult result = run(options);
  EXPECT_TRUE(result.ok) << all();
  EXPECT_TRUE(fs::exists(options.output));
}

// The default -o of prog.xex is prog.xex itself: refused before anything is
// read (the file is no XEX at all, so reading it would fail otherwise).
TEST_F(Compile, DefaultOutputOfAnXexIsTheInput) {
  Options options;
  options.input = file("prog.xex", "not an executable");
  options.output = options.input;
  const CompileResult result = run(options);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errors, 1);
  ASSERT_EQ(lines.size(), 1u) << all();
  EXPECT_EQ(lines[0], "Korvale: error KVL202: -o " + options.input.string() +
                          " is the input: writing it would destroy the program being read (give "
                          "-o with another name)");
}

TEST_F(Compile, ListOrSaveOnlySkipsTheOutputCheck) {
  Options options;
  options.input = file("prog.xex", "x");
  options.output = options.input;
  options.xexListOnly = true;
  options.list = dir / "prog.lst";
  run(options);
  EXPECT_EQ(all().find("is the input"), std::string::npos) << all();
}

// Every output is checked, so all of them are reported at once; a path that
// names the input through a link counts, an output not there yet never does.
TEST_F(Compile, OutputsNamingTheInput) {
  const fs::path input = file("prog.asm", kProgram);
  if (!test::makeSymlink(input, dir / "link.asm")) GTEST_SKIP() << test::kNoSymlinks;
  fs::create_hard_link(input, dir / "hard.asm");
  Options options = assemblerOptions(input);
  options.output = dir / "link.asm";
  options.listing = dir / "hard.asm";
  options.map = dir / "new.map";
  options.simProfile = input;
  const CompileResult result = run(options);
  EXPECT_EQ(result.errors, 3) << all();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("-o " + (dir / "link.asm").string() + " is the input"), std::string::npos);
  EXPECT_NE(lines[1].find("--listing " + (dir / "hard.asm").string() + " is the input"),
            std::string::npos);
  EXPECT_EQ(lines[1].find("(give -o"), std::string::npos);
  EXPECT_NE(lines[2].find("--sim-profile "), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "new.map"));
  EXPECT_EQ(fs::file_size(input), std::string(kProgram).size());
}

// A program on a disk image is read from the image, so no output may
// overwrite the image's host file.
TEST_F(Compile, OutputsNamingTheImageOfTheInput) {
  const fs::path image = file("games.atr", std::string(400, '\0'));
  Options options;
  options.input = dir / "games.atr:SNAKE.BAS";
  options.output = dir / "SNAKE.xex";
  options.list = image;
  options.mads = image;
  const CompileResult result = run(options);
  EXPECT_EQ(result.errors, 2) << all();
  EXPECT_NE(all().find("--list " + image.string() + " is the input"), std::string::npos);
  EXPECT_NE(all().find("--mads " + image.string() + " is the input"), std::string::npos);
  EXPECT_EQ(fs::file_size(image), 400u);
}

TEST_F(Compile, OutputsNamingAnotherInput) {
  struct Case {
    const char* option;
    void (*set)(Options&, const fs::path&);
  };
  const Case cases[] = {
      {"--embed", [](Options& o, const fs::path& p) { o.embed.push_back({p, 0x5000, {}}); }},
      {"--file", [](Options& o, const fs::path& p) { o.files.push_back({'H', "X.DAT", p}); }},
      {"--atr", [](Options& o, const fs::path& p) { o.atr = p; }},
      {"--dos", [](Options& o, const fs::path& p) { o.dos = p.string(); }},
      {"--rom", [](Options& o, const fs::path& p) { o.rom = p; }},
      {"--sim-input", [](Options& o, const fs::path& p) { o.simInput = p; }},
  };
  const fs::path input = file("prog.asm", kProgram);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const fs::path read = file("read.bin", "keep me");
    Options options = assemblerOptions(input);
    c.set(options, read);
    options.labels = read;
    const CompileResult result = run(options);
    EXPECT_EQ(result.errors, 1) << all();
    EXPECT_NE(all().find("error KVL202: --lab " + read.string() + " is read too (" + c.option +
                         "): writing it would destroy a file the compilation needs"),
              std::string::npos)
        << all();
    std::ifstream in(read);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");
  }
}

// The response files the command line was read from are read too: no output
// may overwrite one, also when it names it through a link or another
// spelling of its path.
TEST_F(Compile, OutputsNamingAResponseFile) {
  const fs::path input = file("prog.asm", kProgram);
  const fs::path response = file("r.rsp", "prog.asm\n");
  const fs::path other = file("other.rsp", "-v\n");
  if (!test::makeSymlink(response, dir / "link.rsp")) GTEST_SKIP() << test::kNoSymlinks;
  Options options = assemblerOptions(input);
  options.responseFiles = {other, response};
  options.output = dir / "link.rsp";
  options.listing = dir / "sub" / ".." / "other.rsp";
  fs::create_directory(dir / "sub");
  const CompileResult result = run(options);
  EXPECT_EQ(result.errors, 2) << all();
  EXPECT_NE(all().find("error KVL202: -o " + options.output.string() + " is read too (@" +
                       response.string() +
                       "): writing it would destroy a file the compilation needs (give -o with "
                       "another name)"),
            std::string::npos)
      << all();
  EXPECT_NE(all().find("error KVL202: --listing " + options.listing.string() + " is read too (@" +
                       other.string() + ")"),
            std::string::npos)
      << all();
  EXPECT_EQ(test::readFile(response), "prog.asm\n");
  EXPECT_EQ(test::readFile(other), "-v\n");
}

// The charmap is read only for BASIC; for assembler input it is no input.
TEST_F(Compile, CharmapCountsOnlyForBasic) {
  const fs::path map = file("map.txt", "");
  Options options = assemblerOptions(file("prog.asm", kProgram));
  options.charmap = map;
  options.output = map;
  run(options);
  EXPECT_EQ(all().find("read too"), std::string::npos) << all();

  Options basic;
  basic.input = file("prog.bas", "10 PRINT 1\n");
  basic.output = dir / "prog.xex";
  basic.charmap = map;
  basic.listing = map;
  const CompileResult result = run(basic);
  EXPECT_EQ(result.errors, 1);
  EXPECT_NE(all().find("--listing " + map.string() + " is read too (--charmap)"),
            std::string::npos)
      << all();
}

TEST_F(Compile, TwoOutputsInOneFile) {
  Options options = assemblerOptions(file("prog.asm", kProgram));
  options.listing = dir / "same.txt";
  options.map = dir / "sub" / ".." / "same.txt";
  options.labels = dir / "same.txt";
  const CompileResult result = run(options);
  EXPECT_EQ(result.errors, 2) << all();
  EXPECT_NE(all().find("--map " + options.map.string() +
                       " is also the file of --listing: two outputs cannot share one file"),
            std::string::npos)
      << all();
  EXPECT_NE(all().find("--lab " + options.labels.string() + " is also the file of --listing"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "same.txt"));
  EXPECT_FALSE(fs::exists(dir / "out.xex"));
}

TEST_F(Compile, DevicesTakeSeveralOutputs) {
  Options options = assemblerOptions(file("prog.asm", kProgram));
  options.listing = test::nullDevice();
  options.map = test::nullDevice();
  const CompileResult result = run(options);
  EXPECT_TRUE(result.ok) << all();
}

// The error limit reached inside the output checks ends the compilation
// without an exception escaping.
TEST_F(Compile, MaxErrorsDuringTheChecks) {
  const fs::path input = file("prog.asm", kProgram);
  Options options = assemblerOptions(input);
  options.output = input;
  options.listing = input;
  options.maxErrors = 1;
  CompileResult result;
  EXPECT_NO_THROW(result = run(options));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errors, 1);
  EXPECT_NE(all().find("fatal error KVL207"), std::string::npos) << all();
}

TEST_F(Compile, WarningsAreCounted) {
  Options options = assemblerOptions(file("prog.asm", kProgram));
  options.sim = true;
  options.rom = dir / "no.rom";
  const CompileResult result = run(options);
  EXPECT_GE(result.warnings, 1) << all();
}

TEST_F(Compile, BasicCompilesIntoAnExecutable) {
  Options options;
  options.input = file("prog.bas", "10 PRINT 1\n");
  options.output = dir / "prog.xex";
  options.listing = dir / "prog.lst";
  const CompileResult result = run(options);
  EXPECT_TRUE(result.ok) << all();
  EXPECT_EQ(result.errors, 0);
  EXPECT_TRUE(lines.empty()) << all();
  EXPECT_TRUE(fs::exists(dir / "prog.xex"));
  EXPECT_NE(test::readFile(dir / "prog.lst").find("10 PRINT 1"), std::string::npos);
}

TEST_F(Compile, BasicWithSyntaxErrorsReportsThemAll) {
  Options options;
  options.input = file("prog.bas", "10 GOTO\n20 PRINT 1\n30 GOSUB\n");
  options.output = dir / "prog.xex";
  const CompileResult result = run(options);
  EXPECT_EQ(result.errors, 2) << all();
  EXPECT_EQ(all().find("KVL099"), std::string::npos) << all();
}

// A program whose one error is a line Turbo-BASIC XL refuses as it is
// entered (--quirks keeps it as a line that stops with error 17), and
// `lines` more of code.
std::string programWithARefusedLine(int lines) {
  std::string text = "1 DIM A$(20)\n2 PRINT 1?\n";
  for (int i = 0; i < lines; ++i) {
    const std::string n = std::to_string(i);
    text += std::to_string(10 + 10 * i) + " A=A+" + n + "*SIN(" + n + "):PRINT \"L" + n +
            "\";A:A$=\"T" + n + "\"\n";
  }
  return text;
}

// The note after the errors says that --quirks compiles the program only
// when a compilation with --quirks gets through; that one is made quietly
// and writes nothing.
TEST_F(Compile, TheNoteOfQuirksIsSaidWhereQuirksCompilesTheProgram) {
  const char* const note = "note: --quirks compiles this program as the interpreter runs it";
  Options options;
  options.input = file("prog.tbas", programWithARefusedLine(300));
  options.output = dir / "prog.xex";
  options.listing = dir / "prog.lst";
  EXPECT_EQ(run(options).errors, 1) << all();
  EXPECT_NE(all().find(note), std::string::npos) << all();
  EXPECT_FALSE(fs::exists(options.output));
  EXPECT_FALSE(fs::exists(options.listing));

  // With --quirks the program would not fit into memory.
  options.input = file("big.tbas", programWithARefusedLine(1500));
  EXPECT_EQ(run(options).errors, 1) << all();
  EXPECT_EQ(all().find(note), std::string::npos) << all();

  // With --werror the warning of --quirks is an error.
  options.input = file("prog.tbas", programWithARefusedLine(1));
  options.werror = true;
  run(options);
  EXPECT_EQ(all().find(note), std::string::npos) << all();
}

TEST_F(Compile, DataOnlyWithCodeOnlyEvenWhenNothingAssembled) {
  Options options = assemblerOptions(file("prog.asm", " ORG $2000\n JMP NOWHERE\n"));
  options.dataOnly = true;
  options.codeOnly = true;
  run(options);
  EXPECT_NE(all().find("error KVL200: --data-only and --code-only are two files, one each"),
            std::string::npos)
      << all();
}

// An output naming a file that INCLUDE brought in is refused before --save
// and --list write anything.
TEST_F(Compile, OutputNamingAnIncludedFile) {
  const fs::path lib = file("lib.bas", "PRINT 2\n");
  Options options;
  options.input = file("prog.bas", "PRINT 1\nINCLUDE \"lib.bas\"\n");
  options.output = dir / "prog.xex";
  options.modern = true;
  options.noLineNumbers = true;
  options.list = lib;
  const CompileResult result = run(options);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(all().find("error KVL202: --list " + lib.string() + " is read too (INCLUDE"),
            std::string::npos)
      << all();
  std::ifstream in(lib);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "PRINT 2");
}

}  // namespace
}  // namespace kvl
