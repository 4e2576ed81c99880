// The walk that gathers ProgramFacts. Each fact is noted under the same
// conditions under which the statement's or the expression's code depends
// on it, so that the facts say what the code generated from the program
// needs.

#include "codegen/program_facts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "basic/atari_float.h"
#include "basic/line_targets.h"
#include "codegen/expression_predicates.h"
#include "codegen/program_walk.h"

namespace kvl {

namespace {

bool anyEmbedInBank(const std::vector<EmbedSpec>& embed) {
  return std::any_of(embed.begin(), embed.end(),
                     [](const EmbedSpec& e) { return e.bank.has_value() && *e.bank > 0; });
}

class FactGatherer {
 public:
  FactGatherer(const Program& program, const Options& options)
      : program_(program), options_(options), turbo_(options.dialect.value == Dialect::TurboBasic) {}

  ProgramFacts gather() {
    for (const BasicLine& line : program_.lines) {
      forEachLiveStatement(line.statements, [&](const Stmt& s) { statement(s); });
      for (const auto& stmt : line.statements)
        if (stmt) forEachExpression(*stmt, [&](const Expr& top) { forEachNode(top, expression); });
    }
    if (program_.readsStatementPointer) facts_.everyLine = true;
    facts_.loopsOnGosubStack = turbo_ && hasLoops_;
    const bool codeOnlyEmbedInBank = options_.codeOnly && anyEmbedInBank(options_.embed);
    if (codeOnlyEmbedInBank) facts_.usesBanks = true;
    facts_.callsXmInit =
        program_.usesXmemWords || options_.textInBanks > 0 || codeOnlyEmbedInBank;
    return facts_;
  }

 private:
  void statement(const Stmt& s);
  void lineTarget(const LineTarget& target);
  void xmem(const Stmt& s);
  void pmGraphics(const Stmt& s);
  // Whether the program has a line of that number (its lines are sorted).
  bool hasLine(std::uint32_t number) const {
    return std::ranges::binary_search(program_.lines, number, {}, &BasicLine::number);
  }
  // A bank operand that is not the constant 0 reaches the banks.
  void bank(const Expr* e) {
    if (e && !isConstantZero(*e)) facts_.usesBanks = true;
  }

  const Program& program_;
  const Options& options_;
  const bool turbo_;
  ProgramFacts facts_;
  bool hasLoops_ = false;   // REPEAT, WHILE or DO
  std::function<void(const Expr&)> expression = [this](const Expr& e) {
    if (e.kind != ExprKind::Function) return;
    switch (e.keyword) {
      case KeywordCode::Xbanks: facts_.usesBanks = true; return;
      case KeywordCode::Xpeek:
      case KeywordCode::Xdpeek:
        if (e.args.size() == 2 && argumentAt(e, 0) && argumentAt(e, 1)) bank(argumentAt(e, 0));
        return;
      case KeywordCode::XgetS:
        if (e.args.size() == 3 && argumentAt(e, 0) && argumentAt(e, 1) && argumentAt(e, 2))
          bank(argumentAt(e, 0));
        return;
      default: return;
    }
  };
};

void FactGatherer::statement(const Stmt& s) {
  forEachLineTarget(s, [&](const LineTarget& target) { lineTarget(target); });
  switch (s.kind) {
    case StmtKind::StarF: facts_.hasStarF = true; return;
    case StmtKind::Trace: facts_.everyLine = true; return;
    case StmtKind::Repeat:
    case StmtKind::While:
    case StmtKind::Do: hasLoops_ = true; return;
    case StmtKind::Poke:
    case StmtKind::Dpoke:
      if ((s.kind == StmtKind::Poke || options_.intMode) && s.address && s.value &&
          isNumberConstant(*s.address) && atariFloatToWord(s.address->value) == 106)
        facts_.movesMemTop = true;
      return;
    case StmtKind::Pmgraphics: pmGraphics(s); return;
    default: xmem(s); return;
  }
}

// A jump to a line worked out as the program runs goes through the line
// table; a TRAP may be set to a line the program does not have. RESTORE
// jumps nowhere.
void FactGatherer::lineTarget(const LineTarget& target) {
  if (!target.jumps()) return;
  if (target.workedOut) facts_.computedJumps = true;
  if (target.use == LineUse::Trap && (target.workedOut || !hasLine(*target.line)))
    facts_.trapToNoLine = true;
}

void FactGatherer::xmem(const Stmt& s) {
  const size_t count = s.values.size();
  // A statement of `exact` values whose bank operands are all there.
  auto banked = [&](size_t exact, std::initializer_list<size_t> banks) {
    if (count != exact) return;
    for (size_t b : banks)
      if (!valueAt(s, b)) return;
    for (size_t b : banks) bank(valueAt(s, b));
  };
  switch (s.kind) {
    case StmtKind::Xpoke:
    case StmtKind::Xdpoke: banked(3, {0}); return;
    case StmtKind::Xmove: banked(5, {0, 2}); return;
    case StmtKind::Xfill: banked(4, {0}); return;
    case StmtKind::Xunpack: banked(4, {0, 2}); return;
    case StmtKind::Xput:
      if (count == 2 && valueAt(s, 0) && s.value) bank(valueAt(s, 0));
      return;
    case StmtKind::Xbank:
    case StmtKind::Xantic:
      if (count != 1 || !valueAt(s, 0)) return;
      facts_.usesBanks = true;
      facts_.usesXbankOrXantic = true;
      return;
    case StmtKind::Xbget:
    case StmtKind::Xbput:
    case StmtKind::Xprint:
      if (count >= 3 && valueAt(s, 0)) bank(valueAt(s, 0));
      return;
    default: return;
  }
}

void FactGatherer::pmGraphics(const Stmt& s) {
  if (s.values.size() != 1 || !valueAt(s, 0)) return;
  const Expr& mode = *valueAt(s, 0);
  bool small = false;
  bool singleOrOff = false;
  if (isNumberConstant(mode)) {
    const std::optional<uint16_t> v = atariFloatToWord(mode.value);
    small = v && (*v == 0 || *v == 2);
    singleOrOff = v && *v != 2;  // 3 and more count as off
  }
  if (!small) facts_.pmBlockLarge = true;
  if (!singleOrOff) facts_.pmDoubleLine = true;
}

}  // namespace

ProgramFacts gatherProgramFacts(const Program& program, const Options& options) {
  return FactGatherer(program, options).gather();
}

}  // namespace kvl
