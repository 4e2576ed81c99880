#pragma once
// The four texts that describe an assembled program: the listing (--listing),
// the symbol map sorted by address (--map), the label table the atari800 and
// Altirra monitors read (--lab), and the whole program as MADS source
// (--mads). They are members of Assembler (assembler.h):
//   Assembler::expressionText, Assembler::operandText, Assembler::listing,
//   Assembler::symbolList, Assembler::labelTable, Assembler::madsSource.
// Each reads the items and labels as the last assembly left them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "asm/assembler.h"

namespace kvl {

// Appends one listing line to `out`: the address as four hex digits and two
// blanks, `count` bytes of `bytes` from `first` as two hex digits and a blank
// each, padded with blanks to 16 characters, then `text`; trailing blanks
// are removed and a line feed ends it.
void listingLine(std::string& out, uint32_t address, const ItemBytes& bytes,
                 size_t first, size_t count, std::string_view text);

}  // namespace kvl
