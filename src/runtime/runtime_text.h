#pragma once
// The runtime of every compiled BASIC program: 6502 assembler source held in
// the compiler itself, assembled in front of the program's own byte code.
// Its sections are the files of src/runtime/text, joined in the order of
// their names when the compiler is built.

#include <string_view>

namespace kvl {

// The whole runtime text, ASCII with LF line ends ("runtime.asm").
std::string_view runtimeText();

}  // namespace kvl
