// The option handlers with a value syntax of their own: what each stores and
// every message it gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/command_line_support.h"
#include "driver/option_values.h"
#include "support/options.h"

namespace kvl {
namespace {

using test::Parsed;
using test::parse;

// Every failing value and the exact message it gives.
struct FailCase {
  // The words as a command line would give them, without the program name; the first one labels
  // the case when it fails, so the list must not be empty.
  std::vector<std::string> words;
  // Compared with the whole error text, so quotes, blanks and brackets count too.
  std::string message;
};

// The names in the order the messages list them. Both the message for a missing effect and the one
// for an unknown effect end with this list, so a new effect has to be added here for the cases to
// pass.
const std::string kEffects =
    "none, bars, bars-border, mono, mono-border, rainbow, rainbow-border, slow, slow-border, "
    "dots, dots-bars, blank, bars-blank, inc, inc-border";
// This message does not quote the failing value, so one text serves for a bad count, a reversed
// range and a line number that is too high.
const std::string kLineDelay =
    "--line-delay takes N or N@FROM-TO: 1 to 65535 hundreds of cycles a line, lines 0 to 32767";
// Also without the failing value: an empty name, a missing device, an empty file name and a
// missing = all give this same text.
const std::string kFile =
    "--file wants NAME=FILE with the device in the name, as H:DEF.MIC=def.mic";
// Ends in a colon and a blank because the failing item follows. For "6@100," the failing item is
// the empty one after the comma, so the message is this prefix alone.
const std::string kConsole = "--sim-console takes KEYS@INSTRUCTION, KEYS 0 to 7 (6 is START): ";
// The value has no default here, unlike a trigger's: "0@200" is refused, with the item after the
// colon.
const std::string kStick =
    "--sim-stick takes STICK=VALUE@INSTRUCTION, STICK 0 or 1, VALUE 0 to 15 (15 centred): ";
// The value may be left out, so "2@5" fails for its trigger number and not for a missing value.
const std::string kTrig =
    "--sim-trig takes TRIGGER[=VALUE]@INSTRUCTION, TRIGGER 0 or 1, VALUE 0 (pressed, the "
    "default) or 1: ";

TEST(OptionValues, EveryFailureMessage) {
  // Each case is a full command line without an input file, which parse accepts. Option names
  // match in any case, but the spelling in the message depends on who reports: "--Origin" with no
  // value is repeated as typed, while "--Origin $" gets the handler's own text with "--origin".
  // The limits are tested just outside their ends, as $06FF and $C001 around $0700 to $C000, or 0
  // and 65 around 1 to 64 banks.
  const FailCase cases[] = {
      {{"--origin", "$06FF"}, "--origin has to be between $0700 and $C000"},
      {{"--origin", "$C001"}, "--origin has to be between $0700 and $C000"},
      {{"--origin", "-1"}, "--origin has to be between $0700 and $C000"},
      {{"--origin", "xyz"}, "--origin needs an address"},
      {{"--Origin", "$"}, "--origin needs an address"},
      {{"--ramtop", "99999999999"}, "--ramtop needs an address"},
      {{"--Origin"}, "option --Origin needs a value"},
      {{"--mem-lo", "$BC20x"}, "--mem-lo needs an address such as $2000 ('$BC20x')"},
      {{"--mem-top=9C40"}, "--mem-top needs an address such as $2000 ('9C40')"},
      {{"--scramble-key"}, "option --scramble-key needs a number up to $FFFF, e.g. $5E2C"},
      {{"--scramble-key", "$10000"},
       "invalid value for --scramble-key: $10000 (a number up to $FFFF, e.g. $5E2C)"},
      {{"--text-in-banks=0"}, "--text-in-banks=0: the number of banks is 1 to 64"},
      {{"--text-in-banks=65"}, "--text-in-banks=65: the number of banks is 1 to 64"},
      {{"--text-in-banks=x"}, "--text-in-banks=x: the number of banks is 1 to 64"},
      {{"--sim-limit", "abc"}, "--sim-limit needs a number"},
      {{"--sim-limit", "99999999999999999999"}, "--sim-limit needs a number"},
      // A minus sign is no digit of an unsigned number (it would make -1 the
      // largest value, a limit without end).
      {{"--sim-limit", "-1"}, "--sim-limit needs a number"},
      {{"--sim-limit", "-0"}, "--sim-limit needs a number"},
      {{"--origin", "0x"}, "--origin needs an address"},
      {{"--ramtop=0X"}, "--ramtop needs an address"},
      {{"--max-errors", "x5"}, "--max-errors needs a number"},
      {{"--max-errors", "3000000000"}, "--max-errors needs a number"},
      {{"--dialect", "basic"}, "unknown dialect 'basic' (atari or turbo)"},
      {{"--sim-mem", "130XE"},
       "--sim-mem takes 64, 130xe, 192, rambo320, compy320, 576 or 1088 ('130XE')"},
      {{"--scramble-fx"}, "option --scramble-fx needs an effect (" + kEffects + ")"},
      {{"--scramble-fx", "Bars"}, "unknown effect for --scramble-fx: Bars (" + kEffects + ")"},
      {{"--scramble-level"}, "option --scramble-level needs a level (1, 2)"},
      {{"--scramble-level", "3"}, "unknown level for --scramble-level: 3 (1, 2)"},
      {{"--emulator"}, "option --emulator needs a value"},
      {{"--emulator="}, "option --emulator needs a value"},
      {{"--reserve", "$9BFF-$8200"},
       "--reserve takes a range of addresses such as $8200-$9BFF ('$9BFF-$8200')"},
      {{"--reserve", "$8200"}, "--reserve takes a range of addresses such as $8200-$9BFF ('$8200')"},
      {{"--patch", "$9168=256"}, "--patch takes an address and bytes, such as $9168=$FF ('$9168=256')"},
      {{"--patch", "$9168="}, "--patch takes an address and bytes, such as $9168=$FF ('$9168=')"},
      {{"--patch", "$9168=1,"}, "--patch takes an address and bytes, such as $9168=$FF ('$9168=1,')"},
      {{"--patch", "$9168"}, "--patch takes an address and bytes, such as $9168=$FF ('$9168')"},
      {{"--embed", "data.bin@65:$4000"},
       "--embed FILE@BANK:ADDR wants a bank from 0 to 64 ('data.bin@65:$4000')"},
      {{"--embed", "font.fnt@"}, "--embed FILE@ADDR wants an address after @ ('font.fnt@')"},
      {{"--embed", "data.bin@2:"}, "--embed FILE@ADDR wants an address after @ ('data.bin@2:')"},
      {{"--line-delay", "5@200-100"}, kLineDelay},
      {{"--line-delay", "0"}, kLineDelay},
      {{"--line-delay", "65536"}, kLineDelay},
      {{"--line-delay", "5@0-32768"}, kLineDelay},
      {{"--line-delay", "5@x"}, kLineDelay},
      {{"--file", "H:=a"}, kFile},
      {{"--file", ":A=a"}, kFile},
      {{"--file", "H:A="}, kFile},
      {{"--file", "A=H:B"}, kFile},
      {{"--file", "HA"}, kFile},
      {{"--file", "H:B=b", "--file", "D:A=a"}, "--file: every file has to be on one device"},
      {{"--keep-rem=9-0"}, "--keep-rem takes all, none, or line numbers such as 0-9,500 ('9-0')"},
      {{"--keep-rem=0-9,"}, "--keep-rem takes all, none, or line numbers such as 0-9,500 ('')"},
      {{"--keep-rem=5x"}, "--keep-rem takes all, none, or line numbers such as 0-9,500 ('5x')"},
      {{"--keep-rem=0-32768"},
       "--keep-rem takes all, none, or line numbers such as 0-9,500 ('0-32768')"},
      {{"--sim-console", "8@100"}, kConsole + "8@100"},
      {{"--sim-console", "6"}, kConsole + "6"},
      {{"--sim-console", "-1@100"}, kConsole + "-1@100"},
      {{"--sim-console", "6@-1"}, kConsole + "6@-1"},
      {{"--sim-trig", "0@-5"}, kTrig + "0@-5"},
      {{"--sim-trig", "-0@5"}, kTrig + "-0@5"},
      {{"--sim-stick", "0=-1@5"}, kStick + "0=-1@5"},
      {{"--sim-console", "6@100,"}, kConsole},
      {{"--sim-console", ",6@100"}, kConsole},
      {{"--sim-console"}, "option --sim-console needs a value"},
      {{"--sim-trig", "0=2@5"}, kTrig + "0=2@5"},
      {{"--sim-trig", "2@5"}, kTrig + "2@5"},
      {{"--sim-trig", "0@5=1"}, kTrig + "0@5=1"},
      {{"--sim-stick", "0@200"}, kStick + "0@200"},
      {{"--sim-stick", "0=16@200"}, kStick + "0=16@200"},
      {{"--sim-stick", "0=1@x"}, kStick + "0=1@x"},
  };
  // Every case gets a parse of its own, so no option or error carries over to the next.
  for (const FailCase& c : cases) {
    const Parsed p = parse(c.words);
    EXPECT_FALSE(p.ok) << c.words[0];
    // A case such as "--Origin" has one word only, so the second is read only after the size
    // check.
    EXPECT_EQ(p.error, c.message) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
  }
}

// Here the whole text has to be the number: "12 " fails for its trailing blank, while a leading
// blank or plus sign passes. Hex needs $ or 0x, so "9C40" is refused, and "$0x10" with both gives
// 16.
TEST(OptionValues, ParseAddress) {
  struct Case {
    const char* text;
    // Empty stands for a refused text, which keeps a refusal apart from an address of 0.
    std::optional<uint16_t> value;
  };
  // The upper end is tested from both sides: $FFFF passes, while $10000 and its decimal form 65536
  // do not fit 16 bits and are refused instead of wrapping to 0.
  const Case cases[] = {
      {"$9C40", 0x9C40}, {"0x9c40", 0x9C40}, {"40000", 40000},      {"+12", 12},
      {"$0x10", 16},     {"$FFFF", 0xFFFF},  {" 12", 12},           {"$", std::nullopt},
      {"0x", std::nullopt}, {"9C40", std::nullopt}, {"$10000", std::nullopt},
      {"-1", std::nullopt}, {"12 ", std::nullopt},  {"", std::nullopt},
      {"65536", std::nullopt}, {"99999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseAddress(c.text), c.value) << c.text;
}

TEST(OptionValues, OriginAndRamtop) {
  // Both ends of the allowed range are themselves allowed: $0700 here, and 49152, which is $C000,
  // in the next check.
  EXPECT_EQ(parse({"--origin", "$0700"}).options.origin, 0x0700);
  EXPECT_EQ(parse({"--origin", "49152"}).options.origin, 0xC000);
  EXPECT_EQ(parse({"--origin", "$2000xyz"}).options.origin, 0x2000);
  EXPECT_EQ(parse({"--origin=0x3000"}).options.origin, 0x3000);
  // The name matches in any case, also when the value is joined to it with an equals sign.
  const Parsed p = parse({"--RAMTOP=$A000"});
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.options.ramtop, 0xA000);
  // No --origin was given, so this is the default, which --ramtop leaves alone.
  EXPECT_EQ(p.options.origin, 0x2000);
}

TEST(OptionValues, MemLoTopAndScrambleKey) {
  Parsed p = parse({"--mem-top", "$BC20", "--mem-lo=$3000"});
  ASSERT_TRUE(p.ok);
  // These fields are optionals, so an address that was given can be told from none at all.
  EXPECT_EQ(p.options.memTop, std::optional<uint16_t>(0xBC20));
  EXPECT_EQ(p.options.memLo, std::optional<uint16_t>(0x3000));

  p = parse({"--scramble-key", "$0"});
  ASSERT_TRUE(p.ok);
  // A key of 0 is a key that was given, so the optional has to hold 0 and not be empty. Code that
  // tests the key must ask whether it is there, not whether it is nonzero.
  EXPECT_EQ(p.options.scrambleKey, std::optional<uint16_t>(0));
  // Giving a key is enough to switch scrambling on; --scramble itself is not needed.
  EXPECT_TRUE(p.options.scramble);
}

TEST(OptionValues, TextInBanksNeverTakesTheNextWord) {
  // The value counts only when joined with an equals sign. The 8 is therefore the input file, and
  // the number of banks is the 4 that the option stands for without a value.
  Parsed p = parse({"--text-in-banks", "8"});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.options.textInBanks, 4);
  EXPECT_EQ(p.options.input, "8");
  EXPECT_EQ(parse({"--text-in-banks=64"}).options.textInBanks, 64);
  // The number may be hex: $10 is 16.
  EXPECT_EQ(parse({"--text-in-banks=$10"}).options.textInBanks, 16);
  // A failed value leaves the 4 it set first.
  p = parse({"--text-in-banks=65"});
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.options.textInBanks, 4);

