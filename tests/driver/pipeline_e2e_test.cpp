// The compile pipeline from the outside: the korvale program run on small
// inputs in a fresh folder, checking the exit status, what it printed and
// which files it wrote (none at all after an error). Also a cross-check of
// --assemble against ca65/ld65 of the cc65 suite, skipped when absent.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "asm/xex.h"
#include "helpers/disk_images.h"
#include "helpers/label_file.h"
#include "helpers/printing_program.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"

namespace kvl {
namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

using test::RunResult;

const std::string kHello = test::printingProgram("PIPELINE");

// A load file of one segment of `size` bytes at `address`.
std::string oneSegmentXex(uint16_t address, size_t size) {
  const uint16_t last = static_cast<uint16_t>(address + size - 1);
  std::string xex = "\xFF\xFF";
  for (const uint16_t word : {address, last}) {
    xex += static_cast<char>(word & 0xFF);
    xex += static_cast<char>(word >> 8);
  }
  return xex + std::string(size, '\x5A');
}

class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir); }

  RunResult korvale(const std::vector<std::string>& args) { return test::runKorvale(args, dir); }

  void write(const std::string& name, const std::string& text) {
    test::writeFile(dir / name, text);
  }

  // The names of the files in the work folder.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
  }

  // Builds kHello with the options into code.xex and, from a second copy,
  // without them into plain.xex; expects both builds to succeed and the two
  // files to be the same.
  void expectSameAsPlainBuild(const std::vector<std::string>& options) {
    write("hello.asm", kHello);
    std::vector<std::string> args = {"hello.asm"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-o", "code.xex"});
    const RunResult r = korvale(args);
    EXPECT_EQ(r.status, 0) << r.err;
    write("again.asm", kHello);
    EXPECT_EQ(korvale({"again.asm", "-o", "plain.xex"}).status, 0);
    EXPECT_EQ(test::readBytes(dir / "code.xex"), test::readBytes(dir / "plain.xex"));
  }

  // A program with the runtime's loader rt_xm_load gets the pieces for the
  // banks and under the ROM in LBUFF ($0580) without --code-only, and none
  // with it.
  void expectLoaderOnlyWithoutCodeOnly(std::vector<std::string> options) {
    write("loader.asm", kHello + "rt_xm_load RTS\n");
    auto lbuffPieces = [&](const std::vector<std::string>& extra) {
      std::vector<std::string> args = {"loader.asm", "-o", "loader.xex"};
      args.insert(args.end(), extra.begin(), extra.end());
      const RunResult r = korvale(args);
      EXPECT_EQ(r.status, 0) << r.err;
      std::string error;
      const auto segments = parseXex(test::readBytes(dir / "loader.xex"), error);
      EXPECT_TRUE(segments) << error;
      int pieces = 0;
      if (segments)
        for (const Segment& segment : *segments) pieces += segment.address == 0x0580;
      return pieces;
    };
    EXPECT_EQ(lbuffPieces(options), 0);
    std::erase(options, std::string("--code-only"));
    EXPECT_EQ(lbuffPieces(options), 1);
  }

  // korvale runs in the work folder; the cross-check keeps the cc65 files
  // beside it in root.
  const test::TempDir root{"kvl-pipe"};
  const fs::path dir = root / "work";
};

