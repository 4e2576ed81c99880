#pragma once
// Folding whole-number constant expressions, as 64-bit signed numbers: the
// stack-write check of every statement and the --int code use it.

#include <cstdint>
#include <optional>

#include "basic/parse_tree.h"

namespace kvl {

// The value of an expression made of whole number constants, signs and
// + - * /, or none. Sums, differences and products stay within 2^40; a
// quotient is truncated toward nought.
std::optional<int64_t> foldWholeConstant(const Expr& expr);

}  // namespace kvl
