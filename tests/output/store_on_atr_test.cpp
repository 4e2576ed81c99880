// Storing the executable on a disk: the name each DOS starts, STARTUP.BAT,
// images made from templates, the messages, and the bytes read back.

#include "output/store_on_atr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "asm/xex.h"
#include "helpers/disk_images.h"
#include "helpers/open_disk.h"
#include "helpers/test_files.h"
#include "output/list_disk.h"

namespace kvl::output {
namespace {

using test::OpenDisk;
using test::word16At;

namespace fs = std::filesystem;

// A small executable: a segment at $3000 and its run address.
std::vector<uint8_t> program() {
  Segment code;
  code.address = 0x3000;
  code.bytes = {0xA9, 0x01, 0x60};
  XexStart start;
  start.runAddress = 0x3000;
  start.hasRun = true;
  return buildXex({code}, start);
}

// One char for each byte, so file contents, $9B line ends included, compare directly with the
// strings that reading a file from a disk gives.
std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The cases fix the order of the cuts: the folder and the last extension go, then characters that
// are no letter or digit, then leading digits, and the rest is put in upper case and cut to eight.
// So "game.v2.xex" keeps its inner "v2" as GAMEV2, and "2048.xex", with nothing left, falls back
// to PROGRAM.
TEST(DosFileName, FromTheExecutable) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"2048.xex", "PROGRAM"},   {"my-game2.xex", "MYGAME2"}, {"abcdefghij.xex", "ABCDEFGH"},
      {"dir/snake.xex", "SNAKE"}, {"9lives.xex", "LIVES"},    {"game.v2.xex", "GAMEV2"},
  };
  for (const Case& c : cases) EXPECT_EQ(dosFileName(c.path), c.name) << c.path;
}

