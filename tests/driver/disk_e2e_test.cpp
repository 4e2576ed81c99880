// Disk images and executables from the outside: BASIC programs and INCLUDE
// files compiled from images and run in the simulator, --dir of every file
// system, programs stored with --atr and started from the disk as its DOS
// would, and a program taken out of an XEX that a BASIC-to-XEX tool made.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "asm/xex.h"
#include "disk/disk_image.h"
#include "helpers/basic_run.h"
#include "helpers/basic_xex.h"
#include "helpers/disk_images.h"
#include "helpers/label_file.h"
#include "helpers/open_disk.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "sim/atari_sim.h"
#include "support/text.h"

namespace kvl {
namespace {
namespace fs = std::filesystem;

using test::RunResult;

class Disks : public ::testing::Test {
 protected:
  RunResult korvale(std::vector<std::string> words, bool withRom = true) {
    if (withRom && !test::sharedRom().empty()) {
      words.push_back("--rom");
      words.push_back(test::sharedRom().string());
    }
    return test::runKorvale(words, dir);
  }
  // Runs the program of a path (host or image) in the simulator: its screen.
  RunResult simulate(const std::string& program, std::vector<std::string> more = {}) {
    std::vector<std::string> words{program, "-o", "prog.xex", "--sim", "--sim-screen"};
    words.insert(words.end(), more.begin(), more.end());
    RunResult r = korvale(words);
    r.out = test::trimScreen(r.out);
    return r;
  }