  // With an input file already named, the 8 becomes a second one, and the error names both.
  p = parse({"prog.bas", "--text-in-banks", "8"});
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.error, "more than one input file (prog.bas, 8)");
}

TEST(OptionValues, NumbersForLimits) {
  EXPECT_EQ(parse({"--max-errors", "0"}).options.maxErrors, 0);
  // This limit is signed, so -1 is stored as it is; --sim-limit refuses a minus sign.
  EXPECT_EQ(parse({"--max-errors", "-1"}).options.maxErrors, -1);
  // Reading stops at the first character that is no digit, so "5x" gives 5, while "x5" in the
  // failure table has no digit to start with and is refused.
  EXPECT_EQ(parse({"--max-errors", "5x"}).options.maxErrors, 5);
  // The value needs more than 32 bits, so simLimit must stay a 64-bit number; 4294967295 is the
  // most that 32 bits hold.
  EXPECT_EQ(parse({"--sim-limit", "123456789012"}).options.simLimit, 123456789012ull);
  // Leading blanks are skipped and the text after the number is ignored.
  EXPECT_EQ(parse({"--sim-limit", " 7 instructions"}).options.simLimit, 7u);
}

TEST(OptionValues, DialectSimMemScrambleWords) {
  // TBXL and AB are accepted as well, although the message for an unknown dialect lists only atari
  // and turbo.
  Parsed p = parse({"--dialect", "TBXL"});
  EXPECT_EQ(p.options.dialect.value, Dialect::TurboBasic);
  // The flag records that the option was given, whichever dialect it names.
  EXPECT_TRUE(p.options.dialect.set);
  p = parse({"--dialect=AB"});
  EXPECT_EQ(p.options.dialect.value, Dialect::AtariBasic);
  EXPECT_TRUE(p.options.dialect.set);

  // Kept as the word itself. Case matters here, unlike in dialect names: the failure table has
  // "130XE" refused.
  EXPECT_EQ(parse({"--sim-mem", "130xe"}).options.simMem, "130xe");

  p = parse({"--scramble-level", "2"});
  // A good level or effect switches scrambling on by itself, as a key does.
  EXPECT_TRUE(p.options.scramble);
  EXPECT_EQ(p.options.scrambleLevel, "2");
  p = parse({"--scramble-fx=rainbow-border"});
  EXPECT_TRUE(p.options.scramble);
  EXPECT_EQ(p.options.scrambleFx, "rainbow-border");
  // A failing value does not switch scrambling on.
  EXPECT_FALSE(parse({"--scramble-fx", "x"}).options.scramble);

  // An option that needs a value takes the next word even when it starts with a minus, so "-x" is
  // the emulator and not an unknown option.
  p = parse({"--emulator", "-x"});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.options.emulator, "-x");
}