TEST_F(Pipeline, AssembleAndSimulatePrintsWhatTheProgramWrites) {
  write("hello.asm", kHello);
  const RunResult r = korvale({"--assemble", "hello.asm", "--sim"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "PIPELINE\n");
  ASSERT_TRUE(fs::exists(dir / "hello.xex"));
  std::string error;
  const auto segments = parseXex(test::readBytes(dir / "hello.xex"), error);
  ASSERT_TRUE(segments) << error;
  ASSERT_EQ(segments->size(), 2u);
  EXPECT_EQ((*segments)[0].address, 0x2000);
  EXPECT_EQ((*segments)[1].address, 0x02E0);
  EXPECT_EQ((*segments)[1].bytes, (Bytes{0x00, 0x20}));
}

TEST_F(Pipeline, BundledExampleRuns) {
  fs::copy_file(fs::path(KVL_SOURCE_DIR) / "examples" / "hello.asm", dir / "hello.asm");
  const RunResult r = korvale({"hello.asm", "--sim"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "HELLO FROM KORVALE\n");
}

TEST_F(Pipeline, AsmExtensionAndTextOutputs) {
  write("prog.a65", kHello);
  const RunResult r = korvale({"prog.a65", "-o", "out.xex", "--listing", "p.lst", "--map", "p.map",
                               "--lab", "p.lab", "--mads", "p.mads", "-v"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files(), (std::set<std::string>{"prog.a65", "out.xex", "p.lst", "p.map", "p.lab",
                                            "p.mads"}));
  EXPECT_NE(r.err.find("reading prog.a65 (21 lines, text, assembler source)\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("wrote out.xex (" + std::to_string(fs::file_size(dir / "out.xex")) +
                       " bytes, 1 segment(s), 40 bytes of program)\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Turbo-BASIC XL:"), std::string::npos);
  EXPECT_EQ(r.err.find("peephole:"), std::string::npos);
  EXPECT_EQ(test::labelInLabFile(test::readFile(dir / "p.lab"), "START"), 0x2000u);
}

// Without data for the banks, and with a file for a bank left out.
TEST_F(Pipeline, CodeOnlyIsAnOrdinaryExecutable) {
  expectSameAsPlainBuild({"--code-only"});
  write("data.bin", "12345678");
  const std::vector<std::string> bank = {"--code-only", "--embed", "data.bin@1:$4000"};
  expectSameAsPlainBuild(bank);
  expectLoaderOnlyWithoutCodeOnly(bank);
}

// A file for the RAM under the ROM is left out of a --code-only executable
// with the rest of the data.
TEST_F(Pipeline, CodeOnlyLeavesOutFilesForTheBanks) {
  write("data.bin", "12345678");
  const std::vector<std::string> underRom = {"--code-only", "--embed", "data.bin@$C800"};
  expectSameAsPlainBuild(underRom);
  expectLoaderOnlyWithoutCodeOnly(underRom);
}

// The lines about the program's texts come whenever their options are given,
// also before a later step fails.
TEST_F(Pipeline, VerboseTextLines) {
  write("hello.asm", kHello);
  const RunResult r = korvale({"hello.asm", "-v", "--text-under-rom", "--pack-text"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("texts left in the program: 0 bytes\n"
                       "texts packed: 0, 0 -> 0 bytes with the dictionary\nwrote hello.xex ("),
            std::string::npos)
      << r.err;
  // With --memory the report comes after them, once the compilation ends.
  const RunResult banks = korvale({"hello.asm", "-v", "--text-in-banks=2", "--memory"});
  EXPECT_EQ(banks.status, 0) << banks.err;
  const size_t texts = banks.err.find("texts left in the program: 0 bytes\n");
  EXPECT_NE(texts, std::string::npos) << banks.err;
  EXPECT_EQ(banks.err.find("texts packed"), std::string::npos) << banks.err;
  EXPECT_GT(banks.err.find("Korvale: memory ["), texts) << banks.err;
}

TEST_F(Pipeline, InitWithoutRunHasNoRunad) {
  write("init.asm", " ORG $3000\nGO RTS\n INI GO\n");
  const RunResult r = korvale({"init.asm"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::readBytes(dir / "init.xex"),
            (Bytes{0xFF, 0xFF, 0x00, 0x30, 0x00, 0x30, 0x60, 0xE2, 0x02, 0xE3, 0x02, 0x00, 0x30}));
}

// Every step that stops the compilation: exit status 1, the message, and no
// file written besides the inputs.
TEST_F(Pipeline, ErrorsStopAndWriteNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
    const char* written = nullptr;  // the one file an error after the write leaves
  };
  const std::vector<Case> cases = {
      {"output is the input", {"prog.asm", "-o", "prog.asm"},
       "error KVL202: -o prog.asm is the input: writing it would destroy the program being read "
       "(give -o with another name)"},
      {"listing is the input", {"prog.asm", "--listing", "prog.asm"},
       "error KVL202: --listing prog.asm is the input"},
      {"output is the image read from", {"games.atr:SNAKE.BAS", "-o", "games.atr"},
       "error KVL202: -o games.atr is the input"},
      {"save is the image read from", {"games.atr:SNAKE.BAS", "--save", "games.atr"},
       "error KVL202: --save games.atr is the input"},
      {"output is the charmap", {"prog.bas", "--charmap", "map.txt", "-o", "map.txt"},
       "error KVL202: -o map.txt is read too (--charmap)"},
      {"output is an embedded file", {"prog.asm", "--embed", "data.bin@$5000", "--map", "data.bin"},
       "error KVL202: --map data.bin is read too (--embed)"},
      {"output is a carried file", {"prog.asm", "--file", "H:DATA.BIN=data.bin", "--lab", "data.bin"},
       "error KVL202: --lab data.bin is read too (--file)"},
      {"output is the disk image", {"prog.asm", "--atr", "disk.atr", "-o", "disk.atr"},
       "error KVL202: -o disk.atr is read too (--atr)"},
      {"output is the simulator's input", {"prog.asm", "--sim-input", "keys.txt", "--mads", "keys.txt"},
       "error KVL202: --mads keys.txt is read too (--sim-input)"},
      // A response file is read too, whatever names it as an output: the
      // command line, the file itself, or another spelling of its path.
      {"output is the response file", {"@r.rsp", "-o", "r.rsp"},
       "error KVL202: -o r.rsp is read too (@r.rsp): writing it would destroy a file the "
       "compilation needs (give -o with another name)"},
      {"the response file names itself as an output", {"@self.rsp"},
       "error KVL202: -o self.rsp is read too (@self.rsp)"},
      {"output is the response file spelt another way", {"@./r.rsp", "--lab", "r.rsp"},
       "error KVL202: --lab r.rsp is read too (@./r.rsp)"},
      {"two outputs, one file", {"prog.asm", "--listing", "out.txt", "--map", "out.txt"},
       "error KVL202: --map out.txt is also the file of --listing: two outputs cannot share one file"},
      {"listing over the executable", {"prog.asm", "--listing", "prog.xex"},
       "error KVL202: --listing prog.xex is also the file of -o"},
      {"missing input", {"missing.asm"}, "error KVL201: cannot open file 'missing.asm'"},
      {"empty assembler source", {"empty.asm"},
       "error KVL202: empty.xex: the program has no bytes to write, so nothing is written"},
      {"assembler source without bytes", {"origin.asm", "-o", "origin.xex"},
       "error KVL202: origin.xex: the program has no bytes to write, so nothing is written"},
      {"assembler syntax", {"bad.asm", "--listing", "bad.lst"}, "bad.asm(2,2): error KVL220: "},
      {"undefined label", {"undef.asm", "--listing", "undef.lst"}, "error KVL221"},
      {"BASIC syntax", {"bad.bas", "--listing", "bad.lst"}, "bad.bas(2,"},
      {"BASIC with an undeclared procedure", {"proc.bas"},
       "proc.bas(1,4): error KVL028: there is no PROC or #NOWHERE in this program"},
      {"no line numbers in Atari BASIC", {"prog.abas", "--no-line-numbers"},
       "error KVL200: --no-line-numbers is for Turbo-BASIC XL: Atari BASIC has only line numbers "
       "to jump to"},
      {"charmap missing", {"prog.bas", "--charmap", "nothere.txt"},
       "error KVL201: cannot open file 'nothere.txt'"},
      {"data-only without bank data", {"prog.asm", "--data-only"},
       "error KVL200: --data-only: this program puts nothing into the banks or under the ROM "
       "(--embed FILE@BANK:ADDR, --text-under-rom, --text-in-banks)"},
      {"data-only with code-only", {"prog.asm", "--data-only", "--code-only"},
       "error KVL200: --data-only and --code-only are two files, one each"},
      {"data-only with code-only, not assembled", {"undef.asm", "--data-only", "--code-only"},
       "error KVL200: --data-only and --code-only are two files, one each"},
      {"unwritable output", {"prog.asm", "-o", "no/such/dir/x.xex"},
       "error KVL202: no/such/dir/x.xex: cannot write file 'no/such/dir/x.xex'"},
      // Nothing is stored on the image when -o cannot be written.
      {"unwritable output with a disk image", {"prog.asm", "-o", "no/such/dir/x.xex", "--atr", "new.atr"},
       "error KVL202: no/such/dir/x.xex: cannot write file 'no/such/dir/x.xex'"},
      {"scramble with nothing to encode", {"low.asm", "--scramble"},
       "error KVL200: --scramble: there is nothing to encode"},
      {"pack of nothing", {"empty.asm", "--pack", "-o", "p.zx2"},
       "error KVL200: empty.asm: there is nothing to pack"},
      {"embed missing", {"prog.asm", "--embed", "nothere.bin@$5000"},
       "error KVL201: cannot open file 'nothere.bin'"},
      {"embed past the end of memory", {"prog.asm", "--embed", "big.bin@$BC00"},
       "error KVL201: big.bin: does not fit at $BC00"},
      // An embedded executable's segments get the checks of a file at an
      // address: the program may not load over them, nor they into zero
      // page, the stack page, or from $C000 on, where the ROM and the
      // hardware registers lie while DOS loads them.
      {"embedded executable over the program", {"prog.bas", "--embed", "over.xex"},
       "would have to keep out of $2400-$27FF, which it cannot"},
      {"embedded executable in zero page", {"prog.bas", "--embed", "zero.xex"},
       "error KVL201: zero.xex: the segment at $0080-$008F lies in zero page or the stack page "
       "($0000-$01FF), which the OS and DOS use while the program loads"},
      {"embedded executable on the stack", {"prog.asm", "--embed", "stack.xex"},
       "error KVL201: stack.xex: the segment at $01F0-$020F lies in zero page or the stack page"},
      {"embedded executable on the registers", {"prog.bas", "--embed", "chips.xex"},
       "error KVL201: chips.xex: the segment at $D000-$D00F reaches $C000 or above, where the OS "
       "ROM and the hardware registers lie while the program loads"},
      {"embedded executable above $C000", {"prog.bas", "--embed", "rom.xex"},
       "error KVL201: rom.xex: the segment at $BF00-$C0FF reaches $C000 or above"},
      {"embedded file in zero page", {"prog.bas", "--embed", "data.bin@$0080"},
       "error KVL201: data.bin at $0080: lies in zero page or the stack page ($0000-$01FF)"},
      {"embedded file that runs into the ROM", {"prog.bas", "--embed", "big.bin@$B000"},
       "error KVL201: big.bin at $B000: reaches $C000 or above"},
      {"patch on nothing", {"prog.asm", "--patch", "$2000=1"},
       "error KVL200: --patch $2000: nothing that --embed loads is there"},
      // The executable is written before it is stored on the image; no DOS
      // template lies where the support-file search looks.
      {"disk image", {"prog.asm", "--atr", "new.atr"},
       "error KVL200: --dos dos25: the boot disk 'external/dos/Atari DOS 2/Atari DOS II Vers. 2.5.atr' "
       "was not found; looked in ",
       "prog.xex"},
      {"max errors", {"twobad.asm", "--max-errors", "1"}, "fatal error KVL207"},
      // Past $FFFF the message says where the program ends and where memory
      // stops, as it does for a program that ends between the two.
      // (1,000 different texts of 200 characters take some 200 KB: far past
      // $FFFF.)
      {"BASIC past the end of memory", {"texts.abas"},
       "and memory stops at $C000: "},
      // DATA that could never fit stops the compilation as soon as it is
      // read: 20,000 items take some 100 KB.
      {"BASIC DATA past the end of memory", {"data.abas"},
       "fatal error KVL227: the lines up to here take at least "},
      {"assembler source past the end of memory", {"top.asm"},
       "top.asm(2,2): error KVL227: the code reaches $1002D and memory stops at $10000: 45 "
       "byte(s) of it lie past the 64 KB that the 6502 addresses"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    write("prog.asm", kHello);
    write("prog.bas", "10 PRINT 1\n");
    write("prog.abas", "10 PRINT 1\n");
    write("bad.asm", " NOP\n !!\n");
    write("empty.asm", "");
    write("low.asm", " ORG $0080\nHERE .BYTE 1\n RUN HERE\n");
    write("origin.asm", " ORG $2000\nHERE\n");
    write("twobad.asm", " !!\n !!\n");
    write("undef.asm", " ORG $2000\n JMP NOWHERE\n");
    write("bad.bas", "10 PRINT 1\n20 GOTO\n");
    write("proc.bas", "10 EXEC NOWHERE\n");
    write("games.atr", std::string(16, '\0'));
    write("map.txt", "");
    write("data.bin", "12345678");
    write("big.bin", std::string(20000, 'x'));
    write("disk.atr", std::string(16, '\0'));
    write("keys.txt", "A\n");
    write("r.rsp", "prog.asm\n");
    write("self.rsp", "prog.asm -o self.rsp\n");
    write("top.asm", " ORG $FF00\n .DS 300\n .BYTE 1\n");
    write("over.xex", oneSegmentXex(0x2400, 1024));
    write("zero.xex", oneSegmentXex(0x0080, 16));
    write("stack.xex", oneSegmentXex(0x01F0, 32));
    write("chips.xex", oneSegmentXex(0xD000, 16));
    write("rom.xex", oneSegmentXex(0xBF00, 512));
    std::string data;
    for (int line = 1; line <= 1000; ++line)
      data += std::to_string(line) + " DATA 1.5,2.5,3.5,4.5,5.5,6.5,7.5,8.5,9.5,10.5,11.5,12.5,"
              "13.5,14.5,15.5,16.5,17.5,18.5,19.5,20.5\n";
    write("data.abas", data);
    std::string texts;
    for (int line = 1; line <= 1000; ++line)
      texts += std::to_string(line) + " PRINT \"" + std::to_string(line) + std::string(196, 'T') + "\"\n";
    write("texts.abas", texts);
    std::set<std::string> before = files();
    if (c.written) before.insert(c.written);
    const RunResult r = korvale(c.args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(files(), before) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// A failed check stops the executable but not the text outputs.
TEST_F(Pipeline, FailedCheckStillWritesTextOutputs) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {" ORG $C000\n NOP\n NOP\n NOP\n NOP\n NOP\nkvl_heap NOP\n",
       "error KVL227: the program reaches $C005 and memory stops at $C000: 5 byte(s) of it would "
       "land on the ROM and the hardware registers. --origin $0700 moves it down, which needs no "
       "DOS resident\n"},
      {" ORG $3FFF\nrt_xm_flag NOP\n",
       "error KVL227: the routines of extended memory reach $4000, into the window $4000-$7FFF "
       "they switch; the program has to start lower (--origin)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    fs::remove_all(dir);
    fs::create_directories(dir);
    write("check.asm", c.source);
    const RunResult r = korvale({"check.asm", "--listing", "c.lst", "--map", "c.map", "--lab",
                                 "c.lab", "--mads", "c.mads"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(files(),
              (std::set<std::string>{"check.asm", "c.lst", "c.map", "c.lab", "c.mads"}));
  }
}

TEST_F(Pipeline, BasicVerboseReportsEveryStep) {
  write("prog.bas", "10 PRINT 1\n");
  const RunResult r = korvale({"prog.bas", "-v", "--listing", "p.lst"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("reading prog.bas (1 lines, text, Turbo-BASIC XL)\n"
                       "Turbo-BASIC XL: nothing of its own\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("peephole: "), std::string::npos) << r.err;
  EXPECT_EQ(files(), (std::set<std::string>{"prog.bas", "prog.xex", "p.lst"}));
}

// The segments of an embedded executable take the place a file at their
// address takes: the layout keeps the program and its heap out of them, and
// the memory report shows them. The same bytes either way give the same
// executable and the same report.
TEST_F(Pipeline, EmbeddedExecutableIsLaidOutAsAFileAtAnAddress) {
  write("prog.bas", "10 DIM A$(100):A$=\"X\":PRINT A$\n");
  write("engine.xex", oneSegmentXex(0x9000, 1024));
  write("engine.bin", std::string(1024, '\x5A'));
  const RunResult asFile =
      korvale({"prog.bas", "--embed", "engine.bin@$9000", "--memory-map", "-o", "file.xex"});
  ASSERT_EQ(asFile.status, 0) << asFile.err;
  const RunResult asXex =
      korvale({"prog.bas", "--embed", "engine.xex", "--memory-map", "-o", "xex.xex"});
  ASSERT_EQ(asXex.status, 0) << asXex.err;
  EXPECT_NE(asXex.err.find("Korvale:   reserved $9000-$93FF   1024 bytes\n"), std::string::npos)
      << asXex.err;
  EXPECT_NE(asXex.err.find("-$8FFF"), std::string::npos) << asXex.err;  // the heap stops there
  EXPECT_EQ(asXex.err, asFile.err);
  EXPECT_EQ(test::readBytes(dir / "xex.xex"), test::readBytes(dir / "file.xex"));
}

// A program's REM @COMPILE may not make Korvale write outside the program's
// folder: the compilation stops at the REM line and writes nothing, and the
// image outside stays as it was.
TEST_F(Pipeline, ProgramWritesNothingOutsideItsFolder) {
  write("victim/games.atr", "the disk of someone else");
  const std::string absolute = (root / "anywhere.atr").string();
  const std::vector<std::string> programs = {
      "0 REM @COMPILE --atr ../victim/games.atr\n10 PRINT 1\n",
      "0 REM @COMPILE --dos t.atr --atr " + absolute + "\n10 PRINT 1\n",
  };
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    fs::remove_all(dir / "game");
    write("game/prog.bas", program);
    const RunResult r = korvale({"game/prog.bas"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("game/prog.bas(1,1): error KVL232: --atr '"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("' lies outside the program's folder, where a program may not write; "
                         "such a path can be given on the command line"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(files(), (std::set<std::string>{"game", "victim"}));
    EXPECT_FALSE(fs::exists(dir / "game" / "prog.xex"));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_EQ(test::readFile(dir / "victim" / "games.atr"), "the disk of someone else");
  }
}

// A run stopped by SIGINT or SIGTERM while it writes an output (a listing of
// some 3 MB, the disk image it stores on) leaves nothing beside its outputs:
// no temporary file and no lock. It ends as the signal ends it, and each
// output is the old file or the new one, whole. The test holds the run
// (SIGSTOP) the moment something else shows in the folder and sends the
// signal only while it is still there; a run that got past before it was
// held is started again.
TEST_F(Pipeline, ARunStoppedWhileWritingLeavesNoTemporaryFile) {
  if (!test::signalsReachPrograms()) GTEST_SKIP() << test::kNoSignals;
  std::string big = " ORG $2000\nSTART\n";
  for (int i = 0; i < 38000; ++i)
    big.append("LABEL_NUMBER_").append(std::to_string(i)).append(" NOP\n");
  write("big.asm", big + " RTS\n RUN START\n");
  write("small.asm", kHello);
  const std::string oldImage = test::atrText(test::dosTemplate("mydos"));
  struct Case {
    const char* what;
    std::vector<std::string> words;
    const char* output;  // the file whose writing is stopped
  };
  const Case cases[] = {
      {"a listing", {"big.asm", "--listing", "big.lst", "-o", "big.xex"}, "big.lst"},
      {"a disk image", {"small.asm", "-o", "small.xex", "--atr", "disk.atr"}, "disk.atr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The outputs as a whole run writes them.
    write("big.lst", "the old listing");
    write("disk.atr", oldImage);
    ASSERT_EQ(korvale(c.words).status, 0);
    const std::set<std::string> outputs = files();
    const std::string whole = test::readFile(dir / c.output);
    const std::string old = c.output == std::string("big.lst") ? "the old listing" : oldImage;
    const auto seenBeside = [&] { return files() != outputs; };

    for (const int signal : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
      bool caught = false;
      for (int attempt = 0; attempt < 100 && !caught; ++attempt) {
        write(c.output, old);
        std::vector<std::string> args{KVL_BINARY};
        args.insert(args.end(), c.words.begin(), c.words.end());
        test::StartedProgram run(args, dir);
        while (run.running() && !seenBeside()) {
        }
        if (!run.pause()) continue;  // it ended before anything was seen
        caught = seenBeside();
        if (caught) run.signal(signal);
        run.resume();
        const RunResult r = run.wait();
        if (!caught) continue;
        EXPECT_EQ(r.signal, signal) << r.err;
        EXPECT_EQ(r.status, -1);
        EXPECT_EQ(files(), outputs);
        const std::string now = test::readFile(dir / c.output);
        EXPECT_TRUE(now == old || now == whole) << now.size() << " bytes";
      }
      EXPECT_TRUE(caught) << "no run was held while it wrote";
    }
  }
}

TEST_F(Pipeline, OutputThatDoesNotExistYetIsNeverTheInput) {
  write("prog.asm", kHello);
  const RunResult r = korvale({"prog.asm", "-o", "./sub/../prog.xex"});
  // What matters is that it was not refused as the input.
  EXPECT_EQ(r.err.find("is the input"), std::string::npos) << r.err;
  if (fs::path::preferred_separator == '\\') {
    // Windows takes "sub\.." out of the path before it looks for sub.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files(), (std::set<std::string>{"prog.asm", "prog.xex"}));
    return;
  }
  // sub does not exist, so the path cannot be written.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Korvale: error KVL202: ./sub/../prog.xex: cannot write file './sub/../prog.xex'\n");
  EXPECT_EQ(files(), (std::set<std::string>{"prog.asm"}));
}

// ---------------------------------------------------------------------------
// The same program through ca65/ld65 and through korvale --assemble.

TEST_F(Pipeline, SameSegmentsAsCa65AndLd65) {
  const std::optional<test::Cc65Tools> tools = test::findCc65Tools();
  if (!tools)
    GTEST_SKIP() << "ca65/ld65 (the cc65 package) not found in /usr/bin or /usr/local/bin; the "
                    "cross-check of --assemble with an independent assembler is skipped";

  // Three pieces at three addresses, zero-page and absolute operands, a
  // forward branch, data tables, an init routine on the last piece and a run
  // address.
  write("prog.asm", R"(COLOR = $02C8
PTR = $CB
        ORG $2000
START   LDA #$34
        STA COLOR
        LDA #<TABLE
        STA PTR
        LDA #>TABLE
        STA PTR+1
        LDY #0
LOOP    LDA (PTR),Y
        BEQ DONE
        STA $0600,Y
        INY
        BNE LOOP
DONE    JMP SUB
        ORG $3000
TABLE   .BYTE "DATA",0
WORDS   .WORD START,TABLE,DONE-START
        ORG $4000
SUB     LDX #3
AGAIN   DEX
        BPL AGAIN
        RTS
SETUP   LDA #1
        STA COLOR+1
        RTS
        RUN START
        INI SETUP
)");
  test::writeFile(root / "prog.s", R"(COLOR = $02C8
PTR = $CB
.export start
.segment "A"
start:  LDA #$34
        STA COLOR
        LDA #<TABLE
        STA PTR
        LDA #>TABLE
        STA PTR+1
        LDY #0
LOOP:   LDA (PTR),Y
        BEQ DONE
        STA $0600,Y
        INY
        BNE LOOP
DONE:   JMP SUB
.segment "B"
TABLE:  .BYTE "DATA",0
WORDS:  .WORD start,TABLE,DONE-start
.segment "C"
SUB:    LDX #3
AGAIN:  DEX
        BPL AGAIN
        RTS
.export SETUP
SETUP:  LDA #1
        STA COLOR+1
        RTS
)");
  test::writeFile(root / "link.cfg", R"(MEMORY {
  A: file = %O, start = $2000, size = $1000;
  B: file = %O, start = $3000, size = $1000;
  C: file = %O, start = $4000, size = $1000;
}
SEGMENTS {
  A: load = A, type = ro;
  B: load = B, type = ro;
  C: load = C, type = ro;
}
FILES { %O: format = atari; }
FORMATS { atari: runad = start, initad = C: SETUP; }
)");
  const fs::path object = root / "prog.o";
  const fs::path theirs = root / "theirs.xex";
  const RunResult assembled =
      test::runProgram({tools->ca65, "-o", object.string(), (root / "prog.s").string()}, root);
  ASSERT_EQ(assembled.status, 0) << assembled.out << assembled.err;
  const RunResult linked = test::runProgram(
      {tools->ld65, "-C", (root / "link.cfg").string(), "-o", theirs.string(), object.string()},
      root);
  ASSERT_EQ(linked.status, 0) << linked.out << linked.err;

  const RunResult ours = korvale({"--assemble", "prog.asm", "-o", "ours.xex"});
  ASSERT_EQ(ours.status, 0) << ours.err;

  std::string error;
  const auto theirSegments = parseXex(test::readBytes(theirs), error);
  ASSERT_TRUE(theirSegments) << error;
  const auto ourSegments = parseXex(test::readBytes(dir / "ours.xex"), error);
  ASSERT_TRUE(ourSegments) << error;

  // ld65 puts the INITAD right after the piece it belongs to and the RUNAD
  // last; korvale puts both at the end. With the init routine in the last
  // piece, both orders are the same.
  ASSERT_EQ(ourSegments->size(), theirSegments->size());
  for (size_t i = 0; i < ourSegments->size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*ourSegments)[i].address, (*theirSegments)[i].address);
    EXPECT_EQ((*ourSegments)[i].bytes, (*theirSegments)[i].bytes);
  }
}

}  // namespace
}  // namespace kvl
