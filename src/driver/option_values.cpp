/*
 * Turns the text given with a command line option into a checked value in Options. Numbers pass
 * through one digit loop, readRaw, which the signed and unsigned readers narrow to a width;
 * parseAddress adds the address prefixes and insists that the whole text is used. A handler
 * fetches its text from the Switch, reads it, then stores the value and returns true, or returns
 * false, with a message in sw.error where the text cannot be read. Lists are cut up by splitAll;
 * some options append on each use, while others clear their list first.
 */
#include "driver/option_values.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "asm/scrambler.h"
#include "support/atari_memory.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl {
namespace {

// 99 lies above both bases in use, so the one test "digit below base" refuses letters in base 10
// as well as characters that are no digit: 'a' gives 10, 'g' gives 99.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// The common part of both readings: white space, a sign, in base 16 an
// optional 0x, then every digit of the base. `magnitude` saturates at
// `limit + 1` so that a too-long number is seen as out of range.
struct RawNumber {
  bool ok = false;  // at least one digit
  bool negative = false;
  bool overflow = false;
  uint64_t magnitude = 0;
  std::size_t end = 0;  // index after the last digit
};

// Reads from the front of `text` and never judges what follows the digits: a caller that cares
// compares `end` with the size. `limit` bounds the magnitude before the sign is applied.
RawNumber readRaw(std::string_view text, int base, uint64_t limit) {
  RawNumber n;
  std::size_t i = 0;
  while (i < text.size() && isAsciiSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    n.negative = text[i] == '-';
    ++i;
  }
  // "0x" counts as a prefix only when a hex digit follows; otherwise the "0"
  // is the number and the "x" is what is left.
  if (base == 16 && i + 2 < text.size() && text[i] == '0' &&
      (text[i + 1] == 'x' || text[i + 1] == 'X') && digitValue(text[i + 2]) < 16)
    i += 2;
  // Set after the sign and prefix, so a lone "-" or an empty text leaves `i` equal to `first` and
  // the number is not ok.
  const std::size_t first = i;
  for (; i < text.size(); ++i) {
    const int d = digitValue(text[i]);
    if (d >= base) break;
    // After an overflow the loop still walks over the remaining digits, so that `end` lands behind
    // the last one.
    if (!n.overflow) {
      // Tested before multiplying, so nothing wraps even when the limit is the largest 64-bit
      // value. With limit 2147483648 in base 10, 214748364 followed by 8 passes (2147483640 / 10
      // is 214748364); followed by 9 the quotient is 214748363 and the number overflows.
      if (n.magnitude > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
        n.overflow = true;
      else
        n.magnitude = n.magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
  }
  n.ok = i > first;
  n.end = i;
  return n;
}

// The signed reading: fits a signed 32-bit number.
std::optional<int32_t> readSigned(std::string_view text, int base, std::size_t* end = nullptr) {
  // The limit is one more than the largest int32_t, so that -2147483648 can be read; the second
  // check below refuses the same magnitude without a minus.
  const RawNumber n = readRaw(text, base, 0x80000000ull);
  if (!n.ok || n.overflow) return std::nullopt;
  if (!n.negative && n.magnitude > 0x7FFFFFFFull) return std::nullopt;
  // Written on success only. A caller that passes no `end` accepts text after the number: "12abc"
  // reads as 12.
  if (end) *end = n.end;
  // Negated in 64 bits, because 2147483648 does not fit a positive int32_t.
  const int64_t value = n.negative ? -static_cast<int64_t>(n.magnitude)
                                   : static_cast<int64_t>(n.magnitude);
  return static_cast<int32_t>(value);
}

// The unsigned reading, 32 or 64 bits wide. A "-" makes it fail: taken
// modulo 2^width it would turn -1 into the largest value (a --sim-limit
// without end).
std::optional<uint64_t> readUnsigned(std::string_view text, int base, int width) {
  const uint64_t limit = width == 64 ? ~0ull : 0xFFFFFFFFull;
  const RawNumber n = readRaw(text, base, limit);
  // The sign alone decides, so even "-0" fails.
  if (!n.ok || n.overflow || n.negative) return std::nullopt;
  return n.magnitude;
}

// The base of an address text and the part that holds the digits.
std::string_view addressDigits(std::string_view text, int& base) {
  // The prefix has to be the very first character: "$9C40" gives base 16 and "9C40", but with a
  // space in front the text counts as decimal and finds no digit.
  if (!text.empty() && text[0] == '$') {
    base = 16;
    return text.substr(1);
  }
  // A bare "0x" is too short for this branch and falls through to base 10, where parseAddress
  // reads the 0 and refuses the x left over.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    return text.substr(2);
  }
  base = 10;
  return text;
}

// Returns one item more than there are separators, empty ones included: "a,,b" gives three items
// and an empty text gives one empty item, which the number readers then refuse. The items are
// views, so the string behind `text` must outlive them.
std::vector<std::string_view> splitAll(std::string_view text, char separator) {
  std::vector<std::string_view> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      items.push_back(text.substr(start));
      return items;
    }
    items.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// handleSimMem's error message repeats these names by hand, so a new name has to go into both.
constexpr std::array<const char*, 7> kSimMemNames = {"64",       "130xe", "192", "rambo320",
                                                     "compy320", "576",   "1088"};

// Compares characters, not pointers, and the case has to match: "130XE" is not found.
template <std::size_t N>
bool isOneOf(const std::string& value, const std::array<const char*, N>& names) {
  for (const char* name : names)
    if (value == name) return true;
  return false;
}

}  // namespace

std::optional<uint16_t> parseAddress(std::string_view text) {
  int base = 10;
  const std::string_view digits = addressDigits(text, base);
  std::size_t end = 0;
  const std::optional<int32_t> value = readSigned(digits, base, &end);
  // `end` counts within `digits`, not `text`, since the prefix is already cut off. "12x" stops at
  // 2 of 3 characters and is refused.
  if (!value || end != digits.size()) return std::nullopt;
  // The cast turns a negative number into a huge one (-1 becomes 0xFFFFFFFF), so one comparison
  // covers both ends of the range.
  if (static_cast<uint32_t>(*value) > 0xFFFFu) return std::nullopt;
  return static_cast<uint16_t>(*value);
}

bool handleOriginRamtop(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) return false;
  int base = 10;
  std::string_view digits = addressDigits(value, base);
  // "0x" alone is a prefix without digits, not the number 0 followed by an
  // "x" the reading ignores.
  if (value.size() == 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) digits = {};
  // Without `end`, text after the digits is not looked at here, unlike in parseAddress.
  const std::optional<int32_t> number = readSigned(digits, base);
  if (!number) {
    sw.error = sw.name + " needs an address";
    return false;
  }
  // A negative number becomes a very large one here and so gets the range message below.
  const uint32_t address = static_cast<uint32_t>(*number);
  if (address < kLowestOrigin || address > kHighestRamtop) {
    sw.error = sw.name + " has to be between " + formatAddress(kLowestOrigin) + " and " +
               formatAddress(kHighestRamtop);
    return false;
  }
  if (sw.name == "--ramtop")
    sw.options.ramtop = static_cast<uint16_t>(address);
  else
    sw.options.origin = static_cast<uint16_t>(address);
  return true;
}

