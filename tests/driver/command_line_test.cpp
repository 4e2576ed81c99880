// The option table, parseCommandLine, the merge helpers and the usage text.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/command_line_support.h"
#include "support/options.h"

namespace kvl {
namespace {

using test::Parsed;
using test::parse;

// The table is probed from two sides: a sample of names must be present, and each key that is
// present must be in lower case and have a handler. The second half matters because typed names
// are lowered before they are looked up, so a key with a capital letter could not be reached from
// the command line.
TEST(OptionTable, HoldsEveryNameOnce) {
  const SwitchTable& table = switchTable();
  // Aliases count one by one, so -o and --output are two of the 76. Adding or removing a spelling
  // changes this number, which guards against a name slipping in or out unnoticed.
  EXPECT_EQ(table.size(), 76u);
  EXPECT_EQ(&table, &switchTable());  // built once
  // A sample, not the full list: it takes in options with several spellings, and the three levels,
  // which are three separate keys stored in lower case although the usage text shows them as -O0,
  // -O1 and -O2.
  for (const char* name : {"-o", "--output", "--lab", "--labels", "-o0", "-o1", "-o2", "-v",
                           "--verbose", "-h", "--help", "-?", "--sim-trig", "--sim-stick",
                           "--mem-lo", "--mem-top", "--origin", "--ramtop", "--basic",
                           "--assemble", "--no-source-options", "--version"})
    EXPECT_TRUE(table.count(name)) << name;
  for (const auto& [name, handler] : table) {
    // The key is compared with a lowered copy of itself, so a key such as "--Dos" would fail
    // against "--dos". The cast to unsigned char is needed because std::tolower is undefined for
    // negative values other than EOF, which a plain char can hold.
    EXPECT_EQ(name, [&] {
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return lower;
    }()) << name;
    // An empty handler would still pass the name checks above and show up only when somebody used
    // the option.
    EXPECT_TRUE(static_cast<bool>(handler)) << name;
  }
}

// Registering a name a second time must not replace its handler, yet the other names of that same
// call still have to be added. The --x and --y lookups check one half of this each.
TEST(OptionTable, AddSwitchKeepsTheFirstHandler) {
  SwitchTable table;
  // The two handlers differ in their result as well as in what they write, so the checks below can
  // tell which of them ended up under a name.
  addSwitch(table, {"--x"}, [](const Switch& sw) {
    sw.options.verbose = true;
    return true;
  });
  // Here --x is a duplicate and --y is new. If the call stopped at the duplicate, table.at("--y")
  // would throw std::out_of_range.
  addSwitch(table, {"--x", "--y"}, [](const Switch&) { return false; });
  Options options;
  std::string error;
  std::size_t index = 0;
  const std::vector<std::string> words = {"--x"};
  // The handler is called directly, without the parser, so the Switch has to be filled in by hand.
  // The handler gets it as const but still writes through sw.options, which is how verbose arrives
  // in the local options checked next.
  EXPECT_TRUE(table.at("--x")(Switch{words, index, "--x", "", options, error}));
  EXPECT_TRUE(options.verbose);
  EXPECT_FALSE(table.at("--y")(Switch{words, index, "--y", "", options, error}));
}

// This list is kept apart from the switch table, so the two can drift. The test fixes its length
// and its two ends, rules out duplicates, and requires each name to be a key of the table; it does
// not ask the reverse, that an option of the table be in the list.
TEST(SourceOptionNames, AreTheThirtyTwoInTheTable) {
  const std::vector<std::string>& names = sourceOptionNames();
  // ASSERT rather than EXPECT, because front() and back() on an empty vector are undefined.
  ASSERT_EQ(names.size(), 32u);
  EXPECT_EQ(names.front(), "--dialect");
  EXPECT_EQ(names.back(), "--int");
  // A set drops repeats, so it reaches 32 only when all the names differ; one doubled name would
  // give 31.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 32u);
  for (const std::string& name : names) EXPECT_TRUE(switchTable().count(name)) << name;
}

// Case is ignored but the whole word counts: "-O1" and "-o1" are the same option, while "-O" and
// "-O1" are two different ones. The set `given` is checked along the way because it keeps the
// spelling that was used, in lower case.
TEST(ParseCommandLine, NamesAreMatchedInLowerCaseAndExactly) {
  EXPECT_EQ(parse({"-O1"}).options.optimizeLevel, 1);
  EXPECT_EQ(parse({"-o1"}).options.optimizeLevel, 1);
  EXPECT_EQ(parse({"-O0"}).options.optimizeLevel, 0);
  // Lowered, "-O" is "-o", the output option, so it takes the next word as its value. Only the
  // digit makes the word an optimization level.
  Parsed p = parse({"-O", "out.xex"});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.options.output, "out.xex");
  // The key is the alias that was typed, not one common name for the option: "-o" here and
  // "--output" in the next case, though both fill the same field.
  EXPECT_EQ(p.options.given, (std::set<std::string>{"-o"}));

