/*
 * Describes the switches in one table and answers questions about it. A row joins a switch's
 * names, the reader that puts its value into an Options, its usage text and, for a switch a
 * program may also set, a rule for merging the program's value into the command line's. Readers
 * and merges come from small factories, many of which capture a pointer to an Options member so
 * that one lambda body serves many fields. The table is built on the first call of optionTable and
 * not changed afterwards; findOption and programOptions hand out pointers into it.
 */
#include "driver/option_table.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <type_traits>

#include "driver/option_values.h"
#include "support/paths.h"

namespace kvl {
namespace {

// ---------------------------------------------------------------------------
// Readers.

OptionReader flag(bool Options::*member) {
  // The member pointer is captured by value because the lambda outlives the factory's parameter; a
  // capture by reference would dangle once flag returns. Giving the switch twice changes nothing.
  return {[member](const Switch& sw) {
            sw.options.*member = true;
            return true;
          },
          ValueForm::None};
}

// Chosen by overload when the member is a path: the word goes through pathFromText first, while
// the std::string overload stores it as it came. When no value can be read, the field keeps what
// it had.
OptionReader text(std::filesystem::path Options::*member) {
  return {[member](const Switch& sw) {
            std::string value;
            if (!sw.value(value)) return false;
            sw.options.*member = pathFromText(value);
            return true;
          },
          ValueForm::Word};
}

OptionReader text(std::string Options::*member) {
  return {[member](const Switch& sw) {
            std::string value;
            if (!sw.value(value)) return false;
            sw.options.*member = value;
            return true;
          },
          ValueForm::Word};
}

OptionReader inputKind(InputKind kind) {
  return {[kind](const Switch& sw) {
            // The true marks the kind as chosen by the user. runWords in entry.cpp goes by the
            // extension only while this mark is missing, so --basic with PROG.ASM stays BASIC.
            sw.options.inputKind = {kind, true};
            return true;
          },
          ValueForm::None};
}

// -O0, -O1 and -O2: the level is the name's digit.
OptionReader optimizeLevel() {
  return {[](const Switch& sw) {
            // Index 2 is the character after the dash and the letter: for -o1 it is '1', and '1' -
            // '0' gives 1. The names given to this reader must therefore have their one digit in
            // that place, as the three in the table do.
            sw.options.optimizeLevel = sw.name[2] - '0';
            return true;
          },
          ValueForm::None};
}

// A handler of its own that takes its value after "=" or as the next word.
OptionReader word(bool (*handler)(const Switch&)) { return {handler, ValueForm::Word}; }

// A handler of its own that reads only the text after "=".
OptionReader inlineOnly(bool (*handler)(const Switch&)) {
  // For switches whose value may be left out: with --text-in-banks GAME.BAS the next word must
  // stay the input file and not be taken as the number of banks.
  return {handler, ValueForm::InlineOnly};
}

// ---------------------------------------------------------------------------
// Merges of a program's value into the command line's.

std::optional<ProgramUse> inProgram(int place, ProgramMerge merge) {
  // The place is the key programOptions sorts by, separate from the row's position in the table. A
  // row without this call keeps an empty program member, and programOptions passes it over.
  return ProgramUse{place, std::move(merge)};
}

// Paths and texts through their own merges, every other value through the
// one they share.
template <typename T>
ProgramMerge oneValue(T Options::*member) {
  // T is deduced from the member, and if constexpr drops the branches that do not fit it. With a
  // plain if, each helper call would have to compile for every T, so an int member would also be
  // handed to mergePathOption.
  return {MergeKind::OneValue,
          [member](const Options& program, Options& commandLine, const Options& defaults,
                   const std::string& key, std::vector<std::string>& overridden) {
            if constexpr (std::is_same_v<T, std::filesystem::path>)
              mergePathOption(program, commandLine, defaults, key, member, overridden);
            else if constexpr (std::is_same_v<T, std::string>)
              mergeStringOption(program, commandLine, defaults, key, member, overridden);
            else
              mergeOption(program, commandLine, defaults, key, member, overridden);
          }};
}

// By the set flag rather than by the given keys.
ProgramMerge dialectChoice() {
  // Nothing happens when the program names no dialect or both name the same one. When only the
  // program names one, its choice is taken and marked as set. When they differ, the command line's
  // stays and the key goes on the overridden list: atari there holds against a program's turbo.
  return {MergeKind::Dialect,
          [](const Options& program, Options& commandLine, const Options&,
             const std::string& key, std::vector<std::string>& overridden) {
            if (!program.dialect.set) return;
            if (!commandLine.dialect.set)
              commandLine.dialect = {program.dialect.value, true};
            else if (program.dialect.value != commandLine.dialect.value)
              overridden.push_back(key);
          }};
}

// The mode and its line ranges as one value.
ProgramMerge keepRemChoice() {
  // Mode and ranges must move together: copying the mode alone would pair the program's mode with
  // the command line's ranges. Hence a rule of its own instead of oneValue, which handles a single
  // member.
  return {MergeKind::KeepRem,
          [](const Options& program, Options& commandLine, const Options& defaults,
             const std::string& key, std::vector<std::string>& overridden) {
            // Without the key among the program's given ones, its keepRem is a value nobody asked
            // for, and comparing it could report a conflict that does not exist.
            if (!program.given.count(key)) return;
            // The command line counts as silent only when its key is absent and its mode still
            // equals the default. Otherwise its value is kept, and the comparison below only
            // decides whether to report the program's as overridden.
            if (!commandLine.given.count(key) && commandLine.keepRem == defaults.keepRem) {
              commandLine.keepRem = program.keepRem;
              commandLine.keepRemLines = program.keepRemLines;
            } else if (commandLine.keepRem != program.keepRem ||
                       commandLine.keepRemLines != program.keepRemLines) {
              overridden.push_back(key);
            }
          }};
}

// A flag in the program cannot be switched off from the command line.
ProgramMerge eitherFlag(bool Options::*member) {
  // Because the result is an OR, there is no losing value to report: the overridden list is left
  // alone, and neither the defaults nor the given keys are consulted.
  return {MergeKind::EitherFlag,
          [member](const Options& program, Options& commandLine, const Options&,
                   const std::string&, std::vector<std::string>&) {
            commandLine.*member = commandLine.*member || program.*member;
          }};
}

// Takes the greater number whichever side gave it: 4 banks in the program and 2 on the command
// line make 4, so the command line can raise the figure but not lower it, and no override is
// noted.
ProgramMerge larger(int Options::*member) {
  return {MergeKind::Larger,
          [member](const Options& program, Options& commandLine, const Options&,
                   const std::string&, std::vector<std::string>&) {
            commandLine.*member = std::max(commandLine.*member, program.*member);
          }};
}

// The command line's entries come last, so where a later entry wins (a
// --line-delay for the same lines, a --patch of the same bytes) they do.
template <typename T>
ProgramMerge programFirst(std::vector<T> Options::*member) {
  // Joins both lists and keeps the order within each: program entries A, B and a command line
  // entry C become A, B, C. Nothing is dropped, so two entries for the same thing both remain, and
  // the later one counts only if the list is applied from front to back.
  return {MergeKind::ProgramFirst,
          [member](const Options& program, Options& commandLine, const Options&,
                   const std::string&, std::vector<std::string>&) {
            // A reference, so the insertion reaches the command line's own vector. The two Options
            // must be different objects: inserting a vector's own range into itself is undefined
            // behaviour.
            auto& list = commandLine.*member;
            list.insert(list.begin(), (program.*member).begin(), (program.*member).end());
          }};
}

// ---------------------------------------------------------------------------
// The table.

constexpr UsageSection Output = UsageSection::Output;
constexpr UsageSection Language = UsageSection::Language;
constexpr UsageSection Running = UsageSection::Running;
constexpr UsageSection Other = UsageSection::Other;
// Rows of this section are found by findOption like the others, but usageHeading has only an empty
// heading for it.
constexpr UsageSection Hidden = UsageSection::None;

// A row is names, reader, section, usage texts and program use, in that order; members left out at
// the end stay empty, so a row without inProgram is not offered by programOptions. Places run from
// 1 to 30, each used once, and a new program option needs a number of its own. The merge must fit
// the field: eitherFlag for flags, oneValue for a single value, programFirst for lists, while
// larger, dialectChoice and keepRemChoice serve one option each.
std::vector<OptionSpec> buildOptionTable() {
  // The vector copies its elements out of the braced list, so OptionSpec must stay copyable; a
  // move-only member would not compile. The @FILE row has neither names nor a reader: it is there
  // for its usage text, and findOption cannot return it.
  return {
      // Output
      {{"-o", "--output"}, text(&Options::output), Output,
       {{"-o, --output FILE", {"executable to write (default: input with .xex)"}}}},
      {{"--atr"}, text(&Options::atr), Output,
       {{"--atr IMAGE",
         {"also store the program on this disk image so",
          "that its DOS starts it (AUTORUN.SYS, PROG.AR0,",
          "PROG.COM ...); an image that is not there is", "made from the disk --dos names"}}},
       inProgram(21, oneValue(&Options::atr))},
      {{"--dos"}, text(&Options::dos), Output,
       {{"--dos DISK",
         {"dos25 (the default), mydos, sparta, bwdos,", "litedos, wolfdos, or an .atr file"}}},
       inProgram(22, oneValue(&Options::dos))},
      {{"--list"}, text(&Options::list), Output,
       {{"--list FILE",
         {"the program as text in UTF-8; the only way to",
          "read one that was SAVEd rather than LISTed"}}}},
      {{"--list-atascii"}, flag(&Options::listAtascii), Output,
       {{"--list-atascii", {"leave --list in ATASCII, byte for byte"}}}},
      {{"--origin"}, word(handleOriginRamtop), Output,
       {{"--origin ADDR",
         {"where the program is loaded (default $2000, which",
          "leaves room for DOS below it; $0700 is the lowest",
          "the operating system leaves free and needs no DOS)"}}},
       inProgram(11, oneValue(&Options::origin))},
      {{"--ramtop"}, word(handleOriginRamtop), Output,
       {{"--ramtop ADDR",
         {"where RAM stops (default $C000: above it an XL has",
          "its ROM and its hardware registers, not memory)"}}},
       inProgram(12, oneValue(&Options::ramtop))},
      {{"--reserve"}, word(handleReserve), Output,
       {{"--reserve A-B",
         {"keep out of memory A to B (machine code or a",
          "character set the program expects there);",
          "tables and text go on past it, the code must", "fit below it"}}},
       inProgram(13, programFirst(&Options::reserve))},
      {{"--embed"}, word(handleEmbed), Output,
       {{"--embed FILE",
         {"load the segments of another .xex first (its",
          "run address left out), e.g. an engine the", "program calls with USR"}},
        {"--embed FILE@A",
         {"load a plain file at A (a character set) and",
          "keep the program out of it; from $C000 on into",
          "the RAM under the OS ROM (XPEEK, XMOVE ...)"}},
        {"--embed FILE@B:A",
         {"load a plain file into bank B of extended memory",
          "at A ($4000-$7FFF); the program stops as it", "loads when there are fewer banks"}}},
       inProgram(14, programFirst(&Options::embed))},
      {{"--patch"}, word(handlePatch), Output,
       {{"--patch A=B[,B..]",
         {"change bytes in what --embed loads, from address",
          "A on (code that assumes the interpreter is there)"}}},
       inProgram(15, programFirst(&Options::patch))},
      {{"--basic-screen"}, flag(&Options::basicScreen), Output,
       {{"--basic-screen",
         {"RAMTOP at $A0 as with the BASIC cartridge in, so",
          "the screen lies at $9C40 where a program for the",
          "interpreter expects it; the program keeps out",
          "of $9C00-$9FFF and may still use $A000-$BFFF"}}},
       inProgram(17, eitherFlag(&Options::basicScreen))},
      {{"--rom-fp"}, flag(&Options::romFp), Output,
       {{"--rom-fp",
         {"divide, multiply, count NEXT and turn whole",
          "numbers into floating point and back with the OS",
          "ROM's routines: slower, but some 1,700 bytes smaller"}}},
       inProgram(10, eitherFlag(&Options::romFp))},
      {{"--int"}, flag(&Options::intMode), Output,
       {{"--int",
         {"(prototype) numbers are whole numbers of 32 bits and",
          "a result that does not fit is error 11; only part",
          "of the language compiles so far"}}},
       inProgram(30, eitherFlag(&Options::intMode))},
      {{"--modern"}, flag(&Options::modern), Output,
       {{"--modern",
         {"what Korvale adds to the language: INCLUDE (with",
          "--no-line-numbers) and PM graphics (PMGRAPHICS,",
          "PMCREATE, PMMOVE, HITCLR ...); without it they are names"}}},
       inProgram(6, eitherFlag(&Options::modern))},
      {{"--xmem"}, flag(&Options::xmem), Output,
       {{"--xmem",
         {"the words for extended memory and the RAM under",
          "the OS ROM (XBANKS); without it they are names"}}},
       inProgram(5, eitherFlag(&Options::xmem))},
      {{"--text-under-rom"}, flag(&Options::textUnderRom), Output,
       {{"--text-under-rom",
         {"the program's texts (8 to 255 characters) in the",
          "RAM under the OS ROM: up to 13 KB more for the",
          "rest; each is copied out when it is used"}}},
       inProgram(7, eitherFlag(&Options::textUnderRom))},
      {{"--pack-text"}, flag(&Options::packText), Output,
       {{"--pack-text",
         {"pack the program's texts (8 to 255 characters) with",
          "a dictionary of pairs: a third less of them, each", "unpacked when it is used"}}},
       inProgram(9, eitherFlag(&Options::packText))},
      {{"--pack"}, flag(&Options::pack), Output,
       {{"--pack, --unpack",
         {"no program: the input is any file, and -o gets it",
          "packed for XUNPACK (ZX02), or unpacked again"}}}},
      {{"--unpack"}, flag(&Options::unpack), Hidden},  // shown with --pack
      {{"--data-only"}, flag(&Options::dataOnly), Output,
       {{"--data-only",
         {"write only what goes into the banks and under the",
          "ROM (--embed FILE@BANK:ADDR, the texts), as a file",
          "that loads it and returns; and"}}}},
      {{"--code-only"}, flag(&Options::codeOnly), Output,
       {{"--code-only",
         {"the program without it: it looks whether the data",
          "is there when it starts. Load the one, then the other"}}}},
      {{"--text-in-banks"}, inlineOnly(handleTextInBanks), Output,
       {{"--text-in-banks[=N]",
         {"the same texts in up to N banks of extended",
          "memory (4 without a number), after the RAM under",
          "the ROM when both are given; the program then",
          "needs a machine with that many banks"}}},
       inProgram(8, larger(&Options::textInBanks))},
      {{"--exit-to-dos"}, flag(&Options::exitToDos), Output,
       {{"--exit-to-dos",
         {"when the program ends - END, the last line, an",
          "error - go back to DOS instead of stopping"}}},
       inProgram(18, eitherFlag(&Options::exitToDos))},
      {{"--keep-rem"}, inlineOnly(handleKeepRem), Output,
       {{"--keep-rem[=WHICH]",
         {"keep REM lines in memory, laid out as the",
          "interpreter had them, for a program that reads",
          "its own text (a character set kept in REM):",
          "all (alone), none, or lines such as 0-9,500;",
          "left out, the REM lines the program begins",
          "with, when one of them holds bytes, not text"}}},
       inProgram(19, keepRemChoice())},
      {{"--dir"}, text(&Options::dir), Output,
       {{"--dir IMAGE", {"list what is on a disk image, and nothing else"}}}},
      {{"--listing"}, text(&Options::listing), Output,
       {{"--listing FILE", {"generated 6502 code, with the BASIC lines"}}}},
      {{"--map"}, text(&Options::map), Output,
       {{"--map FILE", {"memory map and symbols"}}}},
      {{"--memory"}, flag(&Options::memory), Output,
       {{"--memory",
         {"after compiling say how much memory the program uses",
          "and how much is still free (a short summary, on stderr)"}}}},
      {{"--memory-map"}, flag(&Options::memoryMap), Output,
       {{"--memory-map",
         {"the same with every piece of memory listed by address;",
          "with --memory too, the list comes first"}}}},
      {{"--mem-lo"}, word(handleMemLoTop), Output,
       {{"--mem-lo A", {"--memory: where counting starts (default: --origin)"}}}},
      {{"--mem-top"}, word(handleMemLoTop), Output,
       {{"--mem-top A",
         {"--memory: where it stops (default $BC20, below the",
          "screen; RAMTOP with --basic-screen)"}}}},
      {{"--lab", "--labels"}, text(&Options::labels), Output,
       {{"--lab FILE", {"label file for the atari800 and Altirra monitor"}}}},
      {{"--mads"}, text(&Options::mads), Output,
       {{"--mads FILE", {"re-assemblable MADS source"}}}},

      // Language
      {{"--file"}, word(handleFile), Language,
       {{"--file NAME=FILE", {"carry FILE in the program; OPEN of NAME (H:DEF.MIC) reads it"}}},
       inProgram(16, programFirst(&Options::files))},
      {{"--line-delay"}, word(handleLineDelay), Language,
       {{"--line-delay N[@FROM-TO]",
         {"every line, or lines FROM to TO, wait N hundred cycles",
          "more, for a loop timed by how slow the interpreter is",
          "(a tune); may be given again for other lines"},
         true}},
       inProgram(20, programFirst(&Options::lineDelays))},
      {{"--from-cp1250"}, flag(&Options::fromCp1250), Language,
       {{"--from-cp1250",
         {"a listing written on a PC in Windows-1250: Czech letters to",
          "the codes of the Czech Atari character set"}}}},
      {{"--save"}, text(&Options::save), Language,
       {{"--save FILE",
         {"the program as SAVE writes it (a SAVEd one, or one found in an",
          "XEX a BASIC-to-XEX tool made)"}}}},
      {{"--dialect"}, word(handleDialect), Language,
       {{"--dialect atari|turbo",
         {"accepted language (default: atari for .abas and for a",
          "SAVEd program with no Turbo-BASIC XL token, else turbo)"}}},
       inProgram(1, dialectChoice())},
      {{"--strict"}, flag(&Options::strict), Language,
       {{"--strict", {"warn where the original interpreter refuses the program"}}},
       inProgram(4, eitherFlag(&Options::strict))},
      {{"--quirks"}, flag(&Options::quirks), Language,
       {{"--quirks",
         {"accept what the interpreter accepts; a jump to a line",
          "that is not there then fails while running, not here"}}},
       inProgram(3, eitherFlag(&Options::quirks))},
      {{"--no-line-numbers"}, flag(&Options::noLineNumbers), Language,
       {{"--no-line-numbers",
         {"a Turbo-BASIC XL program written without line numbers:",
          "a line's number is where it stands in the file, and",
          "jumps go to names (GO#, EXEC, TRAP #, RESTORE #)"}}},
       inProgram(23, eitherFlag(&Options::noLineNumbers))},
      {{"--charmap"}, text(&Options::charmap), Language,
       {{"--charmap FILE",
         {"where the program's character set keeps letters ATASCII",
          "does not have: a letter and its code on a line of FILE",
          "(UTF-8), for the texts in quotes, DATA and REM"}}},
       inProgram(24, oneValue(&Options::charmap))},
      {{"--screen-codes"}, flag(&Options::screenCodes), Language,
       {{"--screen-codes",
         {"keep texts in quotes as the bytes screen memory holds,",
          "for a program that puts them there with MOVE or POKE",
          "(a text given to the OS - a file name - is then wrong)"}}},
       inProgram(25, eitherFlag(&Options::screenCodes))},
      {{"--scramble"}, flag(&Options::scramble), Language,
       {{"--scramble",
         {"make the XEX unreadable: its bytes are encoded and a",
          "small decoder puts them back as the file loads"}}},
       inProgram(26, eitherFlag(&Options::scramble))},
      {{"--scramble-fx"}, word(handleScrambleFx), Language,
       {{"--scramble-fx NAME",
         {"--scramble, and the decoder shows that it works:",
          "none, bars, bars-border, mono, mono-border, rainbow,",
          "rainbow-border, slow, slow-border, dots, dots-bars,",
          "blank, bars-blank, inc, inc-border"}}},
       inProgram(27, oneValue(&Options::scrambleFx))},
      {{"--scramble-level"}, word(handleScrambleLevel), Hidden, {},
       inProgram(28, oneValue(&Options::scrambleLevel))},
      {{"--scramble-key"}, word(handleScrambleKey), Hidden, {},
       inProgram(29, oneValue(&Options::scrambleKey))},
      {{"-o0", "-o1", "-o2"}, optimizeLevel(), Language,
       {{"-O0, -O1, -O2",
         {"optimization level (default: -O2, which works out",
          "variables in indexes, POKE and PEEK as whole numbers",
          "and does V=W and V=P+Q as one operation; -O1 is up",
          "to ~500 bytes smaller and a little slower)"}}},
       inProgram(2, oneValue(&Options::optimizeLevel))},
      {{"--assemble"}, inputKind(InputKind::Assembler), Language,
       {{"--assemble", {"the input is 6502 assembler, not BASIC"}}}},
      {{"--basic"}, inputKind(InputKind::Basic), Hidden},
      {{"--no-source-options"}, flag(&Options::noSourceOptions), Hidden},  // in the introduction

      // Running
      {{"--run"}, flag(&Options::run), Running,
       {{"--run",
         {"start the program in atari800 once it is compiled",
          "(the --atr disk is booted when it has a DOS);",
          "an .xex given as the program is only started"}}}},
      {{"--emulator"}, word(handleEmulator), Running,
       {{"--emulator EXE",
         {"atari800 for --run (default: the ATARI800",
          "variable, else atari800\\atari800.exe next to",
          "Korvale, in the current directory or above)"}}}},
      {{"--sim"}, flag(&Options::sim), Running,
       {{"--sim", {"run the compiled program in the built-in simulator"}}}},
      {{"--sim-input"}, text(&Options::simInput), Running,
       {{"--sim-input FILE", {"what the program reads from the keyboard"}}}},
      {{"--sim-screen"}, flag(&Options::simScreen), Running,
       {{"--sim-screen",
         {"with --sim, print the GRAPHICS 0 screen the",
          "program leaves instead of what it wrote to E:"}}}},
      {{"--sim-profile"}, text(&Options::simProfile), Running,
       {{"--sim-profile FILE",
         {"with --sim, how many instructions ran at each", "address (read it against --lab)"}}}},
      {{"--sim-limit"}, word(handleSimLimit), Running,
       {{"--sim-limit N", {"instructions --sim runs before giving up", "(default 10000000)"}}}},
      {{"--sim-mem"}, word(handleSimMem), Running,
       {{"--sim-mem M",
         {"the memory of the simulated machine: 64, 130xe, 192,",
          "rambo320, compy320, 576, 1088 (default: 64 KB, no banks)"}}}},
      {{"--sim-console"}, word(handleSimConsole), Running,
       {{"--sim-console K@N[,K@N...]",
         {"console keys from instruction N on:",
          "6 START, 5 SELECT, 3 OPTION, 7 none (PEEK(53279))"}}}},
      {{"--sim-trig"}, word(handleSimJoystick), Running,
       {{"--sim-trig T[=V]@N[,...]",
         {"joystick trigger T (0, 1) from instruction N:",
          "0 pressed (the default), 1 released (STRIG(T))"}}}},
      {{"--sim-stick"}, word(handleSimJoystick), Running,
       {{"--sim-stick S=V@N[,...]",
         {"joystick S (0, 1) from instruction N: 15 centred,",
          "11 left, 7 right, 14 up, 13 down (STICK(S))"}}}},
      {{"--sim-ntsc"}, flag(&Options::simNtsc), Running,
       {{"--sim-ntsc", {"an NTSC machine: PEEK(53268) is 15, not 1 (PAL)"}}}},
      {{"--rom"}, text(&Options::rom), Running,
       {{"--rom FILE",
         {"Atari OS ROM for --sim (floating point package);",
          "atari800/ATARIXL.ROM is used when it is there,", "else AltirraOS (altirraos-xl.rom)"}}}},

      // Other
      {{"-v", "--verbose"}, flag(&Options::verbose), Other,
       {{"-v, --verbose", {"report what is being done"}}}},
      {{"--werror"}, flag(&Options::werror), Other,
       {{"--werror", {"treat warnings as errors"}}}},
      {{"--max-errors"}, word(handleMaxErrors), Other,
       {{"--max-errors N", {"stop after N errors (0: no limit, default: 20)"}}}},
      // Response files are read before the options (response_files.h).
      {{}, {}, Other,
       {{"@FILE",
         {"more arguments from FILE (blanks or lines between",
          "them, \"quotes\" around a blank, # a comment line)"}}}},
      {{"-h", "--help", "-?"}, flag(&Options::help), Other,
       {{"-h, --help", {"this text"}}}},
      {{"--version"}, flag(&Options::version), Other,
       {{"--version", {"version"}}}},
  };
}

}  // namespace

const std::vector<OptionSpec>& optionTable() {
  // Built on the first call, which the language guards against two threads arriving together, so
  // static objects elsewhere can use it whatever the order of their construction. Pointers to rows
  // stay valid because the vector is const and never grows.
  static const std::vector<OptionSpec> table = buildOptionTable();
  return table;
}

// Compares whole names with exact case, so the caller must first cut off any =VALUE and bring the
// name to the table's spelling: -O2 and --keep-rem=all find nothing, -o2 and --keep-rem do. Two
// names of one switch, such as --lab and --labels, give the same row.
const OptionSpec* findOption(std::string_view name) {
  // Rows are tried in order and the first match wins, so a name repeated in a later row could not
  // be reached there.
  for (const OptionSpec& option : optionTable())
    for (const char* own : option.names)
      if (name == own) return &option;
  // Null means that no switch has this name, which includes the empty name. Callers have to test
  // for it before using the row.
  return nullptr;
}

// Each call builds a new vector, which belongs to the caller, but its pointers lead to the table's
// own rows, not to copies.
std::vector<const OptionSpec*> programOptions() {
  std::vector<const OptionSpec*> found;
  for (const OptionSpec& option : optionTable())
    if (option.program) found.push_back(&option);
  // The order comes from the places, not the table: --dialect (1) is first, then -O (2), --quirks
  // (3) and --strict (4), though the table lists --strict before --quirks. std::sort does not keep
  // equal elements in order, so two rows with the same place could come out either way round.
  std::sort(found.begin(), found.end(), [](const OptionSpec* a, const OptionSpec* b) {
    // Both rows must have a program value for these arrows, which the filter above ensures. The
    // comparison has to be strict: with <= an element would come before itself, which std::sort
    // does not allow.
    return a->program->place < b->program->place;
  });
  return found;
}

// Returns string literals, which last as long as the program, so the caller has nothing to free.
const char* usageHeading(UsageSection section) {
  // Without a default label, a compiler can warn when a section is added to the enum but not here.
  switch (section) {
    case UsageSection::Output: return "Output";
    case UsageSection::Language: return "Language";
    case UsageSection::Running: return "Running";
    case UsageSection::Other: return "Other";
    case UsageSection::None: break;
  }
  // Reached for None and for a value outside the enum; the result is an empty string, not null, so
  // it can be used as text without a test.
  return "";
}

}  // namespace kvl