bool handleMemLoTop(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) return false;
  const std::optional<uint16_t> address = parseAddress(value);
  if (!address) {
    sw.error = sw.name + " needs an address such as $2000 ('" + value + "')";
    return false;
  }
  // Any name other than --mem-lo sets memTop, so binding a further option to this handler needs a
  // new case.
  if (sw.name == "--mem-lo")
    sw.options.memLo = *address;
  else
    sw.options.memTop = *address;
  return true;
}

// A key also switches scrambling on, as an effect or a level does, so none of the three needs a
// separate switch beside it. The options change only once the key has been read.
bool handleScrambleKey(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) {
    sw.error = "option --scramble-key needs a number up to $FFFF, e.g. $5E2C";
    return false;
  }
  const std::optional<uint16_t> key = parseAddress(value);
  if (!key) {
    sw.error = "invalid value for --scramble-key: " + value + " (a number up to $FFFF, e.g. $5E2C)";
    return false;
  }
  sw.options.scrambleKey = *key;
  sw.options.scramble = true;
  return true;
}

// Looks at the inline value alone and never takes the next word. Without a value the count is 4;
// with one it is read as an address, so "$10" means 16.
bool handleTextInBanks(const Switch& sw) {
  sw.options.textInBanks = 4;
  if (sw.inlineValue.empty()) return true;
  const std::optional<uint16_t> banks = parseAddress(sw.inlineValue);
  if (!banks || *banks < 1 || *banks > 64) {
    sw.error = "--text-in-banks=" + sw.inlineValue + ": the number of banks is 1 to 64";
    return false;
  }
  sw.options.textInBanks = *banks;
  return true;
}

