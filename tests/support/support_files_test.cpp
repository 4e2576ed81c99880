/*
 * Checks the search for support files and for an OS ROM against a throwaway directory tree. The
 * fixture moves the process into the deepest directory of that tree, because the lookups are given
 * no starting point and begin at the current directory. Each test then creates and removes
 * candidates at chosen levels and compares the path found. The lookups also try the running
 * program's directory, so a file lying there can answer when the tree has no match.
 */
#include "support/support_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "helpers/test_files.h"
#include "support/platform.h"

namespace kvl {
namespace {
namespace fs = std::filesystem;

// Works in <temp>/l1/l2/l3/l4/here, so that the current directory and its
// four parents all lie inside the test's own directory.
class SupportFilesTest : public ::testing::Test {
 protected:
  fs::path root;
  fs::path here;
  // Initialized when the fixture is constructed, so it holds the directory from before SetUp()
  // changes it.
  fs::path saved = fs::current_path();

  void SetUp() override {
    root = test::makeTempDirectory("kvl-support");
    here = root / "l1" / "l2" / "l3" / "l4" / "here";
    fs::create_directories(here);
    fs::current_path(here);
    // The search starts at the current directory as the system reports it.
    here = fs::current_path();
    // Five steps up undo l1/l2/l3/l4/here. Taking root from the reported path keeps expected paths
    // equal as text even if the temporary directory is reached through a link.
    root = here.parent_path().parent_path().parent_path().parent_path().parent_path();
  }
  void TearDown() override {
    std::error_code ec;
    // Leave the tree before deleting it, as some systems refuse to remove a current directory. The
    // error code overloads keep a failure here from throwing.
    fs::current_path(saved, ec);
    fs::remove_all(root, ec);
  }
  void touch(const fs::path& path) const {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "x";
  }
};

TEST_F(SupportFilesTest, NearestDirectoryWinsOverTheOrderOfCandidates) {
  touch(here / "ATARIXL.ROM");
  touch(here / "atari800" / "ATARIXL.ROM");
  EXPECT_EQ(findOsRom(), here / "atari800" / "ATARIXL.ROM");

  fs::remove(here / "atari800" / "ATARIXL.ROM");
  touch(here.parent_path() / "atari800" / "ATARIXL.ROM");
  // The bare name ranks below atari800/, yet it wins here because it is one level nearer.
  EXPECT_EQ(findOsRom(), here / "ATARIXL.ROM");

  fs::remove(here / "ATARIXL.ROM");
  EXPECT_EQ(findOsRom(), here.parent_path() / "atari800" / "ATARIXL.ROM");
}

TEST_F(SupportFilesTest, UpToFourParents) {
  // The process id keeps the name from matching a real file near the test program, which would
  // spoil the last check.
  const fs::path name = "kvl-support-candidate-" + std::to_string(getpid());
  touch(root / "l1" / name);
  EXPECT_EQ(findSupportFile({"missing", name}), root / "l1" / name);
  fs::remove(root / "l1" / name);
  // Counting from here, l4 is one level up, l1 is four and root is five, just out of reach.
  touch(root / name);  // five levels up
  EXPECT_FALSE(findSupportFile({name}));
}

TEST_F(SupportFilesTest, DirectoriesAndLinksCount) {
  fs::create_directories(here / "dir-candidate");
  EXPECT_EQ(findSupportFile({"dir-candidate"}), here / "dir-candidate");
  // The target is never created, so a check that followed the link would report nothing.
  if (!test::makeSymlink(here / "nowhere", here / "dangling")) GTEST_SKIP() << test::kNoSymlinks;
  EXPECT_EQ(findSupportFile({"dangling"}), here / "dangling");
}

TEST_F(SupportFilesTest, AltirraOnlyWithoutAnAtariRom) {
  touch(here / "altirraos-xl.rom");
  touch(root / "l1" / "atari800" / "atariosa.rom");
  EXPECT_EQ(findOsRom(), root / "l1" / "atari800" / "atariosa.rom");
  fs::remove(root / "l1" / "atari800" / "atariosa.rom");
  // With the tree's own ROM gone, this can only match outside it, and such a ROM would rightly
  // beat the Altirra one.
  if (findSupportFile({"atari800/ATARIXL.ROM", "ATARIXL.ROM", "atari800/atariosa.rom"}))
    GTEST_SKIP() << "an Atari OS ROM lies beside the test program";
  EXPECT_EQ(findOsRom(), here / "altirraos-xl.rom");
  fs::remove(here / "altirraos-xl.rom");
  touch(here.parent_path() / "external" / "roms" / "altirra" / "altirraos-xl.rom");
  EXPECT_EQ(findOsRom(), here.parent_path() / "external" / "roms" / "altirra" / "altirraos-xl.rom");
}

TEST_F(SupportFilesTest, ProgramDirectoryAfterTheCurrentOne) {
  // The test program itself lies in the program's directory, and its
  // directory's name plus its own name one level higher.
  const std::optional<fs::path> directory = platform::runningProgramDirectory();
  ASSERT_TRUE(directory);
  fs::path self;
  for (const fs::path& candidate : platform::programFileNames("sim_tests"))
    if (fs::exists(*directory / candidate)) self = *directory / candidate;
  ASSERT_FALSE(self.empty()) << "no sim_tests in " << *directory;
  const fs::path name = self.filename();
  const fs::path withDirectory = self.parent_path().filename() / name;
  EXPECT_EQ(findSupportFile({name}), self.parent_path() / name);
  // For a program at /b/t/sim_tests the candidate is t/sim_tests, which is found from /b, the
  // parent of the program's directory.
  EXPECT_EQ(findSupportFile({withDirectory}), self.parent_path().parent_path() / withDirectory);
  // One in the current directory's chain comes first.
  touch(here.parent_path() / name);
  EXPECT_EQ(findSupportFile({name}), here.parent_path() / name);
}

}  // namespace
}  // namespace kvl
