#pragma once
// ZX02: the LZ77-style stream that --pack writes and the runtime's XUNPACK
// reads. Literal runs, matches with the last offset and matches with a new
// offset, their lengths and offsets in interlaced Elias-gamma codes of at
// most 8 data bits (the runtime's unpacker keeps every code in one register).
//
// The compressor looks for the cheapest parse in bits (zx02_parse.cpp); the
// decompressor checks every code, every byte and every copy against the
// input and the output it is allowed to make.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kvl {

// The largest offset the stream can name: a high part of 255 and a low byte
// of 127.
inline constexpr int kZx02MaxOffset = 32640;
// The longest literal run and the longest match one code can give.
inline constexpr int kZx02MaxLength = 256;

// One block of a parse: the input position of its last byte and, for a
// match, how far back it copies from (0: the bytes themselves follow).
struct Zx02Block {
  int32_t index = 0;
  int32_t offset = 0;
};

// The cheapest parse of the input that the stream can express, in input
// order. Offsets are kept to `offsetLimit` (cut to kZx02MaxOffset). One input
// byte gives one literal block; no input, no blocks.
std::vector<Zx02Block> zx02Optimize(const std::vector<uint8_t>& data,
                                    int offsetLimit = kZx02MaxOffset);

// The stream of a parse of `data` (as zx02Optimize gives it), end marker
// included.
std::vector<uint8_t> zx02Write(const std::vector<uint8_t>& data,
                               const std::vector<Zx02Block>& blocks);

// The ZX02 stream of the bytes; no bytes give no stream at all.
std::vector<uint8_t> zx02Compress(const std::vector<uint8_t>& data);

// Unpacks a stream into at most `outputLimit` bytes. None when the stream ends
// before its end marker, holds a code above 256 (which the runtime's
// unpacker would read as another value), would pass the limit, or copies
// from before the start of the output. Bytes after the end marker are
// ignored.
std::optional<std::vector<uint8_t>> zx02Decompress(const uint8_t* stream, size_t size,
                                                   size_t outputLimit);

}  // namespace kvl
