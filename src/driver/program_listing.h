#pragma once
// --save and --list: the program given back as the interpreter's SAVE
// writes it, or as a text listing in UTF-8 or ATASCII.

#include <vector>

#include "basic/charset.h"
#include "support/diagnostics.h"
#include "support/options.h"
#include "support/source_file.h"

namespace kvl {

// Writes the SAVEd bytes exactly as read to Options::save; nothing when the
// path is empty. Error 201 when the program was a listing or the file cannot
// be written.
void writeSaved(const Options& options, const SourceFile& program, Diagnostics& diagnostics);

// Writes the expanded line list to Options::list, in UTF-8 (lines ended by
// LF) or with --list-atascii in ATASCII (lines ended by $9B); with
// --no-line-numbers every line gets its number. Nothing when the path is
// empty. Error 201 when the file cannot be created or written.
void writeList(const Options& options, const std::vector<LineRef>& lines, const Charmap* charmap,
               Diagnostics& diagnostics);

}  // namespace kvl
