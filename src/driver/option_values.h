#pragma once
// The handlers of the options whose values have a syntax of their own, and
// the number readers they share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/command_line.h"
#include "support/options.h"

namespace kvl {

// An address or byte value: "$9C40", "0x9c40", "40000", "+12"; the whole text
// must be read and the value must be at most $FFFF.
std::optional<uint16_t> parseAddress(std::string_view text);

// The value of --keep-rem (the text after "="): "", "all", "none" or line
// ranges such as 0-9,500.
bool parseKeepRem(std::string_view text, Options& options, std::string& error);

// --sim-console KEYS@INSTRUCTION[,...]
bool parseSimConsole(std::string_view text, Options& options, std::string& error);

// --sim-stick STICK=VALUE@INSTRUCTION[,...] (name "--sim-stick") and
// --sim-trig TRIGGER[=VALUE]@INSTRUCTION[,...] (any other name).
bool parseSimJoystick(std::string_view name, std::string_view text, Options& options,
                      std::string& error);

bool handleFile(const Switch& sw);
bool handleLineDelay(const Switch& sw);
bool handleDialect(const Switch& sw);
bool handleOriginRamtop(const Switch& sw);
bool handleMemLoTop(const Switch& sw);
bool handleReserve(const Switch& sw);
bool handleEmbed(const Switch& sw);
bool handlePatch(const Switch& sw);
bool handleTextInBanks(const Switch& sw);
bool handleSimMem(const Switch& sw);
bool handleEmulator(const Switch& sw);
bool handleScrambleFx(const Switch& sw);
bool handleScrambleLevel(const Switch& sw);
bool handleScrambleKey(const Switch& sw);
bool handleKeepRem(const Switch& sw);
bool handleSimLimit(const Switch& sw);
bool handleMaxErrors(const Switch& sw);
bool handleSimConsole(const Switch& sw);
bool handleSimJoystick(const Switch& sw);

}  // namespace kvl
