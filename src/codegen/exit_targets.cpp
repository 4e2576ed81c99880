// ExitTargets: the closing word of each kind that every EXIT looks ahead
// for, and the WEND of each WHILE, found in one walk over the program's
// statements in order.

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

std::optional<StmtKind> closingWordOf(StmtKind opens) {
  for (const LoopWords& words : kLoopWords)
    if (words.opens == opens) return words.closes;
  return std::nullopt;
}

// The depth of a kind's loops counts its opening words less its closing
// words met so far. An EXIT looks for the first closing word that brings
// the depth below the one it stands at, a WHILE for the first WEND that
// brings it below its own; those still looking are kept, for each kind, in
// the order of their depths, the deepest on top.
void ExitTargets::find(const Program& program) {
  struct Looking {
    const Stmt* from;
    int depth;
  };
  std::array<std::vector<Looking>, kExitKinds> looking;
  std::array<int, kExitKinds> depth{};
  constexpr size_t kWhile = static_cast<size_t>(ExitKind::While);
  // The interpreter's search goes through the text: the tail after THEN
  // <line>, which never runs of itself, too.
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
            closers_[waiting.back().from][kind] = &stmt;
            waiting.pop_back();
          }
          --depth[kind];
        }
      }
      if (stmt.kind == StmtKind::While) {
        closers_[&stmt].fill(nullptr);
        looking[kWhile].push_back({&stmt, depth[kWhile]});
      }
    });
}

const Stmt* ExitTargets::closingWord(const Stmt& exit, ExitKind kind) const {
  const auto found = closers_.find(&exit);
  return found == closers_.end() ? nullptr : found->second[static_cast<size_t>(kind)];
}

const Stmt* ExitTargets::wendOf(const Stmt& whileStmt) const {
  return closingWord(whileStmt, ExitKind::While);
}

int32_t ExitTargets::labelBehind(const Stmt& closer, Assembler& assembler) {
  return labelAt(labelsBehind_, closer, assembler);
}

int32_t ExitTargets::takeLabelBehind(const Stmt& stmt) { return takeLabelAt(labelsBehind_, stmt); }

std::vector<int32_t> ExitTargets::takeLabelsLeft() { return takeAll(labelsBehind_); }

int32_t ExitTargets::leaveLabelAt(const Stmt& wend, Assembler& assembler) {
  return labelAt(leaveLabels_, wend, assembler);
}

int32_t ExitTargets::takeLeaveLabelAt(const Stmt& wend) { return takeLabelAt(leaveLabels_, wend); }

std::vector<int32_t> ExitTargets::takeLeaveLabelsLeft() { return takeAll(leaveLabels_); }

int32_t ExitTargets::labelAt(Labels& labels, const Stmt& stmt, Assembler& assembler) {
  const auto [at, made] = labels.try_emplace(&stmt, -1);
  if (made) at->second = assembler.newLabel("");
  return at->second;
}

int32_t ExitTargets::takeLabelAt(Labels& labels, const Stmt& stmt) {
  if (labels.empty()) return -1;
  const auto found = labels.find(&stmt);
  if (found == labels.end()) return -1;
  const int32_t label = found->second;
  labels.erase(found);
  return label;
}

std::vector<int32_t> ExitTargets::takeAll(Labels& labels) {
  std::vector<int32_t> taken;
  for (const auto& [stmt, label] : labels) taken.push_back(label);
  labels.clear();
  // Hash order is no order: the labels go into the code in the order they
  // were made, so that a program compiles to the same bytes every time.
  std::sort(taken.begin(), taken.end());
  return taken;
}

}  // namespace kvl
