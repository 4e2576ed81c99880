#pragma once
// Reading the texts of a compilation: decoding raw bytes into lines
// (byte-order mark, ATASCII or ASCII/UTF-8, line ends, SAVEd programs), the
// numbered source files of one compilation with the disk images opened for
// input, and the search for the file an INCLUDE directive names.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/diagnostics.h"
#include "support/dialect.h"
#include "support/files.h"
#include "support/platform.h"
#include "support/source_file.h"

namespace kvl {

namespace output {
class DiskFileSystem;
}

// The result of decoding one file's bytes.
struct SourceText {
  SourceEncoding encoding = SourceEncoding::Text;
  std::vector<std::string> lines;           // without their line ends
  bool fromSaved = false;                   // the bytes were a SAVEd program; lines hold its listing
  bool turboTokens = false;                 // that program holds Turbo-BASIC XL tokens
  bool listedInTurboStyle = false;          // and is listed as Turbo-BASIC XL lists it
  std::vector<std::uint8_t> savedProgram;   // the SAVEd bytes as read, up to STARP (only when fromSaved)
  // Per line of the listing, where its variables' names begin.
  std::vector<std::vector<std::uint32_t>> savedNameStarts;
  std::size_t savedBytesIgnored = 0;        // the bytes after STARP, which LOAD ignores too
  std::string savedError;                   // why bytes with a SAVEd header cannot be listed
  std::size_t byteCount = 0;                // the bytes decoded
  std::size_t ctrlZPadding = 0;             // the $1A bytes that padded the end, left out
  SourcePos ctrlZPaddingAt;                 // the first of them: line and column (file 0)
};

// An ATR image opened for input together with the file system found on it.
struct OpenDiskImage;

// The source files of one compilation and the images opened for input.
class InputFiles {
 public:
  InputFiles();
  ~InputFiles();
  InputFiles(const InputFiles&) = delete;
  InputFiles& operator=(const InputFiles&) = delete;

  // The file system of the image, opened once per compilation; null with a
  // message in error when the image cannot be read, parsed or opened.
  output::DiskFileSystem* openImage(const std::string& imagePath, std::string& error);

  // Reads a host file or a member of an image ("games.atr:SNAKE.BAS"),
  // decodes and registers it; null with a message in error that names the
  // file (readFileBytes's for a host file, the image's path and the file
  // system's message for a member). Every successful call registers a new
  // file.
  SourceFile* load(const std::filesystem::path& path, SourcePos includedFrom, std::string& error);

  // Registers an already decoded text under the next number.
  SourceFile* addFile(const std::filesystem::path& path, std::string name, SourceText text,
                      SourcePos includedFrom);

  // The identity of the host file a path names (none when there is no such
  // file), asked of the system once per path in a compilation: the INCLUDE
  // check compares every inclusion with the files it was included from.
  std::optional<platform::FileIdentity> hostIdentity(const std::filesystem::path& path);

  // Declared first so that it is destroyed last, after the image cache.
  std::vector<std::unique_ptr<SourceFile>> files;  // file n at index n-1
  std::map<std::string, std::unique_ptr<OpenDiskImage>> images;

 private:
  std::map<std::filesystem::path::string_type, std::optional<platform::FileIdentity>> identities_;
};

// Bytes to lines. Never fails. A SAVEd program is listed in Turbo-BASIC
// XL's style when it holds a token of that dialect, else in Atari BASIC's.
// The bytes $1A (Ctrl-Z) that end a listing after its last line end, or in
// place of it, are padding (XMODEM and old PC editors fill the last block
// with them) and left out, as ENTER leaves them out; a $1A inside a line is
// an ATASCII character and stays.
SourceText decodeSourceText(std::span<const std::uint8_t> bytes);

// Lists a SAVEd program's file again in the style of the dialect it is
// compiled in (Turbo-BASIC XL's indentation and spacing, or Atari BASIC's),
// when it was listed in the other; its lines and name offsets are replaced.
void listInStyleOf(SourceFile& file, Dialect dialect);

// Whether every byte is tab, LF, CR, $20-$7F or starts a well-formed UTF-8
// multi-byte sequence.
bool isCleanText(std::span<const std::uint8_t> bytes);

// Whether the decoder takes the text (without its byte-order mark) for
// ATASCII by its line ends: it has $9B line ends, and fewer CR and LF bytes
// than those. A text that is well-formed UTF-8 throughout has none.
bool hasAtasciiLineEnds(std::span<const std::uint8_t> text);

// The file that an INCLUDE directive's name denotes, searched inside the
// includer's image, beside the includer and in the further places.
std::optional<std::filesystem::path> resolveInclude(InputFiles& inputs, std::string_view name,
                                                    const SourceFile& includer,
                                                    const std::vector<std::filesystem::path>& places);

}  // namespace kvl
