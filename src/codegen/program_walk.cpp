// The walks of program_walk.h.

#include "codegen/program_walk.h"

namespace kvl {

// Both walks hand a visitor parse-tree expressions and pass over null slots. The first gives just
// the top of each expression, so a caller that needs operands too runs the second from there, as
// FactGatherer does.
void forEachExpression(const Stmt& stmt, const std::function<void(const Expr&)>& visit) {
  auto one = [&](const ExprPtr& e) {
    if (e) visit(*e);
  };
  for (const PrintItem& item : stmt.printItems) {
    one(item.expr);
    one(item.channel);
  }
  for (const DimItem& item : stmt.dimItems) {
    one(item.size1);
    one(item.size2);
  }
  for (const auto& e : stmt.variables) one(e);
  for (const auto& e : stmt.onTargets) one(e);
  for (const auto& e : stmt.values) one(e);
  // An expression field added to Stmt has to be listed here too, or the analyses miss what it
  // holds.
  one(stmt.channel);
  one(stmt.target);
  one(stmt.value);
  one(stmt.prompt);
  one(stmt.jumpTarget);
  one(stmt.condition);
  one(stmt.address);
  one(stmt.forStart);
  one(stmt.forLimit);
  one(stmt.forStep);
  for (const auto& inner : stmt.body)
    if (inner) forEachExpression(*inner, visit);
}

void forEachNode(const Expr& expr, const std::function<void(const Expr&)>& visit) {
  visit(expr);
  for (const auto& arg : expr.args)
    if (arg) forEachNode(*arg, visit);
  if (expr.left) forEachNode(*expr.left, visit);
  if (expr.right) forEachNode(*expr.right, visit);
}

}  // namespace kvl