TEST(OptionValues, ReservePatchEmbed) {
  // Repeated options add up in the order given. Both ends belong to the range, so $8200-$8200 is
  // valid and covers one address.
  Parsed p = parse({"--reserve", "$8200-$9BFF", "--reserve=$8200-$8200"});
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.options.reserve.size(), 2u);
  EXPECT_EQ(p.options.reserve[0], (AddressRange{0x8200, 0x9BFF}));
  EXPECT_EQ(p.options.reserve[1], (AddressRange{0x8200, 0x8200}));

  // One --patch gives one entry with all its bytes, hex and decimal mixed: $FF and 255 store the
  // same value.
  p = parse({"--patch", "$9168=$FF,0,255"});
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.options.patch.size(), 1u);
  EXPECT_EQ(p.options.patch[0], (PatchSpec{0x9168, {0xFF, 0, 255}}));

  p = parse({"--embed", "font.fnt@$9800", "--embed", "data.bin@2:$4000", "--embed", "engine.xex",
             "--embed", "my@file.bin@$A000"});
  ASSERT_TRUE(p.ok) << p.error;
  ASSERT_EQ(p.options.embed.size(), 4u);
  // The fields are file, address and bank; without a bank number before the address, the bank
  // stays empty.
  EXPECT_EQ(p.options.embed[0], (EmbedSpec{"font.fnt", 0x9800, std::nullopt}));
  // In "2:$4000" the bank comes before the colon, though EmbedSpec holds it last.
  EXPECT_EQ(p.options.embed[1], (EmbedSpec{"data.bin", 0x4000, 2}));
  // Without an @ the whole word is the file name, and neither address nor bank is set.
  EXPECT_EQ(p.options.embed[2], (EmbedSpec{"engine.xex", std::nullopt, std::nullopt}));
  // The last @ splits file from address, so a file name may contain an @ itself.
  EXPECT_EQ(p.options.embed[3], (EmbedSpec{"my@file.bin", 0xA000, std::nullopt}));
}

