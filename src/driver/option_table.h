#pragma once
// The one list of Korvale's options. An entry says all there is about one
// option: the names it goes by, how its value is read into Options, the lines
// the usage text shows for it, and whether a program's REM @COMPILE lines may
// give it and how the program's value then meets the command line's. The
// parser's lookup table, the usage text, the names a program may give and the
// merge of a program's options are all made from this list, so a new option
// is one entry (and its field in Options).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/command_line.h"
#include "support/options.h"

namespace kvl {

// What value an option takes.
enum class ValueForm {
  None,        // none: any "=VALUE" is ignored
  Word,        // the text after "=", else the next word
  InlineOnly,  // only the text after "=": the next word is never taken
};

// How an option's words are read into Options.
struct OptionReader {
  SwitchHandler handler;
  ValueForm form = ValueForm::None;
};

// The sections of the usage text, in their order; None: not shown.
enum class UsageSection { Output, Language, Running, Other, None };

// One entry of the usage text: the left column ("--origin ADDR") and the
// lines of its description.
struct UsageEntry {
  const char* left = "";
  std::vector<const char*> lines;
  bool descriptionBelow = false;  // the left column stands alone on its line
};

// The kinds of merge, in the order the merge takes them: the options with one
// value come first, so the command line's overrides are reported in that order.
enum class MergeKind {
  OneValue,      // the program's value when the command line gave none
  Dialect,       // the same, by whether a dialect was set
  KeepRem,       // the same, for the mode and its lines together
  EitherFlag,    // on when either side has it
  Larger,        // the larger of the two
  ProgramFirst,  // the program's entries in front of the command line's
};

// Merges the program's value of one option (recorded under `key`) into the
// command line's options; appends `key` to `overridden` where the command
// line keeps a different value.
using MergeStep = std::function<void(const Options& program, Options& commandLine,
                                     const Options& defaults, const std::string& key,
                                     std::vector<std::string>& overridden)>;

struct ProgramMerge {
  MergeKind kind = MergeKind::OneValue;
  MergeStep step;
};

// An option that a program's REM @COMPILE lines may give.
struct ProgramUse {
  int place = 0;  // its place in the list of such options (sourceOptionNames)
  ProgramMerge merge;
};

struct OptionSpec {
  std::vector<const char*> names;  // lower case, as looked up; the first one is the key
  OptionReader reader;
  UsageSection section;
  std::vector<UsageEntry> usage;      // empty: the usage text does not name it
  std::optional<ProgramUse> program;  // unset: the command line only

  OptionSpec(std::vector<const char*> names, OptionReader reader, UsageSection section,
             std::vector<UsageEntry> usage = {}, std::optional<ProgramUse> program = {})
      : names(std::move(names)), reader(std::move(reader)), section(section),
        usage(std::move(usage)), program(std::move(program)) {}
};

// Every option, in the order of the usage text. An entry without names
// describes an argument that is not an option (@FILE) for the usage text.
const std::vector<OptionSpec>& optionTable();

// The entry with this name (lower case), or null.
const OptionSpec* findOption(std::string_view name);

// The entries a program may give, in their places.
std::vector<const OptionSpec*> programOptions();

// The heading of a section of the usage text.
const char* usageHeading(UsageSection section);

}  // namespace kvl
