// The labels of a program that the layout and the reports read, by the
// entries of the runtime's list.

#include "runtime/program_labels.h"

#include "runtime/runtime_entries.h"

namespace kvl {

namespace {

using enum RuntimeEntry;

struct NamedLabel {
  RuntimeEntry entry;
  int32_t ProgramLabels::*field;
};

constexpr NamedLabel kNamedLabels[] = {
    {kvl_heap, &ProgramLabels::heap},
    {kvl_heaptop, &ProgramLabels::heapTop},
    {kvl_image_end, &ProgramLabels::imageEnd},
    {kvl_pm_strips, &ProgramLabels::pmStrips},
    {kvl_pm_size, &ProgramLabels::pmStripsSize},
    {rt_xm_load, &ProgramLabels::bankLoader},
    {rt_xm_loadinit, &ProgramLabels::bankCheck},
    {kvl_xm_msg, &ProgramLabels::banksMessage},
    {kvl_xm_msglen, &ProgramLabels::banksMessageLength},
    {rt_xm_end, &ProgramLabels::xmRoutinesEnd},
    {kvl_end, &ProgramLabels::programEnd},
};

}  // namespace

ProgramLabels programLabelsByName(const Assembler& assembler) {
  ProgramLabels labels;
  for (const NamedLabel& named : kNamedLabels)
    labels.*named.field = assembler.findLabel(runtimeLabel(named.entry)).value_or(-1);
  return labels;
}

}  // namespace kvl
