#include "driver/source_loading.h"

#include <array>
#include <string_view>
#include <utility>

#include "basic/saved_program.h"
#include "driver/entry.h"
#include "sim/saved_program_search.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/support_files.h"

namespace kvl {
namespace fs = std::filesystem;

namespace {

struct Cp1250Pair {
  std::uint8_t from;
  std::uint8_t to;
};

// Windows-1250 letters and their places in the Czech Atari character set,
// searched in this order.
constexpr Cp1250Pair kCp1250Pairs[] = {
    {0xE1, 0x01}, {0xC1, 0x02}, {0xE8, 0x03}, {0xEF, 0x04}, {0xE9, 0x05}, {0xEC, 0x06},
    {0xC8, 0x07}, {0xCF, 0x08}, {0xED, 0x09}, {0xCC, 0x0A}, {0xC9, 0x0B}, {0xCD, 0x0C},
    {0xD2, 0x0D}, {0xF2, 0x0E}, {0xF3, 0x0F}, {0xD3, 0x10}, {0xD8, 0x11}, {0xF8, 0x12},
    {0x9A, 0x13}, {0x9D, 0x14}, {0xFA, 0x15}, {0xF9, 0x16}, {0x8A, 0x17}, {0x8D, 0x18},
    {0xFD, 0x19}, {0x9E, 0x1A}, {0xDD, 0x00}, {0x8E, 0x60}, {0xDA, 0x7B}, {0xD9, 0x7C},
};
static_assert(std::size(kCp1250Pairs) == 30);

// One lookup per byte; the first pair for a byte wins.
const std::array<std::uint8_t, 256>& cp1250Table() {
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> t{};
    std::array<bool, 256> done{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<std::uint8_t>(b);
    for (const Cp1250Pair& pair : kCp1250Pairs) {
      if (done[pair.from]) continue;
      t[pair.from] = pair.to;
      done[pair.from] = true;
    }
    return t;
  }();
  return table;
}

// ASCII or UTF-8 that the lexer may take as text: no control byte but the
// tab, and no line-end byte inside the line.
bool isPlainTextLine(std::string_view line) {
  for (const char c : line)
    if (c == '\n' || c == '\r') return false;
  return isCleanText({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
}

}  // namespace

std::uint8_t cp1250ToAtascii(std::uint8_t byte) { return cp1250Table()[byte]; }

SourceText decodeCp1250(std::span<const std::uint8_t> bytes) {
  const std::array<std::uint8_t, 256>& table = cp1250Table();
  SourceText text = decodeSourceText(bytes);
  if (text.fromSaved || !text.savedError.empty()) {
    // Tokenized bytes have no lines of their own to keep apart: they are
    // converted whole, as they stand in the file.
    std::vector<std::uint8_t> converted(bytes.begin(), bytes.end());
    for (std::uint8_t& b : converted) b = table[b];
    return decodeSourceText(converted);
  }
  // Text when the converted lines are ASCII or UTF-8, as the decoder would
  // have found them; the Czech positions below $20 make a line ATASCII.
  bool plain = !hasAtasciiLineEnds(bytes);
  for (std::string& line : text.lines) {
    for (char& c : line) c = static_cast<char>(table[static_cast<std::uint8_t>(c)]);
    if (plain && !isPlainTextLine(line)) plain = false;
  }
  text.encoding = plain ? SourceEncoding::Text : SourceEncoding::Atascii;
  return text;
}

SourceFile* loadSource(const Options& options, InputFiles& inputs, std::string& error) {
  const std::string extension = inputExtension(options.input);
  const std::string name = pathText(options.input);

  if (extension == ".xex" && options.inputKind.value == InputKind::Basic) {
    const std::optional<std::vector<std::uint8_t>> bytes = readFileBytes(options.input, error);
    if (!bytes) return nullptr;
    // The ROM the search finds, not --rom: the loader may call the OS.
    const std::optional<std::string> saved = savedProgramInXex(*bytes, findOsRom(), error);
    if (!saved) {
      error = name + ": " + error;
      return nullptr;
    }
    const std::vector<std::uint8_t> savedBytes(saved->begin(), saved->end());
    return inputs.addFile(options.input, name, decodeSourceText(savedBytes), SourcePos{});
  }

  if (options.fromCp1250) {
    const std::optional<std::vector<std::uint8_t>> bytes = readFileBytes(options.input, error);
    if (!bytes) return nullptr;
    return inputs.addFile(options.input, name, decodeCp1250(*bytes), SourcePos{});
  }

  return inputs.load(options.input, SourcePos{}, error);
}

bool loadCharmap(const Options& options, Charmap& charmap, Diagnostics& diagnostics) {
  charmap.screenCodes = options.screenCodes;
  if (options.charmap.empty() || options.inputKind.value == InputKind::Assembler) return true;
  const fs::path path = resolveProgramPath(options, options.charmap);
  std::string error;
  const std::optional<std::vector<std::uint8_t>> bytes = readFileBytes(path, error);
  if (!bytes) {
    diagnostics.unrelatedError(201, SourcePos{}, error);
  } else if (!readCharmap(
                 std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                 charmap.codes, error)) {
    diagnostics.unrelatedError(200, SourcePos{}, "--charmap " + pathText(path) + ": " + error);
  }
  return diagnostics.errors == 0;
}

}  // namespace kvl
