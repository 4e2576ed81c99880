#pragma once
// A second ZX02 for the tests, written from the stream's description and
// not from the compiler's code: the exhaustive parse that visits every
// offset at every position (the one whose stream lengths the packer must
// not exceed), a plain bit-by-bit encoder of a parse, and a decoder.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "helpers/test_data.h"


namespace kvl::test {

// One block of a parse: the position of its last byte, and for a match how
// far back it copies from (0: literals).
struct Block {
  int32_t index = 0;
  int32_t offset = 0;
};

// The exhaustive parse: per offset the last match and the last literal run
// that may go on with it, with reference-counted nodes. Slow: every offset
// at every position.
std::vector<Block> referenceParse(const std::vector<uint8_t>& data, int offsetLimit = 32640);

// The stream of a parse, bit by bit.
std::vector<uint8_t> referenceEncode(const std::vector<uint8_t>& data,
                                     const std::vector<Block>& blocks);

// The stream's bytes back, or none with the reason in `error` for a stream
// that ends early, has a code of more than 8 data bits, or copies from
// before the output.
std::optional<std::vector<uint8_t>> referenceDecode(const std::vector<uint8_t>& stream,
                                                    std::string& error);

}  // namespace kvl::test
