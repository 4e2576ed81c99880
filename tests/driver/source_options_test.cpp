// REM @COMPILE and REM @VERSION in the program, the merge with the command
// line, and the choice of the dialect.

#include "driver/source_options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "basic/input_files.h"
#include "driver/command_line.h"
#include "helpers/test_files.h"

namespace kvl {
namespace {

// A program registered as file 1, and a Diagnostics that keeps the lines it
// prints.
struct ProgramFixture {
  InputFiles inputs;
  // Takes the address of inputs.files, so inputs must stay declared above this member: members are
  // built in declaration order and destroyed in reverse, which keeps the list alive as long as the
  // Diagnostics that points at it.
  Diagnostics diagnostics{&inputs.files};
  std::vector<std::string> printed;
  // Set once by addFile in the constructor. It is const, so a test that has to change the file
  // goes through inputs.files instead, as the ChooseDialect test does.
  const SourceFile* program = nullptr;

  explicit ProgramFixture(std::vector<std::string> lines, std::string name = "prog.bas") {
    // The lambda holds this, so a copied or moved fixture would go on writing into the printed
    // list of the old one. The tests build each fixture in place for that reason.
    diagnostics.sink = [this](const std::string& line) { printed.push_back(line); };
    SourceText text;
    text.lines = std::move(lines);
    // The same name serves for both name arguments, and it is the prefix the tests expect in
    // messages, as in "prog.bas(2,1): error". A test that cares about the directory passes a name
    // such as "games/prog.bas".
    program = inputs.addFile(name, name, std::move(text), SourcePos{});
  }
};

// Runs the real command line parser instead of setting fields by hand, so that Options::given is
// filled as well; the merge looks at those keys. The check is EXPECT and not ASSERT because ASSERT
// can only be used in a function that returns void, so after a bad word the test goes on with
// whatever was parsed.
Options commandLine(const std::vector<std::string>& words) {
  Options options;
  std::string error;
  EXPECT_TRUE(parseCommandLine(words, options, error)) << error;
  return options;
}

// Two answers are checked apart: whether the line is a REM at all, and whether its text starts
// with the directive. "10 REM @COMPILER" is a REM without a match, because the directive has to
// end where the word ends.
TEST(MatchRemDirective, FormsOfTheRemLine) {
  struct Case {
    const char* line;
    bool isRem;
    bool matches;
    const char* rest;
  };
  // The BASIC number, the blanks around REM and the case of the letters are all optional, and "."
  // stands for REM. The rest keeps its leading blank or tab, as in " --xmem". "REMARK @COMPILE"
  // counts as a REM whose text is "ARK @COMPILE", hence no match, while a REM inside a string
  // after PRINT is no REM.
  const Case cases[] = {
      {"10 REM @COMPILE --xmem", true, true, " --xmem"},
      {"20 . @COMPILE --modern", true, true, " --modern"},
      {"REM@COMPILE --xmem", true, true, " --xmem"},
      {"  \t10\t rem\t@compile\t-O1", true, true, "\t-O1"},
      {"10 REM @COMPILE", true, true, ""},
      {"10 REM @COMPILER --xmem", true, false, ""},
      {"10 REM COMPILE --xmem", true, false, ""},
      {"10 REM", true, false, ""},
      {"10 .", true, false, ""},
      {"REMARK @COMPILE", true, false, ""},
      {"10 PRINT \"REM @COMPILE\"", false, false, ""},
      {"", false, false, ""},
      {"10 RE", false, false, ""},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so a matchRemDirective that returned without
    // writing its output argument would fail the comparison.
    bool isRem = !c.isRem;
    const std::optional<std::string> match = matchRemDirective(c.line, "@COMPILE", isRem);
    EXPECT_EQ(isRem, c.isRem) << c.line;
    ASSERT_EQ(match.has_value(), c.matches) << c.line;
    if (match) {
      EXPECT_EQ(*match, c.rest) << c.line;
    }
  }
}

TEST(Version, ParseAndPrint) {
  struct Case {
    const char* text;
    const char* version;  // null: no version
  };
  // One to four numbers parted by single dots, the absent ones filled with 0: "1.1" becomes
  // 1.1.0.0. Blanks may surround the version but not split it, and a part of 999999 passes where
  // 1000000 is refused.
  const Case cases[] = {
      {"1.0.0.208", "1.0.0.208"}, {" 1 ", "1.0.0.0"},       {"1.1", "1.1.0.0"},
      {"\t2.3.4\t", "2.3.4.0"},   {"999999", "999999.0.0.0"}, {"0", "0.0.0.0"},
      {"1.0.0.208.1", nullptr},   {"1.", nullptr},           {"x", nullptr},
      {"", nullptr},              {"  ", nullptr},            {"1..2", nullptr},
      {".1", nullptr},            {"1000000", nullptr},       {"1.2a", nullptr},
      {"1 .2", nullptr},          {"-1", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<Version> v = parseVersion(c.text);
    // Has to be an ASSERT: once it passes, a parsed version implies that c.version is not null,
    // and the text comparison below depends on that.
    ASSERT_EQ(v.has_value(), c.version != nullptr) << c.text;
    if (v) {
      EXPECT_EQ(versionText(*v), c.version) << c.text;
    }
  }
  EXPECT_EQ(versionText(kOwnVersion), "1.0.0.208");
  EXPECT_LT(*parseVersion("1.0.0.207"), kOwnVersion);
  EXPECT_GT(*parseVersion("1.0.1"), kOwnVersion);
  EXPECT_GT(*parseVersion("2"), kOwnVersion);
}

TEST(ParseSourceOptions, RefusesWordsAProgramMayNotGive) {
  // Begins with the closing quote of the refused word, so each case only puts "'" and the word in
  // front. The option list is part of the message: an option newly allowed in programs has to be
  // added here and in the list of names in the next test.
  const std::string notAllowed =
      "' cannot be given in the program, only on the command line (REM @COMPILE takes "
      "--dialect, -O0/1/2, --quirks, --strict, --xmem, --modern, --text-under-rom, "
      "--text-in-banks, --pack-text, --rom-fp, --origin, --ramtop, --reserve, --embed, --patch, "
      "--file, --basic-screen, --exit-to-dos, --keep-rem, --line-delay, --atr, --dos, "
      "--no-line-numbers, --charmap, --screen-codes, --scramble, --scramble-fx, "
      "--scramble-level, --scramble-key, --int)";
  // The message for a word that is not written as an option at all: a file name, a lone "-", an
  // empty quoted word, or a value after an option that takes none, such as the 5 in "--xmem 5".
  const std::string noOption = "' is not an option (the program is named on the command line)";
  struct Case {
    const char* text;
    std::string error;
  };
  // The message quotes the word as the program wrote it, with its case and its attached value, as
  // "--SIM-limit=5" shows. Several lines start with a valid --xmem, so that the loop can see
  // whether it is dropped along with the bad word.
  const Case cases[] = {
      {" --sim", "'--sim" + notAllowed},
      {" --xmem --SIM-limit=5", "'--SIM-limit=5" + notAllowed},
      {" -o out.xex", "'-o" + notAllowed},
      {" -O3", "'-O3" + notAllowed},
      {" --no-source-options", "'--no-source-options" + notAllowed},
      {" game.bas", "'game.bas" + noOption},
      {" --xmem -", "'-" + noOption},
      {" --xmem \"\"", "'" + noOption},
      {" --xmem 5", "'5" + noOption},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so the xmem check below speaks only about the line just parsed.
    Options options;
    std::string error;
    EXPECT_FALSE(parseSourceOptions(c.text, options, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    // Nothing is taken from a line that fails its check.
    EXPECT_FALSE(options.xmem) << c.text;
  }
}

TEST(ParseSourceOptions, TheThirtyTwoNamesAProgramMayGive) {
  // In this order; each passes the check, with a value where it takes one.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"--dialect", " atari"},
      {"-o0", ""},
      {"-o1", ""},
      {"-o2", ""},
      {"--quirks", ""},
      {"--strict", ""},
      {"--xmem", ""},
      {"--modern", ""},
      {"--text-under-rom", ""},
      {"--text-in-banks", "=2"},
      {"--pack-text", ""},
      {"--rom-fp", ""},
      {"--origin", " $3000"},
      {"--ramtop", " $A000"},
      {"--reserve", " $8000-$80FF"},
      {"--embed", " a.bin@$9800"},
      {"--patch", " $9000=1"},
      {"--file", " H:A=a.txt"},
      {"--basic-screen", ""},
      {"--exit-to-dos", ""},
      {"--keep-rem", "=all"},
      {"--line-delay", " 5"},
      {"--atr", " x.atr"},
      {"--dos", " mydos"},
      {"--no-line-numbers", ""},
      {"--charmap", " a.map"},
      {"--screen-codes", ""},
      {"--scramble", ""},
      {"--scramble-fx", " bars"},
      {"--scramble-level", " 2"},
      {"--scramble-key", " $1234"},
      {"--int", ""},
  };
  std::vector<std::string> expected;
  for (const auto& [name, value] : names) expected.push_back(name);
  // Compares the order as well as the names. This order is not the one in which the merge reports
  // overrides: --dialect is first here but close to last there.
  EXPECT_EQ(sourceOptionNames(), expected);

  for (const auto& [name, value] : names) {
    // Upper case as a program may write it.
    std::string written = name;
    // Only the name is put in upper case and the value is added unchanged, giving for example "
    // --TEXT-IN-BANKS=2". The cast to unsigned char is needed because toupper is undefined for
    // negative char values.
    for (char& c : written) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Options options;
    std::string error;
    EXPECT_TRUE(parseSourceOptions(" " + written + value, options, error)) << name << ": " << error;
  }
  // Names beside them stay on the command line.
  for (const char* name : {"-o", "--output", "--list", "--save", "--assemble", "--from-cp1250",
                           "--no-source-options", "--werror", "-v", "--sim", "--run",
                           "--max-errors", "--rom", "--emulator"}) {
    Options options;
    std::string error;
    // Each name is given without a value. The check of the name comes first, so a bare -o is
    // refused as not allowed in the program and not for its missing value.
    EXPECT_FALSE(parseSourceOptions(std::string(" ") + name, options, error)) << name;
    // Compares only the start of the message; its full text, with the list of options, is pinned
    // in the test above.
    EXPECT_EQ(error.rfind(std::string("'") + name + "' cannot be given in the program", 0), 0u)
        << error;
  }
}

TEST(ParseSourceOptions, WordsValuesAndQuotes) {
  Options options;
  std::string error;
  // A value after a blank is not checked as a word; quotes keep blanks.
  ASSERT_TRUE(parseSourceOptions(
      "\t--origin $3000 --embed \"my font.fnt@$9800\" -O1 --dialect atari --Text-In-Banks=2 "
      "--keep-rem=0-9 --xmem",
      options, error))
      << error;
  // "$" marks a hexadecimal number, so $3000 is 0x3000.
  EXPECT_EQ(options.origin, 0x3000);
  ASSERT_EQ(options.embed.size(), 1u);
  // The quotes make one word of "my font.fnt@$9800". The part before the "@" is the file, blank
  // included, and the quotes themselves are gone.
  EXPECT_EQ(options.embed[0].file, "my font.fnt");
  EXPECT_EQ(options.optimizeLevel, 1);
  // The true beside the dialect goes with one that an option has named; the merge tests below
  // expect the same pair after a program's --dialect is taken over.
  EXPECT_EQ(options.dialect, (Defaulted<Dialect>{Dialect::AtariBasic, true}));
  EXPECT_EQ(options.textInBanks, 2);
  EXPECT_EQ(options.keepRem, KeepRemMode::Lines);
  EXPECT_TRUE(options.xmem);
  // The keys are in lower case and carry no value: "--Text-In-Banks=2" is kept as
  // "--text-in-banks". The three -O levels share the key "-o#", so that -O0 and -O1 count as the
  // same option when the two sides are compared.
  EXPECT_EQ(options.given, (std::set<std::string>{"--origin", "--embed", "-o#", "--dialect",
                                                  "--text-in-banks", "--keep-rem", "--xmem"}));

  // A second line adds to the same options: a list grows, a value is replaced.
  ASSERT_TRUE(parseSourceOptions(" --embed=b.fnt@$A000 --origin=$4000", options, error)) << error;
  EXPECT_EQ(options.embed.size(), 2u);
  EXPECT_EQ(options.origin, 0x4000);

  // A bad value fails with the option's own message.
  EXPECT_FALSE(parseSourceOptions(" --reserve 5", options, error));
  EXPECT_EQ(error, "--reserve takes a range of addresses such as $8200-$9BFF ('5')");
  // The text ends right after the option, so there is no next word to take as its value.
  EXPECT_FALSE(parseSourceOptions(" --origin", options, error));
  EXPECT_EQ(error, "option --origin needs a value");
  // An empty text is no option at all.
  EXPECT_TRUE(parseSourceOptions("", options, error));
}

// The merge reports an option only if both sides hold it and the values differ. Equal values, or
// an option held by the program alone, give no warning.
TEST(MergeSourceOptions, CommandLineWinsAndReportsWhereItDiffers) {
  struct Case {
    const char* what;
    std::vector<std::string> program;
    std::vector<std::string> commandLine;
    std::vector<std::string> warned;
  };
  // Values are compared and not their spelling: "atari" and "ab" are the same dialect. For
  // --keep-rem the ranges count too, so 0-9 against 0-10 warns although both select the same mode.
  // In the case with several options neither side is written in the expected order, which shows
  // that the merge has a fixed order of its own.
  const Case cases[] = {
      {"origin kept from the command line", {"--origin", "$3000"}, {"--origin", "$2000"},
       {"--origin"}},
      {"same origin", {"--origin", "$3000"}, {"--origin", "$3000"}, {}},
      {"origin from the program", {"--origin", "$3000"}, {}, {}},
      {"levels share a key", {"-O1"}, {"-O0"}, {"-o#"}},
      {"level given equal", {"-O2"}, {"-O2"}, {}},
      {"dialect", {"--dialect", "atari"}, {"--dialect", "turbo"}, {"--dialect"}},
      {"dialect equal", {"--dialect", "atari"}, {"--dialect=ab"}, {}},
      {"keep-rem", {"--keep-rem=0-9"}, {"--keep-rem=none"}, {"--keep-rem"}},
      {"keep-rem ranges", {"--keep-rem=0-9"}, {"--keep-rem=0-10"}, {"--keep-rem"}},
      {"keep-rem equal", {"--keep-rem=0-9"}, {"--keep-rem=0-9"}, {}},
      {"scramble key set against unset", {"--scramble-key", "$1234"}, {}, {}},
      {"scramble key", {"--scramble-key", "$1234"}, {"--scramble-key", "$4321"},
       {"--scramble-key"}},
      {"several in order",
       {"--charmap", "a.map", "--ramtop", "$A000", "-O0", "--dos", "mydos"},
       {"--dos", "sparta", "-O1", "--charmap", "b.map", "--ramtop", "$B000"},
       {"-o#", "--ramtop", "--dos", "--charmap"}},
      {"flags never warn", {"--xmem", "--int"}, {"--modern"}, {}},
  };
  for (const Case& c : cases) {
    Options program;
    std::string error;
    std::string text;
    // Joins the words into the text that would follow REM @COMPILE, for example " --origin $3000".
    // The words in the table contain no blanks, so none needs quotes.
    for (const std::string& w : c.program) text += " " + w;
    ASSERT_TRUE(parseSourceOptions(text, program, error)) << c.what << ": " << error;
    Options cl = commandLine(c.commandLine);
    // mergeSourceOptions writes the result into its second argument and returns the keys of the
    // options where the command line overrode the program.
    EXPECT_EQ(mergeSourceOptions(program, cl), c.warned) << c.what;
  }
}

// The program names its options in exactly the reverse of the expected order, so a merge that
// reported them as the program lists them would fail here.
TEST(MergeSourceOptions, EveryOverrideInOrder) {
  Options program;
  std::string error;
  ASSERT_TRUE(parseSourceOptions(
      " --keep-rem=all --dialect atari --scramble-key $1111 --scramble-level 1 "
      "--scramble-fx bars --charmap a.map --dos mydos --atr a.atr --ramtop $A000 "
      "--origin $3000 -O1",
      program, error))
      << error;
  Options cl = commandLine({"-O0", "--origin", "$4000", "--ramtop", "$B000", "--atr", "b.atr",
                            "--dos", "sparta", "--charmap", "b.map", "--scramble-fx", "mono",
                            "--scramble-level", "2", "--scramble-key", "$2222", "--dialect",
                            "turbo", "--keep-rem=none"});
  EXPECT_EQ(mergeSourceOptions(program, cl),
            (std::vector<std::string>{"-o#", "--origin", "--ramtop", "--atr", "--dos",
                                      "--charmap", "--scramble-fx", "--scramble-level",
                                      "--scramble-key", "--dialect", "--keep-rem"}));
  // A warning goes with the command line's value being kept: the level stays 0 although the
  // program asked for -O1.
  EXPECT_EQ(cl.optimizeLevel, 0);
  EXPECT_EQ(cl.atr, std::filesystem::path("b.atr"));
  EXPECT_EQ(cl.scrambleFx, "mono");
  EXPECT_EQ(cl.keepRem, KeepRemMode::None);

  // Given by the program only: each value is taken over, nothing is reported.
  Options taken;
  // The same program options are merged a second time, now into defaults, to show the other half
  // of the rule for each of the options overridden above.
  EXPECT_TRUE(mergeSourceOptions(program, taken).empty());
  EXPECT_EQ(taken.optimizeLevel, 1);
  EXPECT_EQ(taken.origin, 0x3000);
  EXPECT_EQ(taken.ramtop, 0xA000);
  EXPECT_EQ(taken.atr, std::filesystem::path("a.atr"));
  EXPECT_EQ(taken.dos, "mydos");
  EXPECT_EQ(taken.charmap, std::filesystem::path("a.map"));
  EXPECT_EQ(taken.scrambleFx, "bars");
  EXPECT_EQ(taken.scrambleLevel, "1");
  // The key is an optional number, so "not given" differs from every possible key. The level and
  // the effect are kept as the text that was written.
  EXPECT_EQ(taken.scrambleKey, std::optional<uint16_t>(0x1111));
  EXPECT_EQ(taken.dialect, (Defaulted<Dialect>{Dialect::AtariBasic, true}));
  EXPECT_EQ(taken.keepRem, KeepRemMode::All);
}

TEST(MergeSourceOptions, FlagsFromEitherSide) {
  struct Case {
    const char* name;
    // A pointer to member lets one loop check every flag; a new flag that a program may set needs
    // only a row in the table below.
    bool Options::*flag;
  };
  const Case cases[] = {
      {"--quirks", &Options::quirks},
      {"--strict", &Options::strict},
      {"--xmem", &Options::xmem},
      {"--modern", &Options::modern},
      {"--text-under-rom", &Options::textUnderRom},
      {"--pack-text", &Options::packText},
      {"--rom-fp", &Options::romFp},
      {"--basic-screen", &Options::basicScreen},
      {"--exit-to-dos", &Options::exitToDos},
      {"--no-line-numbers", &Options::noLineNumbers},
      {"--screen-codes", &Options::screenCodes},
      {"--scramble", &Options::scramble},
      {"--int", &Options::intMode},
  };
  for (const Case& c : cases) {
    Options program;
    std::string error;
    ASSERT_TRUE(parseSourceOptions(std::string(" ") + c.name, program, error)) << error;
    // Makes sure that the name and the member of the row belong together. Without it a wrong pair
    // would show up only as a confusing failure after the merge.
    ASSERT_TRUE(program.*c.flag) << c.name;
    Options fromProgram;
    EXPECT_TRUE(mergeSourceOptions(program, fromProgram).empty()) << c.name;
    EXPECT_TRUE(fromProgram.*c.flag) << c.name;

    // The other direction: a program that says nothing must not clear a flag set on the command
    // line. Together the two halves describe a logical OR, which is why flags cannot conflict.
    Options none;
    Options fromCommandLine = commandLine({c.name});
    EXPECT_TRUE(mergeSourceOptions(none, fromCommandLine).empty()) << c.name;
    EXPECT_TRUE(fromCommandLine.*c.flag) << c.name;
  }
  // The larger number of text banks, from either side.
  Options program;
  std::string error;
  ASSERT_TRUE(parseSourceOptions(" --text-in-banks=4", program, error)) << error;
  // The program asks for 4 banks and the command line for 16, so 16 stays. The Values test below
  // has the larger number on the program's side, 8 against 2, and expects 8.
  Options more = commandLine({"--text-in-banks=16"});
  EXPECT_TRUE(mergeSourceOptions(program, more).empty());
  EXPECT_EQ(more.textInBanks, 16);
}

TEST(MergeSourceOptions, Values) {
  Options program;
  std::string error;
  ASSERT_TRUE(parseSourceOptions(
      " --origin $3000 -O1 --dialect atari --xmem --no-line-numbers --text-in-banks=8 "
      "--reserve $8000-$80FF --line-delay 5@10-20 --patch $9000=1 --embed a.bin@$9800 "
      "--file H:A=a.txt --keep-rem=5-6 --scramble-key $1234 --scramble-level 2",
      program, error))
      << error;

  Options cl = commandLine({"prog.bas", "--modern", "--text-in-banks=2", "--reserve",
                            "$9000-$90FF", "--line-delay", "7@10-20", "--patch", "$9000=2",
                            "--embed", "b.bin@$9900", "--file", "H:B=b.txt", "--ramtop", "$A000"});
  // No warning, although both sides give --text-in-banks, --reserve, --line-delay, --patch,
  // --embed and --file: the first takes the larger number and the others are lists that are
  // joined. The options with a single value are each given by one side only.
  EXPECT_TRUE(mergeSourceOptions(program, cl).empty());
  EXPECT_EQ(cl.origin, 0x3000);
  EXPECT_EQ(cl.ramtop, 0xA000);
  EXPECT_EQ(cl.optimizeLevel, 1);
  EXPECT_EQ(cl.dialect, (Defaulted<Dialect>{Dialect::AtariBasic, true}));
  // --xmem and --no-line-numbers come from the program and --modern from the command line; none of
  // them pushes out another.
  EXPECT_TRUE(cl.xmem && cl.modern && cl.noLineNumbers);
  EXPECT_FALSE(cl.quirks);
  EXPECT_EQ(cl.textInBanks, 8);
  EXPECT_EQ(cl.keepRem, KeepRemMode::Lines);
  EXPECT_EQ(cl.keepRemLines, (std::vector<LineRange>{{5, 6}}));
  EXPECT_EQ(cl.scrambleKey, std::optional<uint16_t>(0x1234));
  EXPECT_EQ(cl.scrambleLevel, "2");
  // The program's entries first, the command line's last (so they win).
  EXPECT_EQ(cl.reserve, (std::vector<AddressRange>{{0x8000, 0x80FF}, {0x9000, 0x90FF}}));
  ASSERT_EQ(cl.lineDelays.size(), 2u);
  EXPECT_EQ(cl.lineDelays[0].delay, 5);
  EXPECT_EQ(cl.lineDelay(15), 7);
  ASSERT_EQ(cl.patch.size(), 2u);
  // Both patches write to $9000. The command line's byte 2 stands second and so is the one applied
  // last.
  EXPECT_EQ(cl.patch[1].bytes, (std::vector<uint8_t>{2}));
  ASSERT_EQ(cl.embed.size(), 2u);
  EXPECT_EQ(cl.embed[0].file, "a.bin");
  ASSERT_EQ(cl.files.size(), 2u);
  EXPECT_EQ(cl.files[0].name, "A");

  // A value the command line holds away from the default wins even without
  // its key.
  Options set;
  // Set directly, so given stays empty. The merge therefore cannot rely on the keys alone: it also
  // treats a value that differs from the default as chosen, and reports the conflict with the
  // program's $3000.
  set.origin = 0x5000;
  EXPECT_EQ(mergeSourceOptions(program, set), std::vector<std::string>{"--origin"});
  EXPECT_EQ(set.origin, 0x5000);
  EXPECT_EQ(set.optimizeLevel, 1);
}

TEST(ApplySourceOptions, LeadingLinesCount) {
  // Empty lines, lines of blanks and ordinary remarks do not end the leading part; the PRINT does.
  // Directives after it are not even parsed: --sim and version 9 would be errors higher up, but
  // here they only bring the warning that they are left out.
  ProgramFixture f({"10 REM @COMPILE --xmem", "", "  \t", "20 . @COMPILE --modern",
                    "25 REM just a remark", "30 PRINT", "40 REM @COMPILE --int",
                    "50 REM @COMPILE --sim", "60 REM @VERSION 9"});
  Options options = commandLine({"prog.bas"});
  EXPECT_TRUE(applySourceOptions(*f.program, options, f.diagnostics));
  EXPECT_TRUE(options.xmem);
  EXPECT_TRUE(options.modern);
  EXPECT_FALSE(options.intMode);
  EXPECT_EQ(f.diagnostics.errors, 0);
  // Positions count the rows of the file, empty ones included, and not the BASIC numbers: the line
  // numbered 40 is row 7.
  EXPECT_EQ(f.printed,
            (std::vector<std::string>{
                "prog.bas(7,1): warning KVL232: REM @COMPILE counts only before the first "
                "statement of the program; this one is left out",
                "prog.bas(8,1): warning KVL232: REM @COMPILE counts only before the first "
                "statement of the program; this one is left out",
                "prog.bas(9,1): warning KVL232: REM @VERSION counts only before the first "
                "statement of the program; this one is left out"}));
}

TEST(ApplySourceOptions, Versions) {
  struct Case {
    const char* line;
    const char* message;  // null: accepted
  };
  const Case cases[] = {
      {"10 REM @VERSION 1.0.0.208", nullptr},
      {"10 REM @VERSION 1", nullptr},
      {"10 REM @VERSION 0.9", nullptr},
      {"10 REM @VERSION 1.0.0.209",
       "prog.bas(1,1): error KVL232: this program needs Korvale 1.0.0.209 or newer, this is "
       "1.0.0.208"},
      {"10 REM @VERSION 2",
       "prog.bas(1,1): error KVL232: this program needs Korvale 2.0.0.0 or newer, this is "
       "1.0.0.208"},
      {"10 REM @VERSION 1.0.0.208.1",
       "prog.bas(1,1): error KVL232: REM @VERSION needs a version, e.g. REM @VERSION 1.0.0.208"},
      {"10 REM @VERSION 1.",
       "prog.bas(1,1): error KVL232: REM @VERSION needs a version, e.g. REM @VERSION 1.0.0.208"},
      {"10 REM @VERSION x",
       "prog.bas(1,1): error KVL232: REM @VERSION needs a version, e.g. REM @VERSION 1.0.0.208"},
      {"10 REM @VERSION",
       "prog.bas(1,1): error KVL232: REM @VERSION needs a version, e.g. REM @VERSION 1.0.0.208"},
  };
  for (const Case& c : cases) {
    ProgramFixture f({c.line, "20 PRINT"});
    Options options = commandLine({"prog.bas"});
    EXPECT_EQ(applySourceOptions(*f.program, options, f.diagnostics), c.message == nullptr)
        << c.line;
    // Comparing the whole list also proves that nothing else was printed beside the expected
    // message.
    if (c.message)
      EXPECT_EQ(f.printed, std::vector<std::string>{c.message}) << c.line;
    else
      EXPECT_TRUE(f.printed.empty()) << c.line;
  }
}

TEST(ApplySourceOptions, ErrorsStopTheMerge) {
  // The first line is valid and the next two are not. Both errors are reported in one run, since a
  // bad line does not end the check of those after it, and the valid --xmem is still not taken
  // over.
  ProgramFixture f({"0 REM @COMPILE --xmem", "1 REM @COMPILE --sim", "2 REM @COMPILE x.bas"});
  Options options = commandLine({"prog.bas"});
  EXPECT_FALSE(applySourceOptions(*f.program, options, f.diagnostics));
  EXPECT_FALSE(options.xmem);
  ASSERT_EQ(f.printed.size(), 2u);
  EXPECT_EQ(f.printed[0].rfind("prog.bas(2,1): error KVL232: '--sim' cannot be given in the "
                               "program, only on the command line (REM @COMPILE takes ",
                               0),
            0u)
      << f.printed[0];
  EXPECT_EQ(f.printed[1],
            "prog.bas(3,1): error KVL232: 'x.bas' is not an option (the program is named on the "
            "command line)");
}

// Overrides are warnings and the call still returns true. They carry the program name "Korvale:"
// in place of a file position, and they come in the order of the merge, with -o# before --origin
// although the REM line has them the other way round.
TEST(ApplySourceOptions, OverrideWarnings) {
  ProgramFixture f({"0 REM @COMPILE --origin $3000 -O1", "10 PRINT"});
  Options options = commandLine({"prog.bas", "--origin", "$2000", "-O0"});
  EXPECT_TRUE(applySourceOptions(*f.program, options, f.diagnostics));
  EXPECT_EQ(options.origin, 0x2000);
  EXPECT_EQ(options.optimizeLevel, 0);
  EXPECT_EQ(f.diagnostics.warnings, 2);
  EXPECT_EQ(f.printed,
            (std::vector<std::string>{
                "Korvale: warning KVL232: the command line's -o# goes before the one in the "
                "program's REM @COMPILE",
                "Korvale: warning KVL232: the command line's --origin goes before the one in the "
                "program's REM @COMPILE"}));
}

TEST(ApplySourceOptions, RelativePathsFromTheProgramsDirectory) {
  ProgramFixture f({"0 REM @COMPILE --embed font.fnt@$9800 --embed /abs/x.fnt@$9C00 "
                    "--file H:A=a.txt --atr out.atr --dos my.ATR",
                    "1 REM @COMPILE --charmap cz.map"},
                   "games/prog.bas");
  Options options = commandLine({"games/prog.bas"});
  ASSERT_TRUE(applySourceOptions(*f.program, options, f.diagnostics));
  ASSERT_EQ(options.embed.size(), 2u);
  // A relative path is joined to the directory of the program, giving games/font.fnt; the absolute
  // one in the next entry is left as it is.
  EXPECT_EQ(options.embed[0].file, std::filesystem::path("games/font.fnt"));
  EXPECT_EQ(options.embed[1].file, std::filesystem::path("/abs/x.fnt"));
  EXPECT_EQ(options.files.at(0).file, std::filesystem::path("games/a.txt"));
  EXPECT_EQ(options.atr, std::filesystem::path("games/out.atr"));
  // options.dos is a string, as it may hold a short name or a path. Both sides are turned into
  // paths here so that the kind of separator does not matter. The ending .ATR is what makes
  // "my.ATR" a path that gets the directory in front.
  EXPECT_EQ(std::filesystem::path(options.dos), std::filesystem::path("games") / "my.ATR");
  // The charmap is looked up later, where it exists.
  EXPECT_EQ(options.charmap, std::filesystem::path("cz.map"));

  // A DOS named by its short name stays a name; so does a ".Atr" path.
  for (const char* dos : {"mydos", "x.Atr"}) {
    ProgramFixture g({std::string("0 REM @COMPILE --dos ") + dos}, "games/prog.bas");
    Options o = commandLine({"games/prog.bas"});
    ASSERT_TRUE(applySourceOptions(*g.program, o, g.diagnostics));
    EXPECT_EQ(o.dos, dos);
  }
}

// A path the program names for a file Korvale writes (the --atr image)
// stays inside the program's folder, links followed; one that leaves it is
// an error at its REM line, and the command line may still give it.
TEST(ApplySourceOptions, WrittenPathsStayInTheProgramsFolder) {
  test::TempDir root("kvl-rem-paths");
  const std::filesystem::path folder = root / "game";
  std::filesystem::create_directories(folder / "sub");
  std::filesystem::create_directories(root / "victim");
  // A real file outside the folder, so that the links made below have something to lead to.
  test::writeFile(root / "victim" / "games.atr", "disk");
  std::error_code error;
  // The overload with an error_code does not throw where the system or the user's rights do not
  // allow links; the test then runs without the two link cases.
  std::filesystem::create_directory_symlink(root / "victim", folder / "away", error);
  // Saved at once, because the next call writes to the same error variable and a success there
  // would hide a failure here.
  bool links = !error;
  std::filesystem::create_symlink(root / "victim" / "games.atr", folder / "link.atr", error);
  links = links && !error;
  const std::string program = (folder / "prog.bas").string();

  struct Case {
    std::string atr;
    bool refused;
  };
  // What counts is where the path ends up, not whether it contains "..": sub/../out.atr is back in
  // the folder, while sub/../../x.atr climbs one level above it.
  std::vector<Case> cases = {
      {"out.atr", false},         {"sub/out.atr", false},     {"sub/../out.atr", false},
      {"./sub/./x.atr", false},   {"../victim/games.atr", true}, {"sub/../../x.atr", true},
      {"/tmp/x.atr", true},       {"..", true},
  };
  // Both look like paths inside the folder when read as text, and only following the links shows
  // that they lead to victim/games.atr.
  if (links) cases.insert(cases.end(), {{"away/games.atr", true}, {"link.atr", true}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atr);
    // The path stands in the second line, so the expected position (2,1) shows that the error is
    // tied to the line that named the path and not to the first REM @COMPILE.
    ProgramFixture f({"0 REM @COMPILE --xmem", "1 REM @COMPILE --atr " + c.atr, "10 PRINT"},
                     program);
    Options options = commandLine({program});
    EXPECT_EQ(applySourceOptions(*f.program, options, f.diagnostics), !c.refused);
    if (!c.refused) {
      EXPECT_TRUE(f.printed.empty());
      continue;
    }
    ASSERT_EQ(f.printed.size(), 1u);
    // The path is quoted as the program wrote it, without the folder in front and without
    // resolving "..".
    EXPECT_EQ(f.printed[0], program + "(2,1): error KVL232: --atr '" + c.atr +
                                "' lies outside the program's folder, where a program may not "
                                "write; such a path can be given on the command line");
    EXPECT_TRUE(options.atr.empty());  // nothing of the program's options is taken
  }

  // The command line's --atr goes first, so the program's is never written.
  ProgramFixture overridden({"0 REM @COMPILE --atr ../victim/games.atr"}, program);
  Options options = commandLine({program, "--atr", "../victim/games.atr"});
  EXPECT_TRUE(applySourceOptions(*overridden.program, options, overridden.diagnostics));
  // The path from the command line is kept as given; it is not joined to the program's folder as a
  // path from the program would be.
  EXPECT_EQ(options.atr, std::filesystem::path("../victim/games.atr"));

  // What the program only reads may come from anywhere.
  ProgramFixture reads({"0 REM @COMPILE --embed ../assets/font.fnt@$9800 --charmap /x/cz.map "
                        "--file H:A=../a.txt --dos ../boot.atr --embed /abs/e.xex"},
                       program);
  Options free = commandLine({program});
  EXPECT_TRUE(applySourceOptions(*reads.program, free, reads.diagnostics));
  EXPECT_TRUE(reads.printed.empty());
}

// A path the program names with a reserved Windows device as any part
// (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$, with any
// extension, in any case) is refused at its REM line like one that leads out
// of the program's folder: korvale.exe would open the device. It is refused
// on every system, so that a program compiles or fails alike everywhere. The
// command line may name such a path.
TEST(ApplySourceOptions, WindowsDevicesInThePathsAProgramNames) {
  struct Case {
    std::string words;   // of the second REM @COMPILE line
    std::string option;  // refused: the option and its path, with the device
    std::string path;
    std::string device;
  };
  const std::string superscriptOne = "\xC2\xB9";  // "¹", which Windows takes for 1
  // A device can be any part of the path, behind "/" or "\". It is recognized by what stands
  // before the first dot, so lpt9.tar.gz is LPT9; a blank before the dot or a colon at the end
  // does not hide it. Numbers 0 and 10 are not devices, nor are names that merely contain one,
  // such as xnul.
  const Case cases[] = {
      {"--atr COM1.atr", "--atr", "COM1.atr", "COM1"},
      {"--atr nul.atr", "--atr", "nul.atr", "NUL"},
      {"--atr sub/Aux", "--atr", "sub/Aux", "AUX"},
      {"--atr prn/disk.atr", "--atr", "prn/disk.atr", "PRN"},
      {"--atr \"sub\\lpt9.tar.gz\"", "--atr", "sub\\lpt9.tar.gz", "LPT9"},
      {"--atr \"con .atr\"", "--atr", "con .atr", "CON"},
      {"--atr com7:", "--atr", "com7:", "COM7"},
      {"--atr com" + superscriptOne + ".atr", "--atr", "com" + superscriptOne + ".atr",
       "COM" + superscriptOne},
      {"--embed CONIN$.fnt@$9800", "--embed", "CONIN$.fnt", "CONIN$"},
      {"--file H:A=conout$", "--file", "conout$", "CONOUT$"},
      {"--charmap lpt1.map", "--charmap", "lpt1.map", "LPT1"},
      {"--dos Com3.ATR", "--dos", "Com3.ATR", "COM3"},
      // Names that only look like one.
      {"--atr console.atr", "", "", ""},
      {"--atr com10.atr", "", "", ""},
      {"--atr com0.atr", "", "", ""},
      {"--atr lpt.atr", "", "", ""},
      {"--atr xnul.atr", "", "", ""},
      {"--atr nul_.atr", "", "", ""},
      {"--atr sub/connect/x.atr", "", "", ""},
      {"--embed auxiliary.fnt@$9800", "", "", ""},
      {"--dos con", "", "", ""},  // a DOS's name, not a path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    ProgramFixture f({"0 REM @COMPILE --xmem", "1 REM @COMPILE " + c.words, "10 PRINT"},
                     "game/prog.bas");
    Options options = commandLine({"game/prog.bas"});
    EXPECT_EQ(applySourceOptions(*f.program, options, f.diagnostics), c.option.empty());
    if (c.option.empty()) {
      // The text after << is evaluated only when the check fails, that is, when printed has an
      // entry, so taking element 0 is fine.
      EXPECT_TRUE(f.printed.empty()) << f.printed[0];
      continue;
    }
    ASSERT_EQ(f.printed.size(), 1u);
    // The message shows just the path: without the "@$9800" of --embed, the "H:A=" of --file or
    // the "game/" directory. The device is given in upper case, however the program spelled it.
    EXPECT_EQ(f.printed[0], "game/prog.bas(2,1): error KVL232: " + c.option + " '" + c.path +
                                "' names " + c.device +
                                ", a device on Windows, which a program may not open; such a path "
                                "can be given on the command line");
    EXPECT_TRUE(options.atr.empty());  // nothing of the program's options is taken
  }

  // The line that names the path is the one reported, also for a list.
  ProgramFixture lists({"0 REM @COMPILE --embed a.fnt@$9800", "1 REM @COMPILE --embed b.fnt@$9C00",
                        "2 REM @COMPILE --file H:X=ok.txt --file H:Y=Nul.txt"},
                       "prog.bas");
  Options options = commandLine({"prog.bas"});
  EXPECT_FALSE(applySourceOptions(*lists.program, options, lists.diagnostics));
  ASSERT_EQ(lists.printed.size(), 1u);
  // The bad file is the second one of the third row, after a good one on the same row and good
  // --embed rows above. So each entry of a list has to be traced back to its own row.
  EXPECT_EQ(lists.printed[0].rfind("prog.bas(3,1): error KVL232: --file 'Nul.txt' names NUL,", 0),
            0u)
      << lists.printed[0];

  // Only the last --atr of the program counts, and none where the command
  // line's goes first.
  ProgramFixture later({"0 REM @COMPILE --atr nul.atr", "1 REM @COMPILE --atr disk.atr"});
  Options fine = commandLine({"prog.bas"});
  // The paths are checked after the program's rows have been combined: nul.atr was already
  // replaced by disk.atr, so it is not an error.
  EXPECT_TRUE(applySourceOptions(*later.program, fine, later.diagnostics));
  EXPECT_EQ(fine.atr, std::filesystem::path("disk.atr"));
  ProgramFixture overridden({"0 REM @COMPILE --atr nul.atr --charmap con.map"});
  Options given = commandLine({"prog.bas", "--atr", "mine.atr", "--charmap", "mine.map"});
  // Both of the program's paths name devices but lose to the command line's, so they are not used
  // and must not make the call fail.
  EXPECT_TRUE(applySourceOptions(*overridden.program, given, overridden.diagnostics));
  EXPECT_EQ(given.atr, std::filesystem::path("mine.atr"));

  // The command line's own paths are the user's.
  ProgramFixture plain({"10 PRINT"});
  Options own = commandLine({"prog.bas", "--atr", "NUL.atr", "--embed", "con.fnt@$9800"});
  EXPECT_TRUE(applySourceOptions(*plain.program, own, plain.diagnostics));
  EXPECT_EQ(own.atr, std::filesystem::path("NUL.atr"));
}

TEST(ApplySourceOptions, VerboseNamesTheProgramsOptions) {
  ProgramFixture f({"0 REM @COMPILE --xmem -O1 --origin=$3000"});
  Options options = commandLine({"prog.bas", "-v"});
  // Has to start before the call, since the list goes straight to stderr and not through the sink
  // of the fixture, so printed would not show it.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(applySourceOptions(*f.program, options, f.diagnostics));
  // The names appear in the sorted order of the set of keys and not as written: "--" comes before
  // "-o" because "-" sorts before letters, which puts -o# last.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "REM @COMPILE: --origin --xmem -o#\n");
}

TEST(ChooseDialect, FirstRuleThatApplies) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    bool saved;
    bool turboTokens;
    Dialect dialect;
  };
  // The rules in order: --dialect, then the extension of the program in any case, then the tokens
  // of a SAVEd file, and Turbo-BASIC for a plain listing. The .TBAS row is saved without Turbo
  // tokens, which alone would mean Atari BASIC, so it shows the extension going first.
  const Case cases[] = {
      {"text listing", {"game.bas"}, false, false, Dialect::TurboBasic},
      {".abas", {"game.abas"}, false, false, Dialect::AtariBasic},
      {".TBAS", {"game.TBAS"}, true, false, Dialect::TurboBasic},
      {"--dialect over the extension", {"game.abas", "--dialect", "turbo"}, false, false,
       Dialect::TurboBasic},
      {"SAVEd Atari BASIC", {"game.bas"}, true, false, Dialect::AtariBasic},
      {"SAVEd Turbo-BASIC XL", {"game.bas"}, true, true, Dialect::TurboBasic},
      {"--dialect over the tokens", {"game.bas", "--dialect", "atari"}, true, true,
       Dialect::AtariBasic},
  };
  for (const Case& c : cases) {
    ProgramFixture f({});
    // The fixture's own pointer is const, so the file is reached through the list, where it is the
    // first and only entry.
    SourceFile& program = *f.inputs.files[0];
    program.fromSaved = c.saved;
    program.turboTokens = c.turboTokens;
    // The fixture's file is called prog.bas in every row, so the extension that decides can only
    // come from the program named in the command line options.
    EXPECT_EQ(chooseDialect(commandLine(c.words), program), c.dialect) << c.what;
  }
}

}  // namespace
}  // namespace kvl
