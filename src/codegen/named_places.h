#pragma once
// The names of Turbo-BASIC XL's PROCs and # labels. The interpreter keeps
// the two kinds apart: EXEC finds only a PROC, GO#, TRAP # and RESTORE #
// only a label. A name declared by both is of one kind when the program
// runs: walking the program in order, a declaration of the other kind than
// the one the name has takes it over, and one of the same kind is passed
// over (the first of them counts). NamedPlaces works that out once, before
// the code is made; the warnings at the declarations that do not count and
// the check at the end of every use that found no place of its kind are
// read from that result.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "basic/parse_tree.h"
#include "support/diagnostics.h"

namespace kvl {

class NamedPlaces {
 public:
  enum class Kind : uint8_t { Proc, Label };

  // What every name stands for when the program runs.
  void find(const Program& program);

  // A PROC or # label met in the text's order: true when the name stands
  // there, so that its proc_ label is defined there; warning 46 at one that
  // does not count, saying which one does.
  bool declare(const Stmt& declaration, Diagnostics& diagnostics) const;

  // Whether a use of the kind finds the name's place: EXEC and ON ... EXEC
  // look for a PROC, GO#, ON ... GO#, TRAP # and RESTORE # for a label.
  bool finds(const std::string& name, Kind kind) const;
  // The declaration the name stands for; null for a name nothing declares.
  const Stmt* declarationOf(const std::string& name) const;
  // Why a use of the kind finds no place of that name.
  std::string whyNotFound(const std::string& name, Kind kind) const;

  // Notes a use; the first use of a name and kind is where an error points.
  void refer(const std::string& name, Kind kind, const SourcePos& pos);
  // Error 28 for each use that finds no place, once for each name and kind,
  // in the byte order of the names: one that --quirks takes (such uses are
  // not noted then).
  void reportUsesNotFound(Diagnostics& diagnostics) const;

 private:
  // What a name stands for: the declaration that counts.
  struct Place {
    Kind kind = Kind::Proc;
    const Stmt* declaration = nullptr;
    uint32_t line = 0;       // the line it stands in
    int declarations = 1;    // of the name, of both kinds
    bool bothKinds = false;  // declared as a PROC and as a label
  };
  static std::string passedOver(const Stmt& declaration, const Place& place);

  std::map<std::string, Place> places_;
  std::map<std::pair<std::string, Kind>, SourcePos> uses_;
};

}  // namespace kvl
