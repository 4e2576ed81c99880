// Loading the program from the outside: the korvale program run in a fresh
// folder on REM @COMPILE and REM @VERSION lines, INCLUDE chains, SAVEd
// programs given back with --save and --list, and Windows-1250 listings.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "basic/charset.h"
#include "helpers/basic_run.h"
#include "helpers/disk_images.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"

namespace kvl {
namespace {
namespace fs = std::filesystem;

using test::RunResult;

const fs::path kData = fs::path(KVL_TEST_DATA) / "driver" / "data" / "loading";

class Loading : public ::testing::Test {
 protected:
  // Runs korvale with fixed arguments (no shell) in the work folder.
  RunResult korvale(const std::vector<std::string>& words) { return test::runKorvale(words, dir); }

  void write(const std::string& name, const std::string& text) { dir.write(name, text); }

  const test::TempDir dir{"kvl-load"};
};

// The errors that the loading steps report; what comes after them (the
// parse, the code) is not looked at here.
bool hasLoadingError(const RunResult& r) {
  for (const char* code : {"KVL057", "KVL200", "KVL201", "KVL202", "KVL232"})
    if (r.err.find(std::string("error ") + code) != std::string::npos) return true;
  return false;
}

TEST_F(Loading, RemCompileErrorsStopBeforeAnythingIsWritten) {
  struct Case {
    const char* program;
    std::string line;
  };
  const Case cases[] = {
      {"10 REM @COMPILE --xmem --sim\n20 PRINT\n",
       "prog.bas(1,1): error KVL232: '--sim' cannot be given in the program, only on the command "
       "line (REM @COMPILE takes --dialect, -O0/1/2, --quirks, --strict, --xmem, --modern, "
       "--text-under-rom, --text-in-banks, --pack-text, --rom-fp, --origin, --ramtop, --reserve, "
       "--embed, --patch, --file, --basic-screen, --exit-to-dos, --keep-rem, --line-delay, "
       "--atr, --dos, --no-line-numbers, --charmap, --screen-codes, --scramble, --scramble-fx, "
       "--scramble-level, --scramble-key, --int)"},
      {"10 REM @COMPILE game.bas\n",
       "prog.bas(1,1): error KVL232: 'game.bas' is not an option (the program is named on the "
       "command line)"},
      {"\n5 . @COMPILE --origin $G000\n",
       "prog.bas(2,1): error KVL232: --origin needs an address"},
      {"10 REM @VERSION 1.0.0.209\n20 PRINT\n",
       "prog.bas(1,1): error KVL232: this program needs Korvale 1.0.0.209 or newer, this is "
       "1.0.0.208"},
      {"10 REM @VERSION 2\n",
       "prog.bas(1,1): error KVL232: this program needs Korvale 2.0.0.0 or newer, this is "
       "1.0.0.208"},
      {"10 REM @VERSION\n",
       "prog.bas(1,1): error KVL232: REM @VERSION needs a version, e.g. REM @VERSION 1.0.0.208"},
  };
  for (const Case& c : cases) {
    write("prog.bas", c.program);
    const RunResult r = korvale({"prog.bas", "--list", "prog.lst"});
    EXPECT_EQ(r.status, 1) << c.program;
    EXPECT_TRUE(r.hasLine(c.line)) << c.program << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir / "prog.lst")) << c.program;
    EXPECT_FALSE(fs::exists(dir / "prog.xex")) << c.program;
  }
}

TEST_F(Loading, RemCompileWarningsAndVerbose) {
  write("prog.bas",
        "0 REM @COMPILE --origin $3000 -O1 --xmem\n"
        "1 REM @VERSION 1.0.0.208\n"
        "10 PRINT\n"
        "20 REM @COMPILE --int\n"
        "30 REM @VERSION 9\n");
  const RunResult r = korvale({"prog.bas", "--origin", "$2000", "-O0", "-v"});
  EXPECT_FALSE(hasLoadingError(r)) << r.err;
  for (const std::string line :
       {"prog.bas(4,1): warning KVL232: REM @COMPILE counts only before the first statement of "
        "the program; this one is left out",
        "prog.bas(5,1): warning KVL232: REM @VERSION counts only before the first statement of "
        "the program; this one is left out",
        "Korvale: warning KVL232: the command line's -o# goes before the one in the program's "
        "REM @COMPILE",
        "Korvale: warning KVL232: the command line's --origin goes before the one in the "
        "program's REM @COMPILE",
        "REM @COMPILE: --origin --xmem -o#"})
    EXPECT_TRUE(r.hasLine(line)) << line << "\n" << r.err;

  // The same origin on both sides: no warning. --no-source-options: the lines
  // are not read at all.
  const RunResult same = korvale({"prog.bas", "--origin", "$3000", "-O1"});
  EXPECT_EQ(same.err.find("goes before"), std::string::npos) << same.err;
  const RunResult off = korvale({"prog.bas", "--no-source-options", "-v"});
  EXPECT_EQ(off.err.find("KVL232"), std::string::npos) << off.err;
  EXPECT_EQ(off.err.find("REM @COMPILE:"), std::string::npos) << off.err;
}

