// --int: programs computed in 32-bit whole numbers.

#include "codegen/code_generator.h"

namespace kvl {

void CodeGenerator::collectFloatVariables() {}

bool CodeGenerator::generateIntStatement(const Stmt&) { return false; }

}  // namespace kvl