  const test::TempDir dir{"kvl-disks"};
};

// A disk of each file system with a program in it.
struct ProgramDisk {
  const char* name;
  output::DiskImage image;
  std::string path;  // of the program on the disk
};

std::vector<ProgramDisk> programDisks(const std::string& program) {
  std::vector<ProgramDisk> disks;
  disks.push_back({"DOS 2", test::formatDos2(), "SNAKE.BAS"});
  disks.push_back({"MyDOS", test::formatDos2(720, 128, true), "GAMES>SNAKE.BAS"});
  disks.push_back({"LiteDOS", test::formatLiteDos(720, 4), "SNAKE.BAS"});
  disks.push_back({"SpartaDOS", test::formatSparta(720, 256), "GAMES>OLD>SNAKE.BAS"});
  disks.push_back({"BW-DOS, 128-byte sectors", test::formatSparta(1040, 128, 0x20), "SNAKE.BAS"});
  for (ProgramDisk& disk : disks) {
    for (std::size_t cut = disk.path.find('>'); cut != std::string::npos; cut = disk.path.find('>', cut + 1))
      EXPECT_TRUE(test::makeDirectory(disk.image, disk.path.substr(0, cut))) << disk.name;
    EXPECT_TRUE(test::putFile(disk.image, disk.path, program)) << disk.name;
  }
  return disks;
}

TEST_F(Disks, ProgramsCompiledFromEveryFileSystem) {
  if (test::sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(test::kNoRomMessage);
  for (ProgramDisk& disk : programDisks("10 PRINT \"SNAKE\";6*7\n20 END\n")) {
    SCOPED_TRACE(disk.name);
    test::writeAtr(dir / "games.atr", disk.image);
    const RunResult r = simulate("games.atr:D1:" + disk.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "  SNAKE42\n") << r.err;
  }
}

TEST_F(Disks, AFileThatIsNotOnTheDisk) {
  test::writeAtr(dir / "games.atr", test::formatDos2());
  const RunResult r = korvale({"games.atr:SNAKE.BAS", "-o", "prog.xex"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.hasLine("Korvale: error KVL201: games.atr: file not found on the disk: SNAKE.BAS"))
      << r.err;
  dir.write("bad.atr", "no disk");
  const RunResult bad = korvale({"bad.atr:SNAKE.BAS", "-o", "prog.xex"});
  EXPECT_TRUE(bad.hasLine(
      "Korvale: error KVL201: bad.atr: not an ATR disk image (missing $96 $02 header)"))
      << bad.err;
}

TEST_F(Disks, AnEntryWhoseFirstSectorIsZeroIsNoEmptyProgram) {
  output::DiskImage image = test::formatDos2();
  ASSERT_TRUE(test::putFile(image, "PROG.BAS", "10 PRINT 1\n"));
  image.sector(361)[3] = 0;
  image.sector(361)[4] = 0;
  test::writeAtr(dir / "zero.atr", image);
  const RunResult r = korvale({"zero.atr:PROG.BAS", "-o", "prog.xex"}, false);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.hasLine("Korvale: error KVL201: zero.atr: broken sector chain in PROG.BAS")) << r.err;
  EXPECT_FALSE(fs::exists(dir / "prog.xex"));
}

TEST_F(Disks, IncludeFromInsideAnImage) {
  if (test::sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(test::kNoRomMessage);
  // The main program in GAMES, its INCLUDE files beside it and in GAMES>LIB.
  const std::string main =
      "INCLUDE \"LIB>UTIL\"\n"
      "INCLUDE \"D:WORDS.LST\"\n"
      "PRINT \"MAIN\"\n";
  for (const bool sparta : {false, true}) {
    SCOPED_TRACE(sparta ? "SpartaDOS" : "MyDOS");
    output::DiskImage image = sparta ? test::formatSparta(720) : test::formatDos2(720, 128, true);
    ASSERT_TRUE(test::makeDirectory(image, "GAMES"));
    ASSERT_TRUE(test::makeDirectory(image, "GAMES>LIB"));
    ASSERT_TRUE(test::putFile(image, "GAMES>MAIN.TBS", main));
    ASSERT_TRUE(test::putFile(image, "GAMES>LIB>UTIL.BAS", "PRINT \"UTIL\"\n"));
    ASSERT_TRUE(test::putFile(image, "GAMES>WORDS.LST", "PRINT \"WORDS\"\n"));
    test::writeAtr(dir / "disk.atr", image);
    const RunResult r = simulate("disk.atr:GAMES>MAIN.TBS", {"--modern", "--no-line-numbers"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "  UTIL\n  WORDS\n  MAIN\n") << r.err;
  }
}

TEST_F(Disks, DirOfEveryFileSystem) {
  for (ProgramDisk& disk : programDisks(std::string(300, 'x'))) {
    SCOPED_TRACE(disk.name);
    test::writeAtr(dir / "games.atr", disk.image);
    const RunResult r = korvale({"--dir", "games.atr"}, false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string error;
    output::DiskImage image = disk.image;
    const auto fileSystem = output::openFileSystem(image, error);
    ASSERT_TRUE(fileSystem) << error;
    // The description first, the program's directories and the program
    // (under the heading of its directory when it is in one), and the free
    // sectors last.
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> got;
    while (std::getline(lines, line)) got.push_back(line);
    ASSERT_GE(got.size(), 3u) << r.out;
    EXPECT_EQ(got.front(), fileSystem->describe());
    EXPECT_EQ(got.back(), std::to_string(fileSystem->freeSectors()) + " free sector(s)");
    const bool knowsSizes = fileSystem->kind() == output::kSpartaKind;
    const bool inDirectory = disk.path.find('>') != std::string::npos;
    const std::string last = got[got.size() - (inDirectory ? 3 : 2)];
    const std::string heading = inDirectory ? got[got.size() - 4] : std::string();
    const std::string directory = heading.empty() ? heading : heading.substr(0, heading.size() - 1) + ">";
    EXPECT_EQ(directory + last.substr(0, last.find('\t')), disk.path) << r.out;
    EXPECT_EQ(last.substr(last.rfind('\t') + 1), knowsSizes ? "300" : "?");
  }
  const RunResult missing = korvale({"--dir", "none.atr"}, false);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Korvale: error KVL001: none.atr: cannot open\n");
  EXPECT_EQ(missing.out, "");
}

// A disk for --atr with a fault on it, and what storing a program there must
// come to: a refusal that leaves the image as it was, or the program stored
// and every other file as it was.
struct DamagedDisk {
  std::string name;
  output::DiskImage image;
  std::string refusal;  // the error text after the image's path; empty: the store succeeds
  std::string stored;   // the file the program is stored as when it succeeds
};

// Text that differs from sector to sector.
std::string sectorText(std::size_t n, int seed) {
  std::string text(n, '\0');
  for (std::size_t i = 0; i < n; ++i)
    text[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed) * 13) & 0xFF);
  return text;
}

void setWordAt(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}
uint32_t wordAt(const uint8_t* p) { return p[0] | (static_cast<uint32_t>(p[1]) << 8); }

// Points the 10-bit link of a 128-byte linked sector at `next`, its file
// number kept.
void linkTo(output::DiskImage& image, uint32_t sector, uint32_t next) {
  uint8_t* data = image.sector(sector);
  data[125] = static_cast<uint8_t>((data[125] & 0xFC) | ((next >> 8) & 3));
  data[126] = static_cast<uint8_t>(next);
}

// A DOS 2 single-density disk: DATA.DAT (entry 0, three sectors), DOS.SYS
// and NOTES.TXT.
output::DiskImage dos2Disk(const std::string& dos = "ATARI DOS 2") {
  output::DiskImage image = test::formatDos2(720, 128, dos == "MYDOS *AR0");
  EXPECT_TRUE(test::putFile(image, "DATA.DAT", sectorText(3 * 125, 1)));
  EXPECT_TRUE(test::putFile(image, "DOS.SYS", dos + sectorText(2000, 2)));
  EXPECT_TRUE(test::putFile(image, "NOTES.TXT", sectorText(400, 3)));
  return image;
}

// A SpartaDOS disk of 128-byte sectors with a DOS file and three files of
// its own; the root holds four entries in its first sector.
output::DiskImage spartaDisk() {
  output::DiskImage image = test::formatSparta(720, 128, 0x20, "BWDOS");
  EXPECT_TRUE(test::putFile(image, "XBW130.DOS", sectorText(3000, 4)));
  EXPECT_TRUE(test::putFile(image, "DATA.DAT", sectorText(4 * 128, 5)));
  EXPECT_TRUE(test::putFile(image, "NOTES.TXT", sectorText(300, 6)));
  return image;
}

// The first sector of a file (of its sector map on SpartaDOS).
uint32_t firstSectorOf(output::DiskImage& image, const std::string& name) {
  std::string error;
  const auto fileSystem = output::openFileSystem(image, error);
  const auto entries = fileSystem->listDirectory("", error);
  for (const output::DirectoryEntry& entry : entries.value_or(std::vector<output::DirectoryEntry>{}))
    if (entry.name == name) return entry.firstSector;
  return 0;
}

std::vector<DamagedDisk> damagedDisks() {
  const std::string damaged = "the disk is damaged: ";
  const std::string nothing = "; nothing was written";
  std::vector<DamagedDisk> disks;
  const auto add = [&](std::string name, output::DiskImage image, std::string refusal,
                       std::string stored = "") {
    disks.push_back({std::move(name), std::move(image), std::move(refusal), std::move(stored)});
  };

  // Links that carry another file number: the chain is still DATA.DAT's.
  output::DiskImage image = dos2Disk();
  std::vector<uint32_t> data = test::diskUse(image).sectorsOf["DATA.DAT"];
  for (const uint32_t n : data) {
    image.sector(n)[125] = static_cast<uint8_t>(1 * 4 + (image.sector(n)[125] & 3));
    test::markSectorFree(image, n);
  }
  add("DOS 2: entry 0's links say file 1, its sectors marked free", image,
      "the disk's free-sector map is damaged: it marks sector " + std::to_string(data[0]) +
          " of DATA.DAT free" + nothing);
  image = dos2Disk();
  for (const auto& [file, sectors] : test::diskUse(image).sectorsOf)
    for (const uint32_t n : sectors) image.sector(n)[125] &= 3;
  // (DOS.SYS cannot be read then, so the disk boots no DOS.)
  add("DOS 2: file number 0 in every link, as other tools write", image, "", "PROG.XEX");

  image = test::formatLiteDos(720, 2);
  EXPECT_TRUE(test::putFile(image, "DATA.DAT", sectorText(5 * 125, 7)));
  EXPECT_TRUE(test::putFile(image, "NOTES.TXT", sectorText(300, 8)));
  data = test::diskUse(image).sectorsOf["DATA.DAT"];
  for (const uint32_t n : data) {
    image.sector(n)[125] = static_cast<uint8_t>(5 * 4 + (image.sector(n)[125] & 3));
    test::markSectorFree(image, n);
  }
  add("LiteDOS: links that say file 5, their clusters marked free", image,
      "the disk's free-sector map is damaged: it marks sector " + std::to_string(data[0]) +
          " of DATA.DAT free" + nothing);

  image = spartaDisk();
  uint32_t map = firstSectorOf(image, "DATA.DAT");
  data = test::diskUse(image).sectorsOf["DATA.DAT"];  // its map sector, then its data
  setWordAt(image.sector(map) + 6, 800);
  for (std::size_t k = 3; k < data.size(); ++k) test::markSectorFree(image, data[k]);
  add("SpartaDOS: a map entry past the end of the disk, the sectors after it marked free", image,
      damaged + "the sector map of DATA.DAT points outside the disk" + nothing);

  // A file whose data at sector 360 looks like a DOS 2 map, with an empty
  // directory after it.
  for (const int field : {31, 15}) {
    image = spartaDisk();
    EXPECT_TRUE(test::putFile(image, "BIG.DAT", std::string(500 * 128, '\0')));
    const output::DiskImage dos2 = test::formatDos2();
    std::copy_n(dos2.sector(360), 128, image.sector(360));
    image.sector(1)[field] = field == 31 ? 0x00 : 0;
    add(std::string("SpartaDOS with a wrong ") + (field == 31 ? "sector-size code" : "bitmap count") +
            ", sector 360 beginning with $02",
        image,
        "the boot sector says SpartaDOS but sector 360 says Atari DOS 2, so the disk's file system is "
        "not known" + nothing);
  }

  // The root's second data sector, not yet needed, is the boot sector.
  image = spartaDisk();
  const uint32_t rootMap = wordAt(image.sector(1) + 9);
  setWordAt(image.sector(rootMap) + 6, 1);
  add("SpartaDOS: the root's sector map names the boot sector", image,
      damaged + "sector 1 of the root directory is also part of the boot sectors" + nothing);

  // A root of two sectors whose map names the first one twice.
  image = spartaDisk();
  EXPECT_TRUE(test::putFile(image, "MORE.DAT", "m"));
  EXPECT_TRUE(test::putFile(image, "LAST.DAT", "l"));
  const uint32_t rootFirst = wordAt(image.sector(rootMap) + 4);
  EXPECT_NE(wordAt(image.sector(rootMap) + 6), 0u);
  setWordAt(image.sector(rootMap) + 6, rootFirst);
  add("SpartaDOS: the root's sector map names a sector twice", image,
      damaged + "sector " + std::to_string(rootFirst) + " of the root directory is used twice" + nothing);

  // A root one byte longer than its four entries: a new entry would lie
  // off their grid.
  image = spartaDisk();
  uint8_t* header = image.sector(wordAt(image.sector(wordAt(image.sector(1) + 9)) + 4));
  EXPECT_EQ(header[3], 4 * 23);
  header[3] = 4 * 23 + 1;
  add("SpartaDOS: a root whose length is no whole number of entries", image,
      damaged +
          "the length of the root directory, 93 bytes, is not a whole number of 23-byte entries" +
          nothing);

  image = dos2Disk("MYDOS *AR0");
  EXPECT_TRUE(test::makeDirectory(image, "GAMES"));
  uint8_t* games = image.sector(361) + 3 * 16;
  EXPECT_EQ(games[0], 0x10);
  setWordAt(games + 3, 717);
  add("MyDOS: a subdirectory that runs past the end of the disk", image,
      "the directory GAMES cannot be read (broken directory), so the sectors its files use are not known" +
          nothing);

  image = dos2Disk();
  data = test::diskUse(image).sectorsOf["DATA.DAT"];
  const std::vector<uint32_t> notes = test::diskUse(image).sectorsOf["NOTES.TXT"];
  linkTo(image, notes.back(), data[1]);
  add("DOS 2: a chain that runs into another file's", image,
      damaged + "sector " + std::to_string(data[1]) + " of NOTES.TXT is also part of DATA.DAT" + nothing);
  image = dos2Disk();
  linkTo(image, data.back(), 365);
  add("DOS 2: a chain that runs into the root directory", image,
      damaged + "sector 365 of DATA.DAT is also part of the root directory" + nothing);
  image = dos2Disk();
  linkTo(image, data.back(), 900);
  add("DOS 2: a chain that leads past the end of the disk", image,
      damaged + "the sector chain of DATA.DAT points outside the disk" + nothing);

  // NOTES.TXT was opened for writing and never closed ($43): no listing
  // shows it, but its entry and its sectors are no free room.
  image = dos2Disk();
  image.sector(361)[2 * 16] = 0x43;
  add("DOS 2: a file left open for writing", image, "", "AUTORUN.SYS");
  return disks;
}

TEST_F(Disks, AtrNeverWritesOverAFileOnADamagedDisk) {
  dir.write("prog.asm", " ORG $3000\nSTART RTS\n RUN START\n");
  for (DamagedDisk& disk : damagedDisks()) {
    SCOPED_TRACE(disk.name);
    const fs::path path = test::writeAtr(dir / "disk.atr", disk.image);
    const std::vector<uint8_t> before = test::readBytes(path);
    const std::map<std::string, std::string> files = test::filesAsReached(disk.image);
    const RunResult r = korvale({"prog.asm", "--atr", "disk.atr"}, false);
    if (!disk.refusal.empty()) {
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_TRUE(r.hasLine("Korvale: error KVL202: disk.atr: " + disk.refusal)) << r.err;
      EXPECT_EQ(test::readBytes(path), before);
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(files.empty());
    output::DiskImage after = test::readAtr(path);
    EXPECT_EQ(test::fileOnDisk(after, disk.stored), test::readFile(dir / "prog.xex"));
    const std::map<std::string, std::string> now = test::filesAsReached(after);
    for (const auto& [file, bytes] : files) {
      const auto found = now.find(file);
      ASSERT_NE(found, now.end()) << file;
      EXPECT_EQ(found->second, bytes) << file;
    }
  }
}

TEST_F(Disks, AStoreThatWouldNotReadBackWholeIsNotWritten) {
  // A MyDOS disk whose directory ends after DOS.SYS, DATA.DAT and NOTES.TXT
  // with an entry of $00, an old entry JUNK behind it that names no first
  // sector. --dir sees the three files; the program would take the end
  // entry's place and bring JUNK into view, a disk that --dir calls broken
  // and --atr refuses. The store is read back before the image is
  // replaced, and the image stays as it was.
  dir.write("prog.asm", " ORG $3000\nSTART RTS\n RUN START\n");
  struct Case {
    const char* name;
    uint8_t flags;
    std::string finding;
  };
  const Case cases[] = {
      {"a directory", 0x10, "is damaged: broken directory JUNK"},
      {"a file", 0x42, "cannot read JUNK: broken sector chain in JUNK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    output::DiskImage image = dos2Disk("MYDOS *AR0");
    uint8_t* junk = image.sector(361) + 4 * 16;
    junk[0] = c.flags;
    std::memcpy(junk + 5, "JUNK       ", 11);
    const fs::path path = test::writeAtr(dir / "disk.atr", image);
    const std::vector<uint8_t> before = test::readBytes(path);
    const RunResult listed = korvale({"--dir", "disk.atr"}, false);
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out.find("JUNK"), std::string::npos) << listed.out;

    const RunResult r = korvale({"prog.asm", "--atr", "disk.atr"}, false);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.hasLine("Korvale: error KVL202: disk.atr: the disk, read back after the store, " +
                          c.finding + "; nothing was written"))
        << r.err;
    EXPECT_EQ(test::readBytes(path), before);
    const RunResult again = korvale({"--dir", "disk.atr"}, false);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, listed.out);
  }
}

// Starts the program a disk's DOS starts, as far as the simulator goes: the
// file loaded as DOS loads it (INIT routines, then RUNAD), and for a file
// made to start through DOSVEC the jump DOS makes through it afterwards.
std::string bootFromDisk(const std::vector<uint8_t>& file, uint16_t end, bool viaDosvec) {
  std::string error;
  const std::optional<std::vector<Segment>> segments = parseXex(file, error);
  if (!segments) return error;
  const auto machine = std::make_unique<sim::AtariSim>();
  if (!test::sharedRom().empty()) machine->loadOsRom(test::sharedRom(), error);
  machine->setExitAddress(end);
  sim::SimResult run = machine->runXex(*segments, std::nullopt, 50'000'000);
  if (viaDosvec && run.ok && !machine->exited)
    run = machine->run(machine->peekWord(sim::os::DOSVEC), 50'000'000);
  if (!run.ok) return run.message;
  return test::trimScreen(machine->screenText());
}

TEST_F(Disks, StoredProgramsStartFromTheDisk) {
  if (test::sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(test::kNoRomMessage);
  struct Case {
    const char* dos;
    const char* file;
    bool viaDosvec;
    const char* name;
  };
  const Case cases[] = {
      {"dos25", "AUTORUN.SYS", false, "Atari DOS 2"}, {"mydos", "HELLO.AR0", true, "MyDOS"},
      {"wolfdos", "HELLO.WR0", true, "WolfDOS"},      {"sparta", "HELLO.COM", false, "SpartaDOS"},
      {"bwdos", "HELLO.COM", false, "BW-DOS"},        {"litedos", "HELLO.AU0", true, "LiteDOS"},
  };
  dir.write("hello.bas", "10 PRINT \"FROM DISK\";1+1\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    const fs::path templatePath = test::writeAtr(dir / "templates" / (std::string(c.dos) + ".atr"),
                                                 test::dosTemplate(c.dos));
    const std::vector<uint8_t> templateBytes = test::readBytes(templatePath);
    fs::remove(dir / "boot.atr");
    const RunResult r = korvale({"hello.bas", "--atr", "boot.atr", "--dos",
                                 "templates/" + std::string(c.dos) + ".atr", "--lab", "hello.lab", "-v"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.hasLine("stored as " + std::string(c.file) + " on boot.atr (" + c.name + ")"))
        << r.err;
    output::DiskImage image = test::readAtr(dir / "boot.atr");
    const std::string stored = test::fileOnDisk(image, c.file);
    ASSERT_FALSE(stored.empty());
    const std::vector<uint8_t> xex = test::readBytes(dir / "hello.xex");
    const std::vector<uint8_t> expected = c.viaDosvec ? wrapForDosvec(xex) : xex;
    EXPECT_EQ(stored, std::string(expected.begin(), expected.end()));
    const std::optional<uint32_t> end =
        test::labelInLabFile(test::readFile(dir / "hello.lab"), "kvl_end");
    ASSERT_TRUE(end);
    EXPECT_EQ(bootFromDisk(std::vector<uint8_t>(stored.begin(), stored.end()),
                           static_cast<uint16_t>(*end), c.viaDosvec),
              "  FROM DISK2\n");
    EXPECT_EQ(test::readBytes(templatePath), templateBytes);  // only read
  }
}

TEST_F(Disks, TemplatesFoundByTheSupportFileSearch) {
  // The DOS boot disks lie under external/dos, here beside the work folder.
  test::writeAtr(dir / "external/dos/MyDOS/MyDos-4.55.atr", test::dosTemplate("mydos"));
  test::writeAtr(dir / "external/dos/Atari DOS 2/Atari DOS II Vers. 2.5.atr", test::dosTemplate("dos25"));
  dir.write("prog.asm", " ORG $3000\nSTART RTS\n RUN START\n");
  const RunResult my = korvale({"prog.asm", "--atr", "my.atr", "--dos", "mydos"}, false);
  EXPECT_EQ(my.status, 0) << my.err;
  output::DiskImage image = test::readAtr(dir / "my.atr");
  EXPECT_FALSE(test::fileOnDisk(image, "PROG.AR0").empty());
  const RunResult plain = korvale({"prog.asm", "--atr", "plain.atr"}, false);
  EXPECT_EQ(plain.status, 0) << plain.err;
  image = test::readAtr(dir / "plain.atr");
  EXPECT_EQ(test::fileOnDisk(image, "AUTORUN.SYS"), test::readFile(dir / "prog.xex"));

  // Stored again on the same disk: one file, replaced.
  ASSERT_EQ(korvale({"prog.asm", "--atr", "my.atr"}, false).status, 0);
  image = test::readAtr(dir / "my.atr");
  std::string error;
  const auto fileSystem = output::openFileSystem(image, error);
  ASSERT_TRUE(fileSystem) << error;
  EXPECT_EQ(fileSystem->listDirectory("", error)->size(), 2u);

  // -v tells which file the program replaced.
  const RunResult again = korvale({"prog.asm", "--atr", "my.atr", "-v"}, false);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(again.hasLine("replaced the existing PROG.AR0 on my.atr")) << again.err;
  const RunResult fresh = korvale({"prog.asm", "--atr", "fresh.atr", "-v"}, false);
  EXPECT_TRUE(fresh.hasLine("replaced the existing AUTORUN.SYS on fresh.atr")) << fresh.err;
  const RunResult other = korvale({"prog.asm", "-o", "other.xex", "--atr", "my.atr", "-v"}, false);
  EXPECT_EQ(other.err.find("replaced"), std::string::npos) << other.err;

  // A boot disk that is not installed: the message says where it was looked
  // for, the work folder and the folders above it among them.
  const RunResult none = korvale({"prog.asm", "--atr", "x.atr", "--dos", "sparta"}, false);
  EXPECT_EQ(none.status, 1);
  const std::string start =
      "Korvale: error KVL200: --dos sparta: the boot disk 'external/dos/SpartaDOS/Spartados_3.2g.atr' was not "
      "found; looked in " + fs::canonical(dir.path()).string() + ", " +
      fs::canonical(dir.path()).parent_path().string() + ", ";
  ASSERT_EQ(none.errLines().size(), 1u) << none.err;
  EXPECT_EQ(none.errLines()[0].rfind(start, 0), 0u) << none.err;
}

// Runs that store onto one image at the same time (a make -j over a folder
// of programs) take turns: every program lands on the image, each says so,
// and nothing is left beside the image. Also when the first of them makes
// the image from the template.
TEST_F(Disks, StoresOntoOneImageAtTheSameTimeAllLand) {
  constexpr int kRuns = 8;
  struct Case {
    const char* dos;
    bool imageThere;
  };
  for (const Case& c :
       {Case{"mydos", false}, Case{"mydos", true}, Case{"bwdos", false}, Case{"bwdos", true}}) {
    const bool sparta = std::string(c.dos) == "bwdos";
    SCOPED_TRACE(std::string(c.dos) + (c.imageThere ? ", the image there" : ", a new image"));
    const fs::path folder = dir / (std::string(c.dos) + (c.imageThere ? "-there" : "-new"));
    test::writeAtr(folder / "template.atr", test::dosTemplate(c.dos));
    if (c.imageThere) test::writeAtr(folder / "disk.atr", test::dosTemplate(c.dos));
    // Program n is pn.asm, stored as Pn.
    const auto program = [](int n) { return std::string("p").append(std::to_string(n)); };
    std::vector<std::vector<std::string>> runs;
    for (int n = 1; n <= kRuns; ++n) {
      test::writeFile(folder / (program(n) + ".asm"),
                      std::string(" ORG $3000\nSTART LDA #").append(std::to_string(n)) +
                          "\n RTS\n RUN START\n");
      runs.push_back(
          {KVL_BINARY, program(n) + ".asm", "--atr", "disk.atr", "--dos", "template.atr", "-v"});
    }
    const std::vector<RunResult> results = test::runTogether(runs, folder);

    test::OpenDisk disk(test::readAtr(folder / "disk.atr"));
    ASSERT_TRUE(disk.fs) << disk.error;
    const std::vector<std::string> names = disk.names();
    std::set<std::string> expectedFolder{"disk.atr", "template.atr"};
    for (int n = 1; n <= kRuns; ++n) {
      SCOPED_TRACE(n);
      const std::string base = toUpper(program(n));
      const RunResult& r = results[static_cast<std::size_t>(n - 1)];
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.err.find("stored as " + base + "."), std::string::npos) << r.err;
      expectedFolder.insert({program(n) + ".asm", program(n) + ".xex"});
      // Its one file on the disk, with its bytes.
      std::vector<std::string> stored;
      for (const std::string& name : names)
        if (name.rfind(base + ".", 0) == 0) stored.push_back(name);
      ASSERT_EQ(stored.size(), 1u) << "on the disk: " << testing::PrintToString(names);
      const std::vector<uint8_t> xex = test::readBytes(folder / (program(n) + ".xex"));
      const std::vector<uint8_t> expected = sparta ? xex : wrapForDosvec(xex);
      EXPECT_EQ(disk.read(stored[0]), std::string(expected.begin(), expected.end()));
      if (sparta) {
        const std::string startup = disk.read("STARTUP.BAT").value_or("");
        EXPECT_NE(startup.find(base + "\x9B"), std::string::npos) << startup;
      }
    }
    std::set<std::string> inFolder;
    for (const auto& entry : fs::directory_iterator(folder))
      inFolder.insert(entry.path().filename().string());
    EXPECT_EQ(inFolder, expectedFolder);
  }
}

TEST_F(Disks, RunBootsTheDiskWhenItsDosStartsTheProgram) {
  if (!test::shellScriptsRun()) GTEST_SKIP() << test::kNoShellScripts;
  // A stand-in emulator that notes the arguments it was started with.
  dir.write("emu/fake", "#!/bin/sh\necho \"$@\" > started.tmp && mv started.tmp started.txt\n");
  fs::permissions(dir / "emu" / "fake", fs::perms::owner_all);
  const auto started = [&]() {
    const fs::path file = dir / "emu" / "started.txt";
    for (int i = 0; i < 500 && !fs::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string text = test::readFile(file);
    fs::remove(file);
    return text;
  };
  test::writeAtr(dir / "mydos.atr", test::dosTemplate("mydos"));
  test::writeAtr(dir / "plain.atr", test::formatDos2());
  dir.write("game.xex", std::string("\xFF\xFF\x00\x30\x00\x30\x60\xE0\x02\xE1\x02\x00\x30", 13));

  // An executable given as the input is stored and its disk booted.
  RunResult r = korvale({"game.xex", "--run", "--atr", "boot.atr", "--dos", "mydos.atr", "--emulator",
                         "emu/fake"}, false);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(started(), fs::absolute(dir / "boot.atr").lexically_normal().string() + "\n");
  output::DiskImage image = test::readAtr(dir / "boot.atr");
  EXPECT_FALSE(test::fileOnDisk(image, "GAME.AR0").empty());

  // A disk that boots no DOS: the executable itself is started.
  dir.write("prog.asm", " ORG $3000\nSTART RTS\n RUN START\n");
  r = korvale({"prog.asm", "--run", "--atr", "plain.atr", "--emulator", "emu/fake"}, false);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.hasLine("Korvale: warning KVL219: --atr: plain.atr boots no DOS, so nothing starts "
                        "the program; it is stored as PROG.XEX"))
      << r.err;
  EXPECT_EQ(started(), "-run " + fs::absolute(dir / "prog.xex").lexically_normal().string() + "\n");
}

// A SAVEd program: 10 PRINT "HELLO" / 20 PRINT 6*7, no variables.
std::vector<uint8_t> savedHello() {
  const std::vector<uint8_t> statements = {
      0x0A, 0x00, 0x0D, 0x0D, 0x20, 0x0F, 0x05, 'H', 'E', 'L', 'L', 'O', 0x16,
      0x14, 0x00, 0x15, 0x15, 0x20, 0x0E, 0x40, 0x06, 0x00, 0x00, 0x00, 0x00,
      0x24, 0x0E, 0x40, 0x07, 0x00, 0x00, 0x00, 0x00, 0x16};
  const std::vector<uint8_t> immediate = {0x00, 0x80, 0x06, 0x06, 0x19, 0x16};
  const unsigned stmtab = 0x100;
  const unsigned stmcur = stmtab + static_cast<unsigned>(statements.size());
  const unsigned starp = stmcur + static_cast<unsigned>(immediate.size());
  std::vector<uint8_t> saved;
  for (const unsigned w : {0u, 0x100u, 0x100u, 0x100u, stmtab, stmcur, starp}) {
    saved.push_back(static_cast<uint8_t>(w));
    saved.push_back(static_cast<uint8_t>(w >> 8));
  }
  saved.insert(saved.end(), statements.begin(), statements.end());
  saved.insert(saved.end(), immediate.begin(), immediate.end());
  return saved;
}

TEST_F(Disks, SavedProgramWithBytesAfterItsEnd) {
  // A SAVEd file on a disk is often longer than its header says; the
  // interpreter LOADs the program and ignores the rest.
  std::vector<uint8_t> saved = savedHello();
  const std::vector<uint8_t> program = saved;
  saved.insert(saved.end(), 16, 0x9B);
  output::DiskImage image = test::formatDos2();
  ASSERT_TRUE(test::putFile(image, "HELLO.BAS", std::string(saved.begin(), saved.end())));
  test::writeAtr(dir / "disk.atr", image);
  const RunResult listed =
      korvale({"disk.atr:HELLO.BAS", "--list", "hello.lst", "--save", "hello.bas", "-v", "-o", "p.xex"},
              false);
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(test::readFile(dir / "hello.lst"), "10 PRINT \"HELLO\"\n20 PRINT 6*7\n");
  EXPECT_EQ(test::readBytes(dir / "hello.bas"), program);
  EXPECT_TRUE(listed.hasLine("disk.atr:HELLO.BAS: 16 byte(s) after the end of the SAVEd program ignored"))
      << listed.err;

  if (test::sharedRom().empty()) GTEST_SKIP() << test::kNoRomMessage;
  const RunResult r = simulate("disk.atr:HELLO.BAS");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "  HELLO\n  42\n");
}

TEST_F(Disks, ProgramInsideAnXex) {
  const std::vector<uint8_t> saved = savedHello();
  const std::vector<uint8_t> xex = test::basicLoaderXex(saved, 0x1CFC);
  test::writeFile(dir / "game.xex", std::string(xex.begin(), xex.end()));

  const RunResult listed = korvale({"game.xex", "--list", "game.lst", "--save", "game.bas"}, false);
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(test::readFile(dir / "game.lst"), "10 PRINT \"HELLO\"\n20 PRINT 6*7\n");
  EXPECT_EQ(test::readBytes(dir / "game.bas"), saved);
  EXPECT_FALSE(fs::exists(dir / "game.xex.xex"));

  if (test::sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(test::kNoRomMessage);
  const RunResult r = simulate("game.xex");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "  HELLO\n  42\n");

  // An executable that holds no program.
  test::writeFile(dir / "plain.xex", std::string("\xFF\xFF\x00\x30\x00\x30\x60\xE0\x02\xE1\x02\x00\x30", 13));
  const RunResult none = korvale({"plain.xex", "-o", "out.xex"}, false);
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(none.hasLine("Korvale: error KVL201: plain.xex: no BASIC program in it: it never "
                           "leaves RAM for BASIC"))
      << none.err;
}

}  // namespace
}  // namespace kvl
