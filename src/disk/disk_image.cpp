// ATR images: reading and writing the file, recognising the file system on
// it, and the Atari path and file-name forms every file system shares.

#include "disk/disk_image.h"

#include <algorithm>
#include <ctime>

#include "disk/file_systems.h"
#include "support/text.h"

namespace kvl::output {

namespace {

constexpr std::size_t kHeaderSize = 16;
constexpr uint32_t kShortBootBytes = 3 * 128;

const char* const kUnknownFileSystem =
    "unknown file system (supported: Atari DOS 2.x, MyDOS, WolfDOS, SpartaDOS, BW-DOS, LiteDOS)";

// The number of sectors in `size` bytes of sector data, and whether the first
// three are short; a trailing part of a sector does not count.
uint32_t sectorsIn(std::size_t size, uint16_t sectorSize, bool& shortBoot) {
  std::size_t count;
  if (sectorSize == 128) {
    shortBoot = true;
    count = size / 128;
  } else if (size >= kShortBootBytes && size % 256 == 128) {
    shortBoot = true;
    count = (size - kShortBootBytes) / 256 + 3;
  } else {
    shortBoot = false;
    count = size / 256;
  }
  return static_cast<uint32_t>(std::min<std::size_t>(count, kMaxSectorCount));
}

// The signs of a SpartaDOS boot sector: its version byte, its sector-size
// code, its sector count, a bitmap, and the root directory's map and the
// first bitmap sector on the disk. Each lies in bytes of its own, so one
// wrong byte takes away one sign at most.
constexpr int kSpartaSigns = 6;

int spartaSigns(const DiskImage& image) {
  const uint8_t* boot = image.sector(1);
  using detail::word16;
  const uint8_t version = boot[32];
  const uint8_t sizeCode = image.sectorSize == 128 ? 0x80 : 0x00;
  const auto onDisk = [&](uint32_t n) { return n >= 1 && n <= image.sectorCount; };
  return (version == 0x11 || version == 0x20 || version == 0x21) + (boot[31] == sizeCode) +
         (word16(boot + 11) == image.sectorCount) + (boot[15] != 0) + onDisk(word16(boot + 9)) +
         onDisk(word16(boot + 16));
}

bool isSpartaDisk(const DiskImage& image) { return spartaSigns(image) == kSpartaSigns; }

bool isDos2Disk(const DiskImage& image) {
  if (image.sectorCount <= 367) return false;
  const uint32_t code = image.sector(360)[0];
  if (code == 2) return true;
  return code >= 3 && code == detail::myDosVtocCode(image.sectorCount, image.sectorSize);
}

bool isLiteDosDisk(const DiskImage& image) {
  const uint8_t* map = image.sector(360);
  if (map[0] < 0x40 || map[0] > 0x7F) return false;
  for (int i = 5; i <= 9; ++i)
    if (map[i] != 0) return false;
  return detail::word16(map + 1) <= image.sectorCount + 1;
}

bool isNameCharacter(char c, bool lenient) {
  return isLetter(c) || isDigit(c) || (lenient && c == '_');
}

bool isNamePart(std::string_view part, std::size_t longest, bool lenient, bool needsLetterFirst) {
  if (part.size() > longest) return false;
  for (const char c : part)
    if (!isNameCharacter(c, lenient)) return false;
  return !needsLetterFirst || isLetter(part[0]);
}

DiskTimestamp localTime() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  DiskTimestamp stamp;
  if (!local) return stamp;
  stamp.day = static_cast<uint8_t>(local->tm_mday);
  stamp.month = static_cast<uint8_t>(local->tm_mon + 1);
  stamp.year = static_cast<uint8_t>(local->tm_year % 100);
  stamp.hour = static_cast<uint8_t>(local->tm_hour);
  stamp.minute = static_cast<uint8_t>(local->tm_min);
  stamp.second = static_cast<uint8_t>(local->tm_sec > 59 ? 59 : local->tm_sec);
  return stamp;
}

DiskClock gClock = nullptr;

}  // namespace

std::size_t DiskImage::sectorOffset(uint32_t n) const {
  const std::size_t index = n - 1;
  if (sectorSize == 128) return index * 128;
  if (shortBootSectors) return n <= 3 ? index * 128 : (index - 3) * 256 + kShortBootBytes;
  return index * 256;
}

uint32_t DiskImage::sectorLength(uint32_t n) const {
  return sectorSize == 256 && shortBootSectors && n <= 3 ? 128 : sectorSize;
}

