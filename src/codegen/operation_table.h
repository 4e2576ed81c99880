#pragma once
// The operations a program's byte code calls, numbered in the order of
// their first use (at most 128: an operation byte is twice the number), and
// the Assembler label of every runtime entry the generator names. The
// operation table rt_optab lists the routines in number order.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "asm/assembler.h"
#include "runtime/runtime_entries.h"

namespace kvl {

class OperationTable {
 public:
  static constexpr int kMaxOperations = 128;

  explicit OperationTable(Assembler& assembler) : assembler_(assembler) {
    numbers_.fill(-1);
    symbols_.fill(-1);
  }

  // Makes the table's label (rt_optab); called once, before the first operation.
  void start() { tableLabel_ = symbol(RuntimeEntry::rt_optab); }
  // The Assembler label of a runtime entry, made when it is first asked for.
  int32_t symbol(RuntimeEntry entry) {
    int32_t& id = symbols_[static_cast<size_t>(entry)];
    if (id < 0) id = assembler_.label(runtimeLabel(entry));
    return id;
  }
  // The routine's number, given at its first use; none once all 128 are given.
  std::optional<int> number(RuntimeEntry routine) {
    int16_t& number = numbers_[static_cast<size_t>(routine)];
    if (number < 0 && routines_.size() < kMaxOperations) {
      number = static_cast<int16_t>(routines_.size());
      routines_.push_back(routine);
    }
    if (number < 0) return std::nullopt;
    return number;
  }
  // The routines in number order.
  const std::vector<RuntimeEntry>& routines() const { return routines_; }
  // The label of the operation table.
  int32_t tableLabel() const { return tableLabel_; }

 private:
  Assembler& assembler_;
  std::array<int16_t, kRuntimeEntryCount> numbers_{};
  std::array<int32_t, kRuntimeEntryCount> symbols_{};
  std::vector<RuntimeEntry> routines_;
  int32_t tableLabel_ = -1;
};

}  // namespace kvl
