#pragma once
// INCLUDE "FILE": a line of its own that pulls in another listing. The
// expander turns the program into one flat list of lines, each INCLUDE line
// replaced by the lines of the file it names, recursively.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basic/input_files.h"
#include "support/diagnostics.h"

namespace kvl {

enum class IncludeMode : std::int32_t {
  Ignore = 0,  // no line is looked at (assembler source, SAVEd program, --quirks)
  Expand = 1,  // --modern with --no-line-numbers: INCLUDE lines are expanded
  Refuse = 2,  // an INCLUDE line is error 57 and left out
};

// The mode of a compilation, in this order: Ignore for assembler input or a
// SAVEd program, Expand with --no-line-numbers and --modern, Ignore with
// --quirks, else Refuse.
IncludeMode chooseIncludeMode(bool assemblerOrSaved, bool noLineNumbers, bool modern,
                              bool quirks);

struct IncludeDirective {
  std::string name;         // the bytes between the quotes, as written
  std::uint32_t column = 0; // the opening quote, from 1
  std::string error;        // empty, or why the directive is malformed
};

// Present when the line is an INCLUDE directive, well-formed or not. With
// skipLineNumber a leading line number is skipped first.
std::optional<IncludeDirective> parseIncludeLine(std::string_view line, bool skipLineNumber);

// The deepest nesting of INCLUDE files (the program is depth 0).
inline constexpr int kMaxIncludeDepth = 16;

// The most INCLUDE files one program may pull in, counting each inclusion.
// A file may be included more than once, so without a bound a few small files
// that include each other's successors several times would grow the program
// exponentially with the depth and exhaust memory.
inline constexpr std::size_t kMaxInclusions = 4096;

class IncludeExpander {
 public:
  IncludeExpander(InputFiles& inputs, Diagnostics& diagnostics, IncludeMode mode)
      : inputFiles(&inputs), diagnostics(&diagnostics), mode(mode) {}

  // Appends the file's lines to `lines`, expanding directives.
  void expandLines(const SourceFile& file, int depth);

  // Finds, checks and loads the file a directive names; null after reporting
  // why not (error 57, or 201 when the file cannot be read).
  const SourceFile* loadIncluded(const SourceFile& includer, const IncludeDirective& directive,
                                 SourcePos where, int depth);

  InputFiles* inputFiles;
  Diagnostics* diagnostics;
  IncludeMode mode;
  std::vector<LineRef> lines;
  std::size_t inclusions = 0;  // files pulled in so far
  // The bytes of the program and of the files pulled in so far, each counted
  // once for every inclusion: together they may come to kMaxHostFileBytes,
  // as much as one input may hold. Once an inclusion would pass that, the
  // program is too large and no further file is read.
  std::uintmax_t expandedBytes = 0;
  bool tooLarge = false;

 private:
  // The size of the file at a resolved path before it is loaded: the host
  // file's, or that of an image member loaded before; nothing when unknown.
  std::optional<std::uintmax_t> sizeBeforeLoading(const std::filesystem::path& resolved) const;
  // Whether `size` more bytes keep the program within the bound; reports the
  // directive (once) when not.
  bool fitsInProgram(std::uintmax_t size, const std::filesystem::path& resolved, SourcePos where);

  std::map<std::string, std::uintmax_t> memberSizes_;  // image members loaded, by path
};

}  // namespace kvl
