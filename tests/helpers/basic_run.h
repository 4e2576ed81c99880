#pragma once
// Running BASIC programs end to end in tests: the program written to a file,
// compiled by korvale and run in the built-in simulator with the OS ROM of
// ../shared (whose floating-point package the runtime calls), the screen it
// leaves read back.

#include <filesystem>
#include <string>
#include <vector>

namespace kvl::test {

// The free replacement OS ROM under ../shared/roms; empty when it is absent.
std::filesystem::path sharedRom();

// The message a test skips with when the ROM is absent.
inline constexpr const char* kNoRomMessage =
    "../shared/roms/altirraos-xl.rom is absent: programs that compute need the OS "
    "floating-point package";

struct BasicRun {
  int status = -1;               // korvale's exit status
  std::string screen;            // the GRAPHICS 0 screen, trailing blanks and empty rows cut
  std::string err;               // korvale's standard error
};

// Compiles `source` (LF line ends) as `name` (its extension chooses the
// dialect: .abas Atari BASIC, .tbas Turbo-BASIC XL) with the extra options,
// runs it with --sim --sim-screen and returns what it left. The files go
// into a temporary directory, or into `dir` when one is given (the
// executable is then dir/prog.xex).
BasicRun runBasic(const std::string& source, const std::string& name = "prog.tbas",
                  const std::vector<std::string>& options = {},
                  const std::filesystem::path& dir = {});

// The screen text with every line's trailing blanks removed and the empty
// lines at the end dropped.
std::string trimScreen(const std::string& screen);

// The lines of a screen, each without the two blanks of the left margin.
std::string withoutMargin(const std::string& screen);

// Whether the runtime text still has the routine only as a stub that stops
// with error 99 (a routine not written yet): a test of a program that needs
// it has nothing to check until it is.
bool runtimeLacks(const std::string& routine);

}  // namespace kvl::test