  // With "=" the value is in the same word, so the name has to be cut off before it is lowered and
  // looked up; `given` gets the name without "=x.xex".
  p = parse({"--OUTPUT=x.xex"});
  EXPECT_EQ(p.options.output, "x.xex");
  EXPECT_EQ(p.options.given, (std::set<std::string>{"--output"}));

  // A switch that takes no value is turned on by being there. The text after "=" is not read as a
  // yes or no, so "=0" does not turn it off.
  EXPECT_TRUE(parse({"--int=0"}).options.intMode);
  // Since case is ignored, "-V" is verbose and cannot serve as a short form of --version.
  EXPECT_TRUE(parse({"-V"}).options.verbose);
  EXPECT_TRUE(parse({"-H"}).options.help);
  EXPECT_TRUE(parse({"-?"}).options.help);

  // inputKind holds a value together with a flag that says it was chosen, so both are checked: the
  // value alone would not tell a choice from a default.
  p = parse({"--assemble"});
  EXPECT_EQ(p.options.inputKind.value, InputKind::Assembler);
  EXPECT_TRUE(p.options.inputKind.set);
  // --assemble and --basic write the same field and do not clash: the later word wins, and the
  // flag stays set.
  p = parse({"--assemble", "--basic"});
  EXPECT_EQ(p.options.inputKind.value, InputKind::Basic);
  EXPECT_TRUE(p.options.inputKind.set);
}

// Each row must make the parser return false with exactly this message, so a reworded message has
// to be changed here as well.
TEST(ParseCommandLine, Failures) {
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  // Messages quote the word as typed: "--DOS" keeps its capitals and "--file=" its "=", although
  // the lookup uses the lowered name. "-vh" is not split into -v and -h, and "--verb" is not
  // completed to --verbose. A second input is an error that names both files.
  const Case cases[] = {
      {{"-O3"}, "unknown option -O3"},
      {{"-vh"}, "unknown option -vh"},
      {{"--foo=1"}, "unknown option --foo=1"},
      {{"--verb"}, "unknown option --verb"},
      {{"prog.bas", "other.bas"}, "more than one input file (prog.bas, other.bas)"},
      {{"--origin"}, "option --origin needs a value"},
      {{"--list"}, "option --list needs a value"},
      {{"--DOS"}, "option --DOS needs a value"},
      {{"--file="}, "option --file= needs a value"},
      // An empty word is no value either, as nothing after "=" is none.
      {{"-o", ""}, "option -o needs a value"},
      {{"--output=", ""}, "option --output= needs a value"},
      {{"--dir", ""}, "option --dir needs a value"},
      {{"--atr", ""}, "option --atr needs a value"},
      {{"--list", ""}, "option --list needs a value"},
      {{"--save", ""}, "option --save needs a value"},
      {{"--map", ""}, "option --map needs a value"},
      {{"--rom", ""}, "option --rom needs a value"},
      {{"--sim-input", ""}, "option --sim-input needs a value"},
      {{"--embed", ""}, "option --embed needs a value"},
      {{"--origin", ""}, "option --origin needs a value"},
      {{"--emulator", ""}, "option --emulator needs a value"},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.words);
    // The rows share these two checks, so the expected message is printed to show which row
    // failed.
    EXPECT_FALSE(p.ok) << c.message;
    EXPECT_EQ(p.error, c.message);
  }
}

