#pragma once
// One text a compilation reads (the program, an INCLUDE file, a file on a
// disk image, the runtime text) as the rest of the compiler sees it: its
// number, its name in messages, its lines and where it was included from.
// basic/input_files.h reads and registers them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/diagnostics.h"

namespace kvl {

// How the bytes of a file's lines are to be read.
enum class SourceEncoding : std::int32_t {
  Text = 0,     // ASCII or UTF-8; strings, REM and DATA are converted to ATASCII
  Atascii = 1,  // ATASCII bytes, taken as they are
};

// One registered file. Owned by the InputFiles that read it and never moved,
// so pointers to it stay valid for the whole compilation.
struct SourceFile {
  std::uint32_t number = 0;                 // from 1
  std::filesystem::path path;               // for a member of an image: "image.atr:NAME"
  std::string name;                         // shown in messages (UTF-8)
  SourceEncoding encoding = SourceEncoding::Text;
  bool fromSaved = false;
  bool turboTokens = false;
  bool listedInTurboStyle = false;  // a SAVEd program's lines: Turbo-BASIC XL's LIST
  std::vector<std::uint8_t> savedProgram;
  // A SAVEd program's lines: for each, where its variables' names begin (the
  // lexer reads a name there whatever it spells).
  std::vector<std::vector<std::uint32_t>> savedNameStarts;
  std::size_t savedBytesIgnored = 0;        // after the SAVEd program's end
  std::string savedError;
  std::vector<std::string> lines;           // line n is element n-1
  SourcePos includedFrom;                   // all zero for the program and the runtime texts
  std::size_t byteCount = 0;                // the bytes it was decoded from
  std::size_t ctrlZPadding = 0;             // the $1A bytes that padded its end, left out
  SourcePos ctrlZPaddingAt;                 // the first of them: line and column (file 0)
};

// One line of the flat line list that the lexer and --list read.
struct LineRef {
  const SourceFile* file = nullptr;
  std::uint32_t line = 0;                   // from 1
};

}  // namespace kvl
