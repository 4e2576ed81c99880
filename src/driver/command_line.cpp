#include "driver/command_line.h"

#include <cstring>
#include <utility>

#include "driver/option_values.h"
#include "driver/version.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl {
namespace {

SwitchHandler flag(bool Options::*member) {
  return [member](const Switch& sw) {
    sw.options.*member = true;
    return true;
  };
}

SwitchHandler text(std::filesystem::path Options::*member) {
  return [member](const Switch& sw) {
    std::string value;
    if (!sw.value(value)) return false;
    sw.options.*member = pathFromText(value);
    return true;
  };
}

SwitchHandler text(std::string Options::*member) {
  return [member](const Switch& sw) {
    std::string value;
    if (!sw.value(value)) return false;
    sw.options.*member = value;
    return true;
  };
}

SwitchHandler inputKind(InputKind kind) {
  return [kind](const Switch& sw) {
    sw.options.inputKind = {kind, true};
    return true;
  };
}

SwitchHandler optimizeLevel(int level) {
  return [level](const Switch& sw) {
    sw.options.optimizeLevel = level;
    return true;
  };
}

// The key under which an option is recorded in Options::given.
std::string givenKey(const std::string& name) {
  if (name.size() == 3 && name[0] == '-' && name[1] == 'o' && isDigit(name[2])) return "-o#";
  return name;
}

}  // namespace

bool Switch::value(std::string& out) const {
  if (!inlineValue.empty()) {
    out = inlineValue;
    return true;
  }
  // An empty next word is no value, as nothing after "=" is none: -o ''
  // would otherwise leave the default in place without a word.
  if (index + 1 < args.size() && !args[index + 1].empty()) {
    ++index;
    out = args[index];
    return true;
  }
  error = "option " + args[index] + " needs a value";
  return false;
}

void addSwitch(SwitchTable& table, std::initializer_list<const char*> names,
               const SwitchHandler& handler) {
  for (const char* name : names) table.emplace(name, handler);
}