TEST(OptionValues, LineDelay) {
  Parsed p = parse({"--line-delay", "5", "--line-delay", "5@100", "--line-delay", "$10@10-20"});
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.options.lineDelays.size(), 3u);
  EXPECT_EQ(p.options.lineDelays[0], (LineDelayRange{5, 0, 32767}));
  EXPECT_EQ(p.options.lineDelays[1], (LineDelayRange{5, 100, 100}));
  EXPECT_EQ(p.options.lineDelays[2], (LineDelayRange{16, 10, 20}));
}

TEST(OptionValues, CarriedFiles) {
  Parsed p = parse({"--file", "h:def.mic=def.mic", "--file=H1:X=y"});
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.options.files.size(), 2u);
  // Device and name are turned into upper case, while the file to read keeps its spelling.
  EXPECT_EQ(p.options.files[0], (CarriedFile{'H', "DEF.MIC", "def.mic"}));
  // Only the device letter is kept: the 1 of "H1" is dropped. That is why this file and the "h:"
  // one before it count as being on one device.
  EXPECT_EQ(p.options.files[1], (CarriedFile{'H', "X", "y"}));
  // "--file=" with nothing after it takes the next word.
  p = parse({"--file=", "H:A.TXT=a.txt"});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.options.files.at(0), (CarriedFile{'H', "A.TXT", "a.txt"}));
}

