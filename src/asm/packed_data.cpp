/*
 * Wraps raw bytes in a length-prefixed container and takes them out again, compressing only where
 * that saves space. Packing proves its own stream by a round trip, while unpacking checks the
 * header before it touches the data. Both return an empty optional on failure and write `error`
 * only then.
 */
#include "asm/packed_data.h"

#include "asm/zx02.h"

namespace kvl {

namespace {

// to_string widens the uint8_t values to int, so they appear as numbers, not characters.
std::string unknownFormat(uint8_t format, uint8_t width) {
  return "not packed data this compiler reads (format " + std::to_string(format) + ", width " +
         std::to_string(width) + "): stored and ZX02 without a width are";
}

}  // namespace

std::optional<std::vector<uint8_t>> packData(const std::vector<uint8_t>& bytes, std::string& error) {
  if (bytes.empty()) {
    error = "there is nothing to pack";
    return std::nullopt;
  }
  // The header holds the length in two bytes: 65536 would be written as 0.
  if (bytes.size() > kPackedMaxBytes) {
    error = std::to_string(bytes.size()) + " bytes: packed data is 65535 bytes at most";
    return std::nullopt;
  }
  const std::vector<uint8_t> stream = zx02Compress(bytes);
  // The stream is only written once it is known to give the bytes back.
  const std::optional<std::vector<uint8_t>> back =
      zx02Decompress(stream.data(), stream.size(), bytes.size());
  if (!back || *back != bytes) {
    error = "the ZX02 stream does not unpack to the input (an error in Korvale)";
    return std::nullopt;
  }
  const bool packed = stream.size() < bytes.size();
  const std::vector<uint8_t>& data = packed ? stream : bytes;
  // The length goes low byte first: 300 bytes (0x012C) give 0x2C, 0x01.
  std::vector<uint8_t> out = {packed ? kPackedZx02 : kPackedStored, 0,
                              static_cast<uint8_t>(bytes.size() & 0xFF),
                              static_cast<uint8_t>(bytes.size() >> 8)};
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::optional<std::vector<uint8_t>> unpackData(const std::vector<uint8_t>& container,
                                               std::string& error) {
  // Must come before the reads of bytes 0 to 3 and the unsigned subtraction below, which would
  // wrap for a shorter container.
  if (container.size() < kPackedHeaderBytes) {
    error = "too short to be packed data: the header alone is 4 bytes";
    return std::nullopt;
  }
  const uint8_t format = container[0];
  const uint8_t width = container[1];
  const size_t length = container[2] | (size_t{container[3]} << 8);
  // XUNPACK stops with a value error on any width, stored data included.
  if ((format != kPackedStored && format != kPackedZx02) || width != 0) {
    error = unknownFormat(format, width);
    return std::nullopt;
  }
  const size_t available = container.size() - kPackedHeaderBytes;
  if (format == kPackedStored) {
    // Only missing bytes are an error: with length 8 and 10 bytes available, the last 2 are
    // ignored.
    if (available < length) {
      error = "stored data ends before the " + std::to_string(length) + " bytes its header says";
      return std::nullopt;
    }
    return std::vector<uint8_t>(container.begin() + kPackedHeaderBytes,
                                container.begin() + kPackedHeaderBytes + length);
  }
  std::optional<std::vector<uint8_t>> bytes =
      zx02Decompress(container.data() + kPackedHeaderBytes, available, length);
  if (!bytes || bytes->size() != length) {
    error = "the ZX02 stream is damaged";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace kvl
