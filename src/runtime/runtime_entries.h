#pragma once
// The runtime's entries by name: the operations, zero-page places,
// routines and tables of the runtime texts that the code generator and the
// steps after it refer to, and the labels the generator defines for the
// runtime text. The list is runtime_entries.def; each entry is a constant
// named as its label (RuntimeEntry::rt_op_end is "rt_op_end"), so that a
// misspelt name does not compile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvl {

// Where an entry is defined.
enum class EntryHome : uint8_t {
  Runtime,     // the runtime text
  IntRuntime,  // the --int runtime text, assembled after the runtime text
  Program,     // the code generator, in every program or where it says
};

// What the byte code makes of an entry.
enum class EntryUse : uint8_t {
  Operation,  // a routine the byte code calls by its number in the operation table
  Place,      // a zero-page place, written in the byte code as its address's low byte
  Label,      // an address or a value referred to as it is
};

enum class RuntimeEntry : uint16_t {
#define KVL_RUNTIME_ENTRY(label, home, use, takes) label,
#include "runtime/runtime_entries.def"
#undef KVL_RUNTIME_ENTRY
};

// One row of the list.
struct RuntimeEntryInfo {
  std::string_view label;
  EntryHome home;
  EntryUse use;
  std::string_view takes;  // an operation's operands, as the list's legend writes them
};

inline constexpr std::array kRuntimeEntries = {
#define KVL_RUNTIME_ENTRY(label, home, use, takes) \
  RuntimeEntryInfo{#label, EntryHome::home, EntryUse::use, takes},
#include "runtime/runtime_entries.def"
#undef KVL_RUNTIME_ENTRY
};

inline constexpr size_t kRuntimeEntryCount = kRuntimeEntries.size();

// The entry's row.
constexpr const RuntimeEntryInfo& runtimeEntryInfo(RuntimeEntry entry) {
  return kRuntimeEntries[static_cast<size_t>(entry)];
}

// The entry's label.
constexpr std::string_view runtimeLabel(RuntimeEntry entry) {
  return runtimeEntryInfo(entry).label;
}

}  // namespace kvl
