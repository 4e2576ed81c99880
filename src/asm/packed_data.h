#pragma once
// The packed-data container of --pack and the runtime's XUNPACK: a 4-byte
// header (format, width, unpacked length, little-endian) and then the bytes
// as they are (format 0) or their ZX02 stream (format 2).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvl {

inline constexpr uint8_t kPackedStored = 0;
inline constexpr uint8_t kPackedZx02 = 2;
inline constexpr size_t kPackedHeaderBytes = 4;
inline constexpr size_t kPackedMaxBytes = 65535;

// The container of 1 to 65535 bytes: ZX02 when its stream is shorter than the
// bytes, else the bytes stored. The stream is unpacked again at once and must
// give the bytes back. None, with the reason in `error`, otherwise.
std::optional<std::vector<uint8_t>> packData(const std::vector<uint8_t>& bytes, std::string& error);

// The bytes of a container, or none with the reason in `error`. Only what
// XUNPACK unpacks the same way is taken: stored or ZX02 data without a width,
// and a ZX02 stream that gives exactly the stated length.
std::optional<std::vector<uint8_t>> unpackData(const std::vector<uint8_t>& container,
                                               std::string& error);

}  // namespace kvl