void buildSwitchTable(SwitchTable& t) {
  addSwitch(t, {"-o", "--output"}, text(&Options::output));
  addSwitch(t, {"--listing"}, text(&Options::listing));
  addSwitch(t, {"--map"}, text(&Options::map));
  addSwitch(t, {"--lab", "--labels"}, text(&Options::labels));
  addSwitch(t, {"--mads"}, text(&Options::mads));
  addSwitch(t, {"--atr"}, text(&Options::atr));
  addSwitch(t, {"--rom"}, text(&Options::rom));
  addSwitch(t, {"--sim-input"}, text(&Options::simInput));
  addSwitch(t, {"--dos"}, text(&Options::dos));
  addSwitch(t, {"--save"}, text(&Options::save));
  addSwitch(t, {"--dir"}, text(&Options::dir));
  addSwitch(t, {"--list"}, text(&Options::list));
  addSwitch(t, {"--charmap"}, text(&Options::charmap));
  addSwitch(t, {"--sim-profile"}, text(&Options::simProfile));
  addSwitch(t, {"--emulator"}, handleEmulator);
  addSwitch(t, {"--file"}, handleFile);
  addSwitch(t, {"--line-delay"}, handleLineDelay);
  addSwitch(t, {"--dialect"}, handleDialect);
  addSwitch(t, {"--origin", "--ramtop"}, handleOriginRamtop);
  addSwitch(t, {"--mem-lo", "--mem-top"}, handleMemLoTop);
  addSwitch(t, {"--reserve"}, handleReserve);
  addSwitch(t, {"--embed"}, handleEmbed);
  addSwitch(t, {"--patch"}, handlePatch);
  addSwitch(t, {"--text-in-banks"}, handleTextInBanks);
  addSwitch(t, {"--sim-mem"}, handleSimMem);
  addSwitch(t, {"--keep-rem"}, handleKeepRem);
  addSwitch(t, {"--scramble-fx"}, handleScrambleFx);
  addSwitch(t, {"--scramble-level"}, handleScrambleLevel);
  addSwitch(t, {"--scramble-key"}, handleScrambleKey);
  addSwitch(t, {"--sim-console"}, handleSimConsole);
  addSwitch(t, {"--sim-trig", "--sim-stick"}, handleSimJoystick);
  addSwitch(t, {"--sim-limit"}, handleSimLimit);
  addSwitch(t, {"--max-errors"}, handleMaxErrors);
  addSwitch(t, {"--assemble"}, inputKind(InputKind::Assembler));
  addSwitch(t, {"--basic"}, inputKind(InputKind::Basic));
  addSwitch(t, {"-o0"}, optimizeLevel(0));
  addSwitch(t, {"-o1"}, optimizeLevel(1));
  addSwitch(t, {"-o2"}, optimizeLevel(2));
  addSwitch(t, {"--from-cp1250"}, flag(&Options::fromCp1250));
  addSwitch(t, {"--memory"}, flag(&Options::memory));
  addSwitch(t, {"--memory-map"}, flag(&Options::memoryMap));
  addSwitch(t, {"--basic-screen"}, flag(&Options::basicScreen));
  addSwitch(t, {"--exit-to-dos"}, flag(&Options::exitToDos));
  addSwitch(t, {"--rom-fp"}, flag(&Options::romFp));
  addSwitch(t, {"--int"}, flag(&Options::intMode));
  addSwitch(t, {"--modern"}, flag(&Options::modern));
  addSwitch(t, {"--xmem"}, flag(&Options::xmem));
  addSwitch(t, {"--text-under-rom"}, flag(&Options::textUnderRom));
  addSwitch(t, {"--pack"}, flag(&Options::pack));
  addSwitch(t, {"--unpack"}, flag(&Options::unpack));
  addSwitch(t, {"--pack-text"}, flag(&Options::packText));
  addSwitch(t, {"--data-only"}, flag(&Options::dataOnly));
  addSwitch(t, {"--code-only"}, flag(&Options::codeOnly));
  addSwitch(t, {"--no-source-options"}, flag(&Options::noSourceOptions));
  addSwitch(t, {"--list-atascii"}, flag(&Options::listAtascii));
  addSwitch(t, {"--sim"}, flag(&Options::sim));
  addSwitch(t, {"--run"}, flag(&Options::run));
  addSwitch(t, {"--strict"}, flag(&Options::strict));
  addSwitch(t, {"--quirks"}, flag(&Options::quirks));
  addSwitch(t, {"--no-line-numbers"}, flag(&Options::noLineNumbers));
  addSwitch(t, {"--screen-codes"}, flag(&Options::screenCodes));
  addSwitch(t, {"--scramble"}, flag(&Options::scramble));
  addSwitch(t, {"-v", "--verbose"}, flag(&Options::verbose));
  addSwitch(t, {"--werror"}, flag(&Options::werror));
  addSwitch(t, {"--sim-screen"}, flag(&Options::simScreen));
  addSwitch(t, {"--sim-ntsc"}, flag(&Options::simNtsc));
  addSwitch(t, {"-h", "--help", "-?"}, flag(&Options::help));
  addSwitch(t, {"--version"}, flag(&Options::version));
}

const SwitchTable& switchTable() {
  static const SwitchTable table = [] {
    SwitchTable t;
    buildSwitchTable(t);
    return t;
  }();
  return table;
}

bool parseCommandLine(const std::vector<std::string>& words, Options& options,
                      std::string& error) {
  const SwitchTable& table = switchTable();
  for (std::size_t index = 0; index < words.size(); ++index) {
    const std::string& word = words[index];
    if (word.empty()) continue;
    if (word[0] == '-' && word.size() > 1) {
      const std::size_t equals = word.find('=');
      const std::string name = toLower(word.substr(0, equals));
      const std::string inlineValue = equals == std::string::npos ? std::string() : word.substr(equals + 1);
      options.given.insert(givenKey(name));
      const auto found = table.find(name);
      if (found == table.end()) {
        error = "unknown option " + word;
        return false;
      }
      const Switch sw{words, index, name, inlineValue, options, error};
      if (!found->second(sw)) return false;
      continue;
    }
    if (!options.input.empty()) {
      error = "more than one input file (" + pathText(options.input) + ", " + word + ")";
      return false;
    }
    options.input = pathFromText(word);
  }
  return true;
}

const std::vector<std::string>& sourceOptionNames() {
  static const std::vector<std::string> names = {
      "--dialect",       "-o0",          "-o1",           "-o2",             "--quirks",        "--strict",
      "--xmem",          "--modern",     "--text-under-rom",  "--text-in-banks", "--pack-text",
      "--rom-fp",        "--origin",     "--ramtop",      "--reserve",       "--embed",
      "--patch",         "--file",       "--basic-screen", "--exit-to-dos",   "--keep-rem",
      "--line-delay",    "--atr",        "--dos",         "--no-line-numbers", "--charmap",
      "--screen-codes",  "--scramble",   "--scramble-fx", "--scramble-level", "--scramble-key",
      "--int"};
  return names;
}

