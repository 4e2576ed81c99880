#pragma once
// What the DIM and COM statements of a program give: for one item, the
// sizes written as constants and whether it can succeed at all; for one
// variable, how many of the items that can succeed name it and the constant
// sizes of the last. The parser's check of a second DIM and the code
// generator's check of constant subscripts both read these, so that the
// rules (which sizes count, which DIM dimensions nothing) are written once.

#include <cstdint>
#include <optional>
#include <vector>

#include "basic/variables.h"

namespace kvl {

struct DimItem;
struct Program;

// What one DIM or COM item gives when it runs.
struct DimItemFacts {
  // Each size written as a number constant with a whole value 0..65535;
  // none for a size worked out while the program runs, one out of that
  // range, and a second size not written.
  std::optional<std::uint16_t> size1;
  std::optional<std::uint16_t> size2;
  // False for an item that fails whenever it runs: a size written below 0
  // (error 3) or a string of no characters (error 9). It dimensions nothing.
  bool canSucceed = true;
};

// The facts of an item that dimensions a variable of the given kind.
DimItemFacts dimItemFacts(const DimItem& item, VariableKind kind);

// What the DIM and COM items of the program give one variable.
struct DimRecord {
  int count = 0;  // the items naming it that can succeed
  std::optional<std::uint16_t> size1;  // the constant sizes of the last of them
  std::optional<std::uint16_t> size2;

  // The item counted in, when it can succeed; one that cannot changes nothing.
  void add(const DimItemFacts& item);
  // Dimensioned by exactly one item, whose constant sizes then bound every
  // constant subscript.
  bool dimensionedOnce() const { return count == 1; }
};

// One record per variable of the program (indexed as Program::variables),
// over the DIM and COM items of its lines in order, those in the bodies of
// IF ... THEN included: what runs when the program runs, so a line that a
// later one of its number replaced gives nothing.
std::vector<DimRecord> collectDimRecords(const Program& program);

}  // namespace kvl