// Decimal only, over the full 64-bit range: "$100" has no decimal digit in front and is refused.
bool handleSimLimit(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) return false;
  const std::optional<uint64_t> limit = readUnsigned(value, 10, 64);
  if (!limit) {
    sw.error = "--sim-limit needs a number";
    return false;
  }
  sw.options.simLimit = *limit;
  return true;
}

// Zero and negative counts are stored as given; only a text without a number, or one beyond 32
// bits, is refused.
bool handleMaxErrors(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) return false;
  const std::optional<int32_t> count = readSigned(value, 10);
  if (!count) {
    sw.error = "--max-errors needs a number";
    return false;
  }
  sw.options.maxErrors = *count;
  return true;
}

bool handleDialect(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) return false;
  // Only the comparison ignores case; the message shows the word as it was typed.
  const std::string word = toLower(value);
  if (word == "atari" || word == "ab") {
    sw.options.dialect = {Dialect::AtariBasic, true};
  } else if (word == "turbo" || word == "tbxl") {
    sw.options.dialect = {Dialect::TurboBasic, true};
  } else {
    sw.error = "unknown dialect '" + value + "' (atari or turbo)";
    return false;
  }
  return true;
}

bool handleSimMem(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) return false;
  if (!isOneOf(value, kSimMemNames)) {
    sw.error = "--sim-mem takes 64, 130xe, 192, rambo320, compy320, 576 or 1088 ('" + value + "')";
    return false;
  }
  sw.options.simMem = value;
  return true;
}

bool handleScrambleFx(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) {
    sw.error = "option --scramble-fx needs an effect (" + scrambleEffectNames() + ")";
    return false;
  }
  if (!isOneOf(value, kScrambleEffects)) {
    sw.error = "unknown effect for --scramble-fx: " + value + " (" + scrambleEffectNames() + ")";
    return false;
  }
  // Set after the check, so an unknown effect leaves both options as they were.
  sw.options.scramble = true;
  sw.options.scrambleFx = value;
  return true;
}

bool handleScrambleLevel(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) {
    sw.error = "option --scramble-level needs a level (" + scrambleLevelNames() + ")";
    return false;
  }
  if (!isOneOf(value, kScrambleLevels)) {
    sw.error =
        "unknown level for --scramble-level: " + value + " (" + scrambleLevelNames() + ")";
    return false;
  }
  sw.options.scramble = true;
  sw.options.scrambleLevel = value;
  return true;
}

// Fetches its value itself instead of calling sw.value: the next word is taken whatever it begins
// with, as long as it is not empty.
bool handleEmulator(const Switch& sw) {
  std::string value;
  if (!sw.inlineValue.empty()) {
    value = sw.inlineValue;
  } else if (sw.index + 1 < sw.args.size() && !sw.args[sw.index + 1].empty()) {
    // Moves the index onto the word used as the value, so that it counts as consumed.
    ++sw.index;
    value = sw.args[sw.index];
  } else {
    sw.error = "option --emulator needs a value";
    return false;
  }
  sw.options.emulator = pathFromText(value);
  return true;
}

bool handleReserve(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) return false;
  // Splits at the first dash, so neither address can carry a minus: "-5-10" has an empty first
  // part and fails. Equal ends are allowed and give a range of one address.
  const std::size_t dash = value.find('-');
  if (dash != std::string::npos) {
    const std::optional<uint16_t> first = parseAddress(std::string_view(value).substr(0, dash));
    const std::optional<uint16_t> last = parseAddress(std::string_view(value).substr(dash + 1));
    if (first && last && *last >= *first) {
      sw.options.reserve.push_back({*first, *last});
      return true;
    }
  }
  sw.error = "--reserve takes a range of addresses such as $8200-$9BFF ('" + value + "')";
  return false;
}

// "$9168=$FF,0" becomes address $9168 with the bytes 255 and 0. The patch is appended only when
// every item has been read, so a bad byte or a trailing comma adds nothing.
bool handlePatch(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) return false;
  const auto fail = [&] {
    sw.error = "--patch takes an address and bytes, such as $9168=$FF ('" + value + "')";
    return false;
  };
  const std::size_t equals = value.find('=');
  if (equals == std::string::npos) return fail();
  const std::optional<uint16_t> address = parseAddress(std::string_view(value).substr(0, equals));
  if (!address) return fail();
  PatchSpec patch;
  patch.address = *address;
  for (std::string_view item : splitAll(std::string_view(value).substr(equals + 1), ',')) {
    const std::optional<uint16_t> byte = parseAddress(item);
    if (!byte || *byte > 255) return fail();
    patch.bytes.push_back(static_cast<uint8_t>(*byte));
  }
  sw.options.patch.push_back(std::move(patch));
  return true;
}

