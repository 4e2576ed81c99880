// Walks over whole disks in time linear in their sectors: large SpartaDOS
// disks whose sector maps run into each other and deeply nested directories,
// listed (--dir, in lines of bounded length) and written to, with the times
// printed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "helpers/disk_images.h"
#include "helpers/open_disk.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "output/list_disk.h"
#include "output/store_on_atr.h"

namespace kvl::output {
namespace {

using test::OpenDisk;
using test::word16At;

using Clock = std::chrono::steady_clock;

// The bounds hold for a plain build, also for Windows under wine; under the
// address sanitizer every step is many times slower and freed memory is kept
// back, so there the times are only printed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBounded = false;
#else
constexpr bool kBounded = true;
#endif

// The first data sector of a SpartaDOS disk's root directory.
uint32_t rootDataSector(const DiskImage& image) {
  return word16At(image.sector(word16At(image.sector(1) + 9)) + 4);
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A listing counted, not kept: its lines and bytes.
struct CountedListing {
  int status = 0;
  std::size_t outBytes = 0;
  std::size_t outLines = 0;
  std::size_t errLines = 0;
  std::string firstError;
  double seconds = 0;
};

CountedListing listCounted(const std::filesystem::path& path) {
  CountedListing listing;
  const auto start = Clock::now();
  const auto lines = [](std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) n += c == '\n';
    return n;
  };
  listing.status = listDisk(
      path,
      [&](std::string_view text) {
        listing.outBytes += text.size();
        listing.outLines += lines(text);
      },
      [&](std::string_view text) {
        if (listing.firstError.empty()) listing.firstError = text;
        listing.errLines += lines(text);
      });
  listing.seconds = secondsSince(start);
  return listing;
}

// Stores a program as --atr does on a SpartaDOS disk: the time it takes.
// `refusal` is the error the store must end with; empty: it succeeds.
double storeOn(DiskImage& image, const std::string& refusal = "") {
  std::string error;
  const auto fileSystem = openFileSystem(image, error);
  EXPECT_TRUE(fileSystem) << error;
  const auto start = Clock::now();
  detectDos(*fileSystem, image);
  AutorunName name;
  name.fileName = "PROG.COM";
  name.command = "PROG";
  const bool stored = storeProgram(*fileSystem, name, std::vector<uint8_t>(5000, 0x60), error);
  const double seconds = secondsSince(start);
  EXPECT_EQ(stored, refusal.empty()) << error;
  if (!stored) {
    EXPECT_EQ(error, refusal);
  }
  return seconds;
}

TEST(DiskWalk, MapsThatRunIntoOneLongChain) {
  // Every file's map goes on into the same long chain: each map sector is
  // followed once, every file but the first is reported as damaged, and no
  // program is stored on such a disk.
  const test::TempDir dir("kvl-walk");
  for (const uint32_t entries : {2000u, 8000u, 20000u}) {
    SCOPED_TRACE(entries);
    DiskImage image = test::spartaDiskWithSharedMapChain(entries);
    const auto path = test::writeAtr(dir / "wide.atr", image);
    const CountedListing listing = listCounted(path);
    EXPECT_EQ(listing.status, 1);
    EXPECT_EQ(listing.outLines, entries + 2u);
    EXPECT_EQ(listing.errLines, entries - 1u);
    EXPECT_EQ(listing.firstError, "Korvale: error KVL001: " + path.string() +
                                      ": F00001.DAT: broken sector map\n");
    // The chain's first map sector, where F00000's own map goes on.
    const uint32_t ownMap = word16At(image.sector(rootDataSector(image)) + 23 + 1);
    const uint32_t shared = word16At(image.sector(ownMap));
    const double store = storeOn(image, "the disk is damaged: sector " + std::to_string(shared) +
                                            " of F00001.DAT is also part of F00000.DAT; nothing was written");
    std::printf("%u entries whose maps share a chain: --dir %.3f s, --atr %.3f s\n", entries,
                listing.seconds, store);
    if (kBounded) {
      EXPECT_LT(listing.seconds, 5.0);
      EXPECT_LT(store, 5.0);
    }
  }
}

TEST(DiskWalk, DeeplyNestedDirectories) {
  // 32000 directories, each inside the one before: the listing enters those
  // whose path fits in 255 bytes (128 of them), each under its path once,
  // and names the next as an error; it no longer grows with the square of
  // the depth (1 GB of lines here), and the walk keeps only the names.
  const test::TempDir dir("kvl-walk");
  const uint32_t depth = 32000;
  DiskImage image = test::spartaDiskWithNestedDirectories(depth);
  const auto path = test::writeAtr(dir / "deep.atr", image);
  const long memoryBefore = test::peakMemory();
  const CountedListing listing = listCounted(path);
  const long grown = test::peakMemory() - memoryBefore;
  EXPECT_EQ(listing.status, 1);
  EXPECT_EQ(listing.errLines, 1u);
  // The description, the root's entry, three lines for each of the 128
  // directories entered (an empty line, the heading, the entry), an empty
  // line and the free sectors.
  EXPECT_EQ(listing.outLines, 2u + 3u * 128u + 2u);
  EXPECT_LT(listing.outBytes, 40000u);
  const double store = storeOn(image);
  std::printf("%u nested directories: --dir %.3f s (%zu bytes listed, %ld MB more memory), --atr %.3f s\n",
              depth, listing.seconds, listing.outBytes, grown >> 20, store);
  if (kBounded) {
    EXPECT_LT(listing.seconds, 10.0);
    EXPECT_LT(grown, 200L << 20);
    EXPECT_LT(store, 5.0);
  }
  // The check walks as deep without running out of stack.
  std::string error;
  const auto fileSystem = openFileSystem(image, error);
  std::string report;
  EXPECT_TRUE(fileSystem->check(report)) << report;
}

TEST(DiskWalk, StoresOnTheLargestDisksAreReadBack) {
  // Disks of 65535 sectors of 256 bytes (16 MB), MyDOS and SpartaDOS, all
  // but full of files: one --atr each, whose store is read back as --dir
  // reads it (every directory, every file's bytes) before and after it is
  // made, before the image file is replaced.
  const test::TempDir dir("kvl-walk");
  struct Case {
    const char* name;
    DiskImage image;
    const char* dosFile;
    std::string dosBytes;
    uint32_t files;
    std::size_t fileBytes;
  };
  Case cases[] = {
      {"MyDOS", test::formatDos2(65535, 256, true), "DOS.SYS", "MYDOS *AR0", 60, 270000},
      {"SpartaDOS", test::formatSparta(65535, 256), "X32.DOS", "SPARTADOS", 200, 82000},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(test::putFile(c.image, c.dosFile, c.dosBytes));
    for (uint32_t k = 0; k < c.files; ++k) {
      const std::string name = std::string(1, 'F').append(std::to_string(k)).append(".DAT");
      ASSERT_TRUE(test::putFile(c.image, name, test::pattern(c.fileBytes, static_cast<int>(k))));
    }
    Options options;
    options.input = dir / "prog.bas";
    options.output = dir / "prog.xex";
    options.atr = test::writeAtr(dir / "big.atr", c.image);
    Diagnostics diagnostics;
    std::string lines;
    diagnostics.sink = [&lines](const std::string& line) { lines += line + "\n"; };
    const TemplateFinder noTemplates = [](const auto&, auto&) {
      return std::optional<std::filesystem::path>{};
    };
    const auto start = Clock::now();
    EXPECT_EQ(storeOnAtr(options, std::vector<uint8_t>(5000, 0x60), diagnostics, noTemplates),
              options.atr);
    const double seconds = secondsSince(start);
    EXPECT_EQ(diagnostics.errors, 0) << lines;
    OpenDisk disk(test::readAtr(options.atr));
    std::printf("%s, 65535 sectors, %u files of %zu bytes and %u free sectors: --atr %.3f s\n",
                c.name, c.files, c.fileBytes, disk.fs->freeSectors(), seconds);
    if (kBounded) {
      EXPECT_LT(seconds, 10.0);
    }
  }
}

}  // namespace
}  // namespace kvl::output
