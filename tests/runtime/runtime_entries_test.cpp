// The list of the runtime's entries against the runtime texts: each entry
// is defined where the list says, the places lie in page zero, and every
// label the runtime text needs from the program is one the list gives the
// generator to define.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "asm/asm_source.h"
#include "asm/assembler.h"
#include "helpers/source_lines.h"
#include "runtime/int_runtime.h"
#include "runtime/runtime_entries.h"
#include "runtime/runtime_text.h"

namespace kvl {
namespace {

// The runtime text, and with `withInt` the --int text after it, assembled
// as a program's start is: the labels defined, nothing laid out.
class RuntimeTexts {
 public:
  explicit RuntimeTexts(bool withInt) : assembler(diagnostics) {
    diagnostics.sink = nullptr;
    add("runtime.asm", std::string(runtimeText()));
    if (withInt) add("runtime_int.asm", buildIntRuntime());
  }

  bool defines(std::string_view label) const {
    const std::optional<int32_t> id = assembler.findLabel(label);
    return id && assembler.labels()[static_cast<size_t>(*id)].kind != AsmLabelKind::Undefined;
  }

  Diagnostics diagnostics;
  Assembler assembler;

 private:
  void add(const std::string& name, const std::string& text) {
    const SourceFile file = test::sourceFileOf(name, text);
    assembleSource(file, assembler, diagnostics);
  }
};

TEST(RuntimeEntries, EachIsDefinedWhereTheListSaysAndNowhereElse) {
  const RuntimeTexts runtime(false);
  const RuntimeTexts withInt(true);
  ASSERT_EQ(withInt.diagnostics.errors, 0);
  for (const RuntimeEntryInfo& entry : kRuntimeEntries) {
    SCOPED_TRACE(std::string(entry.label));
    switch (entry.home) {
      case EntryHome::Runtime: EXPECT_TRUE(runtime.defines(entry.label)); break;
      case EntryHome::IntRuntime:
        EXPECT_FALSE(runtime.defines(entry.label));
        EXPECT_TRUE(withInt.defines(entry.label));
        break;
      case EntryHome::Program: EXPECT_FALSE(withInt.defines(entry.label)); break;
    }
  }
}

TEST(RuntimeEntries, PlacesLieInPageZero) {
  // The byte code names a place by the low byte of its address alone.
  const RuntimeTexts runtime(false);
  for (const RuntimeEntryInfo& entry : kRuntimeEntries) {
    if (entry.use != EntryUse::Place) continue;
    SCOPED_TRACE(std::string(entry.label));
    const std::optional<int32_t> id = runtime.assembler.findLabel(entry.label);
    ASSERT_TRUE(id.has_value());
    const std::optional<int32_t> value = runtime.assembler.labelValue(*id);
    ASSERT_TRUE(value.has_value());
    EXPECT_LT(*value, 0x100);
  }
}

TEST(RuntimeEntries, WhatTheRuntimeTextNeedsFromTheProgramIsListed) {
  const RuntimeTexts withInt(true);
  std::set<int32_t> listed;
  for (const RuntimeEntryInfo& entry : kRuntimeEntries) {
    if (entry.home != EntryHome::Program) continue;
    if (const std::optional<int32_t> id = withInt.assembler.findLabel(entry.label))
      listed.insert(*id);
  }
  const std::vector<AsmLabel>& labels = withInt.assembler.labels();
  for (size_t id = 0; id < labels.size(); ++id) {
    if (labels[id].kind != AsmLabelKind::Undefined) continue;
    EXPECT_TRUE(listed.count(static_cast<int32_t>(id)))
        << labels[id].name << " is named by the runtime text and is no entry for the program";
  }
}

TEST(RuntimeEntries, LabelsAreTheConstantsNames) {
  EXPECT_EQ(runtimeLabel(RuntimeEntry::rt_op_end), "rt_op_end");
  EXPECT_EQ(runtimeLabel(RuntimeEntry::kvl_heap), "kvl_heap");
  EXPECT_EQ(runtimeEntryInfo(RuntimeEntry::rt_from).use, EntryUse::Place);
  EXPECT_EQ(runtimeEntryInfo(RuntimeEntry::rt_i_cst).home, EntryHome::IntRuntime);
}

}  // namespace
}  // namespace kvl