TEST_F(Loading, RemCompileChoosesTheDialectAndIncludeMode) {
  // --modern --no-line-numbers from the program itself switch INCLUDE on,
  // and --list numbers the expanded lines.
  write("prog.bas",
        "REM @COMPILE --modern --no-line-numbers\n"
        "PRINT 1\n"
        "INCLUDE \"lib.bas\"\n"
        "PRINT 3\n");
  write("lib.bas", "PRINT 21\r\n\r\nPRINT 22\r\n");
  const RunResult r = korvale({"prog.bas", "--list", "prog.lst", "-v"});
  EXPECT_FALSE(hasLoadingError(r)) << r.err;
  EXPECT_TRUE(r.hasLine("including lib.bas (3 lines)")) << r.err;
  // The option goes with the blanks after it; the one before it stays.
  EXPECT_EQ(test::readFile(dir / "prog.lst"),
            "1 REM @COMPILE --modern \n"
            "2 PRINT 1\n"
            "3 PRINT 21\n"
            "5 PRINT 22\n"
            "6 PRINT 3\n");

  // Named .abas, the program is Atari BASIC, which has only line numbers.
  write("prog.abas", "REM @COMPILE --modern --no-line-numbers\nPRINT 1\n");
  const RunResult atari = korvale({"prog.abas"});
  EXPECT_EQ(atari.status, 1);
  EXPECT_TRUE(atari.hasLine("Korvale: error KVL200: --no-line-numbers is for Turbo-BASIC XL: "
                            "Atari BASIC has only line numbers to jump to"))
      << atari.err;
}

