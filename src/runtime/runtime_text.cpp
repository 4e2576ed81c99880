// The runtime text, joined from the section files at build time.

#include "runtime/runtime_text.h"

namespace kvl {

namespace {

// The section files one after another (generated from src/runtime/text by
// embed_text.cmake).
#include "runtime_text.inc"

}  // namespace

std::string_view runtimeText() {
  return std::string_view(reinterpret_cast<const char*>(kRuntimeBytes), sizeof kRuntimeBytes);
}

}  // namespace kvl
