#include "basic/parse_tree.h"

namespace kvl {

ExprPtr makeExpr(NodePools& nodes) { return ExprPtr(nodes.exprs.make()); }

StmtPtr makeStmt(NodePools& nodes) { return StmtPtr(nodes.stmts.make()); }

}  // namespace kvl
