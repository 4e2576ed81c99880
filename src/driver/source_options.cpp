#include "driver/source_options.h"

#include <algorithm>
#include <filesystem>

#include "basic/input_files.h"
#include "driver/command_line.h"
#include "driver/entry.h"
#include "driver/option_table.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl {
namespace fs = std::filesystem;

namespace {

// Whether `text` begins with `word` (upper case), ASCII letters compared
// without regard to case.
bool startsWithUpper(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (toUpper(text[i]) != word[i]) return false;
  return true;
}

bool onlyBlanks(std::string_view text) {
  return std::all_of(text.begin(), text.end(), isSpaceOrTab);
}

// The entry of an option that a program may give, or null.
const OptionSpec* programOption(const std::string& name) {
  const OptionSpec* option = findOption(name);
  return option && option->program ? option : nullptr;
}

// Words separated by spaces and tabs outside double quotes; a quote toggles
// quoting, is dropped and makes the word exist (so "" is an empty word).
std::vector<std::string> splitOptionWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && isSpaceOrTab(c)) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

// The directory that relative paths in the program are taken from: the one
// holding the program, or for a program on a disk image the one holding the
// image.
fs::path programDirectory(const fs::path& input) {
  std::string text = pathText(input);
  if (const std::optional<ImagePath> split = splitImagePath(text)) text = split->imagePath;
  return pathFromText(text).parent_path();
}

fs::path fromProgramDirectory(const fs::path& directory, const fs::path& path) {
  if (path.empty() || !path.is_relative() || directory.empty()) return path;
  return directory / path;
}

// Whether `path`, taken from `directory` (the current one when empty), names
// a place strictly inside it once ".." and links are followed: no root, and
// nothing that leads out.
bool staysInside(const fs::path& directory, const fs::path& path) {
  if (path.has_root_path()) return false;
  std::error_code error;
  const fs::path base =
      fs::weakly_canonical(fs::absolute(directory.empty() ? fs::path(".") : directory, error), error);
  if (error) return false;
  const fs::path target = fs::weakly_canonical(base / path, error);
  if (error) return false;
  auto inTarget = target.begin();
  for (const fs::path& part : base) {
    if (part.empty()) continue;  // a trailing separator
    if (inTarget == target.end() || *inTarget != part) return false;
    ++inTarget;
  }
  return inTarget != target.end() && !inTarget->empty();
}

// Whether a --dos text is the path of a template file rather than a DOS's
// name.
bool namesTemplateFile(const std::string& dos) {
  const fs::path extension = pathFromText(dos).extension();
  return extension == ".atr" || extension == ".ATR";
}

// The REM lines that named the program's paths: for an option of one value
// the line that gave it last, for a list one line for each entry.
struct PathLines {
  SourcePos atr;
  SourcePos charmap;
  SourcePos dos;
  std::vector<SourcePos> embed;
  std::vector<SourcePos> files;
};

// A path the program names for a file that Korvale opens: its option, the
// path as the program wrote it, and its REM line.
struct NamedPath {
  const char* option;
  fs::path path;
  SourcePos where;
};

// The paths of the program's options that the compilation will open: every
// entry of its lists, and a path of one value unless the command line's goes
// first.
std::vector<NamedPath> pathsInUse(const Options& program, const PathLines& lines,
                                  const Options& commandLine) {
  const Options defaults;
  const auto fromProgram = [&](const char* key, bool commandLineKeptDefault) {
    return program.given.count(key) && !commandLine.given.count(key) && commandLineKeptDefault;
  };
  std::vector<NamedPath> paths;
  if (fromProgram("--atr", commandLine.atr == defaults.atr))
    paths.push_back({"--atr", program.atr, lines.atr});
  if (fromProgram("--charmap", commandLine.charmap == defaults.charmap))
    paths.push_back({"--charmap", program.charmap, lines.charmap});
  if (fromProgram("--dos", commandLine.dos == defaults.dos) && namesTemplateFile(program.dos))
    paths.push_back({"--dos", pathFromText(program.dos), lines.dos});
  for (std::size_t i = 0; i < program.embed.size(); ++i)
    paths.push_back({"--embed", program.embed[i].file, lines.embed[i]});
  for (std::size_t i = 0; i < program.files.size(); ++i)
    paths.push_back({"--file", program.files[i].file, lines.files[i]});
  return paths;
}

}  // namespace

