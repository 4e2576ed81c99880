#include "basic/input_files.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "basic/saved_program.h"
#include "disk/disk_image.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl {

namespace fs = std::filesystem;

// An ATR image opened for input and the file system found on it; the file
// system refers to the image, so it is declared last and destroyed first.
struct OpenDiskImage {
  output::DiskImage image;
  std::unique_ptr<output::DiskFileSystem> fileSystem;
};

namespace {

constexpr std::uint8_t kEol = 0x9B;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCtrlZ = 0x1A;

template <typename Bytes>
std::span<const std::uint8_t> asBytes(const Bytes& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Cuts the bytes into lines; a final line end makes no empty last line.
void splitLines(std::span<const std::uint8_t> data, LineEnds ends,
                std::vector<std::string>& lines) {
  LineReader reader({reinterpret_cast<const char*>(data.data()), data.size()}, ends);
  for (std::string_view line; reader.next(line);) lines.emplace_back(line);
}

bool isContinuation(std::uint8_t b) { return b >= 0x80 && b <= 0xBF; }

// hasAtasciiLineEnds for a text whose cleanness is known.
bool hasAtasciiLineEnds(std::span<const std::uint8_t> text, bool clean) {
  // In a text that is well-formed UTF-8 throughout, every $9B is a byte of a
  // character: --list writes ATASCII $03, $1B and $DB as E2 94 9B, E2 90 9B
  // and EE 83 9B, and its listing must read back as text however many of
  // them it holds. In any other text a $9B is a line end, but for one right
  // after E2 94, the last byte of a box-drawing character; an ATASCII line
  // that ends in an inverse letter ($C2-$DF) only looks like a UTF-8
  // character and ends there.
  if (clean) return false;
  std::size_t eolCount = 0;
  std::size_t crLfBytes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t b = text[i];
    if (b == kEol) {
      if (!(i >= 2 && text[i - 2] == 0xE2 && text[i - 1] == 0x94)) ++eolCount;
    } else if (b == kCr || b == kLf) {
      ++crLfBytes;
    }
  }
  return eolCount > 0 && (crLfBytes == 0 || crLfBytes < eolCount);
}

// An Atari path without its leading device ("D:" or "D1:").
std::string_view withoutDevice(std::string_view path) {
  if (path.size() >= 2 && isLetter(path[0]) && path[1] == ':') return path.substr(2);
  if (path.size() >= 3 && isLetter(path[0]) && isDigit(path[1]) && path[2] == ':')
    return path.substr(3);
  return path;
}

// Reads a whole file from an opened image.
std::optional<std::vector<std::uint8_t>> readImageMember(const output::DiskFileSystem* fileSystem,
                                                         const std::string& innerPath,
                                                         std::string& error) {
  return fileSystem->readFile(innerPath, error);
}

bool isRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The listing's lines and the places of its names. The listing is ATASCII
// by construction: its lines end at $9B and nowhere else, whatever CR or LF
// bytes its strings and REMs hold.
void takeListing(SavedListing& listing, std::vector<std::string>& lines,
                 std::vector<std::vector<std::uint32_t>>& nameStarts) {
  lines.clear();
  splitLines(asBytes(listing.text), LineEnds::Atascii, lines);
  nameStarts = std::move(listing.nameStarts);
}

// The number of $1A bytes at the end of the text.
std::size_t trailingCtrlZ(std::span<const std::uint8_t> text) {
  std::size_t count = 0;
  while (count < text.size() && text[text.size() - 1 - count] == kCtrlZ) ++count;
  return count;
}

// The line and column (from 1) of the byte at `offset`, a byte of no line
// end, the text cut into lines as the decoder cuts it.
SourcePos placeInText(std::span<const std::uint8_t> text, LineEnds ends, std::size_t offset) {
  const std::string_view all(reinterpret_cast<const char*>(text.data()), text.size());
  LineReader reader(all, ends);
  SourcePos place{0, 0, 1};
  for (std::string_view line; reader.next(line);) {
    ++place.line;
    const std::size_t start = static_cast<std::size_t>(line.data() - all.data());
    if (offset < start + line.size()) {
      place.column = static_cast<int>(offset - start) + 1;
      break;
    }
  }
  return place;
}

}  // namespace

// ---------------------------------------------------------------------------
// Decoding

bool isCleanText(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b = bytes[i];
    // Printable ASCII first: nearly every byte of a listing is one.
    if ((b >= 0x20 && b <= 0x7F) || b == 0x09 || b == kLf || b == kCr) {
      ++i;
      continue;
    }
    std::size_t follow;
    if (b >= 0xC2 && b <= 0xDF) {
      follow = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      follow = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      follow = 3;
    } else {
      return false;
    }
    if (follow > n - i - 1) return false;
    for (std::size_t k = 1; k <= follow; ++k) {
      if (!isContinuation(bytes[i + k])) return false;
    }
    i += follow + 1;
  }
  return true;
}

