#pragma once
// The three families the code generator sorts the kinds of statement into,
// told in one place: the dispatch of the statements' code goes by them, and
// the sealed-loop rule takes the statements on values and devices as ones
// that neither jump nor touch the stack of loops and GOSUBs.

#include <cstdint>

#include "basic/parse_tree.h"

namespace kvl {

enum class StatementFamily : std::uint8_t {
  // Changes where the program goes on: jumps, blocks, loops, procedures,
  // TRAP, RUN and the ends; also any kind not listed as one of the others.
  Flow,
  // Channels, memory, the disk, the screen, sound, extended memory,
  // player/missile graphics, and the editor's commands (which end the
  // program or say that they are not there).
  Device,
  // Values, DATA, the switches (DEG, TRACE, *F, *B) and the line the
  // interpreter keeps as an error.
  Value,
};

StatementFamily familyOf(StmtKind kind);

}  // namespace kvl
