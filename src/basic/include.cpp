/*
 * Builds the list of program lines from a source file, putting the lines of an included file where
 * its INCLUDE line stood. Under the chosen mode, expandLines reads a file line by line, lets
 * parseIncludeLine pick out the directives, and calls itself on what loadIncluded returns. The
 * byte total, the inclusion count and the tooLarge flag are shared by the whole recursion, so the
 * limits apply to the program and not to one file. The mode, diagnostics and input files must be
 * set before the first call, which passes depth 0. A refused inclusion is reported and the walk
 * goes on with the next line.
 */
#include "basic/include.h"

#include <algorithm>
#include <filesystem>

#include "support/files.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl {
namespace fs = std::filesystem;

namespace {

// The path as text with '\' taken as '/'.
std::string comparablePath(const fs::path& path) {
  std::string text = pathText(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// Whether the two paths denote one file: the same text (either slash), or
// two names of one existing host file.
bool samePath(InputFiles& inputs, const fs::path& a, const fs::path& b) {
  if (comparablePath(a) == comparablePath(b)) return true;
  const std::optional<platform::FileIdentity> identity = inputs.hostIdentity(a);
  // Without the first test, two paths that both lack an identity would compare equal as empty
  // optionals.
  return identity && identity == inputs.hostIdentity(b);
}

}  // namespace

// The order of the tests decides: assembler or saved input is left alone whatever the other flags
// say, and quirks matters only when the Expand pair is not complete.
IncludeMode chooseIncludeMode(bool assemblerOrSaved, bool noLineNumbers, bool modern,
                              bool quirks) {
  if (assemblerOrSaved) return IncludeMode::Ignore;
  if (noLineNumbers && modern) return IncludeMode::Expand;
  if (quirks) return IncludeMode::Ignore;
  return IncludeMode::Refuse;
}

// An empty result means an ordinary line, such as INCLUDE=5, which has no quote after the word.
// Once the opening quote is seen the line counts as a directive, and any fault is returned in its
// error field.
std::optional<IncludeDirective> parseIncludeLine(std::string_view line, bool skipLineNumber) {
  std::size_t pos = 0;
  const std::size_t n = line.size();
  while (pos < n && isBasicBlank(line[pos])) ++pos;
  if (skipLineNumber) {
    while (pos < n && isDigit(line[pos])) ++pos;
    while (pos < n && isBasicBlank(line[pos])) ++pos;
  }
  static constexpr std::string_view kWord = "INCLUDE";
  if (n - pos < kWord.size()) return std::nullopt;
  for (std::size_t i = 0; i < kWord.size(); ++i)
    if (toUpper(line[pos + i]) != kWord[i]) return std::nullopt;
  pos += kWord.size();
  while (pos < n && isBasicBlank(line[pos])) ++pos;
  if (pos == n || line[pos] != '"') return std::nullopt;

  IncludeDirective directive;
  // The column counts from 1 and points at the opening quote. For INCLUDE "A.BAS" the quote is at
  // pos 8, so the column is 9; the closing quote is at 14 and the name takes 14 - 8 - 1 = 5
  // characters.
  directive.column = static_cast<std::uint32_t>(pos + 1);
  const std::size_t close = line.find('"', pos + 1);
  if (close == std::string_view::npos) {
    directive.error = "the name of the file has no closing quote";
    return directive;
  }
  directive.name = std::string(line.substr(pos + 1, close - pos - 1));
  std::size_t rest = close + 1;
  while (rest < n && isBasicBlank(line[rest])) ++rest;
  if (directive.name.empty())
    directive.error = "INCLUDE needs the name of a file";
  else if (rest != n)
    directive.error = "INCLUDE stands alone on its line";
  return directive;
}

void IncludeExpander::expandLines(const SourceFile& file, int depth) {
  if (depth == 0) expandedBytes += file.byteCount;
  // Every file whose lines make the program passes here, so the padding
  // the decoder left out is told here.
  if (file.ctrlZPadding != 0) {
    const SourcePos at{static_cast<int>(file.number), file.ctrlZPaddingAt.line,
                       file.ctrlZPaddingAt.column};
    diagnostics->note(at, std::to_string(file.ctrlZPadding) +
                              " byte(s) $1A (Ctrl-Z) that pad the end of the file are left out");
  }
  const std::size_t count = file.lines.size();
  if (mode == IncludeMode::Ignore) {
    lines.reserve(lines.size() + count);
    // Line numbers count from 1, and each entry points at the file, which must outlive the list.
    for (std::uint32_t n = 1; n <= count; ++n) lines.push_back({&file, n});
    return;
  }
  for (std::uint32_t n = 1; n <= count; ++n) {
    // Only Refuse skips a leading line number, so that 10 INCLUDE "A" is reported there; in Expand
    // that line stays ordinary text.
    const std::optional<IncludeDirective> directive =
        parseIncludeLine(file.lines[n - 1], mode == IncludeMode::Refuse);
    if (!directive) {
      lines.push_back({&file, n});
      continue;
    }
    // From here on the directive's own line is not added to the list, whether or not the inclusion
    // succeeds.
    const SourcePos where{static_cast<int>(file.number), static_cast<int>(n),
                          static_cast<int>(directive->column)};
    if (mode == IncludeMode::Refuse) {
      diagnostics->unrelatedError(
          57, where,
          "INCLUDE needs --modern and a Turbo-BASIC XL program without line "
          "numbers (--no-line-numbers): with them, two files would bring the same "
          "numbers");
    } else if (!directive->error.empty()) {
      diagnostics->unrelatedError(57, where, directive->error);
    } else if (tooLarge) {
      // Reported once, at the inclusion that passed the bound.
    } else if (inclusions >= kMaxInclusions) {
      // The count moves one past the limit as the error is given, so later directives fail this
      // test and stay silent.
      if (inclusions++ == kMaxInclusions)
        diagnostics->unrelatedError(
            57, where,
            "more than " + std::to_string(kMaxInclusions) + " INCLUDE files in one program");
    } else if (const SourceFile* included = loadIncluded(file, *directive, where, depth)) {
      // Both totals are raised before the recursion, so nested inclusions are measured against
      // them.
      ++inclusions;
      expandedBytes += included->byteCount;
      expandLines(*included, depth + 1);
    }
  }
}

const SourceFile* IncludeExpander::loadIncluded(const SourceFile& includer,
                                                const IncludeDirective& directive,
                                                SourcePos where, int depth) {
  const std::optional<fs::path> resolved =
      resolveInclude(*inputFiles, directive.name, includer, {});
  if (!resolved) {
    diagnostics->unrelatedError(57, where, "INCLUDE file not found: " + directive.name);
    return nullptr;
  }

  // The includer and every file it was included from, back to the program.
  // The walk is bounded by the number of files, whatever the numbers hold.
  const std::vector<std::unique_ptr<SourceFile>>& files = inputFiles->files;
  const SourceFile* file = &includer;
  // Only the chain of includers is compared, so including one file twice side by side is not
  // recursion.
  for (std::size_t steps = 0; file && steps <= files.size(); ++steps) {
    if (samePath(*inputFiles, file->path, *resolved)) {
      diagnostics->unrelatedError(57, where, "recursive INCLUDE of " + pathText(*resolved));
      return nullptr;
    }
    const int from = file->includedFrom.file;
    // File numbers count from 1; a number outside the list ends the chain.
    if (from < 1 || static_cast<std::size_t>(from) > files.size()) break;
    file = files[from - 1].get();
  }

  // The program has depth 0, so a chain may hold kMaxIncludeDepth included files below it.
  if (depth >= kMaxIncludeDepth) {
    diagnostics->unrelatedError(
        57, where, "INCLUDE nesting deeper than " + std::to_string(kMaxIncludeDepth) + " levels");
    return nullptr;
  }

  if (const std::optional<std::uintmax_t> size = sizeBeforeLoading(*resolved);
      size && !fitsInProgram(*size, *resolved, where))
    return nullptr;

  std::string error;
  const SourceFile* loaded = inputFiles->load(*resolved, where, error);
  if (!loaded) {
    diagnostics->unrelatedError(201, where, error);
    return nullptr;
  }
  if (splitImagePath(pathText(*resolved))) memberSizes_[pathText(*resolved)] = loaded->byteCount;
  // Checked again with the loaded byte count, since the size may have been unknown before loading.
  if (!fitsInProgram(loaded->byteCount, *resolved, where)) return nullptr;
  if (loaded->fromSaved || !loaded->savedError.empty()) {
    diagnostics->unrelatedError(57, where,
                                loaded->name +
                                    " is a SAVEd program; INCLUDE takes a listing (--list "
                                    "writes one)");
    return nullptr;
  }
  return loaded;
}

// Empty means the size is unknown and the early check is skipped. A member of an image has a known
// size only after loadIncluded has loaded it once.
std::optional<std::uintmax_t> IncludeExpander::sizeBeforeLoading(const fs::path& resolved) const {
  const std::string text = pathText(resolved);
  if (splitImagePath(text)) {
    const auto known = memberSizes_.find(text);
    if (known == memberSizes_.end()) return std::nullopt;
    return known->second;
  }
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(resolved, ec);
  if (ec) return std::nullopt;
  return size;
}

bool IncludeExpander::fitsInProgram(std::uintmax_t size, const fs::path& resolved,
                                    SourcePos where) {
  // A file larger than any input is left to the loader, which refuses it
  // with its own message.
  if (size > kMaxHostFileBytes || expandedBytes + size <= kMaxHostFileBytes) return true;
  tooLarge = true;
  diagnostics->unrelatedError(57, where,
                              "cannot include '" + pathText(resolved) +
                                  "': the program with its INCLUDE files would be larger than " +
                                  std::to_string(kMaxHostFileBytes >> 20) + " MiB");
  return false;
}

}  // namespace kvl