bool hasAtasciiLineEnds(std::span<const std::uint8_t> text) {
  return hasAtasciiLineEnds(text, isCleanText(text));
}

void listInStyleOf(SourceFile& file, Dialect dialect) {
  const bool turboStyle = dialect == Dialect::TurboBasic;
  if (!file.fromSaved || file.listedInTurboStyle == turboStyle) return;
  SavedListing listing = listSavedProgram(file.savedProgram, turboStyle);
  if (!listing.ok) return;  // (it was listed once; the bytes have not changed)
  takeListing(listing, file.lines, file.savedNameStarts);
  file.listedInTurboStyle = turboStyle;
}

SourceText decodeSourceText(std::span<const std::uint8_t> bytes) {
  SourceText out;
  out.byteCount = bytes.size();

  if (const std::size_t length = savedProgramLength(bytes)) {
    const std::span<const std::uint8_t> program = bytes.first(length);
    SavedListing listing = listSavedProgram(program, false);
    if (listing.ok && listing.turboTokens) listing = listSavedProgram(program, true);
    if (listing.ok) {
      out.savedProgram.assign(program.begin(), program.end());
      out.savedBytesIgnored = bytes.size() - length;
      out.fromSaved = true;
      out.turboTokens = listing.turboTokens;
      out.listedInTurboStyle = listing.turboTokens;
      out.encoding = SourceEncoding::Atascii;
      takeListing(listing, out.lines, out.savedNameStarts);
      return out;
    }
    // Bytes that hold exactly a program that cannot be listed are reported;
    // a longer file whose start only looks like one is read as text.
    if (length == bytes.size()) out.savedError = listing.error;
  } else {
    // A file that begins as a SAVEd program but is shorter than its header
    // says, or whose header makes no sense, is one too: read as text, it
    // would be nothing but errors.
    out.savedError = savedHeaderFault(bytes);
  }

  std::span<const std::uint8_t> data = bytes;
  if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    data = data.subspan(3);
  }
  // The padding goes before anything is counted: a $1A is no clean text.
  const std::span<const std::uint8_t> padded = data;
  out.ctrlZPadding = trailingCtrlZ(data);
  data = data.first(data.size() - out.ctrlZPadding);

  const bool clean = isCleanText(data);
  if (hasAtasciiLineEnds(data, clean)) out.encoding = SourceEncoding::Atascii;

  std::size_t crCount = 0;
  std::size_t crLfPairs = 0;
  const std::uint8_t* end = data.data() + data.size();
  for (const std::uint8_t* p = data.data(); p < end; ++p) {
    p = static_cast<const std::uint8_t*>(std::memchr(p, kCr, static_cast<std::size_t>(end - p)));
    if (!p) break;
    ++crCount;
    if (p + 1 < end && p[1] == kLf) ++crLfPairs;
  }

  LineEnds mode = LineEnds::Atascii;
  if (out.encoding == SourceEncoding::Text) {
    if (crLfPairs == 0) {
      mode = LineEnds::Any;
    } else if (crCount == crLfPairs) {
      mode = LineEnds::CrLf;
    } else {
      mode = clean ? LineEnds::Any : LineEnds::CrLf;
    }
  }
  splitLines(data, mode, out.lines);
  if (out.ctrlZPadding != 0) out.ctrlZPaddingAt = placeInText(padded, mode, data.size());

  if (out.encoding == SourceEncoding::Text && !clean) out.encoding = SourceEncoding::Atascii;
  return out;
}

// ---------------------------------------------------------------------------
// InputFiles

InputFiles::InputFiles() = default;

InputFiles::~InputFiles() {
  // The images go first: nothing registered refers to them, but their file
  // systems must not outlive the image bytes they read.
  images.clear();
}

output::DiskFileSystem* InputFiles::openImage(const std::string& imagePath, std::string& error) {
  if (const auto found = images.find(imagePath); found != images.end())
    return found->second->fileSystem.get();
  const auto bytes = readFileBytes(pathFromText(imagePath), error);
  if (!bytes) return nullptr;
  std::optional<output::DiskImage> image = output::parseAtrImage(*bytes, error);
  if (!image) {
    error = imagePath + ": " + error;
    return nullptr;
  }
  // The file system refers to the image, so the image is put in its final
  // place first. A failed image is not stored: the next request tries again.
  auto opened = std::make_unique<OpenDiskImage>();
  opened->image = std::move(*image);
  opened->fileSystem = output::openFileSystem(opened->image, error);
  if (!opened->fileSystem) {
    error = imagePath + ": " + error;
    return nullptr;
  }
  output::DiskFileSystem* fileSystem = opened->fileSystem.get();
  images.emplace(imagePath, std::move(opened));
  return fileSystem;
}

