#pragma once
// The whole-number runtime of --int: 6502 routines that compute with 32-bit
// two's-complement numbers (IA in FR0..FR0+3, IB in FR1..FR1+3), written as
// assembler text each time a program is compiled with --int and assembled
// right after the runtime text as "runtime_int.asm".

#include <string>

namespace kvl {

// The whole text, ASCII with LF line ends; the same for every program.
std::string buildIntRuntime();

}  // namespace kvl