TEST(OptionValues, KeepRem) {
  // Without a value the option keeps every REM.
  EXPECT_EQ(parse({"--keep-rem"}).options.keepRem, KeepRemMode::All);
  EXPECT_EQ(parse({"--keep-rem=ALL"}).options.keepRem, KeepRemMode::All);
  EXPECT_EQ(parse({"--keep-rem=none"}).options.keepRem, KeepRemMode::None);
  Parsed p = parse({"--keep-rem=0-9,500"});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.options.keepRem, KeepRemMode::Lines);
  // A single number becomes a range with equal ends, so 500 is stored as 500 to 500.
  EXPECT_EQ(p.options.keepRemLines, (std::vector<LineRange>{{0, 9}, {500, 500}}));
  // Never takes the next word.
  p = parse({"--keep-rem", "0-9"});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.options.keepRem, KeepRemMode::All);
  EXPECT_EQ(p.options.input, "0-9");
  // A bad item keeps the ones before it.
  p = parse({"--keep-rem=1-2,3,x"});
  EXPECT_FALSE(p.ok);
  // The mode is already Lines although the parse failed, so options from a failed parse must not
  // be taken for untouched defaults.
  EXPECT_EQ(p.options.keepRem, KeepRemMode::Lines);
  EXPECT_EQ(p.options.keepRemLines, (std::vector<LineRange>{{1, 2}, {3, 3}}));
  // A later --keep-rem replaces the lines of an earlier one.
  p = parse({"--keep-rem=1-2", "--keep-rem=7"});
  // This differs from --reserve and --embed, whose repeats add up.
  EXPECT_EQ(p.options.keepRemLines, (std::vector<LineRange>{{7, 7}}));
}

