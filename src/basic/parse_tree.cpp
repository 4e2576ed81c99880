#include "basic/parse_tree.h"

namespace kvl {

std::unique_ptr<Expr> makeExpr() { return std::make_unique<Expr>(); }

std::unique_ptr<Stmt> makeStmt() { return std::make_unique<Stmt>(); }

}  // namespace kvl
