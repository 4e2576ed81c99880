#pragma once
// The program's own REM @COMPILE and REM @VERSION lines, their merge into
// the command line's options, and the choice of the dialect.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/version.h"
#include "support/diagnostics.h"
#include "support/options.h"
#include "support/source_file.h"

namespace kvl {

// Four numbers, compared from the first.
struct Version {
  std::array<std::uint32_t, 4> numbers{};

  auto operator<=>(const Version&) const = default;
  bool operator==(const Version&) const = default;
};

// The compiler's own version.
inline constexpr Version kOwnVersion{{kVersionMajor, kVersionMinor, kVersionPatch, kVersionTweak}};

// When the line (an optional line number, then REM or ".") is a REM whose
// text begins with `keyword` (upper case) followed by a blank or the end of
// the line: the rest of the line after the keyword, leading blanks included.
// `isRem` tells whether the line is a REM at all.
std::optional<std::string> matchRemDirective(std::string_view line, std::string_view keyword,
                                             bool& isRem);

// "1", "1.0", ... "1.0.0.208": one to four numbers of one to six digits
// joined by single dots, blanks around allowed; missing numbers are 0.
std::optional<Version> parseVersion(std::string_view text);

// "1.0.0.208".
std::string versionText(const Version& version);

// Reads the leading REM @COMPILE and REM @VERSION lines of the program's own
// file, parses them and merges them into `options` (the command line wins).
// False when an error has been counted.
bool applySourceOptions(const SourceFile& program, Options& options, Diagnostics& diagnostics);

// Parses the text after "@COMPILE" into the program's options. False with a
// message in `error` for a word that is no option, an option a program may
// not give, or a bad value.
bool parseSourceOptions(std::string_view text, Options& programOptions, std::string& error);

// Merges the program's options into the command line's. Returns, in order,
// the names of the options where the command line kept a different value.
std::vector<std::string> mergeSourceOptions(const Options& program, Options& commandLine);

// The program's dialect: --dialect, else the extension (.abas,
// .tbas), else for a SAVEd program whether it holds Turbo-BASIC XL tokens,
// else the stored default.
Dialect chooseDialect(const Options& options, const SourceFile& program);

}  // namespace kvl
