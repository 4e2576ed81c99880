// The passes over the item list that run before the layout at -O1 and -O2.
// For now they change nothing: every runtime block is kept.

#include "asm/assembler.h"

namespace kvl {

int Assembler::peephole() { return 0; }

uint32_t Assembler::leaveOutUnreachable(size_t) { return 0; }

}  // namespace kvl
