/*
 * Hands out variable indices: a text and kind met before give the old index back, a new pair is
 * appended to the list and entered in the map, and a full table gives -1.
 */
#include "basic/variables.h"

namespace kvl {

int VariableTable::add(const std::string& text, VariableKind kind, SourcePos pos,
                       Diagnostics* diagnostics) {
  auto key = std::make_pair(text, kind);
  auto found = byName.find(key);
  if (found != byName.end()) return found->second;

  if (static_cast<int>(variables.size()) < limit) {
    VariableInfo info;
    info.name = text;
    // The key above keeps the text as passed; the stored name alone loses its last character.
    if (!info.name.empty() && (info.name.back() == '$' || info.name.back() == '(')) {
      info.name.pop_back();
    }
    info.kind = kind;
    info.index = static_cast<int>(variables.size());
    info.pos = pos;
    variables.push_back(std::move(info));
    byName.emplace(std::move(key), variables.back().index);
    return variables.back().index;
  }

  // The flag is set even without diagnostics to report to.
  if (!limitReported) {
    limitReported = true;
    if (diagnostics != nullptr) {
      diagnostics->unrelatedError(4, pos, "more than " + std::to_string(limit) + " variables");
    }
  }
  return -1;
}

}  // namespace kvl