SourceFile* InputFiles::load(const fs::path& path, SourcePos includedFrom, std::string& error) {
  const std::string text = pathText(path);

  if (const auto split = splitImagePath(text)) {
    output::DiskFileSystem* fileSystem = openImage(split->imagePath, error);
    if (!fileSystem) return nullptr;
    std::string memberError;
    auto bytes = readImageMember(fileSystem, split->innerPath, memberError);
    if (!bytes) {
      error = split->imagePath + ": " + memberError;
      return nullptr;
    }
    return addFile(path, text, decodeSourceText(*bytes), includedFrom);
  }

  const std::optional<std::vector<std::uint8_t>> bytes = readFileBytes(path, error);
  if (!bytes) return nullptr;
  return addFile(path, text, decodeSourceText(*bytes), includedFrom);
}

SourceFile* InputFiles::addFile(const fs::path& path, std::string name, SourceText text,
                                SourcePos includedFrom) {
  auto file = std::make_unique<SourceFile>();
  file->number = static_cast<std::uint32_t>(files.size() + 1);
  file->path = path;
  file->name = std::move(name);
  file->encoding = text.encoding;
  file->fromSaved = text.fromSaved;
  file->turboTokens = text.turboTokens;
  file->listedInTurboStyle = text.listedInTurboStyle;
  file->savedProgram = std::move(text.savedProgram);
  file->savedNameStarts = std::move(text.savedNameStarts);
  file->savedBytesIgnored = text.savedBytesIgnored;
  file->savedError = std::move(text.savedError);
  file->lines = std::move(text.lines);
  file->includedFrom = includedFrom;
  file->byteCount = text.byteCount;
  file->ctrlZPadding = text.ctrlZPadding;
  file->ctrlZPaddingAt = text.ctrlZPaddingAt;
  files.push_back(std::move(file));
  return files.back().get();
}

std::optional<platform::FileIdentity> InputFiles::hostIdentity(const fs::path& path) {
  const auto [known, added] = identities_.try_emplace(path.native());
  if (added) known->second = platform::fileIdentity(path);
  return known->second;
}

// ---------------------------------------------------------------------------
// INCLUDE search

std::optional<fs::path> resolveInclude(InputFiles& inputs, std::string_view name,
                                       const SourceFile& includer,
                                       const std::vector<fs::path>& places) {
  std::string normal(withoutDevice(name));
  std::replace(normal.begin(), normal.end(), '>', '/');
  std::replace(normal.begin(), normal.end(), '\\', '/');
  if (normal.empty()) return std::nullopt;

  std::vector<std::string> candidates{normal};
  const std::size_t slash = normal.rfind('/');
  const std::string_view last =
      std::string_view(normal).substr(slash == std::string::npos ? 0 : slash + 1);
  const std::size_t dot = last.find('.', 1);
  if (dot == std::string_view::npos) {
    for (const char* suffix : {".TBAS", ".BAS", ".LST"}) candidates.push_back(normal + suffix);
  }
  auto atariForm = [](std::string candidate) {
    std::replace(candidate.begin(), candidate.end(), '/', '>');
    return candidate;
  };

  const std::string includerText = pathText(includer.path);
  const auto includerImage = splitImagePath(includerText);

  // Inside the includer's own image, in the includer's directory there.
  if (includerImage) {
    std::string ignored;
    if (output::DiskFileSystem* fileSystem = inputs.openImage(includerImage->imagePath, ignored)) {
      std::vector<std::string> dirs = output::splitAtariPath(includerImage->innerPath);
      if (!dirs.empty()) dirs.pop_back();
      std::string prefix;
      for (const std::string& dir : dirs) prefix += dir + '>';
      for (const std::string& candidate : candidates) {
        const std::string inner = prefix + atariForm(candidate);
        if (readImageMember(fileSystem, inner, ignored)) {
          return pathFromText(includerImage->imagePath + ':' + inner);
        }
      }
    }
  }

  // On the host: beside the includer (beside its image, for a member of an
  // image), then the further places.
  std::vector<fs::path> searched;
  if (!includerText.empty()) {
    searched.push_back(includerImage ? pathFromText(includerImage->imagePath).parent_path()
                                     : includer.path.parent_path());
  }
  searched.insert(searched.end(), places.begin(), places.end());

  for (const fs::path& place : searched) {
    if (!place.empty() && isRegularFile(place)) {
      std::string ignored;
      output::DiskFileSystem* fileSystem = inputs.openImage(pathText(place), ignored);
      if (!fileSystem) continue;
      for (const std::string& candidate : candidates) {
        const std::string inner = atariForm(candidate);
        if (readImageMember(fileSystem, inner, ignored)) {
          return pathFromText(pathText(place) + ':' + inner);
        }
      }
      continue;
    }
    for (const std::string& candidate : candidates) {
      const fs::path path = place.empty() ? pathFromText(candidate) : place / pathFromText(candidate);
      if (isRegularFile(path)) return path.lexically_normal();
    }
  }
  return std::nullopt;
}

}  // namespace kvl
