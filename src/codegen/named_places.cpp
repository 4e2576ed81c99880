// NamedPlaces: the kind each PROC and # name has when the program runs,
// the warnings at its declarations and the check of its uses.

#include "codegen/named_places.h"

namespace kvl {

namespace {

using Kind = NamedPlaces::Kind;

Kind kindOf(const Stmt& declaration) {
  return declaration.kind == StmtKind::Proc ? Kind::Proc : Kind::Label;
}

// The name as its declaration writes it: "PROC P" or "#P".
std::string declared(Kind kind, const std::string& name) {
  return (kind == Kind::Proc ? "PROC " : "#") + name;
}

}  // namespace

void NamedPlaces::find(const Program& program) {
  for (const BasicLine& line : program.lines)
    forEachStatementInLineOrder(line.statements, [&](const Stmt& stmt) {
      if (stmt.kind != StmtKind::Proc && stmt.kind != StmtKind::Label) return;
      const auto [at, isNew] = places_.try_emplace(stmt.name, Place{kindOf(stmt), &stmt});
      Place& place = at->second;
      if (isNew || place.kind == kindOf(stmt)) return;
      place = {kindOf(stmt), &stmt, true};
    });
}

bool NamedPlaces::declare(const Stmt& declaration, Diagnostics& diagnostics) {
  const Kind kind = kindOf(declaration);
  const auto [at, isNew] = kindSoFar_.try_emplace(declaration.name, kind);
  const std::string& name = declaration.name;
  if (!isNew && at->second == kind) {
    diagnostics.warning(46, declaration.pos,
                        declared(kind, name) +
                            " is declared twice in this program; the first one counts");
  } else if (!isNew) {
    const char* lost = kind == Kind::Proc ? ": GO# " : ": EXEC ";
    const char* looksFor = kind == Kind::Proc ? " finds no label" : " finds no PROC";
    diagnostics.warning(46, declaration.pos,
                        declared(kind, name) + " takes the name from " +
                            declared(at->second, name) + " before it, as in the interpreter" +
                            lost + name + looksFor);
    at->second = kind;
  }
  const auto place = places_.find(name);
  return place != places_.end() && place->second.declaration == &declaration;
}

bool NamedPlaces::finds(const std::string& name, Kind kind) const {
  const auto place = places_.find(name);
  return place != places_.end() && place->second.kind == kind;
}

std::string NamedPlaces::whyNotFound(const std::string& name, Kind kind) const {
  const auto found = places_.find(name);
  if (found == places_.end()) return "there is no PROC or #" + name + " in this program";
  const Place& place = found->second;
  if (place.bothKinds)
    return "there is no " + declared(kind, name) + " when the program runs (the " +
           declared(place.kind, name) + " after it takes the name)";
  return "there is no " + declared(kind, name) + " in this program (" +
         (place.kind == Kind::Proc ? name + " is a PROC" : "#" + name + " is a label") + ")";
}

void NamedPlaces::refer(const std::string& name, Kind kind, const SourcePos& pos) {
  uses_.try_emplace({name, kind}, pos);
}

void NamedPlaces::reportUsesNotFound(Diagnostics& diagnostics) const {
  for (const auto& [use, pos] : uses_)
    if (!finds(use.first, use.second))
      diagnostics.quirkError(28, pos, whyNotFound(use.first, use.second));
}

}  // namespace kvl