TEST(SimSchedules, ConsoleKeys) {
  Parsed p = parse({"--sim-console", "6@100,7@150"});
  ASSERT_TRUE(p.ok);
  // The event holds the instruction first and the keys second, the reverse of the text: "6@100"
  // becomes {100, 6}.
  EXPECT_EQ(p.options.simConsole, (std::vector<ConsoleKeyEvent>{{100, 6}, {150, 7}}));
  // Both numbers end at the first character that is no digit, so the x and the y are ignored.
  EXPECT_EQ(parse({"--sim-console", "6x@100y"}).options.simConsole,
            (std::vector<ConsoleKeyEvent>{{100, 6}}));
  // The failing item ends the parse; the entries before it stay.
  p = parse({"--sim-console", "6@100,"});
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.options.simConsole, (std::vector<ConsoleKeyEvent>{{100, 6}}));
  // Only the last option counts.
  p = parse({"--sim-console", "6@1", "--sim-console", "5@2"});
  // The second option clears the schedule of the first; a list of several events has to stand in
  // one option, separated by commas.
  EXPECT_EQ(p.options.simConsole, (std::vector<ConsoleKeyEvent>{{2, 5}}));
  // This is the largest 64-bit unsigned number, so the instruction count must not pass through a
  // signed or narrower type.
  EXPECT_EQ(parse({"--sim-console", "3@18446744073709551615"}).options.simConsole,
            (std::vector<ConsoleKeyEvent>{{18446744073709551615ull, 3}}));
}

TEST(SimSchedules, Joysticks) {
  Parsed p = parse({"--sim-trig", "0@500,1=1@0"});
  ASSERT_TRUE(p.ok);
  // The fields are instruction, trigger and value. "0@500" has no value and gets 0, pressed. The
  // events stay in the order written, not sorted by instruction: 500 comes before 0.
  EXPECT_EQ(p.options.simTrig, (std::vector<JoystickEvent>{{500, 0, 0}, {0, 1, 1}}));

  // Sticks and triggers have separate schedules. The second --sim-stick replaces the first, and
  // the --sim-trig between them is left as it was.
  p = parse({"--sim-stick", "0=11@200", "--sim-trig", "1@5", "--sim-stick", "1=7@9"});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.options.simStick, (std::vector<JoystickEvent>{{9, 1, 7}}));
  EXPECT_EQ(p.options.simTrig, (std::vector<JoystickEvent>{{5, 1, 0}}));
}

}  // namespace
}  // namespace kvl