std::optional<std::string> matchRemDirective(std::string_view line, std::string_view keyword,
                                             bool& isRem) {
  isRem = false;
  std::size_t pos = 0;
  while (pos < line.size() && isSpaceOrTab(line[pos])) ++pos;
  while (pos < line.size() && isDigit(line[pos])) ++pos;
  while (pos < line.size() && isSpaceOrTab(line[pos])) ++pos;
  if (startsWithUpper(line.substr(pos), "REM")) {
    pos += 3;
  } else if (pos < line.size() && line[pos] == '.') {
    pos += 1;
  } else {
    return std::nullopt;
  }
  isRem = true;
  while (pos < line.size() && isSpaceOrTab(line[pos])) ++pos;
  if (!startsWithUpper(line.substr(pos), keyword)) return std::nullopt;
  pos += keyword.size();
  if (pos < line.size() && !isSpaceOrTab(line[pos])) return std::nullopt;
  return std::string(line.substr(pos));
}

std::optional<Version> parseVersion(std::string_view text) {
  while (!text.empty() && isSpaceOrTab(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpaceOrTab(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  Version version;
  std::size_t count = 0;
  std::size_t pos = 0;
  for (;;) {
    if (count == version.numbers.size()) return std::nullopt;
    std::uint32_t value = 0;
    std::size_t digits = 0;
    while (pos < text.size() && isDigit(text[pos])) {
      if (++digits > 6) return std::nullopt;
      value = value * 10 + static_cast<std::uint32_t>(text[pos] - '0');
      ++pos;
    }
    if (digits == 0) return std::nullopt;
    version.numbers[count++] = value;
    if (pos == text.size()) return version;
    if (text[pos] != '.') return std::nullopt;
    ++pos;
  }
}

std::string versionText(const Version& version) {
  std::string text;
  for (std::size_t i = 0; i < version.numbers.size(); ++i) {
    if (i) text += '.';
    text += std::to_string(version.numbers[i]);
  }
  return text;
}

bool parseSourceOptions(std::string_view text, Options& programOptions, std::string& error) {
  const std::vector<std::string> words = splitOptionWords(text);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.empty() || word[0] != '-' || word == "-") {
      error = "'" + word + "' is not an option (the program is named on the command line)";
      return false;
    }
    const std::size_t equals = word.find('=');
    const std::string name = toLower(word.substr(0, equals));
    const OptionSpec* option = programOption(name);
    if (!option) {
      error = "'" + word +
              "' cannot be given in the program, only on the command line (REM @COMPILE takes "
              "--dialect, -O0/1/2, --quirks, --strict, --xmem, --modern, --text-under-rom, "
              "--text-in-banks, --pack-text, --rom-fp, --origin, --ramtop, --reserve, --embed, "
              "--patch, --file, --basic-screen, --exit-to-dos, --keep-rem, --line-delay, --atr, "
              "--dos, --no-line-numbers, --charmap, --screen-codes, --scramble, --scramble-fx, "
              "--scramble-level, --scramble-key, --int)";
      return false;
    }
    if (equals == std::string::npos && option->reader.form == ValueForm::Word) ++i;
  }
  return parseCommandLine(words, programOptions, error);
}

namespace {

// The options a program may give, in the order of the merge: those with one
// value first, so that the overrides are reported in their places.
const std::vector<const OptionSpec*>& optionsInMergeOrder() {
  static const std::vector<const OptionSpec*> ordered = [] {
    std::vector<const OptionSpec*> options = programOptions();
    std::stable_sort(options.begin(), options.end(), [](const OptionSpec* a, const OptionSpec* b) {
      return a->program->merge.kind < b->program->merge.kind;
    });
    return options;
  }();
  return ordered;
}

}  // namespace

std::vector<std::string> mergeSourceOptions(const Options& program, Options& commandLine) {
  const Options defaults;
  std::vector<std::string> overridden;
  for (const OptionSpec* option : optionsInMergeOrder())
    option->program->merge.step(program, commandLine, defaults, givenKey(option->names.front()),
                                overridden);
  return overridden;
}

bool applySourceOptions(const SourceFile& program, Options& options, Diagnostics& diagnostics) {
  Options fromProgram;
  bool anyCompile = false;
  bool leading = true;
  PathLines pathLines;
  const int file = static_cast<int>(program.number);

  for (std::size_t i = 0; i < program.lines.size(); ++i) {
    const std::string& line = program.lines[i];
    const SourcePos where{file, static_cast<int>(i + 1), 1};

    bool isRem = false;
    const std::optional<std::string> compile = matchRemDirective(line, "@COMPILE", isRem);
    if (leading && !isRem && !onlyBlanks(line)) leading = false;

    bool ignored = false;
    if (const std::optional<std::string> version = matchRemDirective(line, "@VERSION", ignored)) {
      if (!leading) {
        diagnostics.warning(232, where,
                            "REM @VERSION counts only before the first statement of the program; "
                            "this one is left out");
      } else if (const std::optional<Version> needed = parseVersion(*version); !needed) {
        diagnostics.unrelatedError(
            232, where,
            "REM @VERSION needs a version, e.g. REM @VERSION " + versionText(kOwnVersion));
      } else if (*needed > kOwnVersion) {
        diagnostics.unrelatedError(232, where,
                                   "this program needs Korvale " + versionText(*needed) +
                                       " or newer, this is " + versionText(kOwnVersion));
      }
    } else if (compile) {
      if (!leading) {
        diagnostics.warning(232, where,
                            "REM @COMPILE counts only before the first statement of the program; "
                            "this one is left out");
      } else {
        std::string error;
        const fs::path atrBefore = fromProgram.atr;
        const fs::path charmapBefore = fromProgram.charmap;
        const std::string dosBefore = fromProgram.dos;
        if (!parseSourceOptions(*compile, fromProgram, error))
          diagnostics.unrelatedError(232, where, error);
        if (fromProgram.atr != atrBefore) pathLines.atr = where;
        if (fromProgram.charmap != charmapBefore) pathLines.charmap = where;
        if (fromProgram.dos != dosBefore) pathLines.dos = where;
        pathLines.embed.resize(fromProgram.embed.size(), where);
        pathLines.files.resize(fromProgram.files.size(), where);
        anyCompile = true;
      }
    }
  }

  // A program compiled by someone else must not open a device: korvale.exe
  // would write an image to a serial port or read a font from the console
  // for a path of the program's that a device's name stands in. Such a path
  // is refused on every system, so that the program fails alike everywhere.
  if (anyCompile && diagnostics.errors == 0) {
    for (const NamedPath& named : pathsInUse(fromProgram, pathLines, options)) {
      const std::string device = windowsDeviceIn(pathText(named.path));
      if (!device.empty())
        diagnostics.unrelatedError(
            232, named.where,
            std::string(named.option) + " '" + pathText(named.path) + "' names " + device +
                ", a device on Windows, which a program may not open; such a path can be "
                "given on the command line");
    }
  }

  // Nor may it write outside its own folder: a path it names for a file that
  // is written (the --atr image, the only such option it may give) is
  // refused when it would lead out, unless the command line's --atr goes
  // first.
  const fs::path directory = programDirectory(options.input);
  if (anyCompile && diagnostics.errors == 0 && !fromProgram.atr.empty() &&
      !options.given.count("--atr") && options.atr.empty() &&
      !staysInside(directory, fromProgram.atr))
    diagnostics.unrelatedError(
        232, pathLines.atr,
        "--atr '" + pathText(fromProgram.atr) +
            "' lies outside the program's folder, where a program may not write; "
            "such a path can be given on the command line");

  if (anyCompile && diagnostics.errors == 0) {
    for (EmbedSpec& embed : fromProgram.embed)
      embed.file = fromProgramDirectory(directory, embed.file);
    for (CarriedFile& carried : fromProgram.files)
      carried.file = fromProgramDirectory(directory, carried.file);
    fromProgram.atr = fromProgramDirectory(directory, fromProgram.atr);
    if (!fromProgram.dos.empty() && namesTemplateFile(fromProgram.dos))
      fromProgram.dos = pathText(fromProgramDirectory(directory, pathFromText(fromProgram.dos)));

    for (const std::string& name : mergeSourceOptions(fromProgram, options))
      diagnostics.warning(232, SourcePos{},
                          "the command line's " + name +
                              " goes before the one in the program's REM @COMPILE");

    if (options.verbose) {
      std::string text = "REM @COMPILE:";
      for (const std::string& key : fromProgram.given) text += " " + key;
      writeStderr(text + "\n");
    }
  }
  return diagnostics.errors == 0;
}

Dialect chooseDialect(const Options& options, const SourceFile& program) {
  if (options.dialect.set) return options.dialect.value;
  const std::string extension = inputExtension(options.input);
  if (extension == ".abas") return Dialect::AtariBasic;
  if (extension == ".tbas") return Dialect::TurboBasic;
  if (program.fromSaved) return program.turboTokens ? Dialect::TurboBasic : Dialect::AtariBasic;
  return options.dialect.value;
}

}  // namespace kvl
