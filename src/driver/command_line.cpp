/*
 * Looks up each option word in a map built from optionTable() and lets the handler found there
 * fill an Options; the banner and usage texts are made here too. The handler gets a Switch that
 * refers to the parser's own index, options and error, so a handler that takes the next word also
 * moves the parsing loop. The keys recorded in Options::given are what the merge functions later
 * use to decide whether the command line wins. The tables and texts are local statics, built on
 * first use and constant from then on.
 */
#include "driver/command_line.h"

#include "driver/option_table.h"
#include "driver/version.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl {

// "-o1" and "-o2" share the key "-o#", so they count as one option when merging; "-o" and "-o12"
// keep their own names.
std::string givenKey(const std::string& name) {
  if (name.size() == 3 && name[0] == '-' && name[1] == 'o' && isDigit(name[2])) return "-o#";
  return name;
}

bool Switch::value(std::string& out) const {
  // An empty inline value counts as none, so "-o= game.xex" yields game.xex, just as "-o game.xex"
  // does.
  if (!inlineValue.empty()) {
    out = inlineValue;
    return true;
  }
  // An empty next word is no value, as nothing after "=" is none: -o ''
  // would otherwise leave the default in place without a word.
  if (index + 1 < args.size() && !args[index + 1].empty()) {
    // index refers to the caller's loop counter, which is why a const method can move it and why
    // the taken word is not parsed again as an option or input.
    ++index;
    out = args[index];
    return true;
  }
  // index has not moved on this path, so the message quotes the option word as it was typed.
  error = "option " + args[index] + " needs a value";
  return false;
}

void addSwitch(SwitchTable& table, const std::vector<const char*>& names,
               const SwitchHandler& handler) {
  for (const char* name : names) table.emplace(name, handler);
}

void buildSwitchTable(SwitchTable& table) {
  for (const OptionSpec& option : optionTable())
    addSwitch(table, option.names, option.reader.handler);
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
    // A lone "-" fails the size test and is taken as the input path.
    if (word[0] == '-' && word.size() > 1) {
      const std::size_t equals = word.find('=');
      // Only the name is lowered: "--LIST=Game.LST" gives "--list" and "Game.LST". Without "=",
      // equals is npos and substr takes the whole word.
      const std::string name = toLower(word.substr(0, equals));
      const std::string inlineValue = equals == std::string::npos ? std::string() : word.substr(equals + 1);
      // Recorded before the lookup, so an unknown or failing option is in the set too when the
      // parse returns false.
      options.given.insert(givenKey(name));
      const auto found = table.find(name);
      if (found == table.end()) {
        error = "unknown option " + word;
        return false;
      }
      const Switch sw{words, index, name, inlineValue, options, error};
      if (!found->second(sw)) return false;
      // For "-o game.xex" at words 0 and 1 the handler leaves index at 1, and the loop's own step
      // goes on to 2.
      continue;
    }
    // A non-empty input is the only sign that one was given, so an Options that arrives with an
    // input refuses another.
    if (!options.input.empty()) {
      error = "more than one input file (" + pathText(options.input) + ", " + word + ")";
      return false;
    }
    options.input = pathFromText(word);
  }
  return true;
}

const std::vector<std::string>& sourceOptionNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const OptionSpec* option : programOptions())
      all.insert(all.end(), option->names.begin(), option->names.end());
    return all;
  }();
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

constexpr std::size_t kDescriptionColumn = 24;  // blanks in front of a description line

// One entry: the left column from column 3 (a one-letter form such as "-o,")
// or column 7, the description from column 25. A left column that reaches
// column 24 is followed by two blanks and the description.
void appendEntry(std::string& out, const UsageEntry& entry) {
  const bool shortForm = entry.left[0] == '-' && entry.left[1] != '-';
  std::string line(shortForm ? 2 : 6, ' ');
  line += entry.left;
  bool first = true;
  // Clearing first makes every description line, the opening one included, start from 24 fresh
  // blanks.
  if (entry.descriptionBelow) {
    out += line;
    out += '\n';
    line.clear();
    first = false;
  }
  for (const char* text : entry.lines) {
    if (first) {
      // A 10-character left column after 6 blanks makes 16, so 8 blanks follow; one of 18
      // characters makes 24, so its text starts in column 27.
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
  // This list sets the order of the headings, and an option whose section is not in it is not
  // printed. Within a section the options keep their table order.
  for (const UsageSection section :
       {UsageSection::Output, UsageSection::Language, UsageSection::Running, UsageSection::Other}) {
    out += '\n';
    out += usageHeading(section);
    out += '\n';
    for (const OptionSpec& option : optionTable())
      if (option.section == section)
        for (const UsageEntry& entry : option.usage) appendEntry(out, entry);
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
