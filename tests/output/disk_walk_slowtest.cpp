// Walks over whole disks in time linear in their sectors: large SpartaDOS
// disks whose sector maps run into each other and deeply nested directories,
// listed (--dir) and written to, with the times printed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "helpers/disk_images.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "output/list_disk.h"
#include "output/store_on_atr.h"

namespace kvl::output {
namespace {

using Clock = std::chrono::steady_clock;

// The bounds hold for a plain build, also for Windows under wine; under the
// address sanitizer every step is many times slower and freed memory is kept
// back, so there the times are only printed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBounded = false;
#else
constexpr bool kBounded = true;
#endif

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
double storeOn(DiskImage& image) {
  std::string error;
  const auto fileSystem = openFileSystem(image, error);
  EXPECT_TRUE(fileSystem) << error;
  const auto start = Clock::now();
  detectDos(*fileSystem, image);
  AutorunName name;
  name.fileName = "PROG.COM";
  name.command = "PROG";
  EXPECT_TRUE(storeProgram(*fileSystem, name, std::vector<uint8_t>(5000, 0x60), error)) << error;
  return secondsSince(start);
}

TEST(DiskWalk, MapsThatRunIntoOneLongChain) {
  // Every file's map goes on into the same long chain: each map sector is
  // followed once, and every file but the first is reported as damaged.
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
    const double store = storeOn(image);
    std::printf("%u entries whose maps share a chain: --dir %.3f s, --atr %.3f s\n", entries,
                listing.seconds, store);
    if (kBounded) {
      EXPECT_LT(listing.seconds, 5.0);
      EXPECT_LT(store, 5.0);
    }
  }
}

TEST(DiskWalk, DeeplyNestedDirectories) {
  // 32000 directories, each inside the one before: the listing's lines grow
  // with the depth (1 GB in all), but it is handed on line by line and the
  // walk keeps only the directories' names.
  const test::TempDir dir("kvl-walk");
  const uint32_t depth = 32000;
  DiskImage image = test::spartaDiskWithNestedDirectories(depth);
  const auto path = test::writeAtr(dir / "deep.atr", image);
  const long memoryBefore = test::peakMemory();
  const CountedListing listing = listCounted(path);
  const long grown = test::peakMemory() - memoryBefore;
  EXPECT_EQ(listing.status, 0) << listing.firstError;
  EXPECT_EQ(listing.outLines, depth + 2u);
  // The directory at depth d is listed as d names A and d marks '>'.
  const std::size_t expected = static_cast<std::size_t>(depth) * (depth + 1) +
                               std::string("SpartaDOS file system 2.1\n").size() + depth +
                               std::to_string(image.sector(1)[13] | (image.sector(1)[14] << 8)).size() +
                               std::string(" free sector(s)\n").size();
  EXPECT_EQ(listing.outBytes, expected);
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

}  // namespace
}  // namespace kvl::output
