#pragma once
// The parser that turns the words of a command line (or of a program's REM
// @COMPILE lines) into an Options, by a lookup table made from the options'
// list (option_table.h), and the usage text made from the same list.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/options.h"

namespace kvl {

// The context of one occurrence of an option, handed to its handler.
struct Switch {
  const std::vector<std::string>& args;  // all words being parsed
  std::size_t& index;                    // the current word; advanced when the next word is taken
  std::string name;                      // the part before the first "=", lower case
  std::string inlineValue;               // the part after the first "=", empty when none
  Options& options;
  std::string& error;

  // The value: the inline value when not empty, else the next word (whatever
  // it is, but not empty). Fails with "option WORD needs a value".
  bool value(std::string& out) const;
};

using SwitchHandler = std::function<bool(const Switch&)>;
using SwitchTable = std::map<std::string, SwitchHandler>;

// The lookup table from each option name to its handler, built on the first
// call and kept for the process.
const SwitchTable& switchTable();

// Fills an empty table with the handler of every name of the options' list.
void buildSwitchTable(SwitchTable& table);

// Inserts each name with a copy of the handler; a name already in the table
// keeps its first handler.
void addSwitch(SwitchTable& table, const std::vector<const char*>& names,
               const SwitchHandler& handler);

// The key under which an option is recorded in Options::given: its name, or
// "-o#" for "-o" followed by a digit.
std::string givenKey(const std::string& name);

// Takes the words in order into `options`; false with the message in `error`
// at the first word that fails (the options keep what earlier words set).
bool parseCommandLine(const std::vector<std::string>& words, Options& options,
                      std::string& error);

// The 32 option names that a program's REM @COMPILE lines may give, in their
// places in the options' list.
const std::vector<std::string>& sourceOptionNames();

// Whether the command line's given set holds the key, or `differs` is true.
bool givenOnCommandLine(const Options& commandLine, const std::string& key, bool differs);

// Merge one member of the program's options into the command line's: when the
// program gave the key and the command line does not win (it neither gave the
// option nor holds a value other than the default), the command line's member
// takes the program's value; when it wins with a different value, the key is
// appended to `overridden`.
template <typename T>
void mergeOption(const Options& program, Options& commandLine, const Options& defaults,
                 const std::string& key, T Options::*member, std::vector<std::string>& overridden) {
  if (!program.given.count(key)) return;
  const bool differs = !(commandLine.*member == defaults.*member);
  if (!givenOnCommandLine(commandLine, key, differs)) {
    commandLine.*member = program.*member;
  } else if (!(commandLine.*member == program.*member)) {
    overridden.push_back(key);
  }
}
// The same for a path and for a string member.
void mergePathOption(const Options& program, Options& commandLine, const Options& defaults,
                     const std::string& key, std::filesystem::path Options::*member,
                     std::vector<std::string>& overridden);
void mergeStringOption(const Options& program, Options& commandLine, const Options& defaults,
                       const std::string& key, std::string Options::*member,
                       std::vector<std::string>& overridden);

// The two banner lines, each ended by a line feed.
const std::string& bannerText();

// The --help text (printed after the banner); it begins with an empty line.
const std::string& usageText();

}  // namespace kvl
