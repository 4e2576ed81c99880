#pragma once
// What the tests take from ../shared, the folder beside the project with
// what the project does not carry: the OS ROM, the oracle (programs and the
// screens the interpreters left) and the emulator. The one place the tests
// find it.
//
// A test that needs a piece that is absent skips with a message on a
// user's clone; in CI (CI=true in the environment) it fails instead, for
// there every piece must be at hand and a skip would pass unseen.

#include <filesystem>

namespace kvl::test {

// ../shared, or the folder that KVL_SHARED_DIR in the environment names.
std::filesystem::path sharedDir();

// The OS ROM's place inside ../shared: the free replacement OS.
inline constexpr const char* kSharedRomPath = "roms/altirraos-xl.rom";

// The OS ROM under sharedDir(); empty when it is absent.
std::filesystem::path sharedRom();

// The oracle's folder and the emulator's runner script under sharedDir(),
// whether they are there or not.
std::filesystem::path sharedOracle();
std::filesystem::path sharedEmulatorScript();

// The messages a test ends with when a piece is absent.
inline constexpr const char* kNoRomMessage =
    "../shared/roms/altirraos-xl.rom is absent: programs that compute need the OS "
    "floating-point package";
inline constexpr const char* kNoOracleMessage = "../shared/oracle is absent";

// Whether an absent piece fails the test rather than skips it: CI=true.
bool sharedRequired();

}  // namespace kvl::test

// Ends the test for want of a piece of ../shared, with the message (a
// stream expression): skipped on a user's clone, failed in CI. Used as
//   if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
#define KVL_SKIP_WITHOUT_SHARED(message)                                   \
  do {                                                                     \
    if (::kvl::test::sharedRequired())                                     \
      GTEST_FAIL() << message << " (CI=true: ../shared must be complete)"; \
    else                                                                   \
      GTEST_SKIP() << message;                                             \
  } while (false)
