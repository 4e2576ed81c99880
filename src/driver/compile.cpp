#include "driver/compile.h"

#include <utility>

namespace kvl {

// The compile pipeline is not built yet: every compilation fails with one
// clear error instead of pretending to have written something.
CompileResult compile(const Options& options, std::optional<DiagnosticSink> sink) {
  CompileResult result;
  Diagnostics diagnostics(nullptr);
  diagnostics.maxErrors = options.maxErrors;
  diagnostics.warningsAsErrors = options.werror;
  if (sink) diagnostics.sink = std::move(*sink);
  try {
    diagnostics.error(99, SourcePos{}, "compilation is not built yet");
  } catch (const CompilationAborted&) {
  }
  result.ok = diagnostics.errors == 0;
  result.errors = diagnostics.errors;
  result.warnings = diagnostics.warnings;
  return result;
}

}  // namespace kvl
