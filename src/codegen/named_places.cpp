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

// The word that looks for a place of the kind, with the name: "EXEC P" or
// "GO# P".
std::string lookingFor(Kind kind, const std::string& name) {
  return (kind == Kind::Proc ? "EXEC " : "GO# ") + name;
}

const char* kindWord(Kind kind) { return kind == Kind::Proc ? "PROC" : "label"; }

}  // namespace

void NamedPlaces::find(const Program& program) {
  for (const BasicLine& line : program.lines)
    forEachLiveStatement(line.statements, [&](const Stmt& stmt) {
      if (stmt.kind != StmtKind::Proc && stmt.kind != StmtKind::Label) return;
      const auto [at, isNew] =
          places_.try_emplace(stmt.name, Place{kindOf(stmt), &stmt, line.number});
      Place& place = at->second;
      if (isNew) return;
      ++place.declarations;
      if (place.kind == kindOf(stmt)) return;
      place.kind = kindOf(stmt);
      place.declaration = &stmt;
      place.line = line.number;
      place.bothKinds = true;
    });
}

bool NamedPlaces::declare(const Stmt& declaration, Diagnostics& diagnostics) const {
  const Place& place = places_.at(declaration.name);
  if (place.declaration == &declaration) return true;
  diagnostics.warning(46, declaration.pos, passedOver(declaration, place));
  return false;
}

// Warning 46's text at a declaration that does not count. Of a name of one
// kind the first counts; of one of both kinds, what each kind's word finds.
std::string NamedPlaces::passedOver(const Stmt& declaration, const Place& place) {
  const std::string& name = declaration.name;
  const Kind kind = kindOf(declaration);
  if (!place.bothKinds) {
    const std::string times =
        place.declarations == 2 ? "twice" : std::to_string(place.declarations) + " times";
    return declared(kind, name) + " is declared " + times +
           " in this program; the first one counts";
  }
  std::string text = declared(kind, name) + " is passed over: " + lookingFor(place.kind, name) +
                     " finds line " + std::to_string(place.line) + "'s " + kindWord(place.kind);
  if (kind != place.kind) text += " and " + lookingFor(kind, name) + " finds no " + kindWord(kind);
  return text + ", as in the interpreter";
}

bool NamedPlaces::finds(const std::string& name, Kind kind) const {
  const auto place = places_.find(name);
  return place != places_.end() && place->second.kind == kind;
}

const Stmt* NamedPlaces::declarationOf(const std::string& name) const {
  const auto place = places_.find(name);
  return place != places_.end() ? place->second.declaration : nullptr;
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