TEST_F(Loading, IncludeChainsWithTheirNotes) {
  write("prog.bas", "PRINT 1\nINCLUDE \"LIB>A.BAS\"\nPRINT 3\n");
  write("LIB/A.BAS", "PRINT 21\n  INCLUDE \"B\"\n");
  write("LIB/B.BAS", "PRINT 31\nINCLUDE \"MISSING.BAS\"\nINCLUDE \"A.BAS\"\n");
  const RunResult r = korvale({"prog.bas", "--modern", "--no-line-numbers", "--list", "p.lst"});
  EXPECT_EQ(r.status, 1);
  // The folder joined with the system's separator.
  const std::string lib = (fs::path("LIB") / "").string();
  EXPECT_EQ(r.errLines(),
            (std::vector<std::string>{
                lib + "B.BAS(2,9): error KVL057: INCLUDE file not found: MISSING.BAS",
                lib + "A.BAS(2,11): note: included from here",
                "prog.bas(2,9): note: included from here",
                lib + "B.BAS(3,9): error KVL057: recursive INCLUDE of " + lib + "A.BAS",
                lib + "A.BAS(2,11): note: included from here",
                "prog.bas(2,9): note: included from here"}));
  // An INCLUDE error stops the compilation before --list.
  EXPECT_FALSE(fs::exists(dir / "p.lst"));

  // Without --modern and --no-line-numbers the directive is refused.
  write("old.bas", "10 PRINT 1\n20 INCLUDE \"LIB>A.BAS\"\n");
  const RunResult refused = korvale({"old.bas"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errLines(),
            (std::vector<std::string>{
                "old.bas(2,12): error KVL057: INCLUDE needs --modern and a Turbo-BASIC XL "
                "program without line numbers (--no-line-numbers): with them, two files would "
                "bring the same numbers"}));
}

TEST_F(Loading, SavedProgramsSaveAndList) {
  struct Case {
    const char* file;
    const char* dialect;
    std::string listing;  // in ATASCII
  };
  const Case cases[] = {
      {"saved_atari.bas", "Atari BASIC",
       "10 REM @COMPILE -O1\x9B" "20 PRINT \"H\xC9\";X\x9B" "30 X=1\x9B" "40 END\x9B"},
      {"saved_turbo.bas", "Turbo-BASIC XL", "10 DPOKE $D000,$0A\x9B" "20 CLS\x9B"},
      // Written by the interpreter's SAVE: a comma after PRINT's channel.
      {"saved_print_channel.bas", "Atari BASIC",
       "10 PRINT \"AB\";:PRINT #0,\"C\"\x9B" "20 PRINT #0,\"D\";\"E\"\x9B" "25 PRINT #0;\"F\"\x9B"
       "30 PRINT \"DONE\"\x9B"},
  };
  for (const Case& c : cases) {
    const std::string input = (kData / c.file).string();
    const RunResult r =
        korvale({input, "-o", "prog.xex", "--save", "copy.bas", "--list", "prog.lst", "-v"});
    EXPECT_FALSE(hasLoadingError(r)) << r.err;
    EXPECT_EQ(test::readFile(dir / "copy.bas"), test::readFile(kData / c.file)) << c.file;
    EXPECT_EQ(test::readFile(dir / "prog.lst"), [&] {
      std::string utf8;
      std::size_t start = 0;
      for (std::size_t end; (end = c.listing.find('\x9B', start)) != std::string::npos;
           start = end + 1)
        utf8 += atasciiToUtf8(c.listing.substr(start, end - start)) + "\n";
      return utf8;
    }()) << c.file;
    EXPECT_NE(r.err.find(std::string(", SAVEd, ") + c.dialect + ")"), std::string::npos)
        << r.err;

    const RunResult a = korvale({input, "-o", "prog.xex", "--list", "prog.atl", "--list-atascii"});
    EXPECT_FALSE(hasLoadingError(a)) << a.err;
    EXPECT_EQ(test::readFile(dir / "prog.atl"), c.listing) << c.file;
  }

  // The SAVEd program's REM @COMPILE counts, on its listing.
  const RunResult o = korvale({(kData / "saved_atari.bas").string(), "-o", "prog.xex", "-O0"});
  EXPECT_TRUE(o.hasLine("Korvale: warning KVL232: the command line's -o# goes before the one in "
                        "the program's REM @COMPILE"))
      << o.err;
}

// A SAVEd program is listed in the style of the dialect it is compiled in:
// Turbo-BASIC XL's LIST indents the lines of a FOR loop and writes no blank
// in front of NOT, whether the dialect comes from the command line, from a
// REM @COMPILE line or from a token of that dialect. These two hold none,
// and Turbo-BASIC XL SAVEd them.
TEST_F(Loading, SavedProgramsListInTheStyleOfTheirDialect) {
  const std::string atari = "10 FOR I=1 TO 2\n20 A= NOT 1\n30 NEXT I\n";
  const std::string turbo = "10 FOR I=1 TO 2\n20   A=NOT 1\n30 NEXT I\n";
  const std::string compileLine = "5 REM @COMPILE --dialect turbo\n";
  struct Case {
    const char* file;
    std::vector<std::string> options;
    std::string listing;  // as TBXL's LIST shows it, and as Altirra BASIC's for Atari BASIC
  };
  const Case cases[] = {
      {"saved_by_turbo.bas", {}, atari},
      {"saved_by_turbo.bas", {"--dialect", "turbo"}, turbo},
      {"saved_by_turbo_compile_line.bas", {}, compileLine + turbo},
      {"saved_by_turbo_compile_line.bas", {"--dialect", "atari"}, compileLine + atari},
      {"saved_turbo.bas", {"--dialect", "atari"}, "10 DPOKE $D000,$0A\n20 CLS\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {(kData / c.file).string(), "-o", "prog.xex", "--list",
                                      "prog.lst"};
    words.insert(words.end(), c.options.begin(), c.options.end());
    const RunResult r = korvale(words);
    EXPECT_FALSE(hasLoadingError(r)) << r.err;
    EXPECT_EQ(test::readFile(dir / "prog.lst"), c.listing) << c.file;
  }
}

// An ATASCII program whose lines hold the bytes in DATA, in a string and in
// a REM, 32 bytes a line. $9B ends a line and stands in none of them; a '"'
// would end the string, so the strings go without it.
std::string atasciiProgramOf(const std::string& bytes) {
  std::string program;
  int number = 10;
  auto line = [&](const char* statement, const std::string& text, const char* end) {
    program += std::to_string(number) + statement + text + end + '\x9B';
    number += 10;
  };
  for (std::size_t at = 0; at < bytes.size(); at += 32) {
    const std::string chunk = bytes.substr(at, 32);
    std::string quoted;
    for (const char c : chunk)
      if (c != '"') quoted += c;
    line(" DATA ", chunk, "");
    line(" PRINT \"", quoted, "\"");
    line(" REM ", chunk, "");
  }
  return program;
}

// What --list writes of an ATASCII program compiles back to the same
// executable, and --list-atascii gives the program's bytes back from both.
TEST_F(Loading, ListingCompilesBackToTheSameProgram) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b)
    if (b != 0x9B) everyByte += static_cast<char>(b);
  const std::string cases[] = {
      atasciiProgramOf("\x1B\x1B"),
      // The bytes whose characters end in $9B in UTF-8 outnumber the line
      // ends of the listing: ESC, ATASCII $03 and $DB.
      atasciiProgramOf(std::string(24, '\x1B') + std::string(24, '\x03') + std::string(24, '\xDB')),
      atasciiProgramOf(everyByte),
  };
  for (const std::string& program : cases) {
    const std::string shown = testing::PrintToString(program);
    write("prog.bas", program);
    const RunResult first =
        korvale({"prog.bas", "--keep-rem", "-o", "first.xex", "--list", "prog.lst"});
    ASSERT_EQ(first.status, 0) << shown << "\n" << first.err;
    // The executable holds the texts: the first string is in it as written.
    const std::string xex = test::readFile(dir / "first.xex");
    const std::size_t text = program.find("PRINT \"") + 7;
    ASSERT_NE(xex.find(program.substr(text, program.find('"', text) - text)), std::string::npos)
        << shown;

    const RunResult again = korvale({"prog.lst", "--keep-rem", "-o", "again.xex"});
    EXPECT_EQ(again.status, 0) << shown << "\n" << again.err;
    const std::string back = test::readFile(dir / "again.xex");
    const auto differ = std::mismatch(back.begin(), back.end(), xex.begin(), xex.end());
    EXPECT_TRUE(back == xex) << shown << "\n" << back.size() << " bytes against " << xex.size()
                             << ", the first difference at " << (differ.first - back.begin());

    for (const char* input : {"prog.bas", "prog.lst"}) {
      const RunResult a =
          korvale({input, "-o", "prog.xex", "--list", "prog.atl", "--list-atascii"});
      EXPECT_EQ(a.status, 0) << input << "\n" << a.err;
      EXPECT_EQ(test::readFile(dir / "prog.atl"), program) << input << " " << shown;
    }
  }
}

