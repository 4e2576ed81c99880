#pragma once
// --pack and --unpack: no compilation, just any file packed into the
// container that the runtime's XUNPACK reads, or unpacked from it.

#include "support/diagnostics.h"
#include "support/options.h"

namespace kvl {

// Reads Options::input, packs or unpacks it and writes Options::output,
// which the command line must name. Every problem is an error with no
// position; with -v one line on standard error says what was written.
void packOrUnpack(const Options& options, Diagnostics& diagnostics);

}  // namespace kvl