// An option is entered in `given` before it is known whether it works, so a failed parse still
// tells which options were met. Keys are normalized: lower case, no "=value", and one key for all
// the optimization levels.
TEST(ParseCommandLine, GivenRecordsEveryOptionMetAlsoFailingOnes) {
  // The digit of a level becomes "#", so "-O3" is recorded as "-o#" even though no such level
  // exists and the parse fails on it.
  Parsed p = parse({"-v", "-O3"});
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.options.given, (std::set<std::string>{"-v", "-o#"}));
  EXPECT_TRUE(p.options.verbose);  // what came before the failure stays

  // Here the name is known and the value is what fails: $0600 lies below $0700, the lowest origin
  // the usage text allows. The key is there all the same.
  p = parse({"--Origin=$0600"});
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.options.given, (std::set<std::string>{"--origin"}));

  // A name the table does not have is recorded too, cut off at the "=".
  p = parse({"--bogus=1"});
  EXPECT_EQ(p.options.given, (std::set<std::string>{"--bogus"}));

  // --lab and --labels fill the same field, so the later "b" replaces "a", yet both spellings are
  // recorded. Code that asks `given` about an option with aliases therefore has to ask for each
  // spelling. "-O2" becomes "-o#", which keeps it apart from the output option "-o".
  p = parse({"--lab", "a", "--labels", "b", "-O2", "-o", "x"});
  EXPECT_EQ(p.options.given, (std::set<std::string>{"--lab", "--labels", "-o#", "-o"}));
  EXPECT_EQ(p.options.labels, "b");
}

TEST(ParseCommandLine, InputAndEmptyWords) {
  // Empty words are skipped where an input could stand; if they counted as inputs, this would fail
  // with "more than one input file". A lone "-" is taken as the input, not as an option without a
  // name.
  Parsed p = parse({"", "-", ""});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.options.input, "-");

  // "-x.txt" follows an option that needs a value, so it is not looked up as an option itself. The
  // input may stand between options, and "$3000" is read as hexadecimal, 0x3000 or 12288.
  p = parse({"--list", "-x.txt", "prog.bas", "--origin", "$3000"});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.options.list, "-x.txt");  // the value is taken whatever it is
  EXPECT_EQ(p.options.input, "prog.bas");
  EXPECT_EQ(p.options.origin, 0x3000);

  // Having no words is not an error for the parser, and neither is a missing input: a caller that
  // needs one has to look for an empty `input` itself.
  p = parse({});
  ASSERT_TRUE(p.ok);
  EXPECT_TRUE(p.options.given.empty());
  EXPECT_TRUE(p.options.input.empty());
}

// The merge writes its result into the command line's Options: the program's value goes in only
// when the command line neither gave the key nor holds a value other than the default. Keys for
// which the program asked for something else are collected in `overridden`.
TEST(MergeHelpers, ProgramValueOnlyWhenTheCommandLineDoesNotWin) {
  const Options defaults;
  // `program` and `commandLine` are the words parsed for each side, `expected` is commandLine.dos
  // after the merge, and `overridden` lists the keys where the program's value lost.
  struct Case {
    std::vector<std::string> program;
    std::vector<std::string> commandLine;
    std::string expected;
    std::vector<std::string> overridden;
  };
  const Case cases[] = {
      // Not in the program: the command line's value stays.
      {{}, {"--dos", "mydos"}, "mydos", {}},
      {{}, {}, "", {}},
      // Program only: it is taken.
      {{"--dos", "sparta"}, {}, "sparta", {}},
      // Both, different: the command line wins and the key is reported.
      {{"--dos", "sparta"}, {"--dos", "mydos"}, "mydos", {"--dos"}},
      // Both, the same: nothing to report.
      {{"--dos", "sparta"}, {"--dos", "sparta"}, "sparta", {}},
      // The command line gave the default value explicitly: it still wins.
      {{"--dos", "sparta"}, {"--dos", ""}, "", {"--dos"}},
  };
  // Both Options are new for each row, because parsing adds to `given` and the merge changes
  // commandLine; a key left over from one row would decide the next.
  for (const Case& c : cases) {
    Options program;
    Options commandLine;
    std::string error;
    parseCommandLine(c.program, program, error);
    parseCommandLine(c.commandLine, commandLine, error);
    std::vector<std::string> overridden;
    // The key is what is looked up and reported, and the member pointer picks the field to merge,
    // so the two must belong to the same option. In the last row the empty value equals the
    // default, and only "--dos" in `given` makes the command line win over "sparta".
    mergeStringOption(program, commandLine, defaults, "--dos", &Options::dos, overridden);
    EXPECT_EQ(commandLine.dos, c.expected);
    EXPECT_EQ(overridden, c.overridden);
  }
}

