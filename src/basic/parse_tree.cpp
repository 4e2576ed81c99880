/*
 * Hands out a line's tree nodes and takes dropped expressions back for reuse.
 */
#include "basic/parse_tree.h"

namespace kvl {

ExprPtr makeExpr(NodePools& nodes) { return ExprPtr(nodes.exprs.make()); }

void giveBack(NodePools& pools, ExprPtr tree) {
  if (!tree) return;
  // Children go first: resetting the parent node clears its pointers to them.
  giveBack(pools, std::move(tree->left));
  giveBack(pools, std::move(tree->right));
  for (ExprPtr& arg : tree->args) giveBack(pools, std::move(arg));
  pools.exprs.giveBack(tree.release());
}

StmtPtr makeStmt(NodePools& nodes) { return StmtPtr(nodes.stmts.make()); }

}  // namespace kvl