bool givenOnCommandLine(const Options& commandLine, const std::string& key, bool differs) {
  return commandLine.given.count(key) > 0 || differs;
}

void mergePathOption(const Options& program, Options& commandLine, const Options& defaults,
                     const std::string& key, std::filesystem::path Options::*member,
                     std::vector<std::string>& overridden) {
  mergeOption(program, commandLine, defaults, key, member, overridden);
}

void mergeStringOption(const Options& program, Options& commandLine, const Options& defaults,
                       const std::string& key, std::string Options::*member,
                       std::vector<std::string>& overridden) {
  mergeOption(program, commandLine, defaults, key, member, overridden);
}

// ---------------------------------------------------------------------------
// The usage text.

namespace {

struct UsageEntry {
  const char* left;
  std::vector<const char*> lines;
  bool descriptionBelow = false;  // the left column stands alone on its line
};

struct UsageSection {
  const char* heading;
  std::vector<UsageEntry> entries;
};

constexpr std::size_t kDescriptionColumn = 24;  // blanks in front of a description line

// One entry: the left column from column 3 (a one-letter form such as "-o,")
// or column 7, the description from column 25. A left column that reaches
// column 24 is followed by two blanks and the description.
void appendEntry(std::string& out, const UsageEntry& entry) {
  const bool shortForm = entry.left[0] == '-' && entry.left[1] != '-';
  std::string line(shortForm ? 2 : 6, ' ');
  line += entry.left;
  bool first = true;
  if (entry.descriptionBelow) {
    out += line;
    out += '\n';
    line.clear();
    first = false;
  }
  for (const char* text : entry.lines) {
    if (first) {
      if (line.size() < kDescriptionColumn)
        line.append(kDescriptionColumn - line.size(), ' ');
      else
        line += "  ";
      first = false;
    } else {
      line.assign(kDescriptionColumn, ' ');
    }
    line += text;
    out += line;
    out += '\n';
  }
}

std::string buildUsageText() {
  static const UsageSection sections[] = {
      {"Output",
       {
           {"-o, --output FILE", {"executable to write (default: input with .xex)"}},
           {"--atr IMAGE",
            {"also store the program on this disk image so",
             "that its DOS starts it (AUTORUN.SYS, PROG.AR0,",
             "PROG.COM ...); an image that is not there is", "made from the disk --dos names"}},
           {"--dos DISK",
            {"dos25 (the default), mydos, sparta, bwdos,", "litedos, wolfdos, or an .atr file"}},
           {"--list FILE",
            {"the program as text in UTF-8; the only way to",
             "read one that was SAVEd rather than LISTed"}},
           {"--list-atascii", {"leave --list in ATASCII, byte for byte"}},
           {"--origin ADDR",
            {"where the program is loaded (default $2000, which",
             "leaves room for DOS below it; $0700 is the lowest",
             "the operating system leaves free and needs no DOS)"}},
           {"--ramtop ADDR",
            {"where RAM stops (default $C000: above it an XL has",
             "its ROM and its hardware registers, not memory)"}},
           {"--reserve A-B",
            {"keep out of memory A to B (machine code or a",
             "character set the program expects there);",
             "tables and text go on past it, the code must", "fit below it"}},
           {"--embed FILE",
            {"load the segments of another .xex first (its",
             "run address left out), e.g. an engine the", "program calls with USR"}},
           {"--embed FILE@A",
            {"load a plain file at A (a character set) and",
             "keep the program out of it; from $C000 on into",
             "the RAM under the OS ROM (XPEEK, XMOVE ...)"}},
           {"--embed FILE@B:A",
            {"load a plain file into bank B of extended memory",
             "at A ($4000-$7FFF); the program stops as it", "loads when there are fewer banks"}},
           {"--patch A=B[,B..]",
            {"change bytes in what --embed loads, from address",
             "A on (code that assumes the interpreter is there)"}},
           {"--basic-screen",
            {"RAMTOP at $A0 as with the BASIC cartridge in, so",
             "the screen lies at $9C40 where a program for the",
             "interpreter expects it; the program keeps out",
             "of $9C00-$9FFF and may still use $A000-$BFFF"}},
           {"--rom-fp",
            {"divide, multiply, count NEXT and turn whole",
             "numbers into floating point and back with the OS",
             "ROM's routines: slower, but some 1,700 bytes smaller"}},
           {"--int",
            {"(prototype) numbers are whole numbers of 32 bits and",
             "a result that does not fit is error 11; only part",
             "of the language compiles so far"}},
           {"--modern",
            {"what Korvale adds to the language: INCLUDE (with",
             "--no-line-numbers) and PM graphics (PMGRAPHICS,",
             "PMCREATE, PMMOVE, HITCLR ...); without it they are names"}},
           {"--xmem",
            {"the words for extended memory and the RAM under",
             "the OS ROM (XBANKS); without it they are names"}},
           {"--text-under-rom",
            {"the program's texts (8 to 255 characters) in the",
             "RAM under the OS ROM: up to 13 KB more for the",
             "rest; each is copied out when it is used"}},
           {"--pack-text",
            {"pack the program's texts (8 to 255 characters) with",
             "a dictionary of pairs: a third less of them, each", "unpacked when it is used"}},
           {"--pack, --unpack",
            {"no program: the input is any file, and -o gets it",
             "packed for XUNPACK (ZX02), or unpacked again"}},
           {"--data-only",
            {"write only what goes into the banks and under the",
             "ROM (--embed FILE@BANK:ADDR, the texts), as a file",
             "that loads it and returns; and"}},
           {"--code-only",
            {"the program without it: it looks whether the data",
             "is there when it starts. Load the one, then the other"}},
           {"--text-in-banks[=N]",
            {"the same texts in up to N banks of extended",
             "memory (4 without a number), after the RAM under",
             "the ROM when both are given; the program then",
             "needs a machine with that many banks"}},
           {"--exit-to-dos",
            {"when the program ends - END, the last line, an",
             "error - go back to DOS instead of stopping"}},
           {"--keep-rem[=WHICH]",
            {"keep REM lines in memory, laid out as the",
             "interpreter had them, for a program that reads",
             "its own text (a character set kept in REM):",
             "all (alone), none, or lines such as 0-9,500;",
             "left out, the REM lines the program begins",
             "with, when one of them holds bytes, not text"}},
           {"--dir IMAGE", {"list what is on a disk image, and nothing else"}},
           {"--listing FILE", {"generated 6502 code, with the BASIC lines"}},
           {"--map FILE", {"memory map and symbols"}},
           {"--memory",
            {"after compiling say how much memory the program uses",
             "and how much is still free (a short summary, on stderr)"}},
           {"--memory-map",
            {"the same with every piece of memory listed by address;",
             "with --memory too, the list comes first"}},
           {"--mem-lo A", {"--memory: where counting starts (default: --origin)"}},
           {"--mem-top A",
            {"--memory: where it stops (default $BC20, below the",
             "screen; RAMTOP with --basic-screen)"}},
           {"--lab FILE", {"label file for the atari800 and Altirra monitor"}},
           {"--mads FILE", {"re-assemblable MADS source"}},
       }},
      {"Language",
       {
           {"--file NAME=FILE", {"carry FILE in the program; OPEN of NAME (H:DEF.MIC) reads it"}},
           {"--line-delay N[@FROM-TO]",
            {"every line, or lines FROM to TO, wait N hundred cycles",
             "more, for a loop timed by how slow the interpreter is",
             "(a tune); may be given again for other lines"},
            true},
           {"--from-cp1250",
            {"a listing written on a PC in Windows-1250: Czech letters to",
             "the codes of the Czech Atari character set"}},
           {"--save FILE",
            {"the program as SAVE writes it (a SAVEd one, or one found in an",
             "XEX a BASIC-to-XEX tool made)"}},
           {"--dialect atari|turbo",
            {"accepted language (default: atari for .abas and for a",
             "SAVEd program with no Turbo-BASIC XL token, else turbo)"}},
           {"--strict", {"warn where the original interpreter refuses the program"}},
           {"--quirks",
            {"accept what the interpreter accepts; a jump to a line",
             "that is not there then fails while running, not here"}},
           {"--no-line-numbers",
            {"a Turbo-BASIC XL program written without line numbers:",
             "a line's number is where it stands in the file, and",
             "jumps go to names (GO#, EXEC, TRAP #, RESTORE #)"}},
           {"--charmap FILE",
            {"where the program's character set keeps letters ATASCII",
             "does not have: a letter and its code on a line of FILE",
             "(UTF-8), for the texts in quotes, DATA and REM"}},
           {"--screen-codes",
            {"keep texts in quotes as the bytes screen memory holds,",
             "for a program that puts them there with MOVE or POKE",
             "(a text given to the OS - a file name - is then wrong)"}},
           {"--scramble",
            {"make the XEX unreadable: its bytes are encoded and a",
             "small decoder puts them back as the file loads"}},
           {"--scramble-fx NAME",
            {"--scramble, and the decoder shows that it works:",
             "none, bars, bars-border, mono, mono-border, rainbow,",
             "rainbow-border, slow, slow-border, dots, dots-bars,",
             "blank, bars-blank, inc, inc-border"}},
           {"-O0, -O1, -O2",
            {"optimization level (default: -O2, which works out",
             "variables in indexes, POKE and PEEK as whole numbers",
             "and does V=W and V=P+Q as one operation; -O1 is up",
             "to ~500 bytes smaller and a little slower)"}},
           {"--assemble", {"the input is 6502 assembler, not BASIC"}},
       }},
      {"Running",
       {
           {"--run",
            {"start the program in atari800 once it is compiled",
             "(the --atr disk is booted when it has a DOS);",
             "an .xex given as the program is only started"}},
           {"--emulator EXE",
            {"atari800 for --run (default: the ATARI800",
             "variable, else atari800\\atari800.exe next to",
             "Korvale, in the current directory or above)"}},
           {"--sim", {"run the compiled program in the built-in simulator"}},
           {"--sim-input FILE", {"what the program reads from the keyboard"}},
           {"--sim-screen",
            {"with --sim, print the GRAPHICS 0 screen the",
             "program leaves instead of what it wrote to E:"}},
           {"--sim-profile FILE",
            {"with --sim, how many instructions ran at each", "address (read it against --lab)"}},
           {"--sim-limit N", {"instructions --sim runs before giving up", "(default 10000000)"}},
           {"--sim-mem M",
            {"the memory of the simulated machine: 64, 130xe, 192,",
             "rambo320, compy320, 576, 1088 (default: 64 KB, no banks)"}},
           {"--sim-console K@N[,K@N...]",
            {"console keys from instruction N on:",
             "6 START, 5 SELECT, 3 OPTION, 7 none (PEEK(53279))"}},
           {"--sim-trig T[=V]@N[,...]",
            {"joystick trigger T (0, 1) from instruction N:",
             "0 pressed (the default), 1 released (STRIG(T))"}},
           {"--sim-stick S=V@N[,...]",
            {"joystick S (0, 1) from instruction N: 15 centred,",
             "11 left, 7 right, 14 up, 13 down (STICK(S))"}},
           {"--sim-ntsc", {"an NTSC machine: PEEK(53268) is 15, not 1 (PAL)"}},
           {"--rom FILE",
            {"Atari OS ROM for --sim (floating point package);",
             "atari800/ATARIXL.ROM is used when it is there,", "else AltirraOS (altirraos-xl.rom)"}},
       }},
      {"Other",
       {
           {"-v, --verbose", {"report what is being done"}},
           {"--werror", {"treat warnings as errors"}},
           {"--max-errors N", {"stop after N errors (0: no limit, default: 20)"}},
           {"@FILE",
            {"more arguments from FILE (blanks or lines between",
             "them, \"quotes\" around a blank, # a comment line)"}},
           {"-h, --help", {"this text"}},
           {"--version", {"version"}},
       }},
  };

  std::string out =
      "\n"
      "Usage: Korvale [options] program.bas\n"
      "\n"
      "Compiles an Atari BASIC or Turbo-BASIC XL program into an Atari\n"
      "executable (XEX). The input may also be a file on a disk image:\n"
      "  Korvale games.atr:SNAKE.BAS\n"
      "\n"
      "The program may say how it is compiled, in REM lines it begins with:\n"
      "  0 REM @COMPILE --xmem --origin $0700 --embed font.fnt@$9800\n"
      "Options that change how it is compiled or put on a disk may be there\n"
      "(paths from the program's directory); the command line goes first, and\n"
      "--no-source-options leaves the lines out.\n";
  for (const UsageSection& section : sections) {
    out += '\n';
    out += section.heading;
    out += '\n';
    for (const UsageEntry& entry : section.entries) appendEntry(out, entry);
  }
  return out;
}

}  // namespace

const std::string& bannerText() {
  static const std::string banner =
      std::string("Korvale ") + kVersionText + "\n"
      "Atari BASIC and Turbo-BASIC XL cross compiler for Atari 8-bit (XEX)\n";
  return banner;
}

const std::string& usageText() {
  static const std::string usage = buildUsageText();
  return usage;
}

}  // namespace kvl
