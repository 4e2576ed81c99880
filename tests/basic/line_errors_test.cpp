// The verdict of a line from the fates its reports carry: the texts say
// nothing, so that a message can be reworded without changing what --quirks
// makes of the line.

#include <gtest/gtest.h>

#include <vector>

#include "basic/line_errors.h"

namespace kvl {
namespace {

using enum LineFate;

Diagnostic report(Severity severity, LineFate fate, const char* text) {
  return Diagnostic{severity, 17, SourcePos{1, 1, 1}, text, fate};
}

struct VerdictCase {
  const char* name;
  std::vector<Diagnostic> reports;
  bool refusedUnreported;
  bool errorLine;
  int firstRefusal;  // index into reports, -1 for none
};

TEST(LineVerdict, FollowsFromTheFatesAlone) {
  const VerdictCase cases[] = {
      {"nothing", {}, false, false, -1},
      {"a refused part", {report(Error, Refused, "expected ')'")}, false, true, 0},
      // The texts are those of other fates: they change nothing.
      {"a refused part with another text",
       {report(Error, Refused, "STICK needs a value in brackets; Turbo-BASIC XL reads STICK here "
                               "as a variable of that name")},
       false, true, 0},
      {"a part the compiler does not compile with the text of a refusal",
       {report(Error, NotCompiled, "expected ')'")}, false, false, -1},
      {"an unrelated error with the text of a refusal",
       {report(Error, Unrelated, "expected a value, found PRINT")}, false, false, -1},
      // A refused part decides, whatever else the line holds.
      {"a part not compiled before a refused one",
       {report(Error, NotCompiled, "a"), report(Error, Refused, "b")}, false, true, 1},
      {"a quirk and a refused part",
       {report(Error, RunsAsQuirk, "a"), report(Error, Refused, "b")}, false, true, 1},
      {"a refused warning", {report(Warning, Refused, "empty statement")}, false, true, 0},
      {"two refused parts",
       {report(Error, Refused, "a"), report(Warning, Refused, "b")}, false, true, 0},
      // But not an error that has nothing to do with the interpreter.
      {"a refused part and an unrelated error",
       {report(Error, Refused, "a"), report(Error, Unrelated, "b")}, false, false, 0},
      {"a refused part and an unrelated warning",
       {report(Error, Refused, "a"), report(Warning, Unrelated, "b")}, false, true, 0},
      // A refused form that nothing reported.
      {"an unreported refused form", {report(Error, NotCompiled, "a")}, true, true, -1},
      {"an unreported refused form and an unrelated error",
       {report(Error, Unrelated, "a")}, true, false, -1},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isInterpretersErrorLine(c.reports, c.refusedUnreported), c.errorLine);
    const Diagnostic* first = firstRefusal(c.reports);
    EXPECT_EQ(first == nullptr ? -1 : static_cast<int>(first - c.reports.data()), c.firstRefusal);
  }
}

}  // namespace
}  // namespace kvl
