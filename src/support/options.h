#pragma once
// Every setting of one run of Korvale, with its defaults. main fills one
// Options from the command line (the options' list is driver/option_table.h);
// a compilation copies it and completes the copy: it merges the program's REM
// @COMPILE options in, writes the chosen dialect and the paths of the carried
// files into it, and from then on only reads it (everything after takes it
// const).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/dialect.h"

namespace kvl {

// What the input is.
enum class InputKind : int32_t { Basic = 0, Assembler = 1 };

// Which REM lines stay in memory (--keep-rem).
enum class KeepRemMode : int32_t {
  NotGiven = 0,  // the code generator decides (REM lines that hold bytes, not text)
  None = 1,
  All = 2,
  Lines = 3,  // the ranges of Options::keepRemLines
};

// A value that readers use even while no option has set it; `set` tells
// whether one did.
template <typename T>
struct Defaulted {
  T value{};
  bool set = false;

  bool operator==(const Defaulted&) const = default;
};

// One --embed: FILE, FILE@ADDR or FILE@BANK:ADDR.
struct EmbedSpec {
  std::filesystem::path file;
  std::optional<uint16_t> address;  // unset: the file is an .xex whose segments are loaded
  std::optional<int> bank;          // 0 to 64; 0 counts as no bank

  // True for a file that goes into a bank or under the OS ROM, which the code
  // generator places itself.
  bool inBankOrUnderRom() const { return (bank && *bank > 0) || (address && *address >= 0xC000); }

  bool operator==(const EmbedSpec&) const = default;
};

// One --patch A=B[,B...].
struct PatchSpec {
  uint16_t address = 0;
  std::vector<uint8_t> bytes;

  bool operator==(const PatchSpec&) const = default;
};

// One --file NAME=FILE, as H:DEF.MIC=def.mic.
struct CarriedFile {
  char device = 0;               // upper case, the first character of NAME
  std::string name;              // the name after the colon, upper case
  std::filesystem::path file;    // the host file carried

  bool operator==(const CarriedFile&) const = default;
};

// One --line-delay N[@FROM[-TO]].
struct LineDelayRange {
  int delay = 0;     // 1 to 65535 hundreds of processor cycles
  int from = 0;
  int to = 32767;

  bool operator==(const LineDelayRange&) const = default;
};

// One --reserve A-B.
struct AddressRange {
  uint16_t first = 0;
  uint16_t last = 0;

  bool operator==(const AddressRange&) const = default;
};

// One item of --keep-rem=FROM-TO,...
struct LineRange {
  int first = 0;
  int last = 0;

  bool operator==(const LineRange&) const = default;
};

// One item of --sim-console KEYS@INSTRUCTION.
struct ConsoleKeyEvent {
  uint64_t instruction = 0;
  uint8_t keys = 7;  // what PEEK(53279) reads: 6 START, 5 SELECT, 3 OPTION, 7 none

  bool operator==(const ConsoleKeyEvent&) const = default;
};

// One item of --sim-trig or --sim-stick.
struct JoystickEvent {
  uint64_t instruction = 0;
  uint8_t index = 0;  // joystick 0 or 1
  uint8_t value = 0;  // trigger: 0 pressed, 1 released; stick: 0 to 15

  bool operator==(const JoystickEvent&) const = default;
};

struct Options {
  std::filesystem::path input;
  std::filesystem::path output;
  std::filesystem::path listing;
  std::filesystem::path map;
  std::filesystem::path labels;
  std::filesystem::path mads;
  bool memory = false;
  bool memoryMap = false;
  std::optional<uint16_t> memLo;   // unset: origin
  std::optional<uint16_t> memTop;  // unset: ramtop with basicScreen, else $BC20
  std::filesystem::path atr;
  std::string dos;                 // empty: the disk writer's default, "dos25"
  std::filesystem::path rom;
  std::filesystem::path simInput;
  uint64_t simLimit = 10000000;
  std::vector<ConsoleKeyEvent> simConsole;
  std::vector<JoystickEvent> simTrig;
  std::vector<JoystickEvent> simStick;
  bool simNtsc = false;
  bool simScreen = false;
  std::filesystem::path simProfile;
  std::filesystem::path list;
  std::filesystem::path dir;
  bool listAtascii = false;
  KeepRemMode keepRem = KeepRemMode::NotGiven;
  std::vector<LineRange> keepRemLines;
  uint16_t origin = 0x2000;
  uint16_t ramtop = 0xC000;
  std::vector<AddressRange> reserve;
  std::vector<EmbedSpec> embed;
  std::vector<PatchSpec> patch;
  bool basicScreen = false;
  bool exitToDos = false;
  bool romFp = false;
  bool intMode = false;
  bool xmem = false;
  bool modern = false;
  bool textUnderRom = false;
  int textInBanks = 0;  // 0 off, else 1 to 64 banks
  bool dataOnly = false;
  bool codeOnly = false;
  bool packText = false;
  bool pack = false;
  bool unpack = false;
  std::string simMem;  // empty: 64 KB without banks
  std::filesystem::path save;
  bool fromCp1250 = false;
  std::vector<LineDelayRange> lineDelays;
  std::vector<CarriedFile> files;
  Defaulted<InputKind> inputKind{InputKind::Basic, false};
  Defaulted<Dialect> dialect{Dialect::TurboBasic, false};
  bool xexListOnly = false;          // set by main, never by an option
  // The @FILE response files the command line was read from, as their paths
  // were written; set by main, never by an option. No output may overwrite
  // one.
  std::vector<std::filesystem::path> responseFiles;
  int optimizeLevel = 2;
  bool strict = false;
  bool quirks = false;
  bool noLineNumbers = false;
  std::filesystem::path charmap;
  bool screenCodes = false;
  bool scramble = false;
  std::string scrambleFx;      // empty: the scrambler's default
  std::string scrambleLevel;   // "1" or "2"; empty: the scrambler's default
  std::optional<uint16_t> scrambleKey;
  bool sim = false;
  bool run = false;
  std::filesystem::path emulator;
  bool verbose = false;
  bool werror = false;
  int maxErrors = 20;  // 0 or less: no limit
  bool help = false;
  bool version = false;
  // The keys of the options met on this command line (or in these REM
  // @COMPILE lines): the lower-cased name without "=VALUE", "-o#" for -O
  // followed by a digit. Recorded before the option's handler runs.
  std::set<std::string> given;
  bool noSourceOptions = false;

  // The delay (hundreds of cycles) of the last --line-delay entry that covers
  // the line, 0 when none does.
  int lineDelay(int line) const;
};

}  // namespace kvl