TEST(MergeHelpers, ValueSetWithoutBeingGivenWins) {
  // A value that differs from the default counts as the command line's even
  // when its key is not in `given`.
  const Options defaults;
  Options program;
  Options commandLine;
  std::string error;
  ASSERT_TRUE(parseCommandLine({"--charmap", "prog.map"}, program, error));
  // Assigned directly instead of parsed, so commandLine.given stays empty and only the difference
  // from the default can make this value win.
  commandLine.charmap = "set.map";
  std::vector<std::string> overridden;
  mergePathOption(program, commandLine, defaults, "--charmap", &Options::charmap, overridden);
  EXPECT_EQ(commandLine.charmap, "set.map");
  EXPECT_EQ(overridden, (std::vector<std::string>{"--charmap"}));

  // The empty Options has no key in `given`, so the last argument decides alone. Either condition
  // is enough: a recorded key, or a true here, which stands for a value that differs from its
  // default.
  EXPECT_TRUE(givenOnCommandLine(Options{}, "--charmap", true));
  EXPECT_FALSE(givenOnCommandLine(Options{}, "--charmap", false));
}

// Both texts are compared character by character, so a new option, a changed default or a moved
// column has to be carried over into the expected text.
TEST(UsageText, BannerAndWholeText) {
  // The version number is part of the expected banner, so raising it means changing this line too.
  EXPECT_EQ(bannerText(),
            "Korvale 1.0.0.208\n"
            "Atari BASIC and Turbo-BASIC XL cross compiler for Atari 8-bit (XEX)\n");
  // Left columns from column 3 (one-letter forms) or 7, descriptions from
  // column 25; a left column that reaches column 24 is followed by two
  // blanks; --line-delay's description starts on the next line.
  const char* expected = R"(
Usage: Korvale [options] program.bas

Compiles an Atari BASIC or Turbo-BASIC XL program into an Atari
executable (XEX). The input may also be a file on a disk image:
  Korvale games.atr:SNAKE.BAS

The program may say how it is compiled, in REM lines it begins with:
  0 REM @COMPILE --xmem --origin $0700 --embed font.fnt@$9800
Options that change how it is compiled or put on a disk may be there
(paths from the program's directory); the command line goes first, and
--no-source-options leaves the lines out.

Output
  -o, --output FILE     executable to write (default: input with .xex)
      --atr IMAGE       also store the program on this disk image so
                        that its DOS starts it (AUTORUN.SYS, PROG.AR0,
                        PROG.COM ...); an image that is not there is
                        made from the disk --dos names
      --dos DISK        dos25 (the default), mydos, sparta, bwdos,
                        litedos, wolfdos, or an .atr file
      --list FILE       the program as text in UTF-8; the only way to
                        read one that was SAVEd rather than LISTed
      --list-atascii    leave --list in ATASCII, byte for byte
      --origin ADDR     where the program is loaded (default $2000, which
                        leaves room for DOS below it; $0700 is the lowest
                        the operating system leaves free and needs no DOS)
      --ramtop ADDR     where RAM stops (default $C000: above it an XL has
                        its ROM and its hardware registers, not memory)
      --reserve A-B     keep out of memory A to B (machine code or a
                        character set the program expects there);
                        tables and text go on past it, the code must
                        fit below it
      --embed FILE      load the segments of another .xex first (its
                        run address left out), e.g. an engine the
                        program calls with USR
      --embed FILE@A    load a plain file at A (a character set) and
                        keep the program out of it; from $C000 on into
                        the RAM under the OS ROM (XPEEK, XMOVE ...)
      --embed FILE@B:A  load a plain file into bank B of extended memory
                        at A ($4000-$7FFF); the program stops as it
                        loads when there are fewer banks
      --patch A=B[,B..] change bytes in what --embed loads, from address
                        A on (code that assumes the interpreter is there)
      --basic-screen    RAMTOP at $A0 as with the BASIC cartridge in, so
                        the screen lies at $9C40 where a program for the
                        interpreter expects it; the program keeps out
                        of $9C00-$9FFF and may still use $A000-$BFFF
      --rom-fp          divide, multiply, count NEXT and turn whole
                        numbers into floating point and back with the OS
                        ROM's routines: slower, but some 1,700 bytes smaller
      --int             (prototype) numbers are whole numbers of 32 bits and
                        a result that does not fit is error 11; only part
                        of the language compiles so far
      --modern          what Korvale adds to the language: INCLUDE (with
                        --no-line-numbers) and PM graphics (PMGRAPHICS,
                        PMCREATE, PMMOVE, HITCLR ...); without it they are names
      --xmem            the words for extended memory and the RAM under
                        the OS ROM (XBANKS); without it they are names
      --text-under-rom  the program's texts (8 to 255 characters) in the
                        RAM under the OS ROM: up to 13 KB more for the
                        rest; each is copied out when it is used
      --pack-text       pack the program's texts (8 to 255 characters) with
                        a dictionary of pairs: a third less of them, each
                        unpacked when it is used
      --pack, --unpack  no program: the input is any file, and -o gets it
                        packed for XUNPACK (ZX02), or unpacked again
      --data-only       write only what goes into the banks and under the
                        ROM (--embed FILE@BANK:ADDR, the texts), as a file
                        that loads it and returns; and
      --code-only       the program without it: it looks whether the data
                        is there when it starts. Load the one, then the other
      --text-in-banks[=N]  the same texts in up to N banks of extended
                        memory (4 without a number), after the RAM under
                        the ROM when both are given; the program then
                        needs a machine with that many banks
      --exit-to-dos     when the program ends - END, the last line, an
                        error - go back to DOS instead of stopping
      --keep-rem[=WHICH]  keep REM lines in memory, laid out as the
                        interpreter had them, for a program that reads
                        its own text (a character set kept in REM):
                        all (alone), none, or lines such as 0-9,500;
                        left out, the REM lines the program begins
                        with, when one of them holds bytes, not text
      --dir IMAGE       list what is on a disk image, and nothing else
      --listing FILE    generated 6502 code, with the BASIC lines
      --map FILE        memory map and symbols
      --memory          after compiling say how much memory the program uses
                        and how much is still free (a short summary, on stderr)
      --memory-map      the same with every piece of memory listed by address;
                        with --memory too, the list comes first
      --mem-lo A        --memory: where counting starts (default: --origin)
      --mem-top A       --memory: where it stops (default $BC20, below the
                        screen; RAMTOP with --basic-screen)
      --lab FILE        label file for the atari800 and Altirra monitor
      --mads FILE       re-assemblable MADS source

Language
      --file NAME=FILE  carry FILE in the program; OPEN of NAME (H:DEF.MIC) reads it
      --line-delay N[@FROM-TO]
                        every line, or lines FROM to TO, wait N hundred cycles
                        more, for a loop timed by how slow the interpreter is
                        (a tune); may be given again for other lines
      --from-cp1250     a listing written on a PC in Windows-1250: Czech letters to
                        the codes of the Czech Atari character set
      --save FILE       the program as SAVE writes it (a SAVEd one, or one found in an
                        XEX a BASIC-to-XEX tool made)
      --dialect atari|turbo  accepted language (default: atari for .abas and for a
                        SAVEd program with no Turbo-BASIC XL token, else turbo)
      --strict          warn where the original interpreter refuses the program
      --quirks          accept what the interpreter accepts; a jump to a line
                        that is not there then fails while running, not here
      --no-line-numbers a Turbo-BASIC XL program written without line numbers:
                        a line's number is where it stands in the file, and
                        jumps go to names (GO#, EXEC, TRAP #, RESTORE #)
      --charmap FILE    where the program's character set keeps letters ATASCII
                        does not have: a letter and its code on a line of FILE
                        (UTF-8), for the texts in quotes, DATA and REM
      --screen-codes    keep texts in quotes as the bytes screen memory holds,
                        for a program that puts them there with MOVE or POKE
                        (a text given to the OS - a file name - is then wrong)
      --scramble        make the XEX unreadable: its bytes are encoded and a
                        small decoder puts them back as the file loads
      --scramble-fx NAME  --scramble, and the decoder shows that it works:
                        none, bars, bars-border, mono, mono-border, rainbow,
                        rainbow-border, slow, slow-border, dots, dots-bars,
                        blank, bars-blank, inc, inc-border
  -O0, -O1, -O2         optimization level (default: -O2, which works out
                        variables in indexes, POKE and PEEK as whole numbers
                        and does V=W and V=P+Q as one operation; -O1 is up
                        to ~500 bytes smaller and a little slower)
      --assemble        the input is 6502 assembler, not BASIC

Running
      --run             start the program in atari800 once it is compiled
                        (the --atr disk is booted when it has a DOS);
                        an .xex given as the program is only started
      --emulator EXE    atari800 for --run (default: the ATARI800
                        variable, else atari800\atari800.exe next to
                        Korvale, in the current directory or above)
      --sim             run the compiled program in the built-in simulator
      --sim-input FILE  what the program reads from the keyboard
      --sim-screen      with --sim, print the GRAPHICS 0 screen the
                        program leaves instead of what it wrote to E:
      --sim-profile FILE  with --sim, how many instructions ran at each
                        address (read it against --lab)
      --sim-limit N     instructions --sim runs before giving up
                        (default 10000000)
      --sim-mem M       the memory of the simulated machine: 64, 130xe, 192,
                        rambo320, compy320, 576, 1088 (default: 64 KB, no banks)
      --sim-console K@N[,K@N...]  console keys from instruction N on:
                        6 START, 5 SELECT, 3 OPTION, 7 none (PEEK(53279))
      --sim-trig T[=V]@N[,...]  joystick trigger T (0, 1) from instruction N:
                        0 pressed (the default), 1 released (STRIG(T))
      --sim-stick S=V@N[,...]  joystick S (0, 1) from instruction N: 15 centred,
                        11 left, 7 right, 14 up, 13 down (STICK(S))
      --sim-ntsc        an NTSC machine: PEEK(53268) is 15, not 1 (PAL)
      --rom FILE        Atari OS ROM for --sim (floating point package);
                        atari800/ATARIXL.ROM is used when it is there,
                        else AltirraOS (altirraos-xl.rom)

Other
  -v, --verbose         report what is being done
      --werror          treat warnings as errors
      --max-errors N    stop after N errors (0: no limit, default: 20)
      @FILE             more arguments from FILE (blanks or lines between
                        them, "quotes" around a blank, # a comment line)
  -h, --help            this text
      --version         version
)";
  // The raw string starts with the line break after its opening parenthesis, so the usage text has
  // to begin with an empty line and end with a line break. usageText() gives a std::string, so
  // this compares the characters and not the pointers.
  EXPECT_EQ(usageText(), expected);
}

// Options may be accepted without being advertised: --basic and -? are in the switch table but
// must not turn up in the usage text.
TEST(UsageText, NamesNoHiddenOption) {
  const std::string& usage = usageText();
  // The blank at the end of "--basic " is needed: without it the search would find
  // "--basic-screen", which the text does describe, and the check would fail.
  for (const char* hidden : {"--basic ", "--scramble-level", "--scramble-key", "-?"})
    EXPECT_EQ(usage.find(hidden), std::string::npos) << hidden;
}

}  // namespace
}  // namespace kvl