std::optional<DiskImage> parseAtrImage(const std::vector<uint8_t>& bytes, std::string& error) {
  if (bytes.size() < kHeaderSize || bytes[0] != 0x96 || bytes[1] != 0x02) {
    error = "not an ATR disk image (missing $96 $02 header)";
    return std::nullopt;
  }
  const uint32_t sectorSize = bytes[4] | (static_cast<uint32_t>(bytes[5]) << 8);
  if (sectorSize != 128 && sectorSize != 256) {
    error = "unsupported ATR sector size " + std::to_string(sectorSize);
    return std::nullopt;
  }
  const std::size_t announced =
      (bytes[2] | (static_cast<std::size_t>(bytes[3]) << 8) | (static_cast<std::size_t>(bytes[6]) << 16)) *
      16;
  const std::size_t held = bytes.size() - kHeaderSize;
  // A file cut short, or one with bytes after its sectors, is not the disk
  // its header describes; guessing at it could write a wrong image back.
  if (held != announced) {
    error = "ATR image size does not match its header (" + std::to_string(announced) +
            " bytes of sectors announced, " + std::to_string(held) + " in the file)";
    return std::nullopt;
  }
  DiskImage image;
  image.sectorSize = static_cast<uint16_t>(sectorSize);
  image.sectorCount = sectorsIn(announced, image.sectorSize, image.shortBootSectors);
  if (image.sectorCount < 3) {
    error = "ATR image has no sectors";
    return std::nullopt;
  }
  image.bytes.assign(bytes.begin() + kHeaderSize, bytes.end());
  return image;
}

std::vector<uint8_t> atrFileBytes(const DiskImage& image) {
  const std::size_t paragraphs = image.bytes.size() / 16;
  std::vector<uint8_t> file(kHeaderSize + image.bytes.size(), 0);
  file[0] = 0x96;
  file[1] = 0x02;
  file[2] = static_cast<uint8_t>(paragraphs);
  file[3] = static_cast<uint8_t>(paragraphs >> 8);
  file[4] = static_cast<uint8_t>(image.sectorSize);
  file[5] = static_cast<uint8_t>(image.sectorSize >> 8);
  file[6] = static_cast<uint8_t>(paragraphs >> 16);
  std::copy(image.bytes.begin(), image.bytes.end(), file.begin() + kHeaderSize);
  return file;
}

std::unique_ptr<DiskFileSystem> openFileSystem(DiskImage& image, std::string& error) {
  if (isSpartaDisk(image)) return detail::makeSpartaFileSystem(image);
  if (isDos2Disk(image)) return detail::makeDos2FileSystem(image);
  if (image.sectorCount >= 361 && isLiteDosDisk(image)) return detail::makeLiteDosFileSystem(image);
  error = kUnknownFileSystem;
  return nullptr;
}

namespace detail {

std::string spartaBootConflict(const DiskImage& image, const std::string& dosOf360) {
  // Five of the six are a SpartaDOS boot sector with one byte gone wrong;
  // the boot code of another DOS would have to hold two of the version
  // byte, the sector-size code and the disk's sector count by chance.
  if (spartaSigns(image) != kSpartaSigns - 1) return {};
  return "the boot sector says SpartaDOS but sector 360 says " + dosOf360 +
         ", so the disk's file system is not known; nothing was written";
}

}  // namespace detail

std::vector<std::string> splitAtariPath(std::string_view path) {
  if (path.size() >= 2 && isLetter(path[0])) {
    if (path[1] == ':')
      path.remove_prefix(2);
    else if (path.size() >= 3 && isDigit(path[1]) && path[2] == ':')
      path.remove_prefix(3);
  }
  std::vector<std::string> names;
  std::string current;
  for (const char c : path) {
    if (c == '/' || c == ':' || c == '>' || c == '\\') {
      if (!current.empty()) names.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) names.push_back(std::move(current));
  return names;
}

std::optional<std::string> toDirectoryName(std::string_view name, bool lenient, std::string& error) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || !isNamePart(base, 8, lenient, !lenient) ||
      !isNamePart(extension, 3, lenient, false)) {
    error = "invalid file name '" + std::string(name) +
            "' (1-8 letters or digits starting with a letter, optional .EXT of up to 3)";
    return std::nullopt;
  }
  std::string stored(11, ' ');
  for (std::size_t i = 0; i < base.size(); ++i) stored[i] = toUpper(base[i]);
  for (std::size_t i = 0; i < extension.size(); ++i) stored[8 + i] = toUpper(extension[i]);
  return stored;
}

std::string fromDirectoryName(const uint8_t* name11) {
  const auto trimmed = [](const uint8_t* from, std::size_t length) {
    while (length > 0 && from[length - 1] == ' ') --length;
    return std::string(reinterpret_cast<const char*>(from), length);
  };
  const std::string base = trimmed(name11, 8);
  const std::string extension = trimmed(name11 + 8, 3);
  return extension.empty() ? base : base + "." + extension;
}

std::string extensionOf(std::string_view name) {
  const std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

bool containsBytes(const std::vector<uint8_t>& bytes, std::string_view text) {
  if (text.empty()) return true;
  if (bytes.size() < text.size()) return false;
  for (std::size_t i = 0; i + text.size() <= bytes.size(); ++i) {
    std::size_t k = 0;
    while (k < text.size() && bytes[i + k] == static_cast<uint8_t>(text[k])) ++k;
    if (k == text.size()) return true;
  }
  return false;
}

DiskClock setDiskClock(DiskClock clock) {
  const DiskClock before = gClock;
  gClock = clock;
  return before;
}

DiskTimestamp diskClockNow() { return gClock ? gClock() : localTime(); }

}  // namespace kvl::output
