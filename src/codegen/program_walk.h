#pragma once
// Walks over the expressions of the parse tree for the analyses that run
// before any code is made (the statements that can run, those in the body
// of IF ... THEN included, are walked by forEachLiveStatement of the parse
// tree).

#include <functional>
#include <vector>

#include "basic/parse_tree.h"

namespace kvl {

// Calls `visit` for every expression a statement holds (its own lists and
// those of the statements of its IF body), each from its top.
void forEachExpression(const Stmt& stmt, const std::function<void(const Expr&)>& visit);

// Calls `visit` for the node and every node below it: the node first, then
// its arguments, its left and its right operand.
void forEachNode(const Expr& expr, const std::function<void(const Expr&)>& visit);

}  // namespace kvl