bool handleEmbed(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) return false;
  EmbedSpec spec;
  const std::size_t at = value.rfind('@');
  if (at == std::string::npos) {
    spec.file = pathFromText(value);
    sw.options.embed.push_back(std::move(spec));
    return true;
  }
  spec.file = pathFromText(value.substr(0, at));
  std::string_view place = std::string_view(value).substr(at + 1);
  const std::size_t colon = place.find(':');
  // "pic.dat@2:$4000" gives bank 2 and address $4000. Without a colon spec.bank keeps its default.
  if (colon != std::string_view::npos) {
    const std::optional<uint16_t> bank = parseAddress(place.substr(0, colon));
    if (!bank || *bank > 64) {
      sw.error = "--embed FILE@BANK:ADDR wants a bank from 0 to 64 ('" + value + "')";
      return false;
    }
    spec.bank = *bank;
    place = place.substr(colon + 1);
  }
  const std::optional<uint16_t> address = parseAddress(place);
  if (!address) {
    sw.error = "--embed FILE@ADDR wants an address after @ ('" + value + "')";
    return false;
  }
  spec.address = *address;
  sw.options.embed.push_back(std::move(spec));
  return true;
}

bool handleLineDelay(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) return false;
  const auto fail = [&] {
    sw.error =
        "--line-delay takes N or N@FROM-TO: 1 to 65535 hundreds of cycles a line, lines 0 to "
        "32767";
    return false;
  };
  const std::string_view text = value;
  const std::size_t at = text.find('@');
  // Without an @ `at` is npos, and substr then yields the whole text.
  const std::optional<uint16_t> delay = parseAddress(text.substr(0, at));
  if (!delay || *delay < 1) return fail();
  LineDelayRange range{*delay, 0, 32767};
  if (at != std::string_view::npos) {
    const std::string_view lines = text.substr(at + 1);
    const std::size_t dash = lines.find('-');
    const std::optional<uint16_t> from = parseAddress(lines.substr(0, dash));
    const std::optional<uint16_t> to =
        dash == std::string_view::npos ? from : parseAddress(lines.substr(dash + 1));
    if (!from || !to || *from > *to || *to > 32767) return fail();
    range.from = *from;
    range.to = *to;
  }
  sw.options.lineDelays.push_back(range);
  return true;
}

bool handleFile(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) return false;
  // The first = and the first : count, so the file part may contain both. The test below wants a
  // device, then a name and a file of at least one character each; "H:=x" fails because the =
  // follows the colon directly.
  const std::size_t equals = value.find('=');
  const std::size_t colon = value.find(':');
  if (equals == std::string::npos || colon == std::string::npos || colon == 0 ||
      equals < colon || equals == colon + 1 || equals + 1 == value.size()) {
    sw.error = "--file wants NAME=FILE with the device in the name, as H:DEF.MIC=def.mic";
    return false;
  }
  CarriedFile file;
  file.device = toUpper(value.substr(0, 1))[0];
  file.name = toUpper(std::string_view(value).substr(colon + 1, equals - colon - 1));
  file.file = pathFromText(value.substr(equals + 1));
  // Comparing with the first entry is enough, because each later one had to pass this same test.
  if (!sw.options.files.empty() && sw.options.files.front().device != file.device) {
    sw.error = "--file: every file has to be on one device";
    return false;
  }
  sw.options.files.push_back(std::move(file));
  return true;
}

// Passes the inline value straight on, so a bare --keep-rem means "all" and the next word stays
// unread.
bool handleKeepRem(const Switch& sw) { return parseKeepRem(sw.inlineValue, sw.options, sw.error); }

