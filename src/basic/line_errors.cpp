// The verdict of a line from the fates of its reports.

#include "basic/line_errors.h"

#include <algorithm>

namespace kvl {

namespace {

bool isError(const Diagnostic& d) {
  return d.severity == Severity::Error || d.severity == Severity::FatalError;
}

}  // namespace

const Diagnostic* firstRefusal(std::span<const Diagnostic> reports) {
  const auto found = std::find_if(reports.begin(), reports.end(), [](const Diagnostic& d) {
    return d.fate == LineFate::Refused;
  });
  return found == reports.end() ? nullptr : &*found;
}

bool isInterpretersErrorLine(std::span<const Diagnostic> reports, bool refusedUnreported) {
  const bool unrelatedError = std::any_of(reports.begin(), reports.end(), [](const Diagnostic& d) {
    return isError(d) && d.fate == LineFate::Unrelated;
  });
  if (unrelatedError) return false;
  return refusedUnreported || firstRefusal(reports) != nullptr;
}

}  // namespace kvl