TEST(DetectDos, EachTemplateAndTheDisksWithoutOne) {
  struct Case {
    const char* name;
    DiskImage image;
    DosKind kind;
  };
  // A SpartaDOS disk whose DOS file lies in a subdirectory. The same format without such a file
  // counts as no DOS below, so the file and not the format decides.
  DiskImage bwInFolder = test::formatSparta(720);
  ASSERT_TRUE(test::makeDirectory(bwInFolder, "DOS"));
  ASSERT_TRUE(test::putFile(bwInFolder, "DOS>XBW130.DOS", "bw"));
  const Case cases[] = {
      {"dos25", test::dosTemplate("dos25"), DosKind::AtariDos2},
      {"mydos", test::dosTemplate("mydos"), DosKind::MyDos},
      {"wolfdos", test::dosTemplate("wolfdos"), DosKind::WolfDos},
      {"sparta", test::dosTemplate("sparta"), DosKind::SpartaDos},
      {"bwdos", test::dosTemplate("bwdos"), DosKind::BwDos},
      {"litedos", test::dosTemplate("litedos"), DosKind::LiteDos},
      {"BW-DOS in the DOS folder", bwInFolder, DosKind::BwDos},
      {"DOS 2 without DOS.SYS", test::formatDos2(), DosKind::None},
      {"SpartaDOS without a DOS file", test::formatSparta(720), DosKind::None},
      {"LiteDOS without boot code", test::formatLiteDos(720, 1, 128, false), DosKind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDisk disk(c.image);
    EXPECT_EQ(detectDos(*disk.fs, disk.image), c.kind);
  }
  EXPECT_STREQ(dosName(DosKind::BwDos), "BW-DOS");
  EXPECT_STREQ(dosName(DosKind::None), "no DOS");
  // A value cast from outside the list gets the same text as None instead of a null or garbage
  // string.
  EXPECT_STREQ(dosName(static_cast<DosKind>(9)), "no DOS");
}

TEST(AutorunName, TheNameEachDosStarts) {
  // This DOS starts one fixed name, so the program's name "GAME" leaves no trace in the result,
  // and there is no command to put in a batch file.
  OpenDisk dos2(test::dosTemplate("dos25"));
  AutorunName name = autorunName(*dos2.fs, DosKind::AtariDos2, "GAME");
  EXPECT_EQ(name.fileName, "AUTORUN.SYS");
  EXPECT_FALSE(name.viaDosvec);
  EXPECT_EQ(name.command, "");

  OpenDisk sparta(test::dosTemplate("sparta"));
  // The lower-case name comes back in upper case, both in the file name and in the command, which
  // is the line storeProgram later adds to STARTUP.BAT.
  name = autorunName(*sparta.fs, DosKind::SpartaDos, "game");
  EXPECT_EQ(name.fileName, "GAME.COM");
  EXPECT_EQ(name.command, "GAME");
  EXPECT_FALSE(name.viaDosvec);

  OpenDisk wolf(test::dosTemplate("wolfdos"));
  EXPECT_EQ(autorunName(*wolf.fs, DosKind::WolfDos, "GAME").fileName, "GAME.WR0");
  // An empty program name falls back to AUTORUN, while the extension is still the one of this DOS.
  OpenDisk lite(test::dosTemplate("litedos"));
  EXPECT_EQ(autorunName(*lite.fs, DosKind::LiteDos, "").fileName, "AUTORUN.AU0");

  // MyDOS: the file of that name is replaced, another program gets the next
  // digit, and the digit stops at 9.
  OpenDisk my(test::dosTemplate("mydos"));
  // The checks from here on build on each other: each file written stays on the disk and changes
  // the digit of the next answer, so their order matters.
  name = autorunName(*my.fs, DosKind::MyDos, "GAME");
  EXPECT_EQ(name.fileName, "GAME.AR0");
  EXPECT_TRUE(name.viaDosvec);
  ASSERT_TRUE(my.write("GAME.AR0", "1"));
  EXPECT_EQ(autorunName(*my.fs, DosKind::MyDos, "GAME").fileName, "GAME.AR0");
  EXPECT_EQ(autorunName(*my.fs, DosKind::MyDos, "OTHER").fileName, "OTHER.AR1");
  // With AR0 and AR8 on the disk the answer is AR9, though AR1 is unused: the digit follows the
  // highest one present, not the first gap.
  ASSERT_TRUE(my.write("LAST.AR8", "8"));
  EXPECT_EQ(autorunName(*my.fs, DosKind::MyDos, "OTHER").fileName, "OTHER.AR9");
  ASSERT_TRUE(my.write("LATER.AR9", "9"));
  EXPECT_EQ(autorunName(*my.fs, DosKind::MyDos, "OTHER").fileName, "OTHER.AR9");
  // ARX ends in no digit, so this file neither counts as a start file nor is taken as the one to
  // replace: NOTE still gets AR9, not NOTE.ARX.
  ASSERT_TRUE(my.write("NOTE.ARX", "not a start file"));
  EXPECT_EQ(autorunName(*my.fs, DosKind::MyDos, "NOTE").fileName, "NOTE.AR9");
}

TEST(StoreProgram, StartupBat) {
  const std::vector<uint8_t> xex = program();
  struct Case {
    const char* name;
    // No value means the file does not exist, which is a different start from an empty file.
    std::optional<std::string> before;
    std::string after;
  };
  // The command is added once, on a line of its own: a last line without an end gets its $9B
  // first, and a line that already matches, whatever its case and line end, leaves the file as it
  // was. In the literals \x9B stops before the G because G is no hex digit; a program name
  // starting with A to F would have to be split off into a second literal.
  const Case cases[] = {
      {"no STARTUP.BAT", std::nullopt, "GAME\x9B"},
      {"ended by $9B", std::string("X32\x9B"), "X32\x9BGAME\x9B"},
      {"not ended", std::string("X32"), "X32\x9BGAME\x9B"},
      {"there already, CR LF", std::string("x32\r\ngame\r\n"), "x32\r\ngame\r\n"},
      {"there already, last", std::string("X32\x9Bgame"), "X32\x9Bgame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDisk disk(test::dosTemplate("sparta"));
    if (c.before) {
      ASSERT_TRUE(disk.write("STARTUP.BAT", *c.before));
    }
    // The name is worked out on the same open disk that is then written, since for some DOSes it
    // depends on the files already there.
    const AutorunName name = autorunName(*disk.fs, DosKind::SpartaDos, "GAME");
    ASSERT_TRUE(storeProgram(*disk.fs, name, xex, disk.error)) << disk.error;
    EXPECT_EQ(disk.read("STARTUP.BAT"), c.after);
    EXPECT_EQ(disk.read("GAME.COM"), text(xex));
  }
}

TEST(StoreProgram, LockedFiles) {
  const std::vector<uint8_t> xex = program();
  OpenDisk dos2(test::dosTemplate("dos25"));
  dos2.image.sector(361)[0] |= 0x20;  // AUTORUN.SYS, the template's first file
  // The bit was set by position, in the first directory entry. If the template ever began with
  // another file, that one would be locked, and the test stops here instead of failing with a
  // puzzling message.
  ASSERT_EQ(dos2.list()[0].name, "AUTORUN.SYS");
  ASSERT_TRUE(dos2.list()[0].locked);
  EXPECT_FALSE(storeProgram(*dos2.fs, autorunName(*dos2.fs, DosKind::AtariDos2, "X"), xex, dos2.error));
  EXPECT_EQ(dos2.error, "file is locked on the disk: AUTORUN.SYS");

  // A protected STARTUP.BAT is replaced all the same.
  OpenDisk sparta(test::dosTemplate("sparta"));
  ASSERT_TRUE(sparta.write("STARTUP.BAT", "X32\x9B"));
  // Nothing is locked before the change below, so a locked entry afterwards can only come from the
  // bit set by hand.
  for (const DirectoryEntry& entry : sparta.list()) ASSERT_FALSE(entry.locked);
  // Bytes 9 and 10 of a SpartaDOS boot sector hold the number of the root directory's first sector
  // map.
  const uint32_t rootMap = word16At(sparta.image.sector(1) + 9);
  // The map begins with two link words, so its first data sector number is at offset 4. Directory
  // entries are 23 bytes and entry 0 is the directory's own header, so 2 * 23 = 46 is the flag
  // byte of the second file, which is list()[1]. Bit 0 of the flags locks the file.
  sparta.image.sector(word16At(sparta.image.sector(rootMap) + 4))[2 * 23] |= 0x01;
  ASSERT_TRUE(sparta.list()[1].locked);
  ASSERT_TRUE(storeProgram(*sparta.fs, autorunName(*sparta.fs, DosKind::SpartaDos, "G"), xex,
                           sparta.error))
      << sparta.error;
  EXPECT_EQ(sparta.read("STARTUP.BAT"), "X32\x9BG\x9B");
}

// storeOnAtr with templates in a folder of the test's own, found by a finder
// that looks only there.
class StoreOnAtr : public ::testing::Test {
 protected:
  StoreOnAtr() {
    // The sink holds a pointer to this fixture, so messages land in the lines of the test that is
    // running.
    diagnostics.sink = [this](const std::string& line) { lines.push_back(line); };
    options.input = dir / "prog.bas";
    // The name on the disk comes from this output file: prog.xex gives PROG here, and a test that
    // changes it to hello.xex gets HELLO.
    options.output = dir / "prog.xex";
    // The templates are kept without an extension; a test that needs a path ending in .atr has to
    // copy one first.
    for (const char* dos : {"dos25", "mydos", "wolfdos", "sparta", "bwdos", "litedos"})
      test::writeAtr(templates / dos, test::dosTemplate(dos));
  }

  fs::path store(const std::vector<uint8_t>& xex = program()) {
    // Each call starts with an empty list, so the checks after it see the messages of that one
    // store.
    lines.clear();
    return storeOnAtr(
        options, xex, diagnostics,
        [this](const std::vector<fs::path>& candidates, std::vector<fs::path>& searched) {
          // The candidates are kept for the test to compare. They are not cleared between calls,
          // so after a store that never asks the finder they are still those of an earlier one.
          asked = candidates;
          // These folders are what the "was not found; looked in" message lists, in this order.
          searched = {templates, dir.path()};
          std::optional<fs::path> found;
          // Only the first candidate is looked up, and generic_string gives it forward slashes on
          // every platform, as the map's keys have them.
          const auto name = kTemplateNames.find(candidates.at(0).generic_string());
          if (name != kTemplateNames.end() && fs::exists(templates / name->second))
            found = templates / name->second;
          return found;
        },
        lockWait);
  }

  // The templates' places for the support-file search, and the --dos names
  // the test keeps them under.
  const std::map<std::string, std::string> kTemplateNames = {
      {"external/dos/Atari DOS 2/Atari DOS II Vers. 2.5.atr", "dos25"},
      {"external/dos/MyDOS/MyDos-4.55.atr", "mydos"},
      {"external/dos/SpartaDOS/Spartados_3.2g.atr", "sparta"},
      {"external/dos/Bw Dos/Bw DOS 1.30 A.atr", "bwdos"},
      {"external/dos/LiteDOS/LiteDOS-SE (DUP-fix build 2022-02-07).atr", "litedos"},
      {"external/dos/WolfDOS/WDOS.atr", "wolfdos"},
  };

  // Members are initialised in the order they are declared, so the folder has to stay above the
  // templates path that is built from it.
  const test::TempDir dir{"kvl-store"};
  const fs::path templates = dir / "templates";
  Options options;
  Diagnostics diagnostics;
  std::vector<std::string> lines;
  std::vector<fs::path> asked;
  // A test can shorten this before calling store, so that waiting for a held lock does not slow
  // the run.
  std::chrono::milliseconds lockWait = kLockWait;
};

TEST_F(StoreOnAtr, NewImageFromEachTemplate) {
  const std::vector<uint8_t> xex = program();
  struct Case {
    const char* dos;
    const char* file;
    // True for the DOSes that start the program through DOSVEC: their file holds the wrapped
    // executable, the others' the executable byte for byte.
    bool wrapped;
    const char* searched;
  };
  const Case cases[] = {
      {"", "AUTORUN.SYS", false, "external/dos/Atari DOS 2/Atari DOS II Vers. 2.5.atr"},
      {"mydos", "PROG.AR0", true, "external/dos/MyDOS/MyDos-4.55.atr"},
      {"wolfdos", "PROG.WR0", true, "external/dos/WolfDOS/WDOS.atr"},
      {"sparta", "PROG.COM", false, "external/dos/SpartaDOS/Spartados_3.2g.atr"},
      {"bwdos", "PROG.COM", false, "external/dos/Bw Dos/Bw DOS 1.30 A.atr"},
      {"litedos", "PROG.AU0", true, "external/dos/LiteDOS/LiteDOS-SE (DUP-fix build 2022-02-07).atr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    options.dos = c.dos;
    // An empty name stands for no --dos, which uses the dos25 template. Each case names an image
    // of its own, so none finds an image left by the one before.
    options.atr = std::string("disk-") + (c.dos[0] ? c.dos : "default") + ".atr";
    // Compared again at the end of the case: the template is only a source and must keep its
    // bytes.
    const std::vector<uint8_t> templateBefore = test::readBytes(templates / (c.dos[0] ? c.dos : "dos25"));
    const fs::path image = store(xex);
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_EQ(asked, std::vector<fs::path>{c.searched});
    // A relative image that is not there is made in the program's folder.
    EXPECT_EQ(image, dir / options.atr);
    DiskImage written = test::readAtr(image);
    ASSERT_NE(written.sectorCount, 0u);
    EXPECT_EQ(test::fileOnDisk(written, c.file), text(c.wrapped ? wrapForDosvec(xex) : xex));
    EXPECT_EQ(test::readBytes(templates / (c.dos[0] ? c.dos : "dos25")), templateBefore);
  }
}

TEST_F(StoreOnAtr, AnExistingImageIsWrittenThroughRename) {
  const fs::path image = test::writeAtr(dir / "disk.atr", test::dosTemplate("mydos"));
  const std::vector<uint8_t> before = test::readBytes(image);
  // A second name of the old file keeps the old bytes: the new image is a
  // new file renamed into place, not the old one rewritten.
  fs::create_hard_link(image, dir / "old.atr");
  options.atr = image;
  options.dos = "nonsense";  // not looked at when the image exists
  EXPECT_EQ(store(), image);
  // The text after << is evaluated only when the check fails, that is when there is a line, so
  // lines[0] is not reached on an empty list.
  EXPECT_TRUE(lines.empty()) << lines[0];
  EXPECT_EQ(test::readBytes(dir / "old.atr"), before);
  EXPECT_NE(test::readBytes(image), before);
  // Stored again, the program replaces its file.
  EXPECT_EQ(store(), image);
  OpenDisk disk(test::readAtr(image));
  // The exact list shows that two stores leave one PROG.AR0, not an AR0 and an AR1.
  EXPECT_EQ(disk.names(), (std::vector<std::string>{"DOS.SYS", "PROG.AR0"}));
  // The temporary file that is renamed into place must not be left in the folder after either
  // store.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().extension() == ".tmp", false) << entry.path();
}

// While another run stores onto the image (it holds the image's lock), a
// store waits; one that waited its time out gives up with error 202 and
// changes nothing. The lock file is hidden beside the image and goes with
// the run that held it.
TEST_F(StoreOnAtr, AnImageAnotherRunHoldsIsLeftAlone) {
  const fs::path image = test::writeAtr(dir / "disk.atr", test::dosTemplate("mydos"));
  const std::vector<uint8_t> before = test::readBytes(image);
  const fs::path lockFile = dir / ".disk.atr.lock";
  EXPECT_EQ(lockFileOf(image), lockFile);
  options.atr = image;
  lockWait = std::chrono::milliseconds(200);
  {
    std::string error;
    // A wait of 0 ms is enough because nobody holds the lock yet. The lock lives until the end of
    // this block, and letting it go there also removes the lock file.
    const platform::FileLock other = lockForReplacing(image, std::chrono::milliseconds(0), error);
    ASSERT_TRUE(other.held()) << error;
    EXPECT_TRUE(fs::exists(lockFile));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(store(), fs::path());
    // Only a lower limit is checked: a slow machine may take longer, but giving up before the 200
    // ms would be wrong. The steady clock does not jump when the system time is set.
    EXPECT_GE(std::chrono::steady_clock::now() - start, lockWait);
    EXPECT_EQ(lines,
              std::vector<std::string>{"Korvale: error KVL202: " + image.string() +
                                       ": another run holds its lock file '" + lockFile.string() +
                                       "' and did not let go within 200 ms; nothing was written"});
    EXPECT_EQ(test::readBytes(image), before);
  }
  EXPECT_FALSE(fs::exists(lockFile));
  EXPECT_EQ(store(), image);
  EXPECT_TRUE(lines.empty()) << lines[0];
  EXPECT_NE(test::readBytes(image), before);
  EXPECT_FALSE(fs::exists(lockFile));

  // Behind a symbolic link, the lock is the linked file's.
  const fs::path link = dir / "link.atr";
  // Where the system does not allow a link to be made, this part is skipped. A lock named after
  // the link would be .link.atr.lock, and two runs could then write the same image under different
  // locks.
  if (test::makeSymlink(image, link)) {
    EXPECT_EQ(lockFileOf(link), lockFile);
  }
}

TEST_F(StoreOnAtr, Messages) {
  const std::string noSuchDisk =
      ": no such disk (dos25, mydos, sparta, bwdos, litedos, wolfdos, or an .atr file)";
  // There is no such image yet, so each store has to get a template, and the failing ones must not
  // leave a new.atr behind.
  options.atr = "new.atr";
  struct Case {
    const char* dos;
    std::string line;
  };
  // Names and the .atr ending are matched with their case: MYDOS and MyDOS.Atr are both unknown
  // disks (KVL200), while missing.atr is taken as a path and fails on opening (KVL201).
  const Case cases[] = {
      {"atari", "Korvale: error KVL200: --dos atari" + noSuchDisk},
      {"MyDOS.Atr", "Korvale: error KVL200: --dos MyDOS.Atr" + noSuchDisk},
      {"MYDOS", "Korvale: error KVL200: --dos MYDOS" + noSuchDisk},
      {"missing.atr", "Korvale: error KVL201: missing.atr: cannot open file 'missing.atr'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    options.dos = c.dos;
    EXPECT_EQ(store(), fs::path());
    EXPECT_EQ(lines, std::vector<std::string>{c.line});
    EXPECT_FALSE(fs::exists(dir / "new.atr"));
  }

  // A template that is no disk, and one the finder does not find.
  dir.write("junk.atr", "not a disk");
  options.dos = (dir / "junk.atr").string();
  EXPECT_EQ(store(), fs::path());
  EXPECT_EQ(lines, std::vector<std::string>{"Korvale: error KVL201: " + options.dos +
                                            ": not an ATR disk image (missing $96 $02 header)"});
  // A boot disk that is not installed: where it was looked for.
  fs::remove(templates / "litedos");
  options.dos = "litedos";
  store();
  EXPECT_EQ(lines, std::vector<std::string>{
                       "Korvale: error KVL200: --dos litedos: the boot disk 'external/dos/LiteDOS/LiteDOS-SE "
                       "(DUP-fix build 2022-02-07).atr' was not found; looked in " +
                       templates.string() + ", " + dir.path().string()});

  // A relative template path is found beside the program.
  options.dos = "templates/bwdos.atr";
  fs::copy_file(templates / "bwdos", dir / "templates" / "bwdos.atr");
  // This has to stay the last step: it creates new.atr, and once the image exists --dos is no
  // longer looked at.
  EXPECT_EQ(store(), dir / "new.atr");
  EXPECT_TRUE(lines.empty());
}

TEST_F(StoreOnAtr, NoDosAndLowOrigins) {
  const fs::path plain = test::writeAtr(dir / "plain.atr", test::formatDos2());
  options.atr = plain;
  // This stays set for both halves. On the disk without a DOS it brings no warning of its own, as
  // there is no DOS in memory to overwrite.
  options.origin = 0x0700;
  // An empty path does not mean here that nothing was written: the program is on the disk, as the
  // check of PROG.XEX shows, but the disk will not start it.
  EXPECT_EQ(store(), fs::path());
  EXPECT_EQ(lines, std::vector<std::string>{
                       "Korvale: warning KVL219: --atr: " + plain.string() +
                       " boots no DOS, so nothing starts the program; it is stored as PROG.XEX"});
  DiskImage written = test::readAtr(plain);
  EXPECT_EQ(test::fileOnDisk(written, "PROG.XEX"), text(program()));

  test::writeAtr(dir / "dos.atr", test::dosTemplate("dos25"));
  options.atr = dir / "dos.atr";
  // With a DOS on the disk the path comes back and the low origin is only a warning. It follows
  // options.origin, not the executable, whose segment is at $3000.
  EXPECT_EQ(store(), dir / "dos.atr");
  EXPECT_EQ(lines, std::vector<std::string>{
                       "Korvale: warning KVL219: --atr: the program starts at $0700, where the DOS "
                       "it is booted with lives; it will not be there to use"});
}

TEST_F(StoreOnAtr, ADamagedMapWritesNothing) {
  // The VTOC calls DOS.SYS's first sector free: the program is not stored
  // there, nor anywhere else, and the image stays as it was.
  DiskImage image = test::dosTemplate("dos25");
  OpenDisk disk(image);
  // Sectors are numbered from 1, so 0 can stand for "DOS.SYS not found".
  uint32_t first = 0;
  for (const DirectoryEntry& entry : disk.list())
    if (entry.name == "DOS.SYS") first = entry.firstSector;
  ASSERT_NE(first, 0u);
  // The map starts at byte 10 of the VTOC, one bit a sector, the highest bit first, and a set bit
  // means free. Sector 4, say, would be byte 10 + 0 and bit $80 >> 4 = $08.
  image.sector(360)[10 + first / 8] |= static_cast<uint8_t>(0x80 >> (first % 8));
  // The low byte of the free-sector count goes up with the bit, so count and map still agree and
  // the only thing wrong is the sector that DOS.SYS uses.
  ++image.sector(360)[3];
  const fs::path path = test::writeAtr(dir / "damaged.atr", image);
  const std::vector<uint8_t> before = test::readBytes(path);
  options.atr = path;
  EXPECT_EQ(store(), fs::path());
  EXPECT_EQ(lines, std::vector<std::string>{"Korvale: error KVL202: " + path.string() +
                                            ": the disk's free-sector map is damaged: it marks sector " +
                                            std::to_string(first) + " of DOS.SYS free; nothing was written"});
  EXPECT_EQ(test::readBytes(path), before);
}

TEST_F(StoreOnAtr, SpartaDirectoryEndingInAnUnusedEntry) {
  // A root of 115 bytes: its header, three files and an entry of flags 0,
  // which ends the list for the DOS. The stored program takes that entry;
  // storing it again replaces it and takes no more room.
  for (const char* dos : {"sparta", "bwdos"}) {
    SCOPED_TRACE(dos);
    DiskImage image = test::dosTemplate(dos);
    ASSERT_TRUE(test::putFile(image, "README", "r"));
    ASSERT_TRUE(test::putFile(image, "DATA.DAT", "d"));
    const uint32_t rootMap = word16At(image.sector(1) + 9);
    uint8_t* header = image.sector(word16At(image.sector(rootMap) + 4));
    // The low byte of the directory's length: 92 bytes are the header and three files, the
    // template's own and the two just added.
    ASSERT_EQ(header[3], 4 * 23);
    // 115 bytes take in one more entry, which has not been used, so its flags are 0.
    header[3] = 5 * 23;
    const std::vector<std::string> before = test::spartaRootNames(image);
    ASSERT_EQ(before.size(), 3u);
    options.atr = test::writeAtr(dir / "sparta.atr", image);
    options.output = dir / "hello.xex";
    // Taken before the first store, as the base for the count of sectors used below.
    const unsigned free0 = OpenDisk(image).fs->freeSectors();

    // The order matters: HELLO.COM takes the unused fourth place and STARTUP.BAT is appended
    // behind it.
    std::vector<std::string> expected = before;
    expected.push_back("HELLO.COM");
    expected.push_back("STARTUP.BAT");
    ASSERT_EQ(store(), options.atr);
    EXPECT_EQ(lines, std::vector<std::string>{});
    OpenDisk once(test::readAtr(options.atr));
    EXPECT_EQ(test::spartaRootNames(once.image), expected);
    ASSERT_EQ(store(), options.atr);
    OpenDisk twice(test::readAtr(options.atr));
    EXPECT_EQ(test::spartaRootNames(twice.image), expected);
    EXPECT_EQ(twice.names(), expected);
    EXPECT_EQ(twice.read("HELLO.COM"), text(program()));
    EXPECT_EQ(twice.read("STARTUP.BAT"), "HELLO\x9B");

    // One copy's sectors, and one for the root's growth past 128 bytes.
    const std::vector<DirectoryEntry> entries = twice.list();
    // Entries 3 and 4 are the two stored files. With them the root is 6 * 23 = 138 bytes long,
    // which no longer fits one 128-byte sector, so the bwdos disk spends one more.
    const unsigned stored = entries[3].sectors + entries[4].sectors + (std::string(dos) == "bwdos" ? 1 : 0);
    EXPECT_EQ(once.fs->freeSectors(), free0 - stored);
    // The same count as after the first store: the second one gave back the old copy's sectors.
    EXPECT_EQ(twice.fs->freeSectors(), free0 - stored);
    std::string out;
    std::string err;
    EXPECT_EQ(listDisk(options.atr, out, err), 0) << err;
    // The first and the last match being the same place means the name is listed once. Two failed
    // searches would be equal as well, so the next check rules that out.
    EXPECT_EQ(out.find("HELLO.COM\t"), out.rfind("HELLO.COM\t")) << out;
    EXPECT_NE(out.find("HELLO.COM\t"), std::string::npos) << out;
    // Starts as false, so the check has to set it for the test to pass.
    bool ok = false;
    EXPECT_EQ(twice.check(ok), "");
    EXPECT_TRUE(ok);
  }
}

TEST_F(StoreOnAtr, AFullDiskWritesNothing) {
  DiskImage image = test::dosTemplate("dos25");
  // A DOS 2 sector of 128 bytes carries 125 bytes of data, so this file takes 1000 sectors and
  // leaves too few for the program.
  ASSERT_TRUE(test::putFile(image, "FILLER", std::string(125 * 1000, 'f')));
  const fs::path path = test::writeAtr(dir / "full.atr", image);
  const std::vector<uint8_t> before = test::readBytes(path);
  options.atr = path;
  // 125 * 20 bytes fill exactly 20 sectors, the number the message must name.
  EXPECT_EQ(store(std::vector<uint8_t>(125 * 20, 0xFF)), fs::path());
  ASSERT_EQ(lines.size(), 1u);
  // rfind from position 0 gives 0 only if the line starts with this text. The rest, the number of
  // sectors still free, depends on the template and is left out.
  EXPECT_EQ(lines[0].rfind("Korvale: error KVL202: " + path.string() +
                               ": not enough free space on the disk (20 sector(s) needed, ",
                           0),
            0u)
      << lines[0];
  EXPECT_EQ(test::readBytes(path), before);
}

}  // namespace
}  // namespace kvl::output
