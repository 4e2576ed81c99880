/*
 * Checks how reported problems become lines of text, counts and, at the limit, an exception. Each
 * test but the last works through a fixture whose sink collects the printed lines, so that these
 * can be compared with the counters and with the list of recorded diagnostics. A report made while
 * deferring reaches neither the sink nor the counters, but a fatal one still gets through.
 */
#include "support/diagnostics.h"

#include <gtest/gtest.h>

#include "support/source_file.h"

namespace kvl {
namespace {

// The sink holds this object's address and diags the address of files, so a copied or moved
// Captured would still refer to the old one.
struct Captured {
  std::vector<std::unique_ptr<SourceFile>> files;
  std::vector<std::string> lines;
  Diagnostics diags;

  Captured() : diags(&files) {
    diags.sink = [this](const std::string& l) { lines.push_back(l); };
  }
  int addFile(const std::string& name, SourcePos includedFrom = {}) {
    auto f = std::make_unique<SourceFile>();
    f->name = name;
    f->includedFrom = includedFrom;
    files.push_back(std::move(f));
    // Ids count from 1: the first file added is 1, and 0 stands for no file.
    return static_cast<int>(files.size());
  }
};

TEST(Diagnostics, FormatsPlaceSeverityAndCode) {
  Captured c;
  int prog = c.addFile("prog.bas");
  struct Case {
    Severity severity;
    int code;
    SourcePos where;
    std::string text;
    std::string expected;
  } cases[] = {
      {Error, 17, {prog, 12, 5}, "", "prog.bas(12,5): error KVL017: syntax error"},
      {Warning, 230, {prog, 12, 0}, "x", "prog.bas(12): warning KVL230: x"},
      {Error, 201, {prog, 0, 0}, "", "prog.bas: error KVL201: cannot open file"},
      {Note, 211, {prog, 3, 1}, "previous definition of 'X'", "prog.bas(3,1): note: previous definition of 'X'"},
      {Error, 1, {0, 4, 4}, "", "Korvale: error KVL001: error"},
      {Error, 2, {7, 1, 1}, "", "Korvale: error KVL002: memory insufficient"},
      {FatalError, 207, {}, "", "Korvale: fatal error KVL207: too many errors, stopping"},
      {static_cast<Severity>(9), 1234, {}, "t", "Korvale: error KVL1234: t"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(c.diags.format({k.severity, k.code, k.where, k.text.empty() ? diagnosticDescription(k.code) : k.text}),
              k.expected);
}

// The third error reaches the limit: one warning, three errors and the closing fatal line make
// five, yet the fatal line leaves the error count at 3.
TEST(Diagnostics, CountsAndStopsAtTheErrorLimit) {
  Captured c;
  c.diags.maxErrors = 3;
  c.diags.warning(230, {});
  c.diags.unrelatedError(17, {});
  c.diags.unrelatedError(17, {});
  EXPECT_THROW(c.diags.unrelatedError(17, {}), CompilationAborted);
  EXPECT_EQ(c.diags.errors, 3);
  EXPECT_EQ(c.diags.warnings, 1);
  ASSERT_EQ(c.lines.size(), 5u);
  EXPECT_EQ(c.lines.back(), "Korvale: fatal error KVL207: too many errors, stopping");
  EXPECT_EQ(c.diags.all.size(), 5u);
}

TEST(Diagnostics, NoLimitAndWerror) {
  Captured c;
  for (int i = 0; i < 50; ++i) c.diags.unrelatedError(17, {});
  EXPECT_EQ(c.diags.errors, 50);
  c.diags.warningsAsErrors = true;
  c.diags.maxErrors = 51;
  // The warning counts as error 51 and so meets the limit; its own line, at index 50, is still
  // printed.
  EXPECT_THROW(c.diags.warning(236, {}), CompilationAborted);
  EXPECT_EQ(c.lines[50], "Korvale: error KVL236: a name that begins with a statement word");
}

TEST(Diagnostics, FatalErrorThrowsEvenWhileDeferring) {
  Captured c;
  c.diags.deferring = true;
  c.diags.warning(230, {}, "");
  c.diags.unrelatedError(17, {});
  EXPECT_EQ(c.diags.errors, 0);
  EXPECT_TRUE(c.lines.empty());
  ASSERT_EQ(c.diags.deferred.size(), 2u);
  EXPECT_EQ(c.diags.deferred[1].message, "");  // kept exactly as reported
  EXPECT_THROW(c.diags.report(FatalError, 99, {}, "", LineFate::Unrelated), CompilationAborted);
  EXPECT_EQ(c.diags.errors, 1);
}

// A file's includedFrom is followed outwards, from b.inc to a.inc to prog.bas, and ends at the
// default position of prog.bas.
TEST(Diagnostics, IncludeChainNotesInnermostFirst) {
  Captured c;
  int prog = c.addFile("prog.bas");
  int inc1 = c.addFile("a.inc", {prog, 10, 1});
  int inc2 = c.addFile("b.inc", {inc1, 5, 3});
  c.diags.unrelatedError(17, {inc2, 2, 7});
  ASSERT_EQ(c.lines.size(), 3u);
  EXPECT_EQ(c.lines[0], "b.inc(2,7): error KVL017: syntax error");
  EXPECT_EQ(c.lines[1], "a.inc(5,3): note: included from here");
  EXPECT_EQ(c.lines[2], "prog.bas(10,1): note: included from here");
  EXPECT_EQ(c.diags.all.size(), 1u);  // chain notes are printed only
}

TEST(Diagnostics, EmptySinkStillCountsAndThrows) {
  Diagnostics d;
  d.sink = nullptr;
  d.maxErrors = 1;
  EXPECT_THROW(d.unrelatedError(17, {}), CompilationAborted);
  EXPECT_EQ(d.errors, 1);
  // The error and the fatal stop are both recorded, though nothing prints them.
  EXPECT_EQ(d.all.size(), 2u);
}

}  // namespace
}  // namespace kvl