bool parseKeepRem(std::string_view text, Options& options, std::string& error) {
  const std::string lower = toLower(text);
  // Cleared first, so a later --keep-rem replaces the lines of an earlier one instead of adding to
  // them.
  options.keepRemLines.clear();
  if (lower.empty() || lower == "all") {
    options.keepRem = KeepRemMode::All;
    return true;
  }
  if (lower == "none") {
    options.keepRem = KeepRemMode::None;
    return true;
  }
  options.keepRem = KeepRemMode::Lines;
  // "0-9,500" gives the ranges 0 to 9 and 500 to 500. The items are views into `lower`, which is
  // why it is a named variable. "all" and "none" work only as the whole text, not as an item.
  for (std::string_view item : splitAll(lower, ',')) {
    const std::size_t dash = item.find('-');
    const std::string_view fromText = item.substr(0, dash);
    const std::string_view toText = dash == std::string_view::npos ? fromText : item.substr(dash + 1);
    std::size_t fromEnd = 0;
    std::size_t toEnd = 0;
    const std::optional<int32_t> from = readSigned(fromText, 10, &fromEnd);
    const std::optional<int32_t> to = readSigned(toText, 10, &toEnd);
    if (!from || !to || fromEnd != fromText.size() || toEnd != toText.size() || *from < 0 ||
        *from > *to || *to > 32767) {
      error = "--keep-rem takes all, none, or line numbers such as 0-9,500 ('" + std::string(item) +
              "')";
      return false;
    }
    options.keepRemLines.push_back({*from, *to});
  }
  return true;
}

// Replaces any earlier list. On a bad item it returns at once, with the items before it already
// stored.
bool parseSimConsole(std::string_view text, Options& options, std::string& error) {
  options.simConsole.clear();
  for (std::string_view item : splitAll(text, ',')) {
    const std::size_t at = item.find('@');
    std::optional<uint64_t> keys;
    std::optional<uint64_t> instruction;
    if (at != std::string_view::npos) {
      keys = readUnsigned(item.substr(0, at), 10, 32);
      instruction = readUnsigned(item.substr(at + 1), 10, 64);
    }
    if (!keys || *keys > 7 || !instruction) {
      error = "--sim-console takes KEYS@INSTRUCTION, KEYS 0 to 7 (6 is START): " + std::string(item);
      return false;
    }
    // The instruction comes first in the event although the text has it last: "6@1000" is stored
    // as 1000, 6. Events stay in the order given.
    options.simConsole.push_back({*instruction, static_cast<uint8_t>(*keys)});
  }
  return true;
}

bool parseSimJoystick(std::string_view name, std::string_view text, Options& options,
                      std::string& error) {
  const bool stick = name == "--sim-stick";
  std::vector<JoystickEvent>& list = stick ? options.simStick : options.simTrig;
  list.clear();
  for (std::string_view item : splitAll(text, ',')) {
    const std::size_t at = item.find('@');
    const std::size_t equals = item.find('=');
    bool good = at != std::string_view::npos;
    // A stick needs its "=", a trigger may omit it, and either way it must stand before the @;
    // otherwise the length at - equals - 1 below would wrap.
    if (good && stick) good = equals != std::string_view::npos && equals < at;
    if (good && !stick) good = equals == std::string_view::npos || equals < at;
    std::optional<uint64_t> index;
    std::optional<uint64_t> value;
    std::optional<uint64_t> instruction;
    if (good) {
      const bool hasValue = equals != std::string_view::npos;
      index = readUnsigned(item.substr(0, hasValue ? equals : at), 10, 32);
      // "0=14@5000" reads as stick 0, value 14, instruction 5000; the trigger text "1@300" has no
      // value and gets 0, pressed.
      value = hasValue ? readUnsigned(item.substr(equals + 1, at - equals - 1), 10, 32)
                       : std::optional<uint64_t>(0);
      instruction = readUnsigned(item.substr(at + 1), 10, 64);
      // The three optionals are tested before they are dereferenced, so this order has to stay.
      good = index && value && instruction && *index <= 1 && *value <= (stick ? 15u : 1u);
    }
    if (!good) {
      error = stick ? "--sim-stick takes STICK=VALUE@INSTRUCTION, STICK 0 or 1, VALUE 0 to 15 "
                      "(15 centred): "
                    : "--sim-trig takes TRIGGER[=VALUE]@INSTRUCTION, TRIGGER 0 or 1, VALUE 0 "
                      "(pressed, the default) or 1: ";
      error += item;
      return false;
    }
    list.push_back(
        {*instruction, static_cast<uint8_t>(*index), static_cast<uint8_t>(*value)});
  }
  return true;
}

bool handleSimConsole(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) return false;
  return parseSimConsole(value, sw.options, sw.error);
}

bool handleSimJoystick(const Switch& sw) {
  std::string value;
  if (!sw.value(value)) return false;
  return parseSimJoystick(sw.name, value, sw.options, sw.error);
}

}  // namespace kvl
