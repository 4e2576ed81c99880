// The options' list, entry by entry: each option is named in the usage text,
// parses with a value of its kind, takes the value its entry says it takes,
// and, where a program may give it, parses in REM @COMPILE too.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/command_line_support.h"
#include "driver/option_table.h"
#include "driver/source_options.h"
#include "support/text.h"

namespace kvl {
namespace {

using test::parse;
using test::Parsed;

// The names the usage text leaves out.
const std::set<std::string> kUnshown = {"--basic", "--scramble-level", "--scramble-key", "-?",
                                        "--labels"};

// A good value for each option whose value has a syntax of its own; the
// others take a file name.
std::string sampleValue(const std::string& name) {
  static const std::map<std::string, std::string> samples = {
      {"--origin", "$3000"},         {"--ramtop", "$A000"},       {"--reserve", "$8000-$80FF"},
      {"--embed", "a.bin@$9800"},    {"--patch", "$9000=1"},      {"--text-in-banks", "2"},
      {"--keep-rem", "0-9"},         {"--mem-lo", "$2000"},       {"--mem-top", "$BC20"},
      {"--file", "H:A=a.txt"},       {"--line-delay", "5@10-20"}, {"--dialect", "atari"},
      {"--scramble-fx", "bars"},     {"--scramble-level", "2"},   {"--scramble-key", "$1234"},
      {"--sim-limit", "100"},        {"--sim-mem", "130xe"},      {"--sim-console", "6@100"},
      {"--sim-trig", "0@100"},       {"--sim-stick", "0=7@100"},  {"--max-errors", "5"},
  };
  const auto found = samples.find(name);
  return found == samples.end() ? "x.txt" : found->second;
}

// Whether `name` stands in `text` as a word of its own (not as the start of a
// longer option name such as --sim in --sim-input).
bool namesWord(const std::string& text, const std::string& name) {
  const auto partOfName = [](char c) { return isLetter(c) || isDigit(c) || c == '-'; };
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    if ((at == 0 || !partOfName(text[at - 1])) && (end == text.size() || !partOfName(text[end])))
      return true;
  }
  return false;
}

std::vector<std::string> allNames() {
  std::vector<std::string> names;
  for (const OptionSpec& option : optionTable())
    names.insert(names.end(), option.names.begin(), option.names.end());
  return names;
}

TEST(OptionList, EveryNameIsInTheUsageTextButTheHiddenOnes) {
  const std::string usage = toLower(usageText());
  for (const std::string& name : allNames())
    EXPECT_EQ(namesWord(usage, name), !kUnshown.count(name)) << name;
  for (const OptionSpec& option : optionTable())
    EXPECT_EQ(option.section == UsageSection::None, option.usage.empty())
        << (option.names.empty() ? "@FILE" : option.names.front());
}

TEST(OptionList, EveryNameParsesAndTakesTheValueItsEntrySays) {
  for (const OptionSpec& option : optionTable()) {
    for (const std::string name : option.names) {
      SCOPED_TRACE(name);
      const std::string value = sampleValue(name);
      std::vector<std::string> words;
      switch (option.reader.form) {
        case ValueForm::None:
          words = {name, "in.bas"};
          break;
        case ValueForm::Word:
          EXPECT_FALSE(parse({name}).ok) << "needs a value";
          words = {name, value, "in.bas"};
          break;
        case ValueForm::InlineOnly:
          EXPECT_TRUE(parse({name, "in.bas"}).ok) << "takes no next word";
          words = {name + "=" + value, "in.bas"};
          break;
      }
      const Parsed p = parse(words);
      ASSERT_TRUE(p.ok) << p.error;
      EXPECT_EQ(p.options.input, "in.bas");  // the word after the value is the input
      EXPECT_EQ(p.options.given, (std::set<std::string>{givenKey(name)}));

      if (!option.program) continue;
      words.pop_back();
      std::string line;
      for (const std::string& word : words) line += " " + word;
      Options fromProgram;
      std::string error;
      EXPECT_TRUE(parseSourceOptions(line, fromProgram, error)) << error;
    }
  }
}

TEST(OptionList, OnlyTheProgramsOptionsParseInAProgram) {
  std::set<std::string> allowed(sourceOptionNames().begin(), sourceOptionNames().end());
  for (const std::string& name : allNames()) {
    if (allowed.count(name)) continue;
    Options fromProgram;
    std::string error;
    EXPECT_FALSE(parseSourceOptions(" " + name, fromProgram, error)) << name;
  }
}

TEST(OptionList, ProgramPlacesRunFromOneWithoutGaps) {
  const std::vector<const OptionSpec*> options = programOptions();
  for (std::size_t i = 0; i < options.size(); ++i)
    EXPECT_EQ(options[i]->program->place, static_cast<int>(i + 1)) << options[i]->names.front();
}

// The refusal of a command-line option in a program lists what a program may
// give: the same options, in their places.
TEST(OptionList, TheRefusalListsTheProgramsOptionsInTheirPlaces) {
  Options fromProgram;
  std::string error;
  ASSERT_FALSE(parseSourceOptions(" --sim", fromProgram, error));
  std::string expected;
  for (const OptionSpec* option : programOptions()) {
    if (!expected.empty()) expected += ", ";
    expected += option->names.size() == 3 ? "-O0/1/2" : option->names.front();
  }
  EXPECT_EQ(error.substr(error.find("takes ") + 6), expected + ")");
}

}  // namespace
}  // namespace kvl
