#pragma once
// One compilation, from an Options to the written outputs.

#include <optional>

#include "driver/compile_result.h"
#include "driver/diagnostics.h"
#include "driver/options.h"

namespace kvl {

// Runs one compilation on its own copy of the options. Diagnostics go to the
// sink when one is given (an empty function prints nothing), else to standard
// error as they are reported. Never throws CompilationAborted.
CompileResult compile(const Options& options, std::optional<DiagnosticSink> sink = std::nullopt);

}  // namespace kvl
