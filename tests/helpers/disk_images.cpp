// Disk images for tests.

#include "helpers/disk_images.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "helpers/test_files.h"

namespace kvl::test {

namespace {

// Stores the low 16 bits with the low byte first, so 1010 (0x03F2) becomes F2 03. Higher bits are
// dropped, which is why the code that writes 24-bit lengths sets the third byte separately.
void setWord(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

// Reads back what setWord stores: low byte first, a result from 0 to 65535.
uint32_t word(const uint8_t* p) { return p[0] | (static_cast<uint32_t>(p[1]) << 8); }

// Bit 0 is the top bit of the map's first byte, so bit 10 is mask 0x20 in byte 1. A set bit means
// free. Free counters are left to the caller.
void setFree(uint8_t* map, uint32_t bit) { map[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8)); }

// Byte b of a DOS 2 VTOC, which grows downwards from sector 360.
uint8_t* vtocByte(DiskImage& image, uint32_t b) {
  // With 128-byte sectors, byte 130 lies in sector 359 at offset 2. Bytes next to each other in
  // the VTOC are therefore not always next to each other in the image, and each address has to be
  // worked out here.
  return image.sector(360 - b / image.sectorSize) + b % image.sectorSize;
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The data sectors of a SpartaDOS sector map, in order (0 entries left out).
std::vector<uint32_t> spartaDataSectors(const DiskImage& image, uint32_t map) {
  std::vector<uint32_t> sectors;
  // The guard ends the walk after 64 map sectors, so a map chain that loops back on itself still
  // finishes.
  for (int guard = 0; map != 0 && guard < 64; ++guard) {
    const uint8_t* data = image.sector(map);
    // A map sector starts with the link to the next map sector and the link to the previous one,
    // two bytes each. Data sector numbers follow: 62 of them in 128 bytes, 126 in 256.
    for (uint32_t i = 0; i < (image.sectorSize - 4u) / 2; ++i)
      if (const uint32_t n = word(data + 4 + 2 * i)) sectors.push_back(n);
    map = word(data);
  }
  return sectors;
}

// The first map sector of a SpartaDOS directory path ("" the root).
uint32_t spartaDirectoryMap(DiskImage& image, std::string_view path) {
  // Bytes 9 and 10 of the boot sector hold the root directory's first map sector; formatSparta
  // puts it there.
  if (path.empty()) return word(image.sector(1) + 9);
  const std::size_t cut = path.rfind('>');
  // "GAMES>OLD" is split into the parent "GAMES" and the name "OLD"; a path without '>' has the
  // root as its parent.
  const std::string_view parent = cut == std::string_view::npos ? "" : path.substr(0, cut);
  std::string error;
  const auto fileSystem = output::openFileSystem(image, error);
  const auto entries = fileSystem->listDirectory(parent, error);
  const std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
  for (const auto& entry : *entries)
    if (entry.name == name) return entry.firstSector;
  return 0;
}

// A SpartaDOS directory entry by name: its address in the directory's data.
uint8_t* spartaEntry(DiskImage& image, uint32_t directoryMap, const std::string& name11) {
  // Entries are 23 bytes long and may run over a sector's end: with 128-byte sectors the one at
  // 115 covers bytes 115 to 137. The table holds the address of each byte of the directory, so a
  // name can be compared across that break. Only the flags byte may be reached through the
  // returned pointer without regard to sectors.
  const std::vector<uint32_t> sectors = spartaDataSectors(image, directoryMap);
  std::vector<uint8_t*> places;
  const uint32_t size = image.sectorSize;
  for (const uint32_t n : sectors)
    for (uint32_t k = 0; k < size; ++k) places.push_back(image.sector(n) + k);
  // The first 23 bytes are the directory's own header, so the search starts behind them. The
  // 11-byte name lies 6 bytes into an entry.
  for (std::size_t at = 23; at + 23 <= places.size(); at += 23) {
    bool same = true;
    for (int i = 0; i < 11 && same; ++i) same = *places[at + 6 + i] == static_cast<uint8_t>(name11[i]);
    if (same) return places[at];  // flags: the entry's first byte
  }
  return nullptr;
}

// Works in two steps: putFile creates an ordinary file whose content is a directory header, then
// the flags of its entry in the parent are changed from file to directory.
bool makeSpartaDirectory(DiskImage& image, std::string_view path) {
  const std::size_t cut = path.rfind('>');
  const std::string_view parentPath = cut == std::string_view::npos ? "" : path.substr(0, cut);
  const std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
  std::string error;
  const auto name11 = output::toDirectoryName(name, true, error);
  const uint32_t parentMap = spartaDirectoryMap(image, parentPath);
  // A name that does not fit the directory format or a missing parent is turned down before
  // anything is written.
  if (!name11 || parentMap == 0) return false;
  // The new directory is written as a file holding its header entry, which
  // the parent's entry then marks as a directory.
  std::string header(23, '\0');
  // 0x28 is the in-use bit 0x08 together with the directory bit 0x20, the two bits useSparta
  // tests. The header's map field names the parent's map, and its length of 23 covers the header
  // alone, so the directory starts out empty.
  header[0] = 0x28;
  header[1] = static_cast<char>(parentMap);
  header[2] = static_cast<char>(parentMap >> 8);
  header[3] = 23;
  std::memcpy(header.data() + 6, name11->data(), 11);
  if (!putFile(image, path, header)) return false;
  // The entry can only be looked up now, because putFile is what adds it to the parent.
  uint8_t* flags = spartaEntry(image, parentMap, *name11);
  if (!flags) return false;
  *flags = 0x28;
  return true;
}

// The first sector of a DOS 2 directory path ("" the root), 0 when there is
// none.
uint32_t dos2Directory(const output::DiskFileSystem& fileSystem, std::string_view path) {
  // The root directory is fixed at sectors 361 to 368.
  if (path.empty()) return 361;
  const std::size_t cut = path.rfind('>');
  const std::string_view parent = cut == std::string_view::npos ? "" : path.substr(0, cut);
  const std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
  std::string error;
  // The file system resolves the parent path itself, so only the last name is looked up here; a
  // file of that name does not count.
  const auto entries = fileSystem.listDirectory(parent, error);
  if (!entries) return 0;
  for (const auto& entry : *entries)
    if (entry.name == name && entry.isDirectory) return entry.firstSector;
  return 0;
}

bool makeMyDosDirectory(DiskImage& image, std::string_view path) {
  // A file of eight full sectors takes eight free sectors; on a disk filled
  // from the bottom they follow each other, and the entry becomes a
  // directory over them.
  const uint32_t perSector = image.sectorSize - 3u;
  if (!putFile(image, path, std::string(8 * perSector, '\0'))) return false;
  std::string error;
  const auto fileSystem = output::openFileSystem(image, error);
  const std::size_t cut = path.rfind('>');
  const std::string parent(cut == std::string_view::npos ? "" : path.substr(0, cut));
  const std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
  const auto entries = fileSystem->listDirectory(parent, error);
  uint32_t first = 0;
  for (const auto& entry : *entries)
    if (entry.name == name) first = entry.firstSector;
  // A directory entry stores only its first sector and the other seven are taken to follow it. The
  // links of the new file are therefore checked to lead from each sector to the very next one.
  for (uint32_t k = 1; k < 8; ++k) {
    const uint8_t* data = image.sector(first + k - 1);
    const uint32_t length = image.sectorLength(first + k - 1);
    if ((((data[length - 3] & 3u) << 8) | data[length - 2]) != first + k) return false;
  }
  // The file's links and byte counts must go before the sectors serve as a directory: a flags byte
  // of 0 marks the end of the list, so zeroed sectors read as an empty directory.
  for (uint32_t k = 0; k < 8; ++k) std::memset(image.sector(first + k), 0, image.sectorLength(first + k));
  const uint32_t directory = dos2Directory(*fileSystem, parent);
  if (directory == 0) return false;
  // A directory has 64 entries of 16 bytes, eight to a sector. On 256-byte sectors only the first
  // 128 bytes are used.
  for (int i = 0; i < 64; ++i) {
    uint8_t* entry = image.sector(directory + i / 8) + (i % 8) * 16;
    // The entry is found by its start sector. The in-use bit is tested too, since an entry no
    // longer in use may still name the same sector.
    if (word(entry + 3) == first && (entry[0] & 0x40)) {
      // The whole flags byte is replaced, which clears the file's in-use bit 0x40 along with
      // setting the directory bit 0x10. useEntry16 therefore does not record such an entry, while
      // useDos2 still follows it.
      entry[0] = 0x10;
      return true;
    }
  }
  return false;
}

// Hands out the sectors of a fresh SpartaDOS disk in order, marking each one
// in use in the bitmap and the free count.
class SpartaSectors {
 public:
  // Expects a disk straight from formatSparta: it relies on the bitmap starting at sector 4 and on
  // nothing being used behind the root's data sector. With 65535 sectors of 256 bytes the bitmap
  // takes 32 sectors and the first one handed out is 38.
  explicit SpartaSectors(DiskImage& image) : image_(image) {
    const uint32_t bitmapSectors = image.sector(1)[15];
    next_ = 4 + bitmapSectors + 2;  // after the bitmap, the root's map and its data
  }
  // Does not check for the end of the disk; callers keep within left().
  uint32_t take() {
    const uint32_t n = next_++;
    const uint32_t k = n / 8;
    // A cleared bit means in use. Sector 38 is byte 4 of the bitmap, mask 0x02.
    image_.sector(4 + k / image_.sectorSize)[k % image_.sectorSize] &= static_cast<uint8_t>(~(0x80 >> (n % 8)));
    uint8_t* boot = image_.sector(1);
    // The free count in the boot sector has to go down with each cleared bit, or the two would
    // disagree.
    setWord(boot + 13, word(boot + 13) - 1);
    return n;
  }
  // Sector numbers run from 1 to sectorCount inclusive, hence the + 1. On the 65535-sector disk
  // this starts at 65498, the same as formatSparta's free count.
  uint32_t left() const { return image_.sectorCount + 1 - next_; }

 private:
  DiskImage& image_;
  uint32_t next_;
};

// The bytes as a SpartaDOS file of their own: its map sectors and its data
// sectors, taken in order; the first map sector.
uint32_t placeSpartaFile(DiskImage& image, SpartaSectors& sectors, const std::vector<uint8_t>& bytes) {
  const uint32_t size = image.sectorSize;
  const uint32_t perMap = (size - 4) / 2;
  // Both divisions round up. For 40000 bytes on 256-byte sectors that is 157 data sectors and 2
  // map sectors of 126 entries. An empty file still gets one map sector, as its directory entry
  // needs something to point to.
  const uint32_t data = static_cast<uint32_t>((bytes.size() + size - 1) / size);
  const uint32_t mapCount = std::max<uint32_t>(1, (data + perMap - 1) / perMap);
  std::vector<uint32_t> maps;
  // The map sectors are taken before the data, so that their numbers are known when they are
  // linked to each other and filled.
  for (uint32_t i = 0; i < mapCount; ++i) maps.push_back(sectors.take());
  for (uint32_t i = 0; i < mapCount; ++i) {
    // Map sectors are linked both ways, with 0 at either end of the chain.
    setWord(image.sector(maps[i]), i + 1 < mapCount ? maps[i + 1] : 0);
    setWord(image.sector(maps[i]) + 2, i > 0 ? maps[i - 1] : 0);
  }
  for (uint32_t j = 0; j < data; ++j) {
    const uint32_t n = sectors.take();
    const std::size_t from = static_cast<std::size_t>(j) * size;
    // The last sector may be filled only in part; its rest keeps the zeros of the fresh disk.
    std::memcpy(image.sector(n), bytes.data() + from, std::min<std::size_t>(size, bytes.size() - from));
    // With 126 entries to a map, data sector 130 goes into the second map as entry 4, at byte 12.
    setWord(image.sector(maps[j / perMap]) + 4 + 2 * (j % perMap), n);
  }
  return maps.front();
}

// A 23-byte SpartaDOS directory entry (or header).
void appendSpartaEntry(std::vector<uint8_t>& directory, uint8_t flags, uint32_t map, uint32_t length,
                       const std::string& name11) {
  // An index is kept instead of a pointer, because resize may move the vector's storage.
  const std::size_t at = directory.size();
  directory.resize(at + 23, 0);
  directory[at] = flags;
  setWord(directory.data() + at + 1, map);
  setWord(directory.data() + at + 3, length);
  // setWord has stored the low 16 bits of the length; this is the third byte. The name copied next
  // must have at least 11 characters, and the 6 bytes after it stay 0.
  directory[at + 5] = static_cast<uint8_t>(length >> 16);
  std::memcpy(directory.data() + at + 6, name11.data(), 11);
}

}  // namespace

// The buffer gives each sector, the boot sectors included, the full sector size. That is why
// shortBootSectors is set only where 128 bytes is the full size anyway.
DiskImage blankDisk(uint32_t sectors, uint16_t sectorSize) {
  DiskImage image;
  image.sectorSize = sectorSize;
  image.sectorCount = sectors;
  image.shortBootSectors = sectorSize == 128;
  image.bytes.assign(static_cast<std::size_t>(sectors) * sectorSize, 0);
  return image;
}

DiskImage formatDos2(uint32_t sectors, uint16_t sectorSize, bool myDos) {
  DiskImage image = blankDisk(sectors, sectorSize);
  // MyDOS: the VTOC's first byte is the number of VTOC sectors its map takes
  // (10 bytes, then a bit for every sector from 0), plus 1 on 128-byte
  // sectors and plus 2 on 256-byte ones.
  const uint32_t mapSectors = (10 + sectors / 8 + 1 + sectorSize - 1) / sectorSize;
  const uint32_t code = myDos ? mapSectors + (sectorSize == 256 ? 2u : 1u) : 2u;
  const uint32_t vtocBytes = code >= 3 ? mapSectors * sectorSize : sectorSize;
  const uint32_t vtocSectors = (vtocBytes + sectorSize - 1) / sectorSize;
  // The last sector that gets a bit. The map has vtocBytes * 8 - 80 bits counted from 0, so one
  // 128-byte VTOC sector reaches 943. Plain DOS 2 stops at 719, whatever the disk's size.
  const uint32_t lastSector =
      std::min(myDos ? sectors : std::min<uint32_t>(sectors, 719), vtocBytes * 8 - 81);
  uint32_t free = 0;
  for (uint32_t n = 4; n <= lastSector; ++n) {
    // Keeps the VTOC, which ends at sector 360, and the root directory at 361 to 368 in use. The
    // loop's start at 4 does the same for the boot sectors. Plain DOS 2 is left with 719 - 3 - 9 =
    // 707 free sectors.
    if (n >= 361 - vtocSectors && n <= 368) continue;
    *vtocByte(image, 10 + n / 8) |= static_cast<uint8_t>(0x80 >> (n % 8));
    ++free;
  }
  *vtocByte(image, 0) = static_cast<uint8_t>(code);
  // A MyDOS disk with code 2 states a total of 708 even when it is larger: with 800 sectors 788
  // are free. markSectorFree and isDos2SystemSector rely on the 708 to tell such a disk from DOS
  // 2.5.
  const uint32_t total = myDos && code == 2 ? 708 : free;
  *vtocByte(image, 1) = static_cast<uint8_t>(total);
  *vtocByte(image, 2) = static_cast<uint8_t>(total >> 8);
  *vtocByte(image, 3) = static_cast<uint8_t>(free);
  *vtocByte(image, 4) = static_cast<uint8_t>(free >> 8);
  return image;
}

DiskImage formatDos25() {
  DiskImage image = formatDos2(1040, 128, false);
  uint8_t* vtoc = image.sector(360);
  // The total covers both maps: 707 sectors in the VTOC and 303 in the second map, 721 to 1023.
  setWord(vtoc + 1, 1010);
  uint8_t* map = image.sector(1024);
  uint32_t high = 0;
  for (uint32_t n = 48; n <= 1023; ++n) {
    // Sectors below 720 copy their state from the VTOC, so the two maps agree where they overlap.
    // Sector 720 is kept in use.
    const bool free = n < 720 ? (vtoc[10 + n / 8] & (0x80 >> (n % 8))) != 0 : n != 720;
    if (!free) continue;
    setFree(map, n - 48);
    // Only the upper sectors are counted here, as the VTOC's own counter already has those below
    // 720.
    if (n > 720) ++high;
  }
  // The 976 bits for sectors 48 to 1023 fill 122 bytes, and the counter follows right behind them.
  setWord(map + 122, high);
  return image;
}

DiskImage formatLiteDos(uint32_t sectors, uint32_t spc, uint16_t sectorSize, bool bootable) {
  DiskImage image = blankDisk(sectors, sectorSize);
  uint8_t* map = image.sector(360);
  // The low six bits hold the sectors per cluster less one; useLiteDos and markSectorFree read
  // them back the same way.
  map[0] = static_cast<uint8_t>(0x40 + spc - 1);
  setWord(map + 1, sectors);
  // The directory takes two clusters, aligned to their joint size around sector 360. With 8
  // sectors per cluster that is 352 to 367, with 1 it is 360 and 361.
  const uint32_t dirFirst = 360 - 360 % (2 * spc);
  const uint32_t dirLast = std::min(sectors, dirFirst + 2 * spc - 1);
  // Cluster 0 starts at sector 0, a number no sector has. The upper limit is the number of bits
  // the one map sector has room for behind its first 10 bytes, 944 on 128-byte sectors.
  const uint32_t clusters = std::min((sectors + spc) / spc, sectorSize * 8u - 80u);
  uint32_t free = 0;
  for (uint32_t c = 0; c < clusters; ++c) {
    const uint32_t first = c * spc;
    const uint32_t last = first + spc - 1;
    // A cluster stays in use if it starts among sectors 0 to 3 or touches the directory's range,
    // which includes the map sector 360.
    if (first <= 3 || (first <= dirLast && last >= dirFirst)) continue;
    setFree(map + 10, c);
    // The map has one bit per cluster, but the counter is in sectors.
    free += spc;
  }
  setWord(map + 3, free);
  if (bootable) image.bytes[0] = 0x01;
  return image;
}

DiskImage formatSparta(uint32_t sectors, uint16_t sectorSize, uint8_t version,
                       std::string_view volume) {
  DiskImage image = blankDisk(sectors, sectorSize);
  // The bitmap has bits for 0 to sectors, so 720 sectors need 91 bytes. On 128-byte sectors that
  // makes one bitmap sector, the root's map in sector 5 and its data in sector 6.
  const uint32_t bitmapSectors = ((sectors + 8) / 8 + sectorSize - 1) / sectorSize;
  const uint32_t rootMap = 4 + bitmapSectors;
  const uint32_t rootData = rootMap + 1;
  uint8_t* boot = image.sector(1);
  setWord(boot + 9, rootMap);
  setWord(boot + 11, sectors);
  boot[15] = static_cast<uint8_t>(bitmapSectors);
  setWord(boot + 16, 4);
  // The volume name is padded with spaces to 8 characters, and a longer one is cut.
  std::memset(boot + 22, ' ', 8);
  std::memcpy(boot + 22, volume.data(), std::min<std::size_t>(volume.size(), 8));
  boot[31] = sectorSize == 128 ? 0x80 : 0x00;
  boot[32] = version;
  uint32_t free = 0;
  // Only the sectors behind the root's data get their free bit. The boot sectors, the bitmap and
  // the root stay in use because the image starts as zeros.
  for (uint32_t n = rootData + 1; n <= sectors; ++n) {
    const uint32_t k = n / 8;
    image.sector(4 + k / sectorSize)[k % sectorSize] |= static_cast<uint8_t>(0x80 >> (n % 8));
    ++free;
  }
  setWord(boot + 13, free);
  setWord(image.sector(rootMap) + 4, rootData);
  uint8_t* header = image.sector(rootData);
  // The root's header has the same form as a subdirectory's, but its parent map stays 0. The
  // length of 23 means there are no entries yet.
  header[0] = 0x28;
  header[3] = 23;
  std::memcpy(header + 6, "MAIN       ", 11);
  return image;
}

DiskImage dosTemplate(std::string_view dos) {
  struct Made {
    DiskImage image;
    const char* file;
    std::string bytes;
  };
  const std::string dosCode(300, '\x60');
  Made made;
  if (dos == "dos25") {
    made = {formatDos25(), "DOS.SYS", "ATARI DOS 2.5 " + dosCode};
    // The length is given because the bytes include zeros, at the first of which a plain C string
    // would end.
    putFile(made.image, "AUTORUN.SYS", std::string("\xFF\xFF\x00\x30\x00\x30\x60", 7));
  } else if (dos == "mydos") {
    made = {formatDos2(720, 128, true), "DOS.SYS", "MYDOS D1:*AR0 " + dosCode};
  } else if (dos == "wolfdos") {
    made = {formatDos2(720, 128, false), "DOS.SYS", "WOLFDOS D1:*WR0 *AR0 " + dosCode};
  } else if (dos == "sparta") {
    made = {formatSparta(720, 256, 0x21, "SPARTA"), "X32.DOS", "SPARTADOS " + dosCode};
  } else if (dos == "bwdos") {
    made = {formatSparta(720, 128, 0x20, "BWDOS"), "XBW130.DOS", "BW-DOS " + dosCode};
  } else {
    // Any name not matched above, litedos among them, gives a LiteDOS disk. It gets no DOS file,
    // only the first boot byte formatLiteDos sets by default.
    return formatLiteDos(720, 1);
  }
  putFile(made.image, made.file, made.bytes);
  return made.image;
}

// The kind of disk is found from the image itself. Only the SpartaDOS and MyDOS ways of making a
// directory exist here, so a LiteDOS disk gives false.
bool makeDirectory(DiskImage& image, std::string_view path) {
  std::string error;
  const auto fileSystem = output::openFileSystem(image, error);
  if (!fileSystem) return false;
  if (fileSystem->kind() == output::kSpartaKind) return makeSpartaDirectory(image, path);
  if (fileSystem->kind() == output::kDos2Kind) return makeMyDosDirectory(image, path);
  return false;
}

bool putFile(DiskImage& image, std::string_view path, const std::string& bytes) {
  std::string error;
  const auto fileSystem = output::openFileSystem(image, error);
  return fileSystem && fileSystem->writeFile(path, bytesOf(bytes), error, true);
}

std::string atrText(const DiskImage& image) {
  const std::vector<uint8_t> bytes = output::atrFileBytes(image);
  return {bytes.begin(), bytes.end()};
}

std::filesystem::path writeAtr(const std::filesystem::path& path, const DiskImage& image) {
  writeFile(path, atrText(image));
  return path;
}

DiskImage readAtr(const std::filesystem::path& path) {
  std::string error;
  return output::parseAtrImage(readBytes(path), error).value_or(DiskImage{});
}

// An empty result can also mean a file of no bytes; the two cases look the same to the caller.
std::string fileOnDisk(DiskImage& image, std::string_view path) {
  std::string error;
  const auto fileSystem = output::openFileSystem(image, error);
  if (!fileSystem) return {};
  const auto bytes = fileSystem->readFile(path, error);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::vector<std::string> spartaRootNames(const DiskImage& image) {
  std::vector<uint8_t> directory;
  for (const uint32_t n : spartaDataSectors(image, word(image.sector(1) + 9)))
    directory.insert(directory.end(), image.sector(n), image.sector(n) + image.sectorSize);
  if (directory.size() < 23) return {};
  // The header states the directory's length in 24 bits. It is held to the bytes really read, so a
  // length that is too large cannot lead past the buffer.
  const std::size_t length = std::min<std::size_t>(
      directory.size(), directory[3] | (directory[4] << 8) | (static_cast<std::size_t>(directory[5]) << 16));
  std::vector<std::string> names;
  // Bit 0x08 means in use and 0x10 deleted: flags 0x08 and 0x28 are listed, 0x18 is passed over,
  // and 0 ends the list.
  for (std::size_t at = 23; at + 23 <= length && directory[at] != 0; at += 23)
    if ((directory[at] & 0x08) && !(directory[at] & 0x10))
      names.push_back(output::fromDirectoryName(directory.data() + at + 6));
  return names;
}

namespace {

// A listing path: the directory's path, '>' and the name.
std::string joined(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + ">" + name;
}

// Records an entry in use of a 16-byte directory (DOS 2 family, LiteDOS).
void useEntry16(const DiskImage& image, uint32_t sector, uint32_t offset, const std::string& key,
                DiskUse& use) {
  const uint8_t* entry = image.sector(sector) + offset;
  // Bit 0x40 means in use and 0x80 deleted. The caller's key holds the entry's place in the
  // directory, so entries left out here do not change the numbers of later ones.
  if ((entry[0] & 0x40) && !(entry[0] & 0x80))
    use.entries[key] = {output::fromDirectoryName(entry + 5),
                        std::string(reinterpret_cast<const char*>(entry), 16), sector, offset};
}

// A chain of linked sectors from `first`, 16-bit or 10-bit links, followed
// whatever file numbers its sectors carry: it ends at a link of 0, a sector
// beyond the disk, or one met again. Sectors for which `system` is true are
// followed but not counted as the file's.
void useChain(const DiskImage& image, uint32_t first, bool wide, const std::string& path,
              DiskUse& use, const std::function<bool(uint32_t)>& system = {}) {
  std::set<uint32_t> seen;
  // Creates the file's list even when its chain turns out to be empty.
  std::vector<uint32_t>& reached = use.sectorsOf[path];
  // The insert is part of the loop's condition, so a sector met a second time ends the walk and a
  // circular chain finishes.
  for (uint32_t n = first; n != 0 && n <= image.sectorCount && seen.insert(n).second;) {
    const uint8_t* data = image.sector(n);
    const uint32_t length = image.sectorLength(n);
    if (!system || !system(n)) {
      use.users[n].insert(path);
      reached.push_back(n);
    }
    // The link is in the last three bytes by the sector's own length. For the bytes 05 20 a 16-bit
    // link leads to 1312; a 10-bit link uses only the low two bits of the first byte and leads to
    // 288.
    n = ((wide ? data[length - 3] : data[length - 3] & 3u) << 8) | data[length - 2];
  }
}

// The sectors of a DOS 2 family disk that hold the system: the boot
// sectors, the VTOC, the root directory and DOS 2.5's second map.
bool isDos2SystemSector(const DiskImage& image, uint32_t n) {
  const uint8_t* vtoc = image.sector(360);
  const uint32_t size = image.sectorSize;
  // Undoes the code of formatDos2: 3 stands for two VTOC sectors of 128 bytes, but for one of 256.
  const uint32_t vtocBytes = vtoc[0] >= 3 ? (vtoc[0] - (size == 256 ? 2u : 1u)) * size : size;
  const uint32_t vtocSectors = (vtocBytes + size - 1) / size;
  const bool dos25 =
      vtoc[0] == 2 && size == 128 && image.sectorCount >= 1040 && word(vtoc + 1) != 708;
  return n <= 3 || (n >= 361 - vtocSectors && n <= 368) || (dos25 && n == 1024);
}

void useDos2(const DiskImage& image, DiskUse& use) {
  // Directories already queued are remembered by their first sector, so one that contains itself
  // or is named twice is walked only once.
  std::set<uint32_t> directories{361};
  std::vector<std::pair<uint32_t, std::string>> pending{{361, ""}};
  for (uint32_t n = 361; n <= 368; ++n) use.users[n].insert(">");
  while (!pending.empty()) {
    const auto [directory, path] = pending.back();
    pending.pop_back();
    const std::string entryKey = path.empty() ? "#" : path + ">#";
    for (int i = 0; i < 64; ++i) {
      const uint8_t* entry = image.sector(directory + i / 8) + (i % 8) * 16;
      const uint8_t flags = entry[0];
      // Flags of 0 mark the first entry never used, and nothing behind it belongs to the
      // directory.
      if (flags == 0) break;
      useEntry16(image, directory + i / 8, (i % 8) * 16, entryKey + std::to_string(i), use);
      const bool isDirectory = (flags & 0x10) != 0;
      // (A file left open for writing, bit 0, is hidden but still holds its chain.)
      if ((flags & 0x80) || !(flags & 0x50)) continue;
      const std::string name = joined(path, output::fromDirectoryName(entry + 5));
      const uint32_t first = word(entry + 3);
      if (!isDirectory) {
        use.files.push_back(name);
        // The last link of a file never closed may lead anywhere: into the
        // system's sectors too, which are not its own.
        const bool unclosed = (flags & 0x01) != 0;
        useChain(image, first, (flags & 0x04) != 0, name, use, [&](uint32_t n) {
          return unclosed && isDos2SystemSector(image, n);
        });
      } else if (first != 0 && first + 7 <= image.sectorCount) {
        // The sectors are noted before the test for a repeat, so a directory reached by two paths
        // shows both as its users.
        for (uint32_t k = 0; k < 8; ++k) use.users[first + k].insert(name + ">");
        if (directories.insert(first).second) pending.push_back({first, name});
      }
    }
  }
}

void useLiteDos(const DiskImage& image, DiskUse& use) {
  const uint32_t spc = (image.sector(360)[0] & 0x3Fu) + 1;
  const uint32_t dirFirst = 360 - 360 % (2 * spc);
  const uint32_t dirLast = std::min(image.sectorCount, dirFirst + 2 * spc - 1);
  std::vector<uint32_t> sectors;
  // Entries are numbered from sector 361 to the directory's end and then on from its start; 360 is
  // left out because it holds the map. With 8 sectors per cluster the order is 361 to 367, then
  // 352 to 359.
  for (uint32_t n = 361; n <= dirLast; ++n) sectors.push_back(n);
  for (uint32_t n = dirFirst; n < 360; ++n) sectors.push_back(n);
  for (std::size_t i = 0; i < sectors.size() * 8; ++i) {
    const uint8_t* entry = image.sector(sectors[i / 8]) + (i % 8) * 16;
    const std::string key = std::string(1, '#').append(std::to_string(i));
    useEntry16(image, sectors[i / 8], (i % 8) * 16, key, use);
    if (entry[0] == 0 || (entry[0] & 0x80) || !(entry[0] & 0x40)) continue;
    const std::string name = output::fromDirectoryName(entry + 5);
    use.files.push_back(name);
    // A 10-bit link cannot reach the upper sectors of a larger disk, so there the links are taken
    // as 16 bits; bit 0x04 in the flags says the same for a single file.
    const bool wide = image.sectorCount > 1024 || (entry[0] & 0x04);
    useChain(image, word(entry + 3), wide, name, use);
  }
}

// The sectors of a SpartaDOS sector map and its data entries (0 for a
// sector of zeros), as far as it can be followed; an entry beyond the disk
// is passed over. `reached` gets every sector it names, in order.
std::vector<uint32_t> useSpartaMap(const DiskImage& image, uint32_t first, const std::string& path,
                                   DiskUse& use, std::vector<uint32_t>* reached = nullptr) {
  std::vector<uint32_t> data;
  std::set<uint32_t> seen;
  const auto reach = [&](uint32_t n) {
    use.users[n].insert(path);
    if (reached) reached->push_back(n);
  };
  for (uint32_t map = first; map != 0;) {
    // A map sector beyond the disk or met before ends the walk, and what was gathered up to then
    // is returned.
    if (map > image.sectorCount || !seen.insert(map).second) return data;
    reach(map);
    use.maps.insert(map);
    const uint8_t* bytes = image.sector(map);
    for (uint32_t i = 0; i < (image.sectorLength(map) - 4) / 2; ++i) {
      const uint32_t n = word(bytes + 4 + 2 * i);
      if (n > image.sectorCount) continue;
      if (n != 0) reach(n);
      // A 0 is kept as a placeholder, unlike in spartaDataSectors. It keeps the later entries at
      // their places, which useSparta needs to turn a byte position into a sector.
      data.push_back(n);
    }
    map = word(bytes);
  }
  return data;
}

void useSparta(const DiskImage& image, DiskUse& use) {
  const uint32_t size = image.sectorSize;
  std::set<uint32_t> directories{word(image.sector(1) + 9)};
  std::vector<std::pair<uint32_t, std::string>> pending{{word(image.sector(1) + 9), ""}};
  while (!pending.empty()) {
    const auto [first, path] = pending.back();
    pending.pop_back();
    const std::vector<uint32_t> data = useSpartaMap(image, first, path + ">", use);
    // Without a first data sector there is no header to read, and so no length to go by.
    if (data.empty() || data.size() * size <= 22 || data[0] == 0) continue;
    const uint8_t* head = image.sector(data[0]);
    const std::size_t length = head[3] | (head[4] << 8) | (static_cast<std::size_t>(head[5]) << 16);
    // Noted before the length is checked, so the header of a directory with a damaged length is
    // still listed.
    use.headers.push_back(data[0]);
    if (length <= 22 || length > data.size() * size) continue;
    std::vector<uint8_t> bytes(length, 0);
    // Puts the directory together in one buffer, since entries may run over a sector's end. A part
    // without a sector stays zeros, and flags of 0 end the list there.
    for (std::size_t j = 0; j * size < length; ++j)
      if (data[j] != 0)
        std::memcpy(bytes.data() + j * size, image.sector(data[j]),
                    std::min<std::size_t>({size, image.sectorLength(data[j]), length - j * size}));
    for (std::size_t at = 23; at + 23 <= length && bytes[at] != 0; at += 23) {
      const uint8_t flags = bytes[at];
      if (!(flags & 0x08) || (flags & 0x10)) continue;
      // The header takes number 0, so the first entry is "#1". With 256-byte sectors entry 12
      // starts at byte 276, which is offset 20 of the second data sector.
      use.entries[(path.empty() ? "#" : path + ">#") + std::to_string(at / 23)] = {
          output::fromDirectoryName(bytes.data() + at + 6),
          std::string(reinterpret_cast<const char*>(bytes.data() + at), 23), data[at / size],
          static_cast<uint32_t>(at % size)};
      const std::string name = joined(path, output::fromDirectoryName(bytes.data() + at + 6));
      const uint32_t map = word(bytes.data() + at + 1);
      if (!(flags & 0x20)) {
        use.files.push_back(name);
        // The list for the file receives its map sectors as well as its data sectors.
        useSpartaMap(image, map, name, use, &use.sectorsOf[name]);
      } else if (map != 0 && map <= image.sectorCount && directories.insert(map).second) {
        pending.push_back({map, name});
      }
    }
  }
}

}  // namespace

DiskUse diskUse(const DiskImage& image) {
  DiskUse use;
  // The file system is opened on a copy and asked only for its kind; the walks below read the
  // image itself.
  DiskImage copy = image;
  std::string error;
  const auto fileSystem = output::openFileSystem(copy, error);
  if (!fileSystem) return use;
  switch (fileSystem->kind()) {
    case output::kDos2Kind: useDos2(image, use); break;
    case output::kLiteDosKind: useLiteDos(image, use); break;
    default: useSparta(image, use); break;
  }
  return use;
}

std::map<std::string, std::string> filesAsReached(const DiskImage& image) {
  std::map<std::string, std::string> contents;
  const DiskUse use = diskUse(image);
  for (const std::string& file : use.files) {
    // Creates the file's entry at once, so a file that reaches no sectors still appears, with
    // empty contents.
    std::string& bytes = contents[file];
    const auto found = use.sectorsOf.find(file);
    if (found == use.sectorsOf.end()) continue;
    // Whole sectors are taken, so link bytes and SpartaDOS map sectors are part of the result and
    // a change to them shows up as well.
    for (const uint32_t n : found->second)
      bytes.append(reinterpret_cast<const char*>(image.sector(n)), image.sectorLength(n));
  }
  return contents;
}

void markSectorFree(DiskImage& image, uint32_t n) {
  std::string error;
  DiskImage copy = image;
  const auto fileSystem = output::openFileSystem(copy, error);
  if (!fileSystem) return;
  // Sets the bit and raises the counter together. A sector already marked free is left alone, so
  // it is not counted twice.
  const auto mark = [](uint8_t* bits, uint8_t mask, uint8_t* counter, uint32_t step) {
    if (*bits & mask) return;
    *bits |= mask;
    setWord(counter, word(counter) + step);
  };
  const uint8_t mask = static_cast<uint8_t>(0x80 >> (n % 8));
  if (fileSystem->kind() == output::kSpartaKind) {
    uint8_t* boot = image.sector(1);
    const uint32_t k = n / 8;
    mark(image.sector(word(boot + 16) + k / image.sectorSize) + k % image.sectorSize, mask, boot + 13, 1);
  } else if (fileSystem->kind() == output::kLiteDosKind) {
    uint8_t* map = image.sector(360);
    // The map knows only clusters, so the whole cluster around n becomes free and the counter goes
    // up by its size. With 8 sectors per cluster, sector 100 is cluster 12: byte 1 of the map,
    // mask 0x08.
    const uint32_t spc = (map[0] & 0x3Fu) + 1;
    const uint32_t cluster = n / spc;
    mark(map + 10 + cluster / 8, static_cast<uint8_t>(0x80 >> (cluster % 8)), map + 3, spc);
  } else {
    // DOS 2.5 keeps the sectors from 48 on in a second map as well, and
    // counts those from 720 on there alone.
    const bool dos25 = image.sectorSize == 128 && image.sectorCount >= 1040 && image.sector(360)[0] == 2 &&
                       word(image.sector(360) + 1) != 708;
    if (dos25 && n >= 48 && n <= 1023) {
      uint8_t* second = image.sector(1024);
      // For sectors 48 to 719 the VTOC's counter is the one that counts. The second map's bit is
      // still set, and the step goes into this scratch counter.
      uint8_t ignored[2] = {0, 0};
      // The mask made from n fits here too, since 48 is a multiple of 8. Sector 722 is byte 84,
      // mask 0x20.
      mark(second + (n - 48) / 8, mask, n >= 720 ? second + 122 : ignored, 1);
      // The VTOC has no say over the sectors from 720 on, so its map and counter stay as they are.
      if (n >= 720) return;
    }
    mark(vtocByte(image, 10 + n / 8), mask, vtocByte(image, 3), 1);
  }
}

DiskImage spartaDiskWithSharedMapChain(uint32_t entries) {
  DiskImage image = formatSparta(65535, 256);
  SpartaSectors sectors(image);
  // Every file has a map sector of its own, which goes on into one long chain
  // of map sectors that fills the rest of the disk; no map names a data
  // sector (the files are sectors of zeros).
  std::vector<uint32_t> own;
  for (uint32_t k = 0; k < entries; ++k) own.push_back(sectors.take());
  const uint32_t rootBytes = 23 * (entries + 1);
  const uint32_t rootSectors = (rootBytes + 255) / 256;
  // Room for the root's data and map sectors, which are placed last. For 1000 entries that is 90 +
  // 1 sectors. The chain stops growing while this many and 64 more are left, because take() itself
  // does not check.
  const uint32_t rootSpace = rootSectors + (rootSectors + 125) / 126;
  std::vector<uint32_t> chain;
  while (sectors.left() > rootSpace + 64) chain.push_back(sectors.take());
  for (std::size_t k = 0; k < chain.size(); ++k) {
    setWord(image.sector(chain[k]), k + 1 < chain.size() ? chain[k + 1] : 0);
    // The chain's first sector has no previous one: the maps of the files all lead to it, and the
    // link could name only one of them.
    setWord(image.sector(chain[k]) + 2, k > 0 ? chain[k - 1] : 0);
  }
  std::vector<uint8_t> root;
  // The header's length is not known yet and is filled in once the entries have been added.
  appendSpartaEntry(root, 0x28, 0, 0, "MAIN       ");
  for (uint32_t k = 0; k < entries; ++k) {
    setWord(image.sector(own[k]), chain.front());
    char name[8];
    // The remainder keeps the number to five digits, so the name is six characters. With the two
    // spaces and "DAT" it makes the 11 an entry needs.
    std::snprintf(name, sizeof name, "F%05u", k % 100000);
    appendSpartaEntry(root, 0x08, own[k], 0, std::string(name) + "  DAT");
  }
  setWord(root.data() + 3, static_cast<uint32_t>(root.size()));
  root[5] = static_cast<uint8_t>(root.size() >> 16);
  // The root is placed as a new file and the boot sector is pointed at it, in place of the
  // one-sector root formatSparta made.
  setWord(image.sector(1) + 9, placeSpartaFile(image, sectors, root));
  return image;
}

// Needs a depth of at least 1, since the root's entry names the first directory. Two sectors go to
// each level, so the 65498 free sectors allow a depth of up to 32749.
DiskImage spartaDiskWithNestedDirectories(uint32_t depth) {
  DiskImage image = formatSparta(65535, 256);
  SpartaSectors sectors(image);
  // From the deepest directory up: each holds its header and its child's
  // entry; the parent's map goes into the header once it is known, so the
  // maps are placed first.
  std::vector<uint32_t> maps(depth);
  std::vector<uint32_t> data(depth);
  for (uint32_t i = 0; i < depth; ++i) {
    // Level 0 gets map 38 and data 39, level 1 gets 40 and 41, and so on.
    maps[i] = sectors.take();
    data[i] = sectors.take();
    setWord(image.sector(maps[i]) + 4, data[i]);
  }
  const uint32_t rootMap = word(image.sector(1) + 9);
  // A directory with a child holds two entries of 23 bytes, its header and the child's; the
  // deepest one has only its header. Both lengths fit into a single sector.
  const auto lengthOf = [depth](uint32_t i) { return i + 1 < depth ? 46u : 23u; };
  for (uint32_t i = 0; i < depth; ++i) {
    std::vector<uint8_t> directory;
    // The header names the map of the directory above, which for the first level is the root's.
    appendSpartaEntry(directory, 0x28, i == 0 ? rootMap : maps[i - 1], lengthOf(i), "A          ");
    if (i + 1 < depth) appendSpartaEntry(directory, 0x28, maps[i + 1], lengthOf(i + 1), "A          ");
    std::memcpy(image.sector(data[i]), directory.data(), directory.size());
  }
  // The root: its header and the first directory.
  uint8_t* root = image.sector(word(image.sector(rootMap) + 4));
  // The length goes from 23 to 46 to cover the entry added behind the header; without it, a reader
  // that goes by the length would see an empty root.
  root[3] = 46;
  std::vector<uint8_t> first;
  appendSpartaEntry(first, 0x28, maps[0], lengthOf(0), "A          ");
  std::memcpy(root + 23, first.data(), 23);
  return image;
}

}  // namespace kvl::test
