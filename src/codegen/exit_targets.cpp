// ExitTargets: the closing word of each kind that every EXIT looks ahead
// for, found in one walk over the program's statements in order.

#include "codegen/exit_targets.h"

#include <algorithm>

namespace kvl {

namespace {

// The words that open and close a loop of each kind, in ExitKind's order.
struct LoopWords {
  StmtKind opens;
  StmtKind closes;
};
constexpr std::array<LoopWords, kExitKinds> kLoopWords = {{{StmtKind::For, StmtKind::Next},
                                                           {StmtKind::Repeat, StmtKind::Until},
                                                           {StmtKind::While, StmtKind::Wend},
                                                           {StmtKind::Do, StmtKind::Loop}}};

}  // namespace

// The depth of a kind's loops counts its opening words less its closing
// words met so far. An EXIT looks for the first closing word that brings
// the depth below the one it stands at; the EXITs still looking are kept,
// for each kind, in the order of their depths, the deepest on top.
void ExitTargets::find(const Program& program) {
  struct Looking {
    const Stmt* exit;
    int depth;
  };
  std::array<std::vector<Looking>, kExitKinds> looking;
  std::array<int, kExitKinds> depth{};
  for (const BasicLine& line : program.lines)
    forEachStatementInLineOrder(line.statements, [&](const Stmt& stmt) {
      if (stmt.kind == StmtKind::Exit) {
        closers_[&stmt].fill(nullptr);
        for (size_t kind = 0; kind < kExitKinds; ++kind)
          looking[kind].push_back({&stmt, depth[kind]});
        return;
      }
      for (size_t kind = 0; kind < kExitKinds; ++kind) {
        if (stmt.kind == kLoopWords[kind].opens) {
          ++depth[kind];
        } else if (stmt.kind == kLoopWords[kind].closes) {
          std::vector<Looking>& waiting = looking[kind];
          while (!waiting.empty() && waiting.back().depth == depth[kind]) {
            closers_[waiting.back().exit][kind] = &stmt;
            waiting.pop_back();
          }
          --depth[kind];
        }
      }
    });
}

const Stmt* ExitTargets::closingWord(const Stmt& exit, ExitKind kind) const {
  const auto found = closers_.find(&exit);
  return found == closers_.end() ? nullptr : found->second[static_cast<size_t>(kind)];
}

int32_t ExitTargets::labelBehind(const Stmt& closer, Assembler& assembler) {
  const auto [at, made] = labelsBehind_.try_emplace(&closer, -1);
  if (made) at->second = assembler.newLabel("");
  return at->second;
}

int32_t ExitTargets::takeLabelBehind(const Stmt& stmt) {
  if (labelsBehind_.empty()) return -1;
  const auto found = labelsBehind_.find(&stmt);
  if (found == labelsBehind_.end()) return -1;
  const int32_t label = found->second;
  labelsBehind_.erase(found);
  return label;
}

std::vector<int32_t> ExitTargets::takeLabelsLeft() {
  std::vector<int32_t> labels;
  for (const auto& [closer, label] : labelsBehind_) labels.push_back(label);
  labelsBehind_.clear();
  // Hash order is no order: the labels go into the code in the order they
  // were made, so that a program compiles to the same bytes every time.
  std::sort(labels.begin(), labels.end());
  return labels;
}

}  // namespace kvl
