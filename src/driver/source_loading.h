#pragma once
// Loading the program: the compilation's first source file, whatever form it
// comes in (a listing or SAVEd program on the host or on an ATR image, a
// Windows-1250 listing with Czech letters, an XEX holding a SAVEd program),
// and the --charmap file.

#include <cstdint>
#include <span>
#include <string>

#include "basic/charset.h"
#include "basic/input_files.h"
#include "support/diagnostics.h"
#include "support/options.h"

namespace kvl {

// Reads Options::input and registers it as a new SourceFile in `inputs`.
// Null with a message in `error` that names the input when it cannot be
// loaded; the caller reports it as error 201.
SourceFile* loadSource(const Options& options, InputFiles& inputs, std::string& error);

// Fills the charmap's screen-code switch from --screen-codes and, for BASIC
// input with --charmap, its codes from the file (found beside the program
// when a relative name is not in the current directory). Reports errors 201
// (unreadable) and 200 (malformed). True when no error has been counted.
bool loadCharmap(const Options& options, Charmap& charmap, Diagnostics& diagnostics);

// Decodes a Windows-1250 listing: the text is cut into lines first, then
// the Czech letters inside each line are replaced by their positions in a
// Czech Atari character set, so the two letters that map to the bytes of LF
// and CR never split a line. A line that holds such positions is ATASCII.
SourceText decodeCp1250(std::span<const std::uint8_t> bytes);

// The byte that a Windows-1250 byte becomes (itself when it is no Czech
// letter of the table).
std::uint8_t cp1250ToAtascii(std::uint8_t byte);

}  // namespace kvl
