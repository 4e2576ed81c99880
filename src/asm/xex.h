#pragma once
// Atari load files (XEX): a $FFFF header followed by segments, each giving the
// first and last address it fills and then its bytes. Segments are cut from an
// assembled memory image, written as XEX bytes and read back; wrapForDosvec
// adds a small start-up stub for a DOS that does not jump to the run address.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvl {

struct MemoryImage;

// One piece of memory that the file loads, in address order.
struct Segment {
  uint16_t address = 0;
  std::vector<uint8_t> bytes;
  bool plain = false;  // the scrambler must leave these bytes as they are
};

// The addresses the loader calls: RUNAD after the whole file, INITAD right
// after the segment that sets it.
struct XexStart {
  uint16_t runAddress = 0;
  bool hasRun = false;
  uint16_t initAddress = 0;
  bool hasInit = false;
};

// One segment per maximal run of used addresses, in ascending order.
std::vector<Segment> collectSegments(const MemoryImage& image);

// The segments (empty ones skipped), then an INITAD and a RUNAD segment when
// set; the header is written once, before the first thing written, and an
// empty list without addresses gives no bytes at all.
std::vector<uint8_t> buildXex(const std::vector<Segment>& segments, const XexStart& start);

// The segments of a file in file order; none on a fault, with `error` set to
// "missing $FFFF header", "truncated segment header", "invalid segment end
// address" or "truncated segment data". `error` is untouched on success.
std::optional<std::vector<Segment>> parseXex(const std::vector<uint8_t>& xex, std::string& error);

// Replaces the RUNAD segment by a stub, called through INITAD, that makes
// DOSVEC point at code which restores DOSVEC and starts the program with the
// DOS entry as its return address. Returns a copy of the input when the file
// is not a valid XEX, has no two-byte RUNAD segment, when the stub would end
// above $BFFF, or when no program segment leaves room for it above $0000.
std::vector<uint8_t> wrapForDosvec(const std::vector<uint8_t>& xex);

}  // namespace kvl