// The interpreter's SAVEd program runs as the interpreters run it: the comma
// after the channel moves to the next tab stop.
TEST_F(Loading, SavedProgramRunsAsTheInterpreterRunsIt) {
  if (test::sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(test::kNoRomMessage);
  const RunResult r =
      korvale({(kData / "saved_print_channel.bas").string(), "-o", "prog.xex", "--sim",
               "--sim-screen", "--rom", test::sharedRom().string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::withoutMargin(test::trimScreen(r.out)),
            "AB          C\n"
            "          DE\n"
            "F\n"
            "DONE\n");
}

// A file that begins as a SAVEd program but is shorter than its header
// says (Altirra BASIC's LOAD stops with error 136, Turbo-BASIC XL's clears
// the program), or whose header's pointers run backwards, is refused with
// one error that says so, whichever dialect SAVEd it and whether it is read
// from the host or from a disk image.
TEST_F(Loading, SavedProgramCutShortIsOneError) {
  const std::string atari = test::readFile(kData / "saved_atari.bas");  // 80 bytes
  const std::string turbo = test::readFile(kData / "saved_turbo.bas");  // 56 bytes
  ASSERT_EQ(atari.size(), 80u);
  ASSERT_EQ(turbo.size(), 56u);
  std::string backwards = turbo;
  backwards[10] = '\x00';  // STMCUR $0100, before STMTAB $0109
  struct Case {
    const char* what;
    std::string bytes;
    std::string fault;
  };
  const Case cases[] = {
      {"Atari BASIC cut in its statements", atari.substr(0, 40),
       "it is cut short (the header gives 80 bytes, the file has 40)"},
      {"Turbo-BASIC XL cut in its statements", turbo.substr(0, 30),
       "it is cut short (the header gives 56 bytes, the file has 30)"},
      {"Turbo-BASIC XL one byte short", turbo.substr(0, 55),
       "it is cut short (the header gives 56 bytes, the file has 55)"},
      {"Atari BASIC cut in its header", atari.substr(0, 10),
       "it is cut short (the header alone takes 14 bytes, the file has 10)"},
      {"pointers backwards", backwards,
       "its header's pointers run backwards (STMCUR $0100 lies before STMTAB $0109)"},
  };
  output::DiskImage image = test::formatDos2();
  for (std::size_t n = 0; n < std::size(cases); ++n)
    ASSERT_TRUE(test::putFile(image, "CUT" + std::to_string(n) + ".BAS", cases[n].bytes));
  test::writeAtr(dir / "disk.atr", image);

  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    write("cut.bas", c.bytes);
    const std::string member = "disk.atr:CUT" + std::to_string(n) + ".BAS";
    for (const std::string& input : {std::string("cut.bas"), member}) {
      const RunResult r = korvale({input, "-o", "cut.xex"});
      EXPECT_EQ(r.status, 1) << c.what << " " << input;
      EXPECT_EQ(r.errLines(), (std::vector<std::string>{
                                  "Korvale: error KVL201: " + input +
                                  ": a SAVEd program that cannot be read: " + c.fault}))
          << c.what << " " << input;
      EXPECT_FALSE(fs::exists(dir / "cut.xex")) << c.what << " " << input;
    }
  }
}

// A listing whose file ends in bytes $1A (Ctrl-Z), as XMODEM and old PC
// editors pad the last block, compiles without them and runs as the
// interpreters run it after ENTER (both leave the padding out); a $1A in a
// string stays the character it is. Padding in place of the last line end
// leaves that line a last line without an end, which is kept as ever.
TEST_F(Loading, ListingPaddedWithCtrlZCompiles) {
  const std::vector<std::string> lines = {"10 PRINT \"HELLO\"",
                                          "20 FOR I=1 TO 3:PRINT I;:NEXT I:PRINT",
                                          "30 PRINT ASC(\"\x1A\");\" \";LEN(\"A\x1A" "B\")"};
  auto joined = [&lines](const std::string& end) {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    std::string note;
  };
  const Case cases[] = {
      {"LF", joined("\n") + "\x1A\x1A\x1A",
       "(4,1): note: 3 byte(s) $1A (Ctrl-Z) that pad the end of the file are left out"},
      {"CR LF", joined("\r\n") + std::string(40, '\x1A'),
       "(4,1): note: 40 byte(s) $1A (Ctrl-Z) that pad the end of the file are left out"},
      {"ATASCII", joined("\x9B") + "\x1A",
       "(4,1): note: 1 byte(s) $1A (Ctrl-Z) that pad the end of the file are left out"},
      {"in place of the last LF", joined("\n").substr(0, joined("\n").size() - 1) + "\x1A\x1A",
       "(3," + std::to_string(lines[2].size() + 1) +
           "): note: 2 byte(s) $1A (Ctrl-Z) that pad the end of the file are left out"},
  };
  if (test::sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(test::kNoRomMessage);
  for (const Case& c : cases) {
    for (const char* name : {"prog.abas", "prog.tbas"}) {
      write(name, c.text);
      const RunResult r = korvale({name, "-o", "prog.xex", "--sim", "--sim-screen", "--rom",
                                   test::sharedRom().string()});
      EXPECT_EQ(r.status, 0) << c.what << " " << name << "\n" << r.err;
      EXPECT_EQ(r.errLines(), (std::vector<std::string>{name + c.note})) << c.what << " " << name;
      EXPECT_EQ(test::withoutMargin(test::trimScreen(r.out)), "HELLO\n123\n26 3\n")
          << c.what << " " << name;
    }
  }
}

TEST_F(Loading, SaveAndListFailures) {
  write("prog.bas", "10 PRINT\r\n20 END\r\n");
  const RunResult r = korvale({"prog.bas", "--save", "copy.bas", "--list", "prog.lst"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.hasLine("Korvale: error KVL201: --save needs a SAVEd program, or an XEX with one "
                        "in it; this one is a listing"))
      << r.err;
  EXPECT_FALSE(fs::exists(dir / "copy.bas"));
  // The listing is still written, with LF line ends.
  EXPECT_EQ(test::readFile(dir / "prog.lst"), "10 PRINT\n20 END\n");
  EXPECT_FALSE(fs::exists(dir / "prog.xex"));

  if (fs::exists("/dev/full")) {
    const RunResult full = korvale({"prog.bas", "--list", "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(full.hasLine("Korvale: error KVL201: /dev/full: cannot write the listing"))
        << full.err;
  }
}

TEST_F(Loading, Cp1250ListingKeepsItsLines) {
  // Ě and Ň become the bytes of LF and CR; the program keeps its two lines.
  write("cz.bas", "10 PRINT \"\xCC\xD2\xE1\"\r\n20 END\r\n");
  const RunResult r = korvale({"cz.bas", "--from-cp1250", "--list", "cz.lst", "--list-atascii"});
  EXPECT_FALSE(hasLoadingError(r)) << r.err;
  EXPECT_EQ(test::readFile(dir / "cz.lst"), "10 PRINT \"\x0A\x0D\x01\"\x9B" "20 END\x9B");

  const RunResult missing = korvale({"none.bas", "--from-cp1250"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.hasLine("Korvale: error KVL201: cannot open file 'none.bas'"))
      << missing.err;
}

// A directory given as the program is named as one, once, in every way a
// program is read.
TEST_F(Loading, DirectoryAsTheProgram) {
  const std::vector<std::vector<std::string>> cases = {
      {"games.bas"},
      {"games.asm"},
      {"games.xex", "-o", "out.xex"},
      {"games.bas", "--from-cp1250"}};
  for (const std::vector<std::string>& words : cases) {
    const std::string name = words[0];
    std::filesystem::create_directory(dir.path() / name);
    const RunResult r = korvale(words);
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.err, "Korvale: error KVL201: '" + name + "' is a directory, not a file\n")
        << name;
  }
}

TEST_F(Loading, CharmapBesideTheProgram) {
  write("games/prog.bas", "10 PRINT \"\xC3\xA1\"\n");
  write("games/cz.map", "\xC3\xA1 $01\n");
  const RunResult r =
      korvale({"games/prog.bas", "--charmap", "cz.map", "--list", "p.atl", "--list-atascii"});
  EXPECT_FALSE(hasLoadingError(r)) << r.err;
  EXPECT_EQ(test::readFile(dir / "p.atl"), "10 PRINT \"\x01\"\x9B");

  write("games/bad.map", "A 5\n");
  const RunResult bad = korvale({"games/prog.bas", "--charmap", "games/bad.map"});
  EXPECT_EQ(bad.status, 1);
  ASSERT_FALSE(bad.errLines().empty());
  EXPECT_EQ(bad.errLines()[0].rfind("Korvale: error KVL200: --charmap games/bad.map: line 1: ", 0),
            0u)
      << bad.err;
}

// A line that holds only its number takes the line of that number out; the
// listing keeps the lines as they were written, that one too, so that it
// compiles back to the same program.
TEST_F(Loading, AListingKeepsTheLineThatTakesANumberOut) {
  const std::string program =
      "10 GOTO 30\n20 PRINT \"TWENTY\"\n30 PRINT \"THIRTY\"\n40 PRINT \"FORTY\"\n30\n";
  write("prog.abas", program);
  const std::string missing = "(1,4): error KVL012: line 30 does not exist";
  const RunResult r = korvale({"prog.abas", "--list", "listed.abas"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.hasLine("prog.abas" + missing)) << r.err;
  EXPECT_EQ(test::readFile(dir / "listed.abas"), program);
  const RunResult again = korvale({"listed.abas"});
  EXPECT_EQ(again.status, 1);
  EXPECT_TRUE(again.hasLine("listed.abas" + missing)) << again.err;
}

}  // namespace
}  // namespace kvl
