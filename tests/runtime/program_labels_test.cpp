// The labels a program hands on to its layout and reports: found under the
// names of the runtime's list, -1 for those the program lacks.

#include <gtest/gtest.h>

#include "asm/asm_source.h"
#include "asm/assembler.h"
#include "helpers/source_lines.h"
#include "runtime/program_labels.h"

namespace kvl {
namespace {

TEST(ProgramLabels, FoundByTheListsNamesOrAbsent) {
  Diagnostics diagnostics;
  diagnostics.sink = nullptr;
  Assembler assembler(diagnostics);
  assembleSource(test::sourceFileOf("p.asm", " ORG $2000\nrt_xm_load RTS\nkvl_heap\nkvl_end\n"),
                 assembler, diagnostics);
  ASSERT_EQ(diagnostics.errors, 0);
  const ProgramLabels labels = programLabelsByName(assembler);
  EXPECT_EQ(assembler.labelValue(labels.bankLoader), 0x2000);
  EXPECT_EQ(assembler.labelValue(labels.heap), 0x2001);
  EXPECT_EQ(assembler.labelValue(labels.programEnd), 0x2001);
  for (const int32_t absent : {labels.heapTop, labels.imageEnd, labels.pmStrips,
                               labels.pmStripsSize, labels.bankCheck, labels.banksMessage,
                               labels.banksMessageLength})
    EXPECT_EQ(absent, -1);
  const size_t before = assembler.labels().size();
  programLabelsByName(assembler);
  EXPECT_EQ(assembler.labels().size(), before) << "no label is made";
}

}  // namespace
}  // namespace kvl
